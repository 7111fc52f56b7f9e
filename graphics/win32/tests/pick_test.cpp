// Canvas input and the driver's pumps: picks from buttons and digit keys,
// the wait for a pick with scripted input, the Pan/Zoom accelerators and
// commands, and the drag, pan and brush modes.
#include "entry_fixture.hpp"

namespace wsys {
namespace {

using Picks = entrytest::EntryFixture;

LPARAM at(int x, int y) { return win32::MAKELPARAM(x, y); }

int client_height(HWND w) {
  RECT rc{};
  win32::GetClientRect(w, &rc);
  return rc.bottom;
}

TEST_F(Picks, ButtonsWithModifiersGiveTheirNumbers) {
  struct Case {
    UINT message;
    WPARAM keys;
    int button;
  };
  const Case cases[] = {
      {win32::WM_LBUTTONDOWN, 0, 1},
      {win32::WM_MBUTTONDOWN, 0, 2},
      {win32::WM_RBUTTONDOWN, 0, 3},
      {win32::WM_LBUTTONDOWN, win32::MK_SHIFT, 4},
      {win32::WM_RBUTTONDOWN, win32::MK_SHIFT, 6},
      {win32::WM_MBUTTONDOWN, win32::MK_CONTROL, 8},
      {win32::WM_RBUTTONDOWN, win32::MK_CONTROL, 9},
      {win32::WM_LBUTTONDOWN, win32::MK_CONTROL | win32::MK_SHIFT, 7},
  };
  ASSERT_EQ(init(4), 0);
  HWND a = area(0);
  const int h = client_height(a);
  for (const Case& c : cases) {
    pick_record() = PickRecord{};
    win32::SendMessage(a, c.message, c.keys, at(30, 20));
    EXPECT_EQ(pick_record().looping, 0);
    EXPECT_EQ(pick_record().button, c.button) << c.message << " " << c.keys;
    EXPECT_EQ(pick_record().x, 30);
    EXPECT_EQ(pick_record().y, h - 20);  // counted up from the bottom
    EXPECT_EQ(TakeLastKey(), c.button);
    EXPECT_EQ(TakeLastKey(), 0);
  }
}

TEST_F(Picks, DigitKeysPickAtTheLastBandPositionOthersNothing) {
  ASSERT_EQ(init(4), 0);
  HWND a = area(0);
  // a band update at a pixel, then the mouse moves without one
  win32::SendMessage(a, win32::WM_MOUSEMOVE, 0, at(40, 50));
  TrackModeFlag() = 0;
  for (WPARAM ch : {WPARAM('0'), WPARAM('a'), WPARAM(' ')}) {
    pick_record() = PickRecord{};
    win32::SendMessage(a, win32::WM_CHAR, ch, 0);
    EXPECT_EQ(pick_record().looping, 1) << ch;
  }
  double ux = 0, uy = 0;
  RubberBandLastUpdate(ux, uy);
  std::int16_t px = 0, py = 0;
  CanvasRecord* r = nullptr;
  ASSERT_EQ(CanvasFindById(0, r), 1);
  pick_record() = PickRecord{};
  win32::SendMessage(a, win32::WM_CHAR, '3', 0);
  ASSERT_EQ(CanvasInputToPixels(0, ux, uy, px, py), 1);
  EXPECT_EQ(pick_record().looping, 0);
  EXPECT_EQ(pick_record().button, 3);
  EXPECT_EQ(pick_record().x, px);
  EXPECT_EQ(pick_record().y, client_height(a) - py);
  int key = 0, flag = 9;
  EXPECT_EQ(GetXKeyStroke(key, flag), 1);
  EXPECT_EQ(key, 51);
  EXPECT_EQ(flag, 0);
  key = 5;
  EXPECT_EQ(GetXKeyStroke(key, flag), 0);
  EXPECT_EQ(key, 5);
}

TEST_F(Picks, GetPickLocationWaitsForAScriptedClick) {
  ASSERT_EQ(init(4), 0);
  const int h = client_height(area(0));
  struct Case {
    const char* script;
    int button;
  };
  const Case cases[] = {{"click #1@120,80\n", 1}, {"click #1@120,80 shift\n", 4}, {"rclick #1@120,80 ctrl\n", 9}};
  for (const Case& c : cases) {
    win32::input::set_script(c.script);
    int button = 0, winno = 0;
    float x = 0, y = 0;
    GETPICKLOCATION(button, x, y, winno);
    EXPECT_EQ(button, c.button) << c.script;
    EXPECT_EQ(x, 120.0f);
    EXPECT_EQ(y, static_cast<float>(h - 80));
    EXPECT_EQ(winno, 9999);
    EXPECT_EQ(GetCanvasCursorId(), 0);
    std::int16_t kinds = 0;
    double size = 0;
    RubberBandQuery(0, kinds, size);
    EXPECT_EQ(kinds, 0);  // every band cancelled
  }
}

TEST_F(Picks, TrackingShowsNoCrosshairWhileWaiting) {
  ASSERT_EQ(init(4), 0);
  for (int tracking : {0, 1}) {
    int on = tracking;
    TRACKVE(on);
    std::vector<std::int16_t> seen;
    graphics_callbacks().edtcur = [&](double&, double&) {
      std::int16_t kinds = 0;
      double size = 0;
      RubberBandQuery(0, kinds, size);
      seen.push_back(kinds);
    };
    win32::input::set_script("move 200,200\nclick #1@30,30\n");
    int button = 0, winno = 0;
    float x = 0, y = 0;
    GETPICKLOCATION(button, x, y, winno);
    EXPECT_EQ(button, 1);
    if (tracking) {
      ASSERT_FALSE(seen.empty());  // every update reported
      for (std::int16_t k : seen) EXPECT_EQ(k & kBandCrosshair, 0);
    } else {
      EXPECT_TRUE(seen.empty());
    }
  }
}

TEST_F(Picks, AScriptThatRunsOutEndsTheWait) {
  ASSERT_EQ(init(4), 0);
  std::string why;
  win32::input::set_exhausted_handler([&](const std::string& m) { why = m; });
  int button = 5, winno = 5;
  float x = 5, y = 5;
  GETPICKLOCATION(button, x, y, winno);
  EXPECT_NE(why.find("no input left"), std::string::npos);
  EXPECT_EQ(button, 0);
  EXPECT_EQ(pick_record().looping, 1);
}

TEST_F(Picks, TheLinkEndsTheWaitWithZeros) {
  int polls = 0;
  graphics_callbacks().iac_poll_active = [] { return true; };
  graphics_callbacks().check_iac_port = [&] { return ++polls == 3; };
  std::int16_t c = 7, b = 7, x = 7, y = 7;
  DriverMessageLoop(c, b, x, y);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(c + b + x + y, 0);
  EXPECT_EQ(pick_record().looping, 1);
}

TEST_F(Picks, PumpsDiscardClicksAndLeaveKeys) {
  ASSERT_EQ(init(4), 0);
  EXPECT_EQ(PumpMessages(), 0);  // empty queue: at once
  HWND a = area(0);
  win32::PostMessage(a, win32::WM_LBUTTONDBLCLK, 0, at(1, 1));
  win32::PostMessage(a, win32::WM_RBUTTONDOWN, 0, at(1, 1));
  win32::PostMessage(a, win32::WM_CHAR, '4', 0);
  DiscardMouseMessages();
  pick_record() = PickRecord{};
  PumpMessages();
  EXPECT_EQ(pick_record().button, 4);  // only the key was left
}

TEST_F(Picks, PanCommandSendsThePickedPointAndNineCancels) {
  ASSERT_EQ(init(4), 0);
  HWND a = area(0);
  // Ctrl+A chooses "&Pan"; the click gives the point; then the outer wait
  // takes the last click
  win32::input::set_script("key Ctrl+A\nclick #1@50,60\nclick #1@10,10\n");
  calls();
  int button = 0, winno = 0;
  float x = 0, y = 0;
  GETPICKLOCATION(button, x, y, winno);
  double ex = 0, ey = 0;
  ASSERT_EQ(CanvasPixelsToInput(a, 50, 60, ex, ey), 1);
  char expected[80];
  std::snprintf(expected, sizeof expected, "cb_canpn2 0 %g %g", ex, ey);
  auto c = calls();
  EXPECT_NE(std::find(c.begin(), c.end(), expected), c.end());
  EXPECT_EQ(x, 10.0f);
  // the command put the cross-hair, cursor and popups back
  EXPECT_EQ(GetCanvasCursorId(), 0);
  // the key 9 cancels: nothing is sent
  win32::input::set_script("key Ctrl+A\ntype 9\nclick #1@10,10\n");
  GETPICKLOCATION(button, x, y, winno);
  c = calls();
  for (const std::string& s : c) EXPECT_EQ(s.rfind("cb_canpn2", 0), std::string::npos) << s;
}

TEST_F(Picks, ZoomBoxAndCommandsWithoutPoints) {
  ASSERT_EQ(init(4), 0);
  HWND f = frame(0);
  calls();
  // Extent: two points, the second by a box; a 9 after the first cancels
  win32::input::set_script("click #1@20,30\nclick #1@90,70\n");
  win32::SendMessage(f, win32::WM_COMMAND, 1007, 0);
  auto c = calls();
  ASSERT_FALSE(c.empty());
  bool zoomed = false;
  for (const std::string& s : c) zoomed = zoomed || s.rfind("cb_canzm2 0 3 ", 0) == 0;
  EXPECT_TRUE(zoomed);
  win32::input::set_script("click #1@20,30\ntype 9\n");
  win32::SendMessage(f, win32::WM_COMMAND, 1007, 0);
  for (const std::string& s : calls()) EXPECT_EQ(s.rfind("cb_canzm2", 0), std::string::npos) << s;
  // centre zooms and the full view name the canvas by its window number
  win32::SendMessage(f, win32::WM_COMMAND, 1005, 0);
  win32::SendMessage(f, win32::WM_COMMAND, 1006, 0);
  win32::SendMessage(f, win32::WM_COMMAND, 1009, 0);
  c = calls();
  EXPECT_NE(std::find(c.begin(), c.end(), "cb_canzm2 9999 4 0 0 0 0"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), "cb_canzm2 9999 5 0 0 0 0"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), "cb_gtobnd 1 0 0 100 100"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), "cb_canzm2 9999 3 0 0 100 100"), c.end());
  // inverted bounds send nothing
  graphics_callbacks().gtobnd = [](int&, double& x1, double& y1, double& x2, double& y2) {
    x1 = 10, y1 = 0, x2 = 5, y2 = 10;
  };
  win32::SendMessage(f, win32::WM_COMMAND, 1009, 0);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Picks, DragModeReportsBeginMovesAndEnd) {
  ASSERT_EQ(init(4), 0);
  HWND a = area(0);
  std::vector<std::pair<int, double>> stages;
  graphics_callbacks().edthk3 = [&](int& stage, double& x, double&) { stages.emplace_back(stage, x); };
  DRAGVE();
  // the right button starts a drag like the left one
  win32::SendMessage(a, win32::WM_RBUTTONDOWN, 0, at(10, 10));
  EXPECT_EQ(GetCanvasCursorId(), 4);
  win32::SendMessage(a, win32::WM_MOUSEMOVE, win32::MK_LBUTTON, at(20, 10));
  win32::SendMessage(a, win32::WM_LBUTTONUP, 0, at(30, 10));
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_EQ(stages[0].first, 0);
  EXPECT_EQ(stages[1].first, 1);
  EXPECT_EQ(stages[2].first, 2);
  EXPECT_EQ(input_state().dragMode, 0);
  EXPECT_EQ(GetCanvasCursorId(), 0);
  EXPECT_EQ(pick_record().looping, 1);  // a drag is no pick
}

TEST_F(Picks, PanModeShowsCommitsAndCancels) {
  ASSERT_EQ(init(4), 0);
  HWND a = area(0);
  CanvasRecord* r = nullptr;
  ASSERT_EQ(CanvasFindById(0, r), 1);
  // a white square in the backing bitmap at (10, 10)
  {
    HDC dc = win32::GetDC(a);
    HDC mem = win32::CreateCompatibleDC(dc);
    HGDIOBJ old = win32::SelectObject(mem, r->backingBitmap);
    RECT sq{10, 10, 20, 20};
    win32::FillRect(mem, &sq, static_cast<HBRUSH>(win32::GetStockObject(win32::WHITE_BRUSH)));
    win32::SelectObject(mem, old);
    win32::DeleteDC(mem);
    win32::ReleaseDC(a, dc);
  }
  std::vector<int> results;
  graphics_callbacks().edthk4 = [&](int&, double&, double&, int& result) { results.push_back(result); };
  PANVE();
  win32::SendMessage(a, win32::WM_LBUTTONDOWN, 0, at(100, 100));
  win32::SendMessage(a, win32::WM_MOUSEMOVE, win32::MK_LBUTTON, at(130, 90));
  win32::SendMessage(a, win32::WM_LBUTTONUP, 0, at(130, 90));
  ASSERT_EQ(results, std::vector<int>{1});
  EXPECT_EQ(input_state().panMode, 1);  // a commit keeps the mode
  std::uint32_t rgb = 0;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  win32::SnapshotPixels(r->backingBitmap, w, h, pixels);
  ASSERT_GT(w, 45);
  EXPECT_EQ(pixels[static_cast<std::size_t>(5 * w + 45)] & 0xFFFFFF, 0xFFFFFFu);  // moved 30 right, 10 up
  rgb = pixels[static_cast<std::size_t>(15 * w + 15)] & 0xFFFFFF;
  EXPECT_EQ(rgb, 0u);
  // button 9 (Ctrl and the right button) cancels
  win32::SendMessage(a, win32::WM_RBUTTONDOWN, win32::MK_CONTROL, at(5, 5));
  EXPECT_EQ(results, (std::vector<int>{1, -9999}));
  EXPECT_EQ(input_state().panMode, 0);
  EXPECT_EQ(GetCanvasCursorId(), 0);
}

// The brush pen is as wide as the brush width through the transformations
// of the current canvas, whichever canvas the stroke is on, and never
// narrower than a pixel.
TEST_F(Picks, BrushPenWidthFollowsTheCurrentCanvas) {
  ASSERT_EQ(init(4), 0);
  const int small = create("small");
  ASSERT_GE(small, 1);
  auto identity = [](int winno) {
    int status = 0;
    SELECTCANVAS(winno, status);
    float forward[6] = {1, 0, 0, 1, 0, 0}, inverse[6] = {1, 0, 0, 1, 0, 0};
    IGLTRANS(forward, inverse);
    double one = 1, zero = 0;
    MAPTRANS(one, zero, zero, zero, one, zero, one, zero, zero, zero, one, zero);
  };
  identity(9999);
  identity(small);
  auto pen_width = [] {
    HPEN pen = BrushMakePen();
    EXPECT_NE(pen, nullptr);
    win32::LOGPEN lp{};
    EXPECT_NE(win32::GetObject(pen, sizeof lp, &lp), 0);
    win32::DeleteObject(pen);
    return static_cast<int>(lp.lopnWidth.x);
  };
  auto expected = [](int id, double width) {
    std::int16_t x1 = 0, y1 = 0, x0 = 0, y0 = 0;
    CanvasInputToPixels(static_cast<std::int16_t>(id), width, 0, x1, y1);
    CanvasInputToPixels(static_cast<std::int16_t>(id), 0, 0, x0, y0);
    return std::abs(x1 - x0);
  };
  double width = 10.9;
  int status = 0;
  GETBWID(width, status);
  int winno = 9999;
  SELECTCANVAS(winno, status);
  const int on_main = pen_width();
  EXPECT_EQ(on_main, expected(0, 10));
  winno = small;
  SELECTCANVAS(winno, status);
  const int on_small = pen_width();
  EXPECT_EQ(on_small, expected(small, 10));
  EXPECT_NE(on_main, on_small);
  width = 0;
  GETBWID(width, status);
  EXPECT_EQ(pen_width(), 1);
}

TEST_F(Picks, BrushStrokeFillsTheCallersPointsAndEndsTheWait) {
  ASSERT_EQ(init(4), 0);
  POINT from{10, 40}, to{50, 40};
  win32::ClientToScreen(area(0), &from);
  win32::ClientToScreen(area(0), &to);
  char drag[80];
  std::snprintf(drag, sizeof drag, "drag %d,%d %d,%d\n", int(from.x), int(from.y), int(to.x), int(to.y));
  SETBRUSH();
  EXPECT_EQ(GetCanvasCursorId(), 1);
  win32::input::set_script(drag);
  int maximum = 8, count = -1, button = -1;
  double xs[8] = {}, ys[8] = {};
  DOBRUSH(maximum, count, xs, ys, button);
  EXPECT_EQ(button, 0);  // the release of the left button
  EXPECT_GE(count, 3);
  EXPECT_EQ(input_state().brushMode, 0);
  EXPECT_EQ(GetCanvasCursorId(), 0);
  // a full buffer ends the stroke too
  SETBRUSH();
  win32::input::set_script(drag);
  maximum = 1;
  DOBRUSH(maximum, count, xs, ys, button);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(button, 0);
}

}  // namespace
}  // namespace wsys
