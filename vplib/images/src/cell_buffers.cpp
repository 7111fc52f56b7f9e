// The cell-layer display's buffers (cells around a tile, a tile's values and
// device colours) and its tile geometry: the tile size from the grid
// library's blocks and the zooms, the offsets of each tile's output columns
// and rows inside its rectangle of cells, the row map, and the converter of
// a tile's value rows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "vplib/cell_layers.hpp"

namespace vp {
namespace {

// The most elements one cell or tile buffer may hold.
constexpr std::int64_t kMostElements = std::int64_t(1) << 26;

// A buffer of rows x cols elements: zeroed for the small ones (the tile
// offsets), left unset for the cell and tile buffers (their allocator).
template <typename V>
bool allocate(V& v, std::int64_t rows, std::int64_t cols) {
  const std::int64_t n = rows * cols;
  if (rows < 0 || cols < 0 || n > kMostElements) return false;
  try {
    // Emptying first makes the resize create each element anew; otherwise kept elements would hold
    // old values, and tile_offsets counts on zeros.
    v.clear();
    // At least one element is allocated, so an empty size still succeeds with storage behind it.
    v.resize(static_cast<std::size_t>(n > 0 ? n : 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
template <typename V>
void release(V& v) {
  V().swap(v);
}

// Null when the context has no grid block. Callers test this before they use ctx.grid_block, which
// tile_size and setup_tiles dereference unchecked.
CellLayer* cell_of(ImageContext& ctx) { return ctx.grid_block ? &ctx.grid_block->cell : nullptr; }

// Letter 's' takes the output tile size, which is valid only after setup_tiles has worked it out;
// 'i' takes the grid block's own size in cells. Other letters are refused.
bool tile_size(const ImageContext& ctx, char letter, std::int64_t& rows, std::int64_t& cols) {
  const GridBlock& b = *ctx.grid_block;
  if (letter == 's') {
    rows = b.cell.tile_height;
    cols = b.cell.tile_width;
  } else if (letter == 'i') {
    rows = b.cells_down;
    cols = b.cells_across;
  } else {
    return false;
  }
  return true;
}

// What the one-band and three-band frees share. The column map goes too, so it has to be built
// again before the next setup_tiles, which refuses to run without it.
void free_tiles_common(ImageContext& ctx, CellLayer& c) {
  release(c.tile_colours);
  release(c.tile_col_offsets);
  release(c.tile_row_offsets);
  ctx.col_map.reset();
  ctx.row_map.reset();
  img_free_output_maps(ctx);
}

// Resets the rectangle's fields but releases no buffer. It follows each release of the cell
// buffers in this code.
void forget_rectangle(CellLayer& c) {
  c.rect32 = nullptr;
  c.rect8 = nullptr;
  c.band32 = {};
  c.band8 = {};
  c.rect_stride = 0;
}

// The offsets of each tile's `size` columns (rows) inside its rectangle, from
// the map of window columns (rows) of the output.
bool tile_offsets(std::vector<std::int32_t>& offsets, const std::uint32_t* map, int part, int draw, int size,
                  int tiles) {
  if (!allocate(offsets, tiles, size)) return false;
  for (int t = 0; t < tiles; ++t) {
    const int first = part + t * size;
    // The last tile may be cut short by the drawn part; its remaining offsets keep the zeros from
    // allocate. With size 4, 6 columns drawn and the map 0 0 1 1 2 2, the tiles get 0 0 1 1 and 0
    // 0 0 0.
    const int n = std::min(size, part + draw - first);
    for (int k = 0; k < n; ++k)
      offsets[static_cast<std::size_t>(t) * static_cast<std::size_t>(size) + static_cast<std::size_t>(k)] =
          static_cast<std::int32_t>(map[first + k]) - static_cast<std::int32_t>(map[first]);
  }
  return true;
}

// Steps common to the whole output and a part of it, from the tile size on.
int setup_tiles(ImageContext& ctx, double x_zoom, double y_zoom) {
  GridBlock& b = *ctx.grid_block;
  CellLayer& c = b.cell;
  // The row map below divides by y_zoom, and the tile size is converted to int, so zero, infinite
  // and NaN zooms are turned away first.
  if (x_zoom == 0.0 || y_zoom == 0.0 || !std::isfinite(x_zoom) || !std::isfinite(y_zoom)) return -1;
  if (c.draw_cols < 1 || c.draw_rows < 1 || !ctx.col_map) return -1;
  const auto size = [](int cells, double zoom, int most) {
    const double t = std::trunc(cells * zoom + 0.5);
    // The limit is compared as a double, before the cast, so a large zoom cannot exceed the int
    // range. A block of 256 cells at zoom 0.5 gives 128, but only 100 when 100 columns are drawn;
    // the result is never under 1.
    const int v = t > most ? most : static_cast<int>(t);
    return std::min(std::max(v, 1), most);
  };
  c.tile_width = size(b.cells_across, x_zoom, c.draw_cols);
  c.tile_height = size(b.cells_down, y_zoom, c.draw_rows);
  if (c.tile_width < 1 || c.tile_height < 1) return -1;
  // Rounded up so that a partial tile counts: 300 columns in tiles of 128 make 3 tiles.
  c.tiles_across = (c.draw_cols + c.tile_width - 1) / c.tile_width;
  c.tiles_down = (c.draw_rows + c.tile_height - 1) / c.tile_height;
  const auto* col_map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
  if (!tile_offsets(c.tile_col_offsets, col_map, c.part_col, c.draw_cols, c.tile_width, c.tiles_across)) return -1;
  // The map covers all output rows even when a part is drawn, because part_row indexes into it.
  ctx.row_map = vok::img_calloc(static_cast<std::size_t>(ctx.out_rows > 0 ? ctx.out_rows : 1), 4);
  if (!ctx.row_map) return -1;
  auto* row_map = reinterpret_cast<std::uint32_t*>(ctx.row_map.get());
  for (int i = 0; i < ctx.out_rows; ++i) {
    // With zoom 2 and no row fraction, output rows 0 to 3 give window rows 0, 1, 1 and 2.
    const double r = std::trunc(i / y_zoom + ctx.row_frac + 0.5);
    row_map[i] = static_cast<std::uint32_t>(std::clamp(r, 0.0, 2147483647.0));
  }
  const auto last = static_cast<std::uint32_t>(ctx.win_rows > 0 ? ctx.win_rows - 1 : 0);
  // Rounding can step past the window's end; in a window of 2 rows the entry 2 from the example
  // becomes 1. For a positive zoom the map never decreases, so going backwards can stop at the
  // first entry in range.
  for (int i = ctx.out_rows - 1; i >= 0 && row_map[i] > last; --i) row_map[i] = last;
  if (!tile_offsets(c.tile_row_offsets, row_map, c.part_row, c.draw_rows, c.tile_height, c.tiles_down)) return -1;
  cell_set_tile_size(ctx, c.tile_width, c.tile_height);
  return 1;
}

// Picks the variant for the smallest of 8, 16 or 32 bits that holds the depth. Deeper values give
// null, on which the selectors keep the converter already set.
template <typename F>
F by_width(int bits, F f8, F f16, F f32) {
  if (bits <= 8) return f8;
  if (bits <= 16) return f16;
  if (bits <= 32) return f32;
  return nullptr;
}

// Holds only in direct mode and for the listed types; cell_select_converter then replaces copying
// by list_none and lookup by the in-place form.
bool draws_itself(const ImageContext& ctx) {
  const int t = ctx.type;
  return ctx.direct_mode && (t == 1 || t == 7 || t == 10 || t == 12 || t == 13);
}

}  // namespace

// Drops both the one-band and the three-band cell buffers, whichever were in use, along with the
// reader's rows and the colour map. The tile buffers are left to cell_clear_tiles. Without a grid
// block the reader's part is still released.
void cell_prepare(ImageContext& ctx) {
  if (CellLayer* c = cell_of(ctx)) {
    release(c->cell_row_list);
    release(c->cell_block);
    release(c->cell_block16);
    release(c->cell_values32);
    release(c->cell_values8);
    for (auto& v : c->band_values32) release(v);
    for (auto& v : c->band_values8) release(v);
    forget_rectangle(*c);
  }
  ctx.raw_row.reset();
  ctx.second_row.reset();
  ctx.lattice_buffer.reset();
  ctx.svf_buffer.reset();
  ctx.row_offsets.reset();
  ctx.cmap.red.reset();
  ctx.cmap.green.reset();
  ctx.cmap.blue.reset();
  ctx.cmap.fixed_colour.reset();
}

int cell_clear_tiles(ImageContext& ctx) {
  if (CellLayer* c = cell_of(ctx)) {
    release(c->tile_values);
    for (auto& v : c->tile_band_values) release(v);
    release(c->tile_colours);
    release(c->tile_col_offsets);
    release(c->tile_row_offsets);
  }
  img_clear_maps(ctx);
  return 0;
}

// For one band: the tile's values and its device colours, of equal size. The recorded size changes
// only after both allocations succeed, so on -1 tile_rows and tile_cols must not be taken as the
// size of the buffers.
int cell_alloc_tiles(ImageContext& ctx, char letter) {
  CellLayer* c = cell_of(ctx);
  std::int64_t rows = 0, cols = 0;
  if (!c || !tile_size(ctx, letter, rows, cols)) return -1;
  if (!allocate(c->tile_values, rows, cols) || !allocate(c->tile_colours, rows, cols)) return -1;
  c->tile_rows = static_cast<std::int32_t>(rows);
  c->tile_cols = static_cast<std::int32_t>(cols);
  return 1;
}

int cell_alloc_band_tiles(ImageContext& ctx, char letter) {
  CellLayer* c = cell_of(ctx);
  std::int64_t rows = 0, cols = 0;
  if (!c || !tile_size(ctx, letter, rows, cols)) return -1;
  for (auto& v : c->tile_band_values)
    if (!allocate(v, rows, cols)) return -1;
  // The bands have a value buffer each but share this one for device colours.
  if (!allocate(c->tile_colours, rows, cols)) return -1;
  c->tile_rows = static_cast<std::int32_t>(rows);
  c->tile_cols = static_cast<std::int32_t>(cols);
  return 1;
}

// Unlike cell_clear_tiles it leaves the band values alone and frees the output maps;
// cell_free_band_tiles is its counterpart for three bands.
int cell_free_tiles(ImageContext& ctx) {
  if (CellLayer* c = cell_of(ctx)) {
    release(c->tile_values);
    free_tiles_common(ctx, *c);
  } else {
    img_free_output_maps(ctx);
  }
  return 0;
}

int cell_free_band_tiles(ImageContext& ctx) {
  if (CellLayer* c = cell_of(ctx)) {
    for (auto& v : c->tile_band_values) release(v);
    free_tiles_common(ctx, *c);
  } else {
    img_free_output_maps(ctx);
  }
  return 0;
}

int cell_alloc_buffers(ImageContext& ctx, int, double x_scale, double y_scale) {
  CellLayer* c = cell_of(ctx);
  // Written as a negated comparison so that a NaN scale is refused together with zero and negative
  // ones.
  if (!c || !(x_scale > 0) || !(y_scale > 0)) return -1;
  const GridBlock& b = *ctx.grid_block;
  // Room for twice the cells a tile covers, and never less than two grid blocks each way. A tile
  // 256 wide at scale 4 covers 64 cells and asks for 128 columns; with blocks of 100 cells it gets
  // 200. The tile size must be set before this.
  const double want_cols = std::trunc(c->tile_width / x_scale * 2.0),
               want_rows = std::trunc(c->tile_height / y_scale * 2.0);
  const std::int64_t cols =
      std::max<std::int64_t>(static_cast<std::int64_t>(std::min(want_cols, 1e12)), 2 * std::int64_t(b.cells_across));
  const std::int64_t rows =
      std::max<std::int64_t>(static_cast<std::int64_t>(std::min(want_rows, 1e12)), 2 * std::int64_t(b.cells_down));
  if (!allocate(c->cell_row_list, rows, 1)) return -1;
  // Only the pair of buffers for the depth is allocated: cell_block with 32-bit values above 8
  // bits, cell_block16 with 8-bit values otherwise.
  if (ctx.bits > 8) {
    if (!allocate(c->cell_block, rows, cols) || !allocate(c->cell_values32, rows, cols)) return -1;
  } else if (!allocate(c->cell_block16, rows, cols) || !allocate(c->cell_values8, rows, cols)) {
    return -1;
  }
  c->buf_rows = static_cast<std::int32_t>(rows);
  c->buf_cols = static_cast<std::int32_t>(cols);
  return 1;
}

// Sizes the buffers as cell_alloc_buffers does, but allocates only the three value buffers, with
// no row list or cell block.
int cell_alloc_band_buffers(ImageContext& ctx, int, double x_scale, double y_scale) {
  CellLayer* c = cell_of(ctx);
  if (!c || !(x_scale > 0) || !(y_scale > 0)) return -1;
  const GridBlock& b = *ctx.grid_block;
  const double want_cols = std::trunc(c->tile_width / x_scale * 2.0),
               want_rows = std::trunc(c->tile_height / y_scale * 2.0);
  const std::int64_t cols =
      std::max<std::int64_t>(static_cast<std::int64_t>(std::min(want_cols, 1e12)), 2 * std::int64_t(b.cells_across));
  const std::int64_t rows =
      std::max<std::int64_t>(static_cast<std::int64_t>(std::min(want_rows, 1e12)), 2 * std::int64_t(b.cells_down));
  for (std::size_t k = 0; k < 3; ++k) {
    const bool ok = ctx.bits > 8 ? allocate(c->band_values32[k], rows, cols) : allocate(c->band_values8[k], rows, cols);
    if (!ok) return -1;
  }
  c->buf_rows = static_cast<std::int32_t>(rows);
  c->buf_cols = static_cast<std::int32_t>(cols);
  return 1;
}

void cell_free_buffers(ImageContext& ctx) {
  if (CellLayer* c = cell_of(ctx)) {
    release(c->cell_row_list);
    release(c->cell_block);
    release(c->cell_block16);
    release(c->cell_values32);
    release(c->cell_values8);
    forget_rectangle(*c);
  }
  img_free_reader_buffers(ctx);
}

void cell_free_band_buffers(ImageContext& ctx) {
  if (CellLayer* c = cell_of(ctx)) {
    for (auto& v : c->band_values32) release(v);
    for (auto& v : c->band_values8) release(v);
    forget_rectangle(*c);
  }
  img_free_reader_buffers(ctx);
}

int cell_set_tile_size(ImageContext& ctx, int width, int height) {
  if (CellLayer* c = cell_of(ctx)) {
    c->block_width = width;
    c->block_height = height;
  }
  return 0;
}

// Sets up the whole output as one part starting at 0. Needs out_cols, out_rows and the column map
// in place.
int cell_tiles_setup(ImageContext& ctx, double x_zoom, double y_zoom) {
  CellLayer* c = cell_of(ctx);
  if (!c) return -1;
  c->part_col = c->part_row = 0;
  c->draw_cols = ctx.out_cols;
  c->draw_rows = ctx.out_rows;
  return setup_tiles(ctx, x_zoom, y_zoom);
}

int cell_tiles_setup_part(ImageContext& ctx, double x_zoom, double y_zoom, int first_col, int first_row, int cols,
                          int rows) {
  CellLayer* c = cell_of(ctx);
  if (!c) return -1;
  // Clipped to the output's device rectangle.
  const auto clip = [](std::int64_t first, std::int64_t n, int low, int high, int& start, int& size) {
    if (first > high) return false;
    if (first < low) {
      n -= low - first;
      first = low;
    }
    if (first + n - 1 > high) n = high - first + 1;
    start = static_cast<int>(first);
    size = static_cast<int>(std::max<std::int64_t>(n, 0));
    return true;
  };
  int c0 = 0, r0 = 0;
  if (!clip(first_col, cols, ctx.dev_col0, ctx.dev_col1, c0, c->draw_cols) ||
      !clip(first_row, rows, ctx.dev_row0, ctx.dev_row1, r0, c->draw_rows))
    return -1;
  // From device positions to positions in the output, which is how the column and row maps are
  // indexed.
  c->part_col = c0 - ctx.dev_col0;
  c->part_row = r0 - ctx.dev_row0;
  return setup_tiles(ctx, x_zoom, y_zoom);
}

int cell_select_converter(ImageContext& ctx, int one_bit) {
  CellLayer* c = cell_of(ctx);
  if (!c) return 1;
  CellConverter f = nullptr;
  // The 1-bit case is tested first, so has_colour_row has no say when one_bit is set.
  if (ctx.bits == 1 && one_bit) {
    f = list_copy8;
    if (draws_itself(ctx)) f = list_none;
  } else if (ctx.has_colour_row != 1) {
    f = by_width<CellConverter>(ctx.bits, list_lookup8, list_lookup16, list_lookup32);
    if (f && draws_itself(ctx)) f = list_lookup_in_place;
  } else {
    f = by_width<CellConverter>(ctx.bits, list_copy8, list_copy16, list_copy32);
    if (f && draws_itself(ctx)) f = list_none;
  }
  // A depth above 32 bits finds no converter and leaves the former one in place; the return is 1
  // all the same.
  if (f) c->to_device_row = f;
  return 1;
}

int cell_select_rgb_converter(ImageContext& ctx) {
  CellLayer* c = cell_of(ctx);
  if (!c) return 1;
  CellConverter f = by_width<CellConverter>(ctx.bits, list_copy_rgb8, list_copy_rgb16, list_copy_rgb32);
  // Only type 7 skips the copy here, a narrower test than draws_itself makes for one band.
  if (f && ctx.direct_mode && ctx.type == 7) f = list_none;
  if (f) c->to_device_row = f;
  return 1;
}

}  // namespace vp
