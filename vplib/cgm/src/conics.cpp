// Circles, circular arcs and ellipses: each reduced to a centre, a start
// vector and a sweep in device coordinates, offered to the host's conic
// slots and otherwise drawn as polylines and polygons whose point counts
// follow from the arc length and the smallest resolvable size.
//
// Host slots (geometry in device coordinates; answer 1: the interpreter
// draws the points):
//   28 filled circle, 30 filled closed arc: edge record, fill record, centre x, y,
//      start x, y, sweep, radius, close type, answer
//   29 circular arc: line record, centre x, y, start x, y, sweep, radius, close type, answer
//   31 filled ellipse, 33 filled closed elliptical arc, 32 elliptical arc: records,
//      centre, D1, D2, start and end vectors, sweep, point limit, close type, answer
#include <cmath>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

constexpr float kTurn = 6.283185f;
constexpr double kTurnNormalise = 6.2831852;
constexpr double kTurnFraction = 6.2831853;
constexpr double kPi = 3.1415926;
constexpr bool kHostDrawsEdges = false;

double sweep_between(double ux, double uy, double vx, double vy) {
  const bool u_zero = ux == 0 && uy == 0, v_zero = vx == 0 && vy == 0;
  if (u_zero || v_zero || (ux == vx && uy == vy)) return kTurn;
  double s = std::atan2(vy, vx) - std::atan2(uy, ux);
  if (s < 0) s += kTurnNormalise;
  return s;
}

int read_vdc(CgmContext& ctx, int type, double* out, int n) {
  float v[8];
  const int got = read_parameters(ctx, type, n, v);
  if (got < 0) return got;
  for (int k = 0; k < got; ++k) out[k] = v[k];
  return got;
}

struct Circle {
  int kind;  // 12 circle, 13/15 open arc, 14/16 closed arc
  double cx, cy, sx, sy, sweep, radius;
  int close;
};

int point_capacity(const CgmContext& ctx) { return static_cast<int>(ctx.point_buffer.size() / 2) - 4; }

int circle_points(CgmContext& ctx, const Circle& c) {
  const double m = ctx.min_size_device > 0 ? ctx.min_size_device : 1e-9;
  const double raw = std::fabs(c.sweep) * c.radius / (12 * m);
  long long n = 2 * static_cast<long long>(std::min(raw, 1e9));
  n = std::min<long long>(n, point_capacity(ctx));
  if (n < 6) n = 6;
  long long k = std::min<long long>(n / 2 - 2, static_cast<long long>(std::fabs(c.sweep) / kTurnFraction * 360 + 0.5));
  if (k < 3) k = 3;
  double* p = ctx.point_buffer.data();
  const double a0 = std::atan2(c.sy, c.sx);
  for (long long i = 0; i <= k; ++i) {
    const double a = a0 + static_cast<double>(i) * c.sweep / static_cast<double>(k);
    p[2 * i] = c.cx + c.radius * std::cos(a);
    p[2 * i + 1] = c.cy + c.radius * std::sin(a);
  }
  int points = static_cast<int>(k + 1);
  if (c.close == 0) {
    p[2 * points] = c.cx, p[2 * points + 1] = c.cy, ++points;
    p[2 * points] = p[0], p[2 * points + 1] = p[1], ++points;
  } else if (c.close == 1) {
    p[2 * points] = p[0], p[2 * points + 1] = p[1], ++points;
  } else if (c.close != -1) {
    if (!nearly_equal(p[2 * points - 2], p[0]) || !nearly_equal(p[2 * points - 1], p[1]))
      p[2 * points] = p[0], p[2 * points + 1] = p[1], ++points;
  }
  return points;
}

int line_points(CgmContext& ctx, int points) {
  CgmCell a[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(points), CgmCell::of_addr(ctx.point_buffer.data()),
                  CgmCell::of_int(0)};
  return cgx_call(ctx, 25, a);
}

int fill_points(CgmContext& ctx, int points) {
  if (!cgx_has(ctx, 23)) return 0;
  CgmCell a[5] = {CgmCell::of_addr(&ctx.edge_rec), CgmCell::of_addr(&ctx.fill_rec), CgmCell::of_int(points),
                  CgmCell::of_addr(ctx.point_buffer.data()), CgmCell::of_int(0)};
  return cgx_call(ctx, 23, a);
}

// Slot 29 with the line record; answer 1 (or no slot) asks for points.
int offer_arc(CgmContext& ctx, const Circle& c, double sweep, int& answer) {
  answer = 1;
  if (!cgx_has(ctx, 29)) return 0;
  CgmCell a[10] = {CgmCell::of_addr(&ctx.line_rec),
                   CgmCell::of_real(c.cx),
                   CgmCell::of_real(c.cy),
                   CgmCell::of_real(c.sx),
                   CgmCell::of_real(c.sy),
                   CgmCell::of_real(sweep),
                   CgmCell::of_real(c.radius),
                   CgmCell::of_int(c.close),
                   CgmCell::of_int(0),
                   CgmCell::of_int(1)};
  const int st = cgx_call(ctx, 29, a);
  answer = static_cast<int>(a[9].i);
  return st;
}

int draw_circle(CgmContext& ctx, const Circle& c) {
  const bool closed = c.kind == 12 || c.kind == 14 || c.kind == 16;
  int st = 0;
  if (closed) {
    if (ctx.fill_changed && (st = cgx_deliver_fill(ctx)) != 0) return st;
    if (ctx.edge_changed && ctx.attr.edge_visibility && (st = cgx_deliver_edge(ctx)) != 0) return st;
  } else if (ctx.line_changed && (st = cgx_deliver_line(ctx)) != 0) {
    return st;
  }
  const int filled_slot = c.kind == 12 ? 28 : 30;
  const bool drawable = cgx_interior_drawable(ctx);
  const bool visible = ctx.edge_rec.visibility != 0;
  int points = 0;
  bool need = false;
  if (closed)
    need = !(cgx_has(ctx, filled_slot) && (drawable || cgx_has(ctx, 29)) &&
             (cgx_has(ctx, 29) || kHostDrawsEdges || !visible));
  else need = !cgx_has(ctx, 29);
  if (need) points = circle_points(ctx, c);

  if (!closed) {
    int answer = 1;
    if ((st = offer_arc(ctx, c, c.sweep, answer)) != 0) return st;
    if (answer == 1) {
      if (points == 0) points = circle_points(ctx, c);
      return line_points(ctx, points);
    }
    return 0;
  }
  int fill_answer = 1;
  if (drawable || ctx.attr.interior_style == 4) {
    if (cgx_has(ctx, filled_slot)) {
      CgmCell a[10] = {CgmCell::of_addr(&ctx.edge_rec), CgmCell::of_addr(&ctx.fill_rec),
                       CgmCell::of_real(c.cx),          CgmCell::of_real(c.cy),
                       CgmCell::of_real(c.sx),          CgmCell::of_real(c.sy),
                       CgmCell::of_real(c.sweep),       CgmCell::of_real(c.radius),
                       CgmCell::of_int(c.close),        CgmCell::of_int(1)};
      if ((st = cgx_call(ctx, filled_slot, a)) != 0) return st;
      fill_answer = static_cast<int>(a[9].i);
    }
    if (fill_answer == 1) {
      if (points == 0) points = circle_points(ctx, c);
      if ((st = fill_points(ctx, points)) != 0) return st;
    }
  } else {
    if ((st = cgx_outline_record(ctx, 0)) != 0) return st;
    int answer = 1;
    if ((st = offer_arc(ctx, c, c.sweep, answer)) != 0) return st;
    if (answer == 1) {
      if (points == 0) points = circle_points(ctx, c);
      if ((st = line_points(ctx, points)) != 0) return st;
    }
  }
  if ((kHostDrawsEdges && fill_answer == 0) || !visible) return 0;
  if (points == 0) points = circle_points(ctx, c);
  if ((st = cgx_edge_into_line(ctx)) != 0) return st;
  int answer = 1;
  if ((st = offer_arc(ctx, c, c.kind == 12 ? kTurn : c.sweep, answer)) != 0) return st;
  if (answer == 1) st = line_points(ctx, points);
  ctx.line_changed = true;
  return st;
}

void to_device(CgmContext& ctx, Circle& c) {
  cgx_transform_vector(ctx, c.sx, c.sy);
  c.radius = std::fabs(cgx_device_length(ctx, c.radius));
  if (ctx.vdc_mirrored != ctx.device_mirrored) c.sweep = -c.sweep;
}

int circle_centre(CgmContext& ctx, int id) {
  double centre[2];
  int got = read_vdc(ctx, kPoint, centre, 2);
  if (got < 0) return got;
  if (got < 2) return -35;
  cgx_transform_points(ctx, centre, 1);
  double v[4] = {0, 0, 0, 0};
  if (id != 12) {
    got = read_vdc(ctx, kVdc, v, 4);
    if (got < 0) return got;
    if (got < 4) return -35;
    if ((v[0] == 0 && v[1] == 0) || (v[2] == 0 && v[3] == 0)) return -23;
  }
  double r = 0;
  got = read_vdc(ctx, kVdc, &r, 1);
  if (got < 0) return got;
  if (got < 1) return -35;
  if (!(std::fabs(r) > ctx.min_size)) return 0;
  Circle c{id, centre[0], centre[1], r, 0, kTurn, r, -1};
  if (id != 12) {
    c.sx = v[0], c.sy = v[1];
    c.sweep = sweep_between(v[0], v[1], v[2], v[3]);
    c.close = -1;
  }
  if (id == 16) {
    double e = 0;
    got = read_vdc(ctx, kEnum, &e, 1);
    if (got < 0) return got;
    if (got < 1) return -35;
    c.close = cgx_int(e);
  }
  to_device(ctx, c);
  return draw_circle(ctx, c);
}

int circle_three_points(CgmContext& ctx, int id) {
  double p[6];
  int got = read_vdc(ctx, kPoint, p, 6);
  if (got < 0) return got;
  if (got < 6) return -35;
  int close = -1;
  if (id == 14) {
    double e = 0;
    got = read_vdc(ctx, kEnum, &e, 1);
    if (got < 0) return got;
    if (got < 1) return -35;
    close = cgx_int(e);
  }
  const double sx = p[0], sy = p[1], mx = p[2], my = p[3], ex = p[4], ey = p[5];
  if ((sx == mx && sy == my) || (mx == ex && my == ey) || (sx == ex && sy == ey)) return -23;
  // Perpendicular bisectors: (Q - P) . X = (|Q|^2 - |P|^2) / 2.
  const double a1 = mx - sx, b1 = my - sy, c1 = (mx * mx + my * my - sx * sx - sy * sy) / 2;
  const double a2 = ex - mx, b2 = ey - my, c2 = (ex * ex + ey * ey - mx * mx - my * my) / 2;
  const double det = a1 * b2 - a2 * b1;
  if (det == 0 || !std::isfinite(det)) return -23;
  const double cx = (c1 * b2 - c2 * b1) / det, cy = (a1 * c2 - a2 * c1) / det;
  if (!std::isfinite(cx) || !std::isfinite(cy)) return -23;
  const double r = std::hypot(ex - cx, ey - cy);
  const double s[2] = {sx - cx, sy - cy}, e[2] = {ex - cx, ey - cy}, m[2] = {mx - cx, my - cy};
  if ((s[0] == 0 && s[1] == 0) || (e[0] == 0 && e[1] == 0)) return -23;
  double sweep = sweep_between(s[0], s[1], e[0], e[1]);
  if (sweep == 0) sweep = sweep_between(s[0], s[1], m[0], m[1]);
  if (sweep == 0) sweep = kTurn;
  double am = std::atan2(m[1], m[0]) - std::atan2(s[1], s[0]);
  double ae = std::atan2(e[1], e[0]) - std::atan2(s[1], s[0]);
  if (am < 0) am += kTurnNormalise;
  if (ae < 0) ae += kTurnNormalise;
  if (!(am < ae)) sweep -= kTurn;
  double centre[2] = {cx, cy};
  cgx_transform_points(ctx, centre, 1);
  Circle c{id, centre[0], centre[1], s[0], s[1], sweep, r, close};
  to_device(ctx, c);
  return draw_circle(ctx, c);
}

struct Ellipse {
  int kind;  // 17 ellipse, 18 arc, 19 closed arc
  double z[2], d1[2], d2[2], start[2], end[2];
  int close;
};

int ellipse_points(CgmContext& ctx, const Ellipse& e, int& status) {
  status = 0;
  const double u[2] = {e.d1[0] - e.z[0], e.d1[1] - e.z[1]}, w[2] = {e.d2[0] - e.z[0], e.d2[1] - e.z[1]};
  const double sweep = e.kind == 17 ? kTurn : sweep_between(e.start[0], e.start[1], e.end[0], e.end[1]);
  const double m = ctx.min_size_device > 0 ? ctx.min_size_device : 1e-9;
  const double spread = std::fabs(u[0]) + std::fabs(u[1]) + std::fabs(w[0]) + std::fabs(w[1]);
  double raw = std::fabs(sweep / 2 * kPi) * spread / (12 * m);
  long long segments = static_cast<long long>(std::min(raw, 1e9));
  segments = std::min<long long>(segments, point_capacity(ctx) - 6);
  if (segments < 3) segments = 3;
  const double mean = (e.z[0] + e.z[1] + e.d1[0] + e.d1[1] + e.d2[0] + e.d2[1]) / 6;
  const double cross = u[1] * w[0] - w[1] * u[0];
  if (!(std::fabs(cross) >= 1e-6 * std::fabs(mean))) {
    status = -23;
    return 0;
  }
  // Parameters (cos t, sin t) of the start and end vectors.
  double p0[2] = {1, 0}, p1[2] = {1, 0};
  if (!(nearly_equal(e.start[0], e.end[0]) && nearly_equal(e.start[1], e.end[1]))) {
    auto solve = [&](const double v[2], double out[2]) {
      // [u w] (c, s) = v by elimination with the larger of |ux|, |uy| as pivot.
      if (std::fabs(u[0]) >= std::fabs(u[1])) {
        const double f = u[1] / u[0];
        const double s = (v[1] - f * v[0]) / (w[1] - f * w[0]);
        out[0] = (v[0] - w[0] * s) / u[0];
        out[1] = s;
      } else {
        const double f = u[0] / u[1];
        const double s = (v[0] - f * v[1]) / (w[0] - f * w[1]);
        out[0] = (v[1] - w[1] * s) / u[1];
        out[1] = s;
      }
    };
    solve(e.start, p0);
    solve(e.end, p1);
  }
  const double psweep = e.kind == 17 ? kTurn : sweep_between(p0[0], p0[1], p1[0], p1[1]);
  long long h = static_cast<long long>(psweep / kTurnFraction * 360 + 0.5);
  h = std::min(h, segments);
  if (h < 3) h = 3;
  double t0 = (p0[0] == 0 && p0[1] == 0) ? 0.0 : std::atan2(p0[1], p0[0]);
  if (!(t0 > 0) && !(p0[0] == 0 && p0[1] == 0)) t0 += kTurnFraction;
  double* p = ctx.point_buffer.data();
  for (long long i = 0; i < h; ++i) {
    const double t = t0 + static_cast<double>(i) * psweep / static_cast<double>(h - 1);
    p[2 * i] = e.z[0] + std::cos(t) * u[0] + std::sin(t) * w[0];
    p[2 * i + 1] = e.z[1] + std::cos(t) * u[1] + std::sin(t) * w[1];
  }
  int points = static_cast<int>(h);
  if (e.kind == 19 && e.close == 1) {
    p[2 * points] = p[0], p[2 * points + 1] = p[1], ++points;
  } else if (e.kind == 19 && e.close == 0) {
    p[2 * points] = e.z[0], p[2 * points + 1] = e.z[1], ++points;
    p[2 * points] = p[0], p[2 * points + 1] = p[1], ++points;
  }
  return points;
}

int ellipse(CgmContext& ctx, int id) {
  Ellipse e{id, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, -1};
  double p[6];
  if (read_vdc(ctx, kPoint, p, 6) != 6) return 0;
  auto same = [](double ax, double ay, double bx, double by) { return nearly_equal(ax, bx) && nearly_equal(ay, by); };
  if (same(p[0], p[1], p[2], p[3]) || same(p[0], p[1], p[4], p[5]) || same(p[2], p[3], p[4], p[5])) return 0;
  cgx_transform_points(ctx, p, 3);
  e.z[0] = p[0], e.z[1] = p[1], e.d1[0] = p[2], e.d1[1] = p[3], e.d2[0] = p[4], e.d2[1] = p[5];
  if (id != 17) {
    double v[4];
    if (read_vdc(ctx, kVdc, v, 4) != 4) return 0;
    if ((v[0] == 0 && v[1] == 0) || (v[2] == 0 && v[3] == 0)) return 0;
    cgx_transform_vector(ctx, v[0], v[1]);
    cgx_transform_vector(ctx, v[2], v[3]);
    e.start[0] = v[0], e.start[1] = v[1], e.end[0] = v[2], e.end[1] = v[3];
  } else {
    e.start[0] = e.end[0] = e.d1[0] - e.z[0];
    e.start[1] = e.end[1] = e.d1[1] - e.z[1];
  }
  if (id == 19) {
    double c = 0;
    if (read_vdc(ctx, kEnum, &c, 1) != 1) return 0;
    e.close = cgx_int(c);
  }
  const double u[2] = {e.d1[0] - e.z[0], e.d1[1] - e.z[1]}, w[2] = {e.d2[0] - e.z[0], e.d2[1] - e.z[1]};
  const double dot = u[0] * w[0] + u[1] * w[1];
  if (nearly_equal(dot, 0) && nearly_equal(std::hypot(u[0], u[1]), std::hypot(w[0], w[1]))) {
    Circle c{id == 17 ? 12 : (id == 18 ? 15 : 16),
             e.z[0],
             e.z[1],
             u[0],
             u[1],
             kTurn,
             std::hypot(u[0], u[1]),
             id == 19 ? e.close : -1};
    if (id != 17) {
      c.sx = e.start[0], c.sy = e.start[1];
      c.sweep = sweep_between(e.start[0], e.start[1], e.end[0], e.end[1]);
      if (sweep_between(u[0], u[1], w[0], w[1]) > kPi) c.sweep -= kTurn;
    }
    (void)draw_circle(ctx, c);
    return 0;
  }
  const bool closed = id != 18;
  const bool drawable = cgx_interior_drawable(ctx);
  const bool visible = ctx.attr.edge_visibility != 0;
  if (closed) {
    if (ctx.fill_changed && cgx_deliver_fill(ctx) != 0) return 0;
    if (ctx.edge_changed && cgx_deliver_edge(ctx) != 0) return 0;
  } else if (ctx.line_changed && cgx_deliver_line(ctx) != 0) {
    return 0;
  }
  int points = 0, status = 0;
  auto generate = [&]() {
    if (points == 0) points = ellipse_points(ctx, e, status);
    return status == 0 && points > 0;
  };
  const int filled_slot = id == 17 ? 31 : 33;
  auto offer = [&](int slot, int& answer) {
    answer = 1;
    if (!cgx_has(ctx, slot)) return 0;
    CgmCell a[16] = {CgmCell::of_addr(&ctx.edge_rec), CgmCell::of_addr(&ctx.fill_rec),
                     CgmCell::of_addr(&ctx.line_rec), CgmCell::of_real(e.z[0]),
                     CgmCell::of_real(e.z[1]),        CgmCell::of_real(e.d1[0]),
                     CgmCell::of_real(e.d1[1]),       CgmCell::of_real(e.d2[0]),
                     CgmCell::of_real(e.d2[1]),       CgmCell::of_real(e.start[0]),
                     CgmCell::of_real(e.start[1]),    CgmCell::of_real(e.end[0]),
                     CgmCell::of_real(e.end[1]),      CgmCell::of_int(point_capacity(ctx)),
                     CgmCell::of_int(e.close),        CgmCell::of_int(1)};
    const int st = cgx_call(ctx, slot, a);
    answer = static_cast<int>(a[15].i);
    return st;
  };
  int answer = 1;
  if (!closed) {
    if (offer(32, answer) != 0) return 0;
    if (answer == 1 && generate()) (void)line_points(ctx, points);
    return 0;
  }
  if (drawable) {
    if (offer(filled_slot, answer) != 0) return 0;
    if (answer == 1 && generate() && fill_points(ctx, points) != 0) return 0;
  } else if (ctx.attr.interior_style != 4) {
    if (cgx_outline_record(ctx, 0) != 0) return 0;
    if (offer(32, answer) != 0) return 0;
    if (answer == 1 && generate() && line_points(ctx, points) != 0) return 0;
  }
  if (visible && !(kHostDrawsEdges && answer == 0) && generate())
    (void)cgx_draw_with_edge(ctx, ctx.point_buffer.data(), points);
  return 0;
}

}  // namespace

int cgx_conic(CgmContext& ctx) {
  switch (ctx.cdopid) {
    case 12:
    case 15:
    case 16: return circle_centre(ctx, ctx.cdopid);
    case 13:
    case 14: return circle_three_points(ctx, ctx.cdopid);
    case 17:
    case 18:
    case 19: return ellipse(ctx, ctx.cdopid);
    default: return -2;
  }
}

}  // namespace vp::cgm
