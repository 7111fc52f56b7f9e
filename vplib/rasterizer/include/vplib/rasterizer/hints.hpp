// Edge fitting of resident characters: the edges of each dimension are
// fitted in design units (alignment zones, hint tables, slant, corners)
// before the points are mapped through them.
#pragma once

#include <cstdint>

namespace vp::fr {

struct HintEdge {
  std::int16_t original = 0;
  std::int16_t working = 0;
  std::int16_t fitted = 0;
  std::int16_t unslanted = 0;
  std::uint8_t bias = 0;
};

// Edge fitting on (the default) or off.
extern bool fs_hints_enabled;

// The edges of each contour: counts per contour, the point positions of
// the edges in contour order, and the other coordinate of each x edge's
// point (its y).
struct HintContours {
  int contours = 0;
  const std::uint8_t* x_counts = nullptr;
  const std::uint8_t* y_counts = nullptr;
  const std::int16_t* x_positions = nullptr;
  const std::int16_t* y_positions = nullptr;
  const std::int16_t* x_other = nullptr;
};

// Fits the part's edges: the alignment zones and the hint table of the y
// edges, then the slant correction and the hint table of the x edges.
// 0, 611 (y) or 612 (x) when an interpolation list runs out.
int fs_hint_fit(HintEdge* x, int x_count, HintEdge* y, int y_count, const HintContours& contours);
void fs_hint_slant(HintEdge* x, const HintEdge* y, const HintContours& contours);
// Corners (points equal to their predecessor) shared by x and y edges go
// to the meeting point of their fitted neighbouring segments; a corner
// constrained in one dimension only takes that dimension's fit.
void fs_hint_corners(HintEdge* x, HintEdge* y, const HintContours& contours);

}  // namespace vp::fr
