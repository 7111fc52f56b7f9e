/*
 * Builds, measures, reverses and buffers layer shapes, and tests spatial relations between two of
 * them. shape_relate first compares the stored bounds, then evaluate picks the test for the
 * relation code; the tests rest on segment_cross for edges and point_in_polygon for interiors.
 * Bounds must therefore match the points before a shape is related, which shape_make sees to for
 * the shapes it builds. Points are x, y pairs in one flat array, with count in points rather than
 * in numbers.
 */
#include "vplib/layers/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vmbase/text.hpp"
#include "vmfeat/arcden.hpp"
#include "vmfeat/offset.hpp"
#include "voklib/tiling.hpp"

namespace vp {

namespace {

// The order is fixed by the relation codes: code n is entry n - 1, so moving an entry changes what
// both lookups return.
const char* const kKeywords[] = {"ENVELOPE",
                                 "COMMON.POINT",
                                 "LINE.CROSS",
                                 "COMMON.LINE",
                                 "COMMON.POINT.OR.LINE.CROSS",
                                 "EDGE.TOUCH.OR.AREA.INTERSECT",
                                 "AREA.INTERSECT",
                                 "AREA.INTERSECT.NO.EDGE.TOUCH",
                                 "CONTAINED.BY",
                                 "CONTAINING",
                                 "CONTAINED.BY.NO.EDGE.TOUCH",
                                 "CONTAINED.BY.EDGE.TOUCH",
                                 "POINT.IN.POLYGON",
                                 "CENTROID.IN.POLYGON",
                                 "IDENTICAL"};

bool is_area(const LayerShape& s) { return s.type == 3 || s.type == 4; }
// A point, or a shape with fewer than two vertices, has no segments, so the segment loops below
// pass over it without a special case.
int segments(const LayerShape& s) { return s.type == 1 || s.count < 2 ? 0 : s.count - 1; }
const double* pt(const LayerShape& s, int i) { return &s.points[2 * static_cast<std::size_t>(i)]; }
// Exact comparison is meant here: segment_cross copies an end point unchanged when segments meet
// at it, so callers can recognise that end without a tolerance.
bool same(const double* a, const double* b) { return a[0] == b[0] && a[1] == b[1]; }
int inside(const LayerShape& area, const double* p) {
  return geom::point_in_polygon(p[0], p[1], area.points.data(), area.count);
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, negative when right, zero when the three are in line.
double cross(const double* o, const double* a, const double* b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}
bool within_box(const double* p, const double* a, const double* b, double tol) {
  return p[0] >= std::min(a[0], b[0]) - tol && p[0] <= std::max(a[0], b[0]) + tol &&
         p[1] >= std::min(a[1], b[1]) - tol && p[1] <= std::max(a[1], b[1]) + tol;
}
double seg_dist2(const double* p, const double* a, const double* b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
  // A segment of no length takes t = 0 and is measured as the point a, which avoids a division by
  // zero. Clamping t makes points beyond an end measure to that end, not to the endless line.
  double t = l2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a[0] + t * dx - p[0], ey = a[1] + t * dy - p[1];
  return ex * ex + ey * ey;
}

// Works on the stored bounds, not on the points, so a shape whose points were edited needs
// shape_bounds first.
bool boxes_apart(const LayerShape& a, const LayerShape& b) {
  const double ba[4] = {a.xmin, a.ymin, a.xmax, a.ymax}, bb[4] = {b.xmin, b.ymin, b.xmax, b.ymax};
  return vok::boxcmpC(ba, bb) == 2;
}

bool common_point(const LayerShape& a, const LayerShape& b, double d) {
  const double d2 = d * d;
  for (int i = 0; i < a.count; ++i)
    for (int j = 0; j < b.count; ++j) {
      const double dx = pt(a, i)[0] - pt(b, j)[0], dy = pt(a, i)[1] - pt(b, j)[1];
      if (dx * dx + dy * dy <= d2) return true;
    }
  return false;
}

bool line_cross(const LayerShape& a, const LayerShape& b, double d) {
  double i[2], i2[2];
  for (int s = 0; s < segments(a); ++s)
    for (int t = 0; t < segments(b); ++t) {
      const double *a0 = pt(a, s), *a1 = pt(a, s + 1), *b0 = pt(b, t), *b1 = pt(b, t + 1);
      if (geom::segment_cross(a0, a1, b0, b1, d, i, i2) != 1) continue;
      const bool end_a = same(i, a0) || same(i, a1), end_b = same(i, b0) || same(i, b1);
      // A meeting at an end of both segments is only a shared vertex and does not count. An end of
      // one segment on the middle of the other does count.
      if (!(end_a && end_b)) return true;
    }
  return false;
}

bool common_line(const LayerShape& a, const LayerShape& b, double d) {
  double i[2], i2[2];
  for (int s = 0; s < segments(a); ++s)
    for (int t = 0; t < segments(b); ++t)
      if (geom::segment_cross(pt(a, s), pt(a, s + 1), pt(b, t), pt(b, t + 1), d, i, i2) == -1) return true;
  return false;
}

// Any contact between two shapes neither of which is an area: a segment
// meeting, a point within the distance of a point or of a segment.
bool any_contact(const LayerShape& a, const LayerShape& b, double d) {
  double i[2], i2[2];
  for (int s = 0; s < segments(a); ++s)
    for (int t = 0; t < segments(b); ++t)
      if (geom::segment_cross(pt(a, s), pt(a, s + 1), pt(b, t), pt(b, t + 1), d, i, i2) != 0) return true;
  if (common_point(a, b, d)) return true;
  const double d2 = d * d;
  auto point_on = [&](const LayerShape& p, const LayerShape& l) {
    // Only shapes without segments are checked here, since segments against segments were handled
    // above.
    if (segments(p) > 0) return false;
    for (int k = 0; k < p.count; ++k)
      for (int t = 0; t < segments(l); ++t)
        if (seg_dist2(pt(p, k), pt(l, t), pt(l, t + 1)) <= d2) return true;
    return false;
  };
  return point_on(a, b) || point_on(b, a);
}

// The area walk of codes 6, 7 and 8.
bool area_walk(const LayerShape& a, const LayerShape& b, int r, double d) {
  // These own the polygons made from boxes. They must outlive pa and pb, which point into them
  // until the function returns.
  ShapeRef boxa, boxb;
  const LayerShape* pa = &a;
  const LayerShape* pb = &b;
  if (!is_area(a) && !is_area(b)) {
    // Neither is an area: a box stands for its rectangle; otherwise any
    // contact intersects, and without an area nothing is inside an edge.
    if (a.type == 5) pa = (boxa = box_polygon(a)).get();
    else if (b.type == 5) pb = (boxb = box_polygon(b)).get();
    else return r == kAreaIntersectNoEdgeTouch ? false : any_contact(a, b, d);
  }
  // From here p is an area and q the other shape, which may be an area, a line or a point. The
  // order of the arguments no longer matters.
  const LayerShape& p = is_area(*pa) ? *pa : *pb;
  const LayerShape& q = is_area(*pa) ? *pb : *pa;
  if (boxes_apart(p, q)) return false;
  bool contact = false, held = false;
  double i[2], i2[2];
  for (int s = 0; s < segments(p) && !held; ++s)
    for (int t = 0; t < segments(q) && !held; ++t) {
      const double *q0 = pt(q, t), *q1 = pt(q, t + 1);
      const int res = geom::segment_cross(q0, q1, pt(p, s), pt(p, s + 1), d, i, i2);
      if (res == 0) continue;
      contact = true;
      // For the other two codes a first contact settles the matter: it makes code 6 true and code
      // 8 false, as the return after the loops sorts out.
      if (r != kAreaIntersect) {
        held = true;
        break;
      }
      if (res == 1) {
        // Contact alone is not enough for code 7. Take p as the square from 0 to 10: a segment of
        // q from (0,5) to (4,5) meets the edge at its own start and its other end is inside, so it
        // holds. One from (-3,5) to (0,5) only touches, as its other end is outside.
        if ((!same(i, q0) && !same(i, q1)) || (same(i, q0) && inside(p, q1)) || (same(i, q1) && inside(p, q0)))
          held = true;
      } else {
        // The segments share a stretch from i to i2. An end of q's segment that is not an end of
        // the stretch runs on past it, and that end tells whether q goes into p.
        const bool q0_end = same(q0, i) || same(q0, i2), q1_end = same(q1, i) || same(q1, i2);
        if (!q0_end) held = inside(p, q0);
        else if (!q1_end) held = inside(p, q1);
      }
    }
  if (contact || held) return r == kAreaIntersectNoEdgeTouch ? false : held;
  // With no edge contact, one shape lies wholly inside the other or they are apart, so one vertex
  // decides. Both directions are tried, because p may be the inner one when q is an area too.
  if (q.count > 0 && inside(p, pt(q, 0))) return true;
  return is_area(q) && p.count > 0 && inside(q, pt(p, 0));
}

// Codes 9 and 10: A holds B (9) or B holds A (10).
bool containment(const LayerShape& a, const LayerShape& b, int r, double d) {
  bool contact = false;
  double i[2], i2[2];
  for (int s = 0; s < segments(a); ++s)
    for (int t = 0; t < segments(b); ++t) {
      const double *a0 = pt(a, s), *a1 = pt(a, s + 1);
      const int res = geom::segment_cross(a0, a1, pt(b, t), pt(b, t + 1), d, i, i2);
      if (res == 0) continue;
      contact = true;
      if (res == 1 && !same(i, a0) && !same(i, a1)) return false;
    }
  const LayerShape& outer = r == kContainedBy ? a : b;
  const LayerShape& inner = r == kContainedBy ? b : a;
  if (!is_area(outer) || inner.count == 0) return false;
  // Without contact the inner shape cannot pass through the edge, so its first vertex speaks for
  // all of it.
  if (!contact) return inside(outer, pt(inner, 0)) != 0;
  // Touching without crossing: every vertex of the inner shape and the
  // middle of each of its segments lies inside the outer one or on its
  // edge.
  auto on_edge = [&](const double* p) {
    for (int s = 0; s < segments(outer); ++s)
      if (seg_dist2(p, pt(outer, s), pt(outer, s + 1)) <= d * d) return true;
    return false;
  };
  for (int k = 0; k < inner.count; ++k)
    if (!on_edge(pt(inner, k)) && !inside(outer, pt(inner, k))) return false;
  for (int k = 0; k < segments(inner); ++k) {
    // Vertices alone would not do for a concave outer shape. In a U, a segment joining the tips of
    // the two arms has both ends on the edge while its middle lies in the gap, outside.
    const double mid[2] = {(pt(inner, k)[0] + pt(inner, k + 1)[0]) / 2, (pt(inner, k)[1] + pt(inner, k + 1)[1]) / 2};
    if (!on_edge(mid) && !inside(outer, mid)) return false;
  }
  return true;
}

// Edges that do not meet leave two cases, one inside the other or both apart, so evaluate adds a
// test of a single vertex for codes 11 and 12.
bool no_contact(const LayerShape& a, const LayerShape& b, double d) {
  double i[2], i2[2];
  for (int s = 0; s < segments(a); ++s)
    for (int t = 0; t < segments(b); ++t)
      if (geom::segment_cross(pt(a, s), pt(a, s + 1), pt(b, t), pt(b, t + 1), d, i, i2) != 0) return false;
  return true;
}

bool evaluate(const LayerShape& a, const LayerShape& b, int r, double d) {
  switch (r) {
    // The overlap of the bounds was established by shape_relate before this call, and this
    // relation asks for nothing more.
    case kEnvelope: return true;
    case kCommonPoint: return common_point(a, b, d);
    case kLineCross: return line_cross(a, b, d);
    case kCommonLine: return common_line(a, b, d);
    case kCommonPointOrLineCross: return common_point(a, b, d) || line_cross(a, b, d);
    case kEdgeTouchOrAreaIntersect:
    case kAreaIntersect:
    case kAreaIntersectNoEdgeTouch: return area_walk(a, b, r, d);
    case kContainedBy:
    case kContaining: return containment(a, b, r, d);
    case kContainedByNoEdgeTouch: return is_area(a) && b.count > 0 && no_contact(a, b, d) && inside(a, pt(b, 0));
    case kContainedByEdgeTouch: return is_area(b) && a.count > 0 && no_contact(a, b, d) && inside(b, pt(a, 0));
    case kPointInPolygon: return is_area(b) && a.count > 0 && inside(b, pt(a, 0));
    case kCentroidInPolygon:
      // Uses the stored centre of b, which shape_bounds does not compute; it must have been set
      // beforehand.
      return is_area(a) && geom::point_in_polygon(b.centre_x, b.centre_y, a.points.data(), a.count);
    case kIdentical:
      if (a.count != b.count) return false;
      // Vertices are compared pair by pair in stored order, so the same ring started at another
      // vertex, or run the other way, is not identical.
      for (int k = 0; k < a.count; ++k) {
        const double dx = pt(a, k)[0] - pt(b, k)[0], dy = pt(a, k)[1] - pt(b, k)[1];
        if (dx * dx + dy * dy > d * d) return false;
      }
      return true;
    default: return false;
  }
}

}  // namespace

std::string_view relation_keyword(int code) { return code >= 1 && code <= 15 ? kKeywords[code - 1] : "Unknown"; }

// Accepts a keyword in either case, or a number of one to three digits. Numbers are not held to
// the range 1 to 15: "200" gives 200, for which relation_keyword answers "Unknown" and evaluate
// false.
int relation_code(std::string_view text) {
  const std::string up = vm::base::upper(text);
  for (int i = 0; i < 15; ++i)
    if (up == kKeywords[i]) return i + 1;
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos && text.size() < 4)
    return std::atoi(std::string(text).c_str());
  return 0;
}

// The old points are released before the new ones are requested. After a failure (-1) the shape
// therefore has no points, and count is left for the caller to set in every case.
int shape_alloc_points(LayerShape& s, int count) {
  s.points.clear();
  s.points.shrink_to_fit();
  if (count <= 0) return 0;
  try {
    s.points.assign(static_cast<std::size_t>(count) * 2, 0.0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int shape_free(LayerShape& s) {
  s.points = {};
  s.z = {};
  s.m = {};
  return 0;
}

int shape_bounds(LayerShape& s) {
  s.xmin = s.ymin = s.xmax = s.ymax = s.zmin = s.zmax = s.mmin = s.mmax = 0;
  // The smaller of the stated count and the points present is used, so a count set ahead of its
  // points does not read past the array.
  const int n = std::min<int>(s.count, static_cast<int>(s.points.size() / 2));
  if (n > 0) {
    s.xmin = s.xmax = s.points[0];
    s.ymin = s.ymax = s.points[1];
    for (int i = 1; i < n; ++i) {
      const double x = s.points[2 * i], y = s.points[2 * i + 1];
      if (x < s.xmin) s.xmin = x;
      if (x > s.xmax) s.xmax = x;
      if (y < s.ymin) s.ymin = y;
      if (y > s.ymax) s.ymax = y;
    }
  }
  // z and m are optional: an empty array leaves its range at the 0 set above.
  auto range = [n](const std::vector<double>& v, double& lo, double& hi) {
    if (v.empty() || n <= 0) return;
    lo = hi = v[0];
    for (int i = 1; i < n && i < static_cast<int>(v.size()); ++i) {
      lo = std::min(lo, v[i]);
      hi = std::max(hi, v[i]);
    }
  };
  range(s.z, s.zmin, s.zmax);
  range(s.m, s.mmin, s.mmax);
  return 0;
}

// Returns null for no points, an unknown kind, or a box not given by exactly two corners. The
// caller's kind is not always the stored type: kind 4 becomes type 5.
ShapeRef shape_make(int kind, int count, const double* xy) {
  if (count < 1 || !xy) return nullptr;
  auto s = std::make_unique<LayerShape>();
  switch (kind) {
    case 1:
      s->type = 1;
      s->points.assign(xy, xy + 2);
      break;
    case 2:
      s->type = 2;
      s->points.assign(xy, xy + 2 * count);
      break;
    case 3:
      s->type = 3;
      s->points.assign(xy, xy + 2 * count);
      // Rings are stored closed. A triangle given as three points gets its first point again at
      // the end, and count becomes 4; one already closed is kept as it is.
      if (xy[2 * count - 2] != xy[0] || xy[2 * count - 1] != xy[1]) {
        s->points.push_back(xy[0]);
        s->points.push_back(xy[1]);
      }
      break;
    case 4:
      if (count != 2) return nullptr;
      s->type = 5;
      s->points.assign(xy, xy + 4);
      break;
    default: return nullptr;
  }
  s->count = static_cast<int>(s->points.size() / 2);
  shape_bounds(*s);
  return s;
}

ShapeRef shape_copy(const LayerShape* s) {
  if (!s) return nullptr;
  return std::make_unique<LayerShape>(*s);
}

// Acts on type 3 only. A closed ring stays closed and keeps its starting point, since its first
// and last points are equal, and z and m move along with their vertices.
int shape_reverse(LayerShape& s) {
  if (s.type != 3 || s.points.empty()) return 0;
  const int n = s.count;
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    std::swap(s.points[2 * i], s.points[2 * j]);
    std::swap(s.points[2 * i + 1], s.points[2 * j + 1]);
    if (!s.z.empty()) std::swap(s.z[i], s.z[j]);
    if (!s.m.empty()) std::swap(s.m[i], s.m[j]);
  }
  return 0;
}

// Reverses each ring of a type 4 shape in place, keeping the rings in their order. The bounds need
// no update, because no new coordinates appear.
int shape_reorient_rings(LayerShape& s) {
  if (s.points.empty() || s.count < 1) return 0;
  if (s.type == 3) return shape_reverse(s);
  if (s.type != 4) return 0;
  const int n = s.count;
  const double* first = &s.points[0];
  // Rings after the first, found walking backwards: (start, end) indexes.
  std::vector<std::pair<int, int>> rings;
  int k = n - 1;
  // Each later ring is found from its last point by searching back for the equal point that starts
  // it. The walk ends at a point equal to the first of the shape, which closes the first ring.
  // With an outer ring at 0 to 4 and a hole at 5 to 9, it records (5, 9) and stops at k = 4.
  while (k > 0 && !same(&s.points[2 * k], first)) {
    const int end = k;
    int j = k - 1;
    while (j >= 0 && !same(&s.points[2 * j], &s.points[2 * end])) --j;
    if (j < 0) break;
    rings.push_back({j, end});
    k = j - 1;
  }
  if (rings.empty()) {
    const int t = s.type;
    // shape_reverse leaves type 4 alone, so the type is lent as 3 for the call and then put back.
    s.type = 3;
    shape_reverse(s);
    s.type = t;
    return 0;
  }
  const int head = k + 1;  // points of the first ring: 0 .. k
  std::vector<int> order;  // old index per new position
  order.reserve(static_cast<std::size_t>(n) + rings.size());
  for (int i = k; i >= 0; --i) order.push_back(i);
  // The rings were collected last to first, so reading them backwards restores their stored order.
  for (auto it = rings.rbegin(); it != rings.rend(); ++it) {
    for (int i = it->second; i >= it->first; --i) order.push_back(i);
    // Going back to the first point after each ring means the ring is reached and left along the
    // same line; these two edges cancel out in point_in_polygon. In the example above the order
    // becomes 4 3 2 1 0 9 8 7 6 5 0, one point more than before.
    order.push_back(0);
  }
  auto remap = [&](std::vector<double>& v, int width) {
    // Where z or m is present it must hold a value for each old point, as it is read through the
    // same indexes.
    if (v.empty()) return;
    std::vector<double> out;
    out.reserve(order.size() * static_cast<std::size_t>(width));
    for (int i : order)
      for (int w = 0; w < width; ++w) out.push_back(v[static_cast<std::size_t>(i) * width + w]);
    v.swap(out);
  };
  // The first point of the shape after reversal is the old first ring's
  // last point, which equals the old first point.
  remap(s.points, 2);
  remap(s.z, 1);
  remap(s.m, 1);
  s.count = static_cast<int>(order.size());
  s.outer_count = head;
  return 0;
}

// Corners (0,0) and (4,2) give (0,0), (0,2), (4,2), (4,0), (0,0). The fifth point closes the ring,
// so shape_make adds none.
ShapeRef box_polygon(const LayerShape& b) {
  if (b.points.size() < 4) return nullptr;
  const double x0 = b.points[0], y0 = b.points[1], x1 = b.points[2], y1 = b.points[3];
  const double xy[10] = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
  return shape_make(3, 5, xy);
}

namespace {

// The line of n points offset by d to the left of its direction by the
// feature library's generator (tolerance 0.001), with room for `room`
// points: as many as a corner split at every vertex needs, so that no
// part of the outline is cut off.
std::vector<double> offset_line(const double* xy, int n, double d, int room) {
  std::vector<double> out;
  if (n < 2) return out;
  out.resize(2 * static_cast<std::size_t>(room));
  std::vector<int> map(static_cast<std::size_t>(n));
  int nout = 0, status = 0;
  vm::OFFGEN(n, xy, -1.0, d, 0.001, out.data(), room, nout, map.data(), status);
  // The array was sized for the largest result, so it is cut to the points really produced; later
  // code takes the point count from its size.
  out.resize(2 * static_cast<std::size_t>(std::clamp(nout, 0, room)));
  return out;
}

}  // namespace

// Returns a polygon around a point, line or single-ring area, or null for other types and for
// results of fewer than three points. Lines are first made into a very thin polygon, so that one
// offset of a closed ring serves both lines and areas.
ShapeRef shape_buffer(const LayerShape* s, double distance, double weed) {
  if (!s || s->type == 4 || s->type == 5 || s->points.empty()) return nullptr;
  std::vector<double> ring;
  if (s->type == 1) {
    // A circle from the arc generator: 361 points from 0 to 2 pi.
    const double two_pi = 6.283185307179586;
    ring.reserve(722);
    for (int i = 0; i <= 360; ++i) {
      const double a = two_pi * i / 360.0;
      ring.push_back(s->points[0] + distance * std::cos(a));
      ring.push_back(s->points[1] + distance * std::sin(a));
    }
    // Rounding makes the sine of 2 pi slightly different from 0, so the last point is set to the
    // first. Otherwise shape_make, which compares exactly, would see an open ring and add a point.
    ring[720] = ring[0];
    ring[721] = ring[1];
    int n = 361;
    if (weed > 0) vm::DWEED(ring.data(), n, weed / 100.0);
    ring.resize(static_cast<std::size_t>(n) * 2);
  } else {
    std::vector<double> line(s->points.begin(),
                             s->points.begin() + 2 * std::min<std::size_t>(s->points.size() / 2, s->count));
    int n = static_cast<int>(line.size() / 2);
    // Only the first ring is buffered when outer_count is known; the points after it are dropped.
    if (s->type == 3 && s->outer_count > 0) n = std::min(n, s->outer_count);
    if (weed > 0 && n > 2) vm::DWEED(line.data(), n, s->type == 2 ? weed / 100.0 : weed);
    line.resize(static_cast<std::size_t>(n) * 2);
    std::vector<double> outline;
    if (s->type == 2) {
      // A strip 0.004 wide is made by offsetting the line to both sides.
      const auto plus = offset_line(line.data(), n, 0.002, 2 * n + 5);
      const auto minus = offset_line(line.data(), n, -0.002, 2 * n + 5);
      outline = plus;
      // The second side is added from its end back to its start, so that the outline runs round
      // the strip instead of crossing it. Stepping by two keeps x before y.
      for (std::size_t i = minus.size(); i >= 2; i -= 2) {
        outline.push_back(minus[i - 2]);
        outline.push_back(minus[i - 1]);
      }
      outline.push_back(outline[0]);
      outline.push_back(outline[1]);
    } else {
      outline = line;
    }
    // Outward is to the left of a clockwise ring and to the right of a
    // counterclockwise one: a positive distance grows the area either way.
    double area2 = 0;
    const int m = static_cast<int>(outline.size() / 2);
    // Sums twice the signed area, positive for a counterclockwise ring. The unit square (0,0),
    // (1,0), (1,1), (0,1), (0,0) gives 2, so the offset below is -distance, to the right and
    // outward.
    for (int i = 0; i + 1 < m; ++i)
      area2 += outline[2 * i] * outline[2 * i + 3] - outline[2 * i + 2] * outline[2 * i + 1];
    ring = offset_line(outline.data(), m, area2 >= 0 ? -distance : distance, 2 * m + 5);
  }
  if (ring.size() < 6) return nullptr;
  auto out = shape_make(3, static_cast<int>(ring.size() / 2), ring.data());
  if (out) {
    out->centre_x = (out->xmin + out->xmax) / 2;
    out->centre_y = (out->ymin + out->ymax) / 2;
  }
  return out;
}

int shape_points(const LayerShape& s, int capacity, int& type, int& count, double* xy) {
  // capacity is counted in points, so xy needs room for twice as many numbers. If it is too small
  // nothing is written; a null xy gives only type and count.
  if (capacity < s.count) return 1;
  type = s.type;
  count = s.count;
  if (s.count > 0 && xy) std::memcpy(xy, s.points.data(), sizeof(double) * 2 * static_cast<std::size_t>(s.count));
  return 0;
}

int shape_relate(const LayerShape* a, const LayerShape* b, int r, double d, int truth) {
  bool holds = false;
  if (r > 0 && a && b && !boxes_apart(*a, *b)) {
    // Without an area, code 6 is answered by shared points or crossings, so area_walk sees two
    // shapes without area only for codes 7 and 8.
    if (r == kEdgeTouchOrAreaIntersect && !is_area(*a) && !is_area(*b)) r = kCommonPointOrLineCross;
    holds = evaluate(*a, *b, r, d);
  }
  // The inversion also covers the cases never evaluated: with truth 0, a null shape, a code of 0
  // or bounds that lie apart give 1.
  if (truth == 0) holds = !holds;
  return holds ? 1 : 0;
}

namespace geom {

// Returns 0 for no meeting, 1 for a single point in i, and -1 for a shared stretch from i to i2. i
// is written only on a meeting and i2 only for -1, so callers must look at the result first.
int segment_cross(const double* p0, const double* p1, const double* q0, const double* q1, double tol, double* i,
                  double* i2) {
  // o1 and o2 tell on which side of p the ends of q lie, o3 and o4 on which side of q the ends of
  // p lie. Opposite signs in both pairs mean a proper crossing.
  const double o1 = cross(p0, p1, q0), o2 = cross(p0, p1, q1), o3 = cross(q0, q1, p0), o4 = cross(q0, q1, p1);
  auto put = [&](const double* a) {
    i[0] = a[0];
    i[1] = a[1];
  };
  if (tol <= 0 && o1 == 0 && o2 == 0) {
    // Collinear: the shared stretch, if any, along the longer axis.
    const int ax =
        std::fabs(p1[0] - p0[0]) + std::fabs(q1[0] - q0[0]) >= std::fabs(p1[1] - p0[1]) + std::fabs(q1[1] - q0[1]) ? 0
                                                                                                                   : 1;
    // Both segments are put in rising order along the chosen axis; the stretch runs from the
    // larger start to the smaller end. For (0,0)-(5,0) and (3,0)-(8,0) that is (3,0) to (5,0),
    // result -1. If they only meet end to end, both limits coincide and the result is 1.
    const double* pl = p0[ax] <= p1[ax] ? p0 : p1;
    const double* ph = p0[ax] <= p1[ax] ? p1 : p0;
    const double* ql = q0[ax] <= q1[ax] ? q0 : q1;
    const double* qh = q0[ax] <= q1[ax] ? q1 : q0;
    const double* lo = pl[ax] >= ql[ax] ? pl : ql;
    const double* hi = ph[ax] <= qh[ax] ? ph : qh;
    if (lo[ax] > hi[ax]) return 0;
    put(lo);
    if (lo[ax] == hi[ax] && lo[1 - ax] == hi[1 - ax]) return 1;
    i2[0] = hi[0];
    i2[1] = hi[1];
    return -1;
  }
  if (tol <= 0) {
    // Shared end points first, so that meetings at vertices are exact.
    for (const double* a : {p0, p1})
      for (const double* b : {q0, q1})
        if (same(a, b)) {
          put(a);
          return 1;
        }
    // A zero side value puts the end on the other segment's line, and the box test then limits it
    // to the segment itself. The end is copied rather than computed, which keeps it exact for
    // same().
    if (o1 == 0 && within_box(q0, p0, p1, 0)) return put(q0), 1;
    if (o2 == 0 && within_box(q1, p0, p1, 0)) return put(q1), 1;
    if (o3 == 0 && within_box(p0, q0, q1, 0)) return put(p0), 1;
    if (o4 == 0 && within_box(p1, q0, q1, 0)) return put(p1), 1;
    if (((o1 > 0) != (o2 > 0)) && o1 != 0 && o2 != 0 && ((o3 > 0) != (o4 > 0)) && o3 != 0 && o4 != 0) {
      // The side values are proportional to the distances from q, so t is the share of p before
      // the crossing. For (0,0)-(4,4) and (0,4)-(4,0), o3 = -16 and o4 = 16 give t = 0.5 and the
      // point (2,2).
      const double t = o3 / (o3 - o4);
      i[0] = p0[0] + t * (p1[0] - p0[0]);
      i[1] = p0[1] + t * (p1[1] - p0[1]);
      return 1;
    }
    return 0;
  }
  // With a tolerance: a proper crossing, else the ends within it of the
  // other segment; two such ends apart make a shared stretch.
  if (((o1 > 0) != (o2 > 0)) && o1 != 0 && o2 != 0 && ((o3 > 0) != (o4 > 0)) && o3 != 0 && o4 != 0) {
    const double t = o3 / (o3 - o4);
    i[0] = p0[0] + t * (p1[0] - p0[0]);
    i[1] = p0[1] + t * (p1[1] - p0[1]);
    return 1;
  }
  const double t2 = tol * tol;
  const double* near[4];
  int k = 0;
  // The ends of q come first, so i is one of them whenever one is near enough.
  for (const double* e : {q0, q1})
    if (seg_dist2(e, p0, p1) <= t2) near[k++] = e;
  for (const double* e : {p0, p1})
    if (seg_dist2(e, q0, q1) <= t2) near[k++] = e;
  if (k == 0) return 0;
  put(near[0]);
  for (int j = 1; j < k; ++j) {
    const double dx = near[j][0] - near[0][0], dy = near[j][1] - near[0][1];
    // Near ends closer together than the tolerance count as one meeting. With tolerance 0.1,
    // (0,0)-(10,0) and (2,0.05)-(6,0.05) have near ends 4 apart, so the result is -1.
    if (dx * dx + dy * dy > t2) {
      i2[0] = near[j][0];
      i2[1] = near[j][1];
      return -1;
    }
  }
  return 1;
}

// Counts the edges crossed by a ray towards larger x; an odd number means inside. An empty polygon
// gives 0.
int point_in_polygon(double x, double y, const double* xy, int n) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    // An edge counts only if exactly one end is above y. A vertex level with the point is thus not
    // counted twice, and horizontal or zero-length edges are skipped before the division by yj -
    // yi.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in ? 1 : 0;
}

}  // namespace geom
}  // namespace vp
