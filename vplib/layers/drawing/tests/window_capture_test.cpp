// A coverage drawn on the window display with capture on: the window
// system's primitives and attribute setters hand their commands to the
// capture, one feature entry per arc, and a command that cannot be recorded
// turns the window system's capture off.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/displist.hpp"
#include "driver/entry.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/display_workstation.hpp"
#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/hidden.hpp"
#include "selsys/selected_sets.hpp"
#include "tests/entry_fixture.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/window_capture.hpp"
#include "vplib/featdraw/feature_drawing.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/workstations.hpp"
#include "widgets/mdidlg.hpp"
#include "drawing_fixture.hpp"

namespace {

using vm::CFStr;

struct WindowSystemReset : wsys::entrytest::EntryFixture {
  using EntryFixture::reset;
  void TestBody() override {}
};

std::array<int, 6> g_hardcopy{0, 0, 0, 0, 0, 0};
int hardcopy_value(int code) { return code >= 1 && code <= 6 ? g_hardcopy[static_cast<std::size_t>(code - 1)] : 0; }
const vp::MapComposition kLayer{.valhc = hardcopy_value};

class WindowCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSystemReset::reset();
    vp::iglsta = vp::IglSta{};
    vp::wsfields = vp::WorkstationFields{};
    vp::set_map_composition(&kLayer);
    mc::install_display_workstation();
    int model = 9999;
    vp::NEWDEV(model, 1);
    ASSERT_EQ(vp::IERRNM(1), 0);
    vp::INCHES();
    vp::TRIDNT(1);
    prj::PRJOFF(1);
    prj::PRJOFF(2);
    mc::CANINI();
    mc::PGEINI();
    mc::MAPINI();
    mc::MAPLMT(0.1f, 0.1f, 0.9f, 0.9f);
    mc::MAPEXT(0, 0, 100, 100);
    int st = 1;
    mc::CUNITS(2, st);
    vp::clncmn = vp::Clncmn{};
    mc::cmkcmn = mc::CmkCmn{};
    ASSERT_EQ(mc::symbol_define("LINE", 1, "type=8 pattern-number=0"), "");
    ASSERT_EQ(mc::symbol_define("LINE", 1000, "type=8 pattern-number=0"), "");
    vp::CLNSYM(1);
    sel::SELINI();
    sel::HIDINI();
    vp::capture_host() = {};
    vp::install_window_capture();
    // What the window system hands over, as packed words, per feature.
    wsys::GraphicsCallbacks& cb = wsys::graphics_callbacks();
    cb.capture_simple = [this, f = cb.capture_simple](int code, int value) {
      handed.back().insert(handed.back().end(), {code, value});
      return f(code, value);
    };
    cb.capture_two_point = [this, f = cb.capture_two_point](int code, int x1, int y1, int x2, int y2) {
      handed.back().insert(handed.back().end(), {code, x1, y1, x2, y2});
      return f(code, x1, y1, x2, y2);
    };
    cb.capture_multi_point = [this, f = cb.capture_multi_point](int code, int n, const std::int32_t* p) {
      handed.back().insert(handed.back().end(), {code, n});
      handed.back().insert(handed.back().end(), p, p + 2 * n);
      return f(code, n, p);
    };
    vp::CaptureHost& host = vp::capture_host();
    host.set_capture_feature = [this, f = host.set_capture_feature](int on) {
      handed.emplace_back();
      f(on);
    };
  }
  void TearDown() override {
    sel::VXSCAP(0);
    sel::SELCLR();
    sel::SELEND();
    vp::cap_clist_free();
    vp::capture_host() = {};
    vp::set_map_composition(nullptr);
    int flag = 1;
    wsys::VMWINCLOSE(flag);
    if (wsys::GetMdiFrame()) win32::DestroyWindow(wsys::GetMdiFrame());
    WindowSystemReset::reset();
    vp::iglsta = vp::IglSta{};
  }
  std::vector<std::vector<std::int32_t>> handed{{}};
};

TEST_F(WindowCapture, FeatureEntriesHoldTheWindowSystemsCommands) {
  std::string d = "workspace ws\ncoverage ws/r precision=double\n  tic 1 0 0\n  bnd 0 0 100 100\n";
  d += drawing_test::arc_line({1, 1, 2, 0, 0, {{10, 10}, {50, 50}, {90, 20}}});
  d += drawing_test::arc_line({2, 2, 3, 0, 0, {{50, 50}, {50, 90}}});
  d += drawing_test::arc_line({3, 3, 4, 0, 0, {{5, 95}, {20, 60}, {40, 70}, {95, 95}}});
  vmfix::TempWorkspace w(d);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string cov = w / "ws/r";

  vp::cap_init(1, {0, 0, 100, 100});
  int number = 0, st = 9;
  vp::cap_clist_init("r", 2, 0, "ALL", number, st);
  ASSERT_EQ(st, 0);
  vp::cap_cov_start(cov, "", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(wsys::drawing_state().capture, 1) << "the capture turns the window system's capture on";
  EXPECT_EQ(wsys::drawing_state().extentWidth, vp::capture_state().width);
  EXPECT_EQ(wsys::drawing_state().extentHeight, vp::capture_state().height);
  sel::VXSCAP(1);
  int status = 9;
  vp::FDWARC(CFStr(cov), 0, status);
  sel::VXSCAP(0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(wsys::drawing_state().capture, 1) << "no command failed";
  vp::cap_cov_env();
  EXPECT_EQ(wsys::drawing_state().capture, 0);

  // One entry per arc; each holds, packed, exactly what the window system
  // handed over for it: the line attributes first, then its polylines.
  ASSERT_EQ(handed.size(), 4u);
  const vp::CaptureState& cs = vp::capture_state();
  ASSERT_EQ(cs.list.size(), 1u);
  ASSERT_EQ(cs.list[0]->covers.size(), 1u);
  const vp::DisplayList* list = cs.list[0]->covers[0]->list.get();
  for (int recno = 1; recno <= 3; ++recno) {
    SCOPED_TRACE(recno);
    const vp::FeatureEntry* f = vp::AVLfind(list->avl.get(), recno);
    ASSERT_NE(f, nullptr);
    const std::vector<std::int32_t>& want = handed[static_cast<std::size_t>(recno)];
    // The symbol's setters come first, then at the first geometry the line
    // colour, width, cap and join, then the polylines.
    std::size_t first = 0;
    while (first < want.size() && want[first] != vp::kOpPolyline) first += 2;
    ASSERT_LT(first, want.size());
    ASSERT_GE(first, 8u);
    EXPECT_EQ(want[first - 8], vp::kOpLineColour);
    EXPECT_EQ(want[first - 6], vp::kOpLineWidth);
    EXPECT_EQ(want[first - 4], vp::kOpLineCap);
    EXPECT_EQ(want[first - 2], vp::kOpLineJoin);
    ASSERT_GE(f->commands.size(), want.size() + 2);
    const std::vector<std::int32_t> got(f->commands.begin() + 1,
                                        f->commands.begin() + 1 + static_cast<long>(want.size()));
    EXPECT_EQ(got, want);
    EXPECT_EQ(f->commands[want.size() + 1], 0) << "the area ends after the handed commands";
    // The box holds every polyline point.
    for (std::size_t k = first; k < want.size();) {
      ASSERT_EQ(want[k], vp::kOpPolyline);
      const int n = want[k + 1];
      for (int i = 0; i < n; ++i) {
        const int x = want[k + 2 + 2 * i], y = want[k + 3 + 2 * i];
        EXPECT_TRUE(x >= f->xmin && x <= f->xmax && y >= f->ymin && y <= f->ymax);
      }
      k += 2 + 2 * static_cast<std::size_t>(n);
    }
  }
  // Arc 3 spans more of the raster than arc 2.
  const vp::FeatureEntry* a2 = vp::AVLfind(list->avl.get(), 2);
  const vp::FeatureEntry* a3 = vp::AVLfind(list->avl.get(), 3);
  ASSERT_TRUE(a2 && a3);
  EXPECT_GT(a3->xmax - a3->xmin, a2->xmax - a2->xmin);
}

TEST_F(WindowCapture, ACommandThatCannotBeRecordedTurnsCaptureOff) {
  // With no feature open the capture records nothing: each primitive and
  // setter finds its command refused and turns the capture off.
  const std::vector<std::string> cases{"line colour", "fill colour", "line width", "line", "polyline", "polygon"};
  vp::cap_init(1, {0, 0, 100, 100});
  for (const std::string& what : cases) {
    SCOPED_TRACE(what);
    wsys::SetCaptureMode(1);
    wsys::SetCaptureFeature(0);
    std::int32_t colour[3] = {0, 0, 0};
    int x1 = 1, y1 = 2, x2 = 30, y2 = 40, n = 2, width = 2;
    float xy[6] = {1, 2, 3, 4, 5, 6};
    if (what == "line colour") wsys::SETLINECOLOR(colour);
    else if (what == "fill colour") wsys::SETFILLCOLOR(colour);
    else if (what == "line width") wsys::SETLINEWIDTH(width);
    else if (what == "line") wsys::DRAWLINE(x1, y1, x2, y2);
    else if (what == "polyline") wsys::DRAWLINES(n, xy);
    else {
      n = 3;
      wsys::FILLPOLYGON(n, xy);
    }
    EXPECT_EQ(wsys::drawing_state().capture, 0);
  }
  // With a feature open the same line is recorded and capture stays on.
  int number = 0, st = 9;
  vp::cap_clist_init("r", 2, 0, "ALL", number, st);
  vp::cap_cov_start("cov", "", st);
  ASSERT_EQ(st, 0);
  vp::cap_feat_start(7, 0, st);
  ASSERT_EQ(st, 0);
  int x1 = 1, y1 = 2, x2 = 30, y2 = 40;
  wsys::DRAWLINE(x1, y1, x2, y2);
  EXPECT_EQ(wsys::drawing_state().capture, 1);
  vp::cap_feat_end(st);
  ASSERT_EQ(st, 0);
  // A second feature's line after the capture list is gone: refused, off.
  vp::cap_clist_free();
  wsys::DRAWLINE(x1, y1, x2, y2);
  EXPECT_EQ(wsys::drawing_state().capture, 0);
  vp::cap_cov_env();
}

}  // namespace

namespace {

TEST_F(WindowCapture, TheDriversDisplayListFaultsAreTheCapturesReports) {
  vm::base::testing::MessageCapture messages;
  EXPECT_EQ(wsys::InitTraverseFeatures(nullptr, 1), 0);
  EXPECT_NE(messages.text().find("InitTraverseFeatures: display list is NULL"), std::string::npos) << messages.text();
}

}  // namespace
