// The ADRG image reader: the product's size and extent, the start of the
// tile data found from the image record's directory, the tile index map,
// and rows fetched through a block of 64 window rows of the three bands.
#include "vplib/adrg_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "voklib/adrg.hpp"
#include "voklib/imginf.hpp"
#include "vplib/images.hpp"

namespace vp {
namespace {

constexpr int kTile = 128;
constexpr int kPlane = kTile * kTile;
constexpr long kTileBytes = 3L * kPlane;
constexpr int kBlockRows = 64;

struct AdrgState {
  long data_start = 0;
  int tiles_across = 0, tiles_down = 0;
  std::vector<std::uint16_t> tim;
  std::vector<std::uint8_t> block;  // 3 bands x 64 rows x cols
  std::array<std::vector<std::uint8_t>, 3> rows;
  int cached_end = 0;  // the block holds rows cached_end - 64 .. cached_end - 1
  int cached_first_col = -1;
  int file_kind = 0;
  int composite = 0;
  int description_saved = 0;
  std::array<std::int32_t, 5> description{};
};
AdrgState adrg;  // one ADRG image at a time

void inform_path(const char* format, const char* path) {
  char text[600];
  std::snprintf(text, sizeof text, format, path);
  vm::meschrC(text);
  vm::informC("%1%");
}

void inform_text(const char* text) {
  vm::meschrC(text);
  vm::informC("%1%");
}

// The data start: past the first record, through the second record's
// directory to its "PAD" entry.
bool find_data_start(std::FILE* f) {
  if (vok::adrg_skip_record(f) != 0) return false;
  int length = 0, base = 0, size_length = 0, size_tag = 0, size_position = 0;
  if (vok::adrg_read_leader(f, length, base, size_length, size_tag, size_position) != 0) return false;
  const int entry = size_tag + size_length + size_position;
  if (size_tag != 3 || entry <= 0 || entry > 64) return false;
  const int entries = (base - 21) / entry;
  long pad = -1;
  char e[64];
  for (int i = 0; i < entries; ++i) {
    if (std::fread(e, 1, static_cast<std::size_t>(entry), f) != static_cast<std::size_t>(entry)) return false;
    if (std::memcmp(e, "PAD", 3) == 0) {
      pad = 0;
      for (int k = 3; k < 3 + 9 && k < entry; ++k) {
        if (e[k] < '0' || e[k] > '9') return false;
        pad = pad * 10 + (e[k] - '0');
      }
    }
  }
  if (pad < 0) return false;
  if (std::fseek(f, pad + 7, SEEK_CUR) != 0) return false;
  adrg.data_start = std::ftell(f);
  return adrg.data_start > 0;
}

// Steps 2 and 3 of the openings: kind, extent, size; the context's fields.
int describe(ImageContext& ctx, const char* path) {
  ctx.type = 13;
  adrg.file_kind = vok::adrg_file_kind(path);
  if (adrg.file_kind < 0) {
    inform_path("Unable to identify image file %s", path);
    return -1;
  }
  if (!ctx.grid_block) ctx.grid_block = std::make_unique<GridBlock>();
  GridBlock& b = *ctx.grid_block;
  double box[4] = {};
  if (vok::imgboxC(13, path, box) != 1) {
    inform_path("Unable to get image extent for %s", path);
    return -1;
  }
  std::copy(std::begin(box), std::end(box), b.box.begin());
  vok::AdrgGeometry g;
  if (vok::adrg_image_geometry(path, g) != 1 || g.tile_columns <= 0 || g.tile_rows <= 0 || g.tile_columns > 4096 ||
      g.tile_rows > 4096) {
    inform_path("Unable to get general info. for image %s", path);
    return -1;
  }
  adrg.tiles_across = g.tile_columns;
  adrg.tiles_down = g.tile_rows;
  ctx.cols = g.tile_columns * kTile;
  ctx.rows = g.tile_rows * kTile;
  ctx.bits = 8;
  b.cells_across = b.cells_down = kTile;
  b.cell_width = b.cell_height = std::min((box[2] - box[0]) / ctx.cols, (box[3] - box[1]) / ctx.rows);
  ctx.cmap.count = 0;
  ctx.cmap.red.reset();
  ctx.cmap.green.reset();
  ctx.cmap.blue.reset();
  ctx.cmap.first = 0;
  ctx.cmap.last = 255;
  ctx.cmap.stretch_min = 0;
  ctx.cmap.stretch_max = 255;
  ctx.cmap.stretch_scale = 0;
  adrg.cached_end = 0;
  adrg.cached_first_col = -1;
  adrg.composite = 0;
  adrg.tim.clear();
  // The tile index map.
  const std::size_t tiles = static_cast<std::size_t>(g.tile_columns) * static_cast<std::size_t>(g.tile_rows);
  try {
    adrg.tim.assign(tiles, 0);
  } catch (const std::bad_alloc&) {
    inform_text("Unable to allocate memory for TIM");
    return -1;
  }
  if (g.has_tim) {
    std::vector<std::int16_t> raw(tiles);
    if (vok::adrg_read_tim(path, raw, g.tile_rows, g.tile_columns) < 0) {
      inform_text("Can not read TIM data");
      return -1;
    }
    for (std::size_t i = 0; i < tiles; ++i) {
      const auto v = static_cast<std::uint16_t>(raw[i]);
      // A tile number beyond the image's tiles is refused.
      if (v > tiles) {
        inform_text("Can not read TIM data");
        return -1;
      }
      adrg.tim[i] = v;
    }
  } else {
    for (std::size_t i = 0; i < tiles; ++i)
      adrg.tim[i] = static_cast<std::uint16_t>(std::min<std::size_t>(i + 1, 65535));
  }
  if (ctx.file) std::fclose(ctx.file);
  ctx.file = std::fopen(path, "rb");
  if (!ctx.file) {
    inform_text(" Can not open image data file");
    return -1;
  }
  if (!find_data_start(ctx.file)) {
    inform_path("Unable to get general info. for image %s", path);
    return -1;
  }
  // The row cache is kept for every open kind.
  try {
    adrg.block.assign(static_cast<std::size_t>(3) * kBlockRows * static_cast<std::size_t>(ctx.cols), 0);
    for (auto& r : adrg.rows) r.assign(static_cast<std::size_t>(ctx.cols) * 3, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  ctx.win_cols = ctx.cols;
  return 1;
}

// The cached block holding `row` of the window; false on a failed read.
bool cache_row(ImageContext& ctx, int row) {
  if (row < 0 || row >= ctx.rows) return false;
  const int first_col = ctx.first_col, width = ctx.win_cols;
  if (width <= 0 || first_col < 0 || static_cast<long>(first_col) + width > ctx.cols) return false;
  if (row >= adrg.cached_end - kBlockRows && row < adrg.cached_end && adrg.cached_first_col == first_col) return true;
  const int start = row / kBlockRows * kBlockRows;
  const int height = std::min(kBlockRows, ctx.rows - start);
  adrg.cached_end = 0;
  if (adrg_read_window(ctx, first_col, start, width, height, adrg.block.data(), ctx.cols, kBlockRows) != 1)
    return false;
  adrg.cached_end = start + kBlockRows;
  adrg.cached_first_col = first_col;
  return true;
}

const std::uint8_t* block_row(const ImageContext& ctx, int band, int row) {
  return adrg.block.data() +
         (static_cast<std::size_t>(band) * kBlockRows + static_cast<std::size_t>(row % kBlockRows)) *
             static_cast<std::size_t>(ctx.cols);
}

}  // namespace

int adrg_open_image(ImageContext& ctx, const char* path, int band, int kind) {
  if ((kind != 0 && band == 0) || band < 0 || band > 3) return -1;
  ctx.band_offset = band > 0 ? band - 1 : 0;
  if (describe(ctx, path ? path : "") != 1) return -1;
  ctx.bands = 1;
  ctx.read_row = adrg_read_row_band;
  if (band == 0 && kind == 0) {
    adrg.composite = 1;
    adrg.description = {ctx.rows, ctx.cols, 3, adrg.file_kind, ctx.bits};
    adrg.description_saved = 1;
    ctx.read_row = adrg_read_row_rgb;
    ctx.bands = 3;
    ctx.red_offset = 0;
    ctx.green_offset = 1;
    ctx.blue_offset = 2;
    ctx.cmap.band_scale = {0, 0, 0};
  }
  return 1;
}

int adrg_open_bands(ImageContext& ctx, const char* path, int red, int green, int blue, int) {
  for (int b : {red, green, blue})
    if (b < 1 || b > 3) return -1;
  ctx.red_offset = red - 1;
  ctx.green_offset = green - 1;
  ctx.blue_offset = blue - 1;
  if (describe(ctx, path ? path : "") != 1) return -1;
  ctx.bands = 3;
  ctx.read_row = adrg_read_row_rgb;
  GridBlock& g = *ctx.grid_block;
  g.band_stat_min = {0, 0, 0};
  g.band_stat_max = {255, 255, 255};
  ctx.cmap.band_min = {0, 0, 0};
  ctx.cmap.band_max = {255, 255, 255};
  ctx.cmap.band_scale = {0, 0, 0};
  return 1;
}

int adrg_close(ImageContext& ctx) {
  if (ctx.file) std::fclose(ctx.file);
  ctx.file = nullptr;
  adrg.tim.clear();
  adrg.block.clear();
  adrg.block.shrink_to_fit();
  for (auto& r : adrg.rows) r.clear();
  adrg.cached_end = 0;
  adrg.composite = 0;
  return 0;
}

int adrg_read_window(ImageContext& ctx, int a, int b, int w, int h, std::uint8_t* block, int stride,
                     int rows_per_band) {
  const long cols = ctx.cols / kTile * kTile, rows = ctx.rows / kTile * kTile;
  if (!ctx.file || !block || a < 0 || b < 0 || w <= 0 || h <= 0 || a >= cols || a + static_cast<long>(w) - 1 >= cols ||
      b >= rows || b + static_cast<long>(h) - 1 >= rows || stride < w || rows_per_band < h)
    return -1;
  const int last_i = (h + b % kTile - 1) / kTile, last_j = (w + a % kTile - 1) / kTile;
  std::vector<std::uint8_t> line(kTile);
  for (int i = 0; i <= last_i; ++i) {
    const int r0 = i == 0 ? b % kTile : 0, r1 = i == last_i ? (b + h - 1) % kTile : kTile - 1;
    const int out_row = i == 0 ? 0 : (b / kTile + i) * kTile - b;
    for (int j = 0; j <= last_j; ++j) {
      const int c0 = j == 0 ? a % kTile : 0, c1 = j == last_j ? (a + w - 1) % kTile : kTile - 1;
      const int out_col = j == 0 ? 0 : (a / kTile + j) * kTile - a;
      const std::size_t at = static_cast<std::size_t>(a / kTile + j) +
                             static_cast<std::size_t>(adrg.tiles_across) * static_cast<std::size_t>(b / kTile + i);
      if (at >= adrg.tim.size()) return -1;
      const unsigned v = adrg.tim[at];
      const int n = c1 - c0 + 1;
      for (int band = 0; band < 3; ++band) {
        for (int r = r0; r <= r1; ++r) {
          std::uint8_t* out =
              block + (static_cast<std::size_t>(band) * rows_per_band + out_row + (r - r0)) * stride + out_col;
          if (v == 0) {
            std::memset(out, 0, static_cast<std::size_t>(n));
            continue;
          }
          const long offset = adrg.data_start + static_cast<long>(v - 1) * kTileBytes +
                              static_cast<long>(band) * kPlane + static_cast<long>(r) * kTile + c0;
          // A short read inside a tile fails the rectangle.
          if (std::fseek(ctx.file, offset, SEEK_SET) != 0 ||
              std::fread(out, 1, static_cast<std::size_t>(n), ctx.file) != static_cast<std::size_t>(n))
            return -1;
        }
      }
    }
  }
  return 1;
}

int adrg_read_row_band(ImageContext& ctx, int row) {
  if (!cache_row(ctx, row)) return -1;
  std::memcpy(adrg.rows[0].data(), block_row(ctx, ctx.band_offset, row), static_cast<std::size_t>(ctx.win_cols));
  ctx.cur_pixel8 = adrg.rows[0].data();
  return row;
}

int adrg_read_row_rgb(ImageContext& ctx, int row) {
  if (!cache_row(ctx, row)) return -1;
  const std::array<int, 3> offsets{ctx.red_offset, ctx.green_offset, ctx.blue_offset};
  const std::size_t n = static_cast<std::size_t>(ctx.win_cols);
  if (adrg.composite) {
    for (std::size_t k = 0; k < 3; ++k) std::memcpy(adrg.rows[0].data() + k * n, block_row(ctx, offsets[k], row), n);
    ctx.cur_pixel8 = adrg.rows[0].data();
    return 0;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    std::memcpy(adrg.rows[k].data(), block_row(ctx, offsets[k], row), n);
    ctx.cur_band8[k] = adrg.rows[k].data();
  }
  return 0;
}

int adrg_get_description(const ImageContext& ctx, std::array<std::int32_t, 5>& description, ColourMap* cmap_out) {
  if (!adrg.description_saved) return -1;
  description = adrg.description;
  if (cmap_out) cmap_copy(ctx.cmap, *cmap_out);
  return 0;
}

void adrg_clear_description() { adrg.description_saved = 0; }

}  // namespace vp
