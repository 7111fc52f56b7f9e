// Label point search inside a polygon boundary built from PAL arc lists.
#include "label_search.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace plx {

namespace {

constexpr double kNear = 1e-15;
// The far end of the test ray.
constexpr double kRayLength = 1.7014117331926443e38;
// The diagonal search refines its step down to this size ...
constexpr double kSmallestStep = 0.00001;
// ... and walks at most this many steps across the box in one pass, so that
// a box of large extent (projected coordinates) is searched in bounded time.
constexpr double kMostStepsPerPass = 1e6;

bool near(const label_point& p, const label_point& q) {
  return std::abs(p.x - q.x) <= kNear && std::abs(p.y - q.y) <= kNear;
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

void append_arc(boundary_ring& ring, const vm::ArcRecord& arc, bool forward) {
  const int n = arc.n;
  for (int k = 0; k < n; ++k) {
    const int v = forward ? k : n - 1 - k;
    ring.points.push_back(label_point{arc.xy[2 * v], arc.xy[2 * v + 1]});
  }
}

}  // namespace

polygon_boundary create_polygon_boundary(std::span<const std::int32_t> arcs, int count, int arc_channel) {
  polygon_boundary b;
  try {
    auto arc = std::make_unique<vm::ArcRecord>();
    boundary_ring* ring = &b.outer;
    const std::size_t n = std::min(arcs.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i) {
      const std::int32_t a = arcs[i];
      if (a == 0) {
        b.islands.emplace_back();
        ring = &b.islands.back();
        continue;
      }
      const int id = a > 0 ? a : a == INT32_MIN ? INT32_MAX : -a;
      if (vm::arcrdrC(arc_channel, id, arc.get()) != 0 || arc->n < 0 || arc->n > vm::kArcMaxVertices) {
        vm::mesintC(id);
        vm::nonftlC(" create_polygon_boundary():Error reading arc # %1% ");
        continue;
      }
      append_arc(*ring, *arc, a > 0);
    }
  } catch (const std::bad_alloc&) {
    vm::fatalC("Memory allocation error in create_polygon_boundary()");
  }
  return b;
}

void free_polygon_boundary(polygon_boundary& boundary) {
  boundary.outer.points.clear();
  boundary.outer.points.shrink_to_fit();
  boundary.islands.clear();
  boundary.islands.shrink_to_fit();
}

bool intersect_segments(const label_segment& s, const label_segment& t, label_point& at) {
  const double rx = s.b.x - s.a.x, ry = s.b.y - s.a.y;
  const double qx = t.b.x - t.a.x, qy = t.b.y - t.a.y;
  const double wx = t.a.x - s.a.x, wy = t.a.y - s.a.y;
  const bool s_point = rx == 0 && ry == 0, t_point = qx == 0 && qy == 0;
  // A point on a segment: on its line and within its ends.
  auto on = [](const label_point& p, const label_segment& g) {
    const double gx = g.b.x - g.a.x, gy = g.b.y - g.a.y;
    if (cross(p.x - g.a.x, p.y - g.a.y, gx, gy) != 0) return false;
    return std::min(g.a.x, g.b.x) <= p.x && p.x <= std::max(g.a.x, g.b.x) && std::min(g.a.y, g.b.y) <= p.y &&
           p.y <= std::max(g.a.y, g.b.y);
  };
  if (s_point || t_point) {
    if (s_point && t_point) {
      at = s.a;
      return s.a.x == t.a.x && s.a.y == t.a.y;
    }
    const label_point& p = s_point ? s.a : t.a;
    at = p;
    return on(p, s_point ? t : s);
  }
  const double denom = cross(rx, ry, qx, qy);
  if (denom == 0) {
    // Parallel: they meet only when collinear and overlapping; the meeting
    // point is an end of one that lies on the other.
    if (cross(wx, wy, rx, ry) != 0) return false;
    for (const label_point* p : {&t.a, &t.b}) {
      if (on(*p, s)) {
        at = *p;
        return true;
      }
    }
    if (on(s.a, t)) {
      at = s.a;
      return true;
    }
    return false;
  }
  const double lambda = cross(wx, wy, qx, qy) / denom;
  const double mu = cross(wx, wy, rx, ry) / denom;
  if (lambda < 0 || lambda > 1 || mu < 0 || mu > 1) return false;
  // The point from the second segment's parameter, its ends kept exactly.
  if (mu == 0) at = t.a;
  else if (mu == 1) at = t.b;
  else at = label_point{t.a.x + mu * qx, t.a.y + mu * qy};
  return true;
}

int ray_crossings(double x, double y, int count, std::span<const label_point> points, bool* on_boundary) {
  const std::size_t n = std::min(points.size(), static_cast<std::size_t>(std::max(count, 0)));
  const label_segment ray{{x, y}, {x + kRayLength, y}};
  int crossings = 0;
  bool have_previous = false;
  label_point previous_at, previous_start;
  for (std::size_t i = 1; i < n; ++i) {
    const label_point& a = points[i - 1];
    const label_point& b = points[i];
    if (a.x == b.x && a.y == b.y) continue;
    label_point at;
    if (!intersect_segments(ray, label_segment{a, b}, at)) {
      have_previous = false;
      continue;
    }
    if (a.y == y && b.y == y) {
      // Along the ray: no crossing of its own; a vertex crossing just before
      // it moves on to its far end.
      if (std::min(a.x, b.x) <= x + kNear && on_boundary) *on_boundary = true;
      if (have_previous) previous_at = b;
      continue;
    }
    if (std::abs(at.x - x) <= kNear) {
      if (on_boundary) *on_boundary = true;
      have_previous = false;
      continue;
    }
    if (i == 1 && near(at, points[0])) crossings = -1;
    if (have_previous && near(at, previous_at)) {
      // A vertex on the ray: the boundary passes through it when the ends
      // before and after it lie on opposite sides of the ray's line, and
      // only touches the ray when they lie on the same side (it then counts
      // twice).
      const label_point& far = near(at, a) ? b : a;
      if ((previous_start.y - y) * (far.y - y) > 0) ++crossings;
    } else {
      ++crossings;
    }
    have_previous = true;
    previous_at = at;
    previous_start = a;
  }
  return crossings;
}

bool point_in_boundary(double x, double y, const polygon_boundary& boundary) {
  bool on_boundary = false;
  int sum = ray_crossings(x, y, static_cast<int>(boundary.outer.points.size()), boundary.outer.points, &on_boundary);
  for (const boundary_ring& r : boundary.islands)
    sum += ray_crossings(x, y, static_cast<int>(r.points.size()), r.points, &on_boundary);
  return !on_boundary && (sum & 1) != 0;
}

label_box boundary_extent(const polygon_boundary& boundary) {
  label_box box;
  bool first = true;
  auto widen = [&](const boundary_ring& r) {
    for (const label_point& p : r.points) {
      if (first) {
        box = label_box{p.x, p.y, p.x, p.y};
        first = false;
        continue;
      }
      box.xmin = std::min(box.xmin, p.x);
      box.ymin = std::min(box.ymin, p.y);
      box.xmax = std::max(box.xmax, p.x);
      box.ymax = std::max(box.ymax, p.y);
    }
  };
  if (!boundary.outer.points.empty()) widen(boundary.outer);
  else
    for (const boundary_ring& r : boundary.islands) widen(r);
  return box;
}

label_point box_center(const label_box& box) {
  return label_point{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
}

bool in_box(const label_point& p, const label_box& box) {
  return box.xmin < p.x && p.x < box.xmax && box.ymin < p.y && p.y < box.ymax;
}

label_point find_label_point(const polygon_boundary& boundary, int& status) {
  status = 1;
  const label_box box = boundary_extent(boundary);
  const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
  const double d = std::max(std::hypot(w, h) / 10, 1e-7);
  auto inside = [&](const label_point& p) { return point_in_boundary(p.x, p.y, boundary); };
  if (!boundary.outer.points.empty()) {
    const label_point p0 = boundary.outer.points.front();
    for (const label_point& c : {label_point{p0.x + d, p0.y + d}, label_point{p0.x + d, p0.y - d},
                                 label_point{p0.x - d, p0.y - d}, label_point{p0.x - d, p0.y + d}})
      if (inside(c)) return c;
  }
  const label_point centre = box_center(box);
  if (inside(centre)) return centre;
  if (w > 0 && h > 0) {
    // The two diagonals: from (xmin, ymin) to (xmax, ymax), then from
    // (xmin, ymax) to (xmax, ymin).
    for (const double slope : {h / w, -h / w}) {
      const double y0 = slope > 0 ? box.ymin : box.ymax;
      auto on_diagonal = [&](double x) { return label_point{x, y0 + (x - box.xmin) * slope}; };
      for (double step = w / 10; step > kSmallestStep && w / step <= kMostStepsPerPass; step /= 10) {
        for (const int direction : {1, -1}) {
          for (long k = 1;; ++k) {
            const label_point p = on_diagonal(centre.x + direction * static_cast<double>(k) * step);
            if (!in_box(p, box)) break;
            if (inside(p)) return p;
          }
        }
      }
    }
    status = 0;
  }
  return centre;
}

label_point place_label(std::span<const std::int32_t> arcs, int count, int arc_channel, polygon_boundary& boundary,
                        label_box& box, int& status) {
  boundary = create_polygon_boundary(arcs, count, arc_channel);
  const label_point p = find_label_point(boundary, status);
  box = boundary_extent(boundary);
  return p;
}

}  // namespace plx
