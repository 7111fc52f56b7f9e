// The BMP reader (image type 14): uncompressed Windows bitmaps of 1, 4, 8
// and 24 bits, one band or three bands shown as red, green and blue. Each
// stored row is padded to 4 bytes; rows are stored bottom-up unless the
// height is negative. Only the bytes of the display window are read.
#include <sys/stat.h>

#include <array>
#include <cstdio>

#include "reader_messages.hpp"
#include "vplib/images.hpp"
#include "voklib/bmp.hpp"

namespace vp {
namespace {

// One BMP image is read at a time: its header and the window arithmetic.
struct BmpState {
  vok::BmpHeader header;
  // bmp_get_header answers -1 while this is false. The two open functions set it as their last
  // step, and bmp_clear_header drops it without touching the stored header.
  bool loaded = false;
  std::int64_t data_offset = 0;
  // Both are counted in bytes within one stored row. They are set by bmp_seek_start and used by
  // bmp_read_row for each row of the window.
  std::int64_t read_length = 0, window_start = 0;
  int last_row = -1;
} g_bmp;

// Opens the file and copies the header's sizes into the context without judging them; row_size
// does that. Failures after the fopen leave ctx.file open, and it is bmp_close that closes it.
int begin(ImageContext& ctx, const char* path) {
  ctx.file = path ? std::fopen(path, "rb") : nullptr;
  if (!ctx.file) return -1;
  ctx.type = 14;
  vok::BmpHeader& h = g_bmp.header;
  if (vok::bmp_read_header(ctx.file, vok::kBmpLittleEndian, h) != 0) return -1;
  ctx.byte_order = vok::kBmpLittleEndian;
  ctx.data_length = h.file_size;
  ctx.band_gap = 0;
  ctx.bits = h.bits;
  ctx.rows = h.height;
  ctx.cols = h.width;
  ctx.bands = h.planes;
  ctx.second_row.reset();
  return 0;
}

// The stored row size; the open is refused when the sizes are not those of
// an image or one row is more than the file holds.
int row_size(ImageContext& ctx, const char* path) {
  struct stat st {};
  const std::int64_t file_size = ::fstat(::fileno(ctx.file), &st) == 0 ? std::int64_t(st.st_size) : 0;
  if (ctx.cols <= 0 || ctx.rows <= 0 || ctx.bands <= 0 || ctx.bits <= 0) {
    inform_line("BMP file %s has no image of %d x %d", path, ctx.cols, ctx.rows);
    return -1;
  }
  // Bits are rounded up to whole bytes, then to a multiple of 4. Five columns of 8 bits in 3 bands
  // give 15 bytes and a stored row of 16; ten 1-bit columns give 2 bytes and a row of 4. The
  // 64-bit first factor keeps the product from being formed in int.
  const std::int64_t bytes = (std::int64_t{ctx.bits} * ctx.cols * ctx.bands + 7) / 8;
  ctx.row_bytes = (bytes + 3) / 4 * 4;
  if (ctx.row_bytes > file_size) {
    inform_line("BMP file %s is shorter than one row", path);
    return -1;
  }
  // The buffer takes a whole padded row although only the window's bytes are read, so any window
  // inside the row fits.
  ctx.raw_row = vok::img_calloc_words(std::size_t(ctx.row_bytes));
  ctx.raw_row_bytes = std::size_t(ctx.row_bytes);
  return ctx.raw_row ? 0 : -1;
}

// The first byte of column c in a stored row.
std::int64_t column_byte(const ImageContext& ctx, std::int64_t c) {
  switch (ctx.bits) {
    case 1: return c / 8;
    case 4: return c / 2;
    default: return c * ctx.bands;
  }
}

}  // namespace

// Turns the window into a byte range for bmp_read_row, so it must run after first_col and win_cols
// are set and again whenever they change. It does not move the file, since each row read seeks by
// absolute position.
void bmp_seek_start(ImageContext& ctx) {
  const std::int64_t c = ctx.first_col, w = ctx.win_cols;
  g_bmp.window_start = column_byte(ctx, c);
  // The end is the last column's byte plus one byte below 8 bits, or plus one whole pixel
  // otherwise. For 1-bit data, first column 10 and 20 columns run from byte 1 to byte 3, so 3
  // bytes are read; an empty window reads none.
  g_bmp.read_length = w <= 0 ? 0 : column_byte(ctx, c + w - 1) + (ctx.bits < 8 ? 1 : ctx.bands) - g_bmp.window_start;
  g_bmp.last_row = -1;
}

int bmp_read_row(ImageContext& ctx, int row) {
  // The length is checked against the buffer here because the window is chosen after the open has
  // sized raw_row.
  if (!ctx.file || row < 0 || row >= ctx.rows || g_bmp.read_length < 0 ||
      std::size_t(g_bmp.read_length) > ctx.raw_row_bytes)
    return -1;
  // Row 0 is the last stored row, unless the rows are stored top first.
  const std::int64_t stored = g_bmp.header.top_down ? row : std::int64_t{ctx.rows} - 1 - row;
  // The window's first byte lands at raw_row[0], so the unpackers count from the window and not
  // from column 0. With 100 rows stored bottom-up, row 0 is taken from stored row 99.
  const std::int64_t at = g_bmp.data_offset + stored * ctx.row_bytes + g_bmp.window_start;
  if (::fseeko(ctx.file, at, SEEK_SET) != 0 ||
      std::fread(ctx.raw_row.get(), 1, std::size_t(g_bmp.read_length), ctx.file) != std::size_t(g_bmp.read_length))
    return -1;
  g_bmp.last_row = row;
  // Unpacking runs only after a complete read; a short read has returned -1 above and leaves the
  // output row untouched.
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

// Spreads packed bits to one byte per pixel, each 0 or 1. The buffer begins at the byte holding
// first_col, so only the remainder by 8 is skipped: from column 10 the first pixel is bit 2 of
// byte 0, counted from the high end.
void bmp_bits(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* in = ctx.raw_row.get();
  const int skip = ctx.first_col % 8;
  for (int x = 0; x < ctx.win_cols; ++x) {
    const int bit = skip + x;
    ctx.cur_pixel8[x] = (in[bit / 8] >> (7 - bit % 8)) & 1;
  }
}

// The same for two pixels to a byte, the left one in the high half. An odd first_col starts in the
// low half of byte 0.
void bmp_nibbles(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* in = ctx.raw_row.get();
  const int skip = ctx.first_col % 2;
  for (int x = 0; x < ctx.win_cols; ++x) {
    const int n = skip + x;
    ctx.cur_pixel8[x] = n % 2 ? in[n / 2] & 15 : in[n / 2] >> 4;
  }
}

// Takes one sample out of each 3-byte pixel; band_offset, set at the open, says which of the
// three.
void bmp_pick_band(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* p = ctx.raw_row.get() + ctx.band_offset;
  for (int x = 0; x < ctx.win_cols; ++x) ctx.cur_pixel8[x] = p[3 * x];
}

void bmp_split_rgb(ImageContext& ctx) {
  if (!ctx.cur_pixel8) return;
  const unsigned char* p = ctx.raw_row.get();
  // The planes lie a full image width apart, not a window width, so a narrower window leaves a gap
  // after each plane's pixels. Red goes to the first plane and blue, stored first, to the last.
  const std::size_t plane = std::size_t(ctx.cols);
  for (std::size_t x = 0; x < std::size_t(ctx.win_cols); ++x, p += 3) {
    ctx.cur_pixel8[x] = p[2];
    ctx.cur_pixel8[plane + x] = p[1];
    ctx.cur_pixel8[2 * plane + x] = p[0];
  }
}

void bmp_rgb(ImageContext& ctx) {
  const int offsets[3] = {ctx.red_offset, ctx.green_offset, ctx.blue_offset};
  for (std::size_t k = 0; k < 3; ++k) {
    unsigned char* out = ctx.cur_band8[k];
    // A band without an output row is skipped and the others are still filled.
    if (!out) continue;
    const unsigned char* p = ctx.raw_row.get() + offsets[k];
    for (int x = 0; x < ctx.win_cols; ++x) out[x] = p[3 * x];
  }
}

int bmp_open_image(ImageContext& ctx, const char* path, int band, int kind) {
  if (begin(ctx, path) != 0) return -1;
  const vok::BmpHeader& h = g_bmp.header;
  if (band > ctx.bands) {
    inform_line("Invalid band number, %s has %d band(s)", path, ctx.bands);
    return -1;
  }
  if (row_size(ctx, path) != 0) return -1;
  // Every unpacker expects rows of fixed length at computed offsets, which run-length data does
  // not have.
  if (h.compression == 1) {
    vm::informC("BMP files with an 8-Bit RLE compression is not supported");
    return -1;
  }
  if (h.compression == 2) {
    vm::informC("BMP files with an 4-Bit RLE compression is not supported");
    return -1;
  }
  if (h.compression != 0) {
    inform_whole("BMP Unknown compression %d", static_cast<int>(h.compression));
    return -1;
  }
  ctx.read_row = bmp_read_row;
  ctx.band_offset = 0;
  if (ctx.bits == 1) {
    ctx.unpack_row = bmp_bits;
  } else if (ctx.bits == 4) {
    ctx.unpack_row = bmp_nibbles;
  } else if (ctx.bits == 8 && ctx.bands == 3) {
    if (kind == 0 && band == 0) {
      ctx.unpack_row = bmp_split_rgb;
    } else {
      // Pixels are stored blue, green, red.
      ctx.unpack_row = bmp_pick_band;
      // Band 0 (shown through a colour map) takes the red band.
      ctx.band_offset = band < 1 ? 2 : 3 - band;
    }
  } else if (ctx.bits == 8 && ctx.bands == 1) {
    ctx.unpack_row = unpack_point8;
  } else {
    inform_whole("BMP Depth is not supported %d", ctx.bits);
    return -1;
  }
  ctx.cmap.stretch_scale = 0;
  if (ctx.bands > 1) {
    ctx.cmap.count = 0;
  } else {
    // Zero colours used stands for the full palette of the depth, so a 4-bit image gets 16 entries
    // and an 8-bit one 256.
    const std::int64_t count = h.colours_used ? std::int64_t{h.colours_used} : std::int64_t{1} << ctx.bits;
    // The palette holds at most 256 entries.
    if (count > 256) {
      inform_line("BMP palette of %lld colours is not supported", static_cast<long long>(count));
      return -1;
    }
    std::array<unsigned char, 256 * 4> palette{};
    // The palette follows the 14-byte file header and the info header, whose size varies and is
    // therefore taken from the file.
    if (vok::bmp_read_palette(ctx.file, 14 + long(h.info_size), int(count), palette) != 0) {
      inform_line("BMP palette of %s cannot be read", path);
      return -1;
    }
    if (!grey_map(ctx.cmap, int(count))) return -1;
    // Palette entries are 4 bytes in the order blue, green, red and one unused byte. They replace
    // what grey_map put into the map.
    for (std::size_t i = 0; i < std::size_t(count); ++i) {
      ctx.cmap.red[i] = palette[4 * i + 2];
      ctx.cmap.green[i] = palette[4 * i + 1];
      ctx.cmap.blue[i] = palette[4 * i];
    }
  }
  g_bmp.data_offset = h.data_offset;
  g_bmp.loaded = true;
  return 0;
}

// Opens three chosen bands for display through bmp_rgb. Bands are numbered from 1 and may repeat.
int bmp_open_bands(ImageContext& ctx, const char* path, int red, int green, int blue) {
  if (begin(ctx, path) != 0) return -1;
  const vok::BmpHeader& h = g_bmp.header;
  if (ctx.bands <= 2) {
    inform_line("Not a BMP multi-band image, %s has %d band(s)", path, ctx.bands);
    return -1;
  }
  if (ctx.bits != 8) {
    inform_line("A BMP multi-band image, %s has to be of depth 8, not %d", path, ctx.bits);
    return -1;
  }
  for (int b : {red, green, blue})
    if (b > ctx.bands || b < 1) {
      inform_line("Invalid band number %d, %s has %d band(s)", b, path, ctx.bands);
      return -1;
    }
  if (row_size(ctx, path) != 0) return -1;
  if (h.compression != 0) {
    inform_whole("Invalied BMP multi-band images with compression %d", static_cast<int>(h.compression));
    return -1;
  }
  ctx.read_row = bmp_read_row;
  ctx.unpack_row = bmp_rgb;
  ctx.band_offset = 0;
  // Band 1 is red but is stored last in the pixel, so band 1 gives offset 2, band 2 gives 1 and
  // band 3 gives 0.
  ctx.red_offset = 3 - red;
  ctx.green_offset = 3 - green;
  ctx.blue_offset = 3 - blue;
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  ctx.cmap.band_scale = {0, 0, 0};
  g_bmp.data_offset = h.data_offset;
  g_bmp.loaded = true;
  return 0;
}

// Clearing the pointer lets a second call pass without closing the file twice.
int bmp_close(ImageContext& ctx) {
  if (ctx.file) std::fclose(ctx.file);
  ctx.file = nullptr;
  return 0;
}

int bmp_get_header(const ImageContext& ctx, vok::BmpHeader& header_out, ColourMap& cmap_out) {
  if (!g_bmp.loaded) return -1;
  // The header is handed out before the colour map is copied, so a failed copy returns -1 with
  // header_out already filled.
  header_out = g_bmp.header;
  return cmap_copy(ctx.cmap, cmap_out) == -1 ? -1 : 0;
}

void bmp_clear_header() { g_bmp.loaded = false; }

}  // namespace vp
