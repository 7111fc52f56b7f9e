// The cell-layer display's tile geometry and buffers: tile sizes from the
// grid library's blocks and the zooms, the row map, the column and row
// offsets inside each tile's rectangle, part rectangles clipped to the
// output, buffer sizes, and the converter chosen for a tile's value rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vplib/cell_layers.hpp"
#include "vplib/images.hpp"

namespace {

// A context with a grid block of `block` cells and the window of an image of
// cols x rows shown from (start, start) into an output of width x height.
void window(vp::ImageContext& ctx, int block, int cols, int rows, int width, int height, double zoom, double start) {
  vp::img_context_init(ctx);
  ASSERT_EQ(vp::img_grid_block_new(ctx), 1);
  ctx.grid_block->cells_across = ctx.grid_block->cells_down = block;
  ctx.type = 10, ctx.cols = cols, ctx.rows = rows, ctx.bits = 32;
  ASSERT_EQ(vp::img_set_window(ctx, 10, 0, 0, width, height, zoom, zoom, start, start), 1);
}

std::vector<std::uint32_t> map_of(const vp::ImgMemory& m, int n) {
  const auto* p = reinterpret_cast<const std::uint32_t*>(m.get());
  return {p, p + n};
}

TEST(CellTiles, TileSizesCountsAndLastTiles) {
  struct Case {
    const char* what;
    int block, cols, rows, width, height;
    double zoom;
    int tile_w, tile_h, across, down, last_w, last_h;
  };
  const std::vector<Case> cases = {
      {"64-cell blocks at 0.5: 4 x 3 tiles of 32, 4 and 6 left over", 64, 200, 140, 100, 70, 0.5, 32, 32, 4, 3, 4, 6},
      {"zoom 0.001: tiles of one pixel", 256, 5000, 3000, 5, 3, 0.001, 1, 1, 5, 3, 1, 1},
      {"tiles no larger than the output", 256, 20, 10, 20, 10, 1.0, 20, 10, 1, 1, 20, 10},
      {"zoom 2 of 16-cell blocks", 16, 40, 30, 80, 60, 2.0, 32, 32, 3, 2, 16, 28},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    window(ctx, c.block, c.cols, c.rows, c.width, c.height, c.zoom, -0.5);
    ASSERT_EQ(vp::cell_tiles_setup(ctx, c.zoom, c.zoom), 1) << c.what;
    const vp::CellLayer& t = ctx.grid_block->cell;
    EXPECT_EQ(t.tile_width, c.tile_w) << c.what;
    EXPECT_EQ(t.tile_height, c.tile_h) << c.what;
    EXPECT_EQ(t.tiles_across, c.across) << c.what;
    EXPECT_EQ(t.tiles_down, c.down) << c.what;
    EXPECT_EQ(t.draw_cols - (t.tiles_across - 1) * t.tile_width, c.last_w) << c.what;
    EXPECT_EQ(t.draw_rows - (t.tiles_down - 1) * t.tile_height, c.last_h) << c.what;
    EXPECT_EQ(t.block_width, c.tile_w) << c.what;
    EXPECT_EQ(t.block_height, c.tile_h) << c.what;
    // Every tile's offsets are those of the column and row maps from the
    // tile's first output column and row.
    const auto cols = map_of(ctx.col_map, ctx.out_cols), rows = map_of(ctx.row_map, ctx.out_rows);
    for (int k = 0; k < t.draw_cols; ++k) {
      const int tile = k / t.tile_width, first = tile * t.tile_width;
      EXPECT_EQ(t.tile_col_offsets[static_cast<std::size_t>(tile * t.tile_width + k - first)],
                static_cast<int>(cols[static_cast<std::size_t>(k)] - cols[static_cast<std::size_t>(first)]))
          << c.what << " column " << k;
    }
    for (int i = 0; i < t.draw_rows; ++i) {
      const int tile = i / t.tile_height, first = tile * t.tile_height;
      EXPECT_EQ(t.tile_row_offsets[static_cast<std::size_t>(tile * t.tile_height + i - first)],
                static_cast<int>(rows[static_cast<std::size_t>(i)] - rows[static_cast<std::size_t>(first)]))
          << c.what << " row " << i;
    }
  }
}

TEST(CellTiles, ZeroZoomAndEmptyOutputsAreRefused) {
  vp::ImageContext ctx;
  window(ctx, 64, 100, 100, 50, 50, 1.0, -0.5);
  EXPECT_EQ(vp::cell_tiles_setup(ctx, 0.0, 1.0), -1);
  EXPECT_EQ(vp::cell_tiles_setup(ctx, 1.0, 0.0), -1);
  vp::ImageContext bare;
  EXPECT_EQ(vp::cell_tiles_setup(bare, 1.0, 1.0), -1);  // no grid block
}

TEST(CellTiles, RowMapRoundsHalvesUpAndStopsAtTheWindow) {
  vp::ImageContext ctx;
  window(ctx, 64, 3, 3, 10, 10, 2.0, 0.0);
  ASSERT_EQ(vp::cell_tiles_setup(ctx, 2.0, 2.0), 1);
  // Output rows 0..5 at zoom 2 from the start 0.0 show window rows 0, 1, 1, 2, 2, then the last row.
  EXPECT_EQ(map_of(ctx.row_map, 5), (std::vector<std::uint32_t>{0, 1, 1, 2, 2}));
  for (std::uint32_t r : map_of(ctx.row_map, ctx.out_rows)) EXPECT_LE(r, static_cast<std::uint32_t>(ctx.win_rows - 1));
}

TEST(CellTiles, PartRectanglesAreClippedToTheOutput) {
  struct Case {
    const char* what;
    int first_col, first_row, cols, rows;
    int result, part_col, part_row, draw_cols, draw_rows;
  };
  const std::vector<Case> cases = {
      {"from column -10, 30 wide: columns 0..19", -10, 0, 30, 10, 1, 0, 0, 20, 10},
      {"cut at the last column and row", 90, 40, 30, 30, 1, 90, 40, 10, 10},
      {"inside", 10, 5, 20, 8, 1, 10, 5, 20, 8},
      {"beyond the last column", 100, 0, 5, 5, -1, 0, 0, 0, 0},
      {"beyond the last row", 0, 50, 5, 5, -1, 0, 0, 0, 0},
      {"wholly left of the output", -40, 0, 30, 5, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    window(ctx, 16, 200, 200, 100, 50, 1.0, -0.5);
    ASSERT_EQ(ctx.dev_col1, 99);
    ASSERT_EQ(ctx.dev_row1, 49);
    const int r = vp::cell_tiles_setup_part(ctx, 1.0, 1.0, c.first_col, c.first_row, c.cols, c.rows);
    EXPECT_EQ(r, c.result) << c.what;
    if (r != 1) continue;
    const vp::CellLayer& t = ctx.grid_block->cell;
    EXPECT_EQ(t.part_col, c.part_col) << c.what;
    EXPECT_EQ(t.part_row, c.part_row) << c.what;
    EXPECT_EQ(t.draw_cols, c.draw_cols) << c.what;
    EXPECT_EQ(t.draw_rows, c.draw_rows) << c.what;
  }
}

TEST(CellBuffers, SizesByScaleAndBlockAndTheSizeLetters) {
  struct Case {
    const char* what;
    int across, down, tile_w, tile_h, bits;
    double xs, ys;
    int buf_rows, buf_cols;
  };
  const std::vector<Case> cases = {
      {"20 x 20 blocks at 2.0 and 1.5: tiles 40 x 30, buffers 40 x 40", 20, 20, 40, 30, 32, 2.0, 1.5, 40, 40},
      {"16 across at 0.3: 33 columns, not 32", 16, 16, 5, 5, 8, 0.3, 0.3, 33, 33},
      {"scales above two blocks fall back to two blocks", 64, 32, 10, 10, 32, 4.0, 4.0, 64, 128},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    vp::img_context_init(ctx);
    ASSERT_EQ(vp::img_grid_block_new(ctx), 1);
    vp::GridBlock& b = *ctx.grid_block;
    b.cells_across = c.across, b.cells_down = c.down;
    b.cell.tile_width = c.tile_w, b.cell.tile_height = c.tile_h;
    ctx.bits = c.bits;
    ASSERT_EQ(vp::cell_alloc_buffers(ctx, 10, c.xs, c.ys), 1) << c.what;
    EXPECT_EQ(b.cell.buf_rows, c.buf_rows) << c.what;
    EXPECT_EQ(b.cell.buf_cols, c.buf_cols) << c.what;
    const std::size_t n = static_cast<std::size_t>(c.buf_rows) * static_cast<std::size_t>(c.buf_cols);
    EXPECT_EQ(c.bits > 8 ? b.cell.cell_values32.size() : b.cell.cell_values8.size(), n) << c.what;
    EXPECT_EQ(b.cell.cell_row_list.size(), static_cast<std::size_t>(c.buf_rows)) << c.what;
    ASSERT_EQ(vp::cell_alloc_band_buffers(ctx, 10, c.xs, c.ys), 1) << c.what;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(c.bits > 8 ? b.cell.band_values32[k].size() : b.cell.band_values8[k].size(), n) << c.what;
    // Tiles by device pixels ("s") or by one block of cells ("i").
    ASSERT_EQ(vp::cell_alloc_tiles(ctx, 's'), 1);
    EXPECT_EQ(b.cell.tile_rows, c.tile_h);
    EXPECT_EQ(b.cell.tile_cols, c.tile_w);
    ASSERT_EQ(vp::cell_alloc_band_tiles(ctx, 'i'), 1);
    EXPECT_EQ(b.cell.tile_rows, c.down);
    EXPECT_EQ(b.cell.tile_cols, c.across);
    vp::cell_free_buffers(ctx);
    vp::cell_free_band_buffers(ctx);
    vp::cell_free_band_buffers(ctx);  // twice is harmless
    EXPECT_TRUE(b.cell.cell_values32.empty() && b.cell.cell_values8.empty() && b.cell.band_values8[2].empty());
    vp::cell_free_tiles(ctx);
    vp::cell_free_band_tiles(ctx);
    EXPECT_TRUE(b.cell.tile_values.empty() && b.cell.tile_colours.empty() && b.cell.tile_band_values[0].empty());
  }
  // Another letter allocates nothing.
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  ASSERT_EQ(vp::img_grid_block_new(ctx), 1);
  ctx.grid_block->cell.tile_width = ctx.grid_block->cell.tile_height = 8;
  EXPECT_EQ(vp::cell_alloc_tiles(ctx, 'p'), -1);
  EXPECT_EQ(vp::cell_alloc_band_tiles(ctx, 'p'), -1);
  EXPECT_TRUE(ctx.grid_block->cell.tile_values.empty());
  // A buffer beyond any display is refused, not attempted.
  ctx.grid_block->cells_across = ctx.grid_block->cells_down = 1;
  ctx.bits = 32;
  EXPECT_EQ(vp::cell_alloc_buffers(ctx, 10, 1e-6, 1e-6), -1);
}

TEST(CellConverters, ChosenByDepthColourModeAndType) {
  struct Case {
    const char* what;
    int bits, type, direct, colour_row, one_bit;
    vp::CellConverter expected;
  };
  const std::vector<Case> cases = {
      {"grid, direct colour: in-place lookup", 32, 10, 1, 0, 0, vp::list_lookup_in_place},
      {"ADRG byte, quantised: nothing", 8, 13, 1, 1, 0, vp::list_none},
      {"16-bit not direct: lookup 16", 16, 3, 0, 0, 0, vp::list_lookup16},
      {"8-bit quantised, not direct: copy 8", 8, 3, 0, 1, 0, vp::list_copy8},
      {"one bit transparent: copy 8", 1, 3, 0, 0, 1, vp::list_copy8},
      {"one bit transparent, IMAGINE direct: nothing", 1, 12, 1, 0, 1, vp::list_none},
  };
  for (const Case& c : cases) {
    vp::ImageContext ctx;
    vp::img_context_init(ctx);
    ASSERT_EQ(vp::img_grid_block_new(ctx), 1);
    ctx.bits = c.bits, ctx.type = c.type, ctx.direct_mode = c.direct;
    ctx.has_colour_row = static_cast<unsigned char>(c.colour_row);
    EXPECT_EQ(vp::cell_select_converter(ctx, c.one_bit), 1);
    EXPECT_EQ(ctx.grid_block->cell.to_device_row, c.expected) << c.what;
  }
  vp::ImageContext ctx;
  vp::img_context_init(ctx);
  ASSERT_EQ(vp::img_grid_block_new(ctx), 1);
  ctx.bits = 32, ctx.type = 10, ctx.direct_mode = 1;
  vp::cell_select_rgb_converter(ctx);
  EXPECT_EQ(ctx.grid_block->cell.to_device_row, vp::list_copy_rgb32);
  ctx.type = 7;
  vp::cell_select_rgb_converter(ctx);
  EXPECT_EQ(ctx.grid_block->cell.to_device_row, vp::list_none);
  // Above 32 bits the slot stays as it was.
  ctx.bits = 40;
  vp::cell_select_converter(ctx, 0);
  EXPECT_EQ(ctx.grid_block->cell.to_device_row, vp::list_none);
}

}  // namespace
