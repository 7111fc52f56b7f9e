// Drawing route systems in line and strip-map mode, the class items and
// the line-symbol copies they use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "drawing_fixture.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/featdraw/route_drawing.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symdraw/route_class.hpp"

namespace {

using drawing_test::arc_line;
using vm::CFStr;

// Route 1 along arcs 1 and 2 (measures 0..20), route 2 along the first half
// of arc 3 (measures 0..5), route 3 on the second half of arc 3. Route
// identifiers 30, 10, 20.
std::string routes() {
  std::string d = "workspace ws\ncoverage ws/rt precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  d += arc_line({1, 1, 2, 0, 0, {{10, 10}, {30, 10}}});
  d += arc_line({2, 2, 3, 0, 0, {{30, 10}, {50, 10}}});
  d += arc_line({3, 4, 5, 0, 0, {{10, 50}, {90, 50}}});
  d += "  table sec hwy\n"
       "    rec ROUTELINK#=1 ARCLINK#=1 F-MEAS=0 T-MEAS=10 F-POS=0 T-POS=100\n"
       "    rec ROUTELINK#=1 ARCLINK#=2 F-MEAS=10 T-MEAS=20 F-POS=0 T-POS=100\n"
       "    rec ROUTELINK#=2 ARCLINK#=3 F-MEAS=0 T-MEAS=5 F-POS=0 T-POS=50\n"
       "    rec ROUTELINK#=3 ARCLINK#=3 F-MEAS=40 T-MEAS=60 F-POS=50 T-POS=100\n";
  d += "  table rat hwy\n    item SYM I 4 4 -1\n    item NAME C 8 8 -1\n    item BIG F 8 12 1\n"
       "    rec HWY#=1 HWY-ID=30 SYM=5 NAME=\"a\" BIG=3000000000\n"
       "    rec HWY#=2 HWY-ID=10 SYM=1 NAME=\"b\" BIG=-3000000000\n"
       "    rec HWY#=3 HWY-ID=20 SYM=5 NAME=\"c\" BIG=2.5\n";
  return d;
}

class RouteDrawing : public drawing_test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_TRUE(w_.ok()) << w_.error();
    vp::route_drawing() = vp::RouteDrawing{};
    map_and_symbols();
    // A reference line gives the map's scale and shift on the device.
    int st = 0;
    const double ref[4] = {0, 0, 100, 100};
    mc::CLINE(2, ref, st);
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    sx_ = (l[0][1][0] - l[0][0][0]) / 100.0;
    sy_ = (l[0][1][1] - l[0][0][1]) / 100.0;
    cx_ = l[0][0][0];
    cy_ = l[0][0][1];
    requests.clear();
  }
  // The drawn lines in map coordinates.
  std::vector<std::vector<std::array<double, 2>>> map_lines() const {
    auto out = lines();
    for (auto& l : out)
      for (auto& p : l) p = {(p[0] - cx_) / sx_, (p[1] - cy_) / sy_};
    return out;
  }
  void draw(bool sections, const std::string& symbol_item = "") {
    int st = 9;
    vp::SWOPEN(st);
    ASSERT_EQ(st, 0);
    vp::SWINIT(CFStr(cov_), CFStr("hwy"), st);
    ASSERT_EQ(st, 0) << messages.text();
    vp::SWSYMB(st);
    ASSERT_EQ(st, 0) << messages.text();
    if (sections)
      vp::CDWSLN(CFStr(cov_), CFStr("hwy"), CFStr(symbol_item), CFStr(""), CFStr(""), CFStr(""), 0, {0, 0, 0}, st);
    else vp::CDWRLN(CFStr(cov_), CFStr("hwy"), CFStr(symbol_item), CFStr(""), CFStr(""), CFStr(""), 0, {0, 0, 0}, st);
    status_ = st;
    vp::SWEND();
  }

  vmfix::TempWorkspace w_{routes()};
  std::string cov_ = w_ / "ws/rt";
  double sx_ = 1, sy_ = 1, cx_ = 0, cy_ = 0;
  int status_ = -99;
};

// Each line's x range, rounded to a hundredth, and its y.
std::set<std::array<double, 3>> ranges(const std::vector<std::vector<std::array<double, 2>>>& lines) {
  std::set<std::array<double, 3>> out;
  for (const auto& l : lines) {
    double lo = 1e9, hi = -1e9;
    for (const auto& p : l) lo = std::min(lo, p[0]), hi = std::max(hi, p[0]);
    out.insert({std::round(lo * 100) / 100, std::round(hi * 100) / 100, std::round(l[0][1] * 100) / 100});
  }
  return out;
}

TEST_F(RouteDrawing, LineModeRoutesCoverTheirSectionsMeasures) {
  draw(false);
  ASSERT_EQ(status_, 0) << messages.text();
  // Route 1 joined over arcs 1 and 2, route 2 the first half of arc 3,
  // route 3 the second half.
  const std::set<std::array<double, 3>> want{{10, 50, 10}, {10, 50, 50}, {50, 90, 50}};
  EXPECT_EQ(ranges(map_lines()), want);
}

TEST_F(RouteDrawing, LineModeSectionsFollowTheRouteSelection) {
  draw(true);
  ASSERT_EQ(status_, 0) << messages.text();
  EXPECT_EQ(ranges(map_lines()).size(), 4u);

  int nsel = 0, ntot = 0, st = 0;
  sel::SELSEL(CFStr(cov_), 8, CFStr("hwy"), 2, CFStr("HWY-ID = 10"), nsel, ntot, st);
  ASSERT_EQ(st, 0) << messages.text();
  ASSERT_EQ(nsel, 1);
  requests.clear();
  draw(true);
  ASSERT_EQ(status_, 0);
  const std::set<std::array<double, 3>> want{{10, 50, 50}};
  EXPECT_EQ(ranges(map_lines()), want) << "the sections of route 2 alone";
}

TEST_F(RouteDrawing, SymbolsComeFromTheItemAndTheStateIsRestored) {
  mc::record_calls(true);
  mc::recorded_calls().clear();
  draw(false, "SYM");
  ASSERT_EQ(status_, 0) << messages.text();
  EXPECT_EQ(calls("DASHPT"), (std::vector<std::string>{"DASHPT 3", "DASHPT 0", "DASHPT 3"}));
  EXPECT_EQ(static_cast<int>(vp::VALCLN(3)), 1) << "the line symbol before the drawing";
  EXPECT_EQ(mc::map_value(5), 2.0);
}

TEST_F(RouteDrawing, StripsAreNumberedByRouteIdentifier) {
  vp::route_drawing().strip_map = 1;
  int st = 0;
  vp::SWOPEN(st);
  vp::SWINIT(CFStr(cov_), CFStr("hwy"), st);
  ASSERT_EQ(st, 0) << messages.text();
  vp::SWSYMB(st);
  ASSERT_EQ(st, 0) << messages.text();
  EXPECT_EQ(vp::route_drawing().strip_count, 4.0);
  struct Case {
    int id, strip;
  };
  for (const Case c : {Case{10, 1}, Case{20, 2}, Case{30, 3}}) {
    int strip = 0, status = 9;
    vp::SEGIDX(c.id, strip, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(strip, c.strip) << c.id;
  }
  int strip = 7, status = 0;
  vp::SEGIDX(99, strip, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(strip, 0);
  EXPECT_FLOAT_EQ(vp::SEGTOL(), 60.0f / 1000.0f);

  // Measures clamped to the strip map's range and reversed: nothing drawn,
  // the status untouched.
  requests.clear();
  status = 1234;
  vp::SEGGLN(70, 80, 1, 1000, 0, 0, 0, status);
  EXPECT_EQ(status, 1234);
  EXPECT_TRUE(requests.empty());

  // The bars of routes 30, 10, 20 lie at y = 1, 3, 2: route 30's lowest.
  vp::CDWRLN(CFStr(cov_), CFStr("hwy"), CFStr(""), CFStr(""), CFStr(""), CFStr(""), 0, {0, 0, 0}, st);
  ASSERT_EQ(st, 0) << messages.text();
  const auto l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_LT(l[0][0][1], l[2][0][1]);
  EXPECT_LT(l[2][0][1], l[1][0][1]);
  EXPECT_GT(l[0][1][0], l[0][0][0]) << "a bar runs along the measures";
  messages.clear();
  vp::SWEND();
  EXPECT_TRUE(messages.text().empty()) << messages.text();
}

// The end of a strip map whose graph had no extent before restores it
// quietly and leaves the message switches as the caller had them.
TEST_F(RouteDrawing, StripMapEndKeepsTheCallersMessageSwitches) {
  vp::route_drawing().strip_map = 1;
  int st = 0;
  vp::SWOPEN(st);
  vp::SWINIT(CFStr(cov_), CFStr("hwy"), st);
  ASSERT_EQ(st, 0) << messages.text();
  vp::SWSYMB(st);
  ASSERT_EQ(st, 0) << messages.text();
  ASSERT_GE(vp::route_drawing().graph.extent[0], 9.99e35) << "no graph extent before the strip map";
  messages.clear();
  vm::MESOFF(1);
  vp::SWEND();
  const bool all = vm::base::all_enabled(), collecting = vm::base::collecting();
  vm::MESON();
  EXPECT_FALSE(all) << "messages were off before the end and stay off";
  EXPECT_FALSE(collecting);
  EXPECT_TRUE(messages.text().empty()) << messages.text();
}

TEST_F(RouteDrawing, PiecesAndOffsets) {
  int status = 0;
  const double two[4] = {10, 10, 20, 10};
  vp::SEGDLN(2, two, 0.0, 0, 0, 1000, 0, status);
  EXPECT_EQ(status, -1) << "a point event comes as three points";

  // A line shifted to its left by the offset (page inches in map units).
  vp::SEGDLN(2, two, 10.0, 0, 0, 1000, 0.5, status);
  ASSERT_EQ(status, 0);
  const auto l = map_lines();
  ASSERT_EQ(l.size(), 1u);
  const double d = vp::TRNDIS2(0.5, 10, 10);
  EXPECT_GT(d, 0);
  EXPECT_NEAR(l[0][0][1], 10 + d, 1e-3);
  EXPECT_NEAR(l[0][1][1], 10 + d, 1e-3);
  EXPECT_NEAR(l[0][0][0], 10, 1e-3);
  EXPECT_NEAR(l[0][1][0], 20, 1e-3);

  // A point event drawn as a marker turned by the line's direction.
  mc::record_calls(true);
  mc::recorded_calls().clear();
  const double event[6] = {10, 10, 15, 15, 20, 20};
  vp::SEGDLN(3, event, 0.0, 1, 1, 1000, 0, status);
  ASSERT_EQ(status, 0);
  const auto markers = calls("MARKER");
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_NE(markers[0].find(" 45 "), std::string::npos) << markers[0];
}

TEST_F(RouteDrawing, ClassItems) {
  int channel = 0, status = 0;
  vp::CLAOPN(channel, CFStr(cov_), 8, CFStr("hwy"), CFStr("NAME"), CFStr(""), CFStr(""), status);
  EXPECT_EQ(status, -2);
  EXPECT_TRUE(messages.contains("Item must be numeric")) << messages.text();

  vp::CLAOPN(channel, CFStr(cov_), 8, CFStr("hwy"), CFStr("BIG"), CFStr(""), CFStr(""), status);
  ASSERT_EQ(status, 0) << messages.text();
  struct Case {
    int record, value;
  };
  for (const Case c : {Case{1, 2147483647}, Case{2, -2147483647}, Case{3, 2}}) {
    int v = 0;
    vp::CLAIGT(channel, c.record, v, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(v, c.value) << c.record;
  }
  vp::CLACLS(channel);
}

TEST_F(RouteDrawing, LineSymbolCopiesAndColours) {
  ASSERT_EQ(mc::symbol_define("LINE", 7, "type=8 pattern-number=2 colour=3"), "");
  ASSERT_EQ(mc::symbol_define("LINE", 7, "type=8 pattern-number=4 colour=3"), "");
  int status = 9;
  vp::CLNCPY(7, 1002, status);
  ASSERT_EQ(status, 0);
  vp::Clncmn& t = vp::clncmn;
  vp::CLNFIX();
  ASSERT_GT(t.first(1002), 0);
  EXPECT_EQ(t.row(t.first(1002)).record.parameter, 2);
  EXPECT_EQ(t.row(t.first(1002) + 1).record.parameter, 4);
  // Copied again: the old copy goes first.
  const int rows = t.row_count;
  vp::CLNCPY(7, 1002, status);
  vp::CLNFIX();
  EXPECT_EQ(t.row_count, rows);
  vp::CLNCPY(9, 1002, status);
  EXPECT_EQ(status, -1) << "a symbol without rows";
  vp::CLNCPY(7, 7, status);
  EXPECT_EQ(status, 0);

  vp::CLNSYM(1002);
  t.layer_selector = 2;
  vp::CLNTRU({0, 5 << 16, 0});
  EXPECT_NE(t.row(t.first(1002) + 1).record.colour, t.row(t.first(1002)).record.colour) << "the second layer only";
  t.layer_selector = 0;
}

TEST_F(RouteDrawing, MissingCoverageAndRouteSystemAreReported) {
  int status = 0;
  vp::SWINIT(CFStr(w_ / "ws/none"), CFStr("hwy"), status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(messages.contains("does not exist")) << messages.text();
  messages.clear();
  vp::SWINIT(CFStr(cov_), CFStr("bus"), status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(messages.contains("Route-system bus does not exist in coverage")) << messages.text();
}

}  // namespace
