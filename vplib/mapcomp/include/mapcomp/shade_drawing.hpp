// Polygons filled with the current shade symbol: the polygon back end and
// the drawing of one shade row over a polygon in page coordinates.
//
// A polygon's last point repeats its first; islands sit in the same list,
// each entered from and left back to the first point of the outer ring.
#pragma once

#include <array>
#include <span>

#include "vplib/iglsta.hpp"

namespace mc {

// One row of a shade symbol as the drawing takes it (lengths scaled).
struct ShadeRow {
  int type = 0;     // 0 nothing, 1 device pattern, 2 hatch, 3 dashed hatch, 8 solid
  int pattern = 0;  // device pattern number; marker character
  vp::Colour colour{};
  int dash = 0;    // dash pattern of hatch lines
  int marker = 0;  // marker font
  float angle = 0.0f;
  std::array<float, 2> size{};  // along, across
  std::array<float, 2> gap{};
  std::array<float, 2> offset{};
  float marker_angle = 0.0f;
  std::array<float, 2> marker_offset{};
  float pen = 0.0f;  // 0 or less: the current pen
  int cap = 0, join = 0;
  vp::Colour background{};
  std::array<char, 16> tile{};
};

// Fills the polygon of N map points with every row of the current shade
// symbol, on each linked class-1 canvas. Points of any number.
void CPOLY2(int n, const double* x, const double* y);
// Draws ROW over the polygon of N page points. Hatch lines of any number of
// crossings are drawn; a pattern period of 0 draws nothing.
void CSHDRW(int n, std::span<float> x, std::span<float> y, const ShadeRow& row, int& status);

}  // namespace mc
