// The point-in-polygon test of overposted text and of the occupancy grids:
// crossings of a vertical ray upwards from the point.
#include "vplib/symbols/point_in_polygon.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vp {

void PNTPLY(const float* x, const float* y, const int& count, const float& px, const float& py, int& result) {
  result = 99;
  int n = count;
  if (n < 1 || x == nullptr || y == nullptr) return;
  if (n > 1 && x[n - 1] == x[0] && y[n - 1] == y[0]) --n;
  if (n < 3) return;
  struct P {
    double x, y;
  };
  std::vector<P> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    v[static_cast<std::size_t>(i)] = {static_cast<double>(x[i]) - px, static_cast<double>(y[i]) - py};
    if (std::abs(v[static_cast<std::size_t>(i)].x) > 1e20 || std::abs(v[static_cast<std::size_t>(i)].y) > 1e20) return;
  }
  {
    std::vector<std::pair<double, double>> d;
    for (const P& p : v) d.emplace_back(p.x, p.y);
    std::sort(d.begin(), d.end());
    if (std::unique(d.begin(), d.end()) - d.begin() < 3) return;
  }
  for (const P& p : v)
    if (p.x == 0 && p.y == 0) {
      result = 3;
      return;
    }
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (v[static_cast<std::size_t>(i)].x != 0) {
      start = i;
      break;
    }
  if (start < 0) {  // every vertex on the vertical line through the point
    double lo = v[0].y, hi = v[0].y;
    for (const P& p : v) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    result = lo < 0 && hi > 0 ? 4 : 2;
    return;
  }
  int crossings = 0;
  auto at = [&](int i) -> const P& { return v[static_cast<std::size_t>(((i % n) + n) % n)]; };
  int i = start;
  const int stop = start + n;
  while (i < stop) {
    const P& a = at(i);
    const P& b = at(i + 1);
    if (b.x != 0) {
      if ((a.x < 0) != (b.x < 0)) {
        const double dx = b.x - a.x;
        if (!(std::abs(dx) > 1e-20)) return;
        const double prod = a.x * (b.y - a.y);
        if (std::abs(prod) > 1e20) return;
        const double h = a.y - prod / dx;
        if (std::abs(h) > 1e20) return;
        if (h == 0) {
          result = 4;
          return;
        }
        if (h > 0) ++crossings;
      }
      ++i;
      continue;
    }
    // A run of vertices on the line, from i + 1 to j - 1; a is off it.
    int j = i + 1;
    bool above = false;
    while (at(j).x == 0) {
      const P& c = at(j);
      const P& d = at(j + 1);
      if (d.x == 0 && ((c.y < 0) != (d.y < 0))) {
        result = 4;
        return;
      }
      above = above || c.y > 0;
      ++j;
    }
    if (above && ((a.x < 0) != (at(j).x < 0))) ++crossings;
    i = j;
  }
  result = crossings % 2 == 1 ? 1 : 2;
}

}  // namespace vp
