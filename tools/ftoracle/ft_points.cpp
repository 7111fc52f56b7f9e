// ft_points FONT PPEM hint|nohint CODE...
// Writes the outside library's glyph points of each character code (decimal
// or 0x hex) of FONT at PPEM pixels, in 26.6: "glyph C adv A contours N",
// then one line "c x,y,on ..." per contour. "hint" runs the font's own
// instructions with the library's classic interpreter (one-bit target);
// "nohint" loads the points unhinted. A is the advance in 26.6 (hinted: the
// grid-fitted advance; unhinted: the scaled advance from the font units,
// rounded). Codes without a glyph are left out.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 5 || (std::strcmp(argv[3], "hint") != 0 && std::strcmp(argv[3], "nohint") != 0)) {
    std::fprintf(stderr, "usage: ft_points FONT PPEM hint|nohint CODE...\n");
    return 2;
  }
  const bool hint = std::strcmp(argv[3], "hint") == 0;
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return 1;
  FT_UInt version = TT_INTERPRETER_VERSION_35;
  FT_Property_Set(lib, "truetype", "interpreter-version", &version);
  FT_Face face;
  if (FT_New_Face(lib, argv[1], 0, &face)) {
    std::fprintf(stderr, "ft_points: cannot open %s\n", argv[1]);
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::strtoul(argv[2], nullptr, 10)));
  const FT_Int32 flags =
      hint ? (FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT) : (FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  for (int i = 4; i < argc; ++i) {
    const unsigned long code = std::strtoul(argv[i], nullptr, 0);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, flags)) continue;
    const FT_Outline& o = face->glyph->outline;
    std::printf("glyph %lu adv %ld contours %d\n", code, static_cast<long>(face->glyph->advance.x), o.n_contours);
    int start = 0;
    for (int c = 0; c < o.n_contours; ++c) {
      std::printf("c");
      for (int p = start; p <= o.contours[c]; ++p)
        std::printf(" %ld,%ld,%d", static_cast<long>(o.points[p].x), static_cast<long>(o.points[p].y), o.tags[p] & 1);
      std::printf("\n");
      start = o.contours[c] + 1;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return 0;
}
