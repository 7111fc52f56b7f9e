// The display window: the part of an image that falls into a device
// rectangle at given scales, and the column map from output columns to
// window columns.
//
// Image coordinates: column c and row r are cells whose centres lie at whole
// numbers; a coordinate x lies in cell floor(x + 0.5).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vplib/images.hpp"

namespace vp {

namespace {

// Truncation toward zero of a double already kept within int range.
int trunc_int(double v) { return static_cast<int>(v); }

int clamped_span(double v) { return trunc_int(std::clamp(v, -2147483646.0, 2147483645.0)); }

// An extent in device pixels; scales far beyond any device are held within
// int range (the rectangle limits the result anyway).
int clamped_extent(double v) { return trunc_int(std::clamp(v, -2147483646.0, 2147483645.0)); }

// Moves a start left of the image (< -0.5) to the image's edge, narrowing
// the rectangle by as many device pixels.
void clip_leading_edge(int& dev, int& extent, double scale, double& start) {
  if (start >= -0.5) return;
  const int t = trunc_int(start * scale);
  const int moved = trunc_int(-0.5 * scale + static_cast<float>(dev - t) + 0.5);
  extent -= moved - dev;
  dev = moved;
  start = -0.5;
}

}  // namespace

int img_set_window(ImageContext& ctx, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                   double y_scale, double start_col, double start_row) {
  if (!(x_scale > 0) || !(y_scale > 0) || !std::isfinite(x_scale) || !std::isfinite(y_scale)) return -1;
  clip_leading_edge(dev_col, width, x_scale, start_col);
  clip_leading_edge(dev_row, height, y_scale, start_row);
  const int span_cols = clamped_span(width * (1.0 / x_scale) + 0.5);
  const int span_rows = clamped_span(height * (1.0 / y_scale) + 0.5);

  if (!(std::fabs(start_col) < 2147483000.0) || !(std::fabs(start_row) < 2147483000.0)) return -1;
  ctx.first_col = std::max(trunc_int(start_col + 0.5), 0);
  ctx.first_row = std::max(trunc_int(start_row + 0.5), 0);
  ctx.col_frac = static_cast<float>(start_col - ctx.first_col);
  ctx.row_frac = static_cast<float>(start_row - ctx.first_row);

  const std::int64_t want_col = std::int64_t(ctx.first_col) + span_cols + 1;
  const std::int64_t want_row = std::int64_t(ctx.first_row) + span_rows + 1;
  const bool image_ends_cols = std::int64_t(ctx.cols) - 1 <= want_col;
  const bool image_ends_rows = std::int64_t(ctx.rows) - 1 <= want_row;
  ctx.last_col = static_cast<int>(std::min<std::int64_t>(ctx.cols - 1, want_col));
  ctx.last_row = static_cast<int>(std::min<std::int64_t>(ctx.rows - 1, want_row));
  if (ctx.first_col > ctx.last_col || ctx.first_row > ctx.last_row) return -1;

  ctx.win_rows = ctx.last_row - ctx.first_row + 1;
  ctx.win_cols = ctx.last_col - ctx.first_col + 1;
  const std::int64_t bits = ctx.bits > 0 ? ctx.bits : 8;
  ctx.first_col_byte = static_cast<int>(ctx.first_col * bits / 8);
  ctx.first_col_bit = static_cast<int>(ctx.first_col * bits % 8);
  // The last byte is the one that holds the last column's last bit, so that
  // windows of 16 and 32 bits take every byte of their last value.
  ctx.last_col_byte = static_cast<int>(((ctx.last_col + 1) * bits - 1) / 8);
  ctx.last_col_bit = static_cast<int>(ctx.last_col * bits % 8);
  ctx.win_row_bytes = ctx.last_col_byte - ctx.first_col_byte + 1;
  ctx.win_row_words = (ctx.win_row_bytes + 3) / 4;

  ctx.dev_col0 = dev_col;
  ctx.dev_row0 = dev_row;
  ctx.out_cols =
      image_ends_cols ? clamped_extent(static_cast<float>(ctx.win_cols - (ctx.col_frac + 0.5)) * x_scale + 0.5) : width;
  ctx.out_rows = image_ends_rows
                     ? clamped_extent(static_cast<float>(ctx.win_rows - (ctx.row_frac + 0.5)) * y_scale + 0.5)
                     : height;
  ctx.dev_col1 = ctx.dev_col0 + ctx.out_cols - 1;
  if (ctx.dev_col1 > dev_col + width - 1) {
    ctx.dev_col1 = dev_col + width - 1;
    ctx.out_cols = ctx.dev_col1 - ctx.dev_col0 + 1;
  }
  ctx.dev_row1 = ctx.dev_row0 + ctx.out_rows - 1;
  if (ctx.dev_row1 > dev_row + height - 1) {
    ctx.dev_row1 = dev_row + height - 1;
    ctx.out_rows = ctx.dev_row1 - ctx.dev_row0 + 1;
  }
  if (ctx.dev_col0 > ctx.dev_col1 || ctx.dev_row0 > ctx.dev_row1) return -1;

  ctx.col_map = vok::img_calloc(static_cast<std::size_t>(ctx.out_cols), 4);
  if (!ctx.col_map) return -1;
  auto* map = reinterpret_cast<std::uint32_t*>(ctx.col_map.get());
  for (int k = 0; k < ctx.out_cols; ++k) {
    const int c = clamped_extent(k / x_scale + ctx.col_frac + 0.5);
    map[k] = static_cast<std::uint32_t>(std::max(c, 0));
  }
  const auto last = static_cast<std::uint32_t>(ctx.win_cols - 1);
  for (int k = ctx.out_cols - 1; k >= 0 && map[k] > last; --k) map[k] = last;

  if (type == 1) {
    ctx.rev_first_col = ctx.cols - ctx.last_col - 1;
    ctx.rev_last_col = ctx.cols - ctx.first_col - 1;
  }
  // Grids and ADRG images opened through the readers handed over read the
  // window through them.
  if ((ctx.type == 10 || ctx.type == 13) && ctx.grid_block) {
    const GridImageReaders* readers = grid_image_readers();
    if (readers && readers->set_window && readers->set_window(ctx) != 1) return -1;
  }
  return 1;
}

}  // namespace vp
