// Scanning the printable characters of a font's outlines into one-bit
// bitmaps, ours beside the outside rasterizer's FT_Outline_Get_Bitmap on the
// same outlines in the same frames, alternating, each side keeping its best
// of seven passes; the last line is the ratio of our time over the anchor's.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "vplib/rasterizer/path_glyphs.hpp"

namespace {

struct Glyph {
  FT_Outline outline{};
  vp::fr::PathGlyph path;
};

struct Writer {
  vp::fr::PathGlyph* g;
};
int move_to(const FT_Vector* p, void* u) {
  static_cast<Writer*>(u)->g->steps.push_back(
      {'M', {static_cast<std::int32_t>(p->x), static_cast<std::int32_t>(p->y)}});
  return 0;
}
int line_to(const FT_Vector* p, void* u) {
  static_cast<Writer*>(u)->g->steps.push_back(
      {'L', {static_cast<std::int32_t>(p->x), static_cast<std::int32_t>(p->y)}});
  return 0;
}
int conic_to(const FT_Vector* c, const FT_Vector* p, void* u) {
  static_cast<Writer*>(u)->g->steps.push_back({'Q',
                                               {static_cast<std::int32_t>(c->x), static_cast<std::int32_t>(c->y),
                                                static_cast<std::int32_t>(p->x), static_cast<std::int32_t>(p->y)}});
  return 0;
}
int cubic_to(const FT_Vector* a, const FT_Vector* b, const FT_Vector* p, void* u) {
  static_cast<Writer*>(u)->g->steps.push_back(
      {'C',
       {static_cast<std::int32_t>(a->x), static_cast<std::int32_t>(a->y), static_cast<std::int32_t>(b->x),
        static_cast<std::int32_t>(b->y), static_cast<std::int32_t>(p->x), static_cast<std::int32_t>(p->y)}});
  return 0;
}

long floor64(long v) { return v >= 0 ? v / 64 * 64 : -((-v + 63) / 64 * 64); }

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const char* font = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, font, 0, &face)) {
    std::printf("cannot open %s\n", font);
    return 1;
  }
  for (int ppem : {12, 24, 48}) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
    std::vector<Glyph> glyphs;
    FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
    for (unsigned c = 33; c <= 126; ++c) {
      if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
      Glyph g;
      FT_Outline_New(lib, static_cast<FT_UInt>(face->glyph->outline.n_points), face->glyph->outline.n_contours,
                     &g.outline);
      FT_Outline_Copy(&face->glyph->outline, &g.outline);
      g.outline.flags |= FT_OUTLINE_IGNORE_DROPOUTS | FT_OUTLINE_HIGH_PRECISION;
      Writer w{&g.path};
      FT_Outline_Decompose(&g.outline, &funcs, &w);
      glyphs.push_back(std::move(g));
    }
    std::vector<unsigned char> buffer(1 << 20);
    const auto anchor = [&] {
      for (Glyph& g : glyphs) {
        FT_BBox box;
        FT_Outline_Get_CBox(&g.outline, &box);
        const long x0 = floor64(box.xMin), y0 = floor64(box.yMin);
        const long x1 = -floor64(-box.xMax), y1 = -floor64(-box.yMax);
        FT_Bitmap bm{};
        bm.width = static_cast<unsigned>((x1 - x0) / 64);
        bm.rows = static_cast<unsigned>((y1 - y0) / 64);
        bm.pitch = static_cast<int>((bm.width + 7) / 8);
        bm.pixel_mode = FT_PIXEL_MODE_MONO;
        std::fill(buffer.begin(), buffer.begin() + static_cast<long>(bm.pitch * bm.rows), 0);
        bm.buffer = buffer.data();
        FT_Outline_Translate(&g.outline, -x0, -y0);
        FT_Outline_Get_Bitmap(lib, &g.outline, &bm);
        FT_Outline_Translate(&g.outline, x0, y0);
      }
    };
    vp::fr::GlyphImage image;
    const auto ours = [&] {
      for (const Glyph& g : glyphs) vp::fr::scan_path_glyph(g.path, false, false, image);
    };
    constexpr int kRounds = 200;
    double t_ours = 1e30, t_anchor = 1e30;
    for (int pass = 0; pass < 7; ++pass) {
      t_ours = std::min(t_ours, seconds([&] {
                          for (int r = 0; r < kRounds; ++r) ours();
                        }));
      t_anchor = std::min(t_anchor, seconds([&] {
                            for (int r = 0; r < kRounds; ++r) anchor();
                          }));
    }
    const double n = static_cast<double>(glyphs.size()) * kRounds;
    std::printf("%d pixels, %zu glyphs: ours %.0f glyphs/s, outside %.0f glyphs/s\n", ppem, glyphs.size(), n / t_ours,
                n / t_anchor);
    std::printf("ratio scan-%d ours/anchor %.3f\n", ppem, t_ours / t_anchor);
    for (Glyph& g : glyphs) FT_Outline_Done(lib, &g.outline);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return 0;
}
