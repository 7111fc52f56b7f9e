#include "vmfeat/xylist.hpp"

#include <gtest/gtest.h>

namespace {

vm::XYList square() {
  vm::XYList l;
  const float pts[][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  for (const auto& p : pts) EXPECT_TRUE(vm::XY_Insert(l, p[0], p[1]));
  return l;
}

TEST(XYList, InsertStopsAtFiveHundredPoints) {
  vm::XYList l;
  for (int i = 0; i < vm::XYList::kMax; ++i) ASSERT_TRUE(vm::XY_Insert(l, static_cast<float>(i), 1));
  EXPECT_FALSE(vm::XY_Insert(l, -1, -1));
  EXPECT_EQ(l.count(), vm::XYList::kMax);
  EXPECT_EQ(l.x.back(), 499.0f);
}

TEST(XYList, AreaSignReversalAndTranslation) {
  vm::XYList l = square();
  EXPECT_DOUBLE_EQ(vm::XY_Area(l), 16.0);  // counter-clockwise
  vm::XY_Reverse(l);
  EXPECT_DOUBLE_EQ(vm::XY_Area(l), -16.0);
  EXPECT_EQ(l.x[1], 0.0f);
  EXPECT_EQ(l.y[1], 4.0f);
  vm::XY_Translate(l, 1, -2);
  EXPECT_EQ(l.x[1], 1.0f);
  EXPECT_EQ(l.y[1], 2.0f);
  EXPECT_DOUBLE_EQ(vm::XY_Area(l), -16.0);
}

TEST(XYList, RayCrossingsAndInsideTests) {
  struct Case {
    double x1, y1, x2, y2, x, y;
    int hit;
  } const cases[] = {
      {2, 0, 2, 4, 0, 1, 1},  // edge to the right
      {2, 0, 2, 4, 3, 1, 0},  // edge to the left
      {0, 0, 4, 0, 1, 0, 0},  // horizontal edge
      {2, 0, 2, 4, 0, 4, 0},  // through the upper end: half-open
      {2, 0, 2, 4, 0, 0, 1},  // through the lower end
      {0, 0, 4, 4, 1, 2, 1},  // sloped, point left of it
  };
  for (const Case& c : cases)
    EXPECT_EQ(vm::EDGE_RayIntersects(c.x1, c.y1, c.x2, c.y2, c.x, c.y), c.hit) << c.x << "," << c.y;
  const vm::XYList l = square();
  EXPECT_EQ(vm::XY_PtInside(l, 2, 2), 1);
  EXPECT_EQ(vm::XY_PtInside(l, 5, 2), 0);
  EXPECT_EQ(vm::XY_PtInside(l, 2, 0), 1);  // on the lower side: its ends count once
  vm::XYList open = l;
  open.x.pop_back();
  open.y.pop_back();
  EXPECT_EQ(vm::XY_PtInside(l, -1, 2), 0);
  EXPECT_EQ(vm::XY_PtInside(open, -1, 2), 1);  // no closing edge is added: only the right side is met
}

}  // namespace
