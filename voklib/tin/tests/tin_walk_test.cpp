#include <gtest/gtest.h>

#include "tin_fixture.hpp"
#include "vmbase/msg.hpp"

namespace {

using namespace vok;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

TEST(TinNeighbours, CodesDecodeInEveryForm) {
  struct Case {
    std::int32_t code;
    int triangle, side, kind;
  };
  const Case cases[] = {
      {14, 5, 2, 1},
      {-14, 5, 2, 3},
      {-14 - kHardOffset, 5, 2, 4},
      {0, 0, 0, 1},
      {kSoftBorder, 0, 0, 1},
      {kSoftBorderMark, 0, 0, 1},
      {kHardBorder, 0, 0, 1},
      {kHardBorderMark, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TIN_Object* tin = tintest::make_tin({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{1, 2, 3}}, {{c.code, 0, 0}});
    int kind = 0;
    const TinSide s = TIN_NeighborKind(tin, 1, 1, &kind);
    EXPECT_EQ(s.triangle, c.triangle);
    if (c.triangle != 0) {
      EXPECT_EQ(s.side, c.side);
    }
    EXPECT_EQ(kind, c.kind);
    TIN_CloseTin(tin);
  }
  EXPECT_EQ(TIN_EdgeCode(5, 2), 14);
}

TEST(TinNeighbours, ActiveNeighbourAndFans) {
  TIN_Object* tin = tintest::square();
  EXPECT_EQ(TIN_ActiveNeighbor(tin, 1, 1).triangle, 2);
  std::int32_t e[3] = {-5, 0, 0};
  TIN_PutEdges(tin, 1, e);
  EXPECT_EQ(TIN_ActiveNeighbor(tin, 1, 1).triangle, -2);  // across a soft side
  TIN_SetMask(tin, 2, true);
  const TinSide m = TIN_ActiveNeighbor(tin, 1, 1);
  EXPECT_EQ(m.triangle, 0);
  EXPECT_EQ(m.side, 0);
  // The next side of side 1 is a hull side: no move.
  const TinSide f = TIN_FanEndNext(tin, 1, 1);
  EXPECT_EQ(f.triangle, 1);
  EXPECT_EQ(f.side, 2);
  // About node 1 of triangle 1 the other way: into triangle 2, its hull side 1.
  const TinSide g = TIN_FanEndPrev(tin, 1, 2);
  EXPECT_EQ(g.triangle, 2);
  EXPECT_EQ(g.side, 1);
  TIN_CloseTin(tin);
}

TEST(TinVectors, OperationsAndCircleParameter) {
  EXPECT_EQ(Vec2Cross({1, 0}, {0, 1}), 1);
  const Vec2 z = Vec2Scale({0, 0}, 1);
  EXPECT_EQ(z.x, 0);
  const Vec2 s = Vec2Scale({3, 4}, 10);
  EXPECT_DOUBLE_EQ(s.x, 6);
  EXPECT_DOUBLE_EQ(s.y, 8);
  EXPECT_DOUBLE_EQ(CircleParam({2, 0}, {0, 2}, {1, 1}), 2);
  const Vec3 c = Vec3Cross({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(c.z, 1);
  EXPECT_EQ(Vec3Dot(Vec3Sub(TinPoint{1, 2, 3}, TinPoint{0, 0, 1}), {1, 1, 1}), 5);
}

TEST(TinPointLists, PendingPointsComeBackLastFirst) {
  TIN_Object* tin = tintest::square();
  for (int i = 1; i <= 3; ++i) TIN_PushPoint(tin, TinPoint{double(i), 0, 0});
  TIN_PushPointFront(tin, TinPoint{0, 0, 0});
  for (double want : {3.0, 2.0, 1.0, 0.0}) {
    auto n = TIN_PopPoint(tin);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->point.x, want);
    TIN_FreePoint(n);
  }
  EXPECT_FALSE(TIN_PopPoint(tin));
  TIN_PointList list;
  PointListPushBack(list, 7, TinPoint{1, 0, 0});
  PointListPushFront(list, 8, TinPoint{2, 0, 0});
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(PointListPopBack(list)->tag, 7);
  EXPECT_EQ(PointListPopFront(list)->tag, 8);
  EXPECT_FALSE(PointListPopFront(list));
  EXPECT_EQ(list.count, 0);
  TIN_CloseTin(tin);
}

// Locating in the square: triangle 1 = (0,0), (0,1), (1,1); triangle 2 = (0,0), (1,1), (1,0).
TEST(TinCursor, LocatesOnNodesEdgesInsideAndOutside) {
  struct Case {
    double x, y;
    int triangle, vertex, edge, exit;
    bool outside;
    float z;
  };
  const Case cases[] = {
      {0.25, 0.75, 1, 0, 0, 0, false, 2.0f},       // inside triangle 1
      {0.75, 0.25, 2, 0, 0, 0, false, 3.0f},       // inside triangle 2
      {1, 1, 1, 3, 0, 0, false, 3.0f},             // on a node (found from triangle 1)
      {0.5, 0.5, 1, 0, 1, 0, false, 2.0f},         // on the diagonal
      {0.5, 0.5 + 1e-9, 1, 0, 1, 0, false, 2.0f},  // within tolerance of it
      {0, 1 - 1e-7, 1, 2, 0, 0, false, 2.0f},      // on a side, near a node: snaps
      {2, 0.5, 2, 0, 0, 3, true, kTinNoData},      // beyond the hull
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    TIN_Object* tin = tintest::square();
    const double p[2] = {c.x, c.y};
    TinCursor* cur = TIN_LocateCursor(tin, p);
    EXPECT_EQ(cur->triangle, c.triangle);
    EXPECT_EQ(cur->vertexHit, c.vertex);
    EXPECT_EQ(cur->onEdge, c.edge);
    EXPECT_EQ(cur->exitEdge, c.exit);
    EXPECT_EQ(cur->outside, c.outside);
    EXPECT_NEAR(TIN_CursorZ(cur), c.z, 1e-5);
    if (c.vertex != 0) {
      EXPECT_EQ(cur->point[0], c.vertex == 2 ? 0.0 : 1.0);  // moved onto the node
    }
    if (c.edge == 1) {
      EXPECT_EQ(cur->w2, 0.0);
    }
    TIN_CloseTin(tin);
  }
}

TEST(TinCursor, SideOfAMaskedTriangleHasAValueFromTheActiveOne) {
  TIN_Object* tin = tintest::square();
  TIN_SetMask(tin, 2, true);
  const double inMasked[2] = {0.75, 0.25}, onSide[2] = {0.5, 0.5};
  EXPECT_TRUE(TIN_LocateCursor(tin, inMasked)->outside);
  EXPECT_EQ(TIN_CursorZ(tin->defaultCursor.get()), kTinNoData);
  TinCursor* c = TIN_LocateCursor(tin, onSide);
  EXPECT_FALSE(c->outside);
  EXPECT_NE(c->onEdge, 0);
  TIN_CloseTin(tin);
}

TEST(TinCursor, CounterClockwiseTriangleEndsTheProgram) {
  TIN_Object* tin = tintest::make_tin({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, {{0, 0, 0}});
  ExitTrap trap;
  MessageCapture cap;
  const double p[2] = {0.2, 0.2};
  EXPECT_THROW(TIN_LocateCursor(tin, p), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Numerical problems with triangle 1 area:")) << cap.text();
  TIN_CloseTin(tin);
}

TEST(TinBattery, GridSizeFollowsDensityAndShape) {
  struct Case {
    double w, h;
    int density, rows, columns;
  };
  const Case cases[] = {{100, 400, 9, 6, 2}, {100, 100, 10, 3, 3}, {100, 100, 0, 3, 3}, {400, 100, 9, 2, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.density);
    TIN_Object* tin = tintest::make_tin({{0, 0, 0}, {0, c.h, 0}, {c.w, 0, 0}}, {{1, 2, 3}}, {{0, 0, 0}});
    tin->density = c.density;
    ASSERT_EQ(TIN_CreateBattery(tin), 0);
    EXPECT_EQ(tin->battery->rows, c.rows);
    EXPECT_EQ(tin->battery->columns, c.columns);
    EXPECT_EQ(tin->battery->cursors.size(), std::size_t(c.rows * c.columns + 8));
    EXPECT_EQ(tin->locate, TIN_LocateInBattery);
    TIN_CloseTin(tin);
  }
  // A flat box: no index, and a message only when there are triangles.
  TIN_Object* flat = tintest::make_tin({{0, 0, 0}, {0, 0, 0}}, {}, {});
  MessageCapture cap;
  EXPECT_EQ(TIN_CreateBattery(flat), 0);
  EXPECT_TRUE(cap.messages().empty());
  flat->triangleCount = 1;
  EXPECT_EQ(TIN_CreateBattery(flat), -2);
  EXPECT_TRUE(cap.contains("Invalid Tin-Box"));
  EXPECT_EQ(flat->battery, nullptr);
  flat->triangleCount = 0;
  TIN_CloseTin(flat);
}

TEST(TinBattery, PointsFindTheirCellOrSpareCursor) {
  TIN_Object* tin = tintest::make_tin({{0, 0, 0}, {0, 400, 0}, {100, 0, 0}}, {{1, 2, 3}}, {{0, 0, 0}});
  tin->density = 9;
  ASSERT_EQ(TIN_CreateBattery(tin), 0);
  TinBattery* b = tin->battery.get();
  auto index = [&](double x, double y) {
    const double p[2] = {x, y};
    const TinCursor* c = TIN_BoxOfPoint(b, p);
    for (std::size_t i = 0; i < b->cursors.size(); ++i)
      if (&b->cursors[i] == c) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(index(-100, -100), b->spare[0]);
  EXPECT_EQ(index(-100, 200), b->spare[1]);
  EXPECT_EQ(index(1000, 1000), b->spare[7]);
  EXPECT_EQ(index(50, -100), b->spare[3]);
  // The top edge of the grid belongs to its top row.
  EXPECT_EQ(index(b->originX + 1, b->originY + b->extentY), b->rows - 1);
  EXPECT_EQ(index(b->originX + b->extentX, b->originY), (b->columns - 1) * b->rows);
  ASSERT_EQ(TIN_PrimeBattery(tin), 0);
  for (int i = 0; i < b->rows * b->columns; ++i) EXPECT_GE(b->cursors[std::size_t(i)].triangle, 1);
  TIN_CloseTin(tin);
}

TEST(TinEdges, ListsAndTheDelaunayTest) {
  TIN_EdgeList list;
  EXPECT_FALSE(TIN_EdgeListPopBack(&list));
  EXPECT_EQ(list.count, 0);
  TIN_EdgeListPushFront(&list, 42, 3, 2);
  auto r = TIN_EdgeListPopBack(&list);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tag, 42);
  EXPECT_EQ(r->triangle, 3);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(TIN_LoadEdgeCursor(nullptr), -1);

  // The square's diagonal: the fourth corner lies on the circle, so it stays.
  TIN_Object* tin = tintest::square();
  TIN_PushEdge(tin, 1, 1);
  auto e = TIN_PopEdge(tin);
  EXPECT_TRUE(TIN_DelaunayTest(&*e));
  EXPECT_TRUE(TIN_EdgeIsSwappable(&*e));
  EXPECT_EQ(e->nodeC, 2);
  EXPECT_EQ(e->nodeD, 4);
  TIN_CloseTin(tin);

  // A thin pair of triangles fails; with the side a border and the swap
  // option set it is kept without any geometry.
  TIN_Object* thin = tintest::make_tin({{0, 0, 0}, {1, 0.1, 0}, {2, 0, 0}, {1, -0.1, 0}}, {{1, 2, 3}, {1, 3, 4}},
                                       {{5, 0, 0}, {0, 1, 0}});
  TIN_PushEdge(thin, 1, 1);
  auto t = TIN_PopEdge(thin);
  EXPECT_FALSE(TIN_DelaunayTest(&*t));
  TIN_SetMask(thin, 2, true);
  thin->swapOption = 1;
  TIN_PushEdge(thin, 1, 1);
  auto b = TIN_PopEdge(thin);
  EXPECT_TRUE(TIN_DelaunayTest(&*b));
  EXPECT_TRUE(b->border);
  TIN_CloseTin(thin);
}

TEST(TinEdges, BorderBetweenActiveAndMaskedUnlessTheActiveHasNoZ) {
  for (bool noz : {false, true}) {
    TIN_Object* tin = tintest::square();
    TIN_SetMask(tin, 2, true);
    if (noz) {
      const float nd = kTinNoData;
      TIN_PutNodeZ(tin, 2, &nd);  // node C of triangle 1
    }
    TIN_PushEdge(tin, 1, 1);
    auto e = TIN_PopEdge(tin);
    TIN_LoadEdgeCursor(&*e);
    EXPECT_EQ(e->border, !noz);
    TIN_CloseTin(tin);
  }
}

}  // namespace
