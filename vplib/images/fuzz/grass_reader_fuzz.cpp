// GRASS rasters of any content through the image context's reader: the
// input holds the cell header, the cell file, the colour table and the
// range file, separated by NUL bytes; the raster is opened for values and
// for colour entries and every row read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_folder.hpp"
#include "vmbase/msg.hpp"
#include "vplib/images.hpp"

namespace {

const fuzzing::Folder& folder() {
  static const fuzzing::Folder f("grass-reader-fuzz-");
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vm::base::testing::MessageCapture quiet;
  quiet.clear();
  const std::string in(reinterpret_cast<const char*>(data), size);
  std::string parts[4];
  std::size_t at = 0;
  for (int k = 0; k < 4 && at <= in.size(); ++k) {
    const std::size_t end = k == 3 ? in.size() : in.find('\0', at);
    parts[k] = in.substr(at, (end == std::string::npos ? in.size() : end) - at);
    at = end == std::string::npos ? in.size() + 1 : end + 1;
  }
  const std::filesystem::path mapset = folder().path() / "PERMANENT";
  const char* elements[4] = {"cellhd", "cell", "colr", "cell_misc/m"};
  const char* names[4] = {"m", "m", "m", "range"};
  for (int k = 0; k < 4; ++k) {
    std::filesystem::create_directories(mapset / elements[k]);
    std::ofstream(mapset / elements[k] / names[k], std::ios::binary) << parts[k];
  }
  const std::string cell = (mapset / "cell" / "m").string();
  for (int kind : {0, 1}) {
    vp::ImageContext ctx;
    if (vp::img_open(ctx, cell.c_str(), 4, 0, kind, nullptr, nullptr) == 1 && ctx.cols > 0 && ctx.cols <= 1 << 16 &&
        ctx.rows > 0) {
      ctx.first_col = ctx.cols > 2 ? 2 : 0;
      ctx.win_cols = ctx.out_cols = ctx.cols - ctx.first_col;
      ctx.win_rows = ctx.rows;
      if (vp::img_alloc_pixel_row(ctx) == 1) {
        vp::reset_row_fetch(ctx);
        for (int r = 0; r < ctx.rows && r < 64; ++r) ctx.read_row(ctx, r);
      }
    }
    vp::img_close(ctx);
  }
  return 0;
}
