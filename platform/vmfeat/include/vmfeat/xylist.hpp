// Point lists of the feature library: up to 500 single-precision points,
// with the ring helpers the symbol and clipping code build on.
#pragma once

#include <vector>

namespace vm {

struct XYList {
  static constexpr int kMax = 500;
  std::vector<float> x, y;
  int count() const { return static_cast<int>(x.size()); }
  void clear() {
    x.clear();
    y.clear();
  }
};

// Appends a point; false (nothing stored) when the list is full.
bool XY_Insert(XYList& list, float x, float y);
// Signed area of a closed point list (positive counter-clockwise).
double XY_Area(const XYList& list);
void XY_Reverse(XYList& list);
void XY_Translate(XYList& list, float dx, float dy);
// 1 when (x, y) lies inside the closed point list by ray-crossing parity:
// its edges from point i - 1 to point i are tested, no closing edge added.
int XY_PtInside(const XYList& list, double x, double y);
// 1 when the ray from (x, y) towards +x meets the edge (x1, y1) -> (x2, y2);
// an edge is taken as half-open in y, so a ray through a shared vertex
// counts once.
int EDGE_RayIntersects(double x1, double y1, double x2, double y2, double x, double y);

}  // namespace vm
