// Band-interleaved images of any content: the input holds the ".hdr" text,
// then after a NUL byte the ".stx" text, then after another the image data.
// Each layout is opened for all bands, one band and three bands, and the
// rows of a window read.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_folder.hpp"
#include "vmbase/msg.hpp"
#include "vplib/images.hpp"

namespace {

const fuzzing::Folder& folder() {
  static const fuzzing::Folder f("band-fuzz-");
  return f;
}

void spit(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

void read_rows(vp::ImageContext& ctx, bool bands) {
  if (ctx.rows <= 0 || ctx.cols <= 0 || ctx.cols > 1 << 16) return;
  ctx.first_col = ctx.cols > 3 ? 3 : 0;
  ctx.win_cols = ctx.out_cols = ctx.cols - ctx.first_col;
  ctx.win_rows = ctx.out_rows = ctx.rows;
  ctx.last_col = ctx.cols - 1;
  ctx.last_row = ctx.rows - 1;
  const std::int64_t bits = ctx.bits > 0 ? ctx.bits : 8;
  ctx.first_col_byte = static_cast<int>(ctx.first_col * bits / 8);
  ctx.first_col_bit = static_cast<int>(ctx.first_col * bits % 8);
  ctx.last_col_byte = static_cast<int>(((ctx.last_col + 1) * bits - 1) / 8);
  ctx.last_col_bit = static_cast<int>(ctx.last_col * bits % 8);
  ctx.win_row_bytes = ctx.last_col_byte - ctx.first_col_byte + 1;
  if ((bands ? vp::img_alloc_band_rows(ctx) : vp::img_alloc_pixel_row(ctx)) != 1) return;
  vp::reset_row_fetch(ctx);
  for (int r = 0; r < ctx.rows && r < 64; ++r) {
    if (ctx.read_row(ctx, r) == -1) break;
    if (ctx.remap_row) ctx.remap_row(ctx);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vm::base::testing::MessageCapture quiet;
  quiet.clear();
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::size_t a = in.find('\0'), b = a == std::string::npos ? a : in.find('\0', a + 1);
  if (b == std::string::npos) return 0;
  const std::filesystem::path image = folder().path() / "in.img";
  spit(folder().path() / "in.hdr", in.substr(0, a));
  spit(folder().path() / "in.stx", in.substr(a + 1, b - a - 1));
  spit(image, in.substr(b + 1));
  for (int type : {8, 9, 11}) {
    for (int band : {0, 1, 2}) {
      vp::ImageContext ctx;
      if (vp::img_open(ctx, image.c_str(), type, band, band ? 1 : 0, nullptr, nullptr) == 1) read_rows(ctx, false);
      vp::img_close(ctx);
    }
    vp::ImageContext ctx;
    if (vp::img_open_bands(ctx, image.c_str(), type, 3, 1, 2, 1, nullptr, nullptr) == 1) read_rows(ctx, true);
    vp::img_close_bands(ctx);
  }
  return 0;
}
