#include <cmath>

#include "kernel_fixture.hpp"

namespace {

struct Point {
  double x, y;
};

// The end points of the draws among LINES.
std::vector<Point> draws(const std::vector<std::string>& lines) {
  std::vector<Point> out;
  for (const std::string& l : lines) {
    double x = 0, y = 0;
    if (std::sscanf(l.c_str(), "DEV G 2 2 %lf %lf", &x, &y) == 2) out.push_back({x, y});
  }
  return out;
}

}  // namespace

class Polar : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vp::DEGREE();
    vp::PIVOT(50, 50);
    lines.clear();
  }
};

TEST_F(Polar, PenDownDrawsAQuarterCircleAboutThePivot) {
  vp::MOVE(50, 50);
  vp::DRAW(60, 50);
  lines.clear();
  vp::DPOLAR(10, 90);
  const auto pts = draws(lines);
  ASSERT_GT(pts.size(), 2u);
  for (const Point& p : pts) EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 10.0, 1e-3);
  EXPECT_NEAR(pts.back().x, 50.0, 1e-4);
  EXPECT_NEAR(pts.back().y, 60.0, 1e-4);
  EXPECT_EQ(vp::iglsta.polar_valid, 1);
  EXPECT_NEAR(vp::iglsta.polar_angle, 1.5707963f, 1e-5f);
}

TEST_F(Polar, RelativeModeAddsToThePolarPosition) {
  vp::MOVE(50, 50);
  vp::DRAW(60, 50);
  vp::DPOLAR(10, 90);
  vp::VECREL();
  lines.clear();
  vp::DPOLAR(0, 0);  // nothing visible, the polar position kept
  for (const Point& p : draws(lines)) {
    EXPECT_NEAR(p.x, 50.0, 1e-4);
    EXPECT_NEAR(p.y, 60.0, 1e-4);
  }
  EXPECT_NEAR(vp::iglsta.polar_radius, 10.0f, 1e-5f);
  vp::DPOLAR(5, 90);
  EXPECT_NEAR(vp::iglsta.polar_radius, 15.0f, 1e-5f);
  EXPECT_NEAR(vp::iglsta.polar_angle, 3.1415927f, 1e-5f);
  EXPECT_EQ(vp::iglsta.relative_mode, 1);
  EXPECT_NEAR(draws(lines).back().x, 35.0, 1e-3);
}

TEST_F(Polar, PenUpOnlyMovesAndThePivotGivesAngleZero) {
  vp::MOVE(50, 50);
  vp::SKIP();
  vp::DPOLAR(20, 0);
  EXPECT_TRUE(draws(lines).empty());
  EXPECT_NEAR(vp::iglsta.positions[1], 70.0f, 1e-4f);
  EXPECT_EQ(vp::iglsta.polar_angle, 0.0f);
}

TEST_F(Polar, ArcDrawsAboutTheCurrentPositionAndReturnsToIt) {
  vp::MOVE(30, 40);
  lines.clear();
  vp::ARC(2, 0, 180);
  const auto pts = draws(lines);
  ASSERT_GT(pts.size(), 2u);
  for (const Point& p : pts) {
    EXPECT_NEAR(std::hypot(p.x - 30, p.y - 40), 2.0, 1e-3);
    EXPECT_GE(p.y, 40.0 - 1e-4);
  }
  EXPECT_NEAR(pts.back().x, 28.0, 1e-4);
  float x = 0, y = 0;
  vp::WHERE(x, y);
  EXPECT_NEAR(x, 30.0f, 1e-4f);
  EXPECT_NEAR(y, 40.0f, 1e-4f);
}

TEST_F(Polar, ArcWithoutRadiusIsRefusedAndKeepsRelativeMode) {
  vp::VECREL();
  vp::ARC(0, 0, 90);
  EXPECT_EQ(vp::IERRNM(1), 401);
  EXPECT_EQ(vp::iglsta.relative_mode, 1);
  EXPECT_TRUE(draws(lines).empty());
}
