// Icon buttons and picture buttons of forms: their pictures, sizes,
// drawing and commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialog_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "widgets/iconbtn.hpp"
#include "xlib/units.hpp"

namespace wsys {
namespace {

// An X bitmap of w x h pixels, all set.
std::string xbm(int w, int h) {
  std::string s = "#define p_width " + std::to_string(w) + "\n#define p_height " + std::to_string(h) +
                  "\nstatic char p_bits[] = {\n";
  const int bytes = (w + 7) / 8 * h;
  for (int i = 0; i < bytes; ++i) s += i + 1 < bytes ? "0xff," : "0xff};\n";
  return s;
}

class Buttons : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    testkit::spit(dir / "big.xbm", xbm(32, 24));
    testkit::spit(dir / "small.xbm", xbm(16, 8));
  }
  void TearDown() override {
    FitClear();
    DialogFixture::TearDown();
  }
  static RECT in_parent(HWND w) {
    RECT r{};
    GetWindowRectInParent(w, r);
    return r;
  }
  // The box of black pixels of a window's client area inside its outer
  // ring of `ring` pixels.
  static RECT black_box(HWND window, int ring) {
    RECT client{};
    win32::GetClientRect(window, &client);
    HDC dc = win32::GetDC(window);
    RECT box{10000, 10000, -1, -1};
    for (int y = ring; y < client.bottom - ring; ++y)
      for (int x = ring; x < client.right - ring; ++x)
        if (win32::GetPixel(dc, x, y) == 0) {
          box.left = std::min<win32::LONG>(box.left, x);
          box.top = std::min<win32::LONG>(box.top, y);
          box.right = std::max<win32::LONG>(box.right, x + 1);
          box.bottom = std::max<win32::LONG>(box.bottom, y + 1);
        }
    win32::ReleaseDC(window, dc);
    return box;
  }
  testkit::TempDir dir{"winsys-buttons-"};
};

TEST_F(Buttons, APictureButtonTakesItsBitmapsSizeAndDrawsItPressed) {
  open(1, RECT{0, 0, 300, 200});
  ASSERT_EQ(FormCreatePictureButton(1, 5, (dir / "big.xbm").c_str(), 2, 3, 4, 2), 1);
  HWND button = control(1, 5);
  const RECT at = in_parent(button);
  EXPECT_EQ(at.right - at.left, 38);
  EXPECT_EQ(at.bottom - at.top, 30);
  EXPECT_EQ(at.left, record(1)->state->baseX * 2) << "its cell gives its corner";
  PicButtonRecord* r = nullptr;
  ASSERT_EQ(PicButtonFind(button, r), 1);
  EXPECT_EQ(r->picture.right - r->picture.left, 32);
  EXPECT_EQ(r->picture.bottom - r->picture.top, 24);

  struct Case {
    int toggle;
    int pressed;
    RECT picture;
  } cases[] = {
      {0, 0, RECT{3, 3, 35, 27}},
      {1, 1, RECT{4, 4, 34, 26}},  // pressed: one pixel further in, 30 x 22
      {0, 1, RECT{4, 4, 34, 26}},
      {1, 0, RECT{3, 3, 35, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggle);
    ASSERT_EQ(PicButtonDraw(button, 1, 0, c.toggle), 1);
    EXPECT_EQ(r->pressed, c.pressed);
    const RECT box = black_box(button, 2);
    EXPECT_EQ(box.left, c.picture.left);
    EXPECT_EQ(box.top, c.picture.top);
    EXPECT_EQ(box.right, c.picture.right);
    EXPECT_EQ(box.bottom, c.picture.bottom);
  }
  // the dialog draws it on WM_DRAWITEM: a selection change flips it
  win32::DRAWITEMSTRUCT item{};
  item.CtlType = win32::ODT_BUTTON;
  item.CtlID = 5;
  item.itemAction = win32::ODA_SELECT;
  item.hwndItem = button;
  win32::SendMessage(record(1)->window, win32::WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(r->pressed, 1);
  // its clicks are ordinary picks
  arm();
  win32::SendMessage(record(1)->window, win32::WM_COMMAND, 5, reinterpret_cast<LPARAM>(button));
  expect_pick(1, 5, 1001);

  EXPECT_NE(FormCreatePictureButton(1, 6, (dir / "missing.xbm").c_str(), 4, 3, 4, 2), 1);
  EXPECT_NE(PicButtonFind(control(1, 6), r), 1);
}

TEST_F(Buttons, AnIconButtonShowsItsPictureAndIgnoresItsCommands) {
  HWND dialog = open(1, RECT{0, 0, 300, 200});
  ASSERT_EQ(FormCreateIconButton(1, 7, (dir / "big.xbm").c_str(), 2, 2, 6, 3), 1);
  HWND button = control(1, 7);
  RECT at = in_parent(button);
  EXPECT_EQ(at.right - at.left, 32) << "the button takes the bitmap's size";
  EXPECT_EQ(at.bottom - at.top, 24);
  std::int32_t flag = -1;
  ASSERT_EQ(IconCtlGetState(1, 7, flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(IconCtlGetState(1, 8, flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(IconCtlCreate(1, 7, kXbmPicture, (dir / "big.xbm").c_str(), at), 0) << "one per control";

  // painting the dialog draws the picture over the button's rectangle
  win32::InvalidateRect(dialog, nullptr, TRUE);
  win32::UpdateWindow(dialog);
  HDC dc = win32::GetDC(dialog);
  EXPECT_EQ(win32::GetPixel(dc, at.left + 5, at.top + 5), 0u);
  win32::ReleaseDC(dialog, dc);

  arm();
  win32::SendMessage(dialog, win32::WM_COMMAND, 7, reinterpret_cast<LPARAM>(button));
  expect_pick(77, 77, 77);

  ASSERT_EQ(FormSetIconButton(1, 7, (dir / "small.xbm").c_str()), 1);
  at = in_parent(button);
  EXPECT_EQ(at.right - at.left, 16);
  EXPECT_EQ(at.bottom - at.top, 8);
  // a button moved by its dialog takes its picture along
  win32::MoveWindow(button, 100, 90, 16, 8, TRUE);
  IconCtlRecord* r = nullptr;
  ASSERT_EQ(IconCtlFind(1, 7, r), 1);
  EXPECT_EQ(r->rect.left, 100);
  EXPECT_EQ(r->rect.top, 90);

  // a picture that cannot be loaded ends the icon button
  EXPECT_EQ(FormSetIconButton(1, 7, (dir / "missing.xbm").c_str()), 0);
  EXPECT_EQ(IconCtlGetState(1, 7, flag), 0);
  EXPECT_EQ(FormCreateIconButton(1, 9, (dir / "missing.xbm").c_str(), 6, 2, 6, 3), 0);
  EXPECT_EQ(IconCtlGetState(1, 9, flag), 0);
  arm();
  win32::SendMessage(dialog, win32::WM_COMMAND, 7, reinterpret_cast<LPARAM>(button));
  expect_pick(1, 7, 1001);  // no longer an icon button
}

TEST_F(Buttons, ClosingADialogFreesItsButtons) {
  HWND a = open(1);
  open(2);
  ASSERT_EQ(FormCreateIconButton(1, 7, (dir / "small.xbm").c_str(), 1, 1, 4, 2), 1);
  ASSERT_EQ(FormCreatePictureButton(1, 8, (dir / "small.xbm").c_str(), 3, 1, 4, 2), 1);
  ASSERT_EQ(FormCreateIconButton(2, 7, (dir / "small.xbm").c_str(), 1, 1, 4, 2), 1);
  win32::SendMessage(a, win32::WM_CLOSE, 0, 0);
  std::int32_t flag = 0;
  EXPECT_EQ(IconCtlGetState(1, 7, flag), 0);
  EXPECT_EQ(IconCtlGetState(2, 7, flag), 1);
  EXPECT_NE(KeyedListFirst(kPictureButtonList), 1);
  ASSERT_EQ(FormCloseWindow(2), 1);
  EXPECT_NE(KeyedListFirst(kIconControlList), 1);
}

}  // namespace
}  // namespace wsys
