// The frame window of the multiple-document mode and the drawing status line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/canvas.hpp"
#include "driver/statline2.hpp"
#include "widgets/dlgfont.hpp"
#include "widgets/formloop.hpp"
#include "widgets/mdidlg.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "xlib/keyedlist.hpp"

namespace wsys {
namespace {

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    CanvasResetForTest();
    KeyedListResetForTest();
    win32::kernel::reset_for_test();
    MdiFrameResetForTest();
    form_pick() = FormPick{};
    canvas_options().mdiApplication = 1;
  }
  void TearDown() override {
    if (GetMdiFrame()) win32::DestroyWindow(GetMdiFrame());
    MdiFrameResetForTest();
    canvas_options().mdiApplication = 0;
  }
  static std::string class_of(HWND w) {
    char name[64] = {};
    win32::GetClassNameA(w, name, sizeof name);
    return name;
  }
  static std::string title_of(HWND w) {
    char text[64] = {};
    win32::GetWindowTextA(w, text, sizeof text);
    return text;
  }
};

TEST_F(Frame, WithoutTheModeNothingIsCreated) {
  canvas_options().mdiApplication = 0;
  EXPECT_EQ(CreateMdiFrame(), 1);
  EXPECT_EQ(GetMdiFrame(), nullptr);
  EXPECT_EQ(GetMdiClient(), nullptr);
}

TEST_F(Frame, CreatesTheFrameAndItsClientOnce) {
  ASSERT_EQ(CreateMdiFrame(), 1);
  HWND frame = GetMdiFrame();
  HWND client = GetMdiClient();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(class_of(frame), "VMMDIClass");
  EXPECT_EQ(title_of(frame), "VOK/MERO");
  EXPECT_EQ(class_of(client), "MDICLIENT");
  EXPECT_EQ(win32::GetParent(client), frame);
  EXPECT_TRUE(win32::IsWindowVisible(frame));
  EXPECT_NE(win32::GetMenu(frame), nullptr);
  RECT fc{}, cc{};
  win32::GetClientRect(frame, &fc);
  win32::GetClientRect(client, &cc);
  EXPECT_EQ(cc.right, fc.right);
  EXPECT_EQ(cc.bottom, fc.bottom);

  EXPECT_EQ(CreateMdiFrame(), 1);
  EXPECT_EQ(GetMdiFrame(), frame);
  EXPECT_EQ(GetMdiClient(), client);
}

TEST_F(Frame, ResizingTheFrameResizesTheClient) {
  ASSERT_EQ(CreateMdiFrame(), 1);
  ASSERT_TRUE(win32::MoveWindow(GetMdiFrame(), 10, 20, 640, 480, TRUE));
  RECT fc{}, cc{};
  win32::GetClientRect(GetMdiFrame(), &fc);
  win32::GetClientRect(GetMdiClient(), &cc);
  EXPECT_EQ(cc.right, fc.right);
  EXPECT_EQ(cc.bottom, fc.bottom);
}

TEST_F(Frame, CommandsOfADialogMenuEndTheLoopForTheDialog) {
  ASSERT_EQ(CreateMdiFrame(), 1);
  HMENU menu = win32::CreateMenu();
  ASSERT_EQ(SetFrameMenu(7, menu), 1);
  EXPECT_EQ(GetFrameMenuOwner(), 7);
  struct Case {
    int command;
    int control;
  } cases[] = {{25003, -3}, {25001, -1}, {25000, 25000}, {1001, 1001}, {40013, 40013 - 65536}, {12, 12}};
  for (const Case& c : cases) {
    form_pick() = FormPick{1, 0, 0, 0};
    win32::SendMessage(GetMdiFrame(), win32::WM_COMMAND, static_cast<WPARAM>(c.command), 0);
    EXPECT_EQ(form_pick().running, 0) << c.command;
    EXPECT_EQ(form_pick().window, 7) << c.command;
    EXPECT_EQ(form_pick().control, c.control) << c.command;
    EXPECT_EQ(form_pick().state, 1001) << c.command;
    ASSERT_NE(GetMdiFrame(), nullptr) << "a forwarded Quit must not close the frame";
  }
  ASSERT_EQ(RestoreFrameMenu(), 1);
  EXPECT_EQ(GetFrameMenuOwner(), 0);
  form_pick() = FormPick{1, 5, 5, 5};
  win32::SendMessage(GetMdiFrame(), win32::WM_COMMAND, 1002, 0);
  EXPECT_EQ(form_pick().running, 1) << "the frame's own commands end no loop";
}

TEST_F(Frame, ClosingTheFrameEndsAWaitingLoopWithAnEmptyPick) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    ASSERT_EQ(CreateMdiFrame(), 1);
    HWND frame = GetMdiFrame();
    ASSERT_EQ(SetFrameMenu(0, win32::GetMenu(frame)), 1);
    form_pick() = FormPick{1, 4, 4, 4};
    if (how == 0) win32::SendMessage(frame, win32::WM_SYSCOMMAND, win32::SC_CLOSE, 0);
    if (how == 1) win32::SendMessage(frame, win32::WM_CLOSE, 0, 0);
    if (how == 2) win32::SendMessage(frame, win32::WM_COMMAND, 40013, 0);
    EXPECT_FALSE(win32::IsWindow(frame));
    EXPECT_EQ(GetMdiFrame(), nullptr);
    EXPECT_EQ(GetMdiClient(), nullptr);
    EXPECT_EQ(form_pick().running, 0);
    EXPECT_EQ(form_pick().window, 0);
    EXPECT_EQ(form_pick().control, 0);
    EXPECT_EQ(form_pick().state, 0);
  }
}

TEST_F(Frame, CascadeAndTileArrangeTheChildren) {
  ASSERT_EQ(CreateMdiFrame(), 1);
  HWND a = win32::CreateMDIWindow("STATIC", "a", win32::WS_VISIBLE, 0, 0, 100, 100, GetMdiClient(), nullptr, 0);
  HWND b = win32::CreateMDIWindow("STATIC", "b", win32::WS_VISIBLE, 0, 0, 100, 100, GetMdiClient(), nullptr, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  win32::SendMessage(GetMdiFrame(), win32::WM_COMMAND, 1001, 0);
  RECT ra{}, rb{};
  win32::GetWindowRect(a, &ra);
  win32::GetWindowRect(b, &rb);
  EXPECT_NE(ra.left, rb.left) << "cascaded children are offset";
  win32::SendMessage(GetMdiFrame(), win32::WM_COMMAND, 1002, 0);
  win32::GetWindowRect(a, &ra);
  win32::GetWindowRect(b, &rb);
  EXPECT_EQ(ra.left, rb.left) << "tiled horizontally, the children lie one above the other";
  EXPECT_NE(ra.top, rb.top);
}

class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyedListResetForTest();
    win32::kernel::reset_for_test();
    parent = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
  }
  void TearDown() override {
    DrawingStatusLineClose(parent);
    win32::DestroyWindow(parent);
  }
  HWND strip() {
    DrawingStatusLineRecord* r = nullptr;
    return DrawingStatusLineFind(parent, r) == 1 ? r->window : nullptr;
  }
  RECT strip_rect_in_parent() {
    RECT r{};
    win32::GetWindowRect(strip(), &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    win32::ScreenToClient(parent, &a);
    win32::ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
  HWND parent = nullptr;
};

TEST_F(StatusLine, SitsAtTheBottomAcrossTheWholeWidth) {
  struct Case {
    const char* face;
    int points;
  } cases[] = {{"Arial", 8}, {"MS Sans Serif", 10}, {"Courier New", 12}, {"Times New Roman", 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    ASSERT_EQ(DrawingStatusLineCreate(parent, 77, c.face, c.points, "ready"), 1);
    HFONT font = CreateDialogFont(parent, c.face, c.points);
    ASSERT_NE(font, nullptr);
    std::int16_t bx = 0, by = 0;
    ASSERT_EQ(GetDlgBaseUnits(parent, font, bx, by), 1);
    win32::DeleteObject(font);
    std::int16_t h = 0;
    ASSERT_EQ(DrawingStatusLineHeight(parent, h), 1);
    EXPECT_EQ(h, by + 3);
    EXPECT_EQ(win32::GetDlgCtrlID(strip()), 77);
    RECT client{};
    win32::GetClientRect(parent, &client);
    RECT r = strip_rect_in_parent();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(r.bottom - r.top, h);
    EXPECT_NE(win32::SendMessage(strip(), win32::WM_GETFONT, 0, 0), 0);

    ASSERT_TRUE(win32::MoveWindow(parent, 0, 0, 250, 180, TRUE));
    ASSERT_EQ(DrawingStatusLinePlace(parent), 1);
    r = strip_rect_in_parent();
    win32::GetClientRect(parent, &client);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(r.bottom - r.top, h);
    ASSERT_TRUE(win32::MoveWindow(parent, 0, 0, 400, 300, TRUE));
    ASSERT_EQ(DrawingStatusLineClose(parent), 1);
    EXPECT_EQ(DrawingStatusLineAbsent(parent), 1);
  }
}

TEST_F(StatusLine, OneStripPerParentAndNoneGivesFailures) {
  std::int16_t h = 55;
  EXPECT_EQ(DrawingStatusLineHeight(parent, h), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(DrawingStatusLineSetText(parent, "x"), 0);
  EXPECT_EQ(DrawingStatusLinePlace(parent), 0);
  EXPECT_EQ(DrawingStatusLineClose(parent), 0);

  ASSERT_EQ(DrawingStatusLineCreate(parent, 1, "Arial", 9, "first"), 1);
  HWND first = strip();
  EXPECT_EQ(DrawingStatusLineCreate(parent, 2, "Arial", 9, "second"), 0);
  EXPECT_EQ(strip(), first);
  EXPECT_EQ(DrawingStatusLineSetText(parent, nullptr), 0);
  char text[32] = {};
  win32::GetWindowTextA(first, text, sizeof text);
  EXPECT_STREQ(text, "first");
  ASSERT_EQ(DrawingStatusLineSetText(parent, "12.5 m"), 1);
  win32::GetWindowTextA(first, text, sizeof text);
  EXPECT_STREQ(text, "12.5 m");
  ASSERT_EQ(DrawingStatusLineClose(parent), 1);
  EXPECT_FALSE(win32::IsWindow(first));
}

TEST_F(StatusLine, AnUnknownFaceLeavesTheStripWithoutAFont) {
  ASSERT_EQ(DrawingStatusLineCreate(parent, 3, "No Such Face", 9, "t"), 1);
  EXPECT_EQ(win32::SendMessage(strip(), win32::WM_GETFONT, 0, 0), 0);
  EXPECT_EQ(DrawingStatusLineSetFont(parent, "No Such Face", 9), 0);
  std::int16_t h = 0;
  ASSERT_EQ(DrawingStatusLineHeight(parent, h), 1);
  EXPECT_GT(h, 3) << "measured with the default font";
  EXPECT_EQ(DrawingStatusLineSetFont(parent, "Arial", 12), 1);
  EXPECT_NE(win32::SendMessage(strip(), win32::WM_GETFONT, 0, 0), 0);
}

// Counts the pixels of a colour inside the strip's inner area, away from
// the sunken edge.
int count_in_strip(HWND strip, COLORREF colour) {
  RECT r{};
  win32::GetWindowRect(strip, &r);
  HDC dc = win32::GetDC(nullptr);
  int n = 0;
  for (int y = r.top + 3; y < r.bottom - 2; ++y)
    for (int x = r.left + 3; x < r.right - 3; ++x)
      if (win32::GetPixel(dc, x, y) == colour) ++n;
  win32::ReleaseDC(nullptr, dc);
  return n;
}

TEST_F(StatusLine, PaintsEnabledTextInButtonTextAndDisabledInShadow) {
  ASSERT_EQ(DrawingStatusLineCreate(parent, 4, "Arial", 12, "MMMMWWWW"), 1);
  const COLORREF text = win32::GetSysColor(win32::COLOR_BTNTEXT);
  const COLORREF shadow = win32::GetSysColor(win32::COLOR_BTNSHADOW);
  win32::UpdateWindow(strip());
  EXPECT_GT(count_in_strip(strip(), text), 10);
  EXPECT_EQ(count_in_strip(strip(), shadow), 0);
  win32::EnableWindow(strip(), FALSE);
  EXPECT_EQ(count_in_strip(strip(), text), 0);
  EXPECT_GT(count_in_strip(strip(), shadow), 10);
}

TEST_F(StatusLine, TextTallerThanTheStripStartsAtTheInnerTop) {
  ASSERT_EQ(DrawingStatusLineCreate(parent, 5, "Arial", 12, "MMMM"), 1);
  DrawingStatusLineRecord* rec = nullptr;
  ASSERT_EQ(DrawingStatusLineFind(parent, rec), 1);
  rec->textHeight = 60;  // as a font would claim: the strip stays small
  win32::InvalidateRect(strip(), nullptr, FALSE);
  win32::UpdateWindow(strip());
  RECT r{};
  win32::GetWindowRect(strip(), &r);
  const COLORREF text = win32::GetSysColor(win32::COLOR_BTNTEXT);
  HDC dc = win32::GetDC(nullptr);
  int first_row = -1;
  for (int y = r.top + 2; y < r.bottom && first_row < 0; ++y)
    for (int x = r.left + 4; x < r.right - 2; ++x)
      if (win32::GetPixel(dc, x, y) == text) {
        first_row = y - r.top;
        break;
      }
  win32::ReleaseDC(nullptr, dc);
  EXPECT_GE(first_row, 2);
  EXPECT_LE(first_row, 6);
}

}  // namespace
}  // namespace wsys
