// Building the printable ASCII characters of a resident font as one-bit
// bitmaps (uncached, through the interface's make-character entry) beside
// the outside rasterizer loading and rendering the source font's glyphs
// unhinted to one bit, alternating, each side keeping its best of seven
// passes. Arguments: the folder of the resident font (made by "vokdev font
// mkres"), its typeface, the source font, the size in pixels and the
// passes' repeat count. The last line is the ratio of our rate over the
// anchor's.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/glyph_names.hpp"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: raster_resident_bench DIR TYPEFACE TTF PPEM REPEAT\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int ppem = std::atoi(argv[4]);
  const long repeat = std::atol(argv[5]);
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[3], 0, &face)) return 1;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
  // Our characters by the source glyphs' names.
  std::vector<std::uint16_t> numbers;
  for (unsigned c = 33; c <= 126; ++c) {
    char name[64] = {};
    FT_Get_Glyph_Name(face, FT_Get_Char_Index(face, c), name, sizeof name);
    numbers.push_back(vp::fr::fs_glyph_char_number(name));
  }
  using namespace vp::fr;
  fri_init();
  RasterConfig config;
  config.directory_dir = dir;
  config.font_dir = dir;
  fri_configure(config);
  if (fri_enter()) return 1;
  FontRequest r;
  r.typeface = std::atoi(argv[2]);
  r.vsize = r.hsize = static_cast<std::int16_t>(std::lround(ppem * 5080000.0 / (72.0 * 8782.0)));
  r.xres = r.yres = 72;
  r.flags = 0x80;
  if (fri_set_font(r)) return 1;
  const auto ours = [&] {
    for (long k = 0; k < repeat; ++k)
      for (std::uint16_t n : numbers) {
        CharImage* img = nullptr;
        fri_make_char(n, img, 0);
        if (img) fr_cache_free(img);
      }
  };
  const auto anchor = [&] {
    for (long k = 0; k < repeat; ++k)
      for (unsigned c = 33; c <= 126; ++c) {
        FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
      }
  };
  const auto time = [](auto&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  double best_ours = 1e9, best_anchor = 1e9;
  for (int pass = 0; pass < 7; ++pass) {
    best_ours = std::min(best_ours, time(ours));
    best_anchor = std::min(best_anchor, time(anchor));
  }
  const double n = static_cast<double>(repeat) * static_cast<double>(numbers.size());
  std::printf("ours glyphs %.0f seconds %.6f per_second %.0f\n", n, best_ours, n / best_ours);
  std::printf("anchor glyphs %.0f seconds %.6f per_second %.0f\n", n, best_anchor, n / best_anchor);
  std::printf("ratio %.3f\n", best_anchor / best_ours);
  fri_exit();
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return 0;
}
