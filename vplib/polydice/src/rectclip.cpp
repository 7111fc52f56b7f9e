// Clipping a polygon with holes against an axis-parallel box. Each ring is
// walked segment by segment; the places where it enters and leaves the box
// are recorded with their position along the box boundary (walked clockwise
// from the bottom-left corner), and the output rings are traced from each
// entering crossing along the ring to its leaving crossing and then along
// the boundary, with the box corners passed on the way, to the next entering
// crossing. Outer rings are expected clockwise and holes counter-clockwise.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "polydice/polydice.hpp"

namespace vp {

namespace {

struct Crossing {
  double x = 0, y = 0, t = 0;
  int ring = 0, seg = 0;
  int kind = 1;  // 1 entering, 3 leaving
  int side = 0;  // 0 left, 1 top, 2 right, 3 bottom (+4 when the walk wraps)
  int prev = -1, next = -1;
};

bool entering(const Crossing& c) { return c.kind == 1 || c.kind == 7; }

void perimeter(const ClipBox& b, double x, double y, double& t, int& side) {
  const double w = b.xmax - b.xmin, h = b.ymax - b.ymin;
  const double fx = w > 0 ? (x - b.xmin) / w : 0.0, fy = h > 0 ? (y - b.ymin) / h : 0.0;
  // The side the point lies on; a point off every side (rounding) takes the
  // nearest one.
  const double d[4] = {std::fabs(x - b.xmin), std::fabs(y - b.ymax), std::fabs(x - b.xmax), std::fabs(y - b.ymin)};
  if (x == b.xmin) side = 0;
  else if (y == b.ymax) side = 1;
  else if (x == b.xmax) side = 2;
  else if (y == b.ymin) side = 3;
  else side = static_cast<int>(std::min_element(d, d + 4) - d);
  switch (side) {
    case 0: t = std::clamp(fy, 0.0, 1.0); break;
    case 1: t = 1.0 + std::clamp(fx, 0.0, 1.0); break;
    case 2: t = 3.0 - std::clamp(fy, 0.0, 1.0); break;
    default: t = 4.0 - std::clamp(fx, 0.0, 1.0); break;
  }
}

void corner(const ClipBox& b, int k, double& x, double& y) {
  switch (k & 3) {
    case 0:
      x = b.xmin;
      y = b.ymax;
      break;
    case 1:
      x = b.xmax;
      y = b.ymax;
      break;
    case 2:
      x = b.xmax;
      y = b.ymin;
      break;
    default:
      x = b.xmin;
      y = b.ymin;
      break;
  }
}

int outcode(const ClipBox& b, double x, double y) {
  int c = 0;
  if (x < b.xmin) c |= 1;
  else if (x > b.xmax) c |= 2;
  if (y < b.ymin) c |= 4;
  else if (y > b.ymax) c |= 8;
  return c;
}

// The part K of segment A-B inside the closed box. Each cut point is
// interpolated on the original segment from the end that lies farther from
// the limit.
bool clip_segment(const ClipBox& b, double ax, double ay, double bx, double by, double& sx, double& sy, double& ex,
                  double& ey) {
  sx = ax, sy = ay, ex = bx, ey = by;
  auto on_x = [&](double lim, double& px, double& py) {
    const bool a_far = std::fabs(ax - lim) >= std::fabs(bx - lim);
    const double fx = a_far ? ax : bx, fy = a_far ? ay : by, nx = a_far ? bx : ax, ny = a_far ? by : ay;
    px = lim;
    py = fy + (ny - fy) * (lim - fx) / (nx - fx);
  };
  auto on_y = [&](double lim, double& px, double& py) {
    const bool a_far = std::fabs(ay - lim) >= std::fabs(by - lim);
    const double fx = a_far ? ax : bx, fy = a_far ? ay : by, nx = a_far ? bx : ax, ny = a_far ? by : ay;
    py = lim;
    px = fx + (nx - fx) * (lim - fy) / (ny - fy);
  };
  for (int round = 0; round < 8; ++round) {
    const int cs = outcode(b, sx, sy), ce = outcode(b, ex, ey);
    if ((cs | ce) == 0) return true;
    if ((cs & ce) != 0) return false;
    const bool move_start = cs != 0;
    double& px = move_start ? sx : ex;
    double& py = move_start ? sy : ey;
    const int c = move_start ? cs : ce;
    if (c & 1) on_x(b.xmin, px, py);
    else if (c & 2) on_x(b.xmax, px, py);
    else if (c & 4) on_y(b.ymin, px, py);
    else on_y(b.ymax, px, py);
  }
  return false;
}

bool on_boundary(const ClipBox& b, double x, double y) {
  return x == b.xmin || x == b.xmax || y == b.ymin || y == b.ymax;
}

// The walk of one clipping call.
class Walker {
 public:
  Walker(const RingPolygon& r, const ClipBox& b) : r_(r), b_(b) {}

  void ring(int k) {
    ring_ = k;
    first_ = static_cast<int>(crossings.size());
    const int s = r_.starts[static_cast<std::size_t>(k)], e = r_.starts[static_cast<std::size_t>(k) + 1];
    state_ = 5;
    went_out_ = false;
    left_ = false;
    for (int v = s; v + 1 < e; ++v) segment(v, false);
    if (state_ == 1 || state_ == 3) {
      for (int v = s; v + 1 < e && (state_ == 1 || state_ == 3); ++v)
        if (segment(v, true)) break;
    }
    if (!went_out_ && !left_) inside_rings.push_back(k);
    // Link the ring's crossings into a cycle.
    const int n = static_cast<int>(crossings.size()) - first_;
    for (int i = 0; i < n; ++i) {
      Crossing& c = crossings[static_cast<std::size_t>(first_ + i)];
      c.prev = first_ + (i + n - 1) % n;
      c.next = first_ + (i + 1) % n;
    }
  }

  std::vector<Crossing> crossings;
  std::vector<int> inside_rings;
  int entering_count = 0, leaving_count = 0;
  bool box_may_be_inside = true;

 private:
  double px(int i) const { return r_.pts[2 * static_cast<std::size_t>(i)]; }
  double py(int i) const { return r_.pts[2 * static_cast<std::size_t>(i) + 1]; }

  void add(int kind, double x, double y, int seg) {
    Crossing c;
    c.x = x;
    c.y = y;
    c.kind = kind;
    c.ring = ring_;
    c.seg = seg;
    perimeter(b_, x, y, c.t, c.side);
    crossings.push_back(c);
    if (kind == 1) ++entering_count;
    else ++leaving_count;
    if (kind == 3) left_ = true;
  }
  void out() {
    went_out_ = true;
    state_ = 4;
  }

  // One segment; true when the walk must stop (second pass only).
  bool segment(int v, bool second) {
    const double ax = px(v), ay = py(v), bx = px(v + 1), by = py(v + 1);
    if (ax == bx && ay == by) return false;
    // The common cases first: both ends on one outer side of the box, or
    // both strictly inside.
    const int oa = outcode(b_, ax, ay), ob = outcode(b_, bx, by);
    if ((oa & ob) != 0) {
      if (state_ != 4) out();
      return false;
    }
    if ((oa | ob) == 0 && strictly_inside(ax, ay) && strictly_inside(bx, by)) {
      switch (state_) {
        case 1:
          add(1, ax, ay, v);
          state_ = 2;
          return second;
        case 3: state_ = 2; return second;
        default: state_ = 2; return false;
      }
    }
    double sx = 0, sy = 0, ex = 0, ey = 0;
    if (!clip_segment(b_, ax, ay, bx, by, sx, sy, ex, ey)) {
      if (state_ != 4) out();
      return false;
    }
    const bool start_clipped = sx != ax || sy != ay;
    const bool end_clipped = ex != bx || ey != by;
    if (sx == ex && sy == ey) {  // K a single point
      const bool ends_there = !end_clipped;
      if (!ends_there) {
        switch (state_) {
          case 0:
          case 5: out(); return false;
          case 1: out(); return second;
          case 2:
            add(3, sx, sy, v);
            out();
            return false;
          case 3:
            add(3, pend_x_, pend_y_, pend_seg_);
            out();
            return second;
          default: return false;
        }
      }
      switch (state_) {
        case 2:
          set_pending(ex, ey, v);
          state_ = 3;
          break;
        case 4: state_ = 1; break;
        case 5: state_ = 0; break;
        default: break;
      }
      return false;
    }
    const bool along = (sx == ex && (sx == b_.xmin || sx == b_.xmax)) || (sy == ey && (sy == b_.ymin || sy == b_.ymax));
    if (along) {
      if (start_clipped) state_ = 1;
      if (end_clipped) {
        switch (state_) {
          case 0:
          case 5: out(); return false;
          case 1: out(); return second;
          case 2:
            add(3, sx, sy, v);
            out();
            return false;
          case 3:
            add(3, pend_x_, pend_y_, pend_seg_);
            out();
            return second;
          default: return false;
        }
      }
      switch (state_) {
        case 2:
          set_pending(sx, sy, v);
          state_ = 3;
          [[fallthrough]];
        case 3: {
          const bool against = (sx == b_.xmin && ey < sy) || (sy == b_.ymin && ex > sx) || (sx == b_.xmax && ey > sy) ||
                               (sy == b_.ymax && ex < sx);
          if (against) {
            box_may_be_inside = false;
            add(3, pend_x_, pend_y_, pend_seg_);
            state_ = 1;
          }
          break;
        }
        case 4: state_ = 1; break;
        case 5: state_ = 0; break;
        default: break;
      }
      return false;
    }
    // K runs through the box.
    bool stop = false;
    if (start_clipped) {
      switch (state_) {
        case 0:
        case 2: state_ = 2; break;
        case 1:
        case 3:
          state_ = 2;
          stop = true;
          break;
        default:
          add(1, sx, sy, v);
          state_ = 2;
          break;
      }
    } else if (on_boundary(b_, ax, ay)) {
      switch (state_) {
        case 0:
        case 5:
        case 2: state_ = 2; break;
        case 1:
          add(1, sx, sy, v);
          state_ = 2;
          stop = true;
          break;
        case 3:
          state_ = 2;
          stop = true;
          break;
        default:
          add(1, sx, sy, v);
          state_ = 2;
          break;
      }
    } else {
      switch (state_) {
        case 1:
          add(1, sx, sy, v);
          state_ = 2;
          stop = true;
          break;
        case 3:
          state_ = 2;
          stop = true;
          break;
        default: state_ = 2; break;
      }
    }
    if (stop && second) return true;
    if (end_clipped) {
      add(3, ex, ey, v);
      out();
      return second;
    }
    if (on_boundary(b_, bx, by)) {
      set_pending(ex, ey, v);
      state_ = 3;
    }
    return stop && second;
  }

  bool strictly_inside(double x, double y) const { return x > b_.xmin && x < b_.xmax && y > b_.ymin && y < b_.ymax; }

  void set_pending(double x, double y, int seg) {
    pend_x_ = x;
    pend_y_ = y;
    pend_seg_ = seg;
  }

  const RingPolygon& r_;
  const ClipBox& b_;
  int ring_ = 0, first_ = 0, state_ = 5;
  bool went_out_ = false, left_ = false;
  double pend_x_ = 0, pend_y_ = 0;
  int pend_seg_ = 0;
};

void compute_box(RingPolygon& r) {
  ClipBox b{};
  const int n = r.points();
  for (int i = 0; i < n; ++i) {
    const double x = r.pts[2 * static_cast<std::size_t>(i)], y = r.pts[2 * static_cast<std::size_t>(i) + 1];
    if (i == 0) b = ClipBox{x, y, x, y};
    b.xmin = std::min(b.xmin, x);
    b.xmax = std::max(b.xmax, x);
    b.ymin = std::min(b.ymin, y);
    b.ymax = std::max(b.ymax, y);
  }
  r.box = b;
  r.box_set = n > 0;
}

void push(RingPolygon& out, double x, double y) {
  out.pts.push_back(x);
  out.pts.push_back(y);
}
void end_ring(RingPolygon& out) {
  if (out.starts.empty()) out.starts.push_back(0);
  out.starts.push_back(out.points());
}
void begin_output(RingPolygon& out) {
  if (out.starts.empty()) out.starts.push_back(0);
}

void box_ring(RingPolygon& out, const ClipBox& b) {
  begin_output(out);
  push(out, b.xmin, b.ymin);
  push(out, b.xmin, b.ymax);
  push(out, b.xmax, b.ymax);
  push(out, b.xmax, b.ymin);
  push(out, b.xmin, b.ymin);
  end_ring(out);
}

// Walking the crossings by perimeter position, entering and leaving must
// alternate; where two neighbours have the same kind the positions are
// exchanged until they do.
void repair_order(std::vector<Crossing>& cs, const RingPolygon& r, const ClipBox& b) {
  const std::size_t n = cs.size();
  std::vector<std::size_t> order(n);
  auto sorted = [&] {
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t c) { return cs[a].t < cs[c].t; });
  };
  auto alternates = [&] {
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (entering(cs[order[i]]) == entering(cs[order[i + 1]])) return false;
    return true;
  };
  sorted();
  if (alternates()) return;
  const double t0 = cs[order[0]].t;
  double cx = 0, cy = 0;
  corner(b, t0 < 1 ? 3 : t0 < 2 ? 0 : t0 < 3 ? 1 : 2, cx, cy);
  const bool corner_inside = rectclip_point_inside(r, cx, cy);
  for (std::size_t round = 0; round < 2 * n; ++round) {
    bool inside = corner_inside;
    bool swapped = false;
    for (std::size_t i = 0; i < n; ++i) {
      Crossing& c = cs[order[i]];
      if (entering(c) != inside) {
        if (i + 1 < n) {
          Crossing& d = cs[order[i + 1]];
          std::swap(c.t, d.t);
          std::swap(c.side, d.side);
          swapped = true;
        }
        break;
      }
      inside = !inside;
    }
    sorted();
    if (!swapped || alternates()) return;
  }
}

}  // namespace

bool rectclip_point_inside(const RingPolygon& r, double x, double y) {
  ClipBox b = r.box;
  if (!r.box_set) {
    RingPolygon tmp;
    tmp.pts = r.pts;
    compute_box(tmp);
    b = tmp.box;
  }
  if (r.points() == 0 || x < b.xmin || x > b.xmax || y < b.ymin || y > b.ymax) return false;
  long count = 0;
  const int rings = r.rings();
  for (int k = 0; k < rings; ++k) {
    const int s = r.starts[static_cast<std::size_t>(k)], e = r.starts[static_cast<std::size_t>(k) + 1];
    for (int i = s; i + 1 < e; ++i) {
      const double ax = r.pts[2 * static_cast<std::size_t>(i)], ay = r.pts[2 * static_cast<std::size_t>(i) + 1];
      const double bx = r.pts[2 * static_cast<std::size_t>(i) + 2], by = r.pts[2 * static_cast<std::size_t>(i) + 3];
      if (ax == x && ay == y) return true;
      if (ay == by) {
        if (ay == y && x >= std::min(ax, bx) && x <= std::max(ax, bx)) return true;
      } else if (ax == bx) {
        if (ax == x && y >= std::min(ay, by) && y <= std::max(ay, by)) return true;
      } else if (y >= std::min(ay, by) && y <= std::max(ay, by) && x >= std::min(ax, bx) && x <= std::max(ax, bx)) {
        const double xc = ax + (y - ay) * (bx - ax) / (by - ay);
        if (std::fabs(xc - x) <= 1e-15 * std::fabs(x)) return true;
      }
      if ((ay >= y) != (by >= y)) {
        if (ax >= x && bx >= x) ++count;
        else if (ay != by && ax + (y - ay) * (bx - ax) / (by - ay) > x) ++count;
      }
    }
  }
  return (count & 1) != 0;
}

const RingPolygon* rectclip_rings(RingPolygon& r, const ClipBox& box, RingPolygon& out) {
  out.pts.clear();
  out.starts.clear();
  out.box_set = false;
  if (r.points() == 0 || r.rings() == 0 || box.empty()) return &out;
  if (!r.box_set) compute_box(r);
  const ClipBox& rb = r.box;
  if (rb.xmin >= box.xmin && rb.xmax <= box.xmax && rb.ymin >= box.ymin && rb.ymax <= box.ymax) return &r;
  if (rb.xmax < box.xmin || rb.xmin > box.xmax || rb.ymax < box.ymin || rb.ymin > box.ymax) return &out;

  Walker w(r, box);
  for (int k = 0; k < r.rings(); ++k) w.ring(k);
  std::vector<Crossing>& cs = w.crossings;

  if (cs.empty() && w.inside_rings.empty()) {
    const bool contains = rb.xmin <= box.xmin && rb.xmax >= box.xmax && rb.ymin <= box.ymin && rb.ymax >= box.ymax;
    if (contains && rectclip_point_inside(r, (box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2)) box_ring(out, box);
    return &out;
  }
  if (w.entering_count != w.leaving_count) return nullptr;
  begin_output(out);
  if (cs.size() > 1) {
    repair_order(cs, r, box);
    // The entering crossings waiting to be traced, by perimeter position
    // and then by the order they were met.
    using Key = std::pair<double, int>;
    std::set<Key> waiting;
    for (std::size_t i = 0; i < cs.size(); ++i)
      if (entering(cs[i])) waiting.insert({cs[i].t, static_cast<int>(i)});
    bool corner_used[4] = {false, false, false, false};
    bool first = true;
    double last_t = 0;
    std::size_t guard = 0;
    while (!waiting.empty()) {
      auto it = first ? waiting.begin() : waiting.lower_bound({last_t, -1});
      if (it == waiting.end()) it = waiting.begin();
      first = false;
      const int f = it->second;
      int g = f;
      push(out, cs[static_cast<std::size_t>(f)].x, cs[static_cast<std::size_t>(f)].y);
      for (;;) {
        if (++guard > 4 * cs.size() + 8) return nullptr;
        const Crossing& e = cs[static_cast<std::size_t>(g)];
        const Crossing& l = cs[static_cast<std::size_t>(e.next)];
        if (entering(l) || e.next == g) return nullptr;
        const int s = r.starts[static_cast<std::size_t>(e.ring)], end = r.starts[static_cast<std::size_t>(e.ring) + 1];
        auto put = [&](int i) {
          push(out, r.pts[2 * static_cast<std::size_t>(i)], r.pts[2 * static_cast<std::size_t>(i) + 1]);
        };
        if (l.seg > e.seg) {
          for (int i = e.seg + 1; i <= l.seg; ++i) put(i);
        } else if (l.seg < e.seg) {
          for (int i = e.seg + 1; i < end; ++i) put(i);
          for (int i = s + 1; i <= l.seg; ++i) put(i);
        }
        push(out, l.x, l.y);
        last_t = l.t;
        auto gi = waiting.upper_bound({l.t, static_cast<int>(cs.size())});
        if (gi == waiting.end()) gi = waiting.begin();
        if (gi == waiting.end()) return nullptr;
        g = gi->second;
        waiting.erase(gi);
        Crossing& gc = cs[static_cast<std::size_t>(g)];
        int gside = gc.side;
        if (l.t > gc.t) gside += 4;
        for (int k = l.side; k < gside; ++k) {
          double cx = 0, cy = 0;
          corner(box, k, cx, cy);
          push(out, cx, cy);
          corner_used[k & 3] = true;
        }
        if (g == f) {
          push(out, cs[static_cast<std::size_t>(f)].x, cs[static_cast<std::size_t>(f)].y);
          end_ring(out);
          break;
        }
        push(out, gc.x, gc.y);
      }
    }
    for (int k = 0; k < 4; ++k) {
      if (!corner_used[k]) continue;
      double cx = 0, cy = 0;
      corner(box, k, cx, cy);
      if (!rectclip_point_inside(r, cx, cy)) return nullptr;
    }
  } else if (cs.empty() && w.box_may_be_inside) {
    const double cx[4] = {box.xmin, box.xmin, box.xmax, box.xmax}, cy[4] = {box.ymin, box.ymax, box.ymax, box.ymin};
    bool all = true;
    for (int k = 0; k < 4 && all; ++k) all = rectclip_point_inside(r, cx[k], cy[k]);
    if (all) box_ring(out, box);
  }
  for (int k : w.inside_rings) {
    const int s = r.starts[static_cast<std::size_t>(k)], e = r.starts[static_cast<std::size_t>(k) + 1];
    for (int i = s; i < e; ++i)
      push(out, r.pts[2 * static_cast<std::size_t>(i)], r.pts[2 * static_cast<std::size_t>(i) + 1]);
    end_ring(out);
  }
  if (out.rings() == 0) out.starts.clear();
  return &out;
}

RingPolygon rectclip_ring_form(const DicePolygon& p) {
  RingPolygon r;
  const int n = std::min<int>(p.count, static_cast<int>(p.pairs.size() / 2));
  if (n <= 0) return r;
  r.starts.push_back(0);
  r.pts.reserve(2 * static_cast<std::size_t>(n) + 8);
  const double fx = p.pairs[0], fy = p.pairs[1];
  std::size_t ring_start = 0;  // in points
  push(r, fx, fy);
  // The bounding box takes every point appended, also those of a ring
  // dropped later as too short.
  ClipBox box{fx, fy, fx, fy};
  double lx = fx, ly = fy;
  auto finish = [&](bool at_first) {
    const std::size_t size = r.pts.size() / 2;
    if (at_first) {
      const double rx = r.pts[2 * ring_start], ry = r.pts[2 * ring_start + 1];
      if (r.pts[2 * size - 2] != rx || r.pts[2 * size - 1] != ry) {
        push(r, fx, fy);
        push(r, rx, ry);
      }
    }
    const std::size_t now = r.pts.size() / 2;
    if (now - ring_start > 3) {
      r.starts.push_back(static_cast<int>(now));
      ring_start = now;
    } else {
      r.pts.resize(2 * ring_start);
    }
  };
  for (int i = 1; i < n; ++i) {
    const double x = p.pairs[2 * static_cast<std::size_t>(i)], y = p.pairs[2 * static_cast<std::size_t>(i) + 1];
    if (x == lx && y == ly) continue;
    lx = x;
    ly = y;
    if (x == fx && y == fy) {
      if (r.pts.size() / 2 > ring_start) finish(true);
      continue;
    }
    push(r, x, y);
    box.xmin = std::min(box.xmin, x);
    box.xmax = std::max(box.xmax, x);
    box.ymin = std::min(box.ymin, y);
    box.ymax = std::max(box.ymax, y);
  }
  if (r.pts.size() / 2 > ring_start) finish(false);
  if (r.starts.size() < 2) r.starts.clear();
  r.box = box;
  r.box_set = true;
  return r;
}

namespace {

void write_pairs(const RingPolygon& r, DicePolygon& out) {
  out.pairs.clear();
  const int rings = r.rings();
  if (rings == 0) {
    out.count = 0;
    return;
  }
  const double fx = r.pts[0], fy = r.pts[1];
  for (int k = 0; k < rings; ++k) {
    for (int i = r.starts[static_cast<std::size_t>(k)]; i < r.starts[static_cast<std::size_t>(k) + 1]; ++i) {
      out.pairs.push_back(static_cast<float>(r.pts[2 * static_cast<std::size_t>(i)]));
      out.pairs.push_back(static_cast<float>(r.pts[2 * static_cast<std::size_t>(i) + 1]));
    }
    if (k > 0) {
      out.pairs.push_back(static_cast<float>(fx));
      out.pairs.push_back(static_cast<float>(fy));
    }
  }
  out.count = static_cast<int>(out.pairs.size() / 2);
}

}  // namespace

DicePolygon* rectclip_polygon(DicePolygon& p, const ClipBox& box, bool reuse, DicePolygon& out) {
  RingPolygon r = rectclip_ring_form(p);
  RingPolygon o;
  const RingPolygon* got = rectclip_rings(r, box, o);
  if (got == nullptr) return nullptr;
  if (got == &r) return &p;
  DicePolygon& dst = reuse ? p : out;
  if (!reuse) dst = DicePolygon{};
  write_pairs(o, dst);
  if (reuse && dst.capacity > 0 && dst.count > dst.capacity) dst.capacity = dst.count;
  if (reuse && dst.capacity > 0) dst.pairs.resize(2 * static_cast<std::size_t>(dst.capacity));
  return &dst;
}

void rectclip_copy_bounds(const DicePolygon& p, DicePolygon& copy, ClipBox& box) {
  copy = DicePolygon{};
  const int n = std::min<int>(p.count, static_cast<int>(p.pairs.size() / 2));
  copy.pairs.assign(p.pairs.begin(), p.pairs.begin() + 2 * static_cast<std::ptrdiff_t>(std::max(n, 0)));
  copy.count = std::max(n, 0);
  box = ClipBox{};
  for (int i = 0; i < n; ++i) {
    const double x = p.pairs[2 * static_cast<std::size_t>(i)], y = p.pairs[2 * static_cast<std::size_t>(i) + 1];
    if (i == 0) box = ClipBox{x, y, x, y};
    box.xmin = std::min(box.xmin, x);
    box.xmax = std::max(box.xmax, x);
    box.ymin = std::min(box.ymin, y);
    box.ymax = std::max(box.ymax, y);
  }
  if (n > 0) {
    const double dx = 0.0012781 * (box.xmax - box.xmin), dy = 0.0012781 * (box.ymax - box.ymin);
    box.xmin -= dx;
    box.xmax += dx;
    box.ymin -= dy;
    box.ymax += dy;
  }
}

void rectclip_orient(DicePolygon& p) {
  RingPolygon r = rectclip_ring_form(p);
  const int rings = r.rings();
  if (rings == 0) {
    write_pairs(r, p);
    return;
  }
  // A test point for each ring (its first vertex), sorted by y; one pass
  // over all edges counts, for each point, the crossings of a ray toward
  // increasing x with the other rings: its parity is the ring's depth.
  struct Probe {
    double x, y;
    int ring;
  };
  std::vector<Probe> probes;
  for (int k = 0; k < rings; ++k) {
    const int s = r.starts[static_cast<std::size_t>(k)];
    probes.push_back({r.pts[2 * static_cast<std::size_t>(s)], r.pts[2 * static_cast<std::size_t>(s) + 1], k});
  }
  std::sort(probes.begin(), probes.end(), [](const Probe& a, const Probe& b) { return a.y < b.y; });
  std::vector<int> parity(static_cast<std::size_t>(rings), 0);
  if (rings > 1) {
    for (int k = 0; k < rings; ++k) {
      const int s = r.starts[static_cast<std::size_t>(k)], e = r.starts[static_cast<std::size_t>(k) + 1];
      for (int i = s; i + 1 < e; ++i) {
        const double ax = r.pts[2 * static_cast<std::size_t>(i)], ay = r.pts[2 * static_cast<std::size_t>(i) + 1];
        const double bx = r.pts[2 * static_cast<std::size_t>(i) + 2], by = r.pts[2 * static_cast<std::size_t>(i) + 3];
        if (ay == by) continue;
        const double lo = std::min(ay, by), hi = std::max(ay, by);
        // Points with lo <= y < hi: the edge straddles their line.
        auto it =
            std::lower_bound(probes.begin(), probes.end(), lo, [](const Probe& p2, double v) { return p2.y < v; });
        for (; it != probes.end() && it->y < hi; ++it) {
          if (it->ring == k) continue;
          const double xc = ax + (it->y - ay) * (bx - ax) / (by - ay);
          if (xc > it->x) parity[static_cast<std::size_t>(it->ring)] ^= 1;
        }
      }
    }
  }
  for (int k = 0; k < rings; ++k) {
    const int s = r.starts[static_cast<std::size_t>(k)], e = r.starts[static_cast<std::size_t>(k) + 1];
    double sum = 0;
    for (int i = s; i + 1 < e; ++i)
      sum += (r.pts[2 * static_cast<std::size_t>(i) + 3] + r.pts[2 * static_cast<std::size_t>(i) + 1]) *
             (r.pts[2 * static_cast<std::size_t>(i) + 2] - r.pts[2 * static_cast<std::size_t>(i)]);
    const bool clockwise = sum >= 0;
    const bool want_clockwise = parity[static_cast<std::size_t>(k)] == 0;
    if (clockwise != want_clockwise) {
      // Reverse the ring, keeping its first point first.
      for (int a = s + 1, b = e - 2; a < b; ++a, --b) {
        std::swap(r.pts[2 * static_cast<std::size_t>(a)], r.pts[2 * static_cast<std::size_t>(b)]);
        std::swap(r.pts[2 * static_cast<std::size_t>(a) + 1], r.pts[2 * static_cast<std::size_t>(b) + 1]);
      }
    }
  }
  // The list's first point must stay the first point of ring 0.
  write_pairs(r, p);
}

}  // namespace vp
