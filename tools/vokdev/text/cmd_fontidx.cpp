// The font index and the code set (reached through "vokdev font"):
//   vokdev font index FONTINDEX [CODESET]
//       reads the FONTINDEX (its messages as the reading gives them) and
//       lists it: "font KIND NUMBER file FILE names N..." per font, newest
//       first, each followed by its variables "var KEY VALUE"; then
//       "set NAME... members N..." per font set; then the typeface table,
//       "typeface T offset O word W type X" per record (its messages too);
//       with CODESET, "codeset status S entries N".
//   vokdev font map CODESET TEXT
//       maps TEXT through the code set: "value V member M code1 C code2 C"
//       per character value.
//   vokdev font map CODESET --unmap V...
//       the text of the values (decimal, or hexadecimal with 0x).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vplib/fontidx/fontidx.hpp"

namespace vokdev {
namespace {

const char* kind_name(int kind) {
  static constexpr const char* kNames[] = {"INTELLIFONT", "POSTSCRIPT", "TRUETYPE", "DAZ"};
  return kind >= 0 && kind < 4 ? kNames[kind] : "?";
}

std::uint32_t le32(std::span<const std::uint8_t> t, std::size_t at) {
  return t[at] | (t[at + 1] << 8) | (t[at + 2] << 16) | (static_cast<std::uint32_t>(t[at + 3]) << 24);
}
int le16s(std::span<const std::uint8_t> t, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(t[at] | (t[at + 1] << 8)));
}

int font_usage() {
  std::fprintf(stderr,
               "usage: vokdev font index FONTINDEX [CODESET]\n"
               "       vokdev font map CODESET TEXT | --unmap V...\n");
  return 2;
}

}  // namespace

int font_index(const std::vector<std::string>& a) {
  if (a.size() != 2 && a.size() != 3) return font_usage();
  if (vp::fontidx_read(a[1]) != 0) {
    std::printf("fontindex status 2\n");
    return 1;
  }
  for (std::size_t i = 0; i < vp::fontidx_font_count(); ++i) {
    const vp::FontEntry& f = *vp::fontidx_font(i);
    std::printf("font %s %d file %s names", kind_name(f.kind), vp::fontidx_font_number(f), f.file.c_str());
    for (const std::string& n : f.names) std::printf(" %s", n.c_str());
    std::printf("\n");
    for (const auto& [key, value] : f.variables) std::printf("var %s %s\n", key.c_str(), value.c_str());
  }
  for (const vp::FontSetView& s : vp::fontidx_fontsets()) {
    std::printf("set");
    for (const std::string& n : s.names) std::printf(" %s", n.c_str());
    std::printf(" members");
    for (const std::string& m : s.members) std::printf(" %s", m.c_str());
    std::printf("\n");
  }
  std::size_t size = 0;
  const std::vector<std::uint8_t> t = vp::fontidx_build_typeface_table(size);
  if (size >= 4) {
    const std::uint32_t n = le32(t, 0);
    for (std::uint32_t i = 0; i < n && 4 + 16 * (i + 1) <= size; ++i) {
      const std::size_t at = 4 + 16 * i;
      std::printf("typeface %u offset %u word %d type %d\n", le32(t, at), le32(t, at + 8), le16s(t, at + 12),
                  le16s(t, at + 14));
    }
  }
  if (a.size() == 3) {
    const int st = vp::codeset_read(a[2]);
    std::printf("codeset status %d entries %zu\n", st, vp::codeset_size());
  }
  return 0;
}

int font_map(const std::vector<std::string>& a) {
  if (a.size() < 3) return font_usage();
  const int st = vp::codeset_read(a[1]);
  if (st != 0) {
    std::printf("codeset status %d\n", st);
    return 1;
  }
  if (a[2] == "--unmap") {
    std::vector<std::uint32_t> values;
    for (std::size_t i = 3; i < a.size(); ++i) {
      char* end = nullptr;
      const unsigned long v = std::strtoul(a[i].c_str(), &end, 0);
      if (*end != '\0') return font_usage();
      values.push_back(static_cast<std::uint32_t>(v));
    }
    std::string text;
    vp::fontidx_unmap_string(values, text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::printf("\n");
    return 0;
  }
  if (a.size() != 3) return font_usage();
  std::vector<std::uint32_t> values;
  vp::fontidx_map_string(a[2], values);
  for (std::uint32_t v : values) {
    const long i = vp::codeset_search_value(v);
    const vp::CodeSetEntry* e = i >= 0 ? vp::codeset_entry_by_value(static_cast<std::size_t>(i)) : nullptr;
    std::printf("value %u member %d code1 %d code2 %d\n", v, vp::codeset_member(v), e ? e->code1 : 0, e ? e->code2 : 0);
  }
  return 0;
}

}  // namespace vokdev
