// Bitmap-scroll controls: their registry, scrolling, picks and repaints.
#include <algorithm>
#include <cstring>

#include "driver/bmscroll.hpp"
#include "entry_fixture.hpp"
#include "widgets/formloop.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/units.hpp"

namespace wsys {
namespace {

class BitmapScroll : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    owner = make_owner();
  }
  void TearDown() override {
    BmScrollDestroyAll(owner);
    for (HWND w : owners) win32::DestroyWindow(w);
    if (bitmap) win32::DeleteObject(bitmap);
    EntryFixture::TearDown();
  }
  HWND make_owner() {
    HWND w = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, 400, 400, nullptr,
                                   nullptr, nullptr, nullptr);
    owners.push_back(w);
    return w;
  }
  // A control 100 pixels high showing a bitmap `height` pixels high.
  BmScrollRecord* control(int scrolling, int height, std::int16_t id = 7) {
    HWND c = BmScrollCreate(owner, id, RECT{10, 10, 110, 110}, scrolling);
    EXPECT_NE(c, nullptr);
    BmScrollRecord* r = nullptr;
    EXPECT_EQ(BmScrollFind(owner, id, r), 1);
    HDC dc = win32::GetDC(nullptr);
    if (bitmap) win32::DeleteObject(bitmap);
    bitmap = win32::CreateCompatibleBitmap(dc, 80, height);
    win32::ReleaseDC(nullptr, dc);
    EXPECT_EQ(BmScrollSetBitmap(r->canvasId, bitmap), 1);
    return r;
  }
  HWND owner = nullptr;
  std::vector<HWND> owners;
  win32::HBITMAP bitmap = nullptr;
};

TEST_F(BitmapScroll, ScrollRequestsStayWithinTheRange) {
  BmScrollRecord* r = control(1, 160);
  ASSERT_EQ(r->maximum, 60);
  struct Case {
    int from, code, thumb, to;
  };
  const Case cases[] = {
      {30, win32::SB_PAGEDOWN, 0, 60},      {30, win32::SB_PAGEUP, 0, 0}, {30, win32::SB_LINEDOWN, 0, 35},
      {30, win32::SB_LINEUP, 0, 25},        {2, win32::SB_LINEUP, 0, 0},  {0, win32::SB_THUMBTRACK, 90, 60},
      {0, win32::SB_THUMBPOSITION, 17, 17}, {40, win32::SB_TOP, 0, 0},    {0, win32::SB_BOTTOM, 0, 60},
      {20, win32::SB_ENDSCROLL, 0, 20},
  };
  for (const Case& c : cases) {
    r->y = static_cast<std::int16_t>(c.from);
    BmScrollOnVScroll(r->control, c.code, c.thumb);
    EXPECT_EQ(r->y, c.to) << c.from << " code " << c.code;
  }
  // keys: the page and arrow keys scroll, left and right do not
  r->y = 0;
  EXPECT_EQ(BmScrollOnKey(r->control, win32::VK_NEXT), 1);
  EXPECT_EQ(r->y, 50);
  EXPECT_EQ(BmScrollOnKey(r->control, win32::VK_LEFT), 0);
  EXPECT_EQ(BmScrollOnKey(r->control, win32::VK_RIGHT), 0);
  EXPECT_EQ(r->y, 50);
  // a new bitmap puts the position back to 0; one no taller than the
  // control leaves nothing to scroll
  control(1, 80, 8);
  BmScrollRecord* low = nullptr;
  ASSERT_EQ(BmScrollFind(owner, 8, low), 1);
  EXPECT_EQ(low->maximum, 0);
  BmScrollOnVScroll(low->control, win32::SB_PAGEDOWN, 0);
  EXPECT_EQ(low->y, 0);
}

TEST_F(BitmapScroll, KeysScrollAsTheirScrollCodes) {
  BmScrollRecord* r = control(1, 160);  // maximum 60
  struct Case {
    win32::WORD key;
    int answer, from, to;
  } cases[] = {
      {win32::VK_PRIOR, 1, 55, 5}, {win32::VK_NEXT, 1, 5, 55},   {win32::VK_END, 1, 5, 60},
      {win32::VK_HOME, 1, 30, 0},  {win32::VK_UP, 1, 30, 25},    {win32::VK_DOWN, 1, 30, 35},
      {win32::VK_LEFT, 0, 30, 30}, {win32::VK_RIGHT, 0, 30, 30}, {win32::VK_RETURN, 0, 30, 30},
  };
  for (const Case& c : cases) {
    r->y = static_cast<std::int16_t>(c.from);
    EXPECT_EQ(BmScrollOnKey(r->control, c.key), c.answer) << c.key;
    EXPECT_EQ(r->y, c.to) << c.key;
  }
  // with nothing to scroll every request stays at 0
  control(1, 100, 9);
  BmScrollRecord* flat = nullptr;
  ASSERT_EQ(BmScrollFind(owner, 9, flat), 1);
  ASSERT_EQ(flat->maximum, 0);
  for (int code = win32::SB_LINEUP; code <= win32::SB_BOTTOM; ++code) {
    BmScrollOnVScroll(flat->control, code, 40);
    EXPECT_EQ(flat->y, 0) << code;
  }
}

TEST_F(BitmapScroll, AFixedControlIgnoresScrollsAndClicksAndTakesTheBitmapSize) {
  BmScrollRecord* r = control(0, 160);
  RECT rc{};
  GetWindowRectInParent(r->control, rc);
  EXPECT_EQ(rc.left, 10);
  EXPECT_EQ(rc.top, 10);
  EXPECT_EQ(rc.right - rc.left, 80);
  EXPECT_EQ(rc.bottom - rc.top, 160);
  EXPECT_EQ(BmScrollOnVScroll(r->control, win32::SB_PAGEDOWN, 0), 1);
  EXPECT_EQ(r->y, 0);
  calls();
  EXPECT_EQ(BmScrollOnButton(r->control, win32::WM_LBUTTONDOWN, 0, win32::MAKELPARAM(5, 5)), 1);
  EXPECT_TRUE(calls().empty());
}

TEST_F(BitmapScroll, PicksGoToTheSymbolWindowAndEndTheFormLoop) {
  BmScrollRecord* r = control(1, 160);
  SetDialogIdLookup([](HWND) { return std::int32_t{42}; });
  int asked_window = -1;
  graphics_callbacks().sywpck = [&](int& w, double&, double&, int& result) {
    asked_window = w;
    result = -1;
  };
  form_pick() = FormPick{};
  form_pick().running = 1;
  EXPECT_EQ(BmScrollOnButton(r->control, win32::WM_LBUTTONDOWN, 0, win32::MAKELPARAM(5, 5)), 0);
  EXPECT_EQ(asked_window, r->canvasId);
  EXPECT_EQ(form_pick().running, 1);  // outside every cell
  graphics_callbacks().sywpck = [](int&, double&, double&, int& result) { result = 12; };
  EXPECT_EQ(BmScrollOnButton(r->control, win32::WM_LBUTTONDOWN, 0, win32::MAKELPARAM(5, 5)), 1);
  EXPECT_EQ(form_pick().running, 0);
  EXPECT_EQ(form_pick().window, 42);
  EXPECT_EQ(form_pick().control, 7);
  EXPECT_EQ(form_pick().state, 1000);
  SetDialogIdLookup(nullptr);
  char text[6];
  std::memset(text, 'x', sizeof text);
  graphics_callbacks().sywkur = [](int&, int& s) { s = 315; };
  ASSERT_EQ(BmScrollSymbolText(owner, 7, text, 6), 1);
  EXPECT_STREQ(text, "315");
}

TEST_F(BitmapScroll, DrawingIntoTheScrollCanvasReachesTheControl) {
  BmScrollRecord* r = control(1, 160);
  EXPECT_EQ(BmScrollRefresh(r->canvasId), 1);
  EXPECT_EQ(BmScrollRefresh(77), 0);
  // the scroll canvases' ids are not handed to canvas windows
  ResetCanvasIds();
  for (int k = 0; k < 5; ++k) EXPECT_NE(NextCanvasId(), r->canvasId);
  std::int16_t id = -1;
  EXPECT_EQ(BmScrollCanvasId(owner, 7, id), 1);
  EXPECT_EQ(id, r->canvasId);
  EXPECT_EQ(BmScrollCheck(owner, 7), 1);
  EXPECT_EQ(BmScrollCheck(owner, 9), 0);
}

TEST_F(BitmapScroll, DestroyingAnOwnersControlsLeavesTheOthers) {
  control(1, 160, 7);
  control(0, 160, 8);
  HWND other = make_owner();
  ASSERT_NE(BmScrollCreate(other, 7, RECT{0, 0, 50, 50}, 1), nullptr);
  calls();
  EXPECT_EQ(BmScrollDestroyAll(owner), 1);
  EXPECT_EQ(BmScrollCheck(owner, 7), 0);
  EXPECT_EQ(BmScrollCheck(owner, 8), 0);
  EXPECT_EQ(BmScrollCheck(other, 7), 1);
  const auto c = calls();
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const std::string& s) { return s.rfind("cb_sywcls", 0) == 0; }), 2);
  RECT extent{};
  BmScrollExtent(other, extent);
  EXPECT_EQ(extent.right, 50);
  EXPECT_EQ(extent.bottom, 50);
  BmScrollDestroyAll(other);
}

}  // namespace
}  // namespace wsys
