// Resident contours as lines and cubic curves (output mode 3). A resident
// curve is a chain of arcs, each through a start point, an inserted point
// and an end point; consecutive arcs form runs, cut at corners, and each run
// is fitted with as few cubics as the tolerance allows: a cubic from the
// run's start to its end along the end tangents, through the point whose
// direction is closest to the chord's, checked at its quarter points
// against the arcs, and split at that point when it does not fit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "resident.hpp"
#include "vplib/rasterizer/transform.hpp"

namespace vp::fr {

namespace {

// 2 atan(1 + i / 16) in degrees, rounded, for i = 0 to 228 (half-degrees of
// the angle whose tangent is 1 + i / 16).
const std::array<std::int16_t, 229>& angle_table() {
  static const std::array<std::int16_t, 229> t = [] {
    std::array<std::int16_t, 229> a{};
    for (int i = 0; i < 229; ++i)
      a[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(2 * std::atan(1 + i / 16.0) * 180 / M_PI));
    return a;
  }();
  return t;
}
// Beyond the table the angle is 173; it becomes 174 to 180 from these i on.
constexpr std::int32_t kAngleSteps[7] = {266, 318, 392, 508, 718, 1207, 3651};

const std::array<std::int32_t, 181>& slope_table() {
  static const std::array<std::int32_t, 181> t = [] {
    std::array<std::int32_t, 181> a{};
    for (int k = 0; k < 180; ++k)
      a[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::lround(std::tan(k * M_PI / 360) * 65536));
    a[180] = 0x7FFFFFFF;
    return a;
  }();
  return t;
}

// Angles differ by d half-degrees, taken the short way round.
int turn(int d) {
  d %= 720;
  if (d > 360) d -= 720;
  if (d <= -360) d += 720;
  return d;
}
int wrap(int a) { return turn(a); }

bool axis_aligned(int a) {
  const int m = std::abs(wrap(a));
  return m <= 2 || std::abs(m - 180) <= 2 || m >= 358;
}

int sign(std::int64_t v) { return (v > 0) - (v < 0); }

struct V2 {
  double x = 0, y = 0;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(double k, V2 a) { return {k * a.x, k * a.y}; }
double cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }

// A direction of the angle a (half-degrees), its larger component 65536.
V2 direction(int a) {
  a = wrap(a);
  const int k = std::abs(a);
  const int m = k <= 180 ? k : 360 - k;  // from the x axis, 0 to 180
  const double sx = k <= 180 ? 1 : -1, sy = a < 0 ? -1 : 1;
  const auto& s = slope_table();
  if (m <= 90) return {sx * 65536, sy * s[static_cast<std::size_t>(m)]};
  return {sx * s[static_cast<std::size_t>(180 - m)], sy * 65536};
}

// The contour being converted: its points (16-bit device units), their
// directions and the emission origin.
struct Conversion {
  const std::int16_t* points = nullptr;
  int count = 0;
  std::int32_t ax = 0, by = 0;
  std::vector<int> dirs;  // one angle per point of the contour
  struct Range {
    int i, k;
    V2 u, v;
  };
  std::vector<Range> ranges;
};
Conversion cv;

V2 pt(int i) { return {static_cast<double>(cv.points[2 * i]), static_cast<double>(cv.points[2 * i + 1])}; }
std::int32_t out_x(double x) { return static_cast<std::int32_t>(std::lround(x * 8)) + cv.ax; }
std::int32_t out_y(double y) { return static_cast<std::int32_t>(std::lround(y * 8)) + cv.by; }

int line_to(int k) {
  const OutlineSink& s = fs_state.sink;
  return s.line_to ? s.line_to(out_x(pt(k).x), out_y(pt(k).y)) & 0xffff : 0;
}
int cubic_to(V2 c1, V2 c2, V2 e) {
  const OutlineSink& s = fs_state.sink;
  return s.cubic_to ? s.cubic_to(out_x(c1.x), out_y(c1.y), out_x(c2.x), out_y(c2.y), out_x(e.x), out_y(e.y)) & 0xffff
                    : 0;
}

// The tangent at point p0 toward the points p1 and p2: 2d - g |d|^2 / (d.g)
// with d = p1 - p0 and g = p2 - p0 (2d when d.g is 0), the scaling by the
// ratio in 16.16 through the extended multiplication.
V2 tangent(int p0, int p1, int p2) {
  const std::int32_t dx = cv.points[2 * p1] - cv.points[2 * p0], dy = cv.points[2 * p1 + 1] - cv.points[2 * p0 + 1];
  const std::int32_t gx = cv.points[2 * p2] - cv.points[2 * p0], gy = cv.points[2 * p2 + 1] - cv.points[2 * p0 + 1];
  const std::int64_t dg = std::int64_t{dx} * gx + std::int64_t{dy} * gy;
  if (dg == 0) return {2.0 * dx, 2.0 * dy};
  const std::int64_t dd = std::int64_t{dx} * dx + std::int64_t{dy} * dy;
  const std::int64_t q = std::clamp<std::int64_t>((dd << 16) / dg, INT32_MIN, INT32_MAX);
  const auto part = [&](std::int32_t g) {
    const MulShift m =
        fs_mul_shift(static_cast<std::int32_t>(q), static_cast<std::int16_t>(std::clamp(g, -32768, 32767)));
    return std::ldexp(static_cast<double>(m.mantissa), m.shift - 16);
  };
  return {2.0 * dx - part(gx), 2.0 * dy - part(gy)};
}

// Within 60 units of the emitted coordinates (an eighth of the points'
// unit) of the arc between points j and j + 1, the arc whose end tangents
// are the points' directions, cut into 8 segments.
bool near_arc(int j, V2 q) {
  constexpr double kTol = 60 / 8.0;
  const V2 a = pt(j), z = pt(j + 1);
  const V2 da = direction(cv.dirs[static_cast<std::size_t>(j)]),
           dz = direction(cv.dirs[static_cast<std::size_t>(j + 1)]);
  V2 c = 0.5 * (a + z);
  const double d = cross(da, dz);
  if (d != 0) c = a + (cross(z - a, dz) / d) * da;
  V2 prev = a;
  for (int s = 1; s <= 8; ++s) {
    const double t = s / 8.0, m = 1 - t;
    const V2 p = (m * m) * a + (2 * m * t) * c + (t * t) * z;
    for (const V2& e : {prev, p})
      if (std::fabs(e.x - q.x) <= kTol && std::fabs(e.y - q.y) <= kTol) return true;
    const double x0 = std::min(prev.x, p.x) - kTol, x1 = std::max(prev.x, p.x) + kTol;
    const double y0 = std::min(prev.y, p.y) - kTol, y1 = std::max(prev.y, p.y) + kTol;
    if (q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1) {
      // Along x at q's height, or along y at q's abscissa.
      const V2 w = p - prev;
      if (w.y != 0 && std::fabs(prev.x + (q.y - prev.y) * w.x / w.y - q.x) <= kTol) return true;
      if (w.x != 0 && std::fabs(prev.y + (q.x - prev.x) * w.y / w.x - q.y) <= kTol) return true;
    }
    prev = p;
  }
  return false;
}

bool near_contour(int from, int to, V2 q) {
  for (int j = from; j < to; ++j)
    if (near_arc(j, q)) return true;
  return false;
}

// Fits the run of points s to n (arcs end on points of the parity of s).
int fit_run(int s, int n) {
  if (n <= s) return 0;
  if (n - s < 2) return line_to(n);
  cv.ranges.clear();
  cv.ranges.push_back({s, n, tangent(s, s + 1, s + 2), tangent(n, n - 1, n - 2)});
  while (!cv.ranges.empty()) {
    const Conversion::Range r = cv.ranges.back();
    cv.ranges.pop_back();
    const V2 P = pt(r.i), Q = pt(r.k);
    const double uv = cross(r.u, r.v);
    if (uv == 0) {
      if (int st = line_to(r.k)) return st;
      continue;
    }
    const V2 X = P + (cross(Q - P, r.v) / uv) * r.u;
    if (cross(X - P, Q - P) == 0) {
      if (int st = line_to(r.k)) return st;
      continue;
    }
    // The split point: the direction closest to the chord's.
    const int chord = fs_res_angle(static_cast<std::int32_t>(Q.x - P.x), static_cast<std::int32_t>(Q.y - P.y));
    int f = -1, best = 1 << 30;
    for (int j = r.i + 2; j <= r.k - 1; ++j) {
      const int d = std::abs(turn(cv.dirs[static_cast<std::size_t>(j)] - chord));
      if (d < best) best = d, f = j;
    }
    if (f < 0) f = (r.i + r.k) / 2;
    // P + a (X - P) and Q + b (X - Q) as controls, the cubic through point f
    // at its middle: a (X - P) + b (X - Q) = (8 F - 4 P - 4 Q) / 3.
    const V2 F = pt(f), e1 = X - P, e2 = X - Q;
    const V2 R = (1.0 / 3) * (8 * F - 4 * P - 4 * Q);
    const double det = cross(e1, e2);
    bool ok = det != 0;
    V2 c1, c2;
    if (ok) {
      const double a = std::trunc(cross(R, e2) / det * 65536) / 65536,
                   b = std::trunc(cross(e1, R) / det * 65536) / 65536;
      ok = a >= 0 && b >= 0 && !(a > 1 && b > 1);
      c1 = P + a * e1;
      c2 = Q + b * e2;
    }
    if (ok) {
      const V2 q1 = (1.0 / 64) * (27 * P + 27 * c1 + 9 * c2 + Q), q3 = (1.0 / 64) * (P + 9 * c1 + 27 * c2 + 27 * Q);
      ok = near_contour(r.i, f, q1) && near_contour(f, r.k, q3);
    }
    if (ok) {
      if (int st = cubic_to(c1, c2, Q)) return st;
      continue;
    }
    if (r.k - r.i > 2) {
      if ((f - r.i) % 2) ++f;
      if (f >= r.k) f = r.k - 2;
      cv.ranges.push_back({f, r.k, tangent(f, f + 1, f + 2), r.v});
      cv.ranges.push_back({r.i, f, r.u, tangent(f, f - 1, f - 2)});
      continue;
    }
    // One arc that no cubic fits: two cubics through its middle point.
    const int m = r.i + 1;
    if (int st = cubic_to(P + r.u, P + r.u, pt(m))) return st;
    if (int st = cubic_to(Q + r.v, Q + r.v, Q)) return st;
  }
  return 0;
}

}  // namespace

int fs_res_angle(std::int32_t u, std::int32_t v) {
  if (u == 0 && v == 0) return 0;
  if (v == 0) return u < 0 ? 360 : 0;
  if (u == 0) return v < 0 ? -180 : 180;
  const std::int64_t au = std::abs(std::int64_t{u}), av = std::abs(std::int64_t{v});
  const std::int64_t big = std::max(au, av), small = std::min(au, av);
  const std::int64_t r = std::min<std::int64_t>(big * 65536 / small, INT32_MAX);
  const std::int64_t i = (r - 63488) >> 12;
  int T = 0;
  if (i < 229) {
    T = angle_table()[static_cast<std::size_t>(std::max<std::int64_t>(i, 0))];
  } else {
    T = 173;
    for (std::int32_t step : kAngleSteps)
      if (i >= step) ++T;
  }
  int a = av > au ? T : 180 - T;
  if (u < 0) a = 360 - a;
  return v < 0 ? -a : a;
}

std::int32_t fs_res_slope(int half_degrees) {
  return slope_table()[static_cast<std::size_t>(std::clamp(half_degrees, 0, 180))];
}

MulShift fs_mul_shift(std::int32_t a, std::int16_t b) {
  const std::int64_t p = std::int64_t{a} * b;
  MulShift m;
  while (m.shift < 16 && (p >> m.shift) != static_cast<std::int32_t>(p >> m.shift)) ++m.shift;
  m.mantissa = static_cast<std::int32_t>(p >> m.shift);
  return m;
}

int fs_res_convert(std::int32_t ax, std::int32_t by) {
  const OutlineSink& k = fs_state.sink;
  const bool q3 = fr_transform.quality >= 3;
  const bool insert = fr_transform.quality >= 2;
  cv.ax = ax;
  cv.by = by;
  fs_res_contour_reset();
  ContourView v;
  while (fs_res_contour_next(v)) {
    if (k.begin_contour) k.begin_contour(v.orientation ? 1 : 0);
    cv.points = v.points;
    cv.count = v.walk + 1;
    cv.dirs.assign(static_cast<std::size_t>(cv.count), 0);
    if (k.move_to)
      if (int st = k.move_to(out_x(pt(0).x), out_y(pt(0).y)) & 0xffff) return st;
    int pos = 0;
    int run = -1;  // first point of the open run
    bool smooth_flag = true;
    bool last_smooth = false;
    int prev_w = 0, prev_e = 0;
    const auto end_run = [&](int at) -> int {
      if (run < 0) return 0;
      const int st = fit_run(run, at);
      run = -1;
      smooth_flag = !last_smooth;
      return st;
    };
    for (int i = 0; i < v.n; ++i) {
      if (insert && (v.flags[i] & 1) == 0) {
        const int A = pos, B = pos + 1, Z = pos + 2;
        pos += 2;
        if (!q3) {
          if (int st = line_to(B)) return st;
          if (int st = line_to(Z)) return st;
          continue;
        }
        const V2 a = pt(A), b = pt(B), z = pt(Z);
        const auto ang = [](V2 d) {
          return fs_res_angle(static_cast<std::int32_t>(d.x), static_cast<std::int32_t>(d.y));
        };
        const int l = ang(z - a), m = ang(b - a), o = ang(z - b);
        const int t = wrap(2 * m - l), e = wrap(2 * o - l);
        const int w = sign(static_cast<std::int64_t>(cross(b - a, z - a)));
        if (run >= 0) {
          const bool smooth = w == prev_w && std::abs(turn(t - prev_e)) <= 10;
          if (!axis_aligned(t)) smooth_flag = true;
          const int span = Z - run;
          bool go = span <= 22 && span <= 2;
          if (!go && span <= 22 && smooth) {
            const auto same = [](int p, int q, int r) {
              return (p > 0 && q > 0 && r > 0) || (p < 0 && q < 0 && r < 0);
            };
            go = !smooth_flag || axis_aligned(e) ||
                 (!axis_aligned(t) && !axis_aligned(prev_e) && same(t, e, prev_e) &&
                  same(180 - std::abs(e), 180 - std::abs(t), 180 - std::abs(prev_e)));
          }
          last_smooth = smooth;
          if (!go)
            if (int st = end_run(A)) return st;
        }
        if (run < 0) run = A;
        cv.dirs[static_cast<std::size_t>(A)] = t;
        cv.dirs[static_cast<std::size_t>(B)] = l;
        cv.dirs[static_cast<std::size_t>(Z)] = e;
        prev_w = w;
        prev_e = e;
        // A run ends at an arc whose end point begins no arc.
        const bool next_arc = i + 1 < v.n && (v.flags[i + 1] & 1) == 0;
        if (!next_arc)
          if (int st = end_run(Z)) return st;
      } else {
        if (int st = end_run(pos)) return st;
        if (int st = line_to(pos + 1)) return st;
        smooth_flag = true;
        pos += 1;
      }
    }
    if (int st = end_run(pos)) return st;
    if (k.end_contour) k.end_contour();
  }
  return 0;
}

}  // namespace vp::fr
