// Status lines and toolbars of dialogs: their places in the client area
// through resizes, their painting, and the system error boxes.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.hpp"
#include "widgets/statline.hpp"
#include "widgets/syserror.hpp"
#include "widgets/toolbar.hpp"
#include "xlib/units.hpp"

namespace wsys {
namespace {

// Places are compared in the dialog's client coordinates, and painting is checked by reading
// pixels back, so the window is brought up to date with UpdateWindow before the first read.
class Strips : public DialogFixture {
 protected:
  static RECT in_parent(HWND w) {
    RECT r{};
    GetWindowRectInParent(w, r);
    return r;
  }
  static RECT client(HWND w) {
    RECT r{};
    win32::GetClientRect(w, &r);
    return r;
  }
  // Gives null after a failed lookup, which is also recorded as a test failure.
  static HWND status_window(std::int32_t dialog) {
    StatusLineRecord* r = nullptr;
    EXPECT_EQ(StatusLineFind(dialog, r), 1);
    return r ? r->window : nullptr;
  }
  // The leftmost column of the text area (inside the sunken frame) with a
  // pixel in `colour`, and how many such pixels there are.
  static int first_column_of(HWND window, COLORREF colour, int& count) {
    // Columns are walked from the left, so the first hit is the leftmost. Leaving out the edges
    // keeps the frame's own colours from counting as text. Without a hit the result is -1 and the
    // count 0.
    const RECT c = client(window);
    HDC dc = win32::GetDC(window);
    int first = -1;
    count = 0;
    for (int x = 2; x < c.right - 2; ++x)
      for (int y = 3; y < c.bottom - 2; ++y)
        if (win32::GetPixel(dc, x, y) == colour) {
          if (first < 0) first = x;
          ++count;
        }
    win32::ReleaseDC(window, dc);
    return first;
  }
};

TEST_F(Strips, WithoutAStatusLineOrToolbar) {
  open(1);
  struct Case {
    const char* what;
    Status got, want;
  };
  // 77 is none of the answers expected below, so the 0 and the two -1 at the end show that these
  // calls write their result even when they fail.
  std::int16_t height = 77, id = 77, tool = 77;
  // The calls run while the array is filled. Placing succeeds with nothing to place; asking for a
  // height or an id, or setting a text, gives 0.
  const Case cases[] = {
      {"StatusLinePlace", StatusLinePlace(1), 1},
      {"StatusLineHeight", StatusLineHeight(1, height), 0},
      {"StatusLineControlId", StatusLineControlId(1, id), 0},
      {"StatusLineSetText", StatusLineSetText(1, "x"), 0},
      {"ToolbarPlace", ToolbarPlace(1), 1},
      {"ToolbarControlId", ToolbarControlId(1, tool), 0},
      {"ToolbarQuery", ToolbarQuery(1, 1), 0},
      {"FormSetStatusText", FormSetStatusText(1, "x"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(height, 0);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(tool, -1);
}

TEST_F(Strips, TheStatusLineLiesAlongTheBottomThroughResizes) {
  HWND dialog = open(1, RECT{0, 0, 200, 120});
  ASSERT_EQ(FormCreateStatusLine(1, 40, "Ready"), 1);
  EXPECT_EQ(FormCreateStatusLine(1, 41, "Again"), 0) << "one per dialog";
  StatusLineRecord* r = nullptr;
  ASSERT_EQ(StatusLineFind(1, r), 1);
  EXPECT_EQ(r->font, nullptr) << "the default font";
  EXPECT_GT(r->charHeight, 0);
  std::int16_t id = 0, height = 0;
  ASSERT_EQ(StatusLineControlId(1, id), 1);
  EXPECT_EQ(id, 40);
  EXPECT_EQ(win32::GetDlgCtrlID(r->window), 40);
  // The client area gets wider, lower, narrower and taller in turn; the line keeps its height
  // while its top follows the bottom edge.
  for (const RECT& size : {RECT{0, 0, 200, 120}, RECT{0, 0, 300, 90}, RECT{5, 5, 150, 200}}) {
    ASSERT_EQ(DlgSetRect(1, size), 1);
    const RECT c = client(dialog);
    const RECT at = in_parent(r->window);
    ASSERT_EQ(StatusLineHeight(1, height), 1);
    EXPECT_EQ(height, r->charHeight + 3);
    EXPECT_EQ(at.left, 0);
    EXPECT_EQ(at.right, c.right);
    EXPECT_EQ(at.bottom, c.bottom);
    EXPECT_EQ(at.top, c.bottom - height);
  }
  ASSERT_EQ(FormSetStatusText(1, "Working"), 1);
  char text[16] = {};
  win32::GetWindowTextA(r->window, text, sizeof text);
  EXPECT_STREQ(text, "Working");
  // A zero answer to WM_GETFONT means the system font, in line with the null font in the record.
  EXPECT_EQ(win32::SendMessage(r->window, win32::WM_GETFONT, 0, 0), 0);
}

TEST_F(Strips, AFontOfItsOwnSetsTheHeight) {
  HWND dialog = open(1, RECT{0, 0, 200, 120});
  ASSERT_EQ(FormCreateStatusLine(1, 40, "Ready"), 1);
  HWND line = status_window(1);
  // the face the system gives the dialog
  char face[32] = {};
  HDC dc = win32::GetDC(dialog);
  win32::GetTextFace(dc, sizeof face, face);
  win32::ReleaseDC(dialog, dc);
  StatusLineRecord* r = nullptr;
  ASSERT_EQ(StatusLineFind(1, r), 1);
  // The order matters: 0x10000 has a low word of 0 and keeps the font that 20 has just set, so a
  // font of its own is still expected there.
  struct Case {
    int size;
    Status result;
    bool own;
  } cases[] = {{20, 1, true}, {0x10000, 1, true}, {9, 1, true}};  // a size of 0 in its low word keeps the font
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(StatusLineSetFont(1, face, c.size), c.result);
    EXPECT_EQ(r->font != nullptr, c.own);
    EXPECT_EQ(reinterpret_cast<HFONT>(win32::SendMessage(line, win32::WM_GETFONT, 0, 0)), r->font);
    std::int16_t height = 0;
    ASSERT_EQ(StatusLineHeight(1, height), 1);
    EXPECT_EQ(height, r->charHeight + 3);
    EXPECT_EQ(in_parent(line).bottom, client(dialog).bottom);
  }
  // The loop ended with size 9, so this is the height that size 20 must exceed.
  const std::int16_t nine = r->charHeight;
  ASSERT_EQ(StatusLineSetFont(1, face, 20), 1);
  EXPECT_GT(r->charHeight, nine);
  EXPECT_EQ(StatusLineSetFont(1, "No Such Face", 12), 0);
  EXPECT_EQ(r->font, nullptr) << "the old font is gone and none replaces it";
}

TEST_F(Strips, TheTextIsDrawnFromFourPixelsInDimmedWhenDisabled) {
  open(1, RECT{0, 0, 200, 120});
  ASSERT_EQ(FormCreateStatusLine(1, 40, "IIII"), 1);
  HWND line = status_window(1);
  const COLORREF text = win32::GetSysColor(win32::COLOR_BTNTEXT);
  const COLORREF dim = win32::GetSysColor(win32::COLOR_BTNSHADOW);
  win32::UpdateWindow(line);
  int count = 0, dimmed = 0;
  const int first = first_column_of(line, text, count);
  EXPECT_GT(count, 0);
  // One column of slack allows for blank space to the left of the letter's stem.
  EXPECT_GE(first, 4);
  EXPECT_LE(first, 5) << "the text starts 4 pixels from the left edge";
  const int text_pixels = count;
  win32::EnableWindow(line, FALSE);
  EXPECT_EQ(first_column_of(line, text, count), -1) << "no text in the button-text colour";
  // Disabling may change the colour but not the place, so the dimmed text has to begin in the same
  // column.
  EXPECT_EQ(first_column_of(line, dim, dimmed), first);
  EXPECT_GT(dimmed, 0);
  win32::EnableWindow(line, TRUE);
  EXPECT_EQ(first_column_of(line, text, count), first);
  EXPECT_EQ(count, text_pixels);
}

TEST_F(Strips, AToolbarSpansTheTopThroughResizes) {
  HWND dialog = open(1, RECT{0, 0, 200, 120});
  ASSERT_EQ(ToolbarCreate(1, 50, 28), 1);
  EXPECT_EQ(ToolbarCreate(1, 51, 10), 0) << "one per dialog";
  EXPECT_EQ(ToolbarQuery(1, 1), 1);
  EXPECT_EQ(ToolbarQuery(1, 0), 0);
  std::int16_t id = 0;
  ASSERT_EQ(ToolbarControlId(1, id), 1);
  EXPECT_EQ(id, 50);
  HWND bar = nullptr;
  ASSERT_EQ(ToolbarWindow(1, bar), 1);
  // The widths shrink and grow, so the bar has to follow in both directions while its height stays
  // 28.
  for (int width : {300, 180, 420}) {
    // outer width for a client area `width` wide
    RECT outer{0, 0, width, 100};
    // The adjusted left and top edges can fall below zero, so the outer size is the difference of
    // the edges and not right and bottom alone. FALSE stands for a window without a menu.
    win32::AdjustWindowRect(&outer, static_cast<win32::DWORD>(win32::GetWindowLong(dialog, win32::GWL_STYLE)), FALSE);
    win32::SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                        win32::SWP_NOMOVE | win32::SWP_NOZORDER);
    ASSERT_EQ(client(dialog).right, width);
    const RECT at = in_parent(bar);
    EXPECT_EQ(at.left, 0);
    EXPECT_EQ(at.top, 0);
    EXPECT_EQ(at.right, width);
    EXPECT_EQ(at.bottom, 28);
  }
  // the dark line along its bottom edge
  win32::UpdateWindow(bar);
  HDC dc = win32::GetDC(bar);
  const COLORREF frame = win32::GetSysColor(win32::COLOR_WINDOWFRAME);
  // Row 27 is the last of the 28 rows, and row 26 must differ, so the line is one pixel thick.
  EXPECT_EQ(win32::GetPixel(dc, 10, 27), frame);
  EXPECT_NE(win32::GetPixel(dc, 10, 26), frame);
  win32::ReleaseDC(bar, dc);
  ASSERT_EQ(FormCloseWindow(1), 1);
  EXPECT_NE(KeyedListFirst(kToolbarList), 1);
}

TEST_F(Strips, SystemErrorBoxes) {
  ::testing::internal::CaptureStderr();
  // The text of the boxes is read from stderr, and both calls return 0. This one adds the file and
  // line to its message; the other passes its text on as it is.
  EXPECT_EQ(ShowSystemErrorAt("_sClose_Dialog", "graphics/win32/widgets/createdlg", 1104), 0);
  EXPECT_EQ(ShowSystemError(nullptr, "Plain"), 0);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("System Error"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Error: _sClose_Dialog\nIn file: graphics/win32/widgets/createdlg on line: 1104"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Plain"), std::string::npos);
}

}  // namespace
}  // namespace wsys
