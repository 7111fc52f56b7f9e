// Image files of any content through the readers of the image context
// (BMP and JPEG): opened for the whole image, one band and three bands,
// every row of a window read.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "vmbase/msg.hpp"
#include "vplib/images.hpp"

namespace {

void read_rows(vp::ImageContext& ctx, bool bands) {
  if (ctx.rows <= 0 || ctx.cols <= 0 || ctx.cols > 1 << 16) return;
  // A window that leaves out the first columns, as a display might.
  ctx.first_col = ctx.cols > 3 ? 3 : 0;
  ctx.first_row = 0;
  ctx.win_cols = ctx.out_cols = ctx.cols - ctx.first_col;
  ctx.win_rows = ctx.out_rows = ctx.rows;
  ctx.last_col = ctx.cols - 1;
  ctx.last_row = ctx.rows - 1;
  if ((bands ? vp::img_alloc_band_rows(ctx) : vp::img_alloc_pixel_row(ctx)) != 1) return;
  vp::reset_row_fetch(ctx);
  for (int r = 0; r < ctx.rows && r < 256; ++r)
    if (ctx.read_row(ctx, r) == -1) break;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vm::base::testing::MessageCapture quiet;
  quiet.clear();
  FuzzInputFile input(data, size, "image-readers-fuzz");
  if (!input.ok()) return 0;
  for (int type : {14, 15}) {
    for (int band : {0, 1, 3}) {
      vp::ImageContext ctx;
      if (vp::img_open(ctx, input.path().c_str(), type, band, band == 3 ? 1 : 0, nullptr, nullptr) == 1)
        read_rows(ctx, false);
      vp::img_close(ctx);
    }
    vp::ImageContext ctx;
    if (vp::img_open_bands(ctx, input.path().c_str(), type, 3, 1, 2, 0, nullptr, nullptr) == 1) read_rows(ctx, true);
    vp::img_close_bands(ctx);
  }
  return 0;
}
