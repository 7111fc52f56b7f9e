// The point-in-polygon test that overposted text and the occupancy grids
// use.
#pragma once

#include <algorithm>
#include <span>

namespace vp {

// Where (PX, PY) lies against the polygon of COUNT vertices X, Y: 1
// inside, 2 outside, 3 on a vertex, 4 on an edge, 99 not decidable (fewer
// than 3 distinct vertices, or coordinates too large). The last vertex is
// dropped when it repeats the first.
void PNTPLY(const float* x, const float* y, const int& count, const float& px, const float& py, int& result);

// The same on arrays: COUNT is held to their sizes.
inline void PNTPLY(std::span<const float> x, std::span<const float> y, int count, float px, float py, int& result) {
  const int n = std::clamp(count, 0, static_cast<int>(std::min(x.size(), y.size())));
  PNTPLY(x.data(), y.data(), n, px, py, result);
}

}  // namespace vp
