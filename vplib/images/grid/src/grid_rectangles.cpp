// Rectangle reads of grids for the cell-layer display: the cells of a tile's
// rectangle through the grid library's window, plainly or as runs of equal
// cells, remapped by the grid's value type and folded into colour-map
// entries, row by row into the cell buffers.
#include "vplib/grid_rectangles.hpp"

#include <cstddef>

#include "vmgridio/window_rectangles.hpp"
#include "vplib/grid_images.hpp"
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

// The block when the rectangle fits its cell buffers.
GridBlock* fitting(ImageContext& ctx, int cols, int rows) {
  // Without a grid block, with an empty rectangle, or with one larger than the buffers in either
  // direction, the result is null. Every read below turns that into -1 before it touches a buffer.
  GridBlock* b = ctx.grid_block.get();
  if (!b || cols < 1 || rows < 1 || cols > b->cell.buf_cols || rows > b->cell.buf_rows) return nullptr;
  return b;
}

// Offset of the first cell of a rectangle row. Rows lie buf_cols apart however narrow the
// rectangle is: with buf_cols 256, row 3 starts at 768 even for a rectangle 100 cells wide. Both
// factors are widened first, so the product is not formed in int.
std::size_t at(const CellLayer& c, int row) {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(c.buf_cols);
}

// Asks for full strides for all rows, the last included, so any column below buf_cols can be
// written in any of them.
bool sized(std::size_t have, const CellLayer& c, int rows) { return have >= at(c, rows); }

// Calls f(i) for each distinct wanted rectangle row i, every row when no list
// is given (the grid library has checked the list).
template <typename F>
void each_row(int rows, std::span<const std::int32_t> wanted, F&& f) {
  if (wanted.empty()) {
    for (int i = 0; i < rows; ++i) f(i);
    return;
  }
  // Duplicates are dropped by comparing neighbours, so equal rows must stand together in the list:
  // {2, 2, 5} gives f(2), f(5). This matters because the callers remap rows in place, and a second
  // visit would remap values already remapped. The start value -1 equals no row index.
  std::int32_t previous = -1;
  for (const std::int32_t r : wanted) {
    if (r != previous) f(static_cast<int>(r));
    previous = r;
  }
}

}  // namespace

// Plain 32-bit read: the window fills cell_values32 at the buffer's stride, then the wanted rows
// are finished where they lie. Rows left out of the list are not finished, so their cells must not
// be taken for entry numbers.
int grid_read_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                   std::span<const std::int32_t> wanted) {
  GridBlock* b = fitting(ctx, cols, rows);
  if (!b) return -1;
  CellLayer& c = b->cell;
  if (!sized(c.cell_values32.size(), c, rows)) return -1;
  std::int32_t* v = c.cell_values32.data();
  if (vm::GetWindowRectangle(ctx.handle, first_col, first_row, cols, rows, v, c.buf_cols, wanted) != 1) return -1;
  each_row(rows, wanted, [&](int i) { finish_row(ctx, *b, v + at(c, i), cols); });
  // The result is published after the read and the row work have succeeded. A failed call returns
  // earlier and leaves rect32 and rect_stride as they were.
  c.rect32 = v;
  c.rect_stride = c.buf_cols;
  return 1;
}

// Run form of the 32-bit read. A row holds one value per run instead of one per cell, and
// cell_row_list holds the number of runs of each row.
int grid_read_rect_runs(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                        std::span<const std::int32_t> wanted) {
  GridBlock* b = fitting(ctx, cols, rows);
  if (!b) return -1;
  CellLayer& c = b->cell;
  // The value and length buffers are checked for a full stride per row, since a row whose
  // neighbouring cells all differ has as many runs as cells. The list of run counts needs one
  // element per row.
  if (!sized(c.cell_values32.size(), c, rows) || !sized(c.cell_block.size(), c, rows) ||
      c.cell_row_list.size() < static_cast<std::size_t>(rows))
    return -1;
  std::int32_t* v = c.cell_values32.data();
  if (vm::GetWindowRectangleRuns(ctx.handle, first_col, first_row, cols, rows, c.cell_row_list.data(),
                                 c.cell_block.data(), v, c.buf_cols, wanted) != 1)
    return -1;
  // The count handed on is the row's number of runs, not cols; what lies behind the last run is
  // not data. Remapping a run's single value serves all its cells, so the lengths need no change.
  each_row(rows, wanted,
           [&](int i) { finish_row(ctx, *b, v + at(c, i), c.cell_row_list[static_cast<std::size_t>(i)]); });
  c.rect32 = v;
  c.rect_stride = c.buf_cols;
  return 1;
}

// Reads three layers in two passes. The first reads and transforms each band by itself; the second
// works across the bands, because the hue conversion needs the same row of all three at once.
int grid_read_rgb_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                       std::span<const std::int32_t> wanted) {
  GridBlock* b = fitting(ctx, cols, rows);
  if (!b) return -1;
  CellLayer& c = b->cell;
  for (int s = 0; s < 3; ++s) {
    auto& band = c.band_values32[static_cast<std::size_t>(s)];
    if (!sized(band.size(), c, rows)) return -1;
    if (vm::GetWindowRectangle(b->layer[static_cast<std::size_t>(s)], first_col, first_row, cols, rows, band.data(),
                               c.buf_cols, wanted) != 1)
      return -1;
    // The transforms take the block but no band number, so the band has to be selected in the
    // block before its rows are transformed.
    if (!b->direct_bytes) use_band(*b, s);
    each_row(rows, wanted, [&](int i) {
      std::int32_t* row = band.data() + at(c, i);
      // Value type 2 rows carry floats in their 32-bit words and go through transform_float even
      // when direct_bytes is set. Other rows are left as read when direct_bytes is set.
      if (b->value_type[static_cast<std::size_t>(s)] == 2) transform_float(*b, row, cols);
      else if (!b->direct_bytes) transform_int(*b, row, cols);
    });
  }
  // Order matters within a row: the hue conversion works on transformed values, and folding would
  // already have replaced them by entry numbers. With direct_bytes the values are not folded, and
  // just the no-data cells become 0.
  each_row(rows, wanted, [&](int i) {
    if (b->three_band_model == 2)
      grid_hsv_rows(c.band_values32[0].data() + at(c, i), c.band_values32[1].data() + at(c, i),
                    c.band_values32[2].data() + at(c, i), cols);
    for (auto& band : c.band_values32) {
      std::int32_t* row = band.data() + at(c, i);
      if (b->direct_bytes) grid_clear_nodata_row(*b, row, cols);
      else grid_fold_row(ctx, row, cols);
    }
  });
  // Set after all three bands have succeeded, so a failure in the second or third band does not
  // leave a mix of new and old pointers.
  for (std::size_t s = 0; s < 3; ++s) c.band32[s] = c.band_values32[s].data();
  c.rect_stride = c.buf_cols;
  return 1;
}

int grid_read_byte_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                        std::span<const std::int32_t> wanted) {
  GridBlock* b = fitting(ctx, cols, rows);
  if (!b) return -1;
  CellLayer& c = b->cell;
  if (!sized(c.cell_values8.size(), c, rows)) return -1;
  std::uint8_t* v = c.cell_values8.data();
  if (vm::GetWindowRectangle8(ctx.handle, first_col, first_row, cols, rows, v, c.buf_cols, wanted) != 1) return -1;
  // Value type 2 cannot be served from byte rows. The test follows the read, so cell_values8 may
  // already be overwritten when -1 is returned, while rect8 is not changed.
  if (b->value_type[0] == 2) return -1;
  each_row(rows, wanted, [&](int i) { finish_byte_row(ctx, *b, v + at(c, i), cols); });
  c.rect8 = v;
  c.rect_stride = c.buf_cols;
  return 1;
}

// Byte form of the run read: values go to cell_values8 and run lengths to the 16-bit cell_block16,
// the element types grid_expand_byte_runs takes.
int grid_read_byte_rect_runs(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                             std::span<const std::int32_t> wanted) {
  GridBlock* b = fitting(ctx, cols, rows);
  if (!b) return -1;
  CellLayer& c = b->cell;
  if (!sized(c.cell_values8.size(), c, rows) || !sized(c.cell_block16.size(), c, rows) ||
      c.cell_row_list.size() < static_cast<std::size_t>(rows))
    return -1;
  std::uint8_t* v = c.cell_values8.data();
  if (vm::GetWindowRectangleRuns8(ctx.handle, first_col, first_row, cols, rows, c.cell_row_list.data(),
                                  c.cell_block16.data(), v, c.buf_cols, wanted) != 1)
    return -1;
  if (b->value_type[0] == 2) return -1;
  // As in the 32-bit form, the row's number of runs is the count, since the row holds one byte per
  // run.
  each_row(rows, wanted,
           [&](int i) { finish_byte_row(ctx, *b, v + at(c, i), c.cell_row_list[static_cast<std::size_t>(i)]); });
  c.rect8 = v;
  c.rect_stride = c.buf_cols;
  return 1;
}

// Byte form of the three-band read, with the same two passes. It has no float branch: a band of
// value type 2 ends the call with -1, even if the bands before it were read.
int grid_read_rgb_byte_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                            std::span<const std::int32_t> wanted) {
  GridBlock* b = fitting(ctx, cols, rows);
  if (!b) return -1;
  CellLayer& c = b->cell;
  for (int s = 0; s < 3; ++s) {
    auto& band = c.band_values8[static_cast<std::size_t>(s)];
    if (!sized(band.size(), c, rows)) return -1;
    if (vm::GetWindowRectangle8(b->layer[static_cast<std::size_t>(s)], first_col, first_row, cols, rows, band.data(),
                                c.buf_cols, wanted) != 1)
      return -1;
    if (b->value_type[static_cast<std::size_t>(s)] == 2) return -1;
    // Selecting the band and transforming its rows belong together; direct bytes skip both and
    // reach the second pass as read.
    if (!b->direct_bytes) {
      use_band(*b, s);
      each_row(rows, wanted, [&](int i) { transform_byte(*b, band.data() + at(c, i), cols); });
    }
  }
  // Starts after the three bands are in place, since the conversion replaces hue, saturation and
  // value by red, green and blue in the same three rows.
  each_row(rows, wanted, [&](int i) {
    if (b->three_band_model == 2)
      grid_hsv_byte_rows(c.band_values8[0].data() + at(c, i), c.band_values8[1].data() + at(c, i),
                         c.band_values8[2].data() + at(c, i), cols);
    for (auto& band : c.band_values8) {
      std::uint8_t* row = band.data() + at(c, i);
      if (b->direct_bytes) grid_clear_nodata_byte_row(*b, row, cols);
      else grid_fold_byte_row(ctx, row, cols);
    }
  });
  for (std::size_t s = 0; s < 3; ++s) c.band8[s] = c.band_values8[s].data();
  c.rect_stride = c.buf_cols;
  return 1;
}

}  // namespace vp
