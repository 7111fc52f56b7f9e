// The BIL, BIP and BSQ reader (image types 8, 9 and 11): raw images of one
// or more bands described by a ".hdr" file beside them, with an optional
// ".clr" colour file and ".stx" statistics file; one band, all bands as
// planes, or three bands shown as red, green and blue. Values of more than
// 8 bits are brought to 0..255 by the stretch the statistics give.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "reader_messages.hpp"
#include "vplib/images.hpp"

namespace vp {
namespace {

// The header of the last band-interleaved image opened.
struct BilState {
  vok::StandardHeader header;
  bool present = false;
} g_bil;

std::int64_t depth_range(int bits) { return std::int64_t{1} << bits; }

// The one-band move of values into the colour map for values of BITS.
RowHook one_band_stretch(int bits) { return bits <= 8 ? stretch_row8 : bits <= 16 ? stretch_row16 : stretch_row32; }

// Reads the header, opens the image at its data and takes the description;
// the layout used is the image type.
int begin(ImageContext& ctx, const char* path, int layout) {
  ctx.type = layout;
  vok::StandardHeader& h = g_bil.header;
  if (!path || vok::stdhdr_read(path, h) < 0) return -1;
  g_bil.present = true;
  ctx.file = std::fopen(path, "rb");
  if (!ctx.file || ::fseeko(ctx.file, h.skip_bytes, SEEK_SET) != 0) return -1;
  ctx.byte_order = h.byte_order;
  ctx.rows = h.rows;
  ctx.cols = h.columns;
  ctx.bits = h.bits;
  ctx.bands = h.bands;
  ctx.band_gap = h.band_gap_bytes;
  if (layout != 8 && layout != 9 && layout != 11) return -1;
  if (ctx.rows <= 0 || ctx.cols <= 0 || ctx.bands <= 0 || h.skip_bytes < 0 || ctx.band_gap < 0) return -1;
  return 0;
}

// The band row length by depth, or -1 after the message.
std::int64_t band_row_length(const ImageContext& ctx) {
  switch (ctx.bits) {
    case 1: return (std::int64_t{ctx.cols} + 7) / 8;
    case 4: return (std::int64_t{ctx.cols} + 1) / 2;
    case 8: return ctx.cols;
    case 16: return 2 * std::int64_t{ctx.cols};
    case 32: return 4 * std::int64_t{ctx.cols};
    default: inform_line("Standard %d-Bit data not supported", ctx.bits); return -1;
  }
}

// The stored row length after the header's row byte counts; -1 when they
// contradict the data or a row is more than the file holds.
std::int64_t row_lengths(ImageContext& ctx, int layout, std::int64_t& b) {
  const vok::StandardHeader& h = g_bil.header;
  b = band_row_length(ctx);
  if (b < 0) return -1;
  if (h.band_row_bytes != 0) {
    if (h.band_row_bytes < b) {
      vm::informC("Inconsistent value for BANDROWBYTES in header");
      return -1;
    }
    b = h.band_row_bytes;
  }
  struct stat st {};
  const std::int64_t size = ::fstat(::fileno(ctx.file), &st) == 0 ? std::int64_t(st.st_size) : 0;
  // Every band's row must lie in the file (which also keeps the products
  // below in range).
  if (b > size || (b > 0 && ctx.bands > size / b)) return -1;
  std::int64_t row = layout == 11 ? b : std::int64_t{ctx.bands} * b;
  if (h.total_row_bytes != 0) {
    if (h.total_row_bytes < row) {
      vm::informC("Inconsistent value for TOTALROWBYTES in header");
      return -1;
    }
    row = h.total_row_bytes;
  }
  if (row > size || (layout == 11 && ctx.bands > size / row)) return -1;
  ctx.row_bytes = row;
  return row;
}

int alloc_rows(ImageContext& ctx, int layout, bool second) {
  const std::size_t n = std::size_t(layout == 11 ? ctx.row_bytes * ctx.bands : ctx.row_bytes);
  ctx.raw_row = vok::img_calloc_words(n ? n : 1);
  ctx.raw_row_bytes = n;
  if (!ctx.raw_row) return -1;
  if (second) {
    // The row of 4-bit values expanded to a byte each.
    const std::size_t m = std::size_t(ctx.cols) * std::size_t(ctx.bands);
    ctx.second_row = vok::img_calloc_words(m);
    ctx.second_row_bytes = m;
    if (!ctx.second_row) return -1;
  }
  return 0;
}

// The stretch of band entry `k` from the statistics: the bounds, else the
// mean and two deviations, else the extremes, clamped to the depth.
bool statistics_stretch(const vok::BandStatistics& s, int k, int bits, std::int64_t& low, std::int64_t& high,
                        float& scale) {
  if (k < 0 || k >= vok::kStxBands || !s.present[k]) return false;
  double a, z;
  if (s.lower[k] < s.upper[k]) {
    a = s.lower[k];
    z = s.upper[k];
  } else if (s.deviation[k] >= 0) {
    a = double(s.mean[k]) - 2.0 * s.deviation[k];
    z = double(s.mean[k]) + 2.0 * s.deviation[k];
  } else {
    a = s.minimum[k];
    z = s.maximum[k];
  }
  const double top = double(depth_range(bits) - 1);
  low = std::int64_t(std::trunc(std::clamp(a, 0.0, top)));
  high = std::int64_t(std::trunc(std::clamp(z, 0.0, top)));
  scale = high - low > 0 ? float(256.0 / double(high - low)) : 256.0f;
  return true;
}

// Values inside the stretch map to 0..255; the top of the stretch gives
// scale x (high - low) = 256, held at 255 (kept to the low byte it would turn
// black).
template <typename T>
void scale_values(T* values, int n, std::int64_t low, std::int64_t high, float scale) {
  if (!values || scale == 0) return;
  for (int i = 0; i < n; ++i) {
    const std::int64_t v = values[i];
    values[i] = v < low    ? 0
                : v > high ? 255
                           : static_cast<T>(std::clamp<std::int64_t>(
                                 static_cast<std::int64_t>(scale * static_cast<float>(v - low)), 0, 255));
  }
}

// The statistics file of the image, its entries first set to "not given"
// (deviation -1, low bound 0, high bound -1); false without one.
bool read_statistics(const char* path, vok::BandStatistics& stats) {
  for (int k = 0; k < vok::kStxBands; ++k) {
    stats.deviation[k] = -1.0f;
    stats.lower[k] = 0.0f;
    stats.upper[k] = -1.0f;
  }
  return vok::stdstx_read(path, stats) == 1;
}

}  // namespace

int bil_grey_ramp(ColourMap& cmap) {
  cmap.red = vok::img_calloc(257, 1);
  cmap.green = vok::img_calloc(257, 1);
  cmap.blue = vok::img_calloc(257, 1);
  if (!cmap.red || !cmap.green || !cmap.blue) return -1;
  for (int i = 1; i <= 256; ++i) cmap.red[i] = cmap.green[i] = cmap.blue[i] = static_cast<unsigned char>(i - 1);
  return 257;
}

void bil_scale_row16(ImageContext& ctx) {
  scale_values(ctx.cur_pixel16, ctx.win_cols, ctx.cmap.stretch_min, ctx.cmap.stretch_max, ctx.cmap.stretch_scale);
}
void bil_scale_row32(ImageContext& ctx) {
  scale_values(ctx.cur_pixel32, ctx.win_cols, ctx.cmap.stretch_min, ctx.cmap.stretch_max, ctx.cmap.stretch_scale);
}
void bil_scale_rgb16(ImageContext& ctx) {
  for (std::size_t k = 0; k < 3; ++k)
    scale_values(ctx.cur_band16[k], ctx.win_cols, ctx.cmap.band_min[k], ctx.cmap.band_max[k], ctx.cmap.band_scale[k]);
}
void bil_scale_rgb32(ImageContext& ctx) {
  for (std::size_t k = 0; k < 3; ++k)
    scale_values(ctx.cur_band32[k], ctx.win_cols, ctx.cmap.band_min[k], ctx.cmap.band_max[k], ctx.cmap.band_scale[k]);
}

int bil_open(ImageContext& ctx, const char* path, int band, int kind, int layout) {
  if (kind != 0 && band == 0) return -1;
  if (begin(ctx, path, layout) != 0) return -1;
  // A 1-bit image by pixel is one band, read as by line.
  if (ctx.bits == 1 && layout == 9) {
    if (ctx.bands != 1) return -1;
    layout = 8;
  }
  if (ctx.bands < band) {
    inform_line("Invalid band number, %s has %d band(s)", path, ctx.bands);
    return -1;
  }
  if (band < 0) return -1;
  std::int64_t b = 0;
  if (row_lengths(ctx, layout, b) < 0) return -1;
  const bool planes = kind == 0 && band == 0;
  const int by_depth = ctx.bits == 1 ? 0 : ctx.bits == 4 ? 1 : ctx.bits == 8 ? 2 : ctx.bits == 16 ? 3 : 4;
  static const UnpackRow kOneBand[5] = {unpack_bits_window, unpack_nibbles_hi, unpack_point8, unpack_swap16,
                                        unpack_swap32};
  static const UnpackRow kBilPlanes[5] = {unpack_bits, bil_planes4, bil_planes8, bil_planes16, bil_planes32};
  static const UnpackRow kBipPlanes[5] = {nullptr, bip_planes4, bip_planes8, bip_planes16, bip_planes32};
  static const UnpackRow kBipBand[5] = {nullptr, bip_band4, bip_band8, bip_band16, bip_band32};
  if (layout == 9) {
    ctx.read_row = band_read_row_full;
    ctx.unpack_row = planes ? kBipPlanes[by_depth] : kBipBand[by_depth];
  } else if (planes) {
    ctx.read_row = layout == 11 ? bsq_read_row_bands : band_read_row_full;
    ctx.unpack_row = kBilPlanes[by_depth];
  } else {
    ctx.read_row = band_read_row_window;
    ctx.unpack_row = kOneBand[by_depth];
  }
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  if (ctx.bands == 1) {
    vok::ColourTable table;
    int low = 0, high = 0;
    const int n = vok::stdclr_read_name(path, table, low, high);
    if (n > 0 && table.red.size() >= std::size_t(n) && table.green.size() >= std::size_t(n) &&
        table.blue.size() >= std::size_t(n)) {
      ctx.cmap.count = n;
      ctx.cmap.reserved_index = ctx.cmap.outside_index = ctx.cmap.index_base = 0;
      ctx.cmap.first = low;
      ctx.cmap.last = high;
      ctx.cmap.red = vok::img_calloc(std::size_t(n), 1);
      ctx.cmap.green = vok::img_calloc(std::size_t(n), 1);
      ctx.cmap.blue = vok::img_calloc(std::size_t(n), 1);
      if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) return -1;
      for (std::size_t i = 0; i < std::size_t(n); ++i) {
        ctx.cmap.red[i] = table.red[i];
        ctx.cmap.green[i] = table.green[i];
        ctx.cmap.blue[i] = table.blue[i];
      }
      // The values move to the map's entries from its first value on.
      if (kind != 0) ctx.stretch_row = one_band_stretch(ctx.bits);
    }
  }
  vok::BandStatistics stats;
  if (read_statistics(path, stats))
    statistics_stretch(stats, band, ctx.bits, ctx.cmap.stretch_min, ctx.cmap.stretch_max, ctx.cmap.stretch_scale);
  if (kind != 0 && ctx.bits == 1) {
    ctx.cmap.stretch_scale = 0;
    ctx.cmap.stretch_min = 0;
    ctx.cmap.stretch_max = 1;
  }
  if (kind != 0 && ctx.cmap.count == 0 && ctx.bits > 8) {
    if (ctx.cmap.stretch_scale == 0) {
      ctx.cmap.stretch_scale = float(256.0 / double(depth_range(ctx.bits)));
      ctx.cmap.stretch_min = 0;
      ctx.cmap.stretch_max = depth_range(ctx.bits) - 1;
    }
    ctx.remap_row = ctx.bits <= 16 ? bil_scale_row16 : bil_scale_row32;
    if (bil_grey_ramp(ctx.cmap) != 257) return -1;
    ctx.cmap.count = 257;
    ctx.cmap.outside_index = ctx.cmap.reserved_index = 0;
    ctx.cmap.index_base = 1;
    ctx.cmap.first = 0;
    ctx.cmap.last = 255;
    // The scaled values 0..255 move to the ramp's entries 1..256 (which hold
    // 0..255).
    ctx.stretch_row = one_band_stretch(ctx.bits);
  }
  // Where the band lies: the file stands at its first row for the fetchers.
  if (band >= 1) {
    std::int64_t move = 0;
    if (layout == 8) {
      ctx.band_offset = static_cast<std::int32_t>((band - 1) * b);
      move = (band - 1) * b;
    } else if (layout == 11) {
      move = (band - 1) * (ctx.row_bytes * ctx.rows + ctx.band_gap);
      ctx.band_offset = static_cast<std::int32_t>((band - 1) * ctx.row_bytes);
    } else {
      ctx.band_offset = band - 1;
    }
    if (move && ::fseeko(ctx.file, move, SEEK_CUR) != 0) return -1;
  } else {
    // All bands as planes: band-sequential rows are gathered a stored row
    // apart (which TOTALROWBYTES may make more than a band row).
    ctx.band_offset = static_cast<std::int32_t>(layout == 11 ? ctx.row_bytes : b);
  }
  return alloc_rows(ctx, layout, layout == 9 && ctx.bits < 8) == 0 ? 1 : -1;
}

int bil_open_rgb(ImageContext& ctx, const char* path, int red, int green, int blue, int kind, int layout) {
  // Three bands are for display; kind 0 takes all bands with band 0.
  if (kind == 0) return -1;
  if (begin(ctx, path, layout) != 0 || ctx.bands <= 1 || ctx.bits == 1) return -1;
  for (int k : {red, green, blue})
    if (k < 1 || k > ctx.bands) return -1;
  std::int64_t b = 0;
  if (row_lengths(ctx, layout, b) < 0) return -1;
  const int by_depth = ctx.bits == 4 ? 0 : ctx.bits == 8 ? 1 : ctx.bits == 16 ? 2 : 3;
  static const UnpackRow kLines[4] = {rgb_nibbles_hi, unpack_rgb8, unpack_rgb16, unpack_rgb32};
  static const UnpackRow kPixels[4] = {bip_rgb4, bip_rgb8, bip_rgb16, bip_rgb32};
  ctx.read_row = layout == 11 ? bsq_read_row_bands : band_read_row_full;
  ctx.unpack_row = layout == 9 ? kPixels[by_depth] : kLines[by_depth];
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  ctx.cmap.band_scale = {0, 0, 0};
  vok::BandStatistics stats;
  const int slots[3] = {red, green, blue};
  if (read_statistics(path, stats))
    for (std::size_t s = 0; s < 3; ++s)
      statistics_stretch(stats, slots[s], ctx.bits, ctx.cmap.band_min[s], ctx.cmap.band_max[s], ctx.cmap.band_scale[s]);
  if (ctx.bits > 8) {
    for (std::size_t s = 0; s < 3; ++s)
      if (ctx.cmap.band_scale[s] == 0) {
        ctx.cmap.band_scale[s] = float(256.0 / double(depth_range(ctx.bits)));
        ctx.cmap.band_min[s] = 0;
        ctx.cmap.band_max[s] = depth_range(ctx.bits) - 1;
      }
    ctx.remap_row = ctx.bits <= 16 ? bil_scale_rgb16 : bil_scale_rgb32;
    if (bil_grey_ramp(ctx.cmap) != 257) return -1;
    ctx.cmap.count = 257;
    ctx.cmap.first = 0;
    ctx.cmap.last = 255;
  }
  const std::int64_t step = layout == 9 ? 1 : layout == 11 ? ctx.row_bytes : b;
  ctx.red_offset = static_cast<std::int32_t>((red - 1) * step);
  ctx.green_offset = static_cast<std::int32_t>((green - 1) * step);
  ctx.blue_offset = static_cast<std::int32_t>((blue - 1) * step);
  return alloc_rows(ctx, layout, layout == 9 && ctx.bits == 4) == 0 ? 1 : -1;
}

int bil_get_header(const ImageContext& ctx, vok::StandardHeader& header_out, ColourMap* cmap_out) {
  if (!g_bil.present) return -1;
  header_out = g_bil.header;
  if (cmap_out && cmap_copy(ctx.cmap, *cmap_out) == -1) return -1;
  return 0;
}

void bil_clear_header_flag() { g_bil.present = false; }

}  // namespace vp
