// CGM metafiles:
//   vokdev cgm dump FILE
//       the element trace ("cgxtrn: class,opcode,offset,length ...") and one
//       line per host call ("slot N ARGS..."); each reported status as
//       "status CODE: TEXT". Exit 1 when an error or a fatal status ended it.
//   vokdev cgm draw FILE OUT.png --size W H [--measure]
//       draws the metafile through the graphics kernel onto a white W x H
//       image, its device square on the smaller side, and writes OUT.png;
//       prints the return code of the drawing and the four extent values
//       (inches, metric pictures; zeros otherwise). --measure only measures
//       and writes nothing. Exit 0 when the drawing returned 0, else 1.
//   vokdev cgm fonts [CFG]
//       reads the font configuration (CFG, else "fonts.cfg" of the
//       installation's "cgm" directory) and prints each configured font name
//       with the stroke font file it resolves to, or the message that no font
//       file was found. Exit 1 when the configuration cannot be read.
//   vokdev cgm run SCRIPT
//       the interpreter's routines by their names (cmd_cgm_run.cpp).
//   vokdev cgm get_bit_fields HEX OFFSET WIDTH GAP COUNT
//       the COUNT fields of WIDTH bits (field k at OFFSET + k * (WIDTH +
//       GAP)) of the record bytes HEX, most significant bit first, one
//       decimal value a line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "vplib/cgm.hpp"
#include "vplib/cgm_canvas.hpp"
#include "vplib/cgm_dump.hpp"

namespace vokdev {
// "cgm run SCRIPT" (cmd_cgm_run.cpp).
int cgm_run(const std::vector<std::string>& args);
}  // namespace vokdev

namespace {

constexpr const char* kUsage =
    "usage: vokdev cgm dump FILE | draw FILE OUT.png --size W H [--measure] | fonts [CFG]"
    " | get_bit_fields HEX OFFSET WIDTH GAP COUNT | run SCRIPT\n";

bool whole(const std::string& s, long& out) {
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0' && out >= 0 && out < 1000000;
}

int bit_fields(const std::vector<std::string>& a) {
  long offset = 0, width = 0, gap = 0, count = 0;
  const std::string& hex = a.size() == 6 ? a[1] : std::string();
  bool ok = a.size() == 6 && hex.size() % 2 == 0 && whole(a[2], offset) && whole(a[3], width) && whole(a[4], gap) &&
            whole(a[5], count) && width >= 1 && width <= 32;
  std::vector<std::uint32_t> words((hex.size() / 2 + 3) / 4, 0);
  for (std::size_t i = 0; ok && i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    const unsigned long b = std::strtoul(pair.c_str(), &end, 16);
    ok = end && *end == '\0';
    words[i / 8] |= static_cast<std::uint32_t>(b) << (24 - 8 * ((i / 2) % 4));
  }
  if (!ok) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<std::uint32_t> fields(static_cast<std::size_t>(count), 0);
  vp::cgm::get_bit_fields(words, fields, offset, static_cast<int>(width), static_cast<int>(gap),
                          static_cast<int>(count));
  for (const std::uint32_t v : fields) std::printf("%u\n", v);
  return 0;
}

bool parse_size(const std::string& t, int& out) {
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || v < 1 || v > 16384) return false;
  out = static_cast<int>(v);
  return true;
}

int draw(const std::vector<std::string>& a) {
  std::string file, out;
  int width = 0, height = 0;
  bool measure = false;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--size" && i + 2 < a.size()) {
      if (!parse_size(a[i + 1], width) || !parse_size(a[i + 2], height)) {
        std::fprintf(stderr, "vokdev cgm draw: bad size %s %s\n", a[i + 1].c_str(), a[i + 2].c_str());
        return 2;
      }
      i += 2;
    } else if (a[i] == "--measure") {
      measure = true;
    } else if (file.empty()) {
      file = a[i];
    } else if (out.empty()) {
      out = a[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (file.empty() || out.empty() || width == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const vp::cgm::CanvasResult r = vp::cgm::cgm_draw_canvas(file, width, height, measure, out);
  std::printf("%d %.5f %.5f %.5f %.5f\n", r.code, r.extent[0], r.extent[1], r.extent[2], r.extent[3]);
  if (!r.error.empty()) {
    std::fprintf(stderr, "vokdev cgm draw: %s\n", r.error.c_str());
    return 1;
  }
  return r.code == 0 ? 0 : 1;
}

int fonts(const std::vector<std::string>& a) {
  if (a.size() > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int argc = 1, status = 0;
  vp::cgm::CgmCell cell;
  vp::cgm::CgmContext* ctx = vp::cgm::cgx_control(nullptr, 0, argc, std::span<vp::cgm::CgmCell>(&cell, 1), status);
  if (!ctx) {
    std::printf("Interpreter limit exceeded: Out of dynamic memory.\n");
    return 1;
  }
  vp::cgm::cgx_read_font_config(*ctx, a.size() == 2 ? a[1].c_str() : nullptr, status);
  int rc = 0;
  if (status == -59 || status == -28) {
    std::printf("%s", vp::cgm::cgmtrn(*ctx, status));
    rc = 1;
  } else if (status != 0) {
    rc = 1;  // the reader has named the file and the line
  } else {
    for (const vp::cgm::FontConfigEntry& e : ctx->font_config) {
      const std::string path = vp::cgm::open_font_file(*ctx, e.font);
      std::printf("%s\t%s\n", e.font.c_str(), path.empty() ? "Unable to open font files" : path.c_str());
    }
  }
  argc = 0;
  vp::cgm::cgx_control(ctx, 6, argc, {}, status);
  return rc;
}

int cgm(const std::vector<std::string>& a) {
  if (!a.empty() && a[0] == "run") return vokdev::cgm_run(a);
  if (!a.empty() && a[0] == "draw") return draw(a);
  if (!a.empty() && a[0] == "fonts") return fonts(a);
  if (!a.empty() && a[0] == "get_bit_fields") return bit_fields(a);
  if (a.size() != 2 || a[0] != "dump") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::FILE* f = std::fopen(a[1].c_str(), "rb");
  if (!f) {
    std::printf("status -30: System Error: error opening CGM.\n");
    return 1;
  }
  const int rc = vp::cgm::cgm_dump(f, stdout, 1);
  std::fclose(f);
  return rc;
}

}  // namespace

VOKDEV_COMMAND("cgm", cgm,
               "dump FILE | draw FILE OUT.png --size W H [--measure] | fonts [CFG]"
               " | get_bit_fields HEX OFFSET WIDTH GAP COUNT | run SCRIPT");
