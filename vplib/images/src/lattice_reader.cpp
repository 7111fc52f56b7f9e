// The lattice reader (image type 6): the node values of a lattice of the
// grid library, row by row from the top, scaled from the lattice's range to
// 12 bits (values as stored) or 8 bits (display, with a grey ramp). Rows
// are read in order.
#include <cmath>
#include <cstring>

#include "vmgridio/image_headers.hpp"
#include "vplib/images.hpp"

namespace vp {

namespace {

// The header record of the last lattice opened (columns, rows, four values
// of the grid library, minimum, maximum and the scale) and its flag.
struct LatticeState {
  std::int32_t columns = 0, rows = 0;
  float values[4] = {0, 0, 0, 0};
  float minimum = 0, maximum = 0, scale = 0;
  bool present = false;
} g_lat;

// The scale that spreads [minimum, maximum] over `levels`; 0 for a range of
// no width, so that every value shows as 0.
float scale_of(float levels) {
  const float width = g_lat.maximum - g_lat.minimum;
  return width > 0 && std::isfinite(width) ? levels / width : 0.0f;
}

template <std::uint32_t Mask, std::int32_t Outside>
void unpack_lattice(ImageContext& ctx) {
  if (!ctx.cur_pixel32) return;
  const auto* v = reinterpret_cast<const float*>(ctx.lattice_buffer.get()) + ctx.first_col;
  for (int i = 0; i < ctx.win_cols; ++i) {
    const float x = v[i];
    // No-data values and values outside the range (NaN compares false).
    if (!(x >= g_lat.minimum && x <= g_lat.maximum)) {
      ctx.cur_pixel32[i] = static_cast<std::uint32_t>(Outside);
      continue;
    }
    const float scaled = (x - g_lat.minimum) * g_lat.scale;
    ctx.cur_pixel32[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(scaled)) & Mask;
  }
}

}  // namespace

int lattice_open(ImageContext& ctx, const char* path, int kind) {
  ctx.type = 6;
  int channel = 0;
  if (!path || vm::latopnC(path, &channel) != 0) return -1;
  ctx.handle = channel;
  double h[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (vm::lathdrC(channel, h) != 0) return -1;
  g_lat.columns = static_cast<std::int32_t>(h[0]);
  g_lat.rows = static_cast<std::int32_t>(h[1]);
  for (int i = 0; i < 4; ++i) g_lat.values[i] = static_cast<float>(h[2 + i]);
  g_lat.minimum = static_cast<float>(h[6]);
  g_lat.maximum = static_cast<float>(h[7]);
  g_lat.present = true;
  ctx.rows = g_lat.rows;
  ctx.cols = g_lat.columns;
  if (ctx.rows <= 0 || ctx.cols <= 0) return -1;
  ctx.bits = 32;
  ctx.row_bytes = 4 * std::int64_t{ctx.cols};
  ctx.lattice_buffer = vok::img_calloc_words(std::size_t(ctx.row_bytes));
  if (!ctx.lattice_buffer) return -1;
  ctx.read_row = lattice_read_row;
  if (kind == 0) {
    ctx.unpack_row = unpack_lattice12;
    g_lat.scale = scale_of(4095.0f);
  } else {
    ctx.unpack_row = unpack_lattice8;
    g_lat.scale = scale_of(255.0f);
  }
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  if (kind == 0) return 1;
  ctx.cmap.count = 256;
  ctx.cmap.red = vok::img_calloc(256, 1);
  ctx.cmap.green = vok::img_calloc(256, 1);
  ctx.cmap.blue = vok::img_calloc(256, 1);
  if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) return -1;
  for (int i = 0; i < 256; ++i) ctx.cmap.red[i] = ctx.cmap.green[i] = ctx.cmap.blue[i] = static_cast<unsigned char>(i);
  return 1;
}

int lattice_read_row(ImageContext& ctx, int row) {
  if (row < ctx.rows_delivered || row >= ctx.rows || !ctx.lattice_buffer) return -1;
  auto* values = reinterpret_cast<float*>(ctx.lattice_buffer.get());
  // The rows before `row` are passed over: the lattice is read by row number.
  ctx.rows_delivered = row;
  if (vm::latrdC(ctx.handle, row + 1, values, ctx.cols) != 0) return -1;
  ++ctx.rows_delivered;
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

void unpack_lattice12(ImageContext& ctx) { unpack_lattice<0xFFF, -9999>(ctx); }
void unpack_lattice8(ImageContext& ctx) { unpack_lattice<0xFF, 0>(ctx); }

int lattice_get_header(const ImageContext& ctx, std::array<std::uint32_t, 9>& header_out, ColourMap* cmap_out) {
  if (!g_lat.present) return -1;
  header_out[0] = static_cast<std::uint32_t>(g_lat.columns);
  header_out[1] = static_cast<std::uint32_t>(g_lat.rows);
  const float floats[7] = {g_lat.values[0], g_lat.values[1], g_lat.values[2], g_lat.values[3],
                           g_lat.minimum,   g_lat.maximum,   g_lat.scale};
  for (int i = 0; i < 7; ++i) std::memcpy(&header_out[std::size_t(2 + i)], &floats[i], 4);
  if (cmap_out && cmap_copy(ctx.cmap, *cmap_out) == -1) return -1;
  return 0;
}

void lattice_clear_header() { g_lat.present = false; }

}  // namespace vp
