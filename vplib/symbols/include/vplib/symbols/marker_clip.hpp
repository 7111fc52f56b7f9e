// Clipping the recorded primitives of a marker to the outline of the polygon
// being shaded: polylines are cut into their inside pieces, filled rings are
// intersected with the polygon (holes included) and drawn through the kernel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vmfeat/xylist.hpp"

namespace vp {

// The feature library's point lists.
using vm::EDGE_RayIntersects;
using vm::XY_Area;
using vm::XY_Insert;
using vm::XY_PtInside;
using vm::XY_Reverse;
using vm::XY_Translate;
using vm::XYList;

struct PolylineCrossing {
  std::int32_t segment = 0;
  float parameter = 0;
  std::int16_t kind = 0;  // 1 crossing, 2 vertex
  float x = 0, y = 0;
};

struct CrossingList {
  static constexpr int kMax = 500;
  std::int32_t count = 0;
  std::int32_t head = 0;
  std::int32_t cursor = -1;
  std::int32_t crossings = 0;
  std::array<PolylineCrossing, kMax> entries{};
  std::array<std::int32_t, kMax> next{};
};

void mrkclip_list_init(CrossingList& list);
void mrkclip_list_insert(CrossingList& list, const PolylineCrossing& entry);
int mrkclip_list_first(CrossingList& list, PolylineCrossing& out);
int mrkclip_list_next(CrossingList& list, PolylineCrossing& out);
int mrkclip_list_after(const CrossingList& list, int k);

// Segments are (x1, y1, x2, y2). 1 when a crosses b, with the point and the
// parameters along a and along b.
int mrkclip_segments_cross(const std::array<double, 4>& a, const std::array<double, 4>& b, std::array<double, 2>& point,
                           double& ta, double& tb);
// 1 when (x, y) is inside the n points of xs/ys (which repeat their first
// point at the end).
int mrkclip_point_inside(int n, std::span<const float> xs, std::span<const float> ys, double x, double y);
// Inserts the crossings of the polygon edge (x1, y1, x2, y2) with every
// segment of the polyline.
void mrkclip_cross_polyline(const XYList& line, const std::array<double, 4>& edge, CrossingList& list);
void mrkclip_rotate_ring(int n, std::span<float> xs, std::span<float> ys);

// 1 when the polyline crossed the outline and its inside pieces were drawn,
// 0 when it did not cross (nothing drawn).
int mrkclip_polyline(CrossingList& list, XYList& line, int n, std::span<const float> xs, std::span<const float> ys);

// A ring of the shaded polygon: first and last index in xs/ys (the last
// repeats the first); ring 1 is the outer ring, the others holes.
using RingRange = std::array<int, 2>;

// -1 when the marker ring cannot be clipped (message given), 1 when the
// result was drawn here or there is nothing to draw, 0 when the ring does not
// cross the polygon and the caller decides by an inside test.
int mrkclip_polygon(const XYList& ring, int n, std::span<const float> xs, std::span<const float> ys,
                    std::span<const RingRange> rings, int ringcount);

// The kernel value VALOF(code) as a real.
double mrkclip_kernel_value(int code);

}  // namespace vp
