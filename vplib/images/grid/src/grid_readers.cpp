// Row readers of grids opened for display: the window row of one band or of
// three, at 32 or 8 bits, or a row of the grid held in memory; the values
// remapped, folded into colour-map entries and, in direct mode, spread over
// the output columns.
#include <algorithm>
#include <cstring>

#include "vmgridio/window_rectangles.hpp"

#include "vmgridio/window_rows.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"
#include "band_rows.hpp"

namespace vp {
namespace {

using grid_rows::finish_byte_row;
using grid_rows::finish_row;
using grid_rows::transform_byte;
using grid_rows::transform_float;
using grid_rows::transform_int;
using grid_rows::use_band;

std::int32_t* row32(std::uint32_t* p) { return reinterpret_cast<std::int32_t*>(p); }

// A grid whose header gives cell type 1 and a zero second word is kept by
// runs: in direct mode its rows are fetched as runs, the run lengths into
// raw_row.
bool read_by_runs(const ImageContext& ctx, const GridBlock& b) {
  return ctx.direct_mode && b.cell_type == 1 && b.run_word == 0 && ctx.raw_row;
}

// Runs the row's buffers have room for: a run per image column at most.
int run_room(const ImageContext& ctx) {
  return static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(ctx.cols, 0)), ctx.raw_row_bytes / 4));
}

}  // namespace

int grid_read_row(ImageContext& ctx, int row) {
  GridBlock* b = ctx.grid_block.get();
  if (!b || !ctx.cur_pixel32) return -1;
  std::int32_t* values = row32(ctx.cur_pixel32);
  if (read_by_runs(ctx, *b)) {
    auto* lengths = reinterpret_cast<std::int32_t*>(ctx.raw_row.get());
    const int runs = vm::GetWindowRowRuns(ctx.handle, row - ctx.first_row, lengths, values, run_room(ctx));
    if (runs < 0) return -1;
    finish_row(ctx, *b, values, runs);
    return grid_expand_runs(ctx, lengths, values, runs, ctx.cur_out_row);
  }
  if (vm::GetWindowRow(ctx.handle, row - ctx.first_row, values) != 1) return -1;
  finish_row(ctx, *b, values, ctx.win_cols);
  if (ctx.direct_mode) return grid_pick_columns(ctx, values, ctx.cur_out_row);
  return 1;
}

int grid_read_byte_row(ImageContext& ctx, int row) {
  GridBlock* b = ctx.grid_block.get();
  if (!b || !ctx.cur_pixel8) return -1;
  if (read_by_runs(ctx, *b)) {
    auto* lengths = reinterpret_cast<std::uint16_t*>(ctx.raw_row.get());
    const int runs = vm::GetWindowRowRuns8(ctx.handle, row - ctx.first_row, lengths, ctx.cur_pixel8, run_room(ctx));
    if (runs < 0) return -1;
    if (b->value_type[0] == 2) return -1;
    finish_byte_row(ctx, *b, ctx.cur_pixel8, runs);
    return grid_expand_byte_runs(ctx, lengths, ctx.cur_pixel8, runs, ctx.cur_out_row);
  }
  if (vm::GetWindowRow8(ctx.handle, row - ctx.first_row, ctx.cur_pixel8) != 1) return -1;
  if (b->value_type[0] == 2) return -1;
  finish_byte_row(ctx, *b, ctx.cur_pixel8, ctx.win_cols);
  if (ctx.direct_mode) return grid_pick_byte_columns(ctx, ctx.cur_pixel8, ctx.cur_out_row);
  return 1;
}

int grid_read_rgb_row(ImageContext& ctx, int row) {
  GridBlock* b = ctx.grid_block.get();
  if (!b) return -1;
  const int n = ctx.win_cols;
  for (int s = 0; s < 3; ++s) {
    std::uint32_t* band = ctx.cur_band32[static_cast<std::size_t>(s)];
    if (!band) return -1;
    if (vm::GetWindowRow(b->layer[static_cast<std::size_t>(s)], row - ctx.first_row, row32(band)) != 1) return -1;
    if (!b->direct_bytes) use_band(*b, s);
    if (b->value_type[static_cast<std::size_t>(s)] == 2) transform_float(*b, row32(band), n);
    else if (!b->direct_bytes) transform_int(*b, row32(band), n);
  }
  if (b->three_band_model == 2) {
    grid_hsv_rows(row32(ctx.cur_band32[0]), row32(ctx.cur_band32[1]), row32(ctx.cur_band32[2]), n);
  }
  for (int s = 0; s < 3; ++s) {
    std::int32_t* band = row32(ctx.cur_band32[static_cast<std::size_t>(s)]);
    if (b->direct_bytes) grid_clear_nodata_row(*b, band, n);
    else grid_fold_row(ctx, band, n);
    if (ctx.direct_mode && grid_pick_columns(ctx, band, ctx.cur_out_band[static_cast<std::size_t>(s)]) != 1) return -1;
  }
  return 1;
}

int grid_read_rgb_byte_row(ImageContext& ctx, int row) {
  GridBlock* b = ctx.grid_block.get();
  if (!b) return -1;
  const int n = ctx.win_cols;
  for (int s = 0; s < 3; ++s) {
    std::uint8_t* band = ctx.cur_band8[static_cast<std::size_t>(s)];
    if (!band) return -1;
    if (vm::GetWindowRow8(b->layer[static_cast<std::size_t>(s)], row - ctx.first_row, band) != 1) return -1;
    if (b->value_type[static_cast<std::size_t>(s)] == 2) return -1;
    if (!b->direct_bytes) {
      use_band(*b, s);
      transform_byte(*b, band, n);
    }
  }
  if (b->three_band_model == 2) grid_hsv_byte_rows(ctx.cur_band8[0], ctx.cur_band8[1], ctx.cur_band8[2], n);
  for (int s = 0; s < 3; ++s) {
    std::uint8_t* band = ctx.cur_band8[static_cast<std::size_t>(s)];
    if (b->direct_bytes) grid_clear_nodata_byte_row(*b, band, n);
    else grid_fold_byte_row(ctx, band, n);
    if (ctx.direct_mode && grid_pick_byte_columns(ctx, band, ctx.cur_out_band[static_cast<std::size_t>(s)]) != 1)
      return -1;
  }
  return 1;
}

int grid_read_memory_row(ImageContext& ctx, int row) {
  GridBlock* b = ctx.grid_block.get();
  if (!b || !ctx.cur_pixel32) return -1;
  std::int32_t* values = row32(ctx.cur_pixel32);
  if (grid_memory_read_row(row, values) != 1) return -1;
  const int n = ctx.win_cols;
  std::int32_t cell_type = 0;
  std::memcpy(&cell_type, b->header.data() + 16, sizeof cell_type);
  if (cell_type == 2) {
    if (b->remap_kind == 4) grid_table_float_row(*b, values, n);
    else grid_float_to_int_row(*b, values, n);
  } else if (b->remap_kind == 4) {
    grid_table_int_row(*b, values, n);
  }
  grid_fold_row(ctx, values, n);
  if (ctx.direct_mode) return grid_pick_columns(ctx, values, ctx.cur_out_row);
  return 1;
}

}  // namespace vp
