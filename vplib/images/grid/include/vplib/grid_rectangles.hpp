// Rectangles of a grid opened for display, read through the grid library's
// window into the cell buffers of the cell-layer display (GridBlock::cell):
// one band or three, at 32 or 8 bits, as plain cells or as runs; the values
// remapped and folded into colour-map entries as the row readers do.
#pragma once

#include <cstdint>
#include <span>

namespace vp {

struct ImageContext;

// (context, first window column, first window row, columns, rows) -> 1, or
// -1 when the grid library's read fails, the rectangle does not fit the
// cell buffers, or a floating-point grid is read at 8 bits. `wanted`, when
// given, names the rectangle rows to read (ascending, repeats allowed, each
// in 0 .. rows - 1): only they are read, remapped and folded, the other rows
// of the cell buffers are left as they were; a list out of order or out of
// range gives -1.
int grid_read_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                   std::span<const std::int32_t> wanted = {});
int grid_read_rect_runs(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                        std::span<const std::int32_t> wanted = {});
int grid_read_rgb_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                       std::span<const std::int32_t> wanted = {});
int grid_read_byte_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                        std::span<const std::int32_t> wanted = {});
int grid_read_byte_rect_runs(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                             std::span<const std::int32_t> wanted = {});
int grid_read_rgb_byte_rect(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                            std::span<const std::int32_t> wanted = {});

}  // namespace vp
