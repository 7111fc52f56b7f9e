// What the display's input adds to the scripted steps' events, delivered
// in process: the wheel at the focus (passed up to the parent), the middle
// button, and a held key's repeats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "user_internal.hpp"
#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"

namespace {

using namespace win32;

struct Seen {
  HWND window;
  UINT message;
  WPARAM w;
  LPARAM l;
};
std::vector<Seen> g_seen;

LRESULT record_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MOUSEWHEEL || m == WM_MBUTTONDOWN || m == WM_MBUTTONUP || m == WM_MBUTTONDBLCLK || m == WM_KEYDOWN)
    g_seen.push_back({h, m, w, l});
  return DefWindowProcA(h, m, w, l);
}

class LiveInput : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VMW32_INPUT");
    unsetenv("DISPLAY");
    unsetenv("VMW32_DISPLAY");
    kernel::reset_for_test();
    input::set_script("");
    input::set_exhausted_handler([](const std::string&) {});
    g_seen.clear();
    WNDCLASSA wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = record_proc;
    wc.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassA(&wc), 0);
    top = CreateWindowExA(0, "Recorder", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
    kid = CreateWindowExA(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && kid);
    SetFocus(kid);
  }
  void TearDown() override { kernel::reset_for_test(); }
  // Delivers the events and dispatches what they posted.
  void run(const std::vector<detail::RawEvent>& events) {
    for (const auto& e : events) {
      detail::deliver(e);
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
  }
  HWND top = nullptr, kid = nullptr;
};

TEST_F(LiveInput, TheWheelTurnsAtTheFocusAndReachesTheParent) {
  detail::RawEvent e{detail::RawEvent::Wheel};
  e.p = {150, 160};
  e.delta = -WHEEL_DELTA;
  run({e});
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].window, kid);
  EXPECT_EQ(g_seen[1].window, top);
  for (const Seen& s : g_seen) {
    EXPECT_EQ(s.message, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<short>(HIWORD(s.w)), -WHEEL_DELTA);
    EXPECT_EQ(GET_X_LPARAM(s.l), 150);
    EXPECT_EQ(GET_Y_LPARAM(s.l), 160);
  }
}

TEST_F(LiveInput, TheMiddleButtonAndItsDoubleClick) {
  POINT p{30, 30};
  ClientToScreen(kid, &p);
  detail::RawEvent down{detail::RawEvent::Down}, up{detail::RawEvent::Up};
  down.p = up.p = p;
  down.button = up.button = 2;
  detail::RawEvent second = down;
  second.dbl = true;
  run({down, up, second, up});
  ASSERT_EQ(g_seen.size(), 4u);
  const UINT wanted[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_MBUTTONUP};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g_seen[i].message, wanted[i]) << i;
    EXPECT_EQ(g_seen[i].window, kid);
    EXPECT_EQ(GET_X_LPARAM(g_seen[i].l), 30);
  }
  EXPECT_TRUE(g_seen[0].w & MK_MBUTTON);
  EXPECT_FALSE(g_seen[1].w & MK_MBUTTON);
}

TEST_F(LiveInput, AHeldKeyRepeatsWithThePreviousStateBit) {
  detail::RawEvent k{detail::RawEvent::Key};
  k.vk = 'A';
  detail::RawEvent up = k;
  up.kind = detail::RawEvent::KeyUp;
  run({k, k, k, up, k});
  ASSERT_EQ(g_seen.size(), 4u);
  const LPARAM wanted[] = {1, 0x40000001, 0x40000001, 1};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(g_seen[i].l, wanted[i]) << i;
}

}  // namespace
