// The journal raster reader (image type 100): the image of a record group
// in a drawing journal, read through the journal's read channel. The open
// reads the size, colour and map records; rows are read in order; the close
// reads on through the group's end record.
#include <cstring>
#include <vector>

#include "vmgridio/packed_rows.hpp"
#include "vplib/images.hpp"

namespace vp {

namespace {

// Reads the row records up to and including row `row` into raw_row; the
// word count of the last one.
int next_record(ImageContext& ctx, int row, int& count) {
  if (row < ctx.rows_delivered || row >= ctx.rows || !ctx.raw_row) return -1;
  std::span<std::int32_t> buffer(reinterpret_cast<std::int32_t*>(ctx.raw_row.get()),
                                 ctx.raw_row_bytes / sizeof(std::int32_t));
  while (ctx.rows_delivered <= row) {
    if (img_read_row(ctx.handle, buffer, count) != 1) return -1;
    ++ctx.rows_delivered;
  }
  return 0;
}

}  // namespace

int graphic_open(ImageContext& ctx, int channel, int) {
  ctx.handle = channel;
  ctx.type = 100;
  int rows = 0, cols = 0;
  if (img_read_size(channel, rows, cols) != 1) return -1;
  if (rows <= 0 || cols <= 0 || cols > (1 << 24)) return -1;
  ctx.rows = rows;
  ctx.cols = cols;
  ctx.bits = 32;
  vm::UpdateCompBuffer(cols * 2 + 4);
  ctx.row_bytes = std::int64_t{cols} * 8 + 16;
  ctx.raw_row = vok::img_calloc_words(std::size_t(ctx.row_bytes));
  ctx.second_row = vok::img_calloc_words(std::size_t(ctx.row_bytes));
  if (!ctx.raw_row || !ctx.second_row) return -1;
  ctx.raw_row_bytes = ctx.second_row_bytes = std::size_t(ctx.row_bytes);
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  int colour_class = 0, count = 0;
  if (img_read_colour(channel, colour_class, count) != 1) return -1;
  if (colour_class < 0 || colour_class > 2) return -1;
  ctx.cmap.colour_class = colour_class;
  if (colour_class == 0) {
    ctx.read_row = graphic_read_row;
    return 1;
  }
  ctx.read_row = graphic_read_row_packed;
  if (count < 0 || count > 65536) return -1;
  ctx.cmap.count = count;
  ctx.cmap.red = vok::img_calloc(std::size_t(count) + 1, 1);
  ctx.cmap.green = vok::img_calloc(std::size_t(count) + 1, 1);
  ctx.cmap.blue = vok::img_calloc(std::size_t(count) + 1, 1);
  if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) return -1;
  return img_read_maps(channel, count, ctx.cmap.red.get(), ctx.cmap.green.get(), ctx.cmap.blue.get()) == 1 ? 1 : -1;
}

int graphic_read_row(ImageContext& ctx, int row) {
  int count = 0;
  if (next_record(ctx, row, count) != 0 || count != ctx.cols) return -1;
  ctx.cur_pixel32 = reinterpret_cast<std::uint32_t*>(ctx.raw_row.get()) + ctx.first_col;
  return 0;
}

int graphic_read_row_packed(ImageContext& ctx, int row) {
  int count = 0;
  if (next_record(ctx, row, count) != 0 || !ctx.second_row) return -1;
  // The words back to the byte stream they were made from.
  auto* words = reinterpret_cast<std::uint32_t*>(ctx.raw_row.get());
  std::vector<unsigned char> bytes(std::size_t(count) * 4);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t w = words[i];
    bytes[std::size_t(4 * i)] = static_cast<unsigned char>(w >> 24);
    bytes[std::size_t(4 * i + 1)] = static_cast<unsigned char>(w >> 16);
    bytes[std::size_t(4 * i + 2)] = static_cast<unsigned char>(w >> 8);
    bytes[std::size_t(4 * i + 3)] = static_cast<unsigned char>(w);
  }
  auto* out = reinterpret_cast<std::uint32_t*>(ctx.second_row.get());
  if (vm::DecompressRow(bytes.data(), count, ctx.cols, 1, out) != 0) return -1;
  ctx.cur_pixel32 = out + ctx.first_col;
  return 0;
}

void graphic_close(ImageContext& ctx) {
  if (ctx.handle <= 0) return;
  std::vector<std::int32_t> buffer(ctx.raw_row ? 0 : 16);
  std::span<std::int32_t> room = ctx.raw_row
                                     ? std::span<std::int32_t>(reinterpret_cast<std::int32_t*>(ctx.raw_row.get()),
                                                               ctx.raw_row_bytes / sizeof(std::int32_t))
                                     : std::span<std::int32_t>(buffer);
  img_skip_to_end(ctx.handle, room);
  ctx.handle = 0;
}

}  // namespace vp
