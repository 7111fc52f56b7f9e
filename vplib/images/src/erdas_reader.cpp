// The ERDAS 7 reader (image type 3): ".lan" images of several bands stored
// by line and ".gis" images of one band of classes, with the colours of a
// GIS image from its trailer file (".trl") and the stretch of a LAN band
// from its statistics file (".sta").
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "reader_messages.hpp"
#include "vplib/images.hpp"
#include "voklib/adrg.hpp"

namespace vp {
namespace {

// The header of the last ERDAS file opened.
struct ErdasState {
  vok::ErdasHeader header{};
  bool present = false;
} g_erdas;

std::uint16_t swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }

bool trailer_mark(const char (&mark)[8]) {
  return std::strncmp(mark, "TRAILER", 7) == 0 || std::strncmp(mark, "TRAIL74", 7) == 0;
}

// Reads the header (the file then stands at the image data) and takes the
// description; -1 when the header is short, not ERDAS or gives no image.
int read_header(ImageContext& ctx) {
  vok::ErdasHeader& h = g_erdas.header;
  if (std::fread(h.bytes, 1, 128, ctx.file) != 128) return -1;
  ctx.byte_order = vok::erdas_header_to_machine(h);
  if (ctx.byte_order < 0) return -1;
  g_erdas.present = true;
  const double rows = h.rows(), cols = h.columns();
  if (!(rows >= 1 && rows < 2147483647.0) || !(cols >= 1 && cols < 2147483647.0)) return -1;
  ctx.rows = static_cast<int>(rows);
  ctx.cols = static_cast<int>(cols);
  ctx.bands = h.bands();
  return ctx.bands >= 1 ? 0 : -1;
}

// The band row length by pack type, or -1 after the message.
std::int64_t band_row(ImageContext& ctx) {
  switch (g_erdas.header.pack_type()) {
    case 0: ctx.bits = 8; return ctx.cols;
    case 1: ctx.bits = 4; return (std::int64_t{ctx.cols} + 1) / 2;
    case 2: ctx.bits = 16; return 2 * std::int64_t{ctx.cols};
    default: inform_line("Erdas %d-Bit data not supported", g_erdas.header.pack_type()); return -1;
  }
}

// The stored row and its buffer; a row longer than the file is refused.
int alloc_row(ImageContext& ctx, std::int64_t b) {
  struct stat st {};
  const std::int64_t size = ::fstat(::fileno(ctx.file), &st) == 0 ? std::int64_t(st.st_size) : 0;
  if (b > size || ctx.bands > size / b) return -1;
  ctx.row_bytes = std::int64_t{ctx.bands} * b;
  ctx.raw_row = vok::img_calloc_words(std::size_t(ctx.row_bytes));
  ctx.raw_row_bytes = std::size_t(ctx.row_bytes);
  return ctx.raw_row ? 0 : -1;
}

// The statistics stretch of band k (from 1) in the open ".sta" stream.
bool band_stretch(std::FILE* sta, int k, const ImageContext& ctx, std::int64_t& low, std::int64_t& high, float& scale) {
  char mark[8] = {};
  unsigned char record[28];
  if (k < 1 || ::fseeko(sta, std::int64_t{k - 1} * 1152, SEEK_SET) != 0 ||
      std::fread(record, 1, sizeof record, sta) != sizeof record)
    return false;
  std::memcpy(mark, record, 7);
  if (!trailer_mark(mark)) return false;
  // Little-endian in "TRAIL74" records and beside little-endian images.
  const bool little = std::strncmp(mark, "TRAIL74", 7) == 0 || ctx.byte_order == 18761;
  auto real = [&](int at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(record[at + (little ? i : 3 - i)]) << (8 * i);
    float f;
    std::memcpy(&f, &v, 4);
    return double(f);
  };
  const double a = real(12), b = real(24), top = double((std::int64_t{1} << ctx.bits) - 1);
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  low = std::int64_t(std::trunc(std::clamp(a - 2 * b, 0.0, top)));
  high = std::int64_t(std::trunc(std::clamp(a + 2 * b, 0.0, top)));
  scale = high - low > 0 ? float(256.0 / double(high - low)) : 256.0f;
  return true;
}

}  // namespace

int erdas_file_kind(const char* path) {
  const std::size_t n = path ? std::strlen(path) : 0;
  if (n < 4) return 2;
  const char* e = path + n - 4;
  if (!std::strcmp(e, ".gis") || !std::strcmp(e, ".GIS")) return 0;
  if (!std::strcmp(e, ".lan") || !std::strcmp(e, ".LAN")) return 1;
  return 2;
}

void erdas_side_file_name(int kind, const char* path, std::string& name_out) {
  if (kind == 2 || !path || std::strlen(path) < 4) return;
  const std::string stem(path, std::strlen(path) - 4);
  name_out = stem + (kind == 0 ? ".trl" : ".sta");
  if (!vok::img_file_exists(name_out)) name_out = stem + (kind == 0 ? ".TRL" : ".STA");
}

void unpack_record16(ImageContext& ctx) {
  ctx.cur_pixel16 = reinterpret_cast<std::uint16_t*>(ctx.raw_row.get());
  if (ctx.byte_order != 18761)
    for (std::int64_t i = 0; i < std::int64_t{ctx.cols} * ctx.bands; ++i)
      ctx.cur_pixel16[i] = swap16(ctx.cur_pixel16[i]);
}

void unpack_record32(ImageContext& ctx) {
  ctx.cur_pixel32 = reinterpret_cast<std::uint32_t*>(ctx.raw_row.get());
  if (ctx.byte_order == 18761 || !ctx.cur_pixel32) return;
  const std::int64_t n = std::int64_t{ctx.cols} * ctx.bands;
  for (std::int64_t i = 0; i < n && std::size_t(i + 1) * 4 <= ctx.raw_row_bytes; ++i) {
    const std::uint32_t v = ctx.cur_pixel32[i];
    ctx.cur_pixel32[i] = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
  }
}

void unpack_rgb_nibbles_lo(ImageContext& ctx) {
  const int offsets[3] = {ctx.red_offset, ctx.green_offset, ctx.blue_offset};
  for (std::size_t k = 0; k < 3; ++k)
    if (ctx.cur_band8[k]) nibbles_low_first(ctx, ctx.raw_row.get() + offsets[k] + ctx.first_col_byte, ctx.cur_band8[k]);
}

int erdas_read_row_nibbles(ImageContext& ctx, int row) {
  if (!ctx.file || !ctx.cur_pixel8 || row < 0 || ctx.win_cols <= 0) return -1;
  // Rows of an odd number of columns are padded to a whole byte.
  const std::int64_t even = (std::int64_t{ctx.cols} + 1) / 2 * 2;
  const std::int64_t first = std::int64_t{row} * even + ctx.first_col;
  const std::int64_t n = (first % 2 + ctx.win_cols + 1) / 2;
  if (std::size_t(n) > ctx.raw_row_bytes) return -1;
  if (::fseeko(ctx.file, 128 + first / 2, SEEK_SET) != 0 ||
      std::fread(ctx.raw_row.get(), 1, std::size_t(n), ctx.file) != std::size_t(n))
    return -1;
  const unsigned char* in = ctx.raw_row.get();
  for (int i = 0; i < ctx.win_cols; ++i) {
    const std::int64_t at = first % 2 + i;
    ctx.cur_pixel8[i] = at % 2 ? in[at / 2] >> 4 : in[at / 2] & 15;
  }
  return 0;
}

int erdas_open(ImageContext& ctx, const char* path, int band, int /*kind*/) {
  ctx.type = 3;
  const int file_kind = erdas_file_kind(path);
  if (file_kind == 2) {
    inform_line("Unknown Erdas File Type");
    return -1;
  }
  ctx.file = std::fopen(path, "rb");
  if (!ctx.file) return -1;
  const bool whole = band == 0;
  if (whole) band = 1;
  if (band < 0 || read_header(ctx) != 0) return -1;
  if (ctx.bands < band) {
    if (file_kind == 0) {
      vok::img_report("An ERDAS GIS image has only 1 band\n");
      band = 1;
    } else {
      inform_line("Invalid band number, %s has %d band(s)", path, ctx.bands);
      return -1;
    }
  }
  const std::int64_t b = band_row(ctx);
  if (b < 0) return -1;
  static const UnpackRow kWhole[3] = {unpack_point8, unpack_nibbles_lo, unpack_record16};
  static const UnpackRow kBand[3] = {unpack_point8, unpack_nibbles_lo, unpack_swap16};
  const int pack = g_erdas.header.pack_type();
  ctx.read_row = whole ? file_read_row_full : file_read_row_band;
  ctx.unpack_row = whole ? kWhole[pack] : kBand[pack];
  if (alloc_row(ctx, b) != 0) return -1;
  ctx.band_offset = static_cast<std::int32_t>((band - 1) * b);
  if (ctx.bits == 4 && ctx.bands == 1) {
    ctx.read_row = erdas_read_row_nibbles;
    ctx.unpack_row = nullptr;
  }
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  std::string side;
  erdas_side_file_name(file_kind, path, side);
  std::FILE* f = std::fopen(side.c_str(), "rb");
  if (!f) return 1;
  if (file_kind == 0) {
    // The trailer: a 128-byte record, then the green, red and blue tables.
    char mark[8] = {};
    if (std::fread(mark, 1, 7, f) == 7 && trailer_mark(mark)) {
      ctx.cmap.count = 256;
      ctx.cmap.red = vok::img_calloc(256, 1);
      ctx.cmap.green = vok::img_calloc(256, 1);
      ctx.cmap.blue = vok::img_calloc(256, 1);
      if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) {
        std::fclose(f);
        return -1;
      }
      std::fseek(f, 128, SEEK_SET);
      for (unsigned char* map : {ctx.cmap.green.get(), ctx.cmap.red.get(), ctx.cmap.blue.get()})
        if (std::fread(map, 1, 256, f) != 256) ctx.cmap.count = 0;
    }
  } else {
    band_stretch(f, band, ctx, ctx.cmap.stretch_min, ctx.cmap.stretch_max, ctx.cmap.stretch_scale);
  }
  std::fclose(f);
  return 1;
}

int erdas_open_rgb(ImageContext& ctx, const char* path, int red, int green, int blue, int /*kind*/) {
  ctx.type = 3;
  const int file_kind = erdas_file_kind(path);
  if (file_kind == 2) return -1;
  ctx.file = std::fopen(path, "rb");
  if (!ctx.file || file_kind == 0) return -1;
  if (read_header(ctx) != 0) return -1;
  for (int k : {red, green, blue})
    if (k < 1 || k > ctx.bands) return -1;
  const std::int64_t b = band_row(ctx);
  if (b < 0) return -1;
  static const UnpackRow kRgb[3] = {unpack_rgb8, unpack_rgb_nibbles_lo, unpack_rgb16};
  ctx.unpack_row = kRgb[g_erdas.header.pack_type()];
  if (alloc_row(ctx, b) != 0) return -1;
  ctx.red_offset = static_cast<std::int32_t>((red - 1) * b);
  ctx.green_offset = static_cast<std::int32_t>((green - 1) * b);
  ctx.blue_offset = static_cast<std::int32_t>((blue - 1) * b);
  ctx.read_row = file_read_row_full;
  ctx.cmap.count = 0;
  ctx.cmap.band_scale = {0, 0, 0};
  std::string side;
  erdas_side_file_name(file_kind, path, side);
  std::FILE* f = std::fopen(side.c_str(), "rb");
  if (!f) return 1;
  const int slots[3] = {red, green, blue};
  for (std::size_t s = 0; s < 3; ++s)
    band_stretch(f, slots[s], ctx, ctx.cmap.band_min[s], ctx.cmap.band_max[s], ctx.cmap.band_scale[s]);
  std::fclose(f);
  return 1;
}

void erdas_clear_header() { g_erdas.present = false; }

int erdas_get_header(const ImageContext& ctx, vok::ErdasHeader& header_out, ColourMap* cmap_out) {
  if (!g_erdas.present) return -1;
  header_out = g_erdas.header;
  if (cmap_out && cmap_copy(ctx.cmap, *cmap_out) == -1) return -1;
  return 0;
}

}  // namespace vp
