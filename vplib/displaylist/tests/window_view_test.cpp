// The window system redraws, lists, selects and erases from the capture
// list: a capture written to a graphic image file and read back is drawn by
// the window system's display-list redraw as it was captured.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/displist.hpp"
#include "driver/entry.hpp"
#include "driver/line.hpp"
#include "messages.hpp"
#include "testkit/temp_dir.hpp"
#include "tests/entry_fixture.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/gri.hpp"
#include "vplib/displaylist/window_capture.hpp"

namespace {

using Line = std::vector<std::pair<int, int>>;

struct WindowSystemReset : wsys::entrytest::EntryFixture {
  using EntryFixture::reset;
  void TestBody() override {}
};

// A canvas of 200 x 100 pixels whose map units are pixels, captured with a
// raster of the same size: captured units are pixels.
class WindowView : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSystemReset::reset();
    vm::MESOFF(1);
    window = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(wsys::CanvasCreate(window, 0, 0, 1), 1);
    ASSERT_EQ(wsys::CanvasSelect(0), 1);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    const double map[6] = {1, 0, 0, 0, 1, 0};
    wsys::CanvasSetKernelTransform(identity, identity);
    wsys::CanvasSetMapTransform(map, map);
    vp::capture_host() = {};
    vp::capture_host().window_size = [](int& w, int& h) { w = 200, h = 100; };
    vp::install_window_capture();
  }
  void TearDown() override {
    vp::cap_clist_free();
    vp::capture_host() = {};
    wsys::CanvasResetForTest();
    if (window) win32::DestroyWindow(window);
    WindowSystemReset::reset();
    vm::MESON();
  }

  // Two layers of arcs: ROADS (class ALL) with features 1 to 3 and RIVERS
  // with feature 7, each a random polyline; what was captured, by layer and
  // record number.
  void capture() {
    vp::cap_init(1, {0, 0, 200, 100});
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(0, 199), y(0, 99), n(2, 7);
    int number = 0, status = 0;
    const std::pair<const char*, std::vector<int>> layers[] = {{"ROADS", {1, 2, 3}}, {"RIVERS", {7}}};
    for (const auto& [layer, recnos] : layers) {
      vp::cap_clist_init(layer, 2, 2, std::string(layer) == "ROADS" ? "ALL" : "", number, status);
      ASSERT_EQ(status, 0);
      vp::cap_cov_start(std::string("/data/") + layer, "", status);
      ASSERT_EQ(status, 0);
      for (int recno : recnos) {
        vp::cap_feat_start(recno, 0, status);
        std::vector<std::int32_t> points{0, 0, 150, 90};  // never smaller than a pixel
        for (int k = n(rng); k > 0; --k) points.push_back(x(rng)), points.push_back(y(rng));
        vp::CaptureMultiPointCommand(vp::kOpPolyline, static_cast<int>(points.size() / 2), points);
        vp::cap_feat_end(status);
        ASSERT_EQ(status, 0);
        captured[layer][recno] = on_canvas(points);
      }
      vp::cap_cov_env();
    }
    // The window back from the capture: the canvases' display lists are
    // queried again at their next redraw.
    vp::cap_restore_window();
  }
  // Captured units are the canvas's map units here: the pixels a captured
  // polyline's points fall on.
  static Line on_canvas(const std::vector<std::int32_t>& points) {
    std::int16_t id = -1;
    EXPECT_EQ(wsys::CanvasGetCurrentId(id), 1);
    Line line;
    for (std::size_t k = 0; k + 1 < points.size(); k += 2) {
      std::int16_t px = 0, py = 0;
      EXPECT_EQ(wsys::CanvasInputToPixels(id, points[k], points[k + 1], px, py), 1);
      line.emplace_back(px, py);
    }
    return line;
  }
  // The polylines the window system's redraw of display window 1 over the
  // whole canvas gives.
  static std::vector<Line> redraw() {
    wsys::LineBufferDiscard();
    std::vector<double> box{0, 0, 200, 100};
    int w = 1, reserved = 0, clear = 0;
    wsys::DRAWDISPLAYLIST(w, box.data(), reserved, clear);
    return held();
  }
  static std::vector<Line> held() {
    std::vector<Line> out;
    for (const auto& l : wsys::LineBufferLines()) {
      out.emplace_back();
      for (const win32::POINT& p : l) out.back().emplace_back(p.x, p.y);
    }
    wsys::LineBufferDiscard();
    return out;
  }
  static std::string field(void (*entry)(char*, int)) {
    char text[64];
    entry(text, 64);
    std::string s(text, 64);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  static vp::FeatureEntry* feature(std::size_t layer, int recno) {
    return vp::AVLfind(vp::capture_state().list[layer]->covers[0]->list->avl.get(), recno);
  }

  win32::HWND window = nullptr;
  std::map<std::string, std::map<int, Line>> captured;
  testkit::TempDir dir;
};

TEST_F(WindowView, AGraphicImageFileIsRedrawnAsItWasCaptured) {
  capture();
  const std::vector<Line> expected{captured["ROADS"][1], captured["ROADS"][2], captured["ROADS"][3],
                                   captured["RIVERS"][7]};
  EXPECT_EQ(redraw(), expected);
  vp::cap_gri_write(dir / "plan");
  vp::cap_clist_free();
  EXPECT_TRUE(redraw().empty());
  int scale = 0, status = -1;
  vp::cap_gri_read(dir / "plan", scale, status);
  ASSERT_EQ(status, 0);
  // Reading marked the canvas's display lists for a new query: the redraw
  // finds the file's features.
  EXPECT_EQ(wsys::DisplayListRedrawFlag(1), 1);
  EXPECT_EQ(redraw(), expected);
  EXPECT_EQ(wsys::DisplayListRedrawFlag(1), 0);
}

TEST_F(WindowView, TheCoverListsAreTheCaptureListsEntries) {
  capture();
  EXPECT_EQ(field(wsys::LISTCAPTUREDCOVERS), "1 ROADS ARC.ALL ON,2 RIVERS ARC ON,");
  int id = 1, flag = 0, status = 5;
  wsys::SETCOVERDISPLAY(id, flag, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(vp::capture_state().list[0]->on, 0);
  EXPECT_EQ(field(wsys::LISTDISPLAYEDCOVERS), "2 RIVERS ARC,");
  EXPECT_EQ(redraw(), std::vector<Line>{captured["RIVERS"][7]});
  for (int probe : {2, 3}) {
    id = probe;
    wsys::FINDCAPTUREDCOVER(id, status);
    EXPECT_EQ(status, probe == 2 ? 0 : -1);
  }
  int on = 1;
  wsys::SETALLCOVERSDISPLAY(on);
  EXPECT_EQ(vp::capture_state().list[0]->on, 1);
  // A layer the capture adds shows at once.
  int number = 0;
  vp::cap_clist_init("LABELS", 6, 6, "", number, status);
  EXPECT_EQ(field(wsys::LISTCAPTUREDCOVERS), "1 ROADS ARC.ALL ON,2 RIVERS ARC ON,3 LABELS ANNO ON,");
}

TEST_F(WindowView, SelectionsSingleFeaturesAndErasingReachTheCapturedFeatures) {
  capture();
  // One of the three roads selected: the second.
  wsys::graphics_callbacks().selmem = [](const char*, int, const char*, int& selected, int& total) {
    selected = 1, total = 3;
  };
  std::vector<int> yields{2, 0};
  wsys::graphics_callbacks().selnxt = [&](int& next) {
    next = yields.front();
    yields.erase(yields.begin());
  };
  std::string name = "/data/ROADS", sub = " ";
  int nl = static_cast<int>(name.size()), code = 2, sl = 0;
  wsys::SYNCCOVERSELECTION(name.data(), nl, nl, code, sub.data(), 1, sl);
  EXPECT_EQ(feature(0, 1)->isSelected, 0);
  EXPECT_EQ(feature(0, 2)->isSelected, 1);
  EXPECT_EQ(feature(0, 3)->isSelected, 0);
  EXPECT_EQ(redraw(), (std::vector<Line>{captured["ROADS"][2], captured["RIVERS"][7]}));
  wsys::SELECTALLCAPTURED();
  EXPECT_EQ(feature(0, 3)->isSelected, 1);

  // One feature drawn by coverage, kind, subclass and record number.
  int kind = 2, recno = 3;
  wsys::DRAWCAPTUREDFEATURE(name.data(), nl, nl, kind, sub.data(), 1, sl, recno);
  EXPECT_EQ(held(), std::vector<Line>{captured["ROADS"][3]});
  kind = 3;
  wsys::DRAWCAPTUREDFEATURE(name.data(), nl, nl, kind, sub.data(), 1, sl, recno);
  EXPECT_TRUE(held().empty());

  // Deleting a captured feature draws it once more (to erase it) and the
  // redraw no longer has it.
  vp::cap_feat_delete("/data/ROADS", 2, "", 1);
  EXPECT_EQ(held(), std::vector<Line>{captured["ROADS"][1]});
  EXPECT_EQ(redraw(), (std::vector<Line>{captured["ROADS"][2], captured["ROADS"][3], captured["RIVERS"][7]}));
}

}  // namespace
