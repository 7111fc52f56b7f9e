// Breakline insertion: flag words, side codes, the pieces of a segment and
// the z of the points added on it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tin_fixture.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin_breakline.hpp"
#include "voklib/tin_build.hpp"
#include "voklib/tin_handles.hpp"

namespace {

using namespace vok;
using tintest::entries;
using A3 = std::array<int, 3>;

constexpr std::int32_t H = kHardOffset;

TEST(TinBreakline, FlagWordsFollowTheType) {
  struct Case {
    int type, hard;
    std::uint32_t flags;
  };
  const Case cases[] = {{0, 0, 0x04},   {1, 0, 0x00},   {2, 0, 0x14},   {3, 0, 0x24},   {4, 0, 0x08},
                        {127, 0, 0x01}, {128, 0, 0x15}, {129, 0, 0x25}, {130, 1, 0x0B}, {131, 0, 0x09},
                        {5, 0, 0x00},   {1, 1, 0x02},   {1, 3, 0x02}};
  for (const auto& c : cases) {
    const TinLineKind k = TIN_LineKindOf(c.type, c.hard);
    EXPECT_EQ(k.type, c.type);
    EXPECT_EQ(k.flags, c.flags) << c.type << " hard " << c.hard;
  }
}

// A segment along the square's diagonal only marks it, in both triangles;
// a soft line along a hard side makes it soft; along the hull the type
// chooses the border form.
TEST(TinBreakline, SegmentsAlongSidesOnlyMarkThem) {
  for (const int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    TIN_Object* tin = tintest::square();
    tin->swapOption = swap;
    TIN_AddLineBetweenNodes(tin, TIN_LineKindOf(1, 0), 1, 3);
    EXPECT_EQ(tin->nodeCount, 4);
    EXPECT_EQ(entries(tin, 1)[0], -5 - H);
    EXPECT_EQ(entries(tin, 2)[1], -1 - H);
    TIN_AddLineBetweenNodes(tin, TIN_LineKindOf(127, 0), 3, 1);
    EXPECT_EQ(entries(tin, 1)[0], -5);
    EXPECT_EQ(entries(tin, 2)[1], -1);
    TIN_CloseTin(tin);
  }
  struct Border {
    int type;
    std::int32_t code;
  };
  const Border borders[] = {
      {1, kHardBorderMark},   {2, kHardBorder}, {3, kHardBorderMark}, {127, kSoftBorderMark}, {128, kSoftBorder},
      {130, kSoftBorderMark}, {77, 0}};
  for (const auto& b : borders) {
    TIN_Object* tin = tintest::square();
    TIN_AddLineBetweenNodes(tin, TIN_LineKindOf(b.type, 0), 2, 1);  // the hull side x = 0
    EXPECT_EQ(entries(tin, 1)[1], b.code) << b.type;
    TIN_CloseTin(tin);
  }
  // Along a hull side that already is a hard breakline: bits 4 and 5.
  struct Again {
    int first, second;
    std::int32_t code;
  };
  const Again again[] = {{1, 128, kSoftBorder},     {1, 127, kSoftBorderMark}, {1, 2, kHardBorder},
                         {2, 129, kSoftBorderMark}, {2, 127, kSoftBorder},     {2, 1, kHardBorder}};
  for (const auto& a : again) {
    TIN_Object* tin = tintest::square();
    TIN_AddLineBetweenNodes(tin, TIN_LineKindOf(a.first, 0), 2, 1);
    TIN_AddLineBetweenNodes(tin, TIN_LineKindOf(a.second, 0), 1, 2);
    EXPECT_EQ(entries(tin, 1)[1], a.code) << a.first << " then " << a.second;
    TIN_CloseTin(tin);
  }
}

// Ends that fall on nodes within the walk's tolerance join those nodes; the
// walk toward the given end arrives at its node, and only the side between
// them is marked.
TEST(TinBreakline, EndsWithinTheToleranceOfNodesEndAtThoseNodes) {
  for (const int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    TIN_Object* tin = tintest::square();
    tin->swapOption = swap;
    int a = 0, b = 0;
    TIN_AddLine(tin, TinPoint{5e-10, 5e-10, 1}, TinPoint{1 - 5e-10, 1 - 5e-10, 3}, TIN_LineKindOf(1, 0), &a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(tin->nodeCount, 4);
    EXPECT_EQ(entries(tin, 1)[0], -5 - H);
    EXPECT_EQ(entries(tin, 2)[1], -1 - H);
    TIN_CloseTin(tin);
  }
}

TEST(TinBreakline, SegmentWithCoincidentEndsAddsOneNode) {
  TIN_Object* tin = tintest::square();
  int a = 0, b = 0;
  TIN_AddLine(tin, TinPoint{0.25, 0.5, 7}, TinPoint{0.25, 0.5, 7}, TIN_LineKindOf(1, 0), &a, &b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(tin->nodeCount, 5);
  for (int t = 1; t <= tin->triangleCount; ++t) {
    for (const int e : entries(tin, t)) EXPECT_GE(e, 0) << "no side is marked";
  }
  TIN_CloseTin(tin);
}

// Across the square's diagonal in densifying mode: the circle through the
// start and the diagonal's ends meets the segment at its end (parameter 1),
// so the first point goes at 0.75.
TEST(TinBreakline, DensifyingPlacesTheFirstPointByTheCircle) {
  TIN_Object* tin = tintest::square();
  TIN_AddLineBetweenNodes(tin, TIN_LineKindOf(1, 0), 2, 4);
  ASSERT_GE(tin->nodeCount, 5);
  double xy[2];
  TIN_GetNodeXY(tin, 5, xy);
  EXPECT_DOUBLE_EQ(xy[0], 0.75);
  EXPECT_DOUBLE_EQ(xy[1], 0.25);
  float z;
  TIN_GetNodeZ(tin, 5, &z);
  EXPECT_FLOAT_EQ(z, 2 + 0.75f * 2) << "the segment's z from node 2 (z 2) to node 4 (z 4)";
  EXPECT_TRUE(TIN_CheckTriangulation(tin).ok());

  // The circle parameter itself: the circle through S, S + a and S + b.
  TIN_SetLineSegment(TinPoint{0, 0, 0}, TinPoint{10, 0, 0}, TinLineKind{});
  EXPECT_DOUBLE_EQ(TIN_CircleCrossParam(Vec2{1, 1}, Vec2{1, -1}), 0.2);
  bool fa = false, fb = false;
  TIN_PickOnSegment(Vec2{4, 0}, Vec2{6, 1e-9}, fa, fb);
  EXPECT_FALSE(fa) << "both lie on the segment: the one with the larger cosine counts";
  EXPECT_TRUE(fb);
  TIN_PickOnSegment(Vec2{4, 1}, Vec2{12, 0}, fa, fb);
  EXPECT_FALSE(fa);
  EXPECT_FALSE(fb) << "beyond the end";
  TIN_CloseTin(tin);
}

// A TIN with a row of nodes on y = 0 among random others.
TIN_Object* row_tin(int seed) {
  std::vector<TinPoint> p = {{0, 0, 1}, {3, 0, 1}, {7, 0, 1}, {10, 0, 1}};
  std::mt19937_64 rng(static_cast<unsigned>(seed));
  std::uniform_real_distribution<double> u(-10, 20);
  for (int i = 0; i < 200; ++i) {
    const double x = u(rng), y = u(rng);
    if (std::fabs(y) > 0.5) p.push_back(TinPoint{x, y, static_cast<float>(x + y)});
  }
  return TIN_BuildFromPoints(p, TinBuildSettings{.indexAfter = 2000, .nodesPerCell = 4, .order = TinBuildOrder::File});
}

TEST(TinBreakline, NodesOnTheSegmentEndItsPieces) {
  for (const int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    TIN_Object* tin = row_tin(3);
    tin->swapOption = swap;
    const int before = tin->nodeCount;
    TIN_AddLineBetweenNodes(tin, TIN_LineKindOf(1, 0), 1, 4);
    int marked = 0;
    bool only_on_row = true;
    for (int t = 1; t <= tin->triangleCount; ++t) {
      std::int32_t n[3], e[3];
      TIN_GetTriangle(tin, t, n);
      TIN_GetEdges(tin, t, e);
      for (int k = 1; k <= 3; ++k) {
        if (e[k - 1] >= 0) continue;
        ++marked;
        double a[2], b[2];
        TIN_GetNodeXY(tin, n[k - 1], a);
        TIN_GetNodeXY(tin, n[TIN_PrevSide(k) - 1], b);
        only_on_row = only_on_row && a[1] == 0 && b[1] == 0;
      }
    }
    EXPECT_TRUE(only_on_row);
    if (swap) {
      EXPECT_EQ(tin->nodeCount, before) << "the nodes on the row end the pieces";
      EXPECT_EQ(marked, 6) << "three sides, each seen from both triangles";
    } else {
      EXPECT_GE(marked, 6);
    }
    EXPECT_TRUE(TIN_CheckTriangulation(tin).ok());
    TIN_CloseTin(tin);
  }
}

// Constant z (type 4): every node the segment reaches, and every point it
// adds, ends with the z of its start. Without z at one end, the points added
// take the surface z (densifying) or the crossed side's z (swapping).
TEST(TinBreakline, ZOfNodesAndPointsOnTheSegment) {
  auto on_row = [](TIN_Object* tin, auto check) {
    for (int i = 1; i <= tin->nodeCount; ++i) {
      double xy[2];
      float z;
      TIN_GetNodeXY(tin, i, xy);
      TIN_GetNodeZ(tin, i, &z);
      if (std::fabs(xy[1] - 0.25) < 1e-12 && xy[0] >= -1 && xy[0] <= 11) check(i, xy[0], z);
    }
  };
  for (const int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    TIN_Object* tin = row_tin(5);
    tin->swapOption = swap;
    // A second segment crossing a hard one makes swapping mode add a point too.
    TIN_AddLine(tin, TinPoint{5, -5, 2}, TinPoint{5, 5, 2}, TIN_LineKindOf(1, 0), nullptr, nullptr);
    TIN_AddLine(tin, TinPoint{-1, 0.25, 9}, TinPoint{11, 0.25, 30}, TIN_LineKindOf(4, 0), nullptr, nullptr);
    int seen = 0;
    on_row(tin, [&](int, double, float z) {
      ++seen;
      EXPECT_EQ(z, 9.0f);
    });
    EXPECT_GE(seen, 3);
    TIN_CloseTin(tin);
  }
  for (const int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    TIN_Object* tin = row_tin(5);
    tin->swapOption = swap;
    TIN_AddLine(tin, TinPoint{5, -5, 2}, TinPoint{5, 5, 2}, TIN_LineKindOf(1, 0), nullptr, nullptr);
    // The same TIN with the line's two ends only: the surface that the
    // first point added on the line takes its z from.
    TIN_Object* plain = row_tin(5);
    plain->swapOption = swap;
    TIN_AddLine(plain, TinPoint{5, -5, 2}, TinPoint{5, 5, 2}, TIN_LineKindOf(1, 0), nullptr, nullptr);
    TIN_AddPoint(plain, TinPoint{11, 0.25, 30});
    TIN_AddPoint(plain, TinPoint{-1, 0.25, kTinNoData});
    const int first = plain->nodeCount + 1;
    TIN_AddLine(tin, TinPoint{-1, 0.25, kTinNoData}, TinPoint{11, 0.25, 30}, TIN_LineKindOf(1, 0), nullptr, nullptr);
    int added = 0;
    on_row(tin, [&](int node, double x, float z) {
      if (x == -1 || x == 11) return;
      ++added;
      EXPECT_NE(z, kTinNoData) << x;
      if (node != first) return;
      const double p[2] = {x, 0.25};
      const float expected = TIN_PointZ(plain, p);
      EXPECT_NEAR(z, expected, 1e-4 * (1 + std::fabs(expected))) << x;
    });
    EXPECT_GE(added, 1);
    TIN_CloseTin(plain);
    TIN_CloseTin(tin);
  }
}

// A queue holding a side that cannot be swapped twice at its front: the pass
// stalls and leaves the rest of the queue.
TEST(TinBreakline, RecoverySegmentStallsOnADuplicateUnswappableSide) {
  // Two triangles over the side (0,0)-(2,0) whose quadrilateral is not convex.
  TIN_Object* tin =
      TIN_BuildFromPoints(std::vector<TinPoint>{{0, 0, 1}, {2, 0, 1}, {1, 1, 1}, {3, -0.1, 1}, {5, 5, 1}});
  int t0 = 0, k0 = 0;
  for (int t = 1; t <= tin->triangleCount && t0 == 0; ++t) {
    for (int k = 1; k <= 3 && t0 == 0; ++k) {
      TIN_EdgeCursor e;
      e.owner = tin;
      e.triangle = t;
      e.side = k;
      if (TIN_LoadEdgeCursor(&e) == 0 && e.neighbour != 0 && !TIN_EdgeIsSwappable(&e)) {
        t0 = t;
        k0 = k;
      }
    }
  }
  ASSERT_NE(t0, 0) << "no side that cannot be swapped";
  TIN_SetLineSegment(TinPoint{0, 0, 0}, TinPoint{1, 1, 0}, TinLineKind{});
  TIN_PushEdge(tin, t0, k0);
  TIN_PushEdge(tin, t0, k0);
  TIN_PushEdge(tin, 1, 1);
  EXPECT_EQ(TIN_RecoverSegment(tin), 1);
  ASSERT_EQ(tin->edgeList.records.size(), 1u);
  EXPECT_EQ(tin->edgeList.records.front().triangle, 1);
  tin->edgeList.records.clear();
  EXPECT_EQ(TIN_RecoverSegment(tin), 0) << "an empty list";
  TIN_CloseTin(tin);
}

TEST(TinBreakline, RoutineInterfaceWorksOnTheCurrentTin) {
  int handle = 0, st = 0;
  OpenScratchTin(handle, 1, st);
  ASSERT_EQ(st, 0);
  TIN_Object* tin = CurrentTin();
  const double pts[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  for (int i = 0; i < 4; ++i) {
    float z = 1;
    TIN_PutNodeXY(tin, i + 1, pts[i]);
    TIN_PutNodeZ(tin, i + 1, &z);
  }
  tin->nodeCount = 4;
  TIN_ThreeNodeStart(tin, 4);
  TIN_InsertNode(tin, 4);
  int n1 = 0, n2 = 0;
  AddTinBreakline(2.0, 2.0, 5.0f, 8.0, 3.0, 6.0f, 1, 0, n1, n2);
  EXPECT_EQ(n1, 6) << "the end goes in first";
  EXPECT_EQ(n2, 5);
  AddTinBreakEdge(1, 3, 127, 0);
  EXPECT_TRUE(TIN_CheckTriangulation(tin).ok());
  int soft = 0, hard = 0;
  for (int t = 1; t <= tin->triangleCount; ++t) {
    for (const int e : entries(tin, t)) {
      soft += e < 0 && e >= -0x3FFFFFFE ? 1 : 0;
      hard += e < -H && e >= -0x7FFFFFFE ? 1 : 0;
    }
  }
  EXPECT_GT(hard, 0);
  EXPECT_GT(soft, 0);
  CloseTin(handle);
  vm::base::testing::MessageCapture cap;
  AddTinBreakEdge(1, 3, 1, 0);
  EXPECT_TRUE(cap.contains("No current TIN"));
}

}  // namespace
