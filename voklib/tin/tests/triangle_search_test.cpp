// Triangle search from the nearest node, fans around nodes, the side test
// and segment clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "tin_fixture.hpp"
#include "voklib/point_grid.hpp"
#include "voklib/tin_build.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"
#include "voklib/triangle_search.hpp"

namespace {

using namespace vok;

TEST(TriangleSearch, SideValues) {
  struct Case {
    double px, py, ax, ay, bx, by, t, value;
  } cases[] = {
      {0.5, 0, 0, 0, 1, 0, 0, 0},      // on the edge
      {0.5, -1, 0, 0, 1, 0, 0, 1},     // right of a rightward edge
      {0.5, 0.5, 0, 0, 1, 0, 1, 0.5},  // left, but within the tolerance
      {0.5, 0.5, 1, 0, 0, 0, 0, 0.5},  // the reverse direction
      {3, 3, 2, 2, 2, 2, 0, 0},        // degenerate edge
      {1, 0, 0, 0, 0, 1, 0, 1},        // right of an upward edge
      {-1, 0, 0, 0, 0, 1, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TRISID(c.px, c.py, c.ax, c.ay, c.bx, c.by, c.t), c.value) << c.px << " " << c.py;
  }
  // Both directions of a sloping edge give exactly opposite values.
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int i = 0; i < 100; ++i) {
    const double p[6] = {u(rng), u(rng), u(rng), u(rng), u(rng), u(rng)};
    EXPECT_EQ(TRISID(p[0], p[1], p[2], p[3], p[4], p[5], 0), -TRISID(p[0], p[1], p[4], p[5], p[2], p[3], 0));
  }
  // A point near a sloping edge on its left, within the tolerance, is on the right.
  EXPECT_GT(TRISID(0.4, 0.6, 0, 0, 1, 1, 0.2), 0);
  EXPECT_LT(TRISID(0.4, 0.6, 0, 0, 1, 1, 0.1), 0);
}

TEST(TriangleSearch, ClippingToABox) {
  const double box[4] = {0, 0, 10, 10};
  struct Case {
    double p1[2], p2[2];
    int moved[2], whole, side[2], onbox[2];
    double q1[2], q2[2];
  } cases[] = {
      {{1, 1}, {5, 5}, {0, 0}, 1, {0, 0}, {0, 0}, {1, 1}, {5, 5}},
      {{5, 5}, {15, 5}, {0, 1}, 0, {0, 2}, {0, 1}, {5, 5}, {10, 5}},
      {{-5, 6}, {4, 15}, {0, 0}, 0, {0, 0}, {1, 0}, {-5, 6}, {4, 15}},       // passes the corner outside
      {{1, 10 - 5e-8}, {2, 2}, {0, 0}, 1, {4, 0}, {1, 0}, {1, 10}, {2, 2}},  // snapped onto ymax
      {{2, 0}, {8, 0}, {0, 0}, 1, {3, 3}, {1, 1}, {2, 0}, {8, 0}},
      {{-5, 5}, {15, 5}, {1, 1}, 0, {1, 2}, {1, 1}, {0, 5}, {10, 5}},
      {{12, 1}, {15, 5}, {0, 0}, 0, {0, 0}, {0, 0}, {12, 1}, {15, 5}},
  };
  for (const Case& c : cases) {
    double p1[2] = {c.p1[0], c.p1[1]}, p2[2] = {c.p2[0], c.p2[1]};
    int moved[2], whole = -1, side[2], onbox[2];
    CLPSEG(p1, p2, box, moved, whole, side, onbox);
    SCOPED_TRACE(::testing::Message() << c.p1[0] << "," << c.p1[1] << " " << c.p2[0] << "," << c.p2[1]);
    EXPECT_EQ(moved[0], c.moved[0]);
    EXPECT_EQ(moved[1], c.moved[1]);
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(side[0], c.side[0]);
    EXPECT_EQ(side[1], c.side[1]);
    EXPECT_EQ(onbox[0], c.onbox[0]);
    EXPECT_EQ(onbox[1], c.onbox[1]);
    EXPECT_DOUBLE_EQ(p1[0], c.q1[0]);
    EXPECT_DOUBLE_EQ(p1[1], c.q1[1]);
    EXPECT_DOUBLE_EQ(p2[0], c.q2[0]);
    EXPECT_DOUBLE_EQ(p2[1], c.q2[1]);
  }
}

// A TIN built from the points, saved and opened as the current TIN, with
// its hull list, point grid and node-triangle index.
class SearchTin : public ::testing::Test {
 protected:
  void open(const std::vector<TinPoint>& pts) {
    EndTin(0);
    INIWRK();
    TIN_Object* tin = TIN_BuildFromPoints(pts);
    ASSERT_GE(TIN_SaveTin(tin, tmp_.path + "/t", nullptr, 0), 0);
    TIN_CloseTin(tin);
    int h = 0, st = 0;
    OpenTin(vm::CFStr(tmp_.path + "/t"), h, 1, st);
    ASSERT_EQ(st, 0);
    SetTinItemReal(7, 1e-9);
    int unused = 0;
    TINHUL(unused);
    double box[4];
    GetTinParam(6, box);
    INISTR(box);
    LODSTR();
    TRIINI();
  }
  void TearDown() override {
    TRIEND();
    ENDSTR();
    ENDWRK();
    EndTin(0);
  }
  tintest::TempDir tmp_;
};

TEST_F(SearchTin, TheNearestNodesTrianglesHoldThePoint) {
  std::mt19937_64 rng(6);
  std::uniform_real_distribution<double> u(0, 100);
  std::vector<TinPoint> pts(3000);
  for (auto& p : pts) p = {u(rng), u(rng), 1};
  open(pts);
  TIN_Object* tin = CurrentTin();
  for (int i = 0; i < 500; ++i) {
    const double x = u(rng), y = u(rng);
    int t = 0, node = 0, flag = -1;
    TRIFND(x, y, t, node, flag);
    EXPECT_EQ(flag, 0);
    const double p[2] = {x, y};
    TinCursor* c = TIN_LocateCursor(tin, p);
    if (c->outside) {
      EXPECT_EQ(t, 0);
      continue;
    }
    ASSERT_GT(t, 0);
    EXPECT_TRUE(TRIINS(x, y, t, 1e-9)) << x << " " << y;
    if (c->vertexHit == 0 && c->onEdge == 0) {
      EXPECT_EQ(t, c->triangle) << x << " " << y;
    }
  }
  int t = 0, node = 0, flag = 0;
  TRIFND(500, 500, t, node, flag);
  EXPECT_EQ(t, 0);
}

TEST_F(SearchTin, FansAroundInnerAndHullNodes) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0, 100);
  std::vector<TinPoint> pts(400);
  for (auto& p : pts) p = {u(rng), u(rng), 1};
  open(pts);
  const int triangles = TinItemInt(4);
  auto fan_of = [&](int node) {
    std::set<int> s;
    int first = 0;
    for (int t = 1; t <= triangles; ++t) {
      std::int32_t v[3];
      GetTinRecord(v, t);
      if (v[0] == node || v[1] == node || v[2] == node) {
        s.insert(t);
        if (first == 0) first = t;
      }
    }
    return std::make_pair(s, first);
  };
  for (int node : {1, 50, GetTinHullRecord(1), GetTinHullRecord(2)}) {
    const auto [expected, first] = fan_of(node);
    std::vector<int> list;
    int count = 0;
    LSTTRI(node, first, 0, list, count);
    EXPECT_EQ(list.front(), first);
    EXPECT_EQ(count, static_cast<int>(expected.size())) << node;
    EXPECT_EQ(std::set<int>(list.begin(), list.end()), expected) << node;
  }
}

TEST_F(SearchTin, FansOfMoreThanAThousandTriangles) {
  // A centre node joined to 1500 nodes on a circle.
  std::vector<TinPoint> pts;
  pts.push_back({0, 0, 1});
  for (int i = 0; i < 1500; ++i) {
    const double a = 2 * M_PI * i / 1500;
    pts.push_back({1000 * std::cos(a), 1000 * std::sin(a), 1});
  }
  open(pts);
  int first = 0;
  for (int t = 1; t <= TinItemInt(4) && first == 0; ++t) {
    std::int32_t v[3];
    GetTinRecord(v, t);
    if (v[0] == 1 || v[1] == 1 || v[2] == 1) first = t;
  }
  std::vector<int> list;
  int count = 0;
  LSTTRI(1, first, 1000, list, count);
  EXPECT_EQ(count, 1500);
  int result = 0, next = 0;
  TRINXT(0.5, 0.1, first, 1, result, next);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(TRIINS(0.5, 0.1, next, 0));
  int t = 0, node = 0, flag = 0;
  TRIFND(3, 1, t, node, flag);
  EXPECT_EQ(node, 1);
  EXPECT_TRUE(TRIINS(3, 1, t, 0));
}

}  // namespace
