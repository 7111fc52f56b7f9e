// Any bytes as a TIFF file: opened for one band (stored values and display
// forms) and for three bands, then every row read in order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vplib/images.hpp"

#include "fuzz_input.hpp"

namespace {

void read_all(vp::ImageContext& ctx, bool bands) {
  if (ctx.cols <= 0 || ctx.rows <= 0) return;
  if (std::int64_t(ctx.cols) * (bands ? 3 : ctx.bands) > (1 << 22)) return;
  ctx.first_col = 0;
  ctx.win_cols = ctx.out_cols = ctx.cols;
  if ((bands ? vp::img_alloc_band_rows(ctx) : vp::img_alloc_pixel_row(ctx)) != 1) return;
  const int rows = ctx.rows < 4096 ? ctx.rows : 4096;
  for (int r = 0; r < rows; ++r)
    if (ctx.read_row(ctx, r) == -1) break;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInputFile input(data, size, "tiff-fuzz");
  if (!input.ok()) return 0;
  const char* name = input.path().c_str();
  for (int kind : {0, 1}) {
    vp::ImageContext ctx;
    if (vp::img_open(ctx, name, 7, 0, kind, nullptr, nullptr) == 1) read_all(ctx, false);
    vp::img_close(ctx);
    vp::ImageContext rgb;
    if (vp::img_open_bands(rgb, name, 7, 1, 2, 3, kind, nullptr, nullptr) == 1) read_all(rgb, true);
    vp::img_close_bands(rgb);
  }
  return 0;
}
