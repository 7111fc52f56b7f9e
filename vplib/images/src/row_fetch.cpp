// Row fetchers and converters shared by the simpler image formats.
#include <cstring>

#include "vmgridio/fax_expand.hpp"
#include "vplib/images.hpp"

namespace vp {

namespace {

std::uint16_t swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }
std::uint32_t swap32(std::uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24); }
bool machine_big() {
  const std::uint16_t one = 1;
  unsigned char b;
  std::memcpy(&b, &one, 1);
  return b == 0;
}

// Positioned read of `n` bytes at offset `o` (counted from the data start)
// into raw_row.
int read_span(ImageContext& ctx, std::int64_t o, std::int64_t n) {
  if (!ctx.file || !ctx.raw_row || n < 0 || std::size_t(n) > ctx.raw_row_bytes) return -1;
  if (std::fseek(ctx.file, static_cast<long>(o - ctx.fetch_position), SEEK_CUR) != 0) return -1;
  if (std::fread(ctx.raw_row.get(), 1, std::size_t(n), ctx.file) != std::size_t(n)) return -1;
  ctx.fetch_position = o + n;
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

// A byte of the encoded stream; the end of the file marks the decoding
// failed (and reads as 0xFF).
int rle_byte(ImageContext& ctx, bool& ended) {
  const int c = std::fgetc(ctx.file);
  if (c == EOF) ended = true;
  return c == EOF ? 0xFF : c;
}

// One item of the byte encoding: its value and how many bytes it stands for.
void rle_item(ImageContext& ctx, unsigned char& value, std::int64_t& count, bool& ended) {
  const int b = rle_byte(ctx, ended);
  if (b != 0x80) {
    value = static_cast<unsigned char>(b);
    count = 1;
    return;
  }
  const int c = rle_byte(ctx, ended);
  if (c == 0) {
    value = 0x80;
    count = 1;
  } else if (c == 1) {
    (void)rle_byte(ctx, ended);
    value = 0x80;
    count = 2;
  } else {
    value = static_cast<unsigned char>(rle_byte(ctx, ended));
    count = c + 1;
  }
}

}  // namespace

void reset_row_fetch(ImageContext& ctx) {
  ctx.fetch_position = 0;
  ctx.carry_byte = 0;
  ctx.rows_delivered = 0;
  reset_band_fetch(ctx);
  if (ctx.type == 14) bmp_seek_start(ctx);
  if (ctx.bits == 1) {
    const auto* map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
    vm::set_g3_globals(ctx.first_col, ctx.win_cols, ctx.out_cols, ctx.raw_row.get(), ctx.cur_pixel8, ctx.cur_out_row,
                       map);
    vm::set_g4_globals(ctx.first_col, ctx.win_cols, ctx.out_cols, ctx.raw_row.get(), ctx.cur_pixel8, ctx.cur_out_row,
                       map);
  }
}

void unpack_point8(ImageContext& ctx) { ctx.cur_pixel8 = ctx.raw_row.get(); }

void unpack_bits(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* in = ctx.raw_row.get() + ctx.first_col_byte;
  for (int i = 0; i < ctx.win_cols; ++i) {
    const int bit = ctx.first_col_bit + i;
    ctx.cur_pixel8[i] = (in[bit / 8] >> (7 - bit % 8)) & 1;
  }
}

void unpack_bits_window(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* in = ctx.raw_row.get();
  for (int i = 0; i < ctx.win_cols; ++i) {
    const int bit = ctx.first_col_bit + i;
    ctx.cur_pixel8[i] = (in[bit / 8] >> (7 - bit % 8)) & 1;
  }
}

void nibbles_low_first(const ImageContext& ctx, const unsigned char* in, unsigned char* out) {
  int k = 0;
  for (int i = 0; i < ctx.win_row_bytes; ++i) {
    const unsigned char b = in[i];
    const bool first = i == 0, last = i == ctx.win_row_bytes - 1;
    if (first && ctx.first_col_bit) {
      out[k++] = b >> 4;
    } else if (last && !ctx.last_col_bit) {
      out[k++] = b & 15;
    } else {
      out[k++] = b & 15;
      out[k++] = b >> 4;
    }
  }
}

void unpack_nibbles_lo(ImageContext& ctx) {
  if (ctx.cur_pixel8) nibbles_low_first(ctx, ctx.raw_row.get(), ctx.cur_pixel8);
}

void unpack_be16(ImageContext& ctx) {
  ctx.cur_pixel16 = reinterpret_cast<std::uint16_t*>(ctx.raw_row.get());
  if (!machine_big())
    for (int i = 0; i < ctx.cols && std::size_t(i) * 2 + 2 <= ctx.raw_row_bytes; ++i)
      ctx.cur_pixel16[i] = swap16(ctx.cur_pixel16[i]);
}

void unpack_be32(ImageContext& ctx) {
  ctx.cur_pixel32 = reinterpret_cast<std::uint32_t*>(ctx.raw_row.get());
  if (!machine_big())
    for (int i = 0; i < ctx.cols && std::size_t(i) * 4 + 4 <= ctx.raw_row_bytes; ++i)
      ctx.cur_pixel32[i] = swap32(ctx.cur_pixel32[i]);
}

void unpack_swap16(ImageContext& ctx) {
  ctx.cur_pixel16 = reinterpret_cast<std::uint16_t*>(ctx.raw_row.get());
  if (ctx.byte_order != 18761)
    for (int i = 0; i < ctx.win_cols; ++i) ctx.cur_pixel16[i] = swap16(ctx.cur_pixel16[i]);
}

void unpack_swap32(ImageContext& ctx) {
  ctx.cur_pixel32 = reinterpret_cast<std::uint32_t*>(ctx.raw_row.get());
  if (ctx.byte_order != 18761)
    for (int i = 0; i < ctx.win_cols; ++i) ctx.cur_pixel32[i] = swap32(ctx.cur_pixel32[i]);
}

void unpack_pack_rgb24(ImageContext& ctx) {
  if (!ctx.cur_pixel32) return;
  const unsigned char* p = ctx.raw_row.get();
  for (int i = 0; i < ctx.win_cols; ++i, p += 3)
    ctx.cur_pixel32[i] = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

void unpack_split_rgb24(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* p = ctx.raw_row.get();
  for (int i = 0; i < ctx.win_cols; ++i, p += 3) {
    ctx.cur_pixel8[i] = p[2];
    ctx.cur_pixel8[i + ctx.cols] = p[1];
    ctx.cur_pixel8[i + 2 * ctx.cols] = p[0];
  }
}

void unpack_split_rgb32(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* p = ctx.raw_row.get();
  for (int i = 0; i < ctx.win_cols; ++i, p += 4) {
    ctx.cur_pixel8[i] = p[3];
    ctx.cur_pixel8[i + ctx.cols] = p[2];
    ctx.cur_pixel8[i + 2 * ctx.cols] = p[1];
  }
}

void unpack_rgb8(ImageContext& ctx) {
  unsigned char* p = ctx.raw_row.get() + ctx.first_col_byte;
  ctx.cur_band8[0] = p + ctx.red_offset;
  ctx.cur_band8[1] = p + ctx.green_offset;
  ctx.cur_band8[2] = p + ctx.blue_offset;
}

int file_read_row_window(ImageContext& ctx, int row) {
  return read_span(ctx, std::int64_t(row) * ctx.row_bytes + ctx.first_col_byte, ctx.win_row_bytes);
}

int file_read_row_rgb24(ImageContext& ctx, int row) {
  return read_span(ctx, std::int64_t(row) * ctx.row_bytes + 3 * std::int64_t(ctx.first_col),
                   3 * std::int64_t(ctx.win_cols));
}

int file_read_row_rgb32(ImageContext& ctx, int row) {
  return read_span(ctx, std::int64_t(row) * ctx.row_bytes + 4 * std::int64_t(ctx.first_col),
                   4 * std::int64_t(ctx.win_cols));
}

int file_read_row_band(ImageContext& ctx, int row) {
  return read_span(ctx, std::int64_t(row) * ctx.row_bytes + ctx.band_offset + ctx.first_col_byte, ctx.win_row_bytes);
}

int file_read_row_full(ImageContext& ctx, int row) {
  return read_span(ctx, std::int64_t(row) * ctx.row_bytes, ctx.row_bytes);
}

int rle_skip_to(ImageContext& ctx, std::int64_t p) {
  if (!ctx.file) return -1;
  unsigned char v = 0;
  std::int64_t c = 0;
  bool ended = false;
  while (ctx.fetch_position < p) {
    rle_item(ctx, v, c, ended);
    if (ended) return -1;
    ctx.fetch_position += c;
    ctx.carry_byte = v;
  }
  return 0;
}

int rle_decode_span(ImageContext& ctx, std::int64_t s, std::int64_t n, unsigned char* out) {
  if (!ctx.file || n < 0) return -1;
  if (rle_skip_to(ctx, s) != 0) return -1;
  unsigned char v = 0;
  std::int64_t c = 0;
  // Bytes of the last run that lie at or past s (the run ended at the fetch
  // position and may have covered part of the span).
  std::int64_t filled = 0;
  bool ended = false;
  if (ctx.fetch_position > s) {
    filled = ctx.fetch_position - s < n ? ctx.fetch_position - s : n;
    std::memset(out, ctx.carry_byte, std::size_t(filled));
  }
  while (filled < n) {
    rle_item(ctx, v, c, ended);
    if (ended) return -1;
    const std::int64_t take = c < n - filled ? c : n - filled;
    std::memset(out + filled, v, std::size_t(take));
    filled += take;
    ctx.fetch_position += c;
    ctx.carry_byte = v;
  }
  return 0;
}

namespace {

int rle_read_span(ImageContext& ctx, std::int64_t s, std::int64_t n) {
  if (!ctx.raw_row || n < 0 || std::size_t(n) > ctx.raw_row_bytes) return -1;
  if (rle_decode_span(ctx, s, n, ctx.raw_row.get()) != 0) return -1;
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

}  // namespace

int rle_read_row(ImageContext& ctx, int row) {
  return rle_read_span(ctx, std::int64_t(row) * ctx.row_bytes + ctx.first_col_byte, ctx.win_row_bytes);
}

int rle_read_row_rgb24(ImageContext& ctx, int row) {
  return rle_read_span(ctx, std::int64_t(row) * ctx.row_bytes + 3 * std::int64_t(ctx.first_col),
                       3 * std::int64_t(ctx.win_cols));
}

int rle_read_row_rgb32(ImageContext& ctx, int row) {
  return rle_read_span(ctx, std::int64_t(row) * ctx.row_bytes + 4 * std::int64_t(ctx.first_col),
                       4 * std::int64_t(ctx.win_cols));
}

}  // namespace vp
