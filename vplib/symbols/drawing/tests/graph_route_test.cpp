#include <gtest/gtest.h>

#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/msg.hpp"
#include "vplib/symdraw/graph_limits.hpp"
#include "vplib/symdraw/route_class.hpp"

namespace {

TEST(GraphLimits, LimitsAreOrderedAndZeroAreaIsRefused) {
  vm::MESOFF(1);
  struct Case {
    float x1, y1, x2, y2;
    std::array<float, 4> limits;
    int kind;
  } cases[] = {
      {10, 10, 0, 0, {0, 0, 10, 10}, 2},
      {5, 5, 5, 9, {5, 5, 5, 9}, 2},
      {0, 0, 0, 0, {0, 0, 0, 0}, 1},
      {5, 5, 5, 5, {0, 0, 0, 0}, 2},  // refused: the limits stay as they were
  };
  mc::Graph& g = mc::gracmn.w[static_cast<std::size_t>(mc::gracmn.current)];
  for (const Case& c : cases) {
    g.limits = {0, 0, 0, 0};
    vp::GRALMT(c.x1, c.y1, c.x2, c.y2);
    // The set-up without a page may change nothing but the limits of kind 1.
    if (c.kind == 2) {
      EXPECT_EQ(g.limits, c.limits) << c.x1 << " " << c.y2;
    }
    EXPECT_EQ(g.limits_mode, c.kind) << c.x1 << " " << c.y2;
  }
  vp::GRAXTN(1, 2, 3, 4);
  EXPECT_EQ(vp::VALGRA(3), 1.0);
  EXPECT_EQ(vp::VALGRA(6), 4.0);
  EXPECT_EQ(g.messages, 0);
  vp::GRACLP(0);
  EXPECT_EQ(vp::VALGRA(11), 0.0);
  vp::GRACLP(3);
  EXPECT_EQ(vp::VALGRA(11), 1.0);
  vm::MESON();
}

TEST(RouteClass, ClassesOfValues) {
  vp::clacmn.count = 0;
  struct Case {
    double value;
    int cls;
  } unbroken[] = {{3.7, 3}, {-3.7, -3}, {3e9, 2147483647}, {-3e9, -2147483647}};
  for (const Case& c : unbroken) {
    int cls = 0;
    vp::CLAGET(c.value, cls);
    EXPECT_EQ(cls, c.cls) << c.value;
  }
  vp::clacmn.count = 3;
  vp::clacmn.breaks[0] = 10, vp::clacmn.breaks[1] = 20, vp::clacmn.breaks[2] = 30;
  Case broken[] = {{5, 1}, {10, 2}, {25, 3}, {30, 3}, {99, 3}};
  for (const Case& c : broken) {
    int cls = 0;
    vp::CLAGET(c.value, cls);
    EXPECT_EQ(cls, c.cls) << c.value;
  }
  vp::clacmn.count = 0;
}

// A page distance in map units follows the map's type (its drawing units),
// whatever unit code its distances are measured in.
TEST(RouteClass, PageDistancesInMapUnitsFollowTheMapType) {
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  mc::Map& m = mc::mapcmn.w[static_cast<std::size_t>(mc::mapcmn.current)];
  const mc::Map saved = m;
  m.scale_factor = 1.0 / 2000;  // 2000 map units to the inch
  const struct {
    int type, unit_code;
    double expected;
  } cases[] = {{1, 1, 0.5}, {1, 3, 0.5}, {4, 2, 0.5}, {3, 1, 1000}, {3, 2, 1000}, {2, 1, 1000}, {2, 3, 1000}};
  for (const auto& c : cases) {
    m.drawing_units = c.type;
    m.units_code = c.unit_code;
    EXPECT_NEAR(vp::TRNDIS2(0.5, 100, 100), c.expected, 1e-9) << c.type << " " << c.unit_code;
  }
  m = saved;
}

TEST(RouteClass, HalfwayPointsClampedRangesAndWeeding) {
  struct Case {
    std::vector<double> xy;
    int segment;
    double x, y;
  } cases[] = {
      {{0, 0, 10, 0, 10, 10}, 2, 10, 0}, {{0, 0, 4, 0}, 1, 2, 0}, {{3, 3, 3, 3}, 0, 3, 3},  // no length: the last point
  };
  for (const Case& c : cases) {
    int segment = -1;
    double x = 0, y = 0;
    vp::AMIDPT(static_cast<int>(c.xy.size() / 2), c.xy, segment, x, y);
    EXPECT_EQ(segment, c.segment);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
  }
  vp::sgcmn.low = 10, vp::sgcmn.high = 50;
  float from = 0, to = 0;
  vp::SEGCLP(5, 60, from, to);
  EXPECT_EQ(from, 10.0f);
  EXPECT_EQ(to, 50.0f);
  vp::SEGCLP(20, 30, from, to);
  EXPECT_EQ(from, 20.0f);
  EXPECT_EQ(to, 30.0f);

  std::vector<double> line{0, 0, 1, 0.001, 2, 0, 3, 5};
  int n = 4;
  vp::WEDPTS(line, n);
  EXPECT_EQ(n, 4);  // weeding off
  vp::sgcmn.weed = 1, vp::sgcmn.tolerance = 0.1;
  vp::WEDPTS(line, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ((std::vector<double>(line.begin(), line.begin() + 6)), (std::vector<double>{0, 0, 2, 0, 3, 5}));
  vp::sgcmn = {};
}

}  // namespace
