#include "vmfeat/offset.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vm {

namespace {

// The unit left normal of the segment from point i to point j; false when
// the two coincide.
bool left_normal(const double* xy, int i, int j, double& nx, double& ny) {
  const double dx = xy[2 * j] - xy[2 * i], dy = xy[2 * j + 1] - xy[2 * i + 1];
  const double len = std::hypot(dx, dy);
  if (len == 0.0) return false;
  nx = -dy / len;
  ny = dx / len;
  return true;
}

}  // namespace

void OFFGEN(const int& n, const double* xy, const double& /*style*/, const double& distance, const double& pen,
            double* out, const int& room, int& nout, int* map, int& status) {
  nout = 0;
  status = 0;
  if (n < 1) return;
  const bool copy = n < 2 || std::fabs(distance) <= std::fabs(pen) / 100.0;
  const auto put = [&](double x, double y) {
    if (nout >= room) {
      status = 1;
      return false;
    }
    out[2 * nout] = x;
    out[2 * nout + 1] = y;
    ++nout;
    return true;
  };
  double px = 0.0, py = 0.0;
  bool have_prev = false;
  for (int i = 0; i < n; ++i) {
    map[i] = 0;
    if (status != 0) continue;
    const double x = xy[2 * i], y = xy[2 * i + 1];
    if (copy) {
      if (put(x, y)) map[i] = nout;
      continue;
    }
    double nx = 0.0, ny = 0.0;
    bool have_next = false;
    for (int j = i + 1; j < n && !have_next; ++j) have_next = left_normal(xy, i, j, nx, ny);
    if (have_prev && have_next) {
      const double sx = px + nx, sy = py + ny;
      const double half_cos = std::hypot(sx, sy) / 2.0;  // cosine of half the turn
      if (half_cos >= 0.5) {
        const double f = distance / (2.0 * half_cos * half_cos);  // mitre: d / cos along the bisector
        if (put(x + f * sx, y + f * sy)) map[i] = nout;
      } else {
        if (put(x + distance * px, y + distance * py) && put(x + distance * nx, y + distance * ny))
          map[i] = -(nout - 1);
      }
    } else if (have_next) {
      if (put(x + distance * nx, y + distance * ny)) map[i] = nout;
    } else if (have_prev) {
      if (put(x + distance * px, y + distance * py)) map[i] = nout;
    } else if (put(x, y)) {
      map[i] = nout;
    }
    if (have_next) {
      px = nx;
      py = ny;
      have_prev = true;
    }
  }
}

void A3PNT(const double& x1, const double& y1, const double& x2, const double& y2, const double& x3, const double& y3,
           const double& step, const int& maxpts, int& nout, double* out, int& status) {
  nout = 0;
  status = 1;
  const double ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1;
  const double det = 2.0 * (ax * by - ay * bx);
  const double scale = std::max({std::hypot(ax, ay), std::hypot(bx, by), std::hypot(x3 - x2, y3 - y2)});
  if (scale == 0.0 || std::fabs(det) <= 1e-12 * scale * scale) return;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double cx = x1 + (by * a2 - ay * b2) / det, cy = y1 + (ax * b2 - bx * a2) / det;
  const double r = std::hypot(x1 - cx, y1 - cy);
  const double t1 = std::atan2(y1 - cy, x1 - cx);
  const auto ccw_from_t1 = [&](double x, double y) {
    double t = std::atan2(y - cy, x - cx) - t1;
    while (t < 0.0) t += 2.0 * std::numbers::pi;
    while (t >= 2.0 * std::numbers::pi) t -= 2.0 * std::numbers::pi;
    return t;
  };
  const double s2 = ccw_from_t1(x2, y2), s3 = ccw_from_t1(x3, y3);
  // Counter-clockwise when point 2 comes before point 3 going that way.
  const double sweep = s2 <= s3 ? s3 : s3 - 2.0 * std::numbers::pi;
  double parts = 0.0;
  if (step > 0.0) parts = std::ceil(std::fabs(sweep) * r / step);
  else parts = std::ceil(std::fabs(sweep) / (5.0 * std::numbers::pi / 180.0));
  parts = std::max(parts, 2.0);
  if (!(parts + 1.0 <= static_cast<double>(maxpts))) {
    status = 2;
    return;
  }
  const int count = static_cast<int>(parts) + 1;
  for (int k = 0; k < count; ++k) {
    const double t = t1 + sweep * k / parts;
    out[2 * k] = cx + r * std::cos(t);
    out[2 * k + 1] = cy + r * std::sin(t);
  }
  out[0] = x1;
  out[1] = y1;
  out[2 * (count - 1)] = x3;
  out[2 * (count - 1) + 1] = y3;
  nout = count;
  status = 0;
}

double SDIST(const double& x1, const double& y1, const double& /*x3*/, const double& /*y3*/, const double& x2,
             const double& y2, const double& dx, const double& dy, const int& /*unused*/) {
  const double len = std::hypot(dx, dy);
  if (len == 0.0) return std::hypot(x2 - x1, y2 - y1);
  return std::fabs((x2 - x1) * dy - (y2 - y1) * dx) / len;
}

}  // namespace vm
