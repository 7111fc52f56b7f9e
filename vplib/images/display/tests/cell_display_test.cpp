// The cell-layer entries in the library: the no-data colour mode 2 draws a
// grid transparent, the IMAGINE one-bit refusal, BLKDSP reaching the entries
// by type, and a tile drawing whose cells cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "imgdisp/cell_display.hpp"
#include "imgdisp/drawing.hpp"
#include "mapcomp/device_colours.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/shade.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"
#include "xlib/keyedlist.hpp"

namespace {

using vm::base::testing::MessageCapture;

constexpr int kSide = 64;
constexpr std::uint32_t kBlue = 0x0000ff;

class CellCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::kernel::reset_for_test();
    wsys::CanvasResetForTest();
    wsys::KeyedListResetForTest();
    wsys::ColourResetForTest();
    window = win32::CreateWindowEx(0, "STATIC", "", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, kSide, kSide, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(wsys::CanvasCreate(window, 1, 0, 0), 1);
    ASSERT_EQ(wsys::CanvasSelect(1), 1);
    mc::device_colours_reset();
    mc::set_color_device(9999);
    vp::cshiniC();
    paint(win32::RGB(0, 0, 255));
  }
  void TearDown() override {
    vp::grid_set_nodata_colour(-1, 0, vp::Colour{});
    mc::device_colours_reset();
    wsys::CanvasResetForTest();
    if (window) win32::DestroyWindow(window);
  }
  void paint(win32::COLORREF bgr) {
    win32::HDC dc = win32::GetDC(window);
    win32::HBRUSH brush = win32::CreateSolidBrush(bgr);
    win32::RECT all{0, 0, kSide, kSide};
    win32::FillRect(dc, &all, brush);
    win32::DeleteObject(brush);
    win32::ReleaseDC(window, dc);
  }
  std::uint32_t pixel(int x, int y) {
    win32::HDC dc = win32::GetDC(nullptr);
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    win32::SnapshotPixels(dc, w, h, rgb);
    win32::ReleaseDC(nullptr, dc);
    return rgb[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF;
  }
  // A 40 x 30 grid without values on the left half (entry 0) and
  // 1 + (c + r) % 3 on the right.
  std::string grid() {
    std::vector<double> cells;
    std::vector<bool> missing;
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 40; ++c) {
        cells.push_back(c < 20 ? 0 : 1 + (c + r) % 3);
        missing.push_back(c < 20);
      }
    std::string reason;
    const std::string name = dir / "g";
    EXPECT_TRUE(vm::GridWrite(name, vm::kCellInt, 40, 30, 0, 0, 10, 10, cells, missing, reason)) << reason;
    return name;
  }
  static std::uint32_t nominal(int value) {
    // Entries 2, 3, 4 of the nominal map: white, red, green.
    const std::uint32_t colours[] = {0xffffff, 0xff0000, 0x00ff00};
    return colours[value - 1];
  }
  testkit::TempDir dir;
  win32::HWND window = nullptr;
};

TEST_F(CellCanvas, NoDataModeTwoLeavesEntryZeroAsItWas) {
  const std::string g = grid();
  // Mode 0 draws entry 0 black; with the no-data colour mode 2 it leaves
  // the canvas.
  for (int mode : {-1, 2}) {
    paint(win32::RGB(0, 0, 255));
    vp::grid_set_nodata_colour(mode, 0, vp::Colour{});
    ASSERT_EQ(vp::cell_display_grid(g.c_str(), 10, 0, 0, 40, 30, 1, 1, -0.5, -0.5, 0, 1, "IDENTITY", "NOMINAL"), 1);
    for (int y : {0, 15, 29}) {
      EXPECT_EQ(pixel(5, y), mode == 2 ? kBlue : 0u) << mode << " row " << y;
      for (int x : {20, 21, 22, 39}) EXPECT_EQ(pixel(x, y), nominal(1 + (x + y) % 3)) << mode << " at " << x << "," << y;
    }
    EXPECT_EQ(pixel(45, 5), kBlue);  // beside the grid
  }
}

TEST_F(CellCanvas, BlkdspDrawsThroughTheEntryOfTheType) {
  const std::string g = grid();
  const double t[6] = {1, 0, 0, 1, 0, 0};
  const int rect[4] = {0, 0, 39, 29};
  int status = -9;
  vp::BLKDSP(10, g, 0, 1, 0, 0, 0, t, rect, "IDENTITY", "NOMINAL", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pixel(5, 5), 0u);
  EXPECT_EQ(pixel(21, 3), nominal(1 + (21 + 3) % 3));
  // IMAGINE opens through its hooks, finds nothing to draw and succeeds.
  paint(win32::RGB(0, 0, 255));
  status = -9;
  vp::BLKDSP(12, "none.img", 0, 1, 1, 0, 0, t, rect, "", "", status);
  EXPECT_EQ(status, 0);
  status = -9;
  vp::BLKDSP(12, "none.img", 1, 1, 1, 2, 3, t, rect, "", "", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pixel(21, 3), kBlue);
  // A grid that is not there fails.
  vp::BLKDSP(10, dir / "none", 0, 1, 0, 0, 0, t, rect, "IDENTITY", "NOMINAL", status);
  EXPECT_EQ(status, -1);
}

TEST(CellModes, ImagineOfOneBitRefusesTransparentAndOpaque) {
  for (int mode : {1, 2}) {
    MessageCapture messages;
    vp::ImageContext ctx;
    ctx.type = 12, ctx.bits = 1;
    EXPECT_EQ(vp::cell_display_mode(ctx, "x.img", 12, mode, "MONO_TRN RGB 255 0 0"), 0);
    EXPECT_TRUE(messages.contains("OPAQUE and TRANSPARENT options are not supported on Imagine")) << messages.text();
  }
  // Other images take the one-bit options as usual.
  MessageCapture messages;
  vp::ImageContext ctx;
  ctx.type = 13, ctx.bits = 1;
  EXPECT_EQ(vp::cell_display_mode(ctx, "x.img", 13, 1, "MONO_TRN RGB 255 0 0"), 1);
  EXPECT_EQ(ctx.cmap.count, 2);
  EXPECT_EQ(vp::cell_display_mode(ctx, "x.img", 13, 1, "GRAY"), 0);
  EXPECT_FALSE(messages.contains("Imagine"));
}

}  // namespace
