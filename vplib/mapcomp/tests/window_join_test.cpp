// Map composition with the window system up: canvases become real windows of
// the display driver and the driver's calls come back into the canvas table.
#include <gtest/gtest.h>

#include <vector>

#include "driver/entry.hpp"
#include "mapcomp_fixture.hpp"
#include "tests/entry_fixture.hpp"
#include "widgets/mdidlg.hpp"

namespace {

// The window system's own test reset, reached from here.
struct WindowSystemReset : wsys::entrytest::EntryFixture {
  using EntryFixture::reset;
  void TestBody() override {}
};

std::vector<int> g_redrawn;
void note_redraw(int window_id) { g_redrawn.push_back(window_id); }

class WindowJoin : public MapComp {
 protected:
  void SetUp() override {
    WindowSystemReset::reset();
    MapComp::SetUp();
    g_redrawn.clear();
  }
  void TearDown() override {
    int flag = 1;
    wsys::VMWINCLOSE(flag);
    if (wsys::GetMdiFrame()) win32::DestroyWindow(wsys::GetMdiFrame());
    WindowSystemReset::reset();
  }
  static void start() {
    int kind = 4, status = -1;  // with the main display canvas, as at start-up
    wsys::VMWININIT(kind, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(wsys::WindowSystemStarted(), 1);
  }
  int open(int cls, mc::CanvasPlace place = {}) {
    int n = 0, status = 1;
    mc::CANCRE("Join", 0, place, cls, note_redraw, n, status);
    EXPECT_EQ(status, 0) << messages.text();
    return n;
  }
};

TEST_F(WindowJoin, WithoutTheWindowSystemCanvasesGetLeastIds) {
  const int n = open(1);
  EXPECT_GE(mc::cancmn.window_id[n], 7000001);
  mc::CANPN2(mc::cancmn.window_id[n], 5, 5);
  EXPECT_TRUE(g_redrawn.empty());  // nothing to redraw without a display
  int window = 0;
  mc::CANFND("'Join'", window);
  EXPECT_EQ(window, -1);
}

TEST_F(WindowJoin, CanvasesBecomeDriverWindowsAndComeBackThroughItsCalls) {
  start();
  mc::CanvasPlace place;
  place.position = {10, 20};
  place.size = {320, 240};
  const int n = open(1, place);
  int window = mc::cancmn.window_id[n];
  ASSERT_GE(window, 0);
  ASSERT_LT(window, 7000001);
  int width = 0, height = 0;
  wsys::GETWINSIZE(window, width, height);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);

  // A pan ends with the driver redrawing the canvas through the routine map
  // composition gave it.
  mc::CANPN2(window, 5, 5);
  ASSERT_FALSE(g_redrawn.empty());
  EXPECT_EQ(g_redrawn.back(), window);

  // Selecting the canvas: the driver answers with the client size, which makes
  // the canvas current and sizes the kernel's device to it.
  int status = 1;
  mc::CANKUR(n, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mc::cancmn.current, n);
  EXPECT_GT(vp::iglsta.device_width, 0.0f);

  // Closing the window through the driver frees the canvas slot.
  const int in_use = mc::cancmn.in_use;
  wsys::DESTROYCANVAS(window, status);
  EXPECT_EQ(mc::cancmn.cls[n], 0);
  EXPECT_EQ(mc::cancmn.in_use, in_use - 1);
  EXPECT_EQ(mc::cancmn.current, 1);
}

TEST_F(WindowJoin, CanvasesAreFoundByTheirFrameLabel) {
  start();
  const int n = open(1);
  int window = -2;
  mc::CANFND("'No such label'", window);
  EXPECT_LT(window, 0);
  int label_window = -2;
  mc::CANFND("Join", label_window);
  EXPECT_EQ(label_window, mc::cancmn.window_id[n]);
}

}  // namespace
