// A full-screen redraw of a canvas reaching the X window, timed beside one
// XPutImage of the same size.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "image_support.hpp"
#include "win32/display.hpp"
#include "win32/gdi.hpp"
#include "win32/user.hpp"

double direct_put_ms(const std::string& display, int reps);

namespace {

using namespace win32;

TEST(DisplayRedraw, FullScreenCanvasReachesTheWindowWithinAFrame) {
  // The server outlives the layer's connection to it (to the process's end).
  static win32_test::XServer server("1600x1200x24");
  if (server.display().empty()) GTEST_SKIP() << "no X server for the display tests: " << server.why();
  setenv("VMW32_DISPLAY", server.display().c_str(), 1);
  unsetenv("VMW32_INPUT");
  ASSERT_TRUE(display::live());
  HWND canvas =
      CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(canvas, nullptr);
  display::flush();
  double best = 1e9;
  for (int r = 0; r < 10; ++r) {
    HDC dc = GetDC(canvas);
    // Every pixel changes: bands of two colours that swap each time.
    for (int y = 0; y < 1024; y += 8) {
      HBRUSH b = CreateSolidBrush(((y / 8 + r) % 2) ? RGB(200, 30, 40) : RGB(10, 120, 230));
      RECT band{0, y, 1280, y + 8};
      FillRect(dc, &band, b);
      DeleteObject(b);
    }
    ReleaseDC(canvas, dc);
    const auto t0 = std::chrono::steady_clock::now();
    display::flush();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const double direct = direct_put_ms(server.display(), 10);
  std::printf("full-screen redraw to the window: %.2f ms; XPutImage of the same image: %.2f ms; ratio %.2f\n", best,
              direct, direct > 0 ? best / direct : 0.0);
  EXPECT_LT(best, 1000.0 / 60);
  DestroyWindow(canvas);
}

}  // namespace
