// Arcs through three points (drawn by the arc emulation of the output
// switches) and the fat strokes of software text.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "vplib/kernel.hpp"

namespace vp {

namespace {

// Two points are the same when a quarter of their difference added to the
// later one's coordinates changes nothing in single precision.
bool same(double x1, double y1, float x2, float y2) {
  const float qx = static_cast<float>(x2 + (x1 - x2) / 4.0), qy = static_cast<float>(y2 + (y1 - y2) / 4.0);
  return qx == x2 && qy == y2;
}

}  // namespace

void ARC3PT(float x2, float y2, float x3, float y3) {
  const float rv[4] = {x2, y2, x3, y3};
  journal(15, {}, rv);
  JournalScope scope(15);
  IglSta& s = iglsta;
  const int keep = s.relative_mode;
  float x1f = 0, y1f = 0;
  WHERE(x1f, y1f);
  const double x1 = x1f, y1 = y1f;
  double px2 = x2, py2 = y2, px3 = x3, py3 = y3;
  if (keep != 0) {
    px2 += x1;
    py2 += y1;
    px3 += x1;
    py3 += y1;
  }
  s.relative_mode = 0;
  const float f2x = static_cast<float>(px2), f2y = static_cast<float>(py2);
  const float f3x = static_cast<float>(px3), f3y = static_cast<float>(py3);
  const bool p12 = same(x1, y1, f2x, f2y), p23 = same(px2, py2, f3x, f3y), p31 = same(x1, y1, f3x, f3y);
  if (p12 || p23) {
    DRAW(f2x, f2y);
    DRAW(f3x, f3y);
  } else if (p31) {
    const double zx = (x1 + px2) / 2.0, zy = (y1 + py2) / 2.0;
    const double r = std::hypot(px2 - x1, py2 - y1) / 2.0;
    const double a = std::atan2(y1 - zy, x1 - zx);
    EMARC(static_cast<float>(a), static_cast<float>(r), static_cast<float>(a + 2.0 * std::numbers::pi),
          static_cast<float>(r), static_cast<float>(zx), static_cast<float>(zy));
  } else {
    const double ax = x1 - px2, ay = y1 - py2, bx = px3 - px2, by = py3 - py2;
    const double det = ax * by - ay * bx;
    if (std::fabs(det) <= 0.03 * std::max(std::fabs(ax * by), std::fabs(ay * bx))) {
      const bool between = std::fabs((px2 - x1) - (px3 - px2)) - std::fabs(x1 - px3) <= 0.03125 &&
                           std::fabs((py2 - y1) - (py3 - py2)) - std::fabs(y1 - py3) <= 0.03125;
      if (between) {
        DRAW(f2x, f2y);
      } else {
        // The line through the start and the end passes through infinity:
        // out to one edge of the device surface, in from the other.
        float lox = 0, loy = 0, hix = 0, hiy = 0;
        REVTRN(0.03125f, 0.03125f, lox, loy);
        REVTRN(s.device_width, s.device_height, hix, hiy);
        if (px3 == x1) {
          const float xf = static_cast<float>(x1);
          if (py3 > y1) {
            DRAW(xf, loy);
            MOVE(xf, hiy);
          } else {
            DRAW(xf, hiy);
            MOVE(xf, loy);
          }
        } else {
          const double m = (py3 - y1) / (px3 - x1), k = y1 - m * x1;
          auto at = [&](float x) { return static_cast<float>(m * x + k); };
          if (px3 > x1) {
            DRAW(lox, at(lox));
            MOVE(hix, at(hix));
          } else {
            DRAW(hix, at(hix));
            MOVE(lox, at(lox));
          }
        }
      }
      DRAW(f3x, f3y);
    } else {
      const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
      const double cx = (by * a2 - b2 * ay) / (2.0 * det), cy = (b2 * ax - a2 * bx) / (2.0 * det);
      const double r = std::hypot(cx, cy);
      const double al1 = std::atan2(ay - cy, ax - cx);
      double al3 = std::atan2(by - cy, bx - cx);
      if (det < 0.0) {
        if (al3 < al1) al3 += 2.0 * std::numbers::pi;
      } else if (al3 > al1) {
        al3 -= 2.0 * std::numbers::pi;
      }
      EMARC(static_cast<float>(al1), static_cast<float>(r), static_cast<float>(al3), static_cast<float>(r),
            static_cast<float>(px2 + cx), static_cast<float>(py2 + cy));
    }
  }
  s.relative_mode = keep;
}

void FATLIN(int n, std::span<const float> x, std::span<const float> y, int k, float s, int type) {
  n = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
  const float eps = iglsta.epsilon;
  if (type == 2) {
    SKIP();
    if (!(s > 0.0f)) return;
    const double ox = 0.8660254 * s * k, oy = 0.5 * s * k;
    double sigma = 1.0;
    for (int i = 0; i + 1 < n; ++i) {
      const double dx = x[static_cast<std::size_t>(i + 1)] - x[static_cast<std::size_t>(i)];
      const double dy = y[static_cast<std::size_t>(i + 1)] - y[static_cast<std::size_t>(i)];
      const double len = std::hypot(dx, dy);
      if (len <= eps) continue;
      for (int j = 0;; ++j) {
        const double t = static_cast<double>(j) * s;
        if (t > len) break;
        DRAW(static_cast<float>(x[static_cast<std::size_t>(i)] + dx * t / len + sigma * ox),
             static_cast<float>(y[static_cast<std::size_t>(i)] + dy * t / len + sigma * oy));
        sigma = -sigma;
      }
    }
    return;
  }
  SKIP();
  if (n >= 1) POLY(n, x, y);
  if (n <= 1 || !(s > 0.0f)) return;
  // The walk forward to the last point and back to the first.
  std::vector<int> walk;
  for (int i = 0; i < n; ++i) walk.push_back(i);
  for (int i = n - 2; i >= 0; --i) walk.push_back(i);
  struct V {
    double x, y;
  };
  auto pt = [&](int i) { return V{x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]}; };
  for (int step = 1; step <= k; ++step) {
    const double d = static_cast<double>(step) * s;
    SKIP();
    V r1{0, 0};
    bool have_r1 = false;
    V b{0, 0};
    bool have_b = false;
    for (std::size_t w = 0; w < walk.size(); ++w) {
      const V p = pt(walk[w]);
      // The direction leaving P and the length of that segment.
      V u{0, 0};
      double lu = 0.0;
      for (std::size_t j = w + 1; j < walk.size(); ++j) {
        const V q = pt(walk[j]);
        lu = std::hypot(q.x - p.x, q.y - p.y);
        if (lu > eps) {
          u = {(q.x - p.x) / lu, (q.y - p.y) / lu};
          break;
        }
      }
      if (lu <= eps) break;  // back at the first point (or no direction at all)
      double lb = lu;
      if (!have_b) {
        b = {-u.x, -u.y};
      } else if (w > 0) {
        const V q = pt(walk[w - 1]);
        lb = std::hypot(p.x - q.x, p.y - q.y);
      }
      if (w > 0 && std::hypot(p.x - pt(walk[w - 1]).x, p.y - pt(walk[w - 1]).y) <= eps) continue;
      V m{u.x + b.x, u.y + b.y};
      const double lm = std::hypot(m.x, m.y);
      m = lm < eps ? V{-b.y, b.x} : V{m.x / lm, m.y / lm};
      const V nn{m.y, -m.x};
      const double c = -(b.x * nn.x + b.y * nn.y);
      if (c < -0.25881904) {
        V r{b.y, -b.x};
        if (!have_r1) {
          r1 = r;
          have_r1 = true;
        }
        for (int guard = 0; guard < 13; ++guard) {
          DRAW(static_cast<float>(p.x + d * r.x), static_cast<float>(p.y + d * r.y));
          r = {0.8660254 * r.x - 0.5 * r.y, 0.8660254 * r.y + 0.5 * r.x};
          if (r.x * u.y - r.y * u.x > 0.95) break;
        }
        DRAW(static_cast<float>(p.x + d * u.y), static_cast<float>(p.y - d * u.x));
      } else {
        const double q = m.x * b.x + m.y * b.y;
        const double l = std::min(lb, lu);
        if (l * std::fabs(q) >= d) {
          DRAW(static_cast<float>(p.x + nn.x * d / q), static_cast<float>(p.y + nn.y * d / q));
        } else if (lb < d && lu < d) {
          DRAW(static_cast<float>(p.x + d * nn.x), static_cast<float>(p.y + d * nn.y));
        } else {
          DRAW(static_cast<float>(p.x - l * b.x + d * b.y), static_cast<float>(p.y - l * b.y - d * b.x));
          DRAW(static_cast<float>(p.x + l * u.x + d * u.y), static_cast<float>(p.y + l * u.y - d * u.x));
        }
      }
      b = u;
      have_b = true;
    }
    if (have_r1) DRAW(static_cast<float>(pt(0).x + d * r1.x), static_cast<float>(pt(0).y + d * r1.y));
  }
}

}  // namespace vp
