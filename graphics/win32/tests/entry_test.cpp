// The entry layer: display options, start-up and close, the numberings of
// canvases, and the canvas-management entry points.
#include <algorithm>
#include <chrono>

#include "driver/statline2.hpp"
#include "entry_fixture.hpp"
#include "vmbase/baseops.hpp"

namespace wsys {
namespace {

using entrytest::EntryFixture;
using Entry = EntryFixture;

TEST_F(Entry, OptionReadersTakeTheLeadingWordInAnyCase) {
  struct Case {
    const char* variable;
    const char* value;  // null: unset
    int (*reader)();
    int expected;
  };
  const Case cases[] = {
      {"CANVASCOLOR", "White", GetCanvasColorOption, 0},
      {"CANVASCOLOR", "WHITEBOARD", GetCanvasColorOption, 0},
      {"CANVASCOLOR", "whit", GetCanvasColorOption, 1},
      {"CANVASCOLOR", "black", GetCanvasColorOption, 1},
      {"CANVASCOLOR", "blue", GetCanvasColorOption, 1},
      {"CANVASCOLOR", nullptr, GetCanvasColorOption, 1},
      {"USEBACKINGSTORE", "Off", GetBackingStoreOption, 0},
      {"USEBACKINGSTORE", "of", GetBackingStoreOption, 1},
      {"VOKUSEDRAWBUFFER", "of", GetDrawBufferOption, 1},
      {"VOKUSEDRAWBUFFER", "off", GetDrawBufferOption, 0},
      {"VOKUSEDRAWBUFFER", "OFF", GetDrawBufferOption, 0},
      {"VOKUSEDRAWBUFFER", "offline", GetDrawBufferOption, 0},
      {"VOKMAXBUFPOINTS", "abc", GetMaxBufPointsOption, 0},
      {"VOKMAXBUFPOINTS", "2000x", GetMaxBufPointsOption, 2000},
      {"VOKMAXBUFPOINTS", nullptr, GetMaxBufPointsOption, 12000},
      {"VOKMAXBUFARCS", nullptr, GetMaxBufArcsOption, 1500},
      {"VOKMAXBUFARCS", "40", GetMaxBufArcsOption, 40},
      {"VOKMDIAPP", "ON", GetMdiAppOption, 1},
      {"VOKMDIAPP", "o", GetMdiAppOption, 0},
      {"VOKMDIAPP", nullptr, GetMdiAppOption, 0},
      {"VMPEN", "oFF", GetPenOption, 0},
      {"VMPEN", "on", GetPenOption, 1},
      {"VOKDYNAMICPAN", "on", GetDynamicPanOption, 0},
      {"VOKPANZOOM", "offer", GetPanZoomOption, 0},
      {"VOKPANZOOM", nullptr, GetPanZoomOption, 1},
      {"VOKWINDOWSTATS", "OFF", GetWindowStatsOption, 0},
  };
  for (const Case& c : cases) {
    if (c.value) ::setenv(c.variable, c.value, 1);
    else ::unsetenv(c.variable);
    EXPECT_EQ(c.reader(), c.expected) << c.variable << "=" << (c.value ? c.value : "(unset)");
    ::unsetenv(c.variable);
  }
}

TEST_F(Entry, CrosshairColourComesFromTheColourFileOrStaysWhite) {
  EXPECT_EQ(GetCrosshairColorOption(), 0xFFFFFFu);  // unset, whatever the background
  ::setenv("CANVASCOLOR", "white", 1);
  EXPECT_EQ(GetCrosshairColorOption(), 0xFFFFFFu);
  ::setenv("CROSSHAIRCOLOR", "nosuchcolour", 1);
  EXPECT_EQ(GetCrosshairColorOption(), 0xFFFFFFu);  // the stand-in has no colour file
  std::string asked;
  graphics_callbacks().clrfile_cmyk_by_name = [&](const char* name, double, std::int16_t(&cw)[6]) {
    asked = name;
    // CMYK colour word, half-swapped: first field -1, then C, M, Y, K
    const std::int16_t red[6] = {0, -1, 32000, 0, 0, 32000};
    for (int k = 0; k < 6; ++k) cw[k] = red[k];
    return 0;
  };
  ::setenv("CROSSHAIRCOLOR", "red", 1);
  const COLORREF c = GetCrosshairColorOption();
  EXPECT_EQ(asked, "red");
  EXPECT_NE(c, 0xFFFFFFu);
}

TEST_F(Entry, NumberingsAndClassConversions) {
  struct Case {
    int in, kind, kind_ok, back, back_ok, flag, flag_ok;
  };
  const Case cases[] = {{1, 0, 1, 2, 1, 0, 1},
                        {2, 1, 1, 2, 0, 1, 1},
                        {9, 9, 1, 9, 1, 9, 0},
                        {3, 3, 0, 3, 0, 3, 0},
                        {0, 0, 0, 1, 1, 0, 0}};
  for (const Case& c : cases) {
    int v = -1;
    EXPECT_EQ(ClassToCanvasKind(c.in, v), c.kind_ok) << c.in;
    EXPECT_EQ(v, c.kind) << c.in;
    EXPECT_EQ(CanvasKindToClass(c.in, v), c.back_ok) << c.in;
    EXPECT_EQ(v, c.back) << c.in;
    EXPECT_EQ(CoordModeToFlag(c.in, v), c.flag_ok) << c.in;
    EXPECT_EQ(v, c.flag) << c.in;
  }
  EXPECT_EQ(CanvasIdOfWindowNumber(9999), -1);  // no main canvas names no canvas
  SetMainCanvas(4);
  EXPECT_EQ(CanvasIdOfWindowNumber(9999), 4);
  EXPECT_EQ(CanvasIdOfWindowNumber(3), 3);
  EXPECT_EQ(WindowNumberOfCanvas(4), 9999);
  EXPECT_EQ(WindowNumberOfCanvas(5), 5);
  SetMainCanvas(-1);
}

TEST_F(Entry, StartUpOpensTheMainCanvasOverTheWholeScreen) {
  ASSERT_EQ(init(4), 0);
  EXPECT_EQ(GetMainCanvas(), 0);
  int sw = 0, sh = 0, w = -1, h = -1, x = -1, y = -1, winno = 9999;
  SCRSIZ(sw, sh);
  GETWINSIZE(winno, w, h);
  GETWINPOS(winno, x, y);
  EXPECT_EQ(w, sw);
  EXPECT_EQ(h, sh);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  HWND f = frame(0);
  ASSERT_NE(f, nullptr);
  char title[64] = {}, program[64] = {};
  win32::GetWindowTextA(f, title, sizeof title);
  vm::meswhoC(program, sizeof program);
  // the program's name, or the default title when it has none
  EXPECT_STREQ(title, program[0] ? program : "View 0");
  HMENU bar = win32::GetMenu(f);
  ASSERT_NE(bar, nullptr);
  char popup[32] = {};
  win32::GetMenuStringA(bar, 0, popup, sizeof popup, win32::MF_BYPOSITION);
  EXPECT_STREQ(popup, "&Pan/Zoom");
  // the main canvas cannot be quit: its Quit item is gone, Close greyed
  EXPECT_EQ(win32::GetMenuState(bar, 1012, win32::MF_BYCOMMAND), static_cast<UINT>(-1));
  std::int16_t status_height = 0;
  DrawingStatusLineHeight(f, status_height);
  EXPECT_GT(status_height, 0);
  // current, and known to the graphics code as 9999
  std::int16_t current = -1;
  EXPECT_EQ(CanvasGetCurrentId(current), 1);
  EXPECT_EQ(current, 0);
  const auto c = calls();
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[c.size() - 1], "cb_cmap");
  EXPECT_EQ(c[c.size() - 2].rfind("cb_iglresize ", 0), 0u);
  EXPECT_NE(c[c.size() - 2].find(" 9999"), std::string::npos);
}

TEST_F(Entry, StartUpWithKindZeroOrASecondTimeOpensNothing) {
  ::setenv("VOKMDIAPP", "on", 1);
  ASSERT_EQ(init(0), 0);
  EXPECT_EQ(GetMainCanvas(), -1);
  EXPECT_NE(GetMdiFrame(), nullptr);  // options and frame only
  EXPECT_EQ(canvas_options().mdiApplication, 1);
  ASSERT_EQ(init(4), 0);
  ASSERT_EQ(GetMainCanvas(), 0);
  ::setenv("VOKMAXBUFPOINTS", "77", 1);
  ASSERT_EQ(init(4), 0);
  EXPECT_EQ(canvas_options().bufferPoints, 77);  // read again
  EXPECT_EQ(frame(1), nullptr);                  // nothing more opened
}

TEST_F(Entry, StartUpTakesTheSavedSizeAndPlacement) {
  graphics_callbacks().dvisiz = [](int(&size)[3], int& count) {
    size[0] = 1, size[1] = 320, size[2] = 240;
    count = 3;
  };
  graphics_callbacks().dvipos = [](int(&place)[7]) {
    const int p[7] = {0, 40, 30, 0, 0, 0, 0};
    for (int k = 0; k < 7; ++k) place[k] = p[k];
  };
  ASSERT_EQ(init(4), 0);
  int winno = 9999, w = 0, h = 0, x = 0, y = 0;
  GETWINSIZE(winno, w, h);
  GETWINPOS(winno, x, y);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
}

TEST_F(Entry, PanZoomOffLeavesTheMainCanvasWithoutAMenuBar) {
  ::setenv("VOKPANZOOM", "off", 1);
  ASSERT_EQ(init(4), 0);
  EXPECT_EQ(win32::GetMenu(frame(0)), nullptr);
}

TEST_F(Entry, MdiModePutsTheMainCanvasInTheFrame) {
  ::setenv("VOKMDIAPP", "on", 1);
  ASSERT_EQ(init(4), 0);
  ASSERT_NE(GetMdiFrame(), nullptr);
  char title[64] = {};
  win32::GetWindowTextA(GetMdiFrame(), title, sizeof title);
  EXPECT_STREQ(title, "VOK/MERO");
  EXPECT_EQ(win32::GetParent(frame(0)), GetMdiClient());
}

TEST_F(Entry, CloseWithAFlagClosesEveryCanvasAndForgetsTheMain) {
  ASSERT_EQ(init(4), 0);
  ASSERT_EQ(create("second"), 1);
  int zero = 0;
  VMWINCLOSE(zero);
  EXPECT_NE(frame(0), nullptr);
  calls();
  int one = 1;
  VMWINCLOSE(one);
  EXPECT_EQ(GetMainCanvas(), -1);
  EXPECT_EQ(frame(0), nullptr);
  EXPECT_EQ(frame(1), nullptr);
  const auto c = calls();
  EXPECT_NE(std::find(c.begin(), c.end(), "cb_canclr 0"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), "cb_canclr 1"), c.end());
  int winno = 9999, status = -5;
  SELECTCANVAS(winno, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(calls().empty());  // nothing selected, nobody told
  // a later start begins again at id 0
  ASSERT_EQ(init(4), 0);
  EXPECT_EQ(GetMainCanvas(), 0);
}

TEST_F(Entry, CreateCanvasClassesPixmapsAndTitles) {
  ASSERT_EQ(init(4), 0);
  const int plain = create("Plain", 1, 2);
  ASSERT_EQ(plain, 1);
  EXPECT_TRUE(win32::IsWindowVisible(frame(plain)));
  CanvasRecord* r = nullptr;
  ASSERT_EQ(CanvasFindById(1, r), 1);
  EXPECT_EQ(r->coordMode, 1);
  const int pixmap = create("", 9);
  ASSERT_EQ(pixmap, 2);
  EXPECT_FALSE(win32::IsWindowVisible(frame(pixmap)));
  ASSERT_EQ(CanvasFindById(2, r), 1);
  EXPECT_EQ(r->canvasKind, 9);
  char t[32] = {};
  win32::GetWindowTextA(frame(pixmap), t, sizeof t);
  EXPECT_STREQ(t, "View 2");  // a pixmap has no title of its own
  ASSERT_EQ(create("Three", 3), 3);
  ASSERT_EQ(CanvasFindById(3, r), 1);
  EXPECT_EQ(r->canvasKind, 3);
  // the new canvas is not made current
  std::int16_t current = -1;
  CanvasGetCurrentId(current);
  EXPECT_EQ(current, 0);
  // set_visible_display 0 opens hidden canvases
  int hide = 0;
  set_visible_display(hide);
  const int hidden = create("Hidden");
  EXPECT_FALSE(win32::IsWindowVisible(frame(hidden)));
}

TEST_F(Entry, DestroyCanvasStatuses) {
  ASSERT_EQ(init(4), 0);
  ASSERT_EQ(create("other"), 1);
  struct Case {
    int winno, status;
  };
  const Case cases[] = {{9999, -1}, {0, -1}, {7, -2}, {-1, -2}, {1, 0}, {1, -2}};
  for (const Case& c : cases) {
    int winno = c.winno, status = 99;
    DESTROYCANVAS(winno, status);
    EXPECT_EQ(status, c.status) << c.winno;
  }
  EXPECT_NE(frame(0), nullptr);
}

TEST_F(Entry, QuestionsAboutCanvases) {
  ASSERT_EQ(init(4), 0);
  ASSERT_EQ(create("Second"), 1);
  char main_title[64] = {};
  win32::GetWindowTextA(frame(0), main_title, sizeof main_title);
  struct Case {
    std::string label;
    int winno;
  };
  const Case cases[] = {{main_title, 9999}, {"Second", 1}, {"second", -1}, {"Secon", -1}, {"Nobody", -1}};
  for (const Case& c : cases) {
    std::string field = c.label + "      ";
    int reserved = 0, winno = 55;
    GETFRAME4LABEL(field.data(), static_cast<int>(field.size()), reserved, winno);
    EXPECT_EQ(winno, c.winno) << c.label;
    EXPECT_EQ(field, c.label + "      ");  // handed back blank-padded
  }
  // the label, cut to one less than the field
  int winno = 1;
  char label[5];
  GETWINLABEL(winno, label, 5);
  EXPECT_EQ(std::string(label, 5), "Seco ");
  char text[12];
  int nobody = 42;
  GETXWINID(nobody, text, 12);
  EXPECT_EQ(std::string(text, 12), "0x0         ");
  GETXWINID(winno, text, 12);
  EXPECT_NE(std::string(text, 3), "0x0");
  // GEVTHN gives the main canvas's id, not 9999
  int current = -3;
  GEVTHN(current);
  EXPECT_EQ(current, 0);
  int w = -7, h = -7;
  GETWINSIZE(nobody, w, h);
  EXPECT_EQ(w, -7);
  float zoom = -1;
  GETZRAST(nobody, zoom);
  EXPECT_EQ(zoom, -1);
  GETZRAST(winno, zoom);
  RECT rc{};
  win32::GetClientRect(area(1), &rc);
  EXPECT_EQ(zoom, static_cast<float>(std::min(rc.right, rc.bottom)));
}

TEST_F(Entry, OneHundredCanvasesEndWithTheLastRefused) {
  const auto start = std::chrono::steady_clock::now();
  int last = 0, status = 0;
  for (int k = 0; k < 100; ++k) {
    std::string t = "c";
    int reserved = 0, place[7] = {-99999, 0, 0, 0, 0, 0, 0}, size[3] = {1, 50, 40}, cls = 1, mode = 1;
    CREATECANVAS(t.data(), 1, reserved, place, size, cls, mode, nullptr, last, status);
    if (k < 99) {
      ASSERT_EQ(last, k);
    }
  }
  EXPECT_EQ(last, -1);
  EXPECT_EQ(status, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(Entry, CloseEndsWhenEveryDestroyFails) {
  // the failures are read when the layer starts
  ::setenv("VMW32_FAIL", "DestroyWindow:5", 1);
  win32::kernel::reset_for_test();
  ASSERT_EQ(init(4), 0);
  ASSERT_EQ(create("a"), 1);
  ASSERT_EQ(create("b"), 2);
  const auto start = std::chrono::steady_clock::now();
  int one = 1;
  VMWINCLOSE(one);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(GetMainCanvas(), -1);
  EXPECT_NE(frame(1), nullptr);  // nothing could be closed
  reset();
}

TEST_F(Entry, CursorShapesAndInputModes) {
  const int shapes[][2] = {{1, 1}, {2, 5}, {3, 2}, {4, 6}, {5, 7}, {6, 13}, {7, 3}, {8, 4}, {9, 0}, {0, 0}, {-2, 0}};
  for (const auto& s : shapes) {
    int shape = s[0];
    WINDOWCURSOR(shape);
    EXPECT_EQ(GetCanvasCursorId(), s[1]) << s[0];
  }
  ASSERT_EQ(init(4), 0);
  int on = 1;
  double radius = 5;
  CURSORCIRCLE(on, radius);
  std::int16_t kinds = 0;
  double size = 0;
  RubberBandQuery(0, kinds, size);
  EXPECT_TRUE(kinds & kBandFixedCircle);
  for (int mode : {0, -1}) {
    CURSORCIRCLE(on, radius);
    int m = mode;
    CURSORCIRCLE(m, radius);
    RubberBandQuery(0, kinds, size);
    EXPECT_FALSE(kinds & kBandFixedCircle) << mode;
  }
  DRAGVE();
  EXPECT_EQ(GetCanvasCursorId(), 3);
  SetCanvasCursorId(7);
  DRAGVE();  // on already: nothing
  EXPECT_EQ(GetCanvasCursorId(), 7);
  PANVE();
  EXPECT_EQ(GetCanvasCursorId(), 16);
  EXPECT_EQ(input_state().panMode, 1);
  // outside brush mode DOBRUSH returns at once
  int maximum = 10, count = 3, button = 77;
  double xs[10], ys[10];
  DOBRUSH(maximum, count, xs, ys, button);
  EXPECT_EQ(button, 77);
  EXPECT_EQ(count, 3);
  int one = 1, two = 2;
  TRACKVE(one);
  EXPECT_EQ(TrackModeFlag(), 1);
  TRACKVE(two);
  EXPECT_EQ(TrackModeFlag(), 0);
}

}  // namespace
}  // namespace wsys
