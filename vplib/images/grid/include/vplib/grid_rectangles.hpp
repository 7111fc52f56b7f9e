// Rectangles of a grid opened for display, read through the grid library's
// window into the cell buffers of the cell-layer display (GridBlock::cell):
// one band or three, at 32 or 8 bits, as plain cells or as runs; the values
// remapped and folded into colour-map entries as the row readers do.
#pragma once

namespace vp {

struct ImageContext;

// (context, first window column, first window row, columns, rows) -> 1, or
// -1 when the grid library's read fails, the rectangle does not fit the
// cell buffers, or a floating-point grid is read at 8 bits.
int grid_read_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows);
int grid_read_rect_runs(ImageContext& ctx, int first_col, int first_row, int cols, int rows);
int grid_read_rgb_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows);
int grid_read_byte_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows);
int grid_read_byte_rect_runs(ImageContext& ctx, int first_col, int first_row, int cols, int rows);
int grid_read_rgb_byte_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows);

}  // namespace vp
