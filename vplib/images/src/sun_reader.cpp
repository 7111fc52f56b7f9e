// The Sun raster reader (image type 2): a 32-byte header of eight
// big-endian words, an optional colour map of equal red, green and blue
// parts, then rows of 1, 8, 16, 24 or 32 bits padded to 16 bits, stored as
// they are (types 0 and 1) or byte-encoded (type 2).
#include <sys/stat.h>

#include <algorithm>

#include "reader_messages.hpp"
#include "vmbase/byteorder.hpp"
#include "vplib/images.hpp"

namespace vp {

namespace {

// The header of the last Sun raster opened.
struct SunState {
  vok::SunHeader header{};
  bool present = false;
} g_sun;

std::int64_t file_size(std::FILE* f) {
  struct stat st {};
  return ::fstat(::fileno(f), &st) == 0 ? std::int64_t(st.st_size) : 0;
}

}  // namespace

int sun_open(ImageContext& ctx, const char* path, int kind) {
  ctx.type = 2;
  ctx.file = path ? std::fopen(path, "rb") : nullptr;
  if (!ctx.file) return -1;
  std::int32_t words[8];
  if (std::fread(words, 4, 8, ctx.file) != 8) return -1;
  g_sun.present = true;
  vm::SWI4BN(words, 8);
  vok::SunHeader& h = g_sun.header;
  h = {words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]};
  ctx.rows = h.height;
  ctx.cols = h.width;
  ctx.bits = h.depth;
  switch (h.depth) {
    case 1: ctx.unpack_row = unpack_bits_window; break;
    case 8: ctx.unpack_row = unpack_point8; break;
    case 16: ctx.unpack_row = unpack_be16; break;
    case 24: ctx.unpack_row = unpack_pack_rgb24; break;
    case 32: ctx.unpack_row = unpack_be32; break;
    default: inform_line("SUNRASTER %d-Bit data not supported", h.depth); return -1;
  }
  // Sizes that are no image, and rows longer than any file holds, are
  // refused before anything is allocated.
  if (h.width <= 0 || h.height <= 0 || h.maplength < 0) return -1;
  const std::int64_t row_bytes = ((std::int64_t{h.width} * h.depth + 15) >> 3) & ~std::int64_t{1};
  // One row must fit the file: stored as it is, or byte-encoded, where three
  // bytes stand for at most 256.
  const std::int64_t data = file_size(ctx.file) - 32 - std::max(h.maplength, 0);
  if (data <= 0 || row_bytes > (h.type == 2 ? data * 86 : data)) return -1;
  ctx.row_bytes = row_bytes;
  ctx.raw_row = vok::img_calloc_words(std::size_t(row_bytes));
  if (!ctx.raw_row) return -1;
  ctx.raw_row_bytes = std::size_t(row_bytes);
  ReadRow fetch = nullptr;
  switch (h.type) {
    case 0:
      ctx.data_length = row_bytes * h.height;
      fetch = file_read_row_window;
      break;
    case 1:
      ctx.data_length = h.length;
      fetch = file_read_row_window;
      break;
    case 2:
      ctx.data_length = h.length;
      fetch = rle_read_row;
      break;
    default:  // no rows this reader knows how to fetch: refused, as a raw map is
      return -1;
  }
  ctx.read_row = fetch;
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  if (h.maptype == 2) return -1;
  if (h.maptype == 1) {
    const int n = h.maplength / 3;
    ctx.cmap.count = n;
    ctx.cmap.red = vok::img_calloc(std::size_t(n > 0 ? n : 1), 1);
    ctx.cmap.green = vok::img_calloc(std::size_t(n > 0 ? n : 1), 1);
    ctx.cmap.blue = vok::img_calloc(std::size_t(n > 0 ? n : 1), 1);
    if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) return -1;
    if (std::fread(ctx.cmap.red.get(), 1, std::size_t(n), ctx.file) != std::size_t(n) ||
        std::fread(ctx.cmap.green.get(), 1, std::size_t(n), ctx.file) != std::size_t(n) ||
        std::fread(ctx.cmap.blue.get(), 1, std::size_t(n), ctx.file) != std::size_t(n))
      return -1;
  }
  // The rows follow the whole colour map.
  if (std::fseek(ctx.file, 32 + long{h.maplength}, SEEK_SET) != 0) return -1;
  if (kind != 0) return 1;
  if (h.depth == 24 || h.depth == 32) {
    const bool wide = h.depth == 32;
    ctx.unpack_row = wide ? unpack_split_rgb32 : unpack_split_rgb24;
    if (h.type == 2) ctx.read_row = wide ? rle_read_row_rgb32 : rle_read_row_rgb24;
    else ctx.read_row = wide ? file_read_row_rgb32 : file_read_row_rgb24;
    ctx.bits = 8;
    ctx.bands = 3;
  }
  return 1;
}

int sun_get_header(const ImageContext& ctx, vok::SunHeader& header_out, ColourMap* cmap_out) {
  if (!g_sun.present) return -1;
  header_out = g_sun.header;
  if (cmap_out && cmap_copy(ctx.cmap, *cmap_out) == -1) return -1;
  return 0;
}

void sun_clear_header() { g_sun.present = false; }

}  // namespace vp
