// The cell-layer entries in the library: the no-data colour mode 2 draws a
// grid transparent, the IMAGINE one-bit refusal, BLKDSP reaching the entries
// by type, and a tile drawing whose cells cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "imgdisp/cell_display.hpp"
#include "imgdisp/display.hpp"
#include "imgdisp/drawing.hpp"
#include "mapcomp/device_colours.hpp"
#include "mirror_twins.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"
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
  std::vector<std::uint32_t> canvas() {
    win32::HDC dc = win32::GetDC(nullptr);
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    win32::SnapshotPixels(dc, w, h, rgb);
    win32::ReleaseDC(nullptr, dc);
    for (auto& p : rgb) p &= 0xFFFFFF;
    shot_width = w;
    return rgb;
  }
  std::uint32_t pixel(int x, int y) {
    win32::HDC dc = win32::GetDC(nullptr);
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    win32::SnapshotPixels(dc, w, h, rgb);
    win32::ReleaseDC(nullptr, dc);
    return rgb[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF;
  }
  // The canvas's backing store.
  std::vector<std::uint32_t> backing() {
    win32::HBITMAP bitmap = nullptr;
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    if (wsys::CanvasGetBitmap(window, bitmap) != 1 || !win32::SnapshotPixels(bitmap, w, h, rgb)) return {};
    for (auto& p : rgb) p &= 0xFFFFFF;
    backing_width = w;
    return rgb;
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
  int shot_width = 0, backing_width = 0;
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
      for (int x : {20, 21, 22, 39})
        EXPECT_EQ(pixel(x, y), nominal(1 + (x + y) % 3)) << mode << " at " << x << "," << y;
    }
    EXPECT_EQ(pixel(45, 5), kBlue);  // beside the grid
  }
}

// The row road of one grid on the whole canvas: the grid reader's rows
// through the drawing loop.
int draw_rows(const std::string& name, double zoom, const char* remap, const char* colours_name) {
  vp::ImageContext ctx;
  std::string colours = colours_name;
  int result = -1;
  if (vp::grid_open_image(ctx, name.c_str(), 1, 1, remap, colours) == 1) {
    vp::img_set_direct_mode(ctx);
    result = [&] {
      if (vp::img_setup_display_depth(ctx, 0) < 0) return -1;
      if (vp::img_set_window(ctx, 10, 0, 0, kSide, kSide, zoom, zoom, 0, 0) == -1) return -1;
      if (vp::grid_set_window(ctx, ctx.first_col, ctx.first_row, ctx.win_cols, ctx.win_rows) != 1) return -1;
      if (vp::img_alloc_pixel_row(ctx) < 0 || vp::img_alloc_output_row(ctx, 's') < 0) return -1;
      if (vp::img_create_device_row(ctx, 0) < 0) return -1;
      if (vp::img_setup_colours(ctx, 0) < 0) return -1;
      vp::img_select_converters(ctx, 0);
      vp::reset_row_fetch(ctx);
      return vp::img_draw(ctx, zoom, zoom, 0) == -1 ? -1 : 1;
    }();
  }
  vp::grid_close(ctx);
  vp::img_close(ctx);
  return result;
}

// The tile puts of the cell road against the row road's pixels.
class CellTilePuts : public CellCanvas {};

TEST_F(CellTilePuts, ALastTileColumnNarrowerThanTheBlockDrawsAsTheRowRoad) {
  // Blocks of 256 cells at 0.15: tiles of 38 pixels, so the 64-pixel canvas
  // takes a full tile and one of 26 across (and 38 and 7 down: 300 rows give
  // 45 pixels).
  constexpr int cols = 700, rows = 300;
  std::vector<double> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back(1 + (c / 7 + r / 5) % 3);
  std::string reason;
  const std::string name = dir / "narrow";
  ASSERT_TRUE(
      vm::GridWrite(name, vm::kCellInt, cols, rows, 0, 0, 10, 10, cells, std::vector<bool>(cells.size()), reason))
      << reason;
  ASSERT_EQ(vp::cell_display_grid(name.c_str(), 10, 0, 0, kSide, kSide, 0.15, 0.15, 0, 0, 0, 1, "IDENTITY", "NOMINAL"),
            1);
  const std::vector<std::uint32_t> by_tiles = canvas();
  const std::vector<std::uint32_t> backing_by_tiles = backing();
  paint(win32::RGB(0, 0, 255));
  ASSERT_EQ(draw_rows(name, 0.15, "IDENTITY", "NOMINAL"), 1);
  EXPECT_EQ(by_tiles, canvas());
  // The backing store takes every tile as the window does, the narrow last
  // column too.
  ASSERT_EQ(backing_by_tiles.size(), static_cast<std::size_t>(kSide * kSide));
  ASSERT_EQ(backing_width, kSide);
  EXPECT_EQ(backing_by_tiles, backing());
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < kSide; ++x)
      ASSERT_EQ(backing_by_tiles[static_cast<std::size_t>(y * kSide + x)],
                by_tiles[static_cast<std::size_t>(y * shot_width + x)])
          << x << " " << y;
  // Both tile columns drawn, in the three colours; below the grid's 45 rows
  // the canvas stays blue.
  for (const int x : {0, 37, 38, 63}) {
    EXPECT_NE(pixel(x, 0), kBlue) << x;
    EXPECT_NE(pixel(x, 44), kBlue) << x;
    EXPECT_EQ(pixel(x, 45), kBlue) << x;
  }
  std::vector<std::uint32_t> seen;
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < kSide; ++x) seen.push_back(by_tiles[static_cast<std::size_t>(y * shot_width + x)]);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 3);
}

TEST_F(CellTilePuts, EnlargedRowsDrawAsTheRowRoadOnWindowAndBacking) {
  // Output rows repeating the window row above them: each distinct row is
  // put once and copied, in the window and in the backing store.
  constexpr int cols = 50, rows = 40;
  std::vector<double> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back(1 + (c / 2 + r) % 3);
  std::string reason;
  const std::string name = dir / "enlarged";
  ASSERT_TRUE(
      vm::GridWrite(name, vm::kCellInt, cols, rows, 0, 0, 10, 10, cells, std::vector<bool>(cells.size()), reason))
      << reason;
  for (const double zoom : {1.5, 2.0, 2.6, 5.0}) {
    paint(win32::RGB(0, 0, 255));
    ASSERT_EQ(
        vp::cell_display_grid(name.c_str(), 10, 0, 0, kSide, kSide, zoom, zoom, 0, 0, 0, 1, "IDENTITY", "NOMINAL"), 1);
    const std::vector<std::uint32_t> by_tiles = canvas();
    const std::vector<std::uint32_t> backing_by_tiles = backing();
    paint(win32::RGB(0, 0, 255));
    ASSERT_EQ(draw_rows(name, zoom, "IDENTITY", "NOMINAL"), 1);
    EXPECT_EQ(by_tiles, canvas()) << zoom;
    ASSERT_EQ(backing_by_tiles.size(), static_cast<std::size_t>(kSide * kSide)) << zoom;
    EXPECT_EQ(backing_by_tiles, backing()) << zoom;
    // The backing store holds what the window shows where the grid was
    // drawn (the blue of the window was painted on the window alone).
    int drawn = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const std::uint32_t shown = by_tiles[static_cast<std::size_t>(y * shot_width + x)];
        drawn += shown != kBlue;
        ASSERT_EQ(backing_by_tiles[static_cast<std::size_t>(y * kSide + x)], shown == kBlue ? 0u : shown)
            << zoom << " at " << x << " " << y;
      }
    EXPECT_GE(drawn, kSide * std::min(kSide, static_cast<int>(rows * zoom) - 1)) << zoom;
    // At zoom 2 every window row shows in two output rows (the first may
    // show in one).
    if (zoom == 2.0) {
      const auto at = [&](int row) { return by_tiles[static_cast<std::size_t>(row * shot_width + 1)]; };
      std::vector<int> runs{1};
      for (int y = 1; y < kSide; ++y) {
        if (at(y) == at(y - 1)) ++runs.back();
        else runs.push_back(1);
      }
      ASSERT_GE(runs.size(), 31u);
      for (std::size_t k = 1; k + 1 < runs.size(); ++k) EXPECT_EQ(runs[k], 2) << k;
    }
  }
}

// A grid set up for tile drawing as the grid entry sets it up (the whole
// canvas at ZOOM), drawn by DRAW, then closed.
template <class Draw>
int draw_set_up(const std::string& name, double zoom, Draw draw) {
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  ctx.direct_mode = 1;
  vp::img_grid_block_new(ctx);
  std::string colours = "NOMINAL";
  int result = -1;
  if (vp::grid_open_image(ctx, name.c_str(), 1, 1, "IDENTITY", colours) != -1) {
    vp::cmap_finish(ctx.cmap);
    result = [&] {
      if (vp::grid_choose_io(ctx) < 0 || vp::img_setup_display_depth(ctx, 0) < 0) return -1;
      if (vp::img_set_window(ctx, 10, 0, 0, kSide, kSide, zoom, zoom, 0, 0) == -1) return -1;
      if (vp::grid_set_window(ctx, ctx.first_col, ctx.first_row, ctx.win_cols, ctx.win_rows) != 1) return -1;
      if (vp::cell_tiles_setup(ctx, zoom, zoom) < 0 || vp::cell_alloc_buffers(ctx, 10, zoom, zoom) < 0) return -1;
      if (vp::cell_alloc_tiles(ctx, 's') < 0 || vp::cell_create_tile_block(ctx, 0) < 0) return -1;
      if (vp::img_setup_colours(ctx, 0) < 0) return -1;
      vp::cell_select_converter(ctx, 0);
      return draw(ctx);
    }();
  }
  vp::cell_free_buffers(ctx);
  vp::cell_free_tiles(ctx);
  vp::grid_close(ctx);
  vp::img_close_file(ctx);
  return result;
}

// The drivers and renderers by their own names: the grid driver of the
// depth, and each tile put by its renderer alone, draw what the grid entry
// draws; a tile outside the geometry is refused.
TEST_F(CellTilePuts, DriversAndRenderersByNameDrawAsTheEntry) {
  // 2 x 2 tiles on the canvas (38 and 26 pixels across, 38 and 7 down).
  constexpr int cols = 700, rows = 300;
  std::vector<double> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back(1 + (c / 7 + r / 5) % 3);
  std::string reason;
  const std::string name = dir / "tiles";
  ASSERT_TRUE(
      vm::GridWrite(name, vm::kCellInt, cols, rows, 0, 0, 10, 10, cells, std::vector<bool>(cells.size()), reason))
      << reason;
  ASSERT_EQ(vp::cell_display_grid(name.c_str(), 10, 0, 0, kSide, kSide, 0.15, 0.15, 0, 0, 0, 1, "IDENTITY", "NOMINAL"),
            1);
  const std::vector<std::uint32_t> by_entry = canvas();

  paint(win32::RGB(0, 0, 255));
  ASSERT_EQ(draw_set_up(name, 0.15,
                        [](vp::ImageContext& ctx) {
                          return ctx.bits > 8 ? vp::cell_draw_grid_tiles(ctx, 0, 0, 0, 0, 0, 0)
                                              : vp::cell_draw_byte_tiles(ctx, 0, 0, 0, 0, 0, 0);
                        }),
            1);
  EXPECT_EQ(canvas(), by_entry);

  paint(win32::RGB(0, 0, 255));
  int tiles = 0;
  ASSERT_EQ(draw_set_up(name, 0.15,
                        [&](vp::ImageContext& ctx) {
                          const vp::CellLayer& c = ctx.grid_block->cell;
                          const bool runs = ctx.grid_block->run_io == 1;
                          vp::CellTileRenderer* render =
                              ctx.bits > 8 ? (runs ? vp::cell_draw_runs_tile : vp::cell_draw_tile)
                                           : (runs ? vp::cell_draw_byte_runs_tile : vp::cell_draw_byte_tile);
                          // Outside the tiles or the pixels set up.
                          if (render(ctx, c.tiles_across, 0, 0, 0, 1, 1) != -1) return -2;
                          if (render(ctx, 0, 0, 0, 0, c.tile_width + 1, 1) != -1) return -3;
                          if (render(ctx, 0, 0, c.draw_cols, 0, 1, 1) != -1) return -4;
                          for (int tr = 0; tr < c.tiles_down; ++tr)
                            for (int tc = 0; tc < c.tiles_across; ++tc) {
                              const int x0 = tc * c.tile_width, y0 = tr * c.tile_height;
                              const int w = std::min(c.tile_width, c.draw_cols - x0);
                              const int h = std::min(c.tile_height, c.draw_rows - y0);
                              if (render(ctx, tc, tr, x0, y0, w, h) != 1) return -5;
                              ++tiles;
                            }
                          return 1;
                        }),
            1);
  EXPECT_EQ(tiles, 4);
  EXPECT_EQ(canvas(), by_entry);
}

// The transparent put by its own name puts again what the tile's fill put:
// the non-zero entries in their colours, the entries 0 left as they were.
TEST_F(CellTilePuts, TransparentPutsByNameRedrawTheFilledTile) {
  const std::string g = grid();
  std::vector<std::uint32_t> filled, blue;
  int drawn = 0, tile_w = 0, tile_h = 0;
  ASSERT_EQ(
      draw_set_up(
          g, 1,
          [&](vp::ImageContext& ctx) {
            const vp::CellLayer& c = ctx.grid_block->cell;
            const bool runs = ctx.grid_block->run_io == 1;
            vp::CellTileRenderer* fill =
                ctx.bits > 8 ? (runs ? vp::cell_fill_runs_tile_transparent : vp::cell_fill_tile_transparent)
                             : (runs ? vp::cell_fill_byte_runs_tile_transparent : vp::cell_fill_byte_tile_transparent);
            const int w = std::min(c.tile_width, c.draw_cols), h = std::min(c.tile_height, c.draw_rows);
            tile_w = w;
            tile_h = h;
            blue = canvas();
            if (fill(ctx, 0, 0, 0, 0, w, h) != 1) return -2;
            filled = canvas();
            for (vp::CellTileRenderer* put : {vp::cell_put_tile_transparent, vp::cell_put_byte_tile_transparent}) {
              if (put(ctx, c.tiles_across, 0, 0, 0, 1, 1) != -1) return -3;
              if (put(ctx, 0, 0, 0, 0, c.tile_width + 1, 1) != -1) return -4;
              paint(win32::RGB(0, 0, 255));
              if (put(ctx, 0, 0, 0, 0, w, h) != 1) return -5;
              if (canvas() != filled) return -6;
              ++drawn;
            }
            return 1;
          }),
      1);
  EXPECT_EQ(drawn, 2);
  ASSERT_FALSE(filled.empty());
  EXPECT_NE(filled, blue);
  EXPECT_EQ(filled[static_cast<std::size_t>(5 * shot_width + 5)], kBlue);  // entry 0 stays
  if (tile_w > 21 && tile_h > 5) {
    EXPECT_EQ(filled[static_cast<std::size_t>(5 * shot_width + 21)], nominal(1 + (21 + 5) % 3));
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

// Grids through img_open: the row road of GRDDSP at very small scales and of
// BLKDSP's fallback reach the grid readers once they are handed over.
class GridDispatch : public CellCanvas {
 protected:
  void TearDown() override {
    vp::set_grid_image_readers(nullptr);
    CellCanvas::TearDown();
  }
  std::string wide_grid() {
    // 24000 x 100 cells: at 0.0025 across, wider than GRDDSP draws in one
    // piece, so it is drawn in tiles through the row road.
    constexpr int cols = 24000, rows = 100;
    std::vector<double> cells(static_cast<std::size_t>(cols) * rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) cells[static_cast<std::size_t>(r) * cols + c] = 1 + (c / 401 + r / 11) % 3;
    std::string reason;
    const std::string name = dir / "wide";
    EXPECT_TRUE(
        vm::GridWrite(name, vm::kCellInt, cols, rows, 0, 0, 10, 10, cells, std::vector<bool>(cells.size()), reason))
        << reason;
    return name;
  }
  void band(const std::string& name, int k, double cell) {
    std::vector<double> cells;
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 40; ++c) cells.push_back((c * 6 + r * k * 7 + k * 50) % 256);
    std::string reason;
    EXPECT_TRUE(vm::GridWrite(dir / name, vm::kCellInt, 40, 30, 0, 0, cell, cell, cells,
                              std::vector<bool>(cells.size()), reason))
        << reason;
  }
  static int colours_in(const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint32_t> seen(pixels);
    std::sort(seen.begin(), seen.end());
    return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
  }
};

TEST_F(GridDispatch, GrddspTilesOfAVerySmallScaleDrawAsTheCellRoad) {
  const std::string g = wide_grid();
  const double t[6] = {0.0025, 0, 0, 0.09, 0, 0};
  const int rect[4] = {0, 0, 59, 40};
  const std::vector<std::uint32_t> blank = canvas();
  // Without the readers the tiles cannot open the grid: nothing is drawn.
  int status = -9;
  vp::GRDDSP(10, g, 0, 1, 0, 0, 0, t, rect, "IDENTITY", "NOMINAL", status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(canvas(), blank);

  vp::install_grid_images();
  status = -9;
  vp::GRDDSP(10, g, 0, 1, 0, 0, 0, t, rect, "IDENTITY", "NOMINAL", status);
  EXPECT_EQ(status, 0);
  const std::vector<std::uint32_t> rows = canvas();
  paint(win32::RGB(0, 0, 255));
  status = -9;
  vp::BLKDSP(10, g, 0, 1, 0, 0, 0, t, rect, "IDENTITY", "NOMINAL", status);
  EXPECT_EQ(status, 0);
  const std::vector<std::uint32_t> cells = canvas();
  EXPECT_EQ(rows, cells);
  // 60 x 9 pixels of the three colours, the rest left blue.
  EXPECT_EQ(pixel(0, 0), nominal(1));
  EXPECT_EQ(pixel(59, 8), nominal(1 + (59 * 400 / 401 + 88 / 11) % 3));
  EXPECT_EQ(pixel(60, 0), kBlue);
  EXPECT_EQ(pixel(0, 9), kBlue);
  std::vector<std::uint32_t> drawn;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 60; ++x) drawn.push_back(rows[static_cast<std::size_t>(y * shot_width + x)]);
  EXPECT_EQ(colours_in(drawn), 3);
}

// The readers a caller handed over, counted on their way to the real ones.
struct CountedReaders {
  static inline const vp::GridImageReaders* real = nullptr;
  static inline int opens = 0, windows = 0, closes = 0;
  static int open(vp::ImageContext& ctx, const char* path, int type, int band, int kind, const char* a, const char* b) {
    ++opens;
    return real->open(ctx, path, type, band, kind, a, b);
  }
  static int open_bands(vp::ImageContext& ctx, const char* path, int type, int r, int g, int b, int kind, const char* x,
                        const char* y) {
    ++opens;
    return real->open_bands(ctx, path, type, r, g, b, kind, x, y);
  }
  static int window(vp::ImageContext& ctx) {
    ++windows;
    return real->set_window(ctx);
  }
  static void close(vp::ImageContext& ctx, bool bands) {
    ++closes;
    real->close(ctx, bands);
  }
};

// The entries open, window and close grids by type, through the readers
// handed to the image context: a caller's readers once each per call; with
// none handed over the entry hands them over for its call only.
TEST_F(GridDispatch, EntriesOpenGridsByTypeThroughTheReadersHandedOver) {
  const std::string g = grid();
  ASSERT_EQ(vp::grid_image_readers(), nullptr);
  ASSERT_EQ(vp::cell_display_grid(g.c_str(), 10, 0, 0, 40, 30, 1, 1, 0, 0, 0, 1, "IDENTITY", "NOMINAL"), 1);
  EXPECT_EQ(vp::grid_image_readers(), nullptr);
  const std::vector<std::uint32_t> alone = canvas();
  EXPECT_EQ(pixel(21, 3), nominal(1 + (21 + 3) % 3));

  vp::install_grid_images();
  CountedReaders::real = vp::grid_image_readers();
  const vp::GridImageReaders counted{CountedReaders::open, CountedReaders::open_bands, CountedReaders::window,
                                     CountedReaders::close};
  vp::set_grid_image_readers(&counted);
  paint(win32::RGB(0, 0, 255));
  ASSERT_EQ(vp::cell_display_grid(g.c_str(), 10, 0, 0, 40, 30, 1, 1, 0, 0, 0, 1, "IDENTITY", "NOMINAL"), 1);
  EXPECT_EQ(canvas(), alone);
  EXPECT_EQ(CountedReaders::opens, 1);
  EXPECT_EQ(CountedReaders::windows, 1);
  EXPECT_GE(CountedReaders::closes, 1);
  EXPECT_EQ(vp::grid_image_readers(), &counted);
  // A grid that is not there: opened once, closed, -1.
  CountedReaders::opens = CountedReaders::closes = 0;
  EXPECT_EQ(vp::cell_display_grid((dir / "none").c_str(), 10, 0, 0, 40, 30, 1, 1, 0, 0, 0, 1, "IDENTITY", "NOMINAL"),
            -1);
  EXPECT_EQ(CountedReaders::opens, 1);
  EXPECT_GE(CountedReaders::closes, 1);
}

TEST_F(GridDispatch, BlkdspFallsBackToTheRowRoadForThreeBands) {
  // Band 3 of stack "odd" has a cell size a little off the others': the
  // cell road refuses the three bands and the row road draws them.
  band("r", 1, 10);
  band("g", 2, 10);
  band("b", 3, 10);
  band("b2", 3, 10 * (1 + 1e-7));
  std::string reason;
  ASSERT_TRUE(vm::StackWrite(dir / "even", {"r", "g", "b"}, reason)) << reason;
  ASSERT_TRUE(vm::StackWrite(dir / "odd", {"r", "g", "b2"}, reason)) << reason;
  const double t[6] = {1.5, 0, 0, 1.25, 0, 0};
  const int rect[4] = {0, 0, 63, 63};
  const auto draw = [&](const std::string& stack) {
    paint(win32::RGB(0, 0, 255));
    int status = -9;
    vp::BLKDSP(10, dir / stack, 1, 1, 1, 2, 3, t, rect, "IDENTITY", "", status);
    EXPECT_EQ(status, 0) << stack;
    return canvas();
  };
  // Without the readers it falls back further, to band 1 through the cell
  // road.
  const std::vector<std::uint32_t> alone = draw("odd");
  paint(win32::RGB(0, 0, 255));
  ASSERT_EQ(vp::cell_display_grid((dir / "odd").c_str(), 10, 0, 0, 64, 64, 1.5, 1.25, 0, 0, 0, 1, "IDENTITY", ""), 1);
  EXPECT_EQ(alone, canvas());

  vp::install_grid_images();
  const std::vector<std::uint32_t> rows = draw("odd");
  const std::vector<std::uint32_t> cells = draw("even");
  EXPECT_EQ(rows, cells);
  EXPECT_NE(rows, alone);
  EXPECT_GT(colours_in(rows), 100);
}

// The twin of an image (the same box shown upside down, right to left or
// both) drawn through the cell layers leaves the upright drawing flipped:
// rows put once and repeated, tiles of a reduced grid with a narrower last
// column and row, cells left transparent, three bands, and through GRDDSP.
TEST_F(GridDispatch, MirroredTwinsDrawTheUprightCellsFlipped) {
  using mirror_twins::Flip;
  const auto write = [&](const std::string& name, int cols, int rows, bool holes) {
    std::vector<double> cells;
    std::vector<bool> missing;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        cells.push_back(r * cols + c);
        missing.push_back(holes && (c + 2 * r) % 5 == 0);
      }
    std::string reason;
    EXPECT_TRUE(vm::GridWrite(dir / name, vm::kCellInt, cols, rows, 0, 0, 10, 10, cells, missing, reason)) << reason;
  };
  write("small", 15, 12, false);
  write("holes", 15, 12, true);
  write("large", 321, 316, false);
  band("r", 1, 10);
  band("g", 2, 10);
  band("b", 3, 10);
  std::string reason;
  ASSERT_TRUE(vm::StackWrite(dir / "stack", {"r", "g", "b"}, reason)) << reason;
  const auto picture = [&] {
    const std::vector<std::uint32_t> all = canvas();
    mirror_twins::Picture p{kSide, kSide, {}};
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) p.pixels.push_back(all[static_cast<std::size_t>(y * shot_width + x)]);
    return p;
  };
  struct Case {
    std::string grid;
    int cols, rows;
    double scale, e, f;
    Flip flip;
    bool bands = false, transparent = false, through_grddsp = false;
  };
  const Flip rows_only{false, true}, cols_only{true, false}, both{true, true};
  const std::vector<Case> cases = {
      {"small", 15, 12, 1, 10, 12, rows_only},
      {"small", 15, 12, 1, 10, 12, cols_only},
      {"small", 15, 12, 1, 10, 12, both},
      {"small", 15, 12, 3, 5, 7, both},
      {"small", 15, 12, 3, 5, 7, rows_only},
      {"large", 321, 316, 0.2, 0, 0, both},
      {"large", 321, 316, 0.2, 0, 0, rows_only},
      {"holes", 15, 12, 3, 5, 7, both, false, true},
      {"holes", 15, 12, 1, 10, 12, cols_only, false, true},
      {"stack", 40, 30, 1, 10, 12, both, true},
      {"small", 15, 12, 3, 5, 7, both, false, false, true},
  };
  const int rect[4] = {0, 0, kSide - 1, kSide - 1};
  for (const Case& c : cases) {
    vp::grid_set_nodata_colour(c.transparent ? 2 : -1, 0, vp::Colour{});
    const auto draw = [&](const mirror_twins::Transform& t) {
      paint(win32::RGB(0, 0, 255));
      int status = -9;
      const std::string name = dir / c.grid;
      if (c.through_grddsp) vp::GRDDSP(10, name, 0, 1, 0, 0, 0, t.data(), rect, "LINEAR", "GRAY", status);
      else if (c.bands) vp::BLKDSP(10, name, 1, 1, 1, 2, 3, t.data(), rect, "IDENTITY", "", status);
      else vp::BLKDSP(10, name, 0, 1, 0, 0, 0, t.data(), rect, "LINEAR", "GRAY", status);
      EXPECT_EQ(status, 0) << c.grid;
      return picture();
    };
    const mirror_twins::Transform t = mirror_twins::upright(c.scale, c.e, c.f);
    const mirror_twins::Picture up = draw(t);
    EXPECT_NE(up.pixels, std::vector<std::uint32_t>(up.pixels.size(), kBlue)) << c.grid << ": nothing drawn";
    const mirror_twins::Picture down = draw(mirror_twins::twin(t, c.cols, c.rows, c.flip));
    EXPECT_EQ(mirror_twins::difference(down, mirror_twins::flipped(up, 0, 0, t, c.cols, c.rows, c.flip, rect, kBlue)),
              "")
        << c.grid << " at scale " << c.scale << " flipped " << c.flip.name();
  }
}

}  // namespace
