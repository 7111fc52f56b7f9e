#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "vplib/symbols/colour.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"

namespace {

using namespace wsys;

// A colour word as the graphics code lays it out: first field of each
// integer in its high half.
void word(std::int32_t w[3], int f0, int f1 = 0, int f2 = 0, int f3 = 0, int f4 = 0, int f5 = 0) {
  auto pack = [](int hi, int lo) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(hi & 0xFFFF) << 16 |
                                     static_cast<std::uint32_t>(lo & 0xFFFF));
  };
  w[0] = pack(f0, f1);
  w[1] = pack(f2, f3);
  w[2] = pack(f4, f5);
}

class DisplayColours : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("VMW32_DEPTH");
    win32::kernel::reset_for_test();
    CanvasResetForTest();
    ColourResetForTest();
    ResetGraphicsCallbacks();
  }
  void TearDown() override {
    ColourResetForTest();
    ::unsetenv("VMW32_DEPTH");
    win32::kernel::reset_for_test();
  }
};

TEST_F(DisplayColours, TrueColourWords) {
  struct Case {
    int f0, c, m, y, k;
    int black;
    COLORREF device;
  } cases[] = {
      {0, 0, 0, 0, 0, 1, 0x02000000},    // background of a black canvas
      {0, 0, 0, 0, 0, 0, 0x02FFFFFF},    // of a white one
      {1, 0, 0, 0, 0, 1, 0x02FFFFFF},    // foreground
      {2, 0, 0, 0, 0, 1, 0x020000FF},    // red
      {9, 0, 0, 0, 0, 1, 0x0298FB98},    // pale green
      {15, 0, 0, 0, 0, 1, 0x02696969},   // dim grey
      {300, 0, 0, 0, 0, 1, 0x02FFFFFF},  // past the table: foreground
      {300, 0, 0, 0, 0, 0, 0x02000000},
      {-1, 0, 0, 0, 0, 1, 0x00FFFFFF},           // CMYK white, no flag
      {-1, 32000, 0, 0, 0, 1, 0x00FFFF00},       // cyan
      {-1, 0, 0, 0, 32000, 1, 0x00000000},       // black
      {-1, 8000, 8000, 8000, 0, 1, 0x00BFBFBF},  // a quarter
      // the library's channels are cut, not rounded: 31950 / 125.4902 is 254.6
      {-1, 0, 0, 0, 50, 1, 0x00FEFEFE},
  };
  for (const Case& c : cases) {
    canvas_options().blackBackground = c.black;
    std::int32_t w[3];
    word(w, c.f0, c.c, c.m, c.y, c.k);
    const std::int32_t before[3] = {w[0], w[1], w[2]};
    EXPECT_EQ(ColorWordToDevice(w), c.device) << c.f0 << " " << c.c << " black " << c.black;
    EXPECT_EQ(w[0], before[0]);  // the word is handed back as it came
    EXPECT_EQ(w[2], before[2]);
  }
}

TEST_F(DisplayColours, CmykChannelsAndCubeSides) {
  struct Cmyk {
    int c, m, y, k, r, g, b;
  } cmyk[] = {{0, 0, 0, 0, 255, 255, 255},
              {-5, 0, 0, 0, 255, 255, 255},
              {32000, 32000, 32000, 0, 0, 0, 0},
              {8000, 0, 0, 16000, 127, 127, 127},
              {0, 24000, 0, 0, 255, 63, 255}};
  for (const Cmyk& c : cmyk) {
    int r, g, b;
    ConvertCmykToRgb(c.c, c.m, c.y, c.k, r, g, b);
    EXPECT_EQ(r, c.r) << c.c << "," << c.m << "," << c.y << "," << c.k;
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
  for (auto [n, side] : {std::pair{256, 6}, {8001, 20}, {7, 1}, {8, 2}, {8000, 20}, {7999, 19}, {0, 0}})
    EXPECT_EQ(CubeSide(n), side) << n;
}

TEST_F(DisplayColours, DeviceDepthClasses) {
  struct Case {
    const char* depth;
    int expected;
  } cases[] = {{"8", 8}, {"32", 24}};
  for (const Case& c : cases) {
    ::setenv("VMW32_DEPTH", c.depth, 1);
    win32::kernel::reset_for_test();
    HDC dc = win32::GetDC(nullptr);
    int depth = 0;
    GetDeviceDepth(dc, depth);
    win32::ReleaseDC(nullptr, dc);
    EXPECT_EQ(depth, c.expected) << c.depth;
  }
}

TEST_F(DisplayColours, IndexMappingAndFlagStripping) {
  std::int32_t values[4] = {0, 5, 256, 0x02123456};
  map_9999_palette_indices(4, values);  // no palette yet: unchanged
  EXPECT_EQ(values[1], 5);
  strip_9999_color_flags(4, values);
  EXPECT_EQ(values[3], 0x123456);
  int kind, a, b, c;
  get_9999_color_model(kind, a, b, c);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(c, 0x1000000);
}

class PaletteScreen : public DisplayColours {
 protected:
  void SetUp() override {
    DisplayColours::SetUp();
    ::setenv("VMW32_DEPTH", "8", 1);
    win32::kernel::reset_for_test();
    window = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetupDisplayPalette(window);
  }
  void TearDown() override {
    win32::DestroyWindow(window);
    DisplayColours::TearDown();
  }
  HWND window = nullptr;
};

TEST_F(PaletteScreen, LayoutOfTheColourMap) {
  ASSERT_EQ(NoDisplayPalette(), 0);
  ASSERT_NE(display_palette().palette, nullptr);
  EXPECT_EQ(display_palette().size, 256);
  EXPECT_EQ(display_palette().cubeEntries, 216);
  const vp::ColourMapLayout& m = vp::colour_map();
  EXPECT_EQ(m.fixed, 8);
  EXPECT_EQ(m.free_start + m.free, 32);
  EXPECT_EQ(m.grey_start, 32);
  EXPECT_EQ(m.cube_start, 40);
  win32::PALETTEENTRY e[256];
  ASSERT_EQ(win32::GetPaletteEntries(display_palette().palette, 0, 256, e), 256u);
  EXPECT_EQ(e[1].peRed, 255);  // foreground of a black canvas
  EXPECT_EQ(e[8].peFlags, win32::PC_RESERVED);
  EXPECT_EQ(e[31].peFlags, win32::PC_RESERVED);
  EXPECT_EQ(e[32].peFlags, 0);
  EXPECT_EQ(e[255].peRed, 255);
  EXPECT_EQ(e[255].peBlue, 255);
  EXPECT_EQ(RecordedCallbacks().back(), "set_color_device 9999");
  int kind, a, b, c;
  get_9999_color_model(kind, a, b, c);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(a, 8 + 6);
  EXPECT_EQ(b, 216);
  EXPECT_EQ(c, 24);
  std::int32_t values[3] = {0, 5, 256};
  map_9999_palette_indices(3, values);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[1], 0x01000005);
  EXPECT_EQ(values[2], -1);
}

// The palette's background and foreground slots follow CANVASCOLOR, read
// again each time the palette is built.
TEST_F(PaletteScreen, BackgroundSlotsReadTheCanvasColourAgain) {
  canvas_options().blackBackground = 1;
  ::setenv("CANVASCOLOR", "white", 1);
  SetupDisplayPalette(window);
  ::unsetenv("CANVASCOLOR");
  win32::PALETTEENTRY e[2];
  ASSERT_EQ(win32::GetPaletteEntries(display_palette().palette, 0, 2, e), 2u);
  EXPECT_EQ(e[0].peRed, 255);
  EXPECT_EQ(e[1].peRed, 0);
  SetupDisplayPalette(window);
  ASSERT_EQ(win32::GetPaletteEntries(display_palette().palette, 0, 2, e), 2u);
  EXPECT_EQ(e[0].peRed, 0);
  EXPECT_EQ(e[1].peRed, 255);
}

TEST_F(PaletteScreen, ResetcmapAnimatesFreeSlotsOnly) {
  win32::PALETTEENTRY before[256], after[256];
  win32::GetPaletteEntries(display_palette().palette, 0, 256, before);
  std::int32_t orange[3];
  word(orange, -1, 0, 16000, 32000, 0);  // CMYK: red 255, green 127, blue 0
  const int eight = 8, forty = 40;
  RESETCMAP(eight, orange);
  win32::GetPaletteEntries(display_palette().palette, 0, 256, after);
  EXPECT_EQ(after[8].peRed, 255);
  EXPECT_EQ(after[8].peGreen, 127);
  EXPECT_EQ(after[8].peBlue, 0);
  EXPECT_EQ(vp::colour_map().g[8], 127);
  for (int i = 0; i < 256; ++i) {
    if (i != 8) {
      EXPECT_EQ(std::memcmp(&before[i], &after[i], sizeof before[i]), 0) << i;
    }
  }

  RESETCMAP(forty, orange);
  win32::PALETTEENTRY again[256];
  win32::GetPaletteEntries(display_palette().palette, 0, 256, again);
  EXPECT_EQ(std::memcmp(after, again, sizeof after), 0);
  EXPECT_EQ(vp::colour_map().g[40], before[40].peGreen);

  // A colour index changes nothing either.
  std::int32_t index_word[3];
  word(index_word, 3);
  RESETCMAP(eight, index_word);
  win32::GetPaletteEntries(display_palette().palette, 0, 256, again);
  EXPECT_EQ(std::memcmp(after, again, sizeof after), 0);
  // The animated colour is what a CMYK word of it now matches.
  std::int32_t w[3];
  word(w, -1, 0, 16000, 32000, 0);
  EXPECT_EQ(ColorWordToDevice(w), 0x01000008u);
}

// Every index of the display's colour table drawn on the 32-bit screen:
// each pixel holds the index's own red, green and blue, as the table of the
// display without a palette gives them, on a black and on a white canvas.
TEST_F(DisplayColours, EveryIndexDrawsItsOwnColourOnATrueColourScreen) {
  constexpr int kFixed[16][3] = {{0, 0, 0},      {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
                                 {0, 0, 255},    {0, 255, 255},   {255, 0, 255},   {255, 255, 0},
                                 {255, 165, 0},  {152, 251, 152}, {127, 255, 0},   {0, 0, 128},
                                 {160, 32, 240}, {255, 20, 147},  {192, 192, 192}, {105, 105, 105}};
  auto level = [](int v) { return v % 51 == 0 && v >= 0 && v <= 255; };
  HDC screen = win32::GetDC(nullptr);
  ASSERT_EQ(win32::GetDeviceCaps(screen, win32::BITSPIXEL), 32);
  // (A negative first field makes the word a CMYK colour, not an index.)
  constexpr int kFirst = 0, kLast = 260;
  for (const int black : {1, 0}) {
    SCOPED_TRACE(black ? "black canvas" : "white canvas");
    canvas_options().blackBackground = black;
    for (int i = kFirst; i <= kLast; ++i) {
      std::int32_t w[3];
      word(w, i);
      HBRUSH brush = win32::CreateSolidBrush(ColorWordToDevice(w));
      const RECT r{i - kFirst, 0, i - kFirst + 1, 1};
      win32::FillRect(screen, &r, brush);
      win32::DeleteObject(brush);
    }
    int width = 0, height = 0;
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(win32::SnapshotPixels(screen, width, height, px));
    ASSERT_GT(width, kLast - kFirst);
    for (int i = kFirst; i <= kLast; ++i) {
      const std::uint32_t p = px[static_cast<std::size_t>(i - kFirst)];
      const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>(p & 0xFF);
      int er = 0, eg = 0, eb = 0;
      get_9999_index_rgb(i, er, eg, eb);
      EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{er, eg, eb})) << "index " << i;
      const int fg = black ? 255 : 0;
      if (i == 0) EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255 - fg, 255 - fg, 255 - fg}));
      else if (i == 1 || i >= 249) EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{fg, fg, fg})) << i;
      else if (i < 16)
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{kFixed[i][0], kFixed[i][1], kFixed[i][2]})) << i;
      else if (i < 32) EXPECT_TRUE(r == g && g == b) << i << " is a grey";
      else EXPECT_TRUE(level(r) && level(g) && level(b)) << i << " is a colour of the cube";
    }
  }
  win32::ReleaseDC(nullptr, screen);
}

}  // namespace
