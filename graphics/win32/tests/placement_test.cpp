// Rectangles of new canvas windows from placement and size records.
#include <gtest/gtest.h>

#include <string>

#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/placement.hpp"
#include "win32/kernel.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {

class NewWindowPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    CanvasResetForTest();
    KeyedListResetForTest();
    CanvasWindowResetForTest();
    win32::kernel::reset_for_test();
    ResetCanvasIds();
    PlacementResetForTest();
    GetScreenSize(sw, sh);
    GetMenuBarHeight(menu);
  }
  void TearDown() override { CloseAllCanvasWindows(); }
  std::int16_t sw = 0, sh = 0, menu = 0;
};

std::string text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(NewWindowPlacement, SizesAndRelativePlacesOnTheScreen) {
  const int W = 400, H = 300;
  struct Case {
    const char* what;
    WindowPlacement p;
    WindowSize s;
    RECT want;
  } cases[] = {
      {"whole-window height", {0, 10, 20}, {1, W, H}, {10, 20, 10 + W, 20 + H}},
      {"menu bar added", {0, 10, 20}, {2, W, H}, {10, 20, 10 + W, 20 + H + menu}},
      {"wider than the screen", {0, 0, 0}, {1, sw + 500, H}, {0, 0, sw, H}},
      {"negative origin kept at 0", {0, -40, -5}, {1, W, H}, {0, 0, W, H}},
      {"no placement", {-99999, 10, 10}, {1, W, H}, {0, 0, W, H}},
      {"centred on the screen", {15, 0, 0, -1, 15}, {1, W, H}, {(sw / 2) - W / 2, (sh / 2) - H / 2, 0, 0}},
      {"kind 5 centred in the screen", {5, 0, 0, -5, 11}, {1, W, H}, {(sw - W) / 2, (sh - H) / 2, 0, 0}},
      {"corner at the screen's corner, kept on it", {11, 0, 0, -1, 19}, {1, W, H}, {sw - W, sh - H, 0, 0}},
      {"kind 8 places nothing", {8, 0, 0, -1, 15}, {1, W, H}, {0, 0, W, H}},
      {"unknown kind", {42, 0, 0, -1, 15}, {1, W, H}, {0, 0, W, H}},
      {"offset from an anchor-0 point", {6, 7, 9, -1, 0, 100, 50}, {1, W, H}, {107, 59, 0, 0}},
      {"above the point", {1, 0, 0, -1, 17}, {1, W, H}, {0, sh - H, 0, 0}},
      {"left of the point", {3, 0, 0, -1, 16}, {1, W, H}, {sw - W, sh / 2, 0, 0}},
      {"right of the reference", {4, 0, 0, -1, 11}, {1, W, H}, {sw - W, 0, 0, 0}},
      {"bottom centre at the top centre", {18, 0, 0, -1, 12}, {1, W, H}, {sw / 2 - W / 2, 0, 0, 0}},
      {"an anchor 1..10 is the corner", {11, 0, 0, -1, 5}, {1, W, H}, {0, 0, W, H}},
      {"no such canvas", {11, 0, 0, -15, 15}, {1, W, H}, {0, 0, W, H}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    if (c.want.right == 0) c.want.right = c.want.left + W, c.want.bottom = c.want.top + H;
    RECT r{};
    EXPECT_EQ(PlaceWindowRect(c.p, c.s, r), 1);
    EXPECT_EQ(text(r), text(c.want));
  }
}

TEST_F(NewWindowPlacement, AnEmptySizeIsRewritten) {
  struct Case {
    WindowSize s;
  } cases[] = {{{1, 0, 300}}, {{2, 400, 0}}, {{1, -5, -5}}};
  for (Case c : cases) {
    RECT r{};
    PlaceWindowRect(WindowPlacement{0, 5, 5}, c.s, r);
    EXPECT_EQ(c.s.kind, 0);
    EXPECT_EQ(c.s.width, 300);
    EXPECT_EQ(c.s.height, 300);
    EXPECT_EQ(text(r), text(RECT{5, 5, 305, 305}));
  }
}

TEST_F(NewWindowPlacement, CascadesCycleFrom50To500) {
  WindowSize s{1, 100, 100};
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 19; ++i) {
      RECT r{};
      PlaceWindowRect(WindowPlacement{-1}, s, r);
      ASSERT_EQ(r.left, 50 + 25 * i) << round << " " << i;
      ASSERT_EQ(r.top, 50 + 25 * i);
    }
}

TEST_F(NewWindowPlacement, RelativeToCanvasWindows) {
  std::int16_t id = -1;
  ASSERT_EQ(OpenCanvas(nullptr, RECT{100, 80, 400, 280}, 0, 0, 1, id), 1);
  ASSERT_EQ(id, 0);
  RECT frame{};
  HWND f = nullptr;
  ASSERT_EQ(GetCanvasFrameWindow(0, f), 1);
  win32::GetWindowRect(f, &frame);
  WindowSize s{1, 200, 100};
  RECT r{};
  // below the reference, top-left corner at the reference's top-left
  PlaceWindowRect(WindowPlacement{2, 0, 0, -10, 11}, s, r);
  EXPECT_EQ(text(r), text(RECT{frame.left, frame.bottom, frame.left + 200, frame.bottom + 100}));
  // the main canvas by -2, centred in it
  PlaceWindowRect(WindowPlacement{15, 0, 0, -2, 15}, s, r);
  const int cx = frame.left + (frame.right - frame.left) / 2, cy = frame.top + (frame.bottom - frame.top) / 2;
  EXPECT_EQ(text(r), text(RECT{cx - 100, cy - 50, cx + 100, cy + 50}));
  // a dialog that does not exist: reported, and the screen is taken
  ::testing::internal::CaptureStderr();
  PlaceWindowRect(WindowPlacement{11, 0, 0, 3, 13}, s, r);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("GetWindowRect"), std::string::npos) << err;
  EXPECT_EQ(text(r), text(RECT{sw - 200, 0, sw, 100}));
}

TEST_F(NewWindowPlacement, DefaultSizes) {
  std::int16_t caption = 0;
  GetCaptionHeight(caption);
  struct Case {
    int kind, width, height;
  } cases[] = {{1, 640, 480},
               {2, static_cast<int>(static_cast<float>(sw) * 0.6666666666666666), sh - caption},
               {3, sw, sh - 120},
               {4, sw, sh},
               {5, 64, 64}};
  for (const Case& c : cases) {
    WindowSize s{};
    ASSERT_EQ(DefaultWindowRect(c.kind, s), 1) << c.kind;
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.width, c.width) << c.kind;
    EXPECT_EQ(s.height, c.height) << c.kind;
  }
  WindowSize kept{1, 7, 8};
  EXPECT_EQ(DefaultWindowRect(6, kept), 0);
  EXPECT_EQ(kept.width, 7);
  if (sw == 1024 && caption == 19 && sh == 768) {
    WindowSize s{};
    DefaultWindowRect(2, s);
    EXPECT_EQ(s.width, 682);
    EXPECT_EQ(s.height, 749);
  }
}

}  // namespace
}  // namespace wsys
