#include "voklib/route_sections.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfix/vmfix.hpp"
#include "vmbase/bitmap.hpp"
#include "line_weeding_state.hpp"

namespace {

using vm::base::testing::MessageCapture;

// Route 1 runs along arcs 1 and 2 and, after a gap in space and measure,
// arc 3; route 2 has decreasing measures; route 3 runs arc 2 backwards.
constexpr const char* kRoutes = R"(
workspace ws
coverage ws/rt precision=double
  tic 1 0 0
  arc 1 from=1 to=2 left=0 right=0 : 0 0, 4 0, 10 0
  arc 2 from=2 to=3 left=0 right=0 : 10 0, 10 10
  arc 3 from=4 to=5 left=0 right=0 : 20 0, 30 0
  table sec hwy
    rec ROUTELINK#=1 ARCLINK#=1 F-MEAS=0 T-MEAS=10 F-POS=0 T-POS=100
    rec ROUTELINK#=1 ARCLINK#=2 F-MEAS=10 T-MEAS=20 F-POS=0 T-POS=100
    rec ROUTELINK#=1 ARCLINK#=3 F-MEAS=30 T-MEAS=40 F-POS=0 T-POS=100
    rec ROUTELINK#=2 ARCLINK#=1 F-MEAS=100 T-MEAS=0 F-POS=0 T-POS=100
    rec ROUTELINK#=3 ARCLINK#=2 F-MEAS=0 T-MEAS=10 F-POS=100 T-POS=0
)";

struct Line {
  float mlo, mhi;
  double length;
  std::vector<double> xy;
};

class Routes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws.ok()) << ws.error();
    int st = 0;
    vok::SECOPN(chan, vm::CFStr(ws / "ws/rt"), "HWY", 1, st);
    ASSERT_EQ(st, 0);
    vm::ARCOPN(arcs, vm::CFStr(ws / "ws/rt"), 1, 1, st);
    ASSERT_EQ(st, 0);
    vok::RTERST();
    vok::EVTRST();
  }
  void TearDown() override {
    vok::SECCLS(chan);
    vm::ARCCLS(arcs);
  }
  std::vector<Line> lines(int route, float from, float to, int join, double tol = 1e-6) {
    std::vector<Line> out;
    std::vector<double> xy(1000);
    for (int guard = 0; guard < 20; ++guard) {
      Line l{};
      int n = 0, st = 0;
      vok::EVTPTS(chan, arcs, route, from, to, join, tol, 0, l.mlo, l.mhi, xy, n, l.length, st);
      if (st != 0) {
        EXPECT_EQ(st, 1);
        break;
      }
      l.xy.assign(xy.begin(), xy.begin() + 2 * n);
      out.push_back(l);
    }
    return out;
  }
  std::vector<std::pair<float, float>> ranges(int route, float from, float to, float gap) {
    std::vector<std::pair<float, float>> out;
    for (int guard = 0; guard < 20; ++guard) {
      float lo = 0, hi = 0;
      int st = 0;
      vok::EVTINT(chan, route, from, to, gap, 0, lo, hi, st);
      if (st != 0) break;
      out.emplace_back(lo, hi);
    }
    return out;
  }
  vmfix::TempWorkspace ws{kRoutes};
  int chan = 0, arcs = 0;
};

TEST_F(Routes, SeekingRoutes) {
  const struct {
    int route;
    std::vector<int> records;
  } cases[] = {{1, {1, 2, 3}}, {2, {4}}, {3, {5}}, {1, {1, 2, 3}}};
  for (const auto& c : cases) {
    int first = 0, st = 0, rec = 0;
    vok::RTESEK(chan, c.route, first, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(first, c.records.front());
    std::vector<int> got;
    vok::SecRecord r;
    for (vok::SECRD(chan, rec, r, st); st == 0; vok::SECRD(chan, rec, r, st)) got.push_back(rec);
    EXPECT_EQ(got, c.records) << c.route;
  }
  MessageCapture cap;
  int first = 0, st = 0;
  vok::RTESEK(chan, 9, first, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Unable to find sections for route 9"));
  float lo = 0, hi = 0;
  vok::SECEX2(chan, 9, lo, hi, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lo, 1.0e10f);
  EXPECT_EQ(hi, -1.0e10f);
  vok::SECEX2(chan, 1, lo, hi, st);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0.f, 40.f));
  vok::SecRecord r;
  vok::SECRDR(chan, 4, r, st);
  EXPECT_EQ(r.fmeas, 100.f);
  vok::SECRDR(chan, 6, r, st);
  EXPECT_EQ(st, -1);
}

TEST_F(Routes, ClippingOneSection) {
  const struct {
    float m1, m2, p1, p2, from, to;
    int status;
    float posa, posb, mlo, mhi;
  } cases[] = {
      {0, 10, 0, 100, 2, 5, 0, 20, 50, 2, 5},       {0, 10, 0, 100, -5, 50, 0, 0, 100, 0, 10},
      {0, 10, 0, 100, 10, 10, 0, 100, 100, 10, 10},  // a point at the section's end
      {0, 10, 0, 100, 11, 11, -1, 0, 0, 0, 0},      {0, 10, 0, 100, 10, 20, -1, 0, 0, 0, 0},  // touching is no overlap
      {10, 0, 0, 100, 2, 5, 0, 50, 80, 2, 5},                                                 // decreasing measures
      {0, 10, 100, 0, 2, 5, 0, 80, 50, 2, 5},                                                 // the arc run backwards
      {5, 5, 30, 40, 5, 5, 0, 30, 40, 5, 5},
  };
  for (const auto& c : cases) {
    float a = 0, b = 0, lo = 0, hi = 0;
    int st = 0;
    vok::EVTSEC(c.m1, c.m2, c.p1, c.p2, c.from, c.to, a, b, lo, hi, st);
    EXPECT_EQ(st, c.status) << c.m1 << " " << c.m2 << " " << c.from << " " << c.to;
    if (st != 0) continue;
    EXPECT_FLOAT_EQ(a, c.posa);
    EXPECT_FLOAT_EQ(b, c.posb);
    EXPECT_EQ(lo, c.mlo);
    EXPECT_EQ(hi, c.mhi);
  }
}

TEST_F(Routes, MeasureRanges) {
  using R = std::vector<std::pair<float, float>>;
  EXPECT_EQ(ranges(1, 0, 40, 5), (R{{0, 20}, {30, 40}}));
  EXPECT_EQ(ranges(1, 0, 40, 15), (R{{0, 40}}));
  EXPECT_EQ(ranges(1, 22, 28, 0), (R{{1.0e35f, -1.0e35f}}));  // nothing inside: one empty range
  EXPECT_EQ(ranges(2, 30, 100, 0), (R{{30, 100}}));
  // Decreasing measures: the section's lower measure is what TO is compared
  // with, so an interval below the from-measure still finds it.
  EXPECT_EQ(ranges(2, 85, 95, 0), (R{{85, 95}}));
  EXPECT_EQ(ranges(2, 0, 20, 0), (R{{0, 20}}));
}

TEST_F(Routes, LinesAlongARoute) {
  auto joined = lines(1, 2, 35, 1);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[0].xy, (std::vector<double>{2, 0, 4, 0, 10, 0, 10, 10}));
  EXPECT_EQ(std::make_pair(joined[0].mlo, joined[0].mhi), std::make_pair(2.f, 20.f));
  EXPECT_NEAR(joined[0].length, 18, 1e-9);
  EXPECT_EQ(joined[1].xy, (std::vector<double>{20, 0, 25, 0}));
  EXPECT_EQ(std::make_pair(joined[1].mlo, joined[1].mhi), std::make_pair(30.f, 35.f));
  EXPECT_EQ(lines(1, 2, 35, 0).size(), 3u);  // one line per section
  // Measures 100 to 0 along the arc: measure 25 lies at 75 percent.
  auto reversed = lines(2, 25, 100, 0);
  ASSERT_EQ(reversed.size(), 1u);
  EXPECT_EQ(reversed[0].xy, (std::vector<double>{0, 0, 4, 0, 7.5, 0}));
  EXPECT_EQ(std::make_pair(reversed[0].mlo, reversed[0].mhi), std::make_pair(25.f, 100.f));
  // An interval that ends below the section's from-measure of 100.
  auto below = lines(2, 85, 95, 0);
  ASSERT_EQ(below.size(), 1u);
  const std::vector<double> want{0.5, 0, 1.5, 0};
  ASSERT_EQ(below[0].xy.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(below[0].xy[i], want[i], 1e-6) << i;
  EXPECT_EQ(std::make_pair(below[0].mlo, below[0].mhi), std::make_pair(85.f, 95.f));
}

TEST_F(Routes, PointLocations) {
  auto at = lines(1, 5, 5, 1);
  ASSERT_EQ(at.size(), 1u);  // a point location ends the iteration
  EXPECT_EQ(at[0].xy, (std::vector<double>{4, 0, 5, 0, 10, 0}));
  EXPECT_EQ(at[0].length, 0);
  // Along arc 2 run backwards the neighbours come in the route's direction.
  auto back = lines(3, 5, 5, 0);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].xy, (std::vector<double>{10, 10, 10, 5, 10, 0}));
}

TEST_F(Routes, RoutesAgainstABox) {
  const struct {
    int route, mode;
    double box[4];
    int result;
  } cases[] = {
      {1, 0, {8, -1, 12, 1}, 1},  // arcs 1 and 2 touch it
      {1, 1, {8, -1, 12, 1}, 0},  // not every section lies inside
      {1, 1, {-1, -1, 31, 11}, 1}, {1, 0, {40, 40, 50, 50}, 0},
      {1, 0, {3, 2, 12, 5}, 1},  // arc 2 crosses, no end inside
      {3, 0, {9, 4, 11, 6}, 1},
  };
  for (const auto& c : cases) {
    int result = -1, st = 0;
    vok::RTEVIS2(chan, arcs, 0, c.route, c.mode, c.box, result, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(result, c.result) << c.route << " " << c.mode << " " << c.box[0];
  }
  // Arcs outside the arc map are not seen.
  int map = 0, result = -1, st = 0;
  vm::BITCRE(map);
  vm::BITSET(3, 1, map);
  const double box[4] = {8, -1, 12, 1};
  vok::RTEVIS2(chan, arcs, map, 1, 0, box, result, st);
  EXPECT_EQ(result, 0);
  vm::BITCLS(map);
  vok::RTEVIS2(chan, arcs, 0, 9, 0, box, result, st);
  EXPECT_EQ(st, -1);
}

TEST_F(Routes, WeedingAndTheChannelLimit) {
  vok::wedcmn = {1, 0.5};
  auto weeded = lines(1, 0, 10, 0);
  vok::wedcmn = {};
  ASSERT_EQ(weeded.size(), 1u);
  EXPECT_EQ(weeded[0].xy, (std::vector<double>{0, 0, 10, 0}));  // (4, 0) lies on the line
  std::vector<int> open;
  int c = 0, st = 0;
  for (int i = 0; i < 40 && st == 0; ++i) {
    vok::SECOPN(c, vm::CFStr(ws / "ws/rt"), "HWY", 1, st);
    if (st == 0) open.push_back(c);
  }
  EXPECT_EQ(open.size(), 29u);  // the fixture holds one
  MessageCapture cap;
  vok::SECOPN(c, vm::CFStr(ws / "ws/rt"), "HWY", 1, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.contains("Not enough SECSYS channels"));
  for (int k : open) vok::SECCLS(k);
  vok::SECOPN(c, vm::CFStr(ws / "ws/rt"), "NONE", 1, st);
  EXPECT_EQ(st, -1);
}

TEST(RouteSplit, AZeroLengthPieceAtTheSplitTakesItsLowMeasure) {
  // 499 points on arc 1, then a section of length 0 at the start of arc 2,
  // whose first two points repeat the line's end.
  std::string d = "workspace ws\ncoverage ws/long precision=double\n  tic 1 0 0\n  arc 1 from=1 to=2 left=0 right=0 :";
  for (int i = 0; i < 499; ++i) d += (i ? ", " : " ") + std::to_string(i) + " 0";
  d += "\n  arc 2 from=2 to=3 left=0 right=0 : 498 0, 498 0, 498 5\n  table sec hwy\n"
       "    rec ROUTELINK#=1 ARCLINK#=1 F-MEAS=0 T-MEAS=10 F-POS=0 T-POS=100\n"
       "    rec ROUTELINK#=1 ARCLINK#=2 F-MEAS=10 T-MEAS=12 F-POS=0 T-POS=0\n";
  vmfix::TempWorkspace ws(d);
  ASSERT_TRUE(ws.ok()) << ws.error();
  int chan = 0, arcs = 0, st = 0;
  vok::SECOPN(chan, vm::CFStr(ws / "ws/long"), "HWY", 1, st);
  vm::ARCOPN(arcs, vm::CFStr(ws / "ws/long"), 1, 1, st);
  vok::RTERST();
  std::vector<double> xy(1000);
  float mlo = 0, mhi = 0;
  int n = 0;
  double length = 0;
  vok::EVTPTS(chan, arcs, 1, 0, 20, 1, 1e-6, 0, mlo, mhi, xy, n, length, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, 500);
  EXPECT_TRUE(std::isfinite(mhi));
  EXPECT_EQ(mhi, 10.f);
  vok::SECCLS(chan);
  vm::ARCCLS(arcs);
  vok::RTERST();
}

}  // namespace
