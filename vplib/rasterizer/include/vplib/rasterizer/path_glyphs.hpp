// Glyph outlines written as text, one glyph after another:
//   glyph C [anything]
//   M x y | L x y | Q cx cy x y | C c1x c1y c2x c2y x y
// in 26.6 pixel units; each M starts a contour, and contours close by
// themselves. Each glyph is framed by its control box rounded out to whole
// pixels, moved there and scanned at precision 6 as the front scans a
// character (the half-pixel shift included).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vp::fr {

struct PathStep {
  char op = 'M';  // M, L, Q or C
  std::int32_t v[6] = {0, 0, 0, 0, 0, 0};
};

struct PathGlyph {
  std::string code;
  std::vector<PathStep> steps;
};

// Reads the glyphs of a text; false with a message naming the line when a
// line is not one of the forms above.
bool read_path_glyphs(std::string_view text, std::vector<PathGlyph>& glyphs, std::string& error);

// The largest frame a glyph may ask for, in pixels along either side.
inline constexpr int kMaxGlyphFrame = 4096;

struct GlyphImage {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes, top first
  bool pixel(int x, int y) const { return (bits[static_cast<std::size_t>(y) * bpr() + (x >> 3)] >> (7 - (x & 7))) & 1; }
  int bpr() const { return (width + 7) / 8; }
};

// Scans one glyph. Returns 0, the scan converter's status, or -1 when its
// frame exceeds kMaxGlyphFrame (the image is left empty).
int scan_path_glyph(const PathGlyph& glyph, bool dropout, bool winding, GlyphImage& image);

}  // namespace vp::fr
