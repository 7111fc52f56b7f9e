// Curve flattening by recursive midpoint subdivision. The depth comes from
// a flatness estimate without square roots, N(dx, dy) = min + 2 max of the
// absolute components: the curve is cut until the estimate falls to eight
// pixels' worth, and a curve of depth d becomes 2^d lines.
#include <algorithm>
#include <cstdlib>

#include "vplib/rasterizer/engine.hpp"

namespace vp::fr {
namespace {

// Coordinates are 16-bit values, so no curve needs more than this depth;
// the bound only keeps wild input from asking for billions of lines.
constexpr int kMaxDepth = 16;

struct Pt {
  std::int64_t x, y;
};

std::int64_t norm(std::int64_t dx, std::int64_t dy) {
  const std::int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  return std::min(ax, ay) + 2 * std::max(ax, ay);
}

int depth_for(std::int64_t f) {
  const std::int64_t target = 8 * (std::int64_t{1} << fs_state.precision);
  int d = 0;
  while (target < f && d < kMaxDepth) {
    f >>= 2;
    ++d;
  }
  return d;
}

Pt clamped(Pt p) {
  const std::int32_t* b = fs_state.clamp;
  p.x = std::clamp<std::int64_t>(p.x, b[0], std::max(b[0], b[2]));
  p.y = std::clamp<std::int64_t>(p.y, b[1], std::max(b[1], b[3]));
  return p;
}

// A line to p through the sink; p becomes the current point.
int line(Pt p) {
  const auto x = static_cast<std::int32_t>(p.x), y = static_cast<std::int32_t>(p.y);
  const int st = fs_state.sink.line_to ? fs_state.sink.line_to(x, y) & 0xffff : 0;
  fs_state.cur_x = x;
  fs_state.cur_y = y;
  return st;
}

Pt half(Pt a, Pt b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

// Subdivides the quadratic (p0, p1, p2) to depth d, emitting the 2^d - 1
// points between its ends.
int quad_points(Pt p0, Pt p1, Pt p2, int d, bool clamp) {
  if (d <= 0) return 0;
  const Pt a = half(p0, p1), b = half(p1, p2);
  Pt m = half(a, b);
  if (clamp) m = clamped(m);
  if (d == 1) return line(m);
  if (int st = quad_points(p0, a, m, d - 1, clamp)) return st;
  if (int st = line(m)) return st;
  return quad_points(m, b, p2, d - 1, clamp);
}

int cubic_points(Pt p0, Pt p1, Pt p2, Pt p3, int d) {
  if (d <= 0) return 0;
  const Pt m{(3 * p1.x + 3 * p2.x + p3.x + p0.x + 4) >> 3, (3 * p1.y + 3 * p2.y + p3.y + p0.y + 4) >> 3};
  if (d == 1) return line(m);
  const Pt l1 = half(p0, p1), l2{(p2.x + 2 * p1.x + p0.x + 2) >> 2, (p2.y + 2 * p1.y + p0.y + 2) >> 2};
  const Pt r1{(p3.x + 2 * p2.x + p1.x + 2) >> 2, (p3.y + 2 * p2.y + p1.y + 2) >> 2}, r2 = half(p2, p3);
  if (int st = cubic_points(p0, l1, l2, m, d - 1)) return st;
  if (int st = line(m)) return st;
  return cubic_points(m, r1, r2, p3, d - 1);
}

std::int64_t trunc32(std::int64_t v) { return static_cast<std::int32_t>(v); }

// One half of a resident-font arc, from `start` to `end`, one of which is
// the arc's middle point b, where the tangent is parallel to the chord t.
// The control point is b - g for the first half and b + g for the second,
// g being the reach of the half's chord along t.
int resident_half(Pt start, Pt end, Pt t, bool second) {
  const Pt u{(end.x - start.x) >> 3, (end.y - start.y) >> 3};
  const std::int64_t ut = u.x * t.x + u.y * t.y;
  Pt g{0, 0};
  if (ut != 0) {
    const std::int64_t uu = u.x * u.x + u.y * u.y;
    if (fs_state.x_shift > 4) {
      g = {trunc32(t.x * 4 * uu / ut), trunc32(t.y * 4 * uu / ut)};
    } else {
      const double q = fs_safe_div(4.0 * static_cast<double>(uu), static_cast<double>(ut));
      g = {fs_trunc_short(static_cast<double>(t.x) * q), fs_trunc_short(static_cast<double>(t.y) * q)};
    }
  }
  const Pt b = second ? start : end;
  const Pt k = second ? Pt{b.x + g.x, b.y + g.y} : Pt{b.x - g.x, b.y - g.y};
  const std::int64_t cx = (end.x - start.x) & ~std::int64_t{7}, cy = (end.y - start.y) & ~std::int64_t{7};
  const std::int64_t cross = g.y * cx - cy * g.x;
  const std::int64_t f = (cross < 0 ? -cross : cross) >> 10;
  int d = 0;
  std::int64_t m = 1;
  while (d < 4 && m < f) {
    ++d;
    m *= 8;
  }
  if (d > 1 && f < m / 2) {
    if (fs_state.counting) {
      fs_state.line_total += 3 * (1 << (d - 2));
      --fs_state.quad_count;
      fs_state.cur_x = static_cast<std::int32_t>(end.x);
      fs_state.cur_y = static_cast<std::int32_t>(end.y);
      return 0;
    }
    const Pt p{start.x + (k.x - start.x) / 3, start.y + (k.y - start.y) / 3};
    const Pt k2{k.x + (end.x - k.x) / 3, k.y + (end.y - k.y) / 3};
    const Pt q{p.x + (k2.x - p.x) / 3, p.y + (k2.y - p.y) / 3};
    const Pt dd{k2.x + (end.x - k2.x) / 2, k2.y + (end.y - k2.y) / 2};
    const Pt r{q.x + (k2.x - q.x) / 2, q.y + (k2.y - q.y) / 2};
    const Pt s{r.x + (dd.x - r.x) / 2, r.y + (dd.y - r.y) / 2};
    if (int st = quad_points(start, p, q, d - 2, true)) return st;
    if (int st = line(clamped(q))) return st;
    if (int st = quad_points(q, r, s, d - 2, true)) return st;
    if (int st = line(clamped(s))) return st;
    if (int st = quad_points(s, dd, end, d - 2, true)) return st;
  } else if (fs_state.counting) {
    fs_state.line_total += 1 << d;
    --fs_state.quad_count;
    fs_state.cur_x = static_cast<std::int32_t>(end.x);
    fs_state.cur_y = static_cast<std::int32_t>(end.y);
    return 0;
  } else if (d > 0) {
    if (int st = quad_points(start, k, end, d, true)) return st;
  }
  return line(end);
}

}  // namespace

int fs_flatten_quad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const Pt p0{fs_state.cur_x, fs_state.cur_y}, p1{x1, y1}, p2{x2, y2};
  const int d = depth_for(16 * norm(p0.x + p2.x - 2 * p1.x, p0.y + p2.y - 2 * p1.y));
  if (fs_state.counting) {
    fs_state.line_total += 1 << d;
    --fs_state.quad_count;
    fs_state.cur_x = x2;
    fs_state.cur_y = y2;
    return 0;
  }
  if (int st = quad_points(p0, p1, p2, d, fs_state.font_kind == 0)) return st;
  return line(p2);
}

int fs_flatten_cubic(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                     std::int32_t y3) {
  const Pt p0{fs_state.cur_x, fs_state.cur_y}, p1{x1, y1}, p2{x2, y2}, p3{x3, y3};
  const std::int64_t e1 = norm(2 * p1.x - p0.x - p2.x, 2 * p1.y - p0.y - p2.y);
  const std::int64_t e2 = norm(2 * p2.x - p1.x - p3.x, 2 * p2.y - p1.y - p3.y);
  const int d = depth_for(48 * std::max(e1, e2));
  if (fs_state.counting) {
    fs_state.line_total += 1 << d;
    --fs_state.cubic_count;
    fs_state.cur_x = x3;
    fs_state.cur_y = y3;
    return 0;
  }
  if (int st = cubic_points(p0, p1, p2, p3, d)) return st;
  return line(p3);
}

int fs_resident_arc(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t zx,
                    std::int32_t zy) {
  const Pt a{ax, ay}, b{bx, by}, z{zx, zy};
  const Pt t{(z.x - a.x) >> 3, (z.y - a.y) >> 3};
  // The arc's first half ends with the line to b (unclamped); the second
  // starts there.
  if (int st = resident_half(a, b, t, false)) return st;
  return resident_half(b, z, t, true);
}

}  // namespace vp::fr
