#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win32/kernel.hpp"
#include "xlib/units.hpp"

namespace {

using namespace wsys;

class ClientUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::kernel::reset_for_test();
    window =
        win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    RECT r{};
    win32::GetClientRect(window, &r);
    ASSERT_EQ(r.right, 400);
    ASSERT_EQ(r.bottom, 300);
  }
  void TearDown() override { win32::DestroyWindow(window); }
  HWND window = nullptr;
};

TEST_F(ClientUnits, PageAndPixelsBothWays) {
  const PageTransform identity;
  PageTransform shifted;  // page (x, y) -> units (2x + 5, 2y - 10)
  shifted.a = 2;
  shifted.c = 5;
  shifted.e = 2;
  shifted.f = -10;
  PageTransform shifted_inverse;
  shifted_inverse.a = 0.5f;
  shifted_inverse.e = 0.5f;
  struct Case {
    const PageTransform* p;
    const PageTransform* q;
    float x, y;
    std::int16_t px, py;
  } cases[] = {
      {&identity, &identity, 10, 10, 30, 270},  // 3 pixels a unit, y from the bottom
      {&identity, &identity, 0, 0, 0, 300},      {&identity, &identity, 100, 100, 300, 0},
      {&identity, &identity, -5, 110, -15, -30}, {&shifted, &shifted_inverse, 10, 20, 75, 210},
  };
  for (const Case& c : cases) {
    std::int16_t px = 0, py = 0;
    EXPECT_EQ(PageToPixels(window, c.x, c.y, *c.p, px, py), 1);
    EXPECT_EQ(px, c.px) << c.x << "," << c.y;
    EXPECT_EQ(py, c.py) << c.x << "," << c.y;
    float x = 0, y = 0;
    EXPECT_EQ(PixelsToPage(window, c.px, c.py, *c.p, *c.q, x, y), 1);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
}

TEST_F(ClientUnits, TruncationIsTowardsZero) {
  std::int16_t px = 0, py = 0;
  PageToPixels(window, -1.9f, 0.5f, PageTransform{}, px, py);
  EXPECT_EQ(px, -5);   // -5.7
  EXPECT_EQ(py, 299);  // 300 - trunc(1.5)
}

TEST_F(ClientUnits, WorldLengthsAndYOnly) {
  WorldTransform w;  // world (X, Y) -> page (X / 10 + 1, Y / 10)
  w.a = 0.1;
  w.c = 1;
  w.e = 0.1;
  const PageTransform p;
  std::int16_t px = 0, py = 0;
  EXPECT_EQ(ToPixels(window, 1, 90, 90, w, p, px, py), 1);
  EXPECT_EQ(px, 30);
  EXPECT_EQ(py, 273);
  double x = 0, y = 0;
  EXPECT_EQ(FromPixels(window, 1, 30, 273, p, p, w, x, y), 1);
  EXPECT_NEAR(x, 0.1 * 10 + 1, 1e-5);  // W applied to the page point (10, 9)
  EXPECT_NEAR(y, 0.9, 1e-5);
  std::int16_t len = 0;
  EXPECT_EQ(LengthToPixels(window, 0, 10, w, p, len), 1);
  EXPECT_EQ(len, 30);
  EXPECT_EQ(LengthToPixels(window, 1, 100, w, p, len), 1);
  EXPECT_EQ(len, 30);
  EXPECT_EQ(PageYToPixels(window, 10, p, py), 1);
  EXPECT_EQ(py, 30);  // no flip
  float scale = 0;
  std::int16_t height = 0;
  GetClientUnitScale(window, scale, height);
  EXPECT_FLOAT_EQ(scale, 3);
  EXPECT_EQ(height, 300);
}

TEST_F(ClientUnits, WindowWithoutAreaDividesNothing) {
  win32::MoveWindow(window, 0, 0, 0, 0, FALSE);
  float x = 1, y = 1;
  PageTransform p;
  p.c = 2;
  p.f = 3;
  EXPECT_EQ(PixelsToPage(window, 10, 10, p, PageTransform{}, x, y), 1);
  EXPECT_FLOAT_EQ(x, -2);
  EXPECT_FLOAT_EQ(y, -3);
}

TEST(Rectangles, ExposedStripsOfAPannedPicture) {
  const RECT client{0, 0, 100, 100};
  struct Case {
    RECT moved, vertical, horizontal;
  } cases[] = {
      {{20, 10, 120, 110}, {0, 10, 20, 100}, {0, 0, 100, 10}},    // right and down
      {{-20, 10, 80, 110}, {80, 10, 100, 100}, {0, 0, 100, 10}},  // left and down
      {{20, -10, 120, 90}, {0, 0, 20, 90}, {0, 90, 100, 100}},    // right and up
      {{-20, -10, 80, 90}, {80, 0, 100, 90}, {0, 90, 100, 100}},  // left and up
  };
  for (const Case& c : cases) {
    RECT v{}, h{};
    EXPECT_EQ(ExposedStrips(client, c.moved, v, h), 1);
    EXPECT_EQ(std::memcmp(&v, &c.vertical, sizeof v), 0) << v.left << " " << v.top << " " << v.right << " " << v.bottom;
    EXPECT_EQ(std::memcmp(&h, &c.horizontal, sizeof h), 0)
        << h.left << " " << h.top << " " << h.right << " " << h.bottom;
  }
}

TEST(Rectangles, XYWHRoundTripAndPoints) {
  RECT r{};
  RectFromXYWH(r, -3, 4, 10, 20);
  EXPECT_EQ(r.right, 7);
  EXPECT_EQ(r.bottom, 24);
  std::int16_t x, y, w, h;
  RectToXYWH(r, x, y, w, h);
  EXPECT_EQ(x, -3);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 20);
  const POINT p = MakePoint(-1, -32768);
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, -32768);
}

TEST(Placement, CentringFallsBackToTheScreen) {
  win32::kernel::reset_for_test();
  const int sw = win32::GetSystemMetrics(win32::SM_CXSCREEN), sh = win32::GetSystemMetrics(win32::SM_CYSCREEN);
  HWND owner = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP, sw - 100, 100, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr);
  HWND near_owner =
      win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP, 0, 0, 60, 40, owner, nullptr, nullptr, nullptr);
  HWND too_wide =
      win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP, 0, 0, 300, 40, owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner && near_owner && too_wide);
  CentreWindow(near_owner);
  RECT r{};
  win32::GetWindowRect(near_owner, &r);
  EXPECT_EQ(r.left, sw - 100 + 20);
  EXPECT_EQ(r.top, 130);
  CentreWindow(too_wide);
  win32::GetWindowRect(too_wide, &r);
  EXPECT_EQ(r.left, (sw - 300) / 2);
  EXPECT_EQ(r.top, (sh - 40) / 2);
  win32::DestroyWindow(too_wide);
  win32::DestroyWindow(near_owner);
  win32::DestroyWindow(owner);
}

TEST(Texts, JustifyTrimAndPad) {
  struct Case {
    const char* text;
    int mode;
    std::int16_t width;
    const char* expected;
  } cases[] = {
      {"abc", 0, 9, "   abc   "}, {"abc", 1, 6, "   abc"}, {"abc", -1, 5, "abc  "},     {"abcdef", 0, 4, "abcd"},
      {"abc  ", 1, 5, "  abc"},   {"ab", 7, 1, "a"},       {"abcd", 0, 9, "  abcd   "},
  };
  for (const Case& c : cases) {
    char text[64];
    std::strcpy(text, c.text);
    JustifyString(text, c.mode, c.width);
    EXPECT_STREQ(text, c.expected) << c.text << " mode " << c.mode;
  }
  EXPECT_EQ(TrimmedLength("    "), 0);
  EXPECT_EQ(TrimmedLength("a b  "), 3);
  char field[6];
  CopyBlankPadded("ab", field, 5);
  EXPECT_EQ(std::string(field, 5), "ab   ");
  CopyBlankPadded("abcdefg", field, 5);
  EXPECT_EQ(std::string(field, 5), "abcde");
}

TEST(Texts, StringBlocks) {
  char* s = nullptr;
  EXPECT_EQ(FixedToCString("name    ", &s, 8), 1);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "name");
  char* held = s;
  EXPECT_EQ(StrAlloc(&s, 4), 0);  // holds a block already
  EXPECT_EQ(s, held);
  EXPECT_EQ(StrFree(&s), 1);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(StrFree(&s), 0);
  EXPECT_EQ(FixedToCString("x", &s, 0), 0);
  EXPECT_EQ(s, nullptr);
  ::testing::internal::CaptureStderr();
  CopyCheckedString(nullptr, "x");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Assertion failed:  graphics/win32/xlib/string, line "),
            std::string::npos);
}

}  // namespace
