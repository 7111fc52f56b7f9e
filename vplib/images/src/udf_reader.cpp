// The raster product reader (image types 1000 and up): CIB and CADRG frames
// and NITF images read through the handler set of their type, one band, all
// bands as planes, or three bands shown as red, green and blue.
#include <algorithm>
#include <cstring>

#include "reader_messages.hpp"
#include "vplib/images.hpp"
#include "voklib/raster_products.hpp"

namespace vp {
namespace {

// The description of the last product opened.
struct UdfState {
  vok::RasterProductSummary description;
  bool loaded = false;
} g_udf;

// Bytes of one band row by depth, or -1 after the message.
std::int64_t band_row(const ImageContext& ctx) {
  // Packed depths round up to whole bytes: 9 columns at 1 bit take (9 + 7) / 8 = 2 bytes, and 5
  // columns at 4 bits take 3. Widening the column count first keeps the sums in 64 bits.
  switch (ctx.bits) {
    case 1: return (std::int64_t{ctx.cols} + 7) / 8;
    case 4: return (std::int64_t{ctx.cols} + 1) / 2;
    case 8: return ctx.cols;
    case 16: return 2 * std::int64_t{ctx.cols};
    case 32: return 4 * std::int64_t{ctx.cols};
    default: inform_line("UDF %d-Bit data not supported", ctx.bits); return -1;
  }
}

// The row buffer: the handlers deliver up to three planes whatever band
// count their description gives, so it holds at least three band rows.
int alloc_raw_row(ImageContext& ctx, std::int64_t band_row) {
  const std::int64_t planes = std::max<std::int64_t>(ctx.bands, 3) * band_row;
  // ctx.row_bytes has to be set before this call. A one-band row of 100 bytes still gets 300, and
  // the 1 keeps the request above zero.
  const std::size_t n = std::size_t(std::max<std::int64_t>({ctx.row_bytes, planes, 1}));
  ctx.raw_row = vok::img_calloc_words(n);
  ctx.raw_row_bytes = n;
  return ctx.raw_row ? 0 : -1;
}

// Opens the product through its handler and takes the description.
int begin(ImageContext& ctx, const char* path, int type, int band, int red, int green, int blue) {
  // Reading and closing look the handler up again by this type, so it is stored before anything
  // can fail.
  ctx.type = type;
  const vok::RasterProductHandlers* h = vok::rpf_handler_by_key(type);
  if (!h || !h->open || !path) return -1;
  vok::rpf_summary_reset(g_udf.description);
  if (h->open(path, band, red, green, blue, g_udf.description) < 0) return -1;
  g_udf.loaded = true;
  const vok::RasterProductSummary& d = g_udf.description;
  // The check below caps columns at 16,777,216, so a 32-bit band row is at most 67,108,864 bytes
  // and twice that still fits the 32-bit plane offsets set by the open functions.
  ctx.rows = d.rows;
  ctx.cols = d.columns;
  ctx.bits = d.bits;
  ctx.bands = d.bands;
  ctx.byte_order = 18761;
  ctx.read_row = udf_read_row;
  // Rows of a size the display can hold.
  return ctx.rows > 0 && ctx.cols > 0 && ctx.bands > 0 && ctx.cols <= (1 << 24) ? 0 : -1;
}

// Gives a pointer into the raw row at the window's first column. Nothing is copied, so changes
// made through it alter the raw row, and the next row read overwrites them.
template <typename T>
T* point(ImageContext& ctx) {
  return reinterpret_cast<T*>(ctx.raw_row.get() + ctx.first_col_byte);
}

// Turns pixel values into colour map indexes in place. With first 10 and last 20, 12 becomes 2 and
// 25 becomes 0, the same index as value 10. A count of 0 means there is no map and leaves the
// values alone.
template <typename T>
void to_range(ImageContext& ctx, T* v) {
  if (!v || ctx.cmap.count == 0) return;
  for (int i = 0; i < ctx.win_cols; ++i) {
    const std::int64_t x = v[i];
    v[i] = x < ctx.cmap.first || x > ctx.cmap.last ? T(0) : static_cast<T>(x - ctx.cmap.first);
  }
}

// Scales values in place and truncates the result. With minimum 0 and scale 256 / 65536, 32768
// becomes 128 and 65535 becomes 255. A scale of 0 means no stretch.
template <typename T>
void stretch(ImageContext& ctx, T* v) {
  if (!v || ctx.cmap.stretch_scale == 0) return;
  for (int i = 0; i < ctx.win_cols; ++i)
    v[i] = static_cast<T>(static_cast<std::int64_t>(static_cast<float>(std::int64_t(v[i]) - ctx.cmap.stretch_min) *
                                                    ctx.cmap.stretch_scale));
}

// A grey map of 256 entries for values stretched to 0..255.
int grey_256(ImageContext& ctx) {
  if (!grey_map(ctx.cmap, 256)) return -1;
  return 0;
}

}  // namespace

int udf_read_row(ImageContext& ctx, int row) {
  const vok::RasterProductHandlers* h = vok::rpf_handler_by_key(ctx.type);
  // The handler fills the raw row first, because the unpack step chosen at open works from it. On
  // failure that step is skipped.
  if (!h || !h->read_row || !ctx.raw_row || h->read_row(row, ctx.raw_row.get()) < 0) return -1;
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

void udf_unpack_bits(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* in = ctx.raw_row.get();
  for (int i = 0; i < ctx.win_cols; ++i) {
    const int c = ctx.first_col + i;
    // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5. Columns
    // count from the start of the full row, so a window may begin in the middle of a byte.
    ctx.cur_pixel8[i] = (in[c / 8] >> (7 - c % 8)) & 1;
  }
}

void udf_unpack_nibbles(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* in = ctx.raw_row.get();
  for (int i = 0; i < ctx.win_cols; ++i) {
    const int c = ctx.first_col + i;
    // Even columns take the high half of the byte: 0xA7 gives 10, then 7.
    ctx.cur_pixel8[i] = c % 2 ? in[c / 2] & 15 : in[c / 2] >> 4;
  }
}

// The point functions redirect the pixel pointer into the raw row, whereas the bit and nibble
// unpackers write to a buffer that must already be set.
void udf_point8(ImageContext& ctx) { ctx.cur_pixel8 = point<std::uint8_t>(ctx); }
void udf_point16(ImageContext& ctx) { ctx.cur_pixel16 = point<std::uint16_t>(ctx); }
void udf_point32(ImageContext& ctx) { ctx.cur_pixel32 = point<std::uint32_t>(ctx); }
void udf_unpack_bits_range(ImageContext& ctx) {
  udf_unpack_bits(ctx);
  to_range(ctx, ctx.cur_pixel8);
}
void udf_unpack_nibbles_range(ImageContext& ctx) {
  udf_unpack_nibbles(ctx);
  to_range(ctx, ctx.cur_pixel8);
}
// The range step changes the raw row itself here, so it must run just once per row read; a second
// pass would subtract the first colour again.
void udf_point8_range(ImageContext& ctx) {
  udf_point8(ctx);
  to_range(ctx, ctx.cur_pixel8);
}
void udf_point16_range(ImageContext& ctx) {
  udf_point16(ctx);
  to_range(ctx, ctx.cur_pixel16);
}
void udf_point32_range(ImageContext& ctx) {
  udf_point32(ctx);
  to_range(ctx, ctx.cur_pixel32);
}
void udf_point16_stretch(ImageContext& ctx) {
  udf_point16(ctx);
  stretch(ctx, ctx.cur_pixel16);
}
void udf_point32_stretch(ImageContext& ctx) {
  udf_point32(ctx);
  stretch(ctx, ctx.cur_pixel32);
}

// Opens one band, or all bands as planes when both band and kind are 0. A nonzero kind needs a
// band number and adds the colour map or stretch. Returns 1 on success and -1 on failure.
int udf_open_image(ImageContext& ctx, const char* path, int band, int kind, int type) {
  if (kind != 0 && band == 0) return -1;
  if (begin(ctx, path, type, band, 0, 0, 0) != 0) return -1;
  const vok::RasterProductSummary& d = g_udf.description;
  if (ctx.bits == 1 && ctx.bands > 1) return -1;
  if (band > ctx.bands) {
    inform_line("Invalid band number, %s has %d band(s)", path, ctx.bands);
    return -1;
  }
  const std::int64_t b = band_row(ctx);
  if (b < 0) return -1;
  // band_row has already refused other depths, so the last case can only be 32 bits.
  const int k = ctx.bits == 1 ? 0 : ctx.bits == 4 ? 1 : ctx.bits == 8 ? 2 : ctx.bits == 16 ? 3 : 4;
  static const UnpackRow kPlanes[5] = {unpack_bits, bil_planes4, bil_planes8, bil_planes16, bil_planes32};
  static const UnpackRow kPoint[5] = {udf_unpack_bits, udf_unpack_nibbles, udf_point8, udf_point16, udf_point32};
  static const UnpackRow kRange[5] = {udf_unpack_bits_range, udf_unpack_nibbles_range, udf_point8_range,
                                      udf_point16_range, udf_point32_range};
  const bool planes = kind == 0 && band == 0;
  ctx.unpack_row = planes ? kPlanes[k] : kPoint[k];
  if (ctx.bands == 1 && d.colour_count > 0 && kind != 0) ctx.unpack_row = kRange[k];
  ctx.cmap.count = d.colour_count;
  ctx.cmap.first = d.lowest_colour;
  ctx.cmap.last = d.highest_colour;
  if (d.colour_count > 0 && d.red && d.green && d.blue) {
    if (!grey_map(ctx.cmap, d.colour_count)) return -1;
    // Set again after grey_map so that the product's own range holds whatever that call left here;
    // its grey entries are then replaced by the product's colours.
    ctx.cmap.first = d.lowest_colour;
    ctx.cmap.last = d.highest_colour;
    std::memcpy(ctx.cmap.red.get(), d.red, std::size_t(d.colour_count));
    std::memcpy(ctx.cmap.green.get(), d.green, std::size_t(d.colour_count));
    std::memcpy(ctx.cmap.blue.get(), d.blue, std::size_t(d.colour_count));
  } else {
    // Without all three colour tables the count is dropped, which turns to_range into a no-op and
    // lets deeper pixels take the stretch below.
    ctx.cmap.count = 0;
  }
  ctx.cmap.stretch_scale = static_cast<float>(d.stretch_scale);
  ctx.cmap.stretch_min = d.stretch_min;
  ctx.cmap.stretch_max = d.stretch_max;
  if (kind != 0 && ctx.cmap.count == 0 && ctx.bits > 8) {
    if (ctx.cmap.stretch_scale == 0) {
      // For 16 bits this is 256 / 65536 = 0.00390625 over 0 to 65535. It applies only when the
      // product gives no scale.
      ctx.cmap.stretch_scale = float(256.0 / double(std::int64_t{1} << ctx.bits));
      ctx.cmap.stretch_min = 0;
      ctx.cmap.stretch_max = (std::int64_t{1} << ctx.bits) - 1;
    }
    if (ctx.bits == 16) ctx.unpack_row = udf_point16_stretch;
    if (ctx.bits == 32) ctx.unpack_row = udf_point32_stretch;
    if (grey_256(ctx) != 0) return -1;
  }
  ctx.row_bytes = std::int64_t{ctx.bands} * b;
  // All bands as planes: the handler delivers them a band row apart.
  ctx.band_offset = planes ? static_cast<std::int32_t>(b) : 0;
  return alloc_raw_row(ctx, b) == 0 ? 1 : -1;
}

int udf_open_bands(ImageContext& ctx, const char* path, int red, int green, int blue, int kind, int type) {
  if (kind == 0) return -1;
  if (begin(ctx, path, type, 0, red, green, blue) != 0 || ctx.bands <= 1 || ctx.bits == 1) return -1;
  const vok::RasterProductSummary& d = g_udf.description;
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  for (std::size_t s = 0; s < 3; ++s) {
    ctx.cmap.band_min[s] = d.band_min[s];
    ctx.cmap.band_max[s] = d.band_max[s];
    ctx.cmap.band_scale[s] = static_cast<float>(d.band_stretch_scales[s]);
  }
  const std::int64_t b = band_row(ctx);
  if (b < 0) return -1;
  const int k = ctx.bits == 4 ? 0 : ctx.bits == 8 ? 1 : ctx.bits == 16 ? 2 : 3;
  static const UnpackRow kRgb[4] = {rgb_nibbles_hi, unpack_rgb8, unpack_rgb16, unpack_rgb32};
  ctx.unpack_row = kRgb[k];
  if (ctx.bits > 8) {
    for (std::size_t s = 0; s < 3; ++s)
      if (ctx.cmap.band_scale[s] == 0) {
        // Each colour is defaulted separately, so a scale supplied by the product for another one
        // is kept.
        ctx.cmap.band_scale[s] = float(256.0 / double(std::int64_t{1} << ctx.bits));
        ctx.cmap.band_min[s] = 0;
        ctx.cmap.band_max[s] = (std::int64_t{1} << ctx.bits) - 1;
      }
    ctx.unpack_row = ctx.bits == 16 ? rgb_stretch16 : rgb_stretch32;
    if (grey_256(ctx) != 0) return -1;
  }
  ctx.row_bytes = std::int64_t{ctx.bands} * b;
  // The handler delivers the three chosen bands as consecutive band rows.
  ctx.red_offset = 0;
  // At 16 bits and 1000 columns green starts at byte 2000 and blue at 4000. Even a two-band
  // product has room for this, since alloc_raw_row reserves three band rows.
  ctx.green_offset = static_cast<std::int32_t>(b);
  ctx.blue_offset = static_cast<std::int32_t>(2 * b);
  return alloc_raw_row(ctx, b) == 0 ? 1 : -1;
}

// The stored description stays readable after closing, until udf_clear_description is called.
int udf_close(ImageContext& ctx) {
  const vok::RasterProductHandlers* h = vok::rpf_handler_by_key(ctx.type);
  return h && h->close ? h->close() : -1;
}

// The description belongs to the last product opened, while the colour map comes from ctx. If
// copying the map fails, description_out has already been filled.
int udf_get_description(const ImageContext& ctx, vok::RasterProductSummary& description_out, ColourMap* cmap_out) {
  if (!g_udf.loaded) return -1;
  description_out = g_udf.description;
  if (cmap_out && cmap_copy(ctx.cmap, *cmap_out) == -1) return -1;
  return 0;
}

void udf_clear_description() { g_udf.loaded = false; }

}  // namespace vp
