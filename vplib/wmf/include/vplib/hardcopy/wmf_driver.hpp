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

// GRAEXT, GRAEXI and GRAPLT for a NUL-terminated name: GRAEXT's status, the
// kind, GRAPLT's status.
int graext_c(const char* name, float& xmin, float& ymin, float& xmax, float& ymax, std::array<float, 2>& scale);
int graexi_c(const char* name, int& kind);
int graplt_c(const char* name, float scale, float xoff, float yoff);

}  // namespace vp
