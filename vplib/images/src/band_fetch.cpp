// Row fetchers and converters of band-interleaved images (by line, by pixel
// and band-sequential) and of raster products: the selected band, three
// bands shown as red, green and blue, or all bands as planes.
#include <cstdint>
#include <cstring>

#include "vplib/images.hpp"

namespace vp {
namespace {

std::uint16_t swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }
std::uint32_t swap32(std::uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24); }

bool swapped(const ImageContext& ctx) { return ctx.byte_order != 18761; }

// Seeks by `o` - fetch position from where the file stands and reads `n`
// bytes into `out`.
int read_at(ImageContext& ctx, std::int64_t o, std::int64_t n, unsigned char* out) {
  if (!ctx.file || n < 0) return -1;
  if (::fseeko(ctx.file, o - ctx.fetch_position, SEEK_CUR) != 0) return -1;
  ctx.fetch_position = o;
  if (n && std::fread(out, 1, std::size_t(n), ctx.file) != std::size_t(n)) return -1;
  ctx.fetch_position = o + n;
  return 0;
}

int read_raw(ImageContext& ctx, std::int64_t o, std::int64_t n) {
  if (!ctx.raw_row || n < 0 || std::size_t(n) > ctx.raw_row_bytes) return -1;
  if (read_at(ctx, o, n, ctx.raw_row.get()) != 0) return -1;
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

// Value `i` of a row of 4-bit values, the high nibble first.
unsigned char nibble(const unsigned char* row, std::int64_t i) { return i % 2 ? row[i / 2] & 15 : row[i / 2] >> 4; }

// The whole row of 4-bit values (cols x bands) expanded to a byte each.
unsigned char* expand4(ImageContext& ctx) {
  unsigned char* out = ctx.second_row.get();
  const std::int64_t n = std::int64_t{ctx.cols} * ctx.bands;
  if (!out || std::size_t(n) > ctx.second_row_bytes) return nullptr;
  for (std::int64_t i = 0; i < n; ++i) out[i] = nibble(ctx.raw_row.get(), i);
  return out;
}

template <typename T>
T fix(const ImageContext& ctx, T v) {
  if constexpr (sizeof(T) == 2) return swapped(ctx) ? swap16(v) : v;
  if constexpr (sizeof(T) == 4) return swapped(ctx) ? swap32(v) : v;
  return v;
}

template <typename T>
T value_at(const unsigned char* row, std::int64_t i) {
  T v;
  std::memcpy(&v, row + i * std::int64_t(sizeof(T)), sizeof(T));
  return v;
}

// One band of a BIP row into `out`.
template <typename T>
void bip_band(ImageContext& ctx, const unsigned char* row, T* out) {
  if (!out) return;
  for (int i = 0; i < ctx.win_cols; ++i)
    out[i] = fix(ctx, value_at<T>(row, ctx.band_offset + std::int64_t{ctx.bands} * (ctx.first_col + i)));
}

template <typename T>
void bip_rgb(ImageContext& ctx, const unsigned char* row, std::array<T*, 3>& out) {
  const int offsets[3] = {ctx.red_offset, ctx.green_offset, ctx.blue_offset};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!out[k]) continue;
    for (int i = 0; i < ctx.win_cols; ++i)
      out[k][i] = fix(ctx, value_at<T>(row, offsets[k] + std::int64_t{ctx.bands} * (ctx.first_col + i)));
  }
}

template <typename T>
void bip_planes(ImageContext& ctx, const unsigned char* row, T* out) {
  if (!out) return;
  for (int k = 0; k < ctx.bands; ++k)
    for (int i = 0; i < ctx.win_cols; ++i)
      out[std::int64_t{k} * ctx.cols + i] =
          fix(ctx, value_at<T>(row, k + std::int64_t{ctx.bands} * (ctx.first_col + i)));
}

// Three band rows of BIL and BSQ data, swapped when needed: in place, or
// copied to the band rows when row lengths of an odd number of bytes leave a
// band row off its values' alignment.
template <typename T>
void rgb_in_place(ImageContext& ctx, std::array<T*, 3>& out, std::array<ImgMemory, 3>& rows) {
  const int offsets[3] = {ctx.red_offset, ctx.green_offset, ctx.blue_offset};
  for (std::size_t k = 0; k < 3; ++k) {
    unsigned char* p = ctx.raw_row.get() + offsets[k] + ctx.first_col_byte;
    bool turn = sizeof(T) > 1 && swapped(ctx);
    if (reinterpret_cast<std::uintptr_t>(p) % alignof(T) == 0) {
      out[k] = reinterpret_cast<T*>(p);
      // A band shown in two slots is turned once.
      if ((k > 0 && offsets[k] == offsets[0]) || (k > 1 && offsets[k] == offsets[1])) turn = false;
    } else if (rows[k]) {
      out[k] = reinterpret_cast<T*>(rows[k].get());
      std::memcpy(out[k], p, std::size_t(ctx.win_cols) * sizeof(T));
    } else {
      continue;
    }
    if (turn)
      for (int i = 0; i < ctx.win_cols; ++i) out[k][i] = fix(ctx, out[k][i]);
  }
}

// All bands of a BIL row as planes `cols` values apart.
template <typename T>
void bil_planes(ImageContext& ctx, T*& cur, T* buffer) {
  const std::int64_t band_row = std::int64_t{ctx.cols} * std::int64_t(sizeof(T));
  if (ctx.band_offset == band_row) {
    cur = reinterpret_cast<T*>(ctx.raw_row.get());
  } else {
    if (!buffer) return;
    cur = buffer;
    for (int k = 0; k < ctx.bands; ++k)
      std::memcpy(cur + std::int64_t{k} * ctx.cols, ctx.raw_row.get() + std::int64_t{k} * ctx.band_offset,
                  std::size_t(band_row));
  }
  if (sizeof(T) > 1 && swapped(ctx))
    for (std::int64_t i = 0; i < std::int64_t{ctx.cols} * ctx.bands; ++i) cur[i] = fix(ctx, cur[i]);
}

}  // namespace

void reset_band_fetch(ImageContext& ctx) { ctx.fetch_position = 0; }

void nibbles_high_first(const ImageContext& ctx, const unsigned char* in, unsigned char* out) {
  int k = 0;
  for (int i = 0; i < ctx.win_row_bytes; ++i) {
    const unsigned char b = in[i];
    const bool first = i == 0, last = i == ctx.win_row_bytes - 1;
    if (first && ctx.first_col_bit) {
      out[k++] = b & 15;
    } else if (last && !ctx.last_col_bit) {
      out[k++] = b >> 4;
    } else {
      out[k++] = b >> 4;
      out[k++] = b & 15;
    }
  }
}

int band_read_row_window(ImageContext& ctx, int row) {
  return read_raw(ctx, std::int64_t{row} * ctx.row_bytes + ctx.first_col_byte, ctx.win_row_bytes);
}

int band_read_row_full(ImageContext& ctx, int row) {
  return read_raw(ctx, std::int64_t{row} * ctx.row_bytes, ctx.row_bytes);
}

int bsq_read_row_bands(ImageContext& ctx, int row) {
  if (!ctx.raw_row || ctx.bands < 1 || std::size_t(ctx.row_bytes) * std::size_t(ctx.bands) > ctx.raw_row_bytes)
    return -1;
  const std::int64_t first = std::int64_t{row} * ctx.row_bytes;
  const std::int64_t band = std::int64_t{ctx.rows} * ctx.row_bytes + ctx.band_gap;
  for (int k = 0; k < ctx.bands; ++k)
    if (read_at(ctx, first + k * band, ctx.row_bytes, ctx.raw_row.get() + std::int64_t{k} * ctx.row_bytes) != 0)
      return -1;
  // On as if only band 0 had been read.
  if (::fseeko(ctx.file, first + ctx.row_bytes - ctx.fetch_position, SEEK_CUR) != 0) return -1;
  ctx.fetch_position = first + ctx.row_bytes;
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

void unpack_nibbles_hi(ImageContext& ctx) {
  if (ctx.cur_pixel8) nibbles_high_first(ctx, ctx.raw_row.get(), ctx.cur_pixel8);
}

void bip_band4(ImageContext& ctx) {
  if (const unsigned char* row = expand4(ctx)) bip_band(ctx, row, ctx.cur_pixel8);
}
void bip_band8(ImageContext& ctx) { bip_band(ctx, ctx.raw_row.get(), ctx.cur_pixel8); }
void bip_band16(ImageContext& ctx) { bip_band(ctx, ctx.raw_row.get(), ctx.cur_pixel16); }
void bip_band32(ImageContext& ctx) { bip_band(ctx, ctx.raw_row.get(), ctx.cur_pixel32); }

void rgb_nibbles_hi(ImageContext& ctx) {
  const int offsets[3] = {ctx.red_offset, ctx.green_offset, ctx.blue_offset};
  for (std::size_t k = 0; k < 3; ++k)
    if (ctx.cur_band8[k])
      nibbles_high_first(ctx, ctx.raw_row.get() + offsets[k] + ctx.first_col_byte, ctx.cur_band8[k]);
}

void unpack_rgb16(ImageContext& ctx) { rgb_in_place(ctx, ctx.cur_band16, ctx.band_row16); }
void unpack_rgb32(ImageContext& ctx) { rgb_in_place(ctx, ctx.cur_band32, ctx.band_row32); }

namespace {

template <typename T>
void stretch_bands(ImageContext& ctx, std::array<T*, 3>& rows) {
  for (std::size_t k = 0; k < 3; ++k) {
    const float scale = ctx.cmap.band_scale[k];
    if (scale == 0 || !rows[k]) continue;
    const std::int64_t low = ctx.cmap.band_min[k];
    for (int i = 0; i < ctx.win_cols; ++i)
      rows[k][i] =
          static_cast<T>(static_cast<std::int64_t>(scale * static_cast<float>(std::int64_t(rows[k][i]) - low)) & 0xFF);
  }
}

}  // namespace

void rgb_stretch16(ImageContext& ctx) {
  unpack_rgb16(ctx);
  stretch_bands(ctx, ctx.cur_band16);
}
void rgb_stretch32(ImageContext& ctx) {
  unpack_rgb32(ctx);
  stretch_bands(ctx, ctx.cur_band32);
}

void bip_rgb4(ImageContext& ctx) {
  if (const unsigned char* row = expand4(ctx)) bip_rgb(ctx, row, ctx.cur_band8);
}
void bip_rgb8(ImageContext& ctx) { bip_rgb(ctx, ctx.raw_row.get(), ctx.cur_band8); }
void bip_rgb16(ImageContext& ctx) { bip_rgb(ctx, ctx.raw_row.get(), ctx.cur_band16); }
void bip_rgb32(ImageContext& ctx) { bip_rgb(ctx, ctx.raw_row.get(), ctx.cur_band32); }

void bil_planes4(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const std::int64_t half = (std::int64_t{ctx.cols} + 1) / 2;
  const std::int64_t step = half > ctx.band_offset ? half : ctx.band_offset;
  for (int k = 0; k < ctx.bands; ++k) {
    const unsigned char* in = ctx.raw_row.get() + k * step;
    unsigned char* out = ctx.cur_pixel8 + std::int64_t{k} * ctx.cols;
    for (int i = 0; i < ctx.cols; ++i) out[i] = nibble(in, i);
  }
}

void bil_planes8(ImageContext& ctx) { bil_planes(ctx, ctx.cur_pixel8, ctx.pixel_row8.get()); }
void bil_planes16(ImageContext& ctx) {
  bil_planes(ctx, ctx.cur_pixel16, reinterpret_cast<std::uint16_t*>(ctx.pixel_row16.get()));
}
void bil_planes32(ImageContext& ctx) {
  bil_planes(ctx, ctx.cur_pixel32, reinterpret_cast<std::uint32_t*>(ctx.pixel_row32.get()));
}

void bip_planes4(ImageContext& ctx) {
  if (const unsigned char* row = expand4(ctx)) bip_planes(ctx, row, ctx.cur_pixel8);
}
void bip_planes8(ImageContext& ctx) { bip_planes(ctx, ctx.raw_row.get(), ctx.cur_pixel8); }
void bip_planes16(ImageContext& ctx) { bip_planes(ctx, ctx.raw_row.get(), ctx.cur_pixel16); }
void bip_planes32(ImageContext& ctx) { bip_planes(ctx, ctx.raw_row.get(), ctx.cur_pixel32); }

}  // namespace vp
