// A label point strictly inside a polygon boundary of arcs: the boundary's
// rings from the arc file, the ray test at vertices and along edges that lie
// on the ray, and the search that gets past an island covering the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "label_search.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"

namespace {

using plx::label_point;
using plx::polygon_boundary;

std::vector<label_point> ring(std::initializer_list<label_point> pts) { return pts; }

polygon_boundary square_with_island(double lo, double hi, double ilo, double ihi) {
  polygon_boundary b;
  b.outer.points = ring({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}});
  b.islands.push_back({ring({{ilo, ilo}, {ilo, ihi}, {ihi, ihi}, {ihi, ilo}, {ilo, ilo}})});
  return b;
}

TEST(LabelSearch, RayCrossingsAtVerticesAndAlongTheRay) {
  struct Case {
    const char* what;
    std::vector<label_point> ring;
    label_point p;
    int crossings;
  };
  const Case cases[] = {
      {"square, point inside", ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), {5, 5}, 1},
      {"square, point left of it", ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), {-5, 5}, 2},
      {"square, point right of it", ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), {15, 5}, 0},
      // The ray passes through the vertex (10, 5): one crossing there.
      {"diamond, through a vertex", ring({{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}}), {7, 5}, 1},
      // The ray only touches the top vertex (5, 10): it counts twice.
      {"triangle, touching its apex", ring({{0, 0}, {10, 0}, {5, 10}, {0, 0}}), {2, 10}, 2},
      // Boundary along the ray from (4, 5) to (8, 5), the ring going on
      // downwards: it passes through.
      {"step along the ray, passing", ring({{0, 0}, {8, 0}, {8, 5}, {4, 5}, {4, 10}, {0, 10}, {0, 0}}), {2, 5}, 1},
      // A wedge cut into the ring from the left ends at (5, 0) on the ray:
      // the boundary comes down through that tip, so it counts once, though
      // the line joining its neighbours meets the ray's line behind the
      // point. The point lies in the wedge, outside.
      {"wedge tip on the ray, passing",
       ring({{-10, 10}, {-10, 1}, {5, 0}, {-10, -1}, {-10, -10}, {20, -10}, {20, 10}, {-10, 10}}),
       {0, 0},
       2},
      // A notch whose floor lies on the ray, both sides going up: touches.
      {"notch on the ray, touching",
       ring({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 5}, {4, 5}, {4, 10}, {0, 10}, {0, 0}}),
       {2, 5},
       3},
      // The first segment meets the ray at the ring's first point, which the
      // closing segment meets again: counted once.
      {"diamond starting on the ray", ring({{0, 5}, {5, 0}, {10, 5}, {5, 10}, {0, 5}}), {-1, 5}, 2},
      // Repeated points are skipped.
      {"square with repeated vertices",
       ring({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}, {0, 0}}),
       {5, 5},
       1},
  };
  for (const Case& c : cases) {
    bool on = false;
    EXPECT_EQ(plx::ray_crossings(c.p.x, c.p.y, static_cast<int>(c.ring.size()), c.ring, &on), c.crossings) << c.what;
    EXPECT_FALSE(on) << c.what;
  }
}

TEST(LabelSearch, IslandsAndPointsOnTheBoundary) {
  const polygon_boundary b = square_with_island(0, 10, 4, 6);
  struct Case {
    label_point p;
    bool inside;
  };
  const Case cases[] = {
      {{2, 2}, true},
      {{5, 5}, false},
      {{8, 5}, true},
      {{11, 5}, false},
      {{-1, 5}, false},
      // On the outer ring (left and right edges, a corner) and on the island.
      {{0, 5}, false},
      {{10, 5}, false},
      {{10, 10}, false},
      {{4, 5}, false},
      {{6, 5}, false},
      {{5, 0}, false},
      {{5, 6}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(plx::point_in_boundary(c.p.x, c.p.y, b), c.inside) << c.p.x << " " << c.p.y;
}

TEST(LabelSearch, SegmentIntersections) {
  struct Case {
    const char* what;
    plx::label_segment s, t;
    bool meet;
    label_point at;
  };
  const Case cases[] = {
      {"crossing", {{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true, {5, 5}},
      {"apart", {{0, 0}, {1, 1}}, {{5, 0}, {6, 1}}, false, {}},
      {"shared end", {{0, 0}, {5, 5}}, {{5, 5}, {9, 0}}, true, {5, 5}},
      {"vertical through horizontal", {{3, -1}, {3, 1}}, {{0, 0}, {10, 0}}, true, {3, 0}},
      {"parallel", {{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, false, {}},
      {"collinear overlapping", {{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, true, {5, 0}},
      {"collinear apart", {{0, 0}, {4, 0}}, {{5, 0}, {15, 0}}, false, {}},
      {"point on a segment", {{2, 2}, {2, 2}}, {{0, 0}, {4, 4}}, true, {2, 2}},
      {"point off a segment", {{2, 3}, {2, 3}}, {{0, 0}, {4, 4}}, false, {}},
  };
  for (const Case& c : cases) {
    label_point at;
    EXPECT_EQ(plx::intersect_segments(c.s, c.t, at), c.meet) << c.what;
    if (c.meet) {
      EXPECT_DOUBLE_EQ(at.x, c.at.x) << c.what;
      EXPECT_DOUBLE_EQ(at.y, c.at.y) << c.what;
    }
  }
}

TEST(LabelSearch, FindsAPointBetweenTheOuterRingAndAnIslandOverTheCentre) {
  // The island covers the centre and the candidates beside the first
  // vertex: only the diagonal search reaches the band along the outer ring.
  const polygon_boundary b = square_with_island(0, 10, 1, 9);
  int status = -1;
  const label_point p = plx::find_label_point(b, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(plx::point_in_boundary(p.x, p.y, b)) << p.x << " " << p.y;
  EXPECT_TRUE(p.x > 9 || p.x < 1) << p.x;
  // The first candidate beside the first vertex wins where it is inside.
  const polygon_boundary wide = square_with_island(0, 10, 4, 6);
  const label_point q = plx::find_label_point(wide, status);
  EXPECT_EQ(status, 1);
  const double d = std::hypot(10.0, 10.0) / 10;
  EXPECT_DOUBLE_EQ(q.x, d);
  EXPECT_DOUBLE_EQ(q.y, d);
}

TEST(LabelSearch, NoInsideFoundAndDegenerateBoxes) {
  // An island as large as the outer ring leaves no inside: the centre with
  // status 0.
  const polygon_boundary filled = square_with_island(0, 10, 0, 10);
  int status = -1;
  label_point p = plx::find_label_point(filled, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(p.x, 5);
  EXPECT_DOUBLE_EQ(p.y, 5);
  // A box without height: the centre with status 1.
  polygon_boundary line;
  line.outer.points = ring({{0, 3}, {8, 3}, {0, 3}});
  p = plx::find_label_point(line, status);
  EXPECT_EQ(status, 1);
  EXPECT_DOUBLE_EQ(p.x, 4);
  EXPECT_DOUBLE_EQ(p.y, 3);
  // Without an outer ring the box comes from the islands.
  polygon_boundary islands_only;
  islands_only.islands.push_back({ring({{2, 2}, {4, 2}, {4, 6}, {2, 6}, {2, 2}})});
  const plx::label_box box = plx::boundary_extent(islands_only);
  EXPECT_EQ(box.xmin, 2);
  EXPECT_EQ(box.ymin, 2);
  EXPECT_EQ(box.xmax, 4);
  EXPECT_EQ(box.ymax, 6);
  EXPECT_FALSE(plx::in_box({2, 3}, box));
  EXPECT_TRUE(plx::in_box({3, 3}, box));
}

TEST(LabelSearch, LargeExtentsAreSearchedInBoundedTime) {
  // Projected coordinates: a band one unit wide along the outer ring lies
  // between the diagonal steps; the search ends without it.
  polygon_boundary b;
  b.outer.points = ring({{0, 0}, {1e7, 0}, {1e7, 1e7}, {0, 1e7}, {0, 0}});
  b.islands.push_back({ring({{1, 1}, {1, 1e7 - 1}, {1e7 - 1, 1e7 - 1}, {1e7 - 1, 1}, {1, 1}})});
  int status = -1;
  plx::find_label_point(b, status);
  EXPECT_EQ(status, 0);
}

TEST(LabelSearch, BoundaryFromTheArcFileAndALabelInside) {
  testkit::TempDir dir("plx-label-");
  std::string error;
  // An outer square of two arcs (one read backwards) and an island arc.
  ASSERT_TRUE(
      vmfix::build("workspace ws\ncoverage ws/c precision=double\n"
                   "  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 0, 10 10\n"
                   "  arc 2 from=1 to=2 left=0 right=0 : 0 0, 0 10, 10 10\n"
                   "  arc 3 from=3 to=3 left=0 right=0 : 1 1, 1 9, 9 9, 9 1, 1 1\n",
                   dir.path(), error))
      << error;
  const std::string cov = dir / "ws/c";
  const int ch = vm::arcopnC(cov.c_str(), 1, 1);
  ASSERT_GT(ch, 0);
  const std::vector<std::int32_t> arcs = {1, -2, 0, 3, 0, 7};
  vm::base::testing::MessageCapture cap;
  polygon_boundary b;
  plx::label_box box;
  int status = -1;
  const label_point p = plx::place_label(arcs, static_cast<int>(arcs.size()), ch, b, box, status);
  vm::arcclsC(ch);
  // Arc 7 does not exist: reported and left out, its island ring empty.
  EXPECT_TRUE(cap.contains(" create_polygon_boundary():Error reading arc # 7")) << cap.text();
  ASSERT_EQ(b.islands.size(), 2u);
  EXPECT_TRUE(b.islands[1].points.empty());
  // Arc 1 forward, then arc 2 from its last vertex to its first; the shared
  // node appears twice.
  const std::vector<std::pair<double, double>> want = {{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}};
  ASSERT_EQ(b.outer.points.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(b.outer.points[i].x, want[i].first) << i;
    EXPECT_EQ(b.outer.points[i].y, want[i].second) << i;
  }
  EXPECT_EQ(b.islands[0].points.size(), 5u);
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.xmax, 10);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(plx::point_in_boundary(p.x, p.y, b));
  EXPECT_FALSE(p.x > 1 && p.x < 9 && p.y > 1 && p.y < 9) << p.x << " " << p.y;
  plx::free_polygon_boundary(b);
  EXPECT_TRUE(b.outer.points.empty());
  EXPECT_TRUE(b.islands.empty());
}

}  // namespace
