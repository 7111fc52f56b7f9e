// vokdev font points: a TrueType font's glyph points as the scaler builds
// them, hinted by the font's own programs or not.
#include "font_truetype.hpp"

#include <cstdio>
#include <cstdlib>

#include "vplib/rasterizer/tt_session.hpp"

namespace vokdev_font {

int truetype_points(const std::vector<std::string>& a) {
  if (a.size() < 5 || (a[3] != "hint" && a[3] != "nohint")) return 2;
  const long ppem = std::strtol(a[2].c_str(), nullptr, 10);
  if (ppem <= 0 || ppem > 16384) {
    std::fprintf(stderr, "vokdev font points: bad size %s\n", a[2].c_str());
    return 2;
  }
  vp::fr::TtSession s;
  if (!s.read(a[1].c_str())) {
    std::fprintf(stderr, "vokdev font points: cannot read %s\n", a[1].c_str());
    return 1;
  }
  if (int st = s.open()) {
    std::fprintf(stderr, "vokdev font points: %s: status %d\n", a[1].c_str(), st);
    return 1;
  }
  // The size is 16.16 fixed point, so 12 pixels an em becomes 786432. The limit of 16384 keeps the
  // shifted value at 2^30, within 32 signed bits. The zeros between the two scales leave the glyph
  // unslanted and unrotated.
  const std::int32_t v = static_cast<std::int32_t>(ppem << 16);
  if (int st = s.size(v, 0, 0, v)) {
    std::fprintf(stderr, "vokdev font points: size %ld: status %d\n", ppem, st);
    return 1;
  }
  const bool hint = a[3] == "hint";
  int rc = 0;
  for (std::size_t i = 4; i < a.size(); ++i) {
    // Base 0 takes 65, 0x41 and 0101 as the same code.
    const unsigned long code = std::strtoul(a[i].c_str(), nullptr, 0);
    if (code > 0xFFFE) continue;
    const int st = s.build(static_cast<std::uint32_t>(code), hint);
    // Status 64 skips the code silently and leaves the exit status alone, whereas other failures
    // are reported and make it 1, though later codes are still built.
    if (st == 64) continue;
    if (st != 0) {
      std::fprintf(stderr, "vokdev font points: code %lu: status %d\n", code, st);
      rc = 1;
      continue;
    }
    std::fputs(s.text(static_cast<std::uint32_t>(code)).c_str(), stdout);
  }
  return rc;
}

}  // namespace vokdev_font
