/*
 * Checks how a TIN changes when points are inserted, sides are swapped or a whole point set is
 * triangulated, and how it answers z and section queries. The small cases write their records by
 * hand through tintest::make_tin, so triangle numbers, entry codes and flags can be compared
 * directly; the larger ones rely mainly on TIN_CheckTriangulation. Swap cases push a side on the
 * TIN's edge list, pop it, ask TIN_EdgeIsSwappable and then call TIN_SwapDiagonal. Section queries
 * are a sequence of calls on one TIN, from TIN_BeginSection to TIN_EndSection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "tin_fixture.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin_build.hpp"

namespace {

using namespace vok;
using tintest::entries;
using tintest::tri;
using A3 = std::array<int, 3>;

// The point becomes node 4 and cuts the triangle into three round it: record 1 is rewritten in
// place and records 2 and 3 are added.
TEST(TinInsert, PointInsideTheOnlyTriangleMakesThree) {
  TIN_Object* tin = tintest::make_tin({{0, 0, 1}, {0, 3, 1}, {3, 0, 1}}, {{1, 2, 3}}, {{0, 0, 0}});
  EXPECT_EQ(TIN_AddPoint(tin, TinPoint{1, 1, 5}), 4);
  EXPECT_EQ(tin->triangleCount, 3);
  EXPECT_EQ(tri(tin, 1), (A3{1, 2, 4}));
  EXPECT_EQ(tri(tin, 2), (A3{1, 4, 3}));
  EXPECT_EQ(tri(tin, 3), (A3{4, 2, 3}));
  // Neighbours must name each other. Side 1 of triangle 1 holds 5, which is side 2 of triangle 2,
  // and that side holds 1 in return. The zeros are the three sides of the old triangle, still on
  // the hull.
  EXPECT_EQ(entries(tin, 1), (A3{5, 0, 8}));
  EXPECT_EQ(entries(tin, 2), (A3{0, 1, 7}));
  EXPECT_EQ(entries(tin, 3), (A3{6, 3, 0}));
  EXPECT_EQ(tin->zMax, 5.0f);
  EXPECT_EQ(tin->dataTriangleCount, 3);
  EXPECT_TRUE(TIN_CheckTriangulation(tin).ok());
  // On a node: that node, and nothing changes.
  EXPECT_EQ(TIN_AddPoint(tin, TinPoint{0, 3, 9}), 2);
  EXPECT_EQ(tin->nodeCount, 4);
  EXPECT_EQ(tin->triangleCount, 3);
  EXPECT_EQ(entries(tin, 1), (A3{5, 0, 8}));
  TIN_CloseTin(tin);
}

// The node is inserted like others, but the limits keep the 1 and 3 that make_tin took from the
// corners.
TEST(TinInsert, NoDataPointLeavesTheZRangeAlone) {
  TIN_Object* tin = tintest::make_tin({{0, 0, 1}, {0, 3, 2}, {3, 0, 3}}, {{1, 2, 3}}, {{0, 0, 0}});
  TIN_AddPoint(tin, TinPoint{1, 1, kTinNoData});
  EXPECT_EQ(tin->zMin, 1.0f);
  EXPECT_EQ(tin->zMax, 3.0f);
  TIN_CloseTin(tin);
}

TEST(TinSwap, DiagonalIsReplacedAndNeighboursSeeTheNewCodes) {
  // ((0,0), (1,1), (1,0)) and ((1,1), (0,0), (0,1)) share side 2 of both.
  TIN_Object* tin =
      tintest::make_tin({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {2, 1, 4}}, {{0, 5, 0}, {0, 2, 0}});
  // The side is popped again before the swap, so the two records counted in the edge list
  // afterwards come from the swap itself.
  TIN_PushEdge(tin, 1, 2);
  auto e = TIN_PopEdge(tin);
  ASSERT_TRUE(TIN_EdgeIsSwappable(&*e));
  EXPECT_EQ(TIN_SwapDiagonal(&*e, true), 0);
  const TinCheck check = TIN_CheckTriangulation(tin);
  EXPECT_TRUE(check.clockwise && check.adjacency);
  // Sorting drops the node each record starts from, which the test leaves open, but still pins
  // which record holds which triangle.
  auto s1 = tri(tin, 1), s2 = tri(tin, 2);
  std::sort(s1.begin(), s1.end());
  std::sort(s2.begin(), s2.end());
  EXPECT_EQ(s1, (A3{1, 3, 4}));  // the new diagonal joins (1,0) and (0,1)
  EXPECT_EQ(s2, (A3{2, 3, 4}));
  EXPECT_EQ(tin->swapCount, 1);
  EXPECT_EQ(tin->edgeList.records.size(), 2u);  // the two outer sides opposite the apex
  // A quadrilateral that is not convex is left alone.
  TIN_Object* cave =
      tintest::make_tin({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {2, 3, 0}}, {{1, 2, 3}, {2, 1, 4}}, {{0, 5, 0}, {0, 2, 0}});
  // The line from node 3 at (1,0) to node 4 at (2,3) passes (1.33,1), to the right of node 2 at
  // (1,1). A swap would lay one triangle over the other, so it is refused with 1.
  TIN_PushEdge(cave, 1, 2);
  auto c = TIN_PopEdge(cave);
  TIN_EdgeIsSwappable(&*c);
  EXPECT_EQ(TIN_SwapDiagonal(&*c, true), 1);
  TIN_CloseTin(cave);
  TIN_CloseTin(tin);
}

// A border side keeps its place, and a point on it may be queued in pointList for later insertion
// instead. The return value is 0 here as well, so 0 alone does not show that a swap was made.
TEST(TinSwap, BorderSideOfTwoSubstantialTrianglesPutsOffASplitPoint) {
  struct Case {
    float zEnd1, zEnd2;
    int swapOption;
    bool pointPutOff;
  };
  // The first case interpolates z between the two ends, the second has an end without z, and the
  // third shows that swapOption 1 leaves the queue empty.
  const Case cases[] = {{1, 3, 0, true}, {kTinNoData, 3, 0, true}, {1, 3, 1, false}};
  for (const auto& c : cases) {
    // Twice-areas 1 and 2 across a soft breakline.
    TIN_Object* tin = tintest::make_tin({{0, 0, c.zEnd1}, {0, 1, 0}, {1, 1, c.zEnd2}, {1.5, -0.5, 0}},
                                        {{1, 2, 3}, {1, 3, 4}}, {{-5, 0, 0}, {0, -1, 0}});
    tin->swapOption = c.swapOption;
    TIN_PushEdge(tin, 1, 1);
    auto e = TIN_PopEdge(tin);
    ASSERT_TRUE(TIN_EdgeIsSwappable(&*e));
    ASSERT_TRUE(e->border);
    EXPECT_EQ(TIN_SwapDiagonal(&*e, true), 0);
    EXPECT_EQ(tri(tin, 1), (A3{1, 2, 3}));  // not swapped
    ASSERT_EQ(tin->pointList.size(), c.pointPutOff ? 1u : 0u);
    if (c.pointPutOff) {
      const TinPoint p = tin->pointList.back().point;
      EXPECT_DOUBLE_EQ(p.x, p.y);  // on the side
      // The side runs from (0,0) to (1,1), so p.x is the fraction travelled and f the weight of
      // node 1. A point at 0.25 has f = 0.75 and z = 3 * 0.25 + 1 * 0.75 = 1.5.
      const double f = 1 - p.x;
      if (c.zEnd1 == kTinNoData) {
        EXPECT_EQ(p.z, kTinNoData);
      } else {
        EXPECT_NEAR(p.z, 3 * (1 - f) + 1 * f, 1e-5);
      }
    }
    TIN_CloseTin(tin);
  }
}

// After the swap the breakline passes over node 2, along 1-2 and 2-3, instead of straight from 1
// to 3. It moves by no more than the triangle's height of 0.00005.
TEST(TinSwap, HardBreaklineIsReroutedRoundAFlatTriangle) {
  // Triangle 1 is nearly flat (twice-area 0.00005); its side to triangle 2 is hard.
  TIN_Object* tin = tintest::make_tin({{0, 0, 0}, {0.5, 0.00005, 0}, {1, 0, 0}, {0.5, -1, 0}}, {{1, 2, 3}, {1, 3, 4}},
                                      {{-5 - kHardOffset, 0, 0}, {0, -1 - kHardOffset, 0}});
  TIN_PushEdge(tin, 1, 1);
  auto e = TIN_PopEdge(tin);
  ASSERT_TRUE(TIN_EdgeIsSwappable(&*e));
  // Set by hand, so the swap sees a border side whatever the record held before.
  e->border = true;
  EXPECT_EQ(TIN_SwapDiagonal(&*e, true), 0);
  EXPECT_EQ(tin->swapCount, 1);
  // The hull sides of the flat triangle became hard borders; the new diagonal is plain.
  int hardBorders = 0, plain = 0;
  // A side between two triangles is stored once in each of them, so the single new diagonal adds 2
  // to plain, while a hull side is stored once.
  for (int t = 1; t <= 2; ++t)
    for (int v : entries(tin, t)) {
      hardBorders += v == kHardBorderMark;
      plain += v > 0;
    }
  EXPECT_EQ(hardBorders, 2);
  EXPECT_EQ(plain, 2);
  TIN_CloseTin(tin);
}

TEST(TinInsert, PointOnAHardSideKeepsBothHalvesHard) {
  TIN_Object* tin = tintest::make_tin({{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {1, 0, 4}}, {{1, 2, 3}, {1, 3, 4}},
                                      {{-5 - kHardOffset, 0, 0}, {0, -1 - kHardOffset, 0}});
  EXPECT_EQ(TIN_AddPoint(tin, TinPoint{0.5, 0.5, 2}), 5);
  EXPECT_EQ(tin->triangleCount, 4);
  // Node 5 halves the hard side, and each half is stored by the triangles on both sides of it: 4
  // hard entries. The new sides to nodes 2 and 4 give 4 plain ones. The other 4 of the 12 entries
  // belong to the outside of the square.
  int hard = 0, plain = 0;
  for (int t = 1; t <= 4; ++t)
    for (int v : entries(tin, t)) {
      // A hard side with a neighbour is stored as -code - kHardOffset, which puts it below
      // -kHardOffset. The second bound keeps values at the very bottom of the int range out of the
      // count.
      hard += v < -kHardOffset && v > -0x7FFFFFFF;
      plain += v > 0;
    }
  EXPECT_EQ(hard, 4);
  EXPECT_EQ(plain, 4);
  EXPECT_TRUE(TIN_CheckTriangulation(tin).ok());
  TIN_CloseTin(tin);
}

// From (0,-5) the bottom side of the hexagon and the two slanting sides next to it are visible, so
// 4 triangles become 7. The two bottom corners are no longer on the hull and the new node is,
// which leaves 6 - 2 + 1 = 5 hull nodes.
TEST(TinInsert, PointBeyondTheHullJoinsEverySideItSees) {
  std::vector<TinPoint> hex;
  for (int i = 0; i < 6; ++i) hex.push_back(TinPoint{std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 1});
  TIN_Object* tin = TIN_BuildFromPoints(hex);
  ASSERT_EQ(tin->triangleCount, 4);
  EXPECT_EQ(TIN_AddPoint(tin, TinPoint{0, -5, 1}), 7);
  EXPECT_EQ(tin->triangleCount, 7);
  EXPECT_EQ(tin->dataTriangleCount, 7);
  EXPECT_EQ(tin->box[1], -5);
  const TinCheck check = TIN_CheckTriangulation(tin);
  EXPECT_TRUE(check.ok());
  EXPECT_EQ(check.hull, 5);
  TIN_CloseTin(tin);
}

TEST(TinInsert, BorderFormOfAHullSideDecidesWhetherTheNewTriangleIsActive) {
  struct Case {
    std::int32_t border;
    bool active;
    std::int32_t tSide, t1Side;
  };
  // The new triangle 2 meets side 3 of triangle 1 with its own side 1, so the codes are 4 and 3.
  // They are negated across a soft border, and also lowered by kHardOffset across a hard one. Of
  // these forms only kSoftBorder leaves the new triangle masked and extendFlag clear.
  const Case cases[] = {
      {kSoftBorder, false, -4, -3},
      {kSoftBorderMark, true, -4, -3},
      {kHardBorderMark, true, -4 - kHardOffset, -3 - kHardOffset},
      {0, true, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.border);
    TIN_Object* tin = tintest::make_tin({{0, 0, 1}, {0, 1, 1}, {1, 0, 1}}, {{1, 2, 3}}, {{0, 0, c.border}});
    TIN_AddPoint(tin, TinPoint{2, 2, 1});  // beyond the long side only, outside its circle
    EXPECT_EQ(tin->triangleCount, 2);
    EXPECT_EQ(TIN_Unmasked(tin, 2), c.active);
    EXPECT_EQ(tin->extendFlag, c.active);
    EXPECT_EQ(entries(tin, 1)[2], c.tSide);
    EXPECT_EQ(entries(tin, 2)[0], c.t1Side);
    TIN_CloseTin(tin);
  }
}

// The pending list works as a stack: (1,2) is pushed last and becomes node 4, while (1,1) is
// pushed first and becomes node 6.
TEST(TinInsert, PendingPointsAreInsertedLastFirst) {
  TIN_Object* tin = tintest::make_tin({{0, 0, 1}, {0, 10, 1}, {10, 0, 1}}, {{1, 2, 3}}, {{0, 0, 0}});
  TIN_PushPoint(tin, TinPoint{1, 1, 1});
  TIN_PushPoint(tin, TinPoint{2, 1, 1});
  TIN_PushPoint(tin, TinPoint{1, 2, 1});
  // The first insertion restores the triangulation and takes the others.
  EXPECT_EQ(TIN_InsertPendingPoints(tin), 1);
  EXPECT_EQ(tin->nodeCount, 6);
  EXPECT_TRUE(tin->pointList.empty());
  double xy[2];
  TIN_GetNodeXY(tin, 4, xy);
  EXPECT_EQ(xy[0], 1);
  EXPECT_EQ(xy[1], 2);
  TIN_GetNodeXY(tin, 6, xy);
  EXPECT_EQ(xy[0], 1);
  EXPECT_EQ(xy[1], 1);
  TIN_CloseTin(tin);
}

// These inputs are full of ties. The four corners of a grid cell lie on one circle, as do the 64
// ring points up to rounding, and whole rows of the grid are colinear, so the orientation and
// circle tests often work at or near zero.
TEST(TinBuild, GridsCirclesAndDuplicatesKeepEveryProperty) {
  std::vector<std::vector<TinPoint>> sets;
  std::vector<TinPoint> grid;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 30; ++j) grid.push_back(TinPoint{double(i), double(j), 0});
  sets.push_back(grid);
  std::vector<TinPoint> shuffled = grid;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  sets.push_back(shuffled);
  std::vector<TinPoint> circle{{0, 0, 0}};
  for (int i = 0; i < 64; ++i)
    circle.push_back(TinPoint{100 * std::cos(i * M_PI / 32), 100 * std::sin(i * M_PI / 32), 0});
  sets.push_back(circle);
  std::vector<TinPoint> dups;
  std::mt19937_64 rng(3);
  // Both bounds are included, so there are 21 * 21 = 441 possible places and at least 2559 of the
  // 3000 points repeat an earlier one.
  std::uniform_int_distribution<int> u(0, 20);
  for (int i = 0; i < 3000; ++i) dups.push_back(TinPoint{double(u(rng)), double(u(rng)), 0});
  sets.push_back(dups);
  for (std::size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE(s);
    TIN_Object* tin = TIN_BuildFromPoints(sets[s]);
    const TinCheck check = TIN_CheckTriangulation(tin);
    EXPECT_TRUE(check.clockwise);
    EXPECT_TRUE(check.adjacency);
    EXPECT_TRUE(check.delaunay);
    // In a full triangulation, triangles = 2 * nodes - 2 - hull. The 40 by 30 grid has 1200 nodes
    // with 136 on the hull, which gives 2262, two for each of its 39 * 29 cells.
    EXPECT_TRUE(check.count) << check.triangles << " " << check.nodes << " " << check.hull;
    for (const auto& f : check.faults) ADD_FAILURE() << f;
    TIN_CloseTin(tin);
  }
}

// Random points in general position, with the points of `copies` repeated
// at the end (each the given number of times).
std::vector<TinPoint> random_with_copies(int n, unsigned seed, std::initializer_list<std::pair<int, int>> copies) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-50, 150);
  std::vector<TinPoint> p;
  // The z values are whole numbers from 0 to 96, which a float holds exactly, so tests can compare
  // them without a tolerance.
  for (int i = 0; i < n; ++i) p.push_back(TinPoint{u(rng), u(rng), static_cast<float>(i % 97)});
  // The index counts from 0, so {2999, 2} repeats the last of 3000 points twice. Appending an
  // element of the vector to itself is allowed, even when the vector has to grow.
  for (auto [i, times] : copies)
    for (int k = 0; k < times; ++k) p.push_back(p[static_cast<std::size_t>(i)]);
  return p;
}

TEST(TinBuild, SpatialOrderGivesTheTrianglesAndCountsOfFileOrder) {
  // Below and above the size at which the box index is built; exact copies
  // of a point keep the first of them as the node.
  // Points by x: nearly every one lies beyond the hull of those before it
  // and makes a fan of triangles.
  std::vector<TinPoint> by_x = random_with_copies(4000, 24, {});
  std::sort(by_x.begin(), by_x.end(), [](const TinPoint& a, const TinPoint& b) { return a.x < b.x; });
  const std::vector<TinPoint> sets[] = {random_with_copies(500, 21, {}),
                                        random_with_copies(3000, 22, {{0, 1}, {17, 3}, {2999, 2}}),
                                        random_with_copies(5, 23, {{4, 1}}), by_x};
  for (const auto& pts : sets) {
    SCOPED_TRACE(pts.size());
    TinBuildSettings file;
    file.order = TinBuildOrder::File;
    TIN_Object* a = TIN_BuildFromPoints(pts, file);
    TIN_Object* b = TIN_BuildFromPoints(pts);
    // Triangle numbers may depend on the order of insertion, so the triangles are compared as
    // sets. Points in general position have just one Delaunay triangulation, which is why both
    // builds must agree.
    EXPECT_EQ(TIN_TriangleSet(b), TIN_TriangleSet(a));
    EXPECT_EQ(b->nodeCount, a->nodeCount);
    EXPECT_EQ(b->triangleCount, a->triangleCount);
    EXPECT_EQ(b->dataNodeCount, a->dataNodeCount);
    EXPECT_EQ(b->dataTriangleCount, a->dataTriangleCount);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(b->box[k], a->box[k]);
    EXPECT_EQ(b->zMin, a->zMin);
    EXPECT_EQ(b->zMax, a->zMax);
    EXPECT_EQ(b->battery != nullptr, a->battery != nullptr);
    // The nodes are the points in their own numbering.
    for (int i = 1; i <= b->nodeCount; ++i) {
      double xy[2];
      float z;
      TIN_GetNodeXY(b, i, xy);
      TIN_GetNodeZ(b, i, &z);
      // Nodes count from 1 and points from 0. The copies stand at the end and add no node, so node
      // i is still point i - 1; the 3006 points with 6 copies give 3000 nodes.
      const TinPoint& p = pts[static_cast<std::size_t>(i - 1)];
      ASSERT_EQ(xy[0], p.x);
      ASSERT_EQ(xy[1], p.y);
      ASSERT_EQ(z, p.z);
    }
    EXPECT_TRUE(TIN_CheckTriangulation(b).ok());
    TIN_CloseTin(a);
    TIN_CloseTin(b);
  }
}

TEST(TinBuild, TinBuiltInEitherOrderLocatesAndTakesMorePoints) {
  for (const auto& [n, order] : {std::pair{300, TinBuildOrder::Spatial}, std::pair{4000, TinBuildOrder::Spatial},
                                 std::pair{300, TinBuildOrder::File}, std::pair{4000, TinBuildOrder::File}}) {
    SCOPED_TRACE(n);
    SCOPED_TRACE(order == TinBuildOrder::File ? "file order" : "spatial order");
    const auto pts = random_with_copies(n, 31, {});
    TinBuildSettings settings;
    settings.order = order;
    TIN_Object* tin = TIN_BuildFromPoints(pts, settings);
    {
      // Where the build left the cursor: the node found there is the point's.
      const double at[2] = {tin->defaultCursor->point[0], tin->defaultCursor->point[1]};
      TinCursor* c = TIN_LocateCursor(tin, at);
      ASSERT_NE(c->vertexHit, 0);
      // A nonzero vertexHit of 1, 2 or 3 picks the corner of the cursor's triangle that the point
      // coincides with.
      const int node = c->vertexHit == 1 ? c->node1 : c->vertexHit == 2 ? c->node2 : c->node3;
      double xy[2];
      TIN_GetNodeXY(tin, node, xy);
      EXPECT_EQ(xy[0], at[0]);
      EXPECT_EQ(xy[1], at[1]);
    }
    // Every point is found on its own node, by the default cursor or the box index.
    for (int i = 1; i <= n; i += 7) {
      const double xy[2] = {pts[static_cast<std::size_t>(i - 1)].x, pts[static_cast<std::size_t>(i - 1)].y};
      TinCursor* c = TIN_LocateCursor(tin, xy);
      ASSERT_NE(c->vertexHit, 0) << i;
      const int node = c->vertexHit == 1 ? c->node1 : c->vertexHit == 2 ? c->node2 : c->node3;
      ASSERT_EQ(node, i);
      float z = 0;
      TIN_GetNodeZ(tin, node, &z);
      // On a node the height must be the node's own z exactly, with no rounding from
      // interpolation.
      ASSERT_EQ(TIN_CursorZ(c), z);
    }
    std::mt19937_64 rng(32);
    // The range is wider than the -50 to 150 of the built points, so insertions can fall beyond
    // the hull as well as inside it. The count n + 200 holds only if each point becomes a new
    // node.
    std::uniform_real_distribution<double> u(-80, 180);
    for (int k = 0; k < 200; ++k) TIN_AddPoint(tin, TinPoint{u(rng), u(rng), 1});
    EXPECT_EQ(tin->nodeCount, n + 200);
    const TinCheck check = TIN_CheckTriangulation(tin);
    EXPECT_TRUE(check.ok());
    EXPECT_EQ(check.nodes, n + 200);
    TIN_CloseTin(tin);
  }
}

TEST(TinBuild, ColinearPointsEndTheProgram) {
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  // The last point repeats the second, so a copy must not be taken for a point off the line.
  const std::vector<TinPoint> line{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {1, 1, 0}};
  EXPECT_THROW(TIN_BuildFromPoints(line), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Cannot create Tin: All points are colinear.")) << cap.text();
}

// One record of a section. In the cases below kind is 0 inside a triangle or off the TIN, 1 on a
// crossed side and 2 on a node.
struct Rec {
  int surface, inside, kind;
  TinPoint p;
};
// Runs a complete section and collects its records until TIN_NextSectionPoint returns a negative
// value. count receives what the last TIN_AddSectionPoint returned, which is negative when the
// line ends off the TIN.
std::vector<Rec> section(TIN_Object* tin, std::initializer_list<std::array<double, 2>> pts, int* count = nullptr) {
  TIN_BeginSection(tin);
  int n = 0;
  for (const auto& p : pts) n = TIN_AddSectionPoint(tin, p.data());
  if (count) *count = n;
  std::vector<Rec> out;
  Rec r;
  while (TIN_NextSectionPoint(tin, &r.surface, &r.inside, &r.kind, &r.p) >= 0) out.push_back(r);
  TIN_EndSection(tin);
  return out;
}

TEST(TinSection, PointsWhereALineMeetsTheTin) {
  TIN_Object* tin = tintest::square();  // z = 1, 2, 3, 4 at the corners
  // Triangle 1 lies in the plane z = 1 + x + y, so (0.25,0.75) gives 2. Triangle 2 lies in z = 1 +
  // 3x - y, so (0.75,0.25) gives 3.
  auto one = section(tin, {{0.25, 0.75}});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].surface, -1);
  EXPECT_EQ(one[0].kind, 0);
  EXPECT_NEAR(one[0].p.z, 2.0, 1e-6);

  auto across = section(tin, {{0.25, 0.75}, {0.75, 0.25}});
  ASSERT_EQ(across.size(), 3u);
  EXPECT_EQ(across[1].kind, 1);
  EXPECT_NEAR(across[1].p.x, 0.5, 1e-12);
  EXPECT_NEAR(across[1].p.z, 2.0, 1e-6);  // halfway between z 1 and 3
  EXPECT_NEAR(across[2].p.z, 3.0, 1e-6);

  int count = 0;
  auto out = section(tin, {{0.25, 0.75}, {0.25, 2}}, &count);
  EXPECT_LT(count, 0);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.back().surface, 0);
  EXPECT_EQ(out.back().inside, 0);
  EXPECT_NEAR(out[out.size() - 2].p.y, 1.0, 1e-9);  // the hull crossing

  // The line x = 2 never touches the square, so just its two end points come back.
  auto beside = section(tin, {{2, -1}, {2, 2}});
  ASSERT_EQ(beside.size(), 2u);
  EXPECT_EQ(beside[1].surface, 0);
  EXPECT_EQ(beside[1].inside, 0);
  EXPECT_EQ(beside[1].kind, 0);

  // The line enters at x = 0, crosses the diagonal at x = 0.25 and leaves at x = 1, between two
  // end points that are outside.
  auto through = section(tin, {{-1, 0.25}, {2, 0.25}});
  ASSERT_GE(through.size(), 4u);
  EXPECT_NEAR(through[1].p.x, 0.0, 1e-9);  // entry on the hull
  EXPECT_EQ(through[1].inside, 1);

  auto node = section(tin, {{1, 1}});
  ASSERT_EQ(node.size(), 1u);
  EXPECT_EQ(node[0].kind, 2);
  TIN_CloseTin(tin);
}

TEST(TinSection, PointZTakesTheSideValueBesideANodeWithoutZ) {
  TIN_Object* tin = tintest::square();
  const float nd = kTinNoData;
  TIN_PutNodeZ(tin, 2, &nd);            // node 2 of triangle 1 has no z
  const double onSide[2] = {0.5, 0.5};  // on the side of nodes 1 and 3
  EXPECT_NEAR(TIN_PointZ(tin, onSide), 2.0, 1e-6);
  // The weights of nodes 1, 2 and 3 are 0.2, 0.7 and 0.1 here, so the missing z matters. At
  // (0.5,0.5) they are 0.5, 0 and 0.5, and node 2 drops out.
  const double inside[2] = {0.1, 0.8};
  EXPECT_EQ(TIN_PointZ(tin, inside), nd);
  TIN_CloseTin(tin);
}

}  // namespace

namespace {

// The header's data-node count must name some of the TIN's nodes: the
// check fails on one outside 1..n.
TEST(TinCheck, DataNodeCountsOutsideTheNodesFail) {
  const std::vector<TinPoint> points{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {5, 5, 5}, {3, 7, 2}};
  TIN_Object* tin = TIN_BuildFromPoints(points);
  ASSERT_NE(tin, nullptr);
  const int n = tin->nodeCount;
  ASSERT_GT(n, 3);
  EXPECT_TRUE(TIN_CheckTriangulation(tin).ok());
  struct Case {
    int data;
    bool ok;
  };
  // The TIN passed the whole check above and only dataNodeCount changes between cases, so ok() can
  // turn false only through data_nodes. Both ends of the range, 1 and n, are accepted.
  for (const Case c : {Case{-1, false}, Case{0, false}, Case{100, false}, Case{2147483647, false}, Case{1, true},
                       Case{n, true}, Case{n + 1, false}}) {
    SCOPED_TRACE(c.data);
    tin->dataNodeCount = c.data;
    const TinCheck r = TIN_CheckTriangulation(tin);
    EXPECT_EQ(r.data_nodes, c.ok);
    EXPECT_EQ(r.ok(), c.ok);
  }
  TIN_CloseTin(tin);
}

}  // namespace
