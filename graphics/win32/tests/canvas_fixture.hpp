// What the drawing tests share: pixels of the screen and of bitmaps, and a
// canvas over a visible window at the screen's origin.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/line.hpp"
#include "win32/kernel.hpp"

namespace wsys::drawtest {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

inline Pixels screen() {
  Pixels p;
  HDC dc = win32::GetDC(nullptr);
  win32::SnapshotPixels(dc, p.width, p.height, p.rgb);
  win32::ReleaseDC(nullptr, dc);
  return p;
}

inline Pixels of_bitmap(HBITMAP b) {
  Pixels p;
  win32::SnapshotPixels(b, p.width, p.height, p.rgb);
  return p;
}

// The pixels of the window's area of the screen differing from the
// background, as points.
inline std::vector<std::pair<int, int>> marked(const Pixels& p, int w, int h, std::uint32_t background = 0) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (p.at(x, y) != background) out.emplace_back(x, y);
  return out;
}

class CanvasFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::kernel::reset_for_test();
    CanvasResetForTest();
    KeyedListResetForTest();
    ColourResetForTest();
    ResetGraphicsCallbacks();
  }
  void TearDown() override {
    CanvasResetForTest();
    if (window) win32::DestroyWindow(window);
  }
  // A visible canvas at the screen's origin, black background.
  void open(int w, int h, int backing = 1) {
    canvas_options().backingStore = backing;
    window = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = win32::GetDC(window);
    win32::PatBlt(dc, 0, 0, w, h, win32::BLACKNESS);
    win32::ReleaseDC(window, dc);
    ASSERT_EQ(CanvasCreate(window, 1, 0, 0), 1);
    ASSERT_EQ(CanvasSelect(1), 1);
    ASSERT_EQ(CanvasSetLineColor(win32::RGB(255, 0, 0)), 1);
  }
  HWND window = nullptr;
};

}  // namespace wsys::drawtest
