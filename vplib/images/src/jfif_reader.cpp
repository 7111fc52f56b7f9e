// The JFIF reader (image type 15): JPEG files of one band or three bands
// shown as red, green and blue, decoded by the JPEG support of the raster
// access library one row after the other (all components as planes, so any
// band of the image, the fourth of a CMYK image too, can be shown).
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "reader_messages.hpp"
#include "vplib/images.hpp"
#include "voklib/jfif.hpp"

namespace vp {
namespace {

// The decoder's description (width, height, components, precision, 1, 0)
// and the row it decodes next; one JPEG image is read at a time.
struct JfifState {
  std::array<std::int32_t, 6> header{};
  bool loaded = false;
  int next_row = 0;
  bool planes = false;  // all components opened (band 0): their planes
} g_jfif;

// Opens the file and the decoder (band 0: all components) and sets the
// context's description; -1 when either fails.
int begin(ImageContext& ctx, const char* path, int band) {
  ctx.file = path ? std::fopen(path, "rb") : nullptr;
  if (!ctx.file) return -1;
  ctx.type = 15;
  g_jfif.next_row = 0;
  g_jfif.planes = false;
  if (vok::jfif_open_read(ctx.file, g_jfif.header, band) != 0) return -1;
  ctx.byte_order = 0;
  ctx.cols = g_jfif.header[0];
  ctx.rows = g_jfif.header[1];
  ctx.bands = g_jfif.header[2];
  ctx.bits = g_jfif.header[3];
  ctx.band_offset = band > 0 ? band - 1 : 0;
  ctx.row_bytes = std::int64_t{ctx.cols} * ctx.bands;
  ctx.second_row.reset();
  return 0;
}

int alloc_raw_row(ImageContext& ctx) {
  // The planes of a window never exceed a row of all components.
  const std::size_t n = std::size_t(ctx.row_bytes > 0 ? ctx.row_bytes : 1);
  ctx.raw_row = vok::img_calloc_words(n);
  ctx.raw_row_bytes = n;
  return ctx.raw_row ? 0 : -1;
}

}  // namespace

int jfif_read_row(ImageContext& ctx, int row) {
  // Rows are decoded only forward: one already passed is not delivered and
  // the buffer keeps what it held.
  if (row >= g_jfif.next_row) {
    if (vok::jfif_read_rows(std::span<unsigned char>(ctx.raw_row.get(), ctx.raw_row_bytes), row, ctx.first_col,
                            ctx.win_cols) != 0)
      return -1;
    g_jfif.next_row = row + 1;
    // The decoder packs a window's planes one after the other; the pixel
    // row holds each plane a whole row apart, as the other readers do.
    const std::size_t n = std::size_t(ctx.win_cols), stride = std::size_t(ctx.cols);
    if (g_jfif.planes && n < stride) {
      unsigned char* p = ctx.raw_row.get();
      for (std::size_t k = std::size_t(ctx.bands) - 1; k >= 1; --k) std::memmove(p + k * stride, p + k * n, n);
    }
  }
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

void jfif_rgb_planes(ImageContext& ctx) {
  unsigned char* p = ctx.raw_row.get();
  const std::size_t w = std::size_t(ctx.win_cols);
  ctx.cur_band8[0] = p + std::size_t(ctx.red_offset) * w;
  ctx.cur_band8[1] = p + std::size_t(ctx.green_offset) * w;
  ctx.cur_band8[2] = p + std::size_t(ctx.blue_offset) * w;
}

int jfif_open_image(ImageContext& ctx, const char* path, int band, int kind) {
  if (begin(ctx, path, band) != 0) return -1;
  if (band > ctx.bands) {
    inform_line("Invalid band number, %s has %d band(s)", path, ctx.bands);
    return -1;
  }
  if (alloc_raw_row(ctx) != 0) return -1;
  ctx.read_row = jfif_read_row;
  ctx.unpack_row = unpack_point8;
  g_jfif.planes = band == 0 && ctx.bands >= 3;
  ctx.cmap.stretch_scale = 0;
  if (kind == 0 && band == 0) {
    ctx.cmap.count = 0;
  } else if (ctx.bits < 1 || ctx.bits > 16 || !grey_map(ctx.cmap, 1 << ctx.bits)) {
    return -1;
  }
  g_jfif.loaded = true;
  return 0;
}

int jfif_open_bands(ImageContext& ctx, const char* path, int red, int green, int blue) {
  if (begin(ctx, path, 0) != 0) return -1;
  if (ctx.bands < 3) {
    inform_line("Not a JFIF multi-band image, %s has %d band(s)", path, ctx.bands);
    return -1;
  }
  if (ctx.bits != 8) {
    inform_line("A JFIF multi-band image, %s has to be of depth 8, not %d", path, ctx.bits);
    return -1;
  }
  for (int b : {red, green, blue})
    if (b > ctx.bands || b < 1) {
      inform_line("Invalid band number %d, %s has %d band(s)", b, path, ctx.bands);
      return -1;
    }
  if (alloc_raw_row(ctx) != 0) return -1;
  ctx.read_row = jfif_read_row;
  ctx.unpack_row = jfif_rgb_planes;
  ctx.band_offset = 0;
  ctx.red_offset = red - 1;
  ctx.green_offset = green - 1;
  ctx.blue_offset = blue - 1;
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  ctx.cmap.band_scale = {0, 0, 0};
  g_jfif.loaded = true;
  return 0;
}

int jfif_close(ImageContext& ctx) {
  vok::jfif_close_read();
  if (ctx.file) std::fclose(ctx.file);
  ctx.file = nullptr;
  return 0;
}

int jfif_get_description(const ImageContext& ctx, std::array<std::int32_t, 6>& description_out, ColourMap& cmap_out) {
  if (!g_jfif.loaded) return -1;
  description_out = g_jfif.header;
  return cmap_copy(ctx.cmap, cmap_out) == -1 ? -1 : 0;
}

void jfif_clear_description() { g_jfif.loaded = false; }

}  // namespace vp
