// The SVF reader (image type 5): 16-bit grids read through the grid
// library's handles: two big-endian 16-bit values, rows then columns, then
// the rows of big-endian 16-bit cells, read in order. For display the cells
// are taken modulo 16 and shown in sixteen fixed colours.
#include <cstring>

#include "vmgridio/image_headers.hpp"
#include "vplib/images.hpp"

namespace vp {

namespace {

struct SvfState {
  std::int16_t header[2] = {0, 0};
  bool present = false;
} g_svf;

std::int16_t be16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] << 8 | p[1]); }

// Reads one row of cells into svf_buffer in machine order.
int read_cells(ImageContext& ctx) {
  auto* cells = reinterpret_cast<std::int16_t*>(ctx.svf_buffer.get());
  if (!cells) return -1;
  const int bytes = 2 * ctx.cols;
  if (vm::greadC(ctx.handle, cells, std::size_t(bytes)) != bytes) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(cells);
  for (int i = 0; i < ctx.cols; ++i) {
    const unsigned char b[2] = {p[2 * i], p[2 * i + 1]};
    cells[i] = be16(b);
  }
  return 0;
}

constexpr unsigned char kColours[16][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
                                           {0, 0, 255},   {0, 255, 255},   {255, 0, 255},   {255, 255, 0},
                                           {255, 76, 0},  {51, 255, 0},    {178, 255, 0},   {76, 0, 255},
                                           {178, 0, 255}, {255, 0, 127},   {102, 102, 102}, {153, 153, 153}};

}  // namespace

int svf_open(ImageContext& ctx, const char* path, int kind) {
  ctx.type = 5;
  ctx.handle = vm::gopenC(path);
  if (ctx.handle < 0) return -1;
  unsigned char b[4];
  if (vm::greadC(ctx.handle, b, 4) != 4) return -1;
  g_svf.header[0] = be16(b);
  g_svf.header[1] = be16(b + 2);
  g_svf.present = true;
  ctx.rows = g_svf.header[0];
  ctx.cols = g_svf.header[1];
  if (ctx.rows <= 0 || ctx.cols <= 0) return -1;
  ctx.bits = 16;
  ctx.row_bytes = 2 * std::int64_t{ctx.cols};
  ctx.svf_buffer = vok::img_calloc_words(std::size_t(ctx.row_bytes));
  if (!ctx.svf_buffer) return -1;
  ctx.read_row = svf_read_row;
  ctx.unpack_row = kind == 0 ? unpack_svf16 : unpack_svf4;
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  if (kind == 0) return 1;
  ctx.cmap.count = 16;
  ctx.cmap.red = vok::img_calloc(16, 1);
  ctx.cmap.green = vok::img_calloc(16, 1);
  ctx.cmap.blue = vok::img_calloc(16, 1);
  if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) return -1;
  for (int i = 0; i < 16; ++i) {
    ctx.cmap.red[i] = kColours[i][0];
    ctx.cmap.green[i] = kColours[i][1];
    ctx.cmap.blue[i] = kColours[i][2];
  }
  return 1;
}

int svf_read_row(ImageContext& ctx, int row) {
  if (row < ctx.rows_delivered || row >= ctx.rows) return -1;
  while (ctx.rows_delivered < row) {
    if (vm::gskipC(ctx.handle, 2 * std::size_t(ctx.cols)) != 0) return -1;
    ++ctx.rows_delivered;
  }
  if (read_cells(ctx) != 0) return -1;
  ++ctx.rows_delivered;
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

void unpack_svf16(ImageContext& ctx) {
  ctx.cur_pixel16 = reinterpret_cast<std::uint16_t*>(ctx.svf_buffer.get()) + ctx.first_col;
}

void unpack_svf4(ImageContext& ctx) {
  if (!ctx.cur_pixel16) return;
  const auto* cells = reinterpret_cast<const std::uint16_t*>(ctx.svf_buffer.get()) + ctx.first_col;
  for (int i = 0; i < ctx.win_cols; ++i) ctx.cur_pixel16[i] = cells[i] & 15;
}

int svf_get_header(const ImageContext& ctx, std::uint32_t& word_out, ColourMap* cmap_out) {
  if (!g_svf.present) return -1;
  std::memcpy(&word_out, g_svf.header, 4);
  if (cmap_out && cmap_copy(ctx.cmap, *cmap_out) == -1) return -1;
  return 0;
}

void svf_clear_header() { g_svf.present = false; }

}  // namespace vp
