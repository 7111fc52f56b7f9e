// The metafile driver of hardcopy device types 7 (a Windows metafile after
// the placeable header) and 8 (an enhanced metafile). Device units with y
// upwards; the metafile's logical units are the same with y downwards.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "vmbase/ftext.hpp"
#include "vplib/hardcopy/metafile.hpp"

namespace vp {

void WMFOPN(int type, vm::CFStr name);
void WMFBGN(DeviceValues& values);
void WMFEND();
void WMFLIN(int n, Vertices xy);
void WMFLCL(const Colour& colour);
void WMFLWD(int width);
void WMFCAP(int style);
void WMFJON(int style);
void WMFPLG(int n, Vertices xy);
void WMFFCL(const Colour& colour);
void WMFSFP(int pattern);
void WMFLTL(int tile, int width, int height, std::span<const std::uint8_t> bits);
void WMFSTL(int tile, int width, int height, const Colour& line, const Colour& fill);
void WMFDOT(int x, int y, int diameter, const Colour& colour);
void WMFTXT(std::string_view text, int count);
int WMFFNT(int font);
void WMFIMG(int x, int y, int width, int height, int columns, int rows, std::span<const std::uint32_t> pixels);
void WMFEXT(int x, int y);
// A one-bit bitmap (rows of 2 x WORDS bytes, high bit first, row 0 at the
// top) with its top-left pixel at (X, Y).
void WMFPFL(std::span<const std::uint8_t> bits, int words, int rows, const Colour& colour, int x, int y);

// The Windows colour value of a colour word.
std::uint32_t wmf_colorref(const Colour& word);

// The writer of the metafile that the entries above draw through. Its
// coordinates are the metafile's (y downwards) unless a routine says it
// flips them; the flip height is the window extent's H.
// Creates the metafile on FILE at the open's window extent, with a black
// solid brush and a black pen of width 1.
void wmf_create(std::string_view file);
// Puts back the first pen and brush, closes the metafile and writes the
// output (placeable header and copy of the scratch file for type 7).
void wmf_close();
// A pen of the drawing state's colour, width, cap and join (type 7 pens
// ignore cap and join); a solid brush of the brush colour. Each replaces the
// one made before.
void wmf_make_pen();
void wmf_make_brush();
// The pattern brush of a one-bit tile of WIDTH x HEIGHT with rows padded to
// 2 bytes; nothing when ROWS is shorter than that.
void wmf_make_pattern_brush(int width, int height, std::span<const std::uint8_t> rows);
// N points of x, y pairs (device units), flipped, as one Polyline or as a
// closed polygon in the current fill mode without outline.
void wmf_polyline(int n, Vertices xy);
void wmf_polygon(int n, Vertices xy);
// A dot of DIAMETER at (X, Y), already flipped: a pixel in the pen colour,
// or an outline circle from 2 up.
void wmf_dot(int x, int y, int diameter);
// COLUMNS x ROWS pixels of C, M, Y in their high bytes, stretched to WIDTH x
// HEIGHT with the bottom-left corner at (X, Y).
void wmf_image(int x, int y, int width, int height, int columns, int rows, std::span<const std::uint32_t> pixels);
// A one-bit bitmap (rows of 2 x WORDS bytes) as line runs in COLOUR (a
// Windows colour value), its top-left pixel at (X0, Y0) before the flip.
void wmf_bitmap_lines(std::span<const std::uint8_t> bits, int words, int rows, std::uint32_t colour, int x0, int y0);
// A new window extent X, Y, which is also the new flip height.
void wmf_set_extent(int x, int y);
// Selects the rectangle (device units, top and bottom flipped) as the clip
// region.
void wmf_clip(int left, int top, int right, int bottom);

// GRAEXT, GRAEXI and GRAPLT for a NUL-terminated name: GRAEXT's status, the
// kind, GRAPLT's status.
int graext_c(const char* name, float& xmin, float& ymin, float& xmax, float& ymax, std::array<float, 2>& scale);
int graexi_c(const char* name, int& kind);
int graplt_c(const char* name, float scale, float xoff, float yoff);

}  // namespace vp
