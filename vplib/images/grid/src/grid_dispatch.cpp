// The grid and ADRG readers handed to the image context's opens, window and
// closes, so that every caller of img_open and img_open_bands reaches types
// 10 and 13.
#include <string>

#include "vplib/adrg_reader.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"

namespace vp {
namespace {

int open_one(ImageContext& ctx, const char* path, int type, int band, int kind, const char* remap_text,
             const char* colour_text) {
  if (type == 13) return adrg_open_image(ctx, path, band, kind);
  std::string colours = colour_text ? colour_text : "";
  return grid_open_image(ctx, path, band, kind, remap_text, colours);
}

int open_three(ImageContext& ctx, const char* path, int type, int red, int green, int blue, int kind,
               const char* remap_text, const char* model_text) {
  if (type == 13) return adrg_open_bands(ctx, path, red, green, blue, kind);
  return grid_open_bands(ctx, path, red, green, blue, kind, remap_text, model_text);
}

int window(ImageContext& ctx) {
  if (ctx.type != 10) return 1;
  return grid_set_window(ctx, ctx.first_col, ctx.first_row, ctx.win_cols, ctx.win_rows);
}

void close(ImageContext& ctx, bool bands) {
  if (ctx.type == 13) adrg_close(ctx);
  else if (bands) grid_close_bands(ctx);
  else grid_close(ctx);
}

const GridImageReaders readers{open_one, open_three, window, close, adrg_clear_description};

}  // namespace

void install_grid_images() { set_grid_image_readers(&readers); }

}  // namespace vp
