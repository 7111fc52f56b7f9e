// Drawing a coverage's arcs, polygon outlines, nodes and label points on the
// kernel's test device: what reaches the device, once per feature, through
// the selection, the hidden symbol and the capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/hidden.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/featdraw/feature_drawing.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "drawing_fixture.hpp"

namespace {

using vm::CFStr;

using drawing_test::Arc;
using drawing_test::arc_line;
using FeatureDrawing = drawing_test::DrawingTest;

// The device points of a map point, found from three arcs' ends: the map
// is a scale and a shift of the device.
struct Fit {
  double sx = 0, sy = 0, cx = 0, cy = 0;
  std::array<double, 2> operator()(const std::array<double, 2>& p) const { return {sx * p[0] + cx, sy * p[1] + cy}; }
};

TEST_F(FeatureDrawing, EveryArcReachesTheDeviceOnceThroughTheMapTransform) {
  std::mt19937 rng(85);
  std::uniform_real_distribution<double> coord(1, 99);
  std::uniform_int_distribution<int> count(2, 12);
  std::string d = "workspace ws\ncoverage ws/r precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  std::vector<Arc> arcs;
  for (int id = 1; id <= 120; ++id) {
    Arc a{id, 2 * id, 2 * id + 1, 0, 0, {}};
    for (int k = count(rng); k > 0; --k) a.points.push_back({coord(rng), coord(rng)});
    d += arc_line(a);
    arcs.push_back(a);
  }
  vmfix::TempWorkspace w(d);
  ASSERT_TRUE(w.ok()) << w.error();
  map_and_symbols();
  const std::string cov = w / "ws/r";
  int status = 9;
  vp::FDWARC(CFStr(cov), 0, status);
  ASSERT_EQ(status, 0) << messages.text();
  EXPECT_EQ(static_cast<int>(vp::VALCLN(3)), 1000);
  const auto got = lines();
  ASSERT_EQ(got.size(), arcs.size());
  // The transform from the first two points of the first arc, checked on
  // every point of every arc in order.
  Fit f;
  const auto& p0 = arcs[0].points[0];
  const auto& p1 = arcs[0].points[1];
  f.sx = (got[0][1][0] - got[0][0][0]) / (p1[0] - p0[0]);
  f.sy = (got[0][1][1] - got[0][0][1]) / (p1[1] - p0[1]);
  f.cx = got[0][0][0] - f.sx * p0[0];
  f.cy = got[0][0][1] - f.sy * p0[1];
  EXPECT_GT(f.sx, 0);
  EXPECT_NEAR(f.sx, f.sy, 1e-3 * f.sx) << "the map keeps its aspect";
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    ASSERT_EQ(got[i].size(), arcs[i].points.size()) << "arc " << arcs[i].id;
    for (std::size_t k = 0; k < got[i].size(); ++k) {
      const auto want = f(arcs[i].points[k]);
      EXPECT_NEAR(got[i][k][0], want[0], 1e-3 * std::abs(f.sx) + 1e-4) << "arc " << arcs[i].id << " point " << k;
      EXPECT_NEAR(got[i][k][1], want[1], 1e-3 * std::abs(f.sx) + 1e-4) << "arc " << arcs[i].id << " point " << k;
    }
  }
}

// Arcs 1..6 in a row along y = 10, 20, ...; arc 7 outside the map window.
std::string row_of_arcs(bool with_table) {
  std::string d = "workspace ws\ncoverage ws/a precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  for (int id = 1; id <= 6; ++id)
    d += arc_line({id, id, id + 10, 0, 0, {{10, 10.0 * id}, {50, 10.0 * id}, {90, 10.0 * id}}});
  d += arc_line({7, 7, 17, 0, 0, {{500, 500}, {600, 600}}});
  if (with_table) {
    d += "  table aat\n    item KEEP I 4 4 -1\n";
    for (int id = 1; id <= 7; ++id) d += std::string("    rec KEEP=") + (id % 2 == 1 ? "1" : "0") + "\n";
  }
  return d;
}

TEST_F(FeatureDrawing, ArcsFollowTheSelectionTheWindowAndTheHiddenSymbol) {
  vmfix::TempWorkspace w(row_of_arcs(true));
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/a";
  map_and_symbols({0, 0, 100, 100});
  int status = 9;
  // Everything selected: the six arcs in the window, by number.
  vp::FDWARC(CFStr(cov), 0, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lines().size(), 6u);

  // Odd arcs selected; arc 3 carries the hidden value and is drawn with
  // the hidden symbol 5 while hidden features are on.
  select_kept(cov, 2);
  requests.clear();
  mc::record_calls(true);
  mc::recorded_calls().clear();
  sel::HIDON();
  sel::HIDSET(5);
  const int hidden = sel::HIDINF(3);
  vmfix::TempWorkspace w2("workspace ws\ncoverage ws/h precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n" +
                          arc_line({1, 1, 2, 0, 0, {{10, 10}, {90, 10}}}) +
                          arc_line({hidden, 3, 4, 0, 0, {{10, 30}, {90, 30}}}) +
                          arc_line({3, 5, 6, 0, 0, {{10, 50}, {90, 50}}}));
  ASSERT_TRUE(w2.ok()) << w2.error();
  vp::FDWARC(CFStr(cov), 0, status);
  ASSERT_EQ(status, 0);
  const auto odd = lines();
  ASSERT_EQ(odd.size(), 3u);
  std::set<double> ys;
  for (const auto& l : odd) ys.insert(l[0][1]);
  EXPECT_EQ(ys.size(), 3u);

  mc::recorded_calls().clear();
  requests.clear();
  const std::string hcov = w2 / "ws/h";
  vp::CLNSYM(1);
  vp::FDWARC(CFStr(hcov), 0, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lines().size(), 3u);
  const std::vector<std::string> dashes = calls("DASHPT");
  ASSERT_EQ(dashes.size(), 3u);
  EXPECT_EQ(dashes[0], "DASHPT 0");
  EXPECT_EQ(dashes[1], "DASHPT 3") << "the hidden arc takes symbol 5";
  EXPECT_EQ(dashes[2], "DASHPT 0") << "symbol 1000 after it";

  // A hidden symbol 0 leaves the hidden arc out.
  sel::HIDSET(0);
  requests.clear();
  vp::FDWARC(CFStr(hcov), 0, status);
  EXPECT_EQ(lines().size(), 2u);
  sel::HIDOFF();
}

TEST_F(FeatureDrawing, SelectedNothingDrawsNothingAndLeavesTheStatus) {
  vmfix::TempWorkspace w(row_of_arcs(true));
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/a";
  map_and_symbols();
  int nsel = 0, ntot = 0, st = 0;
  sel::SELSEL(CFStr(cov), 2, CFStr(""), 2, CFStr("KEEP = 7"), nsel, ntot, st);
  ASSERT_EQ(nsel, 0);
  int status = 1234;
  vp::FDWARC(CFStr(cov), 0, status);
  EXPECT_EQ(status, 1234);
  EXPECT_TRUE(lines().empty());
}

// Four unit squares in a row, polygons 2..5 (1 the outside); arc 10
// stands alone.
std::string squares() {
  std::string d = "workspace ws\ncoverage ws/p precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  // Vertical arcs 1..5 at x = 10, 30, 50, 70, 90; bottom arcs 6..9 and top
  // arcs 11..14 between them.
  std::map<int, Arc> arcs;
  for (int k = 0; k < 5; ++k) {
    const double x = 10 + 20.0 * k;
    arcs[k + 1] = {k + 1, 100 + k, 200 + k, k == 0 ? 1 : k + 1, k == 4 ? 1 : k + 2, {{x, 10}, {x, 30}}};
  }
  for (int k = 0; k < 4; ++k) {
    const double x = 10 + 20.0 * k;
    arcs[6 + k] = {6 + k, 100 + k, 101 + k, 1, k + 2, {{x, 10}, {x + 20, 10}}};
    arcs[11 + k] = {11 + k, 200 + k, 201 + k, k + 2, 1, {{x, 30}, {x + 20, 30}}};
  }
  arcs[10] = {10, 300, 301, 0, 0, {{10, 80}, {90, 80}}};
  for (const auto& [id, a] : arcs) d += arc_line(a);
  // Polygon 1, the outside: every outer arc.
  d += "  pal box=10,10,90,30 : 1 0 2, 6 0 2, 7 0 3, 8 0 4, 9 0 5, -5 0 5, -14 0 5, -13 0 4, -12 0 3, -11 0 2\n";
  for (int k = 0; k < 4; ++k) {
    const double x = 10 + 20.0 * k;
    d += "  pal box=" + std::to_string(x) + ",10," + std::to_string(x + 20) + ",30 : " + std::to_string(6 + k) +
         " 0 1, " + std::to_string(k + 2) + " 0 " + (k == 3 ? std::string("1") : std::to_string(k + 3)) + ", -" +
         std::to_string(11 + k) + " 0 1, -" + std::to_string(k + 1) + " 0 " +
         (k == 0 ? std::string("1") : std::to_string(k + 1)) + "\n";
  }
  d += "  table pat\n    item KEEP I 4 4 -1\n";
  for (int p = 1; p <= 5; ++p) d += std::string("    rec KEEP=") + (p == 3 || p == 4 ? "1" : "0") + "\n";
  return d;
}

TEST_F(FeatureDrawing, PolygonOutlinesDrawEachSharedArcOnce) {
  vmfix::TempWorkspace w(squares());
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/p";
  map_and_symbols();
  int status = 9;
  // Every polygon selected: all arcs, the lone one too, in file order.
  vp::FDWPOL(CFStr(cov), status);
  ASSERT_EQ(status, 0) << messages.text();
  EXPECT_EQ(lines().size(), 14u);

  // Squares 3 and 4: their four sides each and the shared arc 3 once.
  select_kept(cov, 3);
  requests.clear();
  std::vector<int> started;
  vp::capture_host() = {};
  vp::cap_init(1, {0, 0, 100, 100});
  int number = 0, st = 0;
  vp::cap_clist_init("p", 3, 0, "ALL", number, st);
  vp::cap_cov_start(cov, "", st);
  sel::VXSCAP(1);
  vp::capture_host().set_capture_feature = [&](int) { started.push_back(vp::capture_state().feature->recno); };
  vp::FDWPOL(CFStr(cov), status);
  sel::VXSCAP(0);
  vp::cap_cov_env();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lines().size(), 7u);
  EXPECT_EQ(started, (std::vector<int>{2, 3, 4, 7, 8, 12, 13})) << "ascending arc numbers";
  vp::cap_clist_free();
}

TEST_F(FeatureDrawing, PlotFileDrawingWalksPolygonByPolygonDrawingEachArcOnce) {
  vmfix::TempWorkspace w(squares());
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/p";
  open_device(1039);
  map_and_symbols();
  std::vector<int> started;
  vp::capture_host() = {};
  vp::cap_init(1, {0, 0, 100, 100});
  int number = 0, st = 0;
  vp::cap_clist_init("p", 2, 0, "ALL", number, st);
  vp::cap_cov_start(cov, "", st);
  sel::VXSCAP(1);
  vp::capture_host().set_capture_feature = [&](int) { started.push_back(vp::capture_state().feature->recno); };
  int status = 9;
  vp::FDWARC(CFStr(cov), 0, status);
  sel::VXSCAP(0);
  vp::cap_cov_env();
  vp::cap_clist_free();
  ASSERT_EQ(status, 0);
  // Polygon 1 first (all outer arcs), then its lowest neighbour 2 and on:
  // the inner arcs 2, 3, 4 once each; the lone arc 10 lies in no polygon.
  const std::vector<int> want{1, 6, 7, 8, 9, 5, 14, 13, 12, 11, 2, 3, 4};
  EXPECT_EQ(started, want);
}

TEST_F(FeatureDrawing, NodesAreDrawnOnceAndNodeZeroAtEveryEnd) {
  std::string d = "workspace ws\ncoverage ws/n precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  d += arc_line({1, 1, 2, 0, 0, {{10, 10}, {50, 50}}});
  d += arc_line({2, 2, 3, 0, 0, {{50, 50}, {90, 10}}});
  d += arc_line({3, 2, 0, 0, 0, {{50, 50}, {50, 90}}});
  d += arc_line({4, 0, 1, 0, 0, {{20, 90}, {10, 10}}});
  vmfix::TempWorkspace w(d);
  ASSERT_TRUE(w.ok()) << w.error();
  map_and_symbols();
  mc::record_calls(true);
  mc::recorded_calls().clear();
  int status = 9;
  vp::FDWNOD(CFStr(w / "ws/n"), 0, CFStr(""), status);
  ASSERT_EQ(status, 0) << messages.text();
  // Nodes 1, 2, 3 once; node 0 at arc 3's end and arc 4's start.
  std::vector<std::string> markers = calls("MARKER");
  EXPECT_EQ(markers.size(), 5u);
  EXPECT_EQ(std::set<std::string>(markers.begin(), markers.end()).size(), 5u) << "each at its own place";
}

// The texts written through the text symbols, in order.
std::vector<std::string>& written() {
  static std::vector<std::string> texts;
  return texts;
}

TEST_F(FeatureDrawing, NodeItemsGiveUserNumbersAndAngles) {
  std::string d = "workspace ws\ncoverage ws/n precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  d += arc_line({1, 1, 2, 0, 0, {{10, 10}, {50, 50}}});
  d += arc_line({2, 2, 3, 0, 0, {{50, 50}, {90, 10}}});
  d += "  table nat\n    item ANG F 8 12 3\n";
  d += "    rec ARC#=1 N#=1 N-ID=100 ANG=0\n    rec ARC#=1 N#=2 N-ID=200 ANG=45\n    rec ARC#=2 N#=3 N-ID=300 ANG=90\n";
  vmfix::TempWorkspace w(d);
  ASSERT_TRUE(w.ok()) << w.error();
  map_and_symbols();
  vp::TextHooks hooks = vp::text_hooks();
  const vp::TextHooks kept = hooks;
  written().clear();
  hooks.plot = [](int count, std::string_view text) { written().emplace_back(text.substr(0, count)); };
  vp::set_text_hooks(hooks);
  mc::record_calls(true);
  mc::recorded_calls().clear();
  int status = 9;
  vp::FDWNOD(CFStr(w / "ws/n"), 1, CFStr("ANG"), status);
  vp::set_text_hooks(kept);
  ASSERT_EQ(status, 0) << messages.text();
  EXPECT_EQ(written(), (std::vector<std::string>{" ", "100", " ", "200", " ", "300"}));
  std::vector<std::string> angles;
  for (const std::string& m : calls("MARKER")) {
    std::istringstream in(m);
    std::string word;
    for (int k = 0; k < 7 && in >> word;) ++k;
    angles.push_back(word);
  }
  EXPECT_EQ(angles, (std::vector<std::string>{"0", "45", "90"}));
  EXPECT_FLOAT_EQ(mc::VALCMK(7), 0.0f);

  // The internal numbers for a negative mode.
  written().clear();
  vp::set_text_hooks(hooks);
  vp::FDWNOD(CFStr(w / "ws/n"), -1, CFStr(""), status);
  vp::set_text_hooks(kept);
  EXPECT_EQ(written(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(FeatureDrawing, NodeZeroWithNodeItemsIsABadArcNodeRelationship) {
  std::string d = "workspace ws\ncoverage ws/z precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  d += arc_line({1, 1, 0, 0, 0, {{10, 10}, {50, 50}}});
  d += "  table nat\n    rec ARC#=1 Z#=1 Z-ID=100\n";
  vmfix::TempWorkspace w(d);
  ASSERT_TRUE(w.ok()) << w.error();
  map_and_symbols();
  int status = 9;
  vp::FDWNOD(CFStr(w / "ws/z"), 0, CFStr(""), status);
  EXPECT_EQ(status, -2);
  EXPECT_TRUE(messages.contains("Bad ARC-NODE relationship encountered.")) << messages.text();
}

TEST_F(FeatureDrawing, LabelPointsTurnByTheirBox) {
  vmfix::TempWorkspace w(
      "workspace ws\ncoverage ws/l precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n"
      "  label 1 poly=0 : 20 20 20 20 20 20\n"
      "  label 2 poly=0 : 40 40 0 30 0 0\n"
      "  label 3 poly=0 : 400 400 400 400 400 400\n");
  ASSERT_TRUE(w.ok()) << w.error();
  map_and_symbols();
  mc::record_calls(true);
  mc::recorded_calls().clear();
  int status = 9;
  vp::FDWPNT(CFStr(w / "ws/l"), 0, status);
  ASSERT_EQ(status, 0) << messages.text();
  // The sixth value is the marker's angle.
  const std::vector<std::string> markers = calls("MARKER");
  ASSERT_EQ(markers.size(), 2u) << "the third lies outside the map";
  EXPECT_EQ(markers[0].substr(markers[0].rfind(" 0.1 0.1 ")), " 0.1 0.1 0 0") << markers[0];
  EXPECT_EQ(markers[1].substr(markers[1].rfind(" 0.1 0.1 ")), " 0.1 0.1 30 0") << markers[1];
  EXPECT_FLOAT_EQ(mc::VALCMK(7), 0.0f) << "the marker angle is put back";
}

TEST_F(FeatureDrawing, OpenFailuresGiveTheirCodes) {
  vmfix::TempWorkspace w("workspace ws\ncoverage ws/e precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n");
  ASSERT_TRUE(w.ok()) << w.error();
  map_and_symbols();
  const std::string cov = w / "ws/e";
  int status = 0;
  vp::FDWARC(CFStr(cov), 0, status);
  EXPECT_EQ(status, 3010);
  vp::FDWPNT(CFStr(cov), 0, status);
  EXPECT_EQ(status, 3030);
  vp::FDWPOL(CFStr(cov), status);
  EXPECT_EQ(status, 3060);
  vp::FDWREG(CFStr(cov), CFStr("lakes"), status);
  EXPECT_EQ(status, -6);
}

TEST_F(FeatureDrawing, ArcNumbersAndMessages) {
  map_and_symbols();
  const double one[2] = {5, 5};
  int status = 0;
  vp::ADWAID(1, one, 7, 2, status);
  EXPECT_EQ(status, 1001);
  EXPECT_TRUE(requests.empty());

  struct Case {
    int code;
    const char* text;
  };
  // Each code is one non-fatal report of exactly its text, with no
  // routine name added.
  const Case cases[] = {{0, ""},
                        {1234, ""},
                        {3010, "Cannot open ARC file"},
                        {2101, "Arcs Cannot Be Plotted\nInvalid Symbol Number"},
                        {1001, "Invalid number of points in ARC"},
                        {3090, "No topology found for coverage"}};
  for (const Case& c : cases) {
    messages.clear();
    vp::ERRMSG(c.code);
    if (*c.text == 0) {
      EXPECT_TRUE(messages.text().empty()) << c.code << messages.text();
      continue;
    }
    ASSERT_EQ(messages.messages().size(), 1u) << c.code << messages.text();
    const vm::base::Message& m = messages.messages().front();
    EXPECT_EQ(m.severity, vm::base::Severity::Nonftl) << c.code;
    EXPECT_EQ(m.text, c.text) << c.code;
    EXPECT_TRUE(m.routine.empty()) << c.code << ' ' << m.routine;
  }
}

}  // namespace
