// Offset lines, arcs through three points and point-line distances.
#include "vmfeat/offset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Offset {
  std::vector<double> out;
  std::vector<int> map;
  int nout = 0, status = 0;
};

Offset offset(const std::vector<double>& xy, double d, int room = -1) {
  const int n = static_cast<int>(xy.size() / 2);
  Offset o;
  if (room < 0) room = 2 * n;
  o.out.assign(static_cast<std::size_t>(2 * room + 2), 0.0);
  o.map.assign(static_cast<std::size_t>(n), 99);
  vm::OFFGEN(n, xy.data(), 0.0, d, 0.01, o.out.data(), room, o.nout, o.map.data(), o.status);
  o.out.resize(static_cast<std::size_t>(2 * o.nout));
  return o;
}

}  // namespace

TEST(Offgen, PointsFollowTheLineAtTheDistanceWithAVertexMap) {
  struct Case {
    const char* what;
    std::vector<double> xy;
    double d;
    std::vector<double> out;
    std::vector<int> map;
  };
  const std::vector<Case> cases{
      {"straight, left", {0, 0, 10, 0}, 1, {0, 1, 10, 1}, {1, 2}},
      {"straight, right", {0, 0, 10, 0}, -2, {0, -2, 10, -2}, {1, 2}},
      {"square corner, outer side mitred", {0, 0, 10, 0, 10, 10}, -1, {0, -1, 11, -1, 11, 10}, {1, 2, 3}},
      {"square corner, inner side mitred", {0, 0, 10, 0, 10, 10}, 1, {0, 1, 9, 1, 9, 10}, {1, 2, 3}},
      {"turn back: a pair for the vertex", {0, 0, 10, 0, 0, 0.5}, 1, {}, {1, -2, 4}},
      {"repeated vertex takes its neighbour's normal",
       {0, 0, 5, 0, 5, 0, 10, 0},
       1,
       {0, 1, 5, 1, 5, 1, 10, 1},
       {1, 2, 3, 4}},
      {"distance below a hundredth of the pen: a copy", {0, 0, 3, 4, 6, 0}, 1e-5, {0, 0, 3, 4, 6, 0}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const Offset o = offset(c.xy, c.d);
    EXPECT_EQ(o.status, 0) << c.what;
    EXPECT_EQ(o.map, c.map) << c.what;
    if (c.map[1] == -2) {
      // The pair: on the first segment's offset and on the second's.
      ASSERT_EQ(o.nout, 4) << c.what;
      EXPECT_NEAR(o.out[2], 10, 1e-12);
      EXPECT_NEAR(o.out[3], 1, 1e-12);
      const double dx = -10, dy = 0.5, len = std::hypot(dx, dy);
      EXPECT_NEAR(o.out[4], 10 - dy / len, 1e-12) << c.what;
      EXPECT_NEAR(o.out[5], dx / len, 1e-12) << c.what;
      continue;
    }
    ASSERT_EQ(o.out.size(), c.out.size()) << c.what;
    for (std::size_t i = 0; i < c.out.size(); ++i) EXPECT_NEAR(o.out[i], c.out[i], 1e-12) << c.what << " " << i;
  }
}

TEST(Offgen, EveryPointLiesAtTheDistanceFromItsSegmentsOnABentLine) {
  std::vector<double> xy;
  for (int i = 0; i < 200; ++i) {
    const double t = i * 0.05;
    xy.push_back(t * 3);
    xy.push_back(std::sin(t * 2.3) * 4 + (i % 7 == 0 ? 1.5 : 0));
  }
  const double d = 0.3;
  const Offset o = offset(xy, d);
  ASSERT_EQ(o.status, 0);
  const int n = static_cast<int>(xy.size() / 2);
  for (int i = 0; i + 1 < n; ++i) {
    // The point of vertex i (the second of a pair) lies on the offset of segment i.
    const int m = o.map[static_cast<std::size_t>(i)];
    const int p = m > 0 ? m : -m + 1;
    const double dx = xy[2 * i + 2] - xy[2 * i], dy = xy[2 * i + 3] - xy[2 * i + 1];
    const double side =
        ((o.out[2 * p - 2] - xy[2 * i]) * dy - (o.out[2 * p - 1] - xy[2 * i + 1]) * dx) / std::hypot(dx, dy);
    EXPECT_NEAR(side, -d, 1e-9) << i;
  }
}

TEST(Offgen, TooLittleRoomIsReportedAndNothingWrittenPastIt) {
  const Offset o = offset({0, 0, 10, 0, 0, 0.5, 10, 1}, 1, 3);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.nout, 3);
}

TEST(A3pnt, ArcsRunFromTheFirstPointThroughTheSecondToTheThird) {
  struct Case {
    double x1, y1, x2, y2, x3, y3, step;
    int status;
    double sweep;  // signed, radians
  };
  const double s = std::sqrt(0.5);
  const std::vector<Case> cases{
      {1, 0, 0, 1, -1, 0, 0.1, 0, std::numbers::pi},          // upper half, counter-clockwise
      {1, 0, 0, -1, -1, 0, 0.1, 0, -std::numbers::pi},        // lower half, clockwise
      {1, 0, -s, -s, 0, 1, 0.0, 0, -1.5 * std::numbers::pi},  // the long way round
      {0, 0, 1, 1, 2, 2, 0.1, 1, 0},                          // on one line
      {0, 0, 0, 0, 2, 2, 0.1, 1, 0},                          // coinciding points
      {1, 0, 0, 1, -1, 0, 0.001, 2, 0},                       // 3142 points do not fit in 370
  };
  for (const Case& c : cases) {
    std::vector<double> out(740);
    int nout = -1, status = -1;
    vm::A3PNT(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.step, 370, nout, out.data(), status);
    EXPECT_EQ(status, c.status) << c.x2 << " " << c.y2 << " step " << c.step;
    if (status != 0) continue;
    ASSERT_GE(nout, 3);
    EXPECT_EQ(out[0], c.x1);
    EXPECT_EQ(out[2 * nout - 1], c.y3);
    double swept = 0, longest = 0;
    for (int k = 0; k < nout; ++k) {
      EXPECT_NEAR(std::hypot(out[2 * k], out[2 * k + 1]), 1.0, 1e-12);
      if (k == 0) continue;
      double dt = std::atan2(out[2 * k + 1], out[2 * k]) - std::atan2(out[2 * k - 1], out[2 * k - 2]);
      if (dt > std::numbers::pi) dt -= 2 * std::numbers::pi;
      if (dt < -std::numbers::pi) dt += 2 * std::numbers::pi;
      swept += dt;
      longest = std::max(longest, std::hypot(out[2 * k] - out[2 * k - 2], out[2 * k + 1] - out[2 * k - 1]));
    }
    EXPECT_NEAR(swept, c.sweep, 1e-9);
    if (c.step > 0) {
      EXPECT_LE(longest, c.step + 1e-12);
    }
  }
}

TEST(Sdist, DistanceFromTheLineThroughTwoPoints) {
  struct Case {
    double x1, y1, x3, y3, x2, y2, d;
  };
  const std::vector<Case> cases{
      {0, 0, 10, 0, 5, 3, 3},
      {0, 0, 10, 0, 20, -3, 3},
      {0, 0, 3, 4, 4, -3, 5},
      {1, 1, 1, 1, 4, 5, 5},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(vm::SDIST(c.x1, c.y1, c.x3, c.y3, c.x2, c.y2, c.x3 - c.x1, c.y3 - c.y1, 0), c.d, 1e-12);
}
