// Arcs through three points and fat strokes, checked through the points
// that reach the test device (GDU; world is GDU here).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "kernel_fixture.hpp"

namespace {

struct Point {
  int code;  // 1 move, 2 draw
  double x, y;
};

class Arcs : public KernelTest {
 protected:
  std::vector<Point> points() const {
    std::vector<Point> out;
    for (const std::string& l : lines) {
      Point p{};
      if (std::sscanf(l.c_str(), "DEV G %d 2 %lf %lf", &p.code, &p.x, &p.y) == 3) out.push_back(p);
    }
    return out;
  }
};

TEST_F(Arcs, HalfCirclesRunTheWayTheirMiddlePointSays) {
  struct Case {
    float x2, y2;
    double y_sign;  // every point above (+1) or below (-1) the diameter
  };
  for (const Case& c : {Case{40.0f, 60.0f, 1.0}, Case{40.0f, 20.0f, -1.0}}) {
    SetUp();
    open();
    gdu_world();
    vp::MOVE(60.0f, 40.0f);
    lines.clear();
    // From (60, 40) about (40, 40) with radius 20 to (20, 40).
    vp::ARC3PT(c.x2, c.y2, 20.0f, 40.0f);
    const auto p = points();
    ASSERT_GT(p.size(), 8u);
    for (const Point& q : p) {
      EXPECT_NEAR(std::hypot(q.x - 40.0, q.y - 40.0), 20.0, 1e-3);
      EXPECT_GE(c.y_sign * (q.y - 40.0), -1e-3);
    }
    EXPECT_NEAR(p.back().x, 20.0, 1e-3);
    EXPECT_NEAR(p.back().y, 40.0, 1e-3);
    // Counter-clockwise over the top: x falls all the way; clockwise under it likewise.
    for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i].x, p[i - 1].x + 1e-3);
  }
}

TEST_F(Arcs, DegenerateArcs) {
  open();
  gdu_world();
  // End at the start: the full circle on the diameter to the middle point.
  vp::MOVE(30.0f, 50.0f);
  lines.clear();
  vp::ARC3PT(70.0f, 50.0f, 30.0f, 50.0f);
  auto p = points();
  ASSERT_GT(p.size(), 8u);
  double top = 0.0, bottom = 100.0;
  for (const Point& q : p) {
    EXPECT_NEAR(std::hypot(q.x - 50.0, q.y - 50.0), 20.0, 1e-3);
    top = std::max(top, q.y);
    bottom = std::min(bottom, q.y);
  }
  EXPECT_GT(top, 69.0);
  EXPECT_LT(bottom, 31.0);
  // On one line with the middle point between: two straight draws.
  vp::MOVE(10.0f, 10.0f);
  lines.clear();
  vp::ARC3PT(20.0f, 20.0f, 30.0f, 30.0f);
  p = points();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].x, 20.0);
  EXPECT_EQ(p[1].x, 30.0);
  // Relative: (1, 1) and (2, 0) from (5, 5) pass through (6, 6) and end at (7, 5).
  vp::MOVE(5.0f, 5.0f);
  vp::iglsta.relative_mode = 1;
  lines.clear();
  vp::ARC3PT(1.0f, 1.0f, 2.0f, 0.0f);
  EXPECT_EQ(vp::iglsta.relative_mode, 1);
  p = points();
  ASSERT_FALSE(p.empty());
  EXPECT_NEAR(p.back().x, 7.0, 1e-4);
  EXPECT_NEAR(p.back().y, 5.0, 1e-4);
  for (const Point& q : p) EXPECT_NEAR(std::hypot(q.x - 6.0, q.y - 5.0), 1.0, 1e-3);
}

TEST_F(Arcs, ThirtyDegreePenZigzags) {
  open();
  gdu_world();
  const float x[2] = {10.0f, 30.0f}, y[2] = {50.0f, 50.0f};
  vp::FATLIN(2, x, y, 1, 2.0f, 2);
  const auto p = points();
  ASSERT_EQ(p.size(), 11u);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const double sign = i % 2 == 0 ? 1.0 : -1.0;
    EXPECT_EQ(p[i].code, i == 0 ? 1 : 2) << i;
    EXPECT_NEAR(p[i].x, 10.0 + 2.0 * static_cast<double>(i) + sign * 2.0 * 0.8660254, 1e-4) << i;
    EXPECT_NEAR(p[i].y, 50.0 + sign * 1.0, 1e-4) << i;
  }
}

TEST_F(Arcs, BroadPenOutlinesTheStrokeWithRoundEnds) {
  open();
  gdu_world();
  const float x[2] = {20.0f, 60.0f}, y[2] = {50.0f, 50.0f};
  vp::FATLIN(2, x, y, 1, 3.0f, 1);
  const auto p = points();
  ASSERT_GT(p.size(), 6u);
  // The centre line, then a closed outline every point of which lies 3 GDU
  // from the stroke.
  EXPECT_EQ(p[0].code, 1);
  EXPECT_EQ(p[1].x, 60.0);
  const std::vector<Point> outline(p.begin() + 2, p.end());
  EXPECT_EQ(outline.front().code, 1);
  EXPECT_NEAR(outline.front().x, outline.back().x, 1e-4);
  EXPECT_NEAR(outline.front().y, outline.back().y, 1e-4);
  bool above = false, below = false;
  for (const Point& q : outline) {
    const double cx = std::clamp(q.x, 20.0, 60.0);
    EXPECT_NEAR(std::hypot(q.x - cx, q.y - 50.0), 3.0, 1e-3) << q.x << " " << q.y;
    above = above || q.y > 52.9;
    below = below || q.y < 47.1;
  }
  EXPECT_TRUE(above);
  EXPECT_TRUE(below);
}

}  // namespace
