// The display list of captured features: thinning, selections, the lists of
// covers, the traversal and the redraw flags.
#include <cstring>

#include "driver/line.hpp"
#include "capture_view_fixture.hpp"
#include "entry_fixture.hpp"

namespace wsys {
namespace {

// A bare canvas of 200 x 100 pixels whose map units are pixels; the
// captured units are map units times the scale.
class DisplayLists : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    window = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(CanvasCreate(window, 0, 0, 1), 1);
    ASSERT_EQ(CanvasSelect(0), 1);
    const float identity[6] = {1, 0, 0, 1, 0, 0};  // column by column
    const double map[6] = {1, 0, 0, 0, 1, 0};
    CanvasSetKernelTransform(identity, identity);
    CanvasSetMapTransform(map, map);
    capture.install();
    SetDisplayListOrigin(0, 0, 200, 100);
    SetDisplayListScale(1);
  }
  void TearDown() override {
    CanvasResetForTest();
    if (window) win32::DestroyWindow(window);
    EntryFixture::TearDown();
  }
  using Cover = entrytest::TestCapture::Cover;
  using Feature = entrytest::TestCapture::Feature;
  Feature& feature(Cover& cls, int recno, std::vector<std::int32_t> points, int code = 7) {
    Feature& f = capture.add_feature(cls, recno);
    graphics_callbacks().capture_multi_point(code, static_cast<int>(points.size() / 2), points.data());
    return f;
  }
  static CaptureDisplayList* list(Cover& cls) { return entrytest::TestCapture::handle(cls.list.get()); }
  // Draws display window 1 over the whole canvas; the polylines it gave.
  int polylines(int* points = nullptr) {
    LineBufferDiscard();
    const double box[4] = {0, 0, 200, 100};
    int w = 1, reserved = 0, clear = 0;
    RequeryDisplayWindow(1, box);
    std::vector<double> b(box, box + 4);
    DRAWDISPLAYLIST(w, b.data(), reserved, clear);
    if (points) *points = LineBufferPointCount();
    return LineBufferLineCount();
  }
  HWND window = nullptr;
  entrytest::TestCapture capture;
};

TEST_F(DisplayLists, ThinningByResolutionKindAndScale) {
  struct Case {
    int kind;
    double scale;  // captured units per map unit: m = 1 / scale
    int resolution;
    int points;  // of the polyline drawn
  };
  // x = 0, 20, 45, 60, 100 in captured units
  const Case cases[] = {
      {2, 1, 300, 5},   // m = 1: no thinning
      {2, 10, 300, 3},  // s = 30: 0, 45 and 100 are kept
      {2, 10, 200, 4},  // s = 20: 0, 20, 45 and 100
      {1, 10, 300, 5},  // points are never thinned
      {4, 10, 300, 5},  // nor nodes
  };
  for (const Case& c : cases) {
    capture.clear();
    auto& cover = capture.add_entry("ROADS", "", c.kind, 2);
    Cover& cls = capture.add_cover(cover, "ROADS", "");
    feature(cls, 1, {0, 0, 20, 0, 45, 0, 60, 0, 100, 0});
    SetDisplayListScale(c.scale);
    SetThinResolution(c.resolution);
    int points = 0;
    EXPECT_EQ(polylines(&points), 1) << c.kind << " " << c.scale;
    EXPECT_EQ(points, c.points) << c.kind << " " << c.scale << " " << c.resolution;
  }
}

TEST_F(DisplayLists, APolylineEndsAtItsLastKeptPointAndSmallFeaturesGo) {
  SetDisplayListScale(10);  // m = 0.1, s = 10, t = 7.07
  auto& cover = capture.add_entry("ROADS", "", 2, 2);
  Cover& cls = capture.add_cover(cover, "ROADS", "");
  feature(cls, 1, {0, 0, 12, 0, 15, 0, 18, 0});  // last two within 10 of (12, 0)
  feature(cls, 2, {0, 0, 5, 5});                 // smaller than t both ways
  Feature& off = feature(cls, 3, {0, 0, 500, 500});
  off.isSelected = 0;  // however large
  int points = 0;
  EXPECT_EQ(polylines(&points), 1);
  EXPECT_EQ(points, 2);
}

TEST_F(DisplayLists, SelectionsFollowTheSelectedSets) {
  auto& cover = capture.add_entry("ROADS", "", 2, 2);
  Cover& cls = capture.add_cover(cover, "ROADS", "");
  for (int k = 1; k <= 3; ++k) feature(cls, k, {0, 0, 50 * k, 40});
  struct Case {
    int selected, total;
    std::vector<int> marked;  // what SELNXT yields
    bool all_sets;            // SyncAllSelections, else SyncCoverSelection
    int drawn;
  };
  const Case cases[] = {
      {0, 25, {}, false, 0}, {0, 25, {}, true, 3},  {0, 0, {}, false, 3},
      {3, 3, {}, false, 3},  {1, 3, {2}, false, 1}, {2, 3, {1, 3}, true, 2},
  };
  for (const Case& c : cases) {
    std::size_t next = 0;
    graphics_callbacks().selmem = [&](const char*, int, const char*, int& selected, int& total) {
      selected = c.selected, total = c.total;
      next = 0;
    };
    graphics_callbacks().selnxt = [&](int& id) { id = next < c.marked.size() ? c.marked[next++] : 0; };
    if (c.all_sets) {
      SYNCALLSELECTIONS();
    } else {
      std::string name = "ROADS", sub = " ";
      int nl = 5, code = 2, sl = 0;
      SYNCCOVERSELECTION(name.data(), 5, nl, code, sub.data(), 1, sl);
    }
    EXPECT_EQ(polylines(), c.drawn) << c.selected << " of " << c.total << (c.all_sets ? " all" : " cover");
  }
  // a cover of another class code is left alone
  capture.set_all_selections(list(cls), 0);
  std::string name = "ROADS", sub = "";
  int nl = 5, code = 3, sl = 0;
  SELECTCOVERFEATURES(name.data(), 5, nl, code, sub.data(), 0, sl);
  EXPECT_EQ(polylines(), 0);
  SELECTALLCAPTURED();
  EXPECT_EQ(polylines(), 3);
}

TEST_F(DisplayLists, ANullListStopsTheWholeRedraw) {
  auto& cover = capture.add_entry("ROADS", "", 2, 2);
  Cover& broken = capture.add_cover(cover, "BROKEN", "");
  Cover& good = capture.add_cover(cover, "ROADS", "");
  feature(good, 1, {0, 0, 50, 50});
  broken.list.reset();
  calls();
  EXPECT_EQ(polylines(), 0);
  const auto c = calls();
  EXPECT_NE(std::find(c.begin(), c.end(), "cap_error \"InitTraverseFeatures: display list is NULL\""), c.end());
  // a window out of range is reported too
  EXPECT_EQ(InitTraverseFeatures(list(good), 0), 0);
  EXPECT_EQ(InitTraverseFeatures(list(good), entrytest::TestCapture::kWindows + 1), 0);
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(DisplayLists, TraversalRunsInRecordOrder) {
  auto& cover = capture.add_entry("ROADS", "", 2, 2);
  Cover& cls = capture.add_cover(cover, "ROADS", "");
  for (int recno : {5, 2, 8, 1, 3, 9, 7}) feature(cls, recno, {0, 0, 10, 10});
  const std::int32_t box[4] = {-10, -10, 100, 100};
  ASSERT_EQ(capture.window_query(list(cls), 2, box), 1);
  ASSERT_EQ(InitTraverseFeatures(list(cls), 2), 1);
  std::vector<int> order;
  while (const CaptureFeatureEntry* f = NextFeature()) order.push_back(capture.feature(f).recno);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 7, 8, 9}));
}

TEST_F(DisplayLists, CoverListsStayInTheirBuffer) {
  auto& first = capture.add_entry("RIVERS", "", 2, 2);
  auto& roads = capture.add_entry("ROADS", "ALL", 6, 6);
  char text[256];
  ListCoversText(text, sizeof text);
  EXPECT_STREQ(text, "1 RIVERS ARC ON,2 ROADS ANNO.ALL ON,");
  first.on = 0;
  ListDisplayedCoversText(text, sizeof text);
  EXPECT_STREQ(text, "2 ROADS ANNO.ALL,");
  roads.className.clear();
  ListCoversText(text, sizeof text);
  EXPECT_STREQ(text, "1 RIVERS ARC OFF,2 ROADS ANNO ON,");
  // an entry that does not fit whole is left out; nothing past the buffer
  std::memset(text, '#', sizeof text);
  ListCoversText(text, 20);
  EXPECT_STREQ(text, "1 RIVERS ARC OFF,");
  EXPECT_EQ(text[20], '#');
  // through the entry: the field comes back blank-padded
  char field[24];
  LISTCAPTUREDCOVERS(field, 24);
  EXPECT_EQ(std::string(field, 24), "1 RIVERS ARC OFF,       ");
  int id = 2, flag = 0, status = 5;
  SETCOVERDISPLAY(id, flag, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(roads.on, 0);
  id = 9;
  SETCOVERDISPLAY(id, flag, status);
  EXPECT_EQ(status, -1);
  FINDCAPTUREDCOVER(id, status);
  EXPECT_EQ(status, -1);
  id = 1;
  FINDCAPTUREDCOVER(id, status);
  EXPECT_EQ(status, 0);
  int on = 1;
  SETALLCOVERSDISPLAY(on);
  EXPECT_EQ(first.on + roads.on, 2);
  int r = 250, got = 0;
  SETDISPLAYTHINNING(r);
  GETDISPLAYTHINNING(got);
  EXPECT_EQ(got, 250);
}

TEST_F(DisplayLists, RedrawFlagsAndAFailedAllocation) {
  auto& cover = capture.add_entry("ROADS", "", 2, 2);
  Cover& cls = capture.add_cover(cover, "ROADS", "");
  feature(cls, 1, {0, 0, 60, 60});
  EXPECT_EQ(DisplayListRedrawFlag(1), -1);
  MARKDISPLAYLISTS();  // nothing without flags
  RESETDISPLAYLISTS();
  EXPECT_EQ(DisplayListRedrawFlag(1), 1);  // the current canvas, slot 1, class 1
  EXPECT_EQ(DisplayListRedrawFlag(2), 0);
  // the next redraw queries first and clears the flag
  LineBufferDiscard();
  double box[4] = {0, 0, 200, 100};
  int w = 1, reserved = 0, clear = 1;
  DRAWDISPLAYLIST(w, box, reserved, clear);
  EXPECT_EQ(DisplayListRedrawFlag(1), 0);
  EXPECT_EQ(LineBufferLineCount(), 1);
  // without memory for the flags the failure is reported and none are kept
  // (the layer's blocks go with its reset: every record is dropped first)
  CanvasResetForTest();
  window = nullptr;
  reset();
  ::setenv("VMW32_FAIL", "LocalAlloc:8", 1);
  win32::kernel::reset_for_test();
  RESETDISPLAYLISTS();
  EXPECT_EQ(DisplayListRedrawFlag(1), -1);
  const auto c = calls();
  ::unsetenv("VMW32_FAIL");
  reset();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back().rfind("cap_error", 0), 0u);
}

TEST_F(DisplayLists, SingleFeaturesAreDrawnByNameKindAndSubclass) {
  auto& cover = capture.add_entry("ROADS", "MAIN", 2, 2);
  Cover& cls = capture.add_cover(cover, "ROADS", "MAIN");
  feature(cls, 4, {0, 0, 60, 60});
  struct Case {
    const char* name;
    int kind;
    const char* sub;
    int recno, drawn;
  };
  const Case cases[] = {{"ROADS", 2, "MAIN", 4, 1},
                        {"roads", 2, "MAIN", 4, 0},
                        {"ROADS", 3, "MAIN", 4, 0},
                        {"ROADS", 2, "", 4, 0},
                        {"ROADS", 2, "MAIN", 5, 0}};
  for (const Case& c : cases) {
    LineBufferDiscard();
    DrawCapturedFeature(c.name, c.kind, c.sub, c.recno);
    EXPECT_EQ(LineBufferLineCount(), c.drawn) << c.name << " " << c.kind << " " << c.sub << " " << c.recno;
  }
}

}  // namespace
}  // namespace wsys
