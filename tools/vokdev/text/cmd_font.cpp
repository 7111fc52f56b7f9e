// The font rasterizer:
//   vokdev font scan PATHFILE [--dropout] [--winding] [--repeat N]
//       reads glyph outlines ("glyph C", then M, L, Q, C lines in 26.6),
//       frames each glyph by its control box rounded out to whole pixels and
//       scans it as the rasterizer does; prints
//       "glyph C left L top T width W rows R" and the rows as 0 and 1. With
//       --repeat, scans all glyphs N times and prints only
//       "glyphs N seconds S per_second R".
//   vokdev font mkres | bitmap | path | advance | bench: resident fonts
//       (DIR:TYPEFACE) and font files (.pfb, .pfa, .t1, .ttf) (font_resident.cpp)
//   vokdev font path FONTFILE units CODE...: a Type 1 font's outlines in
//       font units (font_type1.cpp)
//   vokdev font points FONT PPEM hint|nohint CODE...: TrueType glyph points
//       as the scaler builds them (font_truetype.cpp)
//   vokdev font hershey JHF... DIR | stroke N: the kernel's stroke fonts
//       (font_stroke.cpp)
//   vokdev font run SCRIPT: the font index's, the outline text engine's,
//       the font transformation's and the scaler's routines by their names
//       (cmd_font_run.cpp)
//   vokdev font dir FILE [--style S]
//       loads FILE as the font directory and checks its fallback typefaces:
//       "status S pattern 0xP entries N"; with --style, the fallback fonts
//       of that style: "fallback I..." (directory indexes) and "search N"
//       (the fonts a character is sought in).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "font_stroke.hpp"
#include "font_type1.hpp"
#include "font_resident.hpp"
#include "font_truetype.hpp"
#include "vokdev.hpp"
#include "vplib/rasterizer/front.hpp"
#include "vplib/rasterizer/path_glyphs.hpp"

namespace vokdev {
// The font index and the code set: cmd_fontidx.cpp.
int font_index(const std::vector<std::string>& args);
int font_map(const std::vector<std::string>& args);
// "font run SCRIPT" (cmd_font_run.cpp).
int font_run(const std::vector<std::string>& args);
}  // namespace vokdev

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vokdev font scan PATHFILE [--dropout] [--winding] [--repeat N]\n"
               "       vokdev font dir FILE [--style S]\n"
               "       vokdev font mkres TTF DIR [--form plain|packed] [--typeface N] [--fallbacks]\n"
               "       vokdev font bitmap FONT PPEM hint|nohint DEG CODE... [--stats]\n"
               "       vokdev font path FONT PPEM CODE... [--mode 1|2|3]\n"
               "       vokdev font path FONTFILE units CODE...\n"
               "       vokdev font advance FONT CODE...\n"
               "       vokdev font points FONT PPEM hint|nohint CODE...\n"
               "       vokdev font bench FONT PPEM FIRST LAST REPEAT\n"
               "       vokdev font index FONTINDEX [CODESET]\n"
               "       vokdev font hershey JHF... DIR\n"
               "       vokdev font stroke N\n"
               "       vokdev font map CODESET TEXT | CODESET --unmap V...\n");
  return 2;
}

int dir(const std::vector<std::string>& a) {
  if (a.size() != 2 && !(a.size() == 4 && a[2] == "--style")) return usage();
  const std::string& file = a[1];
  const std::size_t slash = file.rfind('/');
  vp::fr::FrontConfig config;
  config.directory_dir = slash == std::string::npos ? "." : file.substr(0, slash);
  vp::fr::fr_configure(config);
  vp::fr::fr_pool_init();
  const int st = vp::fr::fr_directory_init_from(slash == std::string::npos ? file : file.substr(slash + 1));
  std::printf("status %d pattern 0x%04x entries %d\n", st, vp::fr::fr_fallback_pattern(),
              vp::fr::fr_directory_entries());
  if (a.size() == 4) {
    vp::fr::fr_fallback_setup(static_cast<int>(std::strtol(a[3].c_str(), nullptr, 0)));
    std::printf("fallback");
    for (int i = 0; i < 5; ++i)
      if (vp::fr::fr_fallback_list()[i] >= 0) std::printf(" %d", vp::fr::fr_fallback_list()[i]);
    std::printf("\nsearch %d\n", vp::fr::fr_fonts_to_search());
  }
  return st == 0 ? 0 : 1;
}

int scan(const std::vector<std::string>& a) {
  if (a.size() < 2) return usage();
  bool dropout = false, winding = false;
  long repeat = 0;
  for (std::size_t i = 2; i < a.size(); ++i) {
    if (a[i] == "--dropout") dropout = true;
    else if (a[i] == "--winding") winding = true;
    else if (a[i] == "--repeat" && i + 1 < a.size()) repeat = std::strtol(a[++i].c_str(), nullptr, 10);
    else return usage();
  }
  std::ifstream in(a[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vokdev font: cannot open %s\n", a[1].c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<vp::fr::PathGlyph> glyphs;
  std::string error;
  if (!vp::fr::read_path_glyphs(text.str(), glyphs, error)) {
    std::fprintf(stderr, "vokdev font: %s\n", error.c_str());
    return 1;
  }
  vp::fr::GlyphImage image;
  if (repeat > 0) {
    const auto t0 = std::chrono::steady_clock::now();
    for (long r = 0; r < repeat; ++r)
      for (const auto& g : glyphs) vp::fr::scan_path_glyph(g, dropout, winding, image);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double n = static_cast<double>(repeat) * static_cast<double>(glyphs.size());
    std::printf("glyphs %.0f seconds %.6f per_second %.0f\n", n, s, s > 0 ? n / s : 0.0);
    return 0;
  }
  int rc = 0;
  std::string row;
  for (const auto& g : glyphs) {
    const int st = vp::fr::scan_path_glyph(g, dropout, winding, image);
    if (st != 0) {
      std::printf("glyph %s status %d\n", g.code.c_str(), st);
      rc = 1;
      continue;
    }
    std::printf("glyph %s left %d top %d width %d rows %d\n", g.code.c_str(), image.left, image.top, image.width,
                image.rows);
    for (int y = 0; y < image.rows; ++y) {
      row.assign(static_cast<std::size_t>(image.width), '0');
      for (int x = 0; x < image.width; ++x)
        if (image.pixel(x, y)) row[static_cast<std::size_t>(x)] = '1';
      std::printf("%s\n", row.c_str());
    }
  }
  return rc;
}

int font(const std::vector<std::string>& a) {
  if (a.empty()) return usage();
  if (a[0] == "scan") return scan(a);
  if (a[0] == "dir") return dir(a);
  if (a[0] == "index") return vokdev::font_index(a);
  if (a[0] == "map") return vokdev::font_map(a);
  if (a[0] == "run") return vokdev::font_run(a);
  int rc = -1;
  if (a[0] == "mkres") rc = vokdev_font::mkres(a);
  else if (a[0] == "bitmap") rc = vokdev_font::bitmap(a);
  else if (a[0] == "path" && a.size() >= 3 && a[2] == "units") rc = vokdev_font::type1_units(a);
  else if (a[0] == "path") rc = vokdev_font::path(a);
  else if (a[0] == "advance") rc = vokdev_font::advance(a);
  else if (a[0] == "points") rc = vokdev_font::truetype_points(a);
  else if (a[0] == "bench") rc = vokdev_font::bench(a);
  else if (a[0] == "hershey") rc = vokdev_font::hershey(a);
  else if (a[0] == "stroke") rc = vokdev_font::stroke(a);
  return rc == -1 || rc == 2 ? usage() : rc;
}

}  // namespace

VOKDEV_COMMAND("font", font,
               "scan | dir | mkres | bitmap | path | advance | points | bench | hershey JHF... DIR | stroke N | "
               "index FONTINDEX [CODESET] | map CODESET TEXT | map CODESET --unmap V... | run SCRIPT");
