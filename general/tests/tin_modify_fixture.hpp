// Reference pieces of the TIN modification tests: the point-in-polygon
// test and a TIN's unmasked triangles.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "voklib/tin.hpp"
#include "voklib/tin_handles.hpp"

namespace tintest {

using vok::TIN_GetNodeXY;
using vok::TIN_GetTriangle;
using vok::TIN_Object;
using vok::TIN_Unmasked;

using Ring = std::vector<std::pair<double, double>>;

// The reference test: crossing number, and a point on an edge is inside.
inline bool inside(const std::vector<Ring>& rings, double x, double y) {
  bool in = false;
  for (const Ring& r : rings) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      const auto [x1, y1] = r[i];
      const auto [x2, y2] = r[(i + 1) % r.size()];
      const double cr = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
      if (std::fabs(cr) <= 1e-12 * (std::fabs(x2 - x1) + std::fabs(y2 - y1)) && x >= std::min(x1, x2) &&
          x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2))
        return true;
      if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) in = !in;
    }
  }
  return in;
}

struct Tri {
  double cx, cy;
  std::array<int, 3> nodes;
  bool operator<(const Tri& o) const { return nodes < o.nodes; }
};

// The unmasked triangles of a TIN by their sorted node numbers, with their
// centroids; and every node's z.
inline std::vector<Tri> unmasked(TIN_Object* tin) {
  std::vector<Tri> out;
  for (int t = 1; t <= tin->triangleCount; ++t) {
    if (!TIN_Unmasked(tin, t)) continue;
    std::int32_t n[3];
    TIN_GetTriangle(tin, t, n);
    Tri r{0, 0, {n[0], n[1], n[2]}};
    for (int k = 0; k < 3; ++k) {
      double xy[2];
      TIN_GetNodeXY(tin, n[k], xy);
      r.cx += xy[0] / 3;
      r.cy += xy[1] / 3;
    }
    std::sort(r.nodes.begin(), r.nodes.end());
    out.push_back(r);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tintest
