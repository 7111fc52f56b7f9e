// The tile drawing of the cell-layer display: the drivers walk the tiles row
// of tiles by row of tiles; for each tile a renderer reads the tile's
// rectangle of cells, builds one value row per distinct window row, turns it
// into device values (or dithers it), packs every output row (each distinct
// one once when not dithered) and puts the tile on the canvas in one image
// call, or in two through a mask when cells of entry 0 are to leave the
// canvas as it was. A mirrored image (img_output_mirror) puts each tile where
// the mirror puts its rectangle, its rows bottom up or its columns right to
// left.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "driver/image.hpp"
#include "imgdisp/cell_display.hpp"
#include "imgdisp/display.hpp"
#include "vmbase/interrupt.hpp"
#include "vplib/adrg_reader.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/grid_rectangles.hpp"
#include "voklib/imginf.hpp"
#include "win32/types.hpp"

namespace vp {
namespace {

void (*tile_hook)() = nullptr;

// Renderer results: 1 drawn, -1 skipped (three bands without the quantised
// colour mode), kReadFailed the cells could not be read.
constexpr int kReadFailed = -2;

struct Tile {
  int column = 0, row = 0;  // tile column and row
  int x0 = 0, y0 = 0, w = 0, h = 0;
  // The image block the tile is put through and the words of its packed
  // rows (the device block, or the narrower block of the last tile column).
  wsys::ImageBlock* image = nullptr;
  int words = 0;
  // Room for the packed row each output row shows (tile_height entries).
  std::span<std::int32_t> shown;
};

using Renderer = int (*)(ImageContext& ctx, const Tile& t);
using RectRead = int (*)(ImageContext& ctx, int first_col, int first_row, int cols, int rows,
                         std::span<const std::int32_t> wanted);

const std::uint32_t* col_map(const ImageContext& ctx) {
  return reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
}
const std::uint32_t* row_map(const ImageContext& ctx) {
  return reinterpret_cast<const std::uint32_t*>(ctx.row_map.get());
}

CellLayer& cell(ImageContext& ctx) { return ctx.grid_block->cell; }

const std::int32_t* col_offsets(ImageContext& ctx, const Tile& t) {
  CellLayer& c = cell(ctx);
  return c.tile_col_offsets.data() + static_cast<std::size_t>(t.column) * static_cast<std::size_t>(c.tile_width);
}
const std::int32_t* row_offsets(ImageContext& ctx, const Tile& t) {
  CellLayer& c = cell(ctx);
  return c.tile_row_offsets.data() + static_cast<std::size_t>(t.row) * static_cast<std::size_t>(c.tile_height);
}

std::uint32_t* tile_row(CellBuffer<std::uint32_t>& block, const CellLayer& c, int i) {
  return block.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(c.tile_cols);
}

int row_words(const ImageContext& ctx, int pixels) {
  return static_cast<int>((std::int64_t(ctx.pack_depth) * pixels + 31) / 32);
}

// Packed row i of the tile's image block.
std::uint32_t* packed_row(ImageContext& ctx, const Tile& t, int i) {
  return reinterpret_cast<std::uint32_t*>(ctx.packed_block.get()) +
         static_cast<std::size_t>(i) * static_cast<std::size_t>(t.words);
}

void pack(ImageContext& ctx, const Tile& t, const std::uint32_t* values, int i) {
  img_pack_values(ctx, values, packed_row(ctx, t, i), t.w);
}

// Packed row i as a copy of packed row i - 1 (an output row showing the same
// values as the one above it).
void pack_again(ImageContext& ctx, const Tile& t, int i) {
  if (ctx.pack_row)
    std::memcpy(packed_row(ctx, t, i), packed_row(ctx, t, i - 1), static_cast<std::size_t>(t.words) * 4);
}

win32::RECT device_rect(const ImageContext& ctx, const Tile& t) {
  win32::RECT r{t.x0 + ctx.dev_col0, t.y0 + ctx.dev_row0, t.x0 + t.w + ctx.dev_col0, t.y0 + t.h + ctx.dev_row0};
  img_mirror_box(r.left, r.top, r.right, r.bottom);
  return r;
}

// With the rows mirrored, the first n packed rows of the tile in reverse
// order: the rectangle's top row shows the tile's last output row.
void mirror_rows(ImageContext& ctx, const Tile& t, int n) {
  if (!img_output_mirror().rows) return;
  for (int a = 0, b = n - 1; a < b; ++a, --b)
    std::swap_ranges(packed_row(ctx, t, a), packed_row(ctx, t, a) + t.words, packed_row(ctx, t, b));
}

wsys::ImageBlock* block(const ImageContext& ctx) { return static_cast<wsys::ImageBlock*>(ctx.device_image); }

// The tile's rectangle of window cells; ADRG and IMAGINE reads are in image
// coordinates.
void rectangle(const ImageContext& ctx, const Tile& t, bool image_coordinates, int& c0, int& r0, int& cols, int& rows) {
  const std::uint32_t* cm = col_map(ctx);
  const std::uint32_t* rm = row_map(ctx);
  c0 = static_cast<int>(cm[t.x0]);
  r0 = static_cast<int>(rm[t.y0]);
  cols = static_cast<int>(cm[t.x0 + t.w - 1]) - c0 + 1;
  rows = static_cast<int>(rm[t.y0 + t.h - 1]) - r0 + 1;
  if (image_coordinates) {
    c0 += ctx.first_col;
    r0 += ctx.first_row;
  }
}

// Value row k of a tile from a plain row of cells or from a row of runs.
template <typename T>
void pick(const T* row, const std::int32_t* offsets, int w, std::uint32_t* out) {
  for (int k = 0; k < w; ++k) out[k] = static_cast<std::uint32_t>(row[offsets[k]]);
}

// Run by run: each run's value goes to the output columns whose offsets it
// reaches past (the offsets ascend); columns beyond the last run take 0.
template <typename L, typename T>
void pick_runs(const L* lengths, const T* values, int runs, const std::int32_t* offsets, int w, std::uint32_t* out) {
  int k = 0;
  std::int64_t passed = 0;
  for (int run = 0; run < runs && k < w; ++run) {
    passed += lengths[run];
    const auto v = static_cast<std::uint32_t>(values[run]);
    while (k < w && offsets[k] < passed) out[k++] = v;
  }
  for (; k < w; ++k) out[k] = 0;
}

// How a one-band renderer reads and forms its value rows.
enum class Form { kCells32, kRuns32, kCells8, kRuns8 };

// Builds value row i of the tile from rectangle row r.
void value_row(ImageContext& ctx, Form form, int r, const std::int32_t* offsets, int w, std::uint32_t* out) {
  CellLayer& c = cell(ctx);
  const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(c.rect_stride);
  switch (form) {
    case Form::kCells32:
      pick(c.rect32 + at, offsets, w, out);
      ctx.cur_pixel32 = reinterpret_cast<std::uint32_t*>(c.rect32 + at);
      break;
    case Form::kRuns32:
      pick_runs(c.cell_block.data() + at, c.rect32 + at, c.cell_row_list[static_cast<std::size_t>(r)], offsets, w, out);
      ctx.cur_pixel32 = reinterpret_cast<std::uint32_t*>(c.rect32 + at);
      break;
    case Form::kCells8:
      pick(c.rect8 + at, offsets, w, out);
      ctx.cur_pixel8 = c.rect8 + at;
      break;
    case Form::kRuns8:
      pick_runs(c.cell_block16.data() + at, c.rect8 + at, c.cell_row_list[static_cast<std::size_t>(r)], offsets, w,
                out);
      ctx.cur_pixel8 = c.rect8 + at;
      break;
  }
}

// The opaque one-band tile after its rectangle was read. Only the value row
// of the latest window row is needed at a time, so every value row is built
// in the first row of the tile's value (and colour) block, which keeps the
// rows being drawn in the cache. Undithered, an output row repeating the
// window row above it shows the same pixels: each distinct row is packed
// once, and the image call converts it once and copies it to the output
// rows showing it.
int draw_values(ImageContext& ctx, const Tile& t, Form form) {
  CellLayer& c = cell(ctx);
  const std::int32_t* offsets = col_offsets(ctx, t);
  const std::int32_t* rows = row_offsets(ctx, t);
  ctx.out_cols = t.w;
  std::uint32_t* values = tile_row(c.tile_values, c, 0);
  std::uint32_t* colours = tile_row(c.tile_colours, c, 0);
  int previous = -1, packed = 0;
  const bool dithered = ctx.has_colour_row && ctx.colour_row;
  for (int i = 0; i < t.h; ++i) {
    const int r = rows[i];
    if (r != previous) {
      value_row(ctx, form, r, offsets, t.w, values);
      ctx.cur_out_row = values;
      if (c.to_device_row) c.to_device_row(ctx, t.w, offsets);
      previous = r;
    } else if (!dithered) {
      t.shown[static_cast<std::size_t>(i)] = packed - 1;
      continue;
    }
    if (dithered) {
      ctx.cur_out_row = values;
      ctx.cur_out_row2 = colours;
      ctx.colour_row(ctx, t.y0 + i);
      pack(ctx, t, colours, i);
    } else {
      pack(ctx, t, values, packed);
      t.shown[static_cast<std::size_t>(i)] = packed++;
    }
  }
  if (!dithered && packed < t.h) {
    const std::span<std::int32_t> shown = t.shown.first(static_cast<std::size_t>(t.h));
    if (img_output_mirror().rows) {
      // The distinct rows bottom up, each output row showing the same one.
      mirror_rows(ctx, t, packed);
      std::reverse(shown.begin(), shown.end());
      for (std::int32_t& k : shown) k = packed - 1 - k;
    }
    wsys::ImagePutRepeatedRows(t.image, device_rect(ctx, t), shown);
  } else {
    mirror_rows(ctx, t, t.h);
    wsys::ImagePutRows(t.image, device_rect(ctx, t), 0);
  }
  return 1;
}

// The transparent put: the mask of the non-zero entries, then their colours.
int put_transparent(ImageContext& ctx, const Tile& t) {
  CellLayer& c = cell(ctx);
  const std::int32_t* rows = row_offsets(ctx, t);
  ctx.out_cols = t.w;
  const std::uint32_t fill = fill_colour();
  int previous = -1, last = 0;
  for (int i = 0; i < t.h; ++i) {
    if (rows[i] == previous) {
      pack_again(ctx, t, i);
      continue;
    }
    const std::uint32_t* v = tile_row(c.tile_values, c, i);
    std::uint32_t* m = tile_row(c.tile_colours, c, i);
    for (int k = 0; k < t.w; ++k) m[k] = v[k] != 0 ? fill : 0;
    previous = rows[i];
    pack(ctx, t, m, i);
  }
  const win32::RECT rect = device_rect(ctx, t);
  mirror_rows(ctx, t, t.h);
  wsys::ImagePutRowsTransparent(t.image, rect, 1, 0xffffff);
  previous = -1;
  last = 0;
  const bool dithered = ctx.has_colour_row && ctx.colour_row;
  for (int i = 0; i < t.h; ++i) {
    if (rows[i] != previous) {
      previous = rows[i];
      last = i;
      if (!ctx.has_colour_row) {
        ctx.cur_out_row = tile_row(c.tile_values, c, i);
        masked_lookup(ctx, tile_row(c.tile_colours, c, i), t.w);
      }
    } else if (!dithered) {
      pack_again(ctx, t, i);
      continue;
    }
    std::uint32_t* values = tile_row(c.tile_values, c, last);
    std::uint32_t* colours = tile_row(c.tile_colours, c, last);
    if (dithered) {
      ctx.cur_out_row = values;
      ctx.cur_out_row2 = colours;
      ctx.colour_row(ctx, t.y0 + i);
      for (int k = 0; k < t.w; ++k)
        if (values[k] == 0) colours[k] = 0;
    }
    pack(ctx, t, colours, i);
  }
  mirror_rows(ctx, t, t.h);
  wsys::ImagePutRows(t.image, rect, 1);
  return 1;
}

// Value rows only (no converter), for the transparent put.
int fill_values(ImageContext& ctx, const Tile& t, Form form) {
  CellLayer& c = cell(ctx);
  const std::int32_t* offsets = col_offsets(ctx, t);
  const std::int32_t* rows = row_offsets(ctx, t);
  int previous = -1;
  for (int i = 0; i < t.h; ++i) {
    if (rows[i] == previous) continue;
    value_row(ctx, form, rows[i], offsets, t.w, tile_row(c.tile_values, c, i));
    previous = rows[i];
  }
  return put_transparent(ctx, t);
}

// The three-band tile after its rectangle was read; as the one-band tile,
// in the first rows of the band value and colour blocks.
int draw_bands(ImageContext& ctx, const Tile& t, bool bytes) {
  CellLayer& c = cell(ctx);
  const std::int32_t* offsets = col_offsets(ctx, t);
  const std::int32_t* rows = row_offsets(ctx, t);
  ctx.out_cols = t.w;
  std::uint32_t* colours = tile_row(c.tile_colours, c, 0);
  int previous = -1;
  for (int i = 0; i < t.h; ++i) {
    const int r = rows[i];
    if (r != previous) {
      const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(c.rect_stride);
      for (std::size_t b = 0; b < 3; ++b) {
        if (bytes) ctx.cur_band8[b] = c.band8[b] + at;
        else ctx.cur_band32[b] = reinterpret_cast<std::uint32_t*>(c.band32[b] + at);
        ctx.cur_out_band[b] = tile_row(c.tile_band_values[b], c, 0);
      }
      if (c.to_device_row) c.to_device_row(ctx, t.w, offsets);
      previous = r;
    }
    for (std::size_t b = 0; b < 3; ++b) ctx.cur_out_band[b] = tile_row(c.tile_band_values[b], c, 0);
    ctx.cur_out_row2 = colours;
    ctx.colour_row(ctx, t.y0 + i);
    pack(ctx, t, colours, i);
  }
  mirror_rows(ctx, t, t.h);
  wsys::ImagePutRows(t.image, device_rect(ctx, t), 0);
  return 1;
}

// The rectangle rows the tile's output rows use (its row offsets, ascending
// with repeats); all rows are read should the offsets not be such a list.
std::span<const std::int32_t> wanted_rows(ImageContext& ctx, const Tile& t, int rows) {
  const std::span<const std::int32_t> offsets(row_offsets(ctx, t), static_cast<std::size_t>(t.h));
  std::int32_t previous = 0;
  for (const std::int32_t r : offsets) {
    if (r < previous || r >= rows) return {};
    previous = r;
  }
  return offsets;
}

// Reads the tile's rectangle, only the rows its output rows use.
int read_for(ImageContext& ctx, const Tile& t, RectRead read) {
  int c0 = 0, r0 = 0, cols = 0, rows = 0;
  rectangle(ctx, t, false, c0, r0, cols, rows);
  return read(ctx, c0, r0, cols, rows, wanted_rows(ctx, t, rows)) == 1 ? 1 : kReadFailed;
}

template <RectRead Read, Form F>
int opaque_tile(ImageContext& ctx, const Tile& t) {
  if (read_for(ctx, t, Read) != 1) return kReadFailed;
  return draw_values(ctx, t, F);
}

template <RectRead Read, Form F>
int transparent_tile(ImageContext& ctx, const Tile& t) {
  if (read_for(ctx, t, Read) != 1) return kReadFailed;
  return fill_values(ctx, t, F);
}

template <RectRead Read, bool Bytes>
int rgb_tile(ImageContext& ctx, const Tile& t) {
  if (!ctx.has_colour_row || !ctx.colour_row) return -1;
  if (read_for(ctx, t, Read) != 1) return kReadFailed;
  return draw_bands(ctx, t, Bytes);
}

// The renderers of the table, by name.
int tile_draw_tile(ImageContext& ctx, const Tile& t) { return opaque_tile<grid_read_rect, Form::kCells32>(ctx, t); }
int tile_draw_runs_tile(ImageContext& ctx, const Tile& t) {
  return opaque_tile<grid_read_rect_runs, Form::kRuns32>(ctx, t);
}
int tile_draw_rgb_tile(ImageContext& ctx, const Tile& t) { return rgb_tile<grid_read_rgb_rect, false>(ctx, t); }
int tile_draw_byte_tile(ImageContext& ctx, const Tile& t) {
  return opaque_tile<grid_read_byte_rect, Form::kCells8>(ctx, t);
}
int tile_draw_byte_runs_tile(ImageContext& ctx, const Tile& t) {
  return opaque_tile<grid_read_byte_rect_runs, Form::kRuns8>(ctx, t);
}
int tile_draw_byte_rgb_tile(ImageContext& ctx, const Tile& t) {
  return rgb_tile<grid_read_rgb_byte_rect, true>(ctx, t);
}
int tile_fill_tile_transparent(ImageContext& ctx, const Tile& t) {
  return transparent_tile<grid_read_rect, Form::kCells32>(ctx, t);
}
int tile_fill_runs_tile_transparent(ImageContext& ctx, const Tile& t) {
  return transparent_tile<grid_read_rect_runs, Form::kRuns32>(ctx, t);
}
int tile_fill_byte_tile_transparent(ImageContext& ctx, const Tile& t) {
  return transparent_tile<grid_read_byte_rect, Form::kCells8>(ctx, t);
}
int tile_fill_byte_runs_tile_transparent(ImageContext& ctx, const Tile& t) {
  return transparent_tile<grid_read_byte_rect_runs, Form::kRuns8>(ctx, t);
}

// ---- ADRG ----

int tile_draw_adrg_tile(ImageContext& ctx, const Tile& t) {
  int c0 = 0, r0 = 0, cols = 0, rows = 0;
  rectangle(ctx, t, true, c0, r0, cols, rows);
  CellLayer& c = cell(ctx);
  if (c.scratch.empty() ||
      cell_read_adrg_band(ctx, c0, r0, cols, rows, c.scratch.data(), c.scratch_stride, c.scratch_rows) != 1)
    return kReadFailed;
  return draw_values(ctx, t, Form::kCells8);
}

int tile_draw_adrg_rgb_tile(ImageContext& ctx, const Tile& t) {
  if (!ctx.has_colour_row || !ctx.colour_row) return -1;
  int c0 = 0, r0 = 0, cols = 0, rows = 0;
  rectangle(ctx, t, true, c0, r0, cols, rows);
  CellLayer& c = cell(ctx);
  if (c.scratch.empty() ||
      cell_read_adrg_rgb(ctx, c0, r0, cols, rows, c.scratch.data(), c.scratch_stride, c.scratch_rows) != 1)
    return kReadFailed;
  return draw_bands(ctx, t, true);
}

// ---- IMAGINE ----

int tile_draw_imagine_tile(ImageContext& ctx, const Tile& t) {
  int c0 = 0, r0 = 0, cols = 0, rows = 0;
  rectangle(ctx, t, true, c0, r0, cols, rows);
  vok::imagine_stub_read(ctx.band_offset, r0, c0, rows, cols, nullptr);
  return 1;
}

int tile_draw_imagine_rgb_tile(ImageContext& ctx, const Tile& t) {
  if (!ctx.has_colour_row || !ctx.colour_row) return -1;
  int c0 = 0, r0 = 0, cols = 0, rows = 0;
  rectangle(ctx, t, true, c0, r0, cols, rows);
  for (int band : {ctx.red_offset, ctx.green_offset, ctx.blue_offset})
    vok::imagine_stub_read(band, r0, c0, rows, cols, nullptr);
  return 1;
}

// ---- The driver loop ----

struct Interrupt {
  Interrupt() { vm::BRKSET(); }
  ~Interrupt() { vm::BRKCLR(); }
  Interrupt(const Interrupt&) = delete;
  Interrupt& operator=(const Interrupt&) = delete;
};

bool geometry_ready(const ImageContext& ctx) {
  if (!ctx.grid_block || !ctx.col_map || !ctx.row_map || !ctx.device_image || !ctx.packed_block) return false;
  const CellLayer& c = ctx.grid_block->cell;
  return c.tile_width > 0 && c.tile_height > 0 && c.tile_rows >= c.tile_height && c.tile_cols >= c.tile_width &&
         c.block_width >= c.tile_width && ctx.packed_block_rows >= c.tile_height;
}

// The device block narrowed for the last tile column when that is narrower
// than the block: the image call converts every column of its block, so the
// narrower tiles are put through the same block told a width of their own
// (its header's and its rows'), over the same packed rows with that width's
// stride. A second block would not do: the canvas's backing bitmap can be
// selected into one device context only, so a second block's puts would
// never reach the backing store. The block's own width is put back when the
// walk ends, also on failure and interrupt.
class NarrowPuts {
 public:
  explicit NarrowPuts(wsys::ImageBlock* b) : block_(b), width_(b ? b->width : 0) {}
  ~NarrowPuts() {
    if (block_ && narrowed_) set(width_);
  }
  NarrowPuts(const NarrowPuts&) = delete;
  NarrowPuts& operator=(const NarrowPuts&) = delete;

  // The block for tiles of `words` packed words a row: narrowed when that
  // is fewer words than the block's own rows hold, else as it was.
  wsys::ImageBlock* of(const ImageContext& ctx, int words) {
    const std::int64_t pixels = std::int64_t(words) * 32 / ctx.pack_depth;
    if (!block_ || pixels < 1 || pixels > width_ || block_->header.size() < sizeof(win32::BITMAPINFOHEADER))
      return nullptr;
    if (pixels != block_->width) set(static_cast<int>(pixels));
    return block_;
  }
  // The block at its own width (the full tiles).
  wsys::ImageBlock* full() {
    if (block_ && block_->width != width_) set(width_);
    return block_;
  }

 private:
  void set(int pixels) {
    win32::BITMAPINFOHEADER h;
    std::memcpy(&h, block_->header.data(), sizeof h);
    block_->width = pixels;
    h.biWidth = pixels;
    h.biSizeImage = static_cast<win32::DWORD>(wsys::ImageRowBytes(*block_) * block_->height);
    std::memcpy(block_->header.data(), &h, sizeof h);
    narrowed_ = pixels != width_;
  }
  wsys::ImageBlock* block_ = nullptr;
  int width_ = 0;
  bool narrowed_ = false;
};

// Tile (tc, tr) of w x h output pixels from (x0, y0), put through the
// device block (narrowed when its rows are narrower than the block's).
Tile tile_at(const ImageContext& ctx, NarrowPuts& narrow, std::span<std::int32_t> shown, int tc, int tr, int x0, int y0,
             int w, int h, bool puts) {
  Tile t{tc, tr, x0, y0, w, h, narrow.full(), row_words(ctx, ctx.grid_block->cell.block_width), shown};
  if (puts && row_words(ctx, w) < t.words) {
    if (wsys::ImageBlock* b = narrow.of(ctx, row_words(ctx, w))) {
      t.image = b;
      t.words = row_words(ctx, w);
    }
  }
  return t;
}

// `puts`: the renderer puts its tiles on the canvas (the IMAGINE ones do not).
int walk(ImageContext& ctx, Renderer render, bool from_part, bool puts = true) {
  if (!geometry_ready(ctx) || ctx.pack_depth < 1) return -1;
  CellLayer& c = cell(ctx);
  const int first_col = from_part ? c.part_col : 0, first_row = from_part ? c.part_row : 0;
  const int out_cols = ctx.out_cols;
  std::vector<std::int32_t> shown;
  try {
    shown.resize(static_cast<std::size_t>(c.tile_height));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  NarrowPuts narrow(block(ctx));
  const Interrupt interrupt;
  int result = 1;
  for (int tr = 0; tr < c.tiles_down && result == 1; ++tr) {
    for (int tc = 0; tc < c.tiles_across; ++tc) {
      const int x0 = first_col + tc * c.tile_width, y0 = first_row + tr * c.tile_height;
      const int w = std::min(c.tile_width, first_col + c.draw_cols - x0);
      const int h = std::min(c.tile_height, first_row + c.draw_rows - y0);
      if (w < 1 || h < 1) continue;
      if (render(ctx, tile_at(ctx, narrow, shown, tc, tr, x0, y0, w, h, puts)) == kReadFailed) {
        result = -1;
        break;
      }
      if (tile_hook) tile_hook();
      if (vm::QBREAK()) {
        ctx.out_cols = out_cols;
        return 1;
      }
    }
  }
  ctx.out_cols = out_cols;
  return result;
}

// One tile drawn on its own as the drivers draw it, the tile and its
// output pixels checked against the geometry: the renderer's result, or -1.
int one_tile(ImageContext& ctx, Renderer render, int tc, int tr, int x0, int y0, int w, int h, bool puts = true) {
  if (!geometry_ready(ctx) || ctx.pack_depth < 1) return -1;
  const CellLayer& c = ctx.grid_block->cell;
  if (tc < 0 || tc >= c.tiles_across || tr < 0 || tr >= c.tiles_down || w < 1 || w > c.tile_width || h < 1 ||
      h > c.tile_height || x0 < 0 || y0 < 0 || std::int64_t(x0) + w > std::int64_t(c.part_col) + c.draw_cols ||
      std::int64_t(y0) + h > std::int64_t(c.part_row) + c.draw_rows)
    return -1;
  std::vector<std::int32_t> shown;
  try {
    shown.resize(static_cast<std::size_t>(c.tile_height));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const int out_cols = ctx.out_cols;
  NarrowPuts narrow(block(ctx));
  const int result = render(ctx, tile_at(ctx, narrow, shown, tc, tr, x0, y0, w, h, puts));
  ctx.out_cols = out_cols;
  return result;
}

// The window rows and columns of the largest tile rectangle.
void largest_rectangle(const ImageContext& ctx, int& cols, int& rows) {
  const CellLayer& c = ctx.grid_block->cell;
  const std::uint32_t* cm = col_map(ctx);
  const std::uint32_t* rm = row_map(ctx);
  cols = rows = 1;
  for (int tc = 0; tc < c.tiles_across; ++tc) {
    const int x0 = tc * c.tile_width, x1 = std::min(x0 + c.tile_width, c.draw_cols) - 1;
    cols = std::max(cols, static_cast<int>(cm[x1] - cm[x0]) + 1);
  }
  for (int tr = 0; tr < c.tiles_down; ++tr) {
    const int y0 = tr * c.tile_height, y1 = std::min(y0 + c.tile_height, c.draw_rows) - 1;
    rows = std::max(rows, static_cast<int>(rm[y1] - rm[y0]) + 1);
  }
}

int adrg_read(ImageContext& ctx, int first_col, int first_row, int cols, int rows, std::uint8_t* planes, int stride,
              int rows_per_band, bool three) {
  GridBlock* g = ctx.grid_block.get();
  if (!g || !planes || cols > stride || rows > rows_per_band) return -1;
  if (adrg_read_window(ctx, first_col, first_row, cols, rows, planes, stride, rows_per_band) != 1) return -1;
  CellLayer& c = g->cell;
  const auto plane = [&](int band) {
    return planes + static_cast<std::size_t>(std::clamp(band, 0, 2)) * static_cast<std::size_t>(rows_per_band) *
                        static_cast<std::size_t>(stride);
  };
  if (three) {
    c.band8 = {plane(ctx.red_offset), plane(ctx.green_offset), plane(ctx.blue_offset)};
  } else {
    c.rect8 = plane(ctx.band_offset);
  }
  c.rect_stride = stride;
  return 1;
}

// The scratch planes of the ADRG reads, for the largest tile rectangle,
// released (and the rows pointing into them forgotten) when it goes.
class AdrgScratch {
 public:
  explicit AdrgScratch(ImageContext& ctx) : c_(cell(ctx)) {
    int cols = 0, rows = 0;
    largest_rectangle(ctx, cols, rows);
    c_.scratch_stride = cols;
    c_.scratch_rows = rows;
    try {
      c_.scratch.assign(static_cast<std::size_t>(3) * static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows),
                        0);
    } catch (const std::bad_alloc&) {
      c_.scratch.clear();
    }
  }
  ~AdrgScratch() {
    std::vector<std::uint8_t>().swap(c_.scratch);
    c_.rect8 = nullptr;
    c_.band8 = {};
  }
  AdrgScratch(const AdrgScratch&) = delete;
  AdrgScratch& operator=(const AdrgScratch&) = delete;
  bool made() const { return !c_.scratch.empty(); }

 private:
  CellLayer& c_;
};

// An ADRG tile on its own: with scratch planes of its own when no driver
// made them.
int one_adrg_tile(ImageContext& ctx, Renderer render, int tc, int tr, int x0, int y0, int w, int h) {
  if (!geometry_ready(ctx)) return -1;
  if (!cell(ctx).scratch.empty()) return one_tile(ctx, render, tc, tr, x0, y0, w, h);
  const AdrgScratch scratch(ctx);
  if (!scratch.made()) return -1;
  return one_tile(ctx, render, tc, tr, x0, y0, w, h);
}

}  // namespace

// ---- The tile renderers by name ----

int cell_draw_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_draw_tile, tc, tr, x0, y0, w, h);
}
int cell_draw_runs_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_draw_runs_tile, tc, tr, x0, y0, w, h);
}
int cell_draw_rgb_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_draw_rgb_tile, tc, tr, x0, y0, w, h);
}
int cell_draw_byte_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_draw_byte_tile, tc, tr, x0, y0, w, h);
}
int cell_draw_byte_runs_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_draw_byte_runs_tile, tc, tr, x0, y0, w, h);
}
int cell_draw_byte_rgb_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_draw_byte_rgb_tile, tc, tr, x0, y0, w, h);
}
int cell_fill_tile_transparent(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_fill_tile_transparent, tc, tr, x0, y0, w, h);
}
int cell_fill_runs_tile_transparent(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_fill_runs_tile_transparent, tc, tr, x0, y0, w, h);
}
int cell_fill_byte_tile_transparent(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_fill_byte_tile_transparent, tc, tr, x0, y0, w, h);
}
int cell_fill_byte_runs_tile_transparent(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_fill_byte_runs_tile_transparent, tc, tr, x0, y0, w, h);
}
// The transparent put alone, of the value rows the tile's fill left.
int cell_put_tile_transparent(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, put_transparent, tc, tr, x0, y0, w, h);
}
int cell_put_byte_tile_transparent(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, put_transparent, tc, tr, x0, y0, w, h);
}
int cell_draw_adrg_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_adrg_tile(ctx, tile_draw_adrg_tile, tc, tr, x0, y0, w, h);
}
int cell_draw_adrg_rgb_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_adrg_tile(ctx, tile_draw_adrg_rgb_tile, tc, tr, x0, y0, w, h);
}
int cell_draw_imagine_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_draw_imagine_tile, tc, tr, x0, y0, w, h, false);
}
int cell_draw_imagine_rgb_tile(ImageContext& ctx, int tc, int tr, int x0, int y0, int w, int h) {
  return one_tile(ctx, tile_draw_imagine_rgb_tile, tc, tr, x0, y0, w, h, false);
}

void cell_set_tile_hook(void (*hook)()) { tile_hook = hook; }

int cell_create_tile_block(ImageContext& ctx, int mode) {
  if (!ctx.grid_block) return -1;
  const CellLayer& c = ctx.grid_block->cell;
  return img_create_device_block(ctx, mode, c.block_width, c.block_height);
}

int cell_read_adrg_band(ImageContext& ctx, int first_col, int first_row, int cols, int rows, std::uint8_t* planes,
                        int stride, int rows_per_band) {
  return adrg_read(ctx, first_col, first_row, cols, rows, planes, stride, rows_per_band, false);
}

int cell_read_adrg_rgb(ImageContext& ctx, int first_col, int first_row, int cols, int rows, std::uint8_t* planes,
                       int stride, int rows_per_band) {
  return adrg_read(ctx, first_col, first_row, cols, rows, planes, stride, rows_per_band, true);
}

// The grid drivers, by depth and transparency.
int cell_draw_grid_tiles(ImageContext& ctx, double, double, int, int, int, int three_band) {
  if (!ctx.grid_block) return -1;
  const bool runs = ctx.grid_block->run_io == 1;
  return walk(ctx, three_band ? tile_draw_rgb_tile : runs ? tile_draw_runs_tile : tile_draw_tile, true);
}

int cell_draw_grid_tiles_transparent(ImageContext& ctx, double, double, int, int, int, int three_band) {
  if (!ctx.grid_block) return -1;
  const bool runs = ctx.grid_block->run_io == 1;
  return walk(ctx,
              three_band ? tile_draw_rgb_tile
              : runs     ? tile_fill_runs_tile_transparent
                         : tile_fill_tile_transparent,
              true);
}

int cell_draw_byte_tiles(ImageContext& ctx, double, double, int, int, int, int three_band) {
  if (!ctx.grid_block) return -1;
  const bool runs = ctx.grid_block->run_io == 1;
  return walk(ctx, three_band ? tile_draw_byte_rgb_tile : runs ? tile_draw_byte_runs_tile : tile_draw_byte_tile, true);
}

int cell_draw_byte_tiles_transparent(ImageContext& ctx, double, double, int, int, int, int three_band) {
  if (!ctx.grid_block) return -1;
  const bool runs = ctx.grid_block->run_io == 1;
  return walk(ctx,
              three_band ? tile_draw_byte_rgb_tile
              : runs     ? tile_fill_byte_runs_tile_transparent
                         : tile_fill_byte_tile_transparent,
              true);
}

int cell_draw_grid(ImageContext& ctx, double a, double b, int c, int d, int transparent, int three_band) {
  if (!ctx.grid_block) return -1;
  const bool clear = transparent == 1 || grid_nodata_mode_is_2() == 1;
  if (ctx.bits > 8)
    return clear ? cell_draw_grid_tiles_transparent(ctx, a, b, c, d, transparent, three_band)
                 : cell_draw_grid_tiles(ctx, a, b, c, d, transparent, three_band);
  return clear ? cell_draw_byte_tiles_transparent(ctx, a, b, c, d, transparent, three_band)
               : cell_draw_byte_tiles(ctx, a, b, c, d, transparent, three_band);
}

int cell_draw_adrg_tiles(ImageContext& ctx, double, double, int, int, int, int three_band) {
  if (!geometry_ready(ctx)) return -1;
  const AdrgScratch scratch(ctx);
  if (!scratch.made()) return -1;
  return walk(ctx, three_band ? tile_draw_adrg_rgb_tile : tile_draw_adrg_tile, false);
}

int cell_draw_imagine_tiles(ImageContext& ctx, double, double, int, int, int, int three_band) {
  return walk(ctx, three_band ? tile_draw_imagine_rgb_tile : tile_draw_imagine_tile, false, false);
}

}  // namespace vp
