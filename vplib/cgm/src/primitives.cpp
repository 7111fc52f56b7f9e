// Graphical primitives (class 4): the dispatch with the picture set-up on
// the first primitive, and the point-list primitives: polylines, disjoint
// polylines, polymarkers, polygons, polygon sets, rectangles, polybeziers.
//
// Host slots and their cells (points are x, y pairs of doubles in device
// coordinates; the last cell of a drawing slot is its answer):
//   20 element notice: element number, phase (1 begin, 2 end), id, kind
//   23 filled polygon: edge record, fill record, n, points, answer (2: draw the edge)
//   24 polygon set: edge record, fill record, n, points, edge flags, answer
//   25 polyline: line record, n, points, answer
//   26 polymarker: marker record, n, points, answer (1: the interpreter draws)
//   34 disjoint polyline: line record, n, points, answer (1: the interpreter draws)
//   36 rectangle: edge record, fill record, x1, y1, x2, y2, answer (non-zero: as a polygon)
//   38 polybezier: line record, continuity, n, points, first chunk, last chunk
#include <algorithm>
#include <cmath>
#include <new>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Whether the host draws edges together with filled areas; the hosts here
// leave edges to the interpreter.
constexpr bool kHostDrawsEdges = false;

// Reads up to max_values VDC values into dst; the count read or a status.
int read_values(CgmContext& ctx, int type, double* dst, std::size_t max_values) {
  float chunk[1024];
  std::size_t total = 0;
  while (total < max_values) {
    const int want = static_cast<int>(std::min<std::size_t>(1024, max_values - total));
    const int got = read_parameters(ctx, type, want, chunk);
    if (got < 0) return got;
    for (int k = 0; k < got; ++k) dst[total + static_cast<std::size_t>(k)] = chunk[k];
    total += static_cast<std::size_t>(got);
    if (got < want) break;
  }
  return static_cast<int>(total);
}

bool incremental(int id) { return id >= 20 && id <= 24; }

// Turns displacements into absolute points, the running point kept.
void absolute(double* xy, std::size_t points, double run[2]) {
  for (std::size_t i = 0; i < points; ++i) {
    run[0] += xy[2 * i];
    run[1] += xy[2 * i + 1];
    xy[2 * i] = run[0];
    xy[2 * i + 1] = run[1];
  }
}

int notice(CgmContext& ctx, int phase, int id, int kind) {
  CgmCell n[4] = {CgmCell::of_int(ctx.element_count), CgmCell::of_int(phase), CgmCell::of_int(id),
                  CgmCell::of_int(kind)};
  return cgx_call(ctx, 20, n);
}

int call_polygon(CgmContext& ctx, const double* xy, int points, int& answer) {
  answer = 0;
  if (!cgx_has(ctx, 23)) return 0;
  CgmCell args[5] = {CgmCell::of_addr(&ctx.edge_rec), CgmCell::of_addr(&ctx.fill_rec), CgmCell::of_int(points),
                     CgmCell::of_addr(xy), CgmCell::of_int(0)};
  const int st = cgx_call(ctx, 23, args);
  answer = static_cast<int>(args[4].i);
  return st;
}

int draw_edge(CgmContext& ctx, const double* xy, int points) {
  int st = cgx_edge_into_line(ctx);
  if (st) return st;
  CgmCell args[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(points), CgmCell::of_addr(xy),
                     CgmCell::of_int(0)};
  st = cgx_call(ctx, 25, args);
  ctx.line_changed = true;
  return st;
}

int draw_outline_in_fill_colour(CgmContext& ctx, const double* xy, int points) {
  int st = cgx_outline_record(ctx, 0);
  if (st) return st;
  CgmCell args[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(points), CgmCell::of_addr(xy),
                     CgmCell::of_int(0)};
  return cgx_call(ctx, 25, args);
}

int deliver_area(CgmContext& ctx) {
  if (ctx.fill_changed) {
    const int st = cgx_deliver_fill(ctx);
    if (st) return st;
  }
  if (ctx.edge_changed) {
    const int st = cgx_deliver_edge(ctx);
    if (st) return st;
  }
  return 0;
}

// POLYLINE and its incremental form.
int polyline(CgmContext& ctx, int id) {
  std::vector<double>& buf = ctx.point_buffer;
  const std::size_t cap = (buf.size() - 2) / 2 * 2;
  double run[2] = {0, 0};
  bool first = true;
  for (;;) {
    double* dst = buf.data() + (first ? 0 : 2);
    int got = read_values(ctx, kPointList, dst, cap);
    if (got < 0) return got;
    got -= got % 2;
    if (got == 0) return first ? -35 : 0;
    if (first && got < 4) return -35;
    const std::size_t points = static_cast<std::size_t>(got / 2);
    if (incremental(id)) absolute(dst, points, run);
    cgx_transform_points(ctx, dst, points);
    const int n = static_cast<int>(points) + (first ? 0 : 1);
    const int st = cgx_polyline(ctx, buf.data(), n);
    if (st) return st;
    if (static_cast<std::size_t>(got) < cap) return 0;
    buf[0] = dst[got - 2];
    buf[1] = dst[got - 1];
    first = false;
  }
}

int disjoint_polyline(CgmContext& ctx, int id) {
  if (ctx.line_changed) {
    const int st = cgx_deliver_line(ctx);
    if (st) return st;
  }
  std::vector<double>& buf = ctx.point_buffer;
  const std::size_t cap = (buf.size() - 2) / 4 * 4;
  double run[2] = {0, 0};
  bool first = true;
  for (;;) {
    int got = read_values(ctx, kPointList, buf.data(), cap);
    if (got < 0) return got;
    got -= got % 4;
    if (got == 0) return first ? -35 : 0;
    const std::size_t points = static_cast<std::size_t>(got / 2);
    if (incremental(id)) absolute(buf.data(), points, run);
    cgx_transform_points(ctx, buf.data(), points);
    CgmCell args[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(static_cast<std::int64_t>(points)),
                       CgmCell::of_addr(buf.data()), CgmCell::of_int(0)};
    int answer = 1;
    if (cgx_has(ctx, 34)) {
      const int st = cgx_call(ctx, 34, args);
      if (st) return st;
      answer = static_cast<int>(args[3].i);
    }
    if (answer == 1) {
      for (std::size_t p = 0; p + 1 < points; p += 2) {
        const int st = cgx_polyline(ctx, buf.data() + 2 * p, 2);
        if (st) return st;
      }
    }
    first = false;
    if (static_cast<std::size_t>(got) < cap) return 0;
  }
}

// Unit marker shapes: polylines, or point pairs of disjoint polylines.
struct Shape {
  bool disjoint;
  int points;
  const double* xy;
};
constexpr double kDot[] = {-0.05, -0.05, -0.05, 0.05, 0.05, 0.05, 0.05, -0.05, -0.05, -0.05};
constexpr double kPlus[] = {0, 1, 0, -1, -1, 0, 1, 0};
constexpr double kStar[] = {0.866, 0.5, -0.866, -0.5, 0, 1, 0, -1, -0.866, 0.5, 0.866, -0.5};
constexpr double kCircle[] = {1,       0,       0.9239,  0.3827,  0.7071,  0.7071,  0.3827, 0.9239, 0,
                              1,       -0.3827, 0.9239,  -0.7071, 0.7071,  -0.9239, 0.3827, -1,     0,
                              -0.9239, -0.3827, -0.7071, -0.7071, -0.3827, -0.9239, 0,      -1,     0.3827,
                              -0.9239, 0.7071,  -0.7071, 0.9239,  -0.3827, 1,       0};
constexpr double kCross[] = {1, 1, -1, -1, -1, 1, 1, -1};

Shape marker_shape(int type) {
  switch (type) {
    case 1: return {false, 5, kDot};
    case 2: return {true, 4, kPlus};
    case 4: return {false, 17, kCircle};
    case 5: return {true, 4, kCross};
    default: return {true, 6, kStar};
  }
}

int draw_markers(CgmContext& ctx, const double* xy, std::size_t points) {
  int st = cgx_outline_record(ctx, 1);
  if (st) return st;
  const Shape shape = marker_shape(ctx.marker_rec.type);
  const double half = ctx.marker_rec.size / 2;
  double pts[34];
  for (std::size_t p = 0; p < points; ++p) {
    st = notice(ctx, 1, ctx.cdopid, 3);
    if (st) return st;
    for (int k = 0; k < shape.points; ++k) {
      pts[2 * k] = xy[2 * p] + half * shape.xy[2 * k];
      pts[2 * k + 1] = xy[2 * p + 1] + half * shape.xy[2 * k + 1];
    }
    if (!shape.disjoint) {
      CgmCell a[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(shape.points), CgmCell::of_addr(pts),
                      CgmCell::of_int(0)};
      st = cgx_call(ctx, 25, a);
    } else {
      int answer = 1;
      if (cgx_has(ctx, 34)) {
        CgmCell a[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(shape.points), CgmCell::of_addr(pts),
                        CgmCell::of_int(0)};
        st = cgx_call(ctx, 34, a);
        answer = static_cast<int>(a[3].i);
      }
      for (int k = 0; st == 0 && answer == 1 && k + 1 < shape.points; k += 2) {
        CgmCell a[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(2), CgmCell::of_addr(pts + 2 * k),
                        CgmCell::of_int(0)};
        st = cgx_call(ctx, 25, a);
      }
    }
    if (st) return st;
    st = notice(ctx, 2, ctx.cdopid, 3);
    if (st) return st;
  }
  return 0;
}

int polymarker(CgmContext& ctx, int id) {
  if (ctx.marker_changed) {
    const int st = cgx_deliver_marker(ctx);
    if (st) return st;
  }
  std::vector<double>& buf = ctx.point_buffer;
  const std::size_t cap = (buf.size() - 2) / 2 * 2;
  double run[2] = {0, 0};
  for (;;) {
    int got = read_values(ctx, kPointList, buf.data(), cap);
    if (got < 0) return got;
    got -= got % 2;
    if (got == 0) return 0;
    const std::size_t points = static_cast<std::size_t>(got / 2);
    if (incremental(id)) absolute(buf.data(), points, run);
    cgx_transform_points(ctx, buf.data(), points);
    int answer = 1;
    if (cgx_has(ctx, 26)) {
      CgmCell a[4] = {CgmCell::of_addr(&ctx.marker_rec), CgmCell::of_int(static_cast<std::int64_t>(points)),
                      CgmCell::of_addr(buf.data()), CgmCell::of_int(0)};
      const int st = cgx_call(ctx, 26, a);
      if (st) return st;
      answer = static_cast<int>(a[3].i);
    }
    if (answer == 1) {
      const int st = draw_markers(ctx, buf.data(), points);
      if (st) return st;
    }
    if (static_cast<std::size_t>(got) < cap) return 0;
  }
}

// Reads the whole point list of an area element, growing the buffer; with
// pairs, an edge flag follows each point (POLYGON SET).
int read_all_points(CgmContext& ctx, std::size_t& values, bool with_flags) {
  values = 0;
  if (!with_flags) {
    for (;;) {
      int st = cgx_point_room(ctx, values + 4096);
      if (st) return st;
      const std::size_t room = (ctx.point_buffer.size() - values - 2) / 2 * 2;
      const int got = read_values(ctx, kPointList, ctx.point_buffer.data() + values, room);
      if (got < 0) return got;
      values += static_cast<std::size_t>(got);
      if (static_cast<std::size_t>(got) < room) break;
    }
    values -= values % 2;
    return 0;
  }
  ctx.int_buffer.clear();
  for (;;) {
    int st = cgx_point_room(ctx, values + 4);
    if (st) return st;
    float v[2], e = 0;
    int got = read_parameters(ctx, kPointList, 2, v);
    if (got < 0) return got;
    if (got < 2) break;
    got = read_parameters(ctx, kEnum, 1, &e);
    if (got < 0) return got;
    if (got < 1) break;
    ctx.point_buffer[values++] = v[0];
    ctx.point_buffer[values++] = v[1];
    try {
      ctx.int_buffer.push_back(cgx_int(e));
    } catch (const std::bad_alloc&) {
      return -21;
    }
  }
  return 0;
}

int polygon(CgmContext& ctx, int id) {
  std::size_t values = 0;
  int st = read_all_points(ctx, values, false);
  if (st) return st;
  std::size_t points = values / 2;
  if (points < 3) return -35;
  double* xy = ctx.point_buffer.data();
  double run[2] = {0, 0};
  if (incremental(id)) absolute(xy, points, run);
  cgx_transform_points(ctx, xy, points);
  st = deliver_area(ctx);
  if (st) return st;
  if (!nearly_equal(xy[0], xy[2 * points - 2]) || !nearly_equal(xy[1], xy[2 * points - 1])) {
    xy[2 * points] = xy[0];
    xy[2 * points + 1] = xy[1];
    ++points;
  }
  const int n = static_cast<int>(points);
  const bool visible = ctx.edge_rec.visibility != 0;
  if (cgx_interior_drawable(ctx)) {
    int answer = 0;
    st = call_polygon(ctx, xy, n, answer);
    if (st) return st;
    if (visible && (answer == 2 || !kHostDrawsEdges)) return draw_edge(ctx, xy, n);
    return 0;
  }
  if (ctx.attr.interior_style != 4) {
    st = draw_outline_in_fill_colour(ctx, xy, n);
    if (st) return st;
  }
  if (visible) return draw_edge(ctx, xy, n);
  return 0;
}

struct FillTarget {
  CgmContext* ctx;
};

void fill_output(void* user, int points, const double* xy, int& status) {
  auto* t = static_cast<FillTarget*>(user);
  int answer = 0;
  status = call_polygon(*t->ctx, xy, points, answer);
}

// The edges of a polygon set: runs of vertices joined by visible edges.
int polygon_set_edges(CgmContext& ctx, const double* xy, const int* flags, std::size_t n) {
  int st = cgx_edge_into_line(ctx);
  if (st) return st;
  std::vector<double> run;
  std::size_t sub_first = 0;
  auto draw = [&](bool always) {
    const int points = static_cast<int>(run.size() / 2);
    int s = 0;
    if (points >= 2 || (always && points >= 1)) {
      CgmCell a[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(points), CgmCell::of_addr(run.data()),
                      CgmCell::of_int(0)};
      s = cgx_call(ctx, 25, a);
    }
    run.clear();
    return s;
  };
  for (std::size_t i = 0; i < n && st == 0; ++i) {
    run.push_back(xy[2 * i]);
    run.push_back(xy[2 * i + 1]);
    const int f = flags[i];
    if (f == 1) continue;
    if (f == 3) {
      if (xy[2 * i] != xy[2 * sub_first] || xy[2 * i + 1] != xy[2 * sub_first + 1]) {
        run.push_back(xy[2 * sub_first]);
        run.push_back(xy[2 * sub_first + 1]);
      }
      st = draw(true);
      sub_first = i + 1;
    } else {
      st = draw(false);
      if (f == 2) sub_first = i + 1;
    }
  }
  if (st == 0) st = draw(false);
  ctx.line_changed = true;
  return st;
}

int polygon_set(CgmContext& ctx, int id) {
  int st = deliver_area(ctx);
  if (st) return st;
  std::size_t values = 0;
  st = read_all_points(ctx, values, true);
  if (st) return st;
  const std::size_t n = values / 2;
  if (n < 3) return n > 0 ? -35 : 0;
  std::vector<int>& flags = ctx.int_buffer;
  if (flags.back() < 2) flags.back() += 2;
  double* xy = ctx.point_buffer.data();
  double run[2] = {0, 0};
  if (incremental(id)) absolute(xy, n, run);
  cgx_transform_points(ctx, xy, n);
  const bool drawable = cgx_interior_drawable(ctx);
  bool interior = true;
  if (drawable && cgx_has(ctx, 24)) {
    CgmCell a[6] = {CgmCell::of_addr(&ctx.edge_rec),
                    CgmCell::of_addr(&ctx.fill_rec),
                    CgmCell::of_int(static_cast<std::int64_t>(n)),
                    CgmCell::of_addr(xy),
                    CgmCell::of_addr(flags.data()),
                    CgmCell::of_int(0)};
    st = cgx_call(ctx, 24, a);
    if (st) return st;
    const int answer = static_cast<int>(a[5].i);
    if (answer == 2) interior = false;
    else if (answer == 0) {
      if (kHostDrawsEdges) return 0;
      interior = false;
    }
  }
  if (interior) {
    const int style = ctx.attr.interior_style;
    if (style == 0 || (!drawable && style != 4)) {
      st = cgx_outline_record(ctx, 0);
      if (st) return st;
      std::vector<double> sub;
      std::size_t first = 0;
      for (std::size_t i = 0; i < n && st == 0; ++i) {
        if (flags[i] < 2) continue;
        sub.assign(xy + 2 * first, xy + 2 * (i + 1));
        sub.push_back(xy[2 * first]);
        sub.push_back(xy[2 * first + 1]);
        CgmCell a[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(static_cast<std::int64_t>(sub.size() / 2)),
                        CgmCell::of_addr(sub.data()), CgmCell::of_int(0)};
        st = cgx_call(ctx, 25, a);
        first = i + 1;
      }
      if (st) return st;
    } else if (ctx.fill_rec.interior_style != 4) {
      const Attributes saved = ctx.attr;
      ctx.attr.edge_visibility = 0;
      st = cgx_deliver_edge(ctx);
      FillTarget target{&ctx};
      if (st == 0) st = fill_polygon_set(&target, static_cast<int>(n), xy, flags.data(), 1024, fill_output);
      ctx.attr.edge_visibility = saved.edge_visibility;
      ctx.edge_changed = true;
      if (st == -2) st = -28;
      if (st) return st;
      st = cgx_deliver_edge(ctx);
      if (st) return st;
    }
  }
  if (ctx.edge_rec.visibility != 0) return polygon_set_edges(ctx, xy, flags.data(), n);
  return 0;
}

int rectangle(CgmContext& ctx) {
  int st = deliver_area(ctx);
  if (st) return st;
  double v[4];
  const int got = read_values(ctx, kPoint, v, 4);
  if (got < 0) return got;
  if (got < 4) return -35;
  cgx_transform_points(ctx, v, 2);
  double box[10] = {v[0], v[1], v[0], v[3], v[2], v[3], v[2], v[1], v[0], v[1]};
  int answer = 0;
  if (cgx_interior_drawable(ctx) || ctx.attr.interior_style == 4) {
    int rect = 1;
    if (cgx_has(ctx, 36)) {
      CgmCell a[7] = {CgmCell::of_addr(&ctx.edge_rec),
                      CgmCell::of_addr(&ctx.fill_rec),
                      CgmCell::of_real(v[0]),
                      CgmCell::of_real(v[1]),
                      CgmCell::of_real(v[2]),
                      CgmCell::of_real(v[3]),
                      CgmCell::of_int(0)};
      st = cgx_call(ctx, 36, a);
      if (st) return st;
      rect = static_cast<int>(a[6].i);
      answer = rect;
    }
    if (rect != 0) {
      st = call_polygon(ctx, box, 5, answer);
      if (st) return st;
    }
  } else {
    st = draw_outline_in_fill_colour(ctx, box, 5);
    if (st) return st;
  }
  if (ctx.edge_rec.visibility != 0 && (!kHostDrawsEdges || answer == 2)) return draw_edge(ctx, box, 5);
  return 0;
}

int polybezier(CgmContext& ctx) {
  float c = 0;
  const int got = read_parameters(ctx, kIndex, 1, &c);
  if (got < 0) return got;
  if (got < 1) return -35;
  if (ctx.line_changed) {
    const int st = cgx_deliver_line(ctx);
    if (st) return st;
  }
  std::vector<double>& buf = ctx.point_buffer;
  const std::size_t cap = (buf.size() - 2) / 2 * 2;
  bool first = true;
  for (;;) {
    int n = read_values(ctx, kPointList, buf.data(), cap);
    if (n < 0) return n;
    n -= n % 2;
    if (n == 0 && !first) return 0;
    cgx_transform_points(ctx, buf.data(), static_cast<std::size_t>(n / 2));
    const bool last = static_cast<std::size_t>(n) < cap;
    CgmCell a[6] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(cgx_int(c)), CgmCell::of_int(n / 2),
                    CgmCell::of_addr(buf.data()),    CgmCell::of_int(first),      CgmCell::of_int(last)};
    const int st = cgx_call(ctx, 38, a);
    if (st) return st;
    if (last) return 0;
    first = false;
  }
}

}  // namespace

bool nearly_equal(double a, double b) {
  float d = static_cast<float>(std::fabs(a) + std::fabs(b));
  if (d < 1e-6f) d = 1e-6f;
  return std::fabs(a - b) <= 1e-6 * d;
}

int cgx_point_room(CgmContext& ctx, std::size_t n) {
  while (ctx.point_buffer.size() < n + 4) {
    try {
      ctx.point_buffer.resize(ctx.point_buffer.size() + 4096);
    } catch (const std::bad_alloc&) {
      return -21;
    }
  }
  return 0;
}

int cgx_polyline(CgmContext& ctx, const double* xy, int points) {
  if (ctx.line_changed) {
    const int st = cgx_deliver_line(ctx);
    if (st) return st;
  }
  CgmCell args[4] = {CgmCell::of_addr(&ctx.line_rec), CgmCell::of_int(points), CgmCell::of_addr(xy),
                     CgmCell::of_int(0)};
  return cgx_call(ctx, 25, args);
}

int cgx_primitive(CgmContext& ctx) {
  const int id = ctx.cdopid;
  if (ctx.picture_empty && ctx.metafile_state == 32) {
    const int st = cgx_picture_setup(ctx);
    ctx.picture_empty = false;
    if (st) return st;
  }
  const int states = id == 6 ? 64 : (32 | 128);
  if (!(ctx.metafile_state & states)) return -34;
  if (id < 1 || id > 26 || id == 25) return -2;
  int st = notice(ctx, 1, id, 2);
  if (st) return st;
  // Point lists of the character encoding start with an absolute point.
  ctx.first_point_piece = true;
  switch (id) {
    case 1:
    case 20: st = polyline(ctx, id); break;
    case 2:
    case 21: st = disjoint_polyline(ctx, id); break;
    case 3:
    case 22: st = polymarker(ctx, id); break;
    case 4:
    case 5: st = cgx_text(ctx); break;
    case 6: st = cgx_append_text(ctx); break;
    case 7:
    case 23: st = polygon(ctx, id); break;
    case 8:
    case 24: st = polygon_set(ctx, id); break;
    case 9: st = cgx_cell_array(ctx); break;
    case 10: st = cgx_gdp(ctx); break;
    case 11: st = rectangle(ctx); break;
    case 26: st = polybezier(ctx); break;
    default: st = cgx_conic(ctx); break;
  }
  if (st == 0) st = notice(ctx, 2, id, 2);
  return st;
}

}  // namespace vp::cgm
