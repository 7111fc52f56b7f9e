// Canvas windows: their registry and ids, titles, the Pan/Zoom menu, closing,
// the measure read-out and the cursor table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/statline2.hpp"
#include "widgets/mdidlg.hpp"
#include "win32/kernel.hpp"
#include "xlib/keyedlist.hpp"

namespace wsys {
namespace {

class CanvasWindows : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    SetMainCanvas(-1);
    CloseAllCanvasWindows();
    if (GetMdiFrame()) win32::DestroyWindow(GetMdiFrame());
    MdiFrameResetForTest();
    canvas_options().mdiApplication = 0;
    ::unsetenv("VMW32_FAIL");
    ::unsetenv("VOKPANZOOM");
    ::unsetenv("VOKWINDOWSTATS");
  }
  static void reset() {
    // the records live in the layer's memory blocks: drop them first
    CanvasResetForTest();
    KeyedListResetForTest();
    CanvasWindowResetForTest();
    win32::kernel::reset_for_test();
    ResetGraphicsCallbacks();
    ResetCanvasIds();
  }
  static std::int16_t open(const char* title = nullptr, int pan_zoom = 1) {
    std::int16_t id = -7;
    EXPECT_EQ(OpenCanvas(title, RECT{10, 10, 310, 260}, 0, 0, pan_zoom, id), 1);
    return id;
  }
  static HWND frame_of(std::int16_t id) {
    HWND f = nullptr;
    GetCanvasFrameWindow(id, f);
    return f;
  }
  static std::string title(std::int16_t id) {
    char t[64] = {};
    win32::GetWindowTextA(frame_of(id), t, sizeof t);
    return t;
  }
  static bool enabled(HMENU menu, UINT id) {
    return (win32::GetMenuState(menu, id, win32::MF_BYCOMMAND) & win32::MF_GRAYED) == 0;
  }
};

TEST_F(CanvasWindows, TitlesAreGivenOrMadeFromTheId) {
  ::setenv("VOKWINDOWSTATS", "off", 1);
  EXPECT_EQ(open(nullptr), 0);
  EXPECT_EQ(open(""), 1);
  EXPECT_EQ(open("Roads"), 2);
  EXPECT_EQ(title(0), "View 0");
  EXPECT_EQ(title(1), "View 1");
  EXPECT_EQ(title(2), "Roads");
  CanvasWindowRecord* r = nullptr;
  ASSERT_EQ(FindCanvasWindowById(1, r), 1);
  CanvasRecord* canvas = nullptr;
  ASSERT_EQ(CanvasFindByWindow(r->area, canvas), 1) << "the drawing area carries the canvas";
  EXPECT_EQ(canvas->id, 1);
  EXPECT_EQ(win32::GetParent(r->area), r->frame);
  std::int16_t h = 7;
  EXPECT_EQ(DrawingStatusLineHeight(r->frame, h), 0) << "no status line with the statistics off";
  RECT fc{}, ac{};
  win32::GetClientRect(r->frame, &fc);
  win32::GetClientRect(r->area, &ac);
  EXPECT_EQ(ac.bottom, fc.bottom);
}

TEST_F(CanvasWindows, IdsWrapAfter98AndSkipHeldOnes) {
  for (int i = 0; i < 99; ++i) ASSERT_EQ(open(), i);
  // every id is held: the next window is refused and nothing is left open
  std::int16_t id = 5;
  EXPECT_EQ(OpenCanvas(nullptr, RECT{0, 0, 100, 100}, 0, 0, 1, id), 0);
  EXPECT_EQ(id, -1);
  CanvasWindowRecord* r = nullptr;
  ASSERT_EQ(FindCanvasWindowById(3, r), 1);
  ASSERT_EQ(CloseCanvasWindow(r->frame), 1);
  ASSERT_EQ(FindCanvasWindowById(7, r), 1);
  ASSERT_EQ(CloseCanvasWindow(r->frame), 1);
  EXPECT_EQ(open(), 3);
  EXPECT_EQ(open(), 7);
  EXPECT_EQ(NextCanvasId(), -1);
}

TEST_F(CanvasWindows, PanZoomMenuStates) {
  const std::int16_t on = open(nullptr, 1);
  const std::int16_t off = open(nullptr, 0);
  HMENU menu_on = win32::GetMenu(frame_of(on));
  HMENU menu_off = win32::GetMenu(frame_of(off));
  ASSERT_NE(menu_on, nullptr);
  ASSERT_NE(menu_off, nullptr);
  char text[64] = {};
  win32::GetMenuStringA(menu_on, 0, text, sizeof text, win32::MF_BYPOSITION);
  EXPECT_STREQ(text, "&Pan/Zoom");
  for (UINT id = 1001; id <= 1012; ++id) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(enabled(menu_on, id));
    EXPECT_EQ(enabled(menu_off, id), id == 1001 || id == 1008 || id == 1012);
  }
  ASSERT_EQ(SetPanZoomMenuByClass(0, 1), 1);
  EXPECT_TRUE(enabled(menu_off, 1005));

  ::setenv("VOKPANZOOM", "off", 1);
  EXPECT_EQ(win32::GetMenu(frame_of(open())), nullptr);
}

TEST_F(CanvasWindows, InTheMultipleDocumentModeNoMenuIsBuiltAndTheMainCanvasKeepsClose) {
  canvas_options().mdiApplication = 1;
  ASSERT_EQ(CreateMdiFrame(), 1);
  const std::int16_t id = open();
  HWND frame = frame_of(id);
  EXPECT_EQ(win32::GetParent(frame), GetMdiClient());
  EXPECT_EQ(win32::GetMenu(frame), nullptr);
  ASSERT_EQ(ProtectMainCanvasWindow(id), 1);
  HMENU system = win32::GetSystemMenu(frame, FALSE);
  EXPECT_EQ(win32::GetMenuState(system, win32::SC_CLOSE, win32::MF_BYCOMMAND) & win32::MF_GRAYED, 0u);
}

TEST_F(CanvasWindows, TheMainCanvasCannotBeClosedUntilForgotten) {
  const std::int16_t id = open();
  SetMainCanvas(id);
  ASSERT_EQ(ProtectMainCanvasWindow(id), 1);
  HWND frame = frame_of(id);
  EXPECT_EQ(win32::GetMenuState(win32::GetMenu(frame), 1012, win32::MF_BYCOMMAND), static_cast<UINT>(-1))
      << "Quit is gone";
  EXPECT_NE(
      win32::GetMenuState(win32::GetSystemMenu(frame, FALSE), win32::SC_CLOSE, win32::MF_BYCOMMAND) & win32::MF_GRAYED,
      0u);
  EXPECT_EQ(CloseCanvasWindow(frame), 0);
  win32::SendMessage(frame, win32::WM_CLOSE, 0, 0);
  EXPECT_TRUE(win32::IsWindow(frame));
  SetMainCanvas(-1);
  ResetGraphicsCallbacks();
  EXPECT_EQ(CloseCanvasWindow(frame), 1);
  EXPECT_FALSE(win32::IsWindow(frame));
  const auto& calls = RecordedCallbacks();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "cb_canclr " + std::to_string(id)), calls.end());
}

TEST_F(CanvasWindows, AlwaysOnTopTwiceReturnsToNormalStacking) {
  HWND frame = frame_of(open());
  auto topmost = [&] { return (win32::GetWindowLongA(frame, win32::GWL_EXSTYLE) & win32::WS_EX_TOPMOST) != 0; };
  EXPECT_FALSE(topmost());
  win32::SendMessage(frame, win32::WM_SYSCOMMAND, 9999, 0);
  EXPECT_TRUE(topmost());
  win32::SendMessage(frame, win32::WM_SYSCOMMAND, 9999, 0);
  EXPECT_FALSE(topmost());
  SetNextCanvasOnTop(1);
  HWND second = frame_of(open());
  EXPECT_NE(win32::GetWindowLongA(second, win32::GWL_EXSTYLE) & win32::WS_EX_TOPMOST, 0);
  EXPECT_EQ(win32::GetWindowLongA(frame_of(open()), win32::GWL_EXSTYLE) & win32::WS_EX_TOPMOST, 0)
      << "the flag is used once";
}

TEST_F(CanvasWindows, CloseAllEndsWhenEveryDestroyFails) {
  ::setenv("VMW32_FAIL", "DestroyWindow:5", 1);
  reset();
  for (int i = 0; i < 5; ++i) open();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CloseAllCanvasWindows(), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error 5 from DestroyWindow"), std::string::npos) << err;
  CanvasWindowRecord* r = nullptr;
  EXPECT_EQ(FindCanvasWindowById(4, r), 1) << "the windows that would not close are still registered";
}

TEST_F(CanvasWindows, TheStatusLineSitsUnderTheDrawingArea) {
  const std::int16_t id = open();
  CanvasWindowRecord* r = nullptr;
  ASSERT_EQ(FindCanvasWindowById(id, r), 1);
  std::int16_t h = 0;
  ASSERT_EQ(DrawingStatusLineHeight(r->frame, h), 1);
  EXPECT_GT(h, 3);
  RECT fc{}, ac{};
  win32::GetClientRect(r->frame, &fc);
  win32::GetClientRect(r->area, &ac);
  EXPECT_EQ(ac.bottom, fc.bottom - h);
  EXPECT_EQ(ac.right, fc.right);
  ASSERT_TRUE(win32::MoveWindow(r->frame, 0, 0, 500, 400, TRUE));
  win32::GetClientRect(r->frame, &fc);
  win32::GetClientRect(r->area, &ac);
  EXPECT_EQ(ac.bottom, fc.bottom - h);
  EXPECT_EQ(ac.right, fc.right);

  MeasureAnchorCallback(1, 2);
  ShowMeasure(r->area, 4, 6, 1);
  DrawingStatusLineRecord* line = nullptr;
  ASSERT_EQ(DrawingStatusLineFind(r->frame, line), 1);
  char text[256] = {};
  win32::GetWindowTextA(line->window, text, sizeof text);
  EXPECT_STREQ(text, "X:4.00000 Y:6.00000 dx:3.00000 dy:4.00000 Dist 5.00000 Area 12.00000");
}

TEST_F(CanvasWindows, MeasureReadoutTexts) {
  struct Case {
    int type;
    float x, y;
    const char* text;
  } cases[] = {
      {1, 4, -2, "X:4.00000 Y:-2.00000 dx:3.00000 dy:-4.00000 Dist 5.00000 Area 12.00000"},
      {2, 4, 6, "X:4.00000 Y:6.00000 dx:3.00000 dy:4.00000 Dist 5.00000 Radius 5.00000"},
      {0, 1, 2, "X:1.00000 Y:2.00000 dx:0.00000 dy:0.00000 Dist 0.00000"},
      {4, 2, 2, "X:2.00000 Y:2.00000 dx:1.00000 dy:0.00000 Dist 1.00000"},
      // no vertex yet: the area of the read-out before
      {3, 2, 2, "X:2.00000 Y:2.00000 dx:1.00000 dy:0.00000 Dist 1.00000 Area 12.00000"},
  };
  MeasureAnchorCallback(1, 2);
  measure_state().area = 12;
  for (const Case& c : cases) {
    ShowMeasure(nullptr, c.x, c.y, c.type);
    EXPECT_STREQ(measure_state().text, c.text) << c.type;
  }
}

TEST_F(CanvasWindows, PolygonVerticesAreKeptEveryFourthCallAndStopAtTheListEnd) {
  SetPolygonMeasure(1);
  // start (polygon band inactive: the first vertex is the origin), then a
  // skip of two calls, then every fourth call
  std::vector<int> stored_after;
  for (int i = 0; i < 12; ++i) {
    MeasureAnchorCallback(static_cast<float>(i + 1), 0);
    stored_after.push_back(measure_state().count);
  }
  EXPECT_EQ(stored_after, (std::vector<int>{2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5}));
  for (int i = 0; i < 4000; ++i) MeasureAnchorCallback(1, 1);
  EXPECT_EQ(measure_state().count, kMeasureVertices);

  // a unit square (0,0) (1,0) (1,1) closed through (0,1)
  SetPolygonMeasure(0);
  EXPECT_EQ(measure_state().count, 0);
  EXPECT_EQ(MeasurePolygonArea(0, 1), 0);
  MeasureState& m = measure_state();
  m.count = 3;
  m.x[0] = 0, m.y[0] = 0, m.x[1] = 1, m.y[1] = 0, m.x[2] = 1, m.y[2] = 1;
  EXPECT_EQ(MeasurePolygonArea(0, 1), 1);
  EXPECT_FLOAT_EQ(m.area, 1.0f);
}

TEST_F(CanvasWindows, CursorTableAndTheEdgesOfTheArea) {
  const int expected[17] = {0, 114, 106, 107, 111, 113, 108, 109, 0, 0, 106, 0, 0, 110, 0, 112, 200};
  for (int id = 0; id < 17; ++id) EXPECT_EQ(CanvasCursorResource(static_cast<std::int16_t>(id)), expected[id]) << id;
  EXPECT_EQ(CanvasCursorResource(17), 0);

  CanvasWindowRecord* r = nullptr;
  ASSERT_EQ(FindCanvasWindowById(open(), r), 1);
  RECT client{};
  win32::GetClientRect(r->area, &client);
  struct Case {
    int x, y;
    std::int16_t cursor;
    int answer;
  } cases[] = {{client.right, client.bottom, 5, 1}, {0, 0, 5, 1}, {client.right + 1, 3, 5, 0}, {3, 3, 8, 0}};
  for (const Case& c : cases) {
    POINT p{c.x, c.y};
    win32::ClientToScreen(r->area, &p);
    win32::SetCursorPos(p.x, p.y);
    SetCanvasCursorId(c.cursor);
    EXPECT_EQ(CanvasCursorCallback(r->area), c.answer) << c.x << "," << c.y << " cursor " << c.cursor;
  }
}

}  // namespace
}  // namespace wsys
