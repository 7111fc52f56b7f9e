// Opening grids for display: the cell layer (or a grid of a stack, or the
// grid held in memory), its statistics, the remap and the colour map, and
// the row reader; the three-band opening of a stack; the grid library's
// window for the display window; the close.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vmgridio/nodata.hpp"
#include "vmfeat/mero.hpp"
#include "vmgridio/remap.hpp"
#include "vmgridio/remap_tables.hpp"
#include "vmgridio/window_rectangles.hpp"
#include "vmgridio/window_rows.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/images.hpp"

namespace vp {
namespace {

struct GridReaderState {
  int memory_open = 0;
  int shadeset = 0;
};
GridReaderState grid_reader;  // for the whole program

void inform_text(const char* text, bool line_end = false) {
  std::string t(text);
  if (line_end) t += '\n';
  vm::meschrC(t.c_str());
  vm::informC("%1%");
}

void inform_value(const char* tmpl, const char* value) {
  vm::meschrC(value);
  vm::informC(tmpl);
}

bool set_maps(ColourMap& cmap, const vok::ColourTable& maps, int count) {
  const std::size_t n = static_cast<std::size_t>(count);
  if (maps.red.size() < n || maps.green.size() < n || maps.blue.size() < n) return false;
  cmap.red = vok::img_calloc(n, 1);
  cmap.green = vok::img_calloc(n, 1);
  cmap.blue = vok::img_calloc(n, 1);
  if (!cmap.red || !cmap.green || !cmap.blue) return false;
  std::memcpy(cmap.red.get(), maps.red.data(), n);
  std::memcpy(cmap.green.get(), maps.green.data(), n);
  std::memcpy(cmap.blue.get(), maps.blue.data(), n);
  return true;
}

// Entries from the shade symbols' colours (step common to the file and
// memory openings); false when there are none.
bool shadeset_map(ColourMap& cmap, int memory_ranges) {
  vok::ColourTable maps;
  std::vector<std::int32_t> fixed;
  int first = 0, last = 0, cls = 0;
  const int n = grid_shadeset_colours(maps, fixed, first, last, cls);
  if (n < 1) return false;
  cmap.count = n;
  cmap.reserved_index = cmap.outside_index = 0;
  cmap.index_base = 1;
  if (memory_ranges > 0 && memory_ranges < n) {
    cmap.count = memory_ranges + 1;
    cmap.first = first;
    cmap.last = first + memory_ranges - 1;
  } else {
    cmap.first = first;
    cmap.last = last;
  }
  cmap.colour_class = cls == 1 ? 1 : 2;
  if (!set_maps(cmap, maps, cmap.count)) return false;
  cmap.fixed_colour = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(cmap.count));
  cmap.has_fixed_colours = 0;
  for (int i = 0; i < cmap.count; ++i) {
    cmap.fixed_colour[static_cast<std::size_t>(i)] =
        i < static_cast<int>(fixed.size()) ? fixed[static_cast<std::size_t>(i)] : -1;
    if (cmap.fixed_colour[static_cast<std::size_t>(i)] >= 0) cmap.has_fixed_colours = 1;
  }
  return true;
}

void clear_cmap(ColourMap& cmap) {
  cmap.count = 0;
  cmap.has_fixed_colours = 0;
  cmap.fixed_colour.reset();
  cmap.stretch_min = cmap.stretch_max = 0;
  cmap.stretch_scale = 0;
  cmap.first = cmap.last = 0;
  cmap.index_base = cmap.outside_index = cmap.reserved_index = 0;
}

// All cells of the layer with a value, for the equal-area remap.
std::vector<double> layer_cells(int layer, bool integer) {
  std::vector<double> cells;
  const int cols = vm::PrivateWindowCols(layer), rows = vm::PrivateWindowRows(layer);
  std::vector<std::int32_t> row(static_cast<std::size_t>(std::max(cols, 0)));
  for (int r = 0; r < rows; ++r) {
    if (vm::GetWindowRow(layer, r, row.data()) != 1) break;
    for (std::int32_t w : row) {
      if (integer) {
        if (w != vm::kMissingInt) cells.push_back(w);
      } else {
        float x = 0;
        std::memcpy(&x, &w, sizeof x);
        if (x != vm::kMissingFloat && std::isfinite(x)) cells.push_back(x);
      }
    }
  }
  return cells;
}

// Access form and lookup table of a remap channel into `s`.
void take_channel(int handle, std::int32_t& access, std::int32_t& first, std::int32_t& last,
                  std::vector<std::int32_t>& table) {
  access = vm::RMPAccessType(handle);
  if (access == 1) {
    int f = 0, l = 0;
    if (vm::RMPLookupTable(handle, f, l, table) == 1) {
      first = f;
      last = l;
    } else {
      access = 2;
    }
  }
}

void table_refused(const char* word) {
  inform_value("Remap table %1% does not exist", word);
  inform_text("Could not initialize tabular transformation");
  inform_text("Using IDENTITY to display");
}

// A remap table keyed on a character item `item` with a "SYMBOL" item is
// reached from the grid's values through its value attribute table.
bool chained_table(const char* word, const std::string& item) {
  char dir[130] = {}, user[10] = {}, table[34] = {};
  if (vm::merpthC(word, dir, user, table) != 0) return false;
  int ch = 0, nrec = 0, reclen = 0;
  vm::meropnC(table, dir, user, 1, &ch, &nrec, &reclen);
  if (ch < 1) return false;
  int def[5] = {};
  const bool keyed = vm::merex2C(ch, item.c_str(), def) > 0 && def[2] == vm::feat::kChar;
  const bool symbol = vm::merex2C(ch, "SYMBOL", def) > 0;
  vm::merclsC(ch);
  return keyed && symbol;
}

// The layer's description: bits per cell, the cell type, and for integer
// layers, which are kept by runs, a second word of 0 and in word 7 the mean
// run length along the rows.
void header_words(GridBlock& b, int type, int layer) {
  const bool integer = type == vm::kCellInt;
  const float mean_run = integer ? static_cast<float>(vm::CellLyrMeanRun(layer)) : 0.0f;
  std::int32_t words[8] = {0, 0, 0, 32, integer ? 1 : 2, integer ? 0 : 1, 0, 0};
  std::memcpy(&words[7], &mean_run, sizeof mean_run);
  std::memcpy(b.header.data(), words, sizeof words);
  b.cell_type = words[4];
  b.run_word = words[5];
}

int alloc_rows(ImageContext& ctx) {
  const std::size_t cols = static_cast<std::size_t>(std::max(ctx.cols, 1));
  ctx.raw_row = vok::img_calloc(cols, 4);
  ctx.raw_row_bytes = cols * 4;
  ctx.pixel_row32 = vok::img_calloc(cols, 4);
  ctx.pixel_row8 = vok::img_calloc(cols, 1);
  if (!ctx.raw_row || !ctx.pixel_row32 || !ctx.pixel_row8) return -1;
  ctx.cur_pixel32 = reinterpret_cast<std::uint32_t*>(ctx.pixel_row32.get());
  ctx.cur_pixel8 = ctx.pixel_row8.get();
  return 1;
}

bool grid_window_box(int layer, const double (&box)[4], int cols, int rows) {
  if (!vm::SetPrivateWindow(layer, box)) return false;
  return vm::PrivateWindowCols(layer) == cols && vm::PrivateWindowRows(layer) == rows;
}

}  // namespace

void grid_window_box_for(const GridBlock& b, int first_col, int first_row, int cols, int rows, double (&box)[4]) {
  const double dx = b.cell_width, dy = b.cell_height;
  const double x0 = b.box[0] + first_col * dx, y0 = b.box[3] - first_row * dy;
  box[0] = x0 + dx / 50;
  box[1] = y0 - rows * dy + dy / 50;
  box[2] = x0 + cols * dx - dx / 50;
  box[3] = y0 - dy / 50;
}

int grid_open_memory(ImageContext& ctx, const char*, int, const char* remap_text, const std::string& colour_text) {
  GridBlock& b = *ctx.grid_block;
  b.external = 0;
  int rows = 0, cols = 0;
  if (grid_memory_open(b, rows, cols) != 1) return -1;
  ctx.type = 10;
  ctx.cols = cols;
  ctx.rows = rows;
  ctx.bits = 32;
  ctx.bands = 1;
  ctx.read_row = grid_read_memory_row;
  std::memcpy(&b.cell_type, b.header.data() + 16, sizeof b.cell_type);
  b.value_type[0] = b.cell_type == 2 ? 2 : 1;
  if (alloc_rows(ctx) != 1) return -1;
  char word[128] = {};
  b.wrap = grid_parse_remap(remap_text, word);
  b.remap_kind = grid_remap_kind(word);
  if (b.remap_kind == 2 || b.remap_kind == 3) return -1;
  if (b.remap_kind == 4) {
    b.remap_handle = vm::RMPTableinInit(word, "VALUE", "SYMBOL");
    if (b.remap_handle < 0) {
      table_refused(word);
      b.remap_kind = 1;
    } else {
      take_channel(b.remap_handle, b.remap_access, b.table_first, b.table_last, b.lookup_storage);
      b.lookup = b.remap_access == 1 ? b.lookup_storage.data() : nullptr;
    }
  }
  clear_cmap(ctx.cmap);
  ctx.cmap.stretch_max = 255;
  ctx.cmap.last = 255;
  if (colour_text.compare(0, 10, "_SHADESET_") == 0) grid_reader.shadeset = 1;
  if (!shadeset_map(ctx.cmap, 0)) return -1;
  ctx.win_cols = cols;
  return 1;
}

int grid_open_image(ImageContext& ctx, const char* name, int band, int kind, const char* remap_text,
                    std::string& colour_text) {
  if (kind != 0 && band == 0) return -1;
  if (!ctx.grid_block) ctx.grid_block = std::make_unique<GridBlock>();
  GridBlock& b = *ctx.grid_block;
  b.layer = {-1, -1, -1};
  ctx.handle = -1;
  const char* n = name ? name : "";
  if (grid_memory_is_name(n)) {
    const int st = grid_open_memory(ctx, n, kind, remap_text, colour_text);
    grid_reader.memory_open = st == 1 ? 1 : 0;
    return st;
  }
  grid_reader.memory_open = 0;
  b.external = 0;
  char word[128] = {};
  b.wrap = grid_parse_remap(remap_text, word);
  b.remap_kind = grid_remap_kind(word);

  std::string grid_name, item_text;
  vm::ParseEvalueExp(n, grid_name, item_text);
  std::string item_name = item_text;
  if (const std::size_t slash = item_text.find('/'); slash != std::string::npos)
    item_name = slash + 2 <= item_text.size() ? item_text.substr(slash + 2) : std::string();
  if (item_name.empty()) item_name = "VALUE";
  const bool chain = b.remap_kind == 4 && !item_text.empty() && chained_table(word, item_name);
  if (vm::StackExists(grid_name)) {
    std::vector<std::string> layers;
    if (!vm::StackLayers(grid_name, layers) || layers.empty()) return -1;
    // A whole stack (band 0) shows its first grid.
    const int pick = band >= 1 && band <= static_cast<int>(layers.size()) ? band : (band == 0 ? 1 : -1);
    if (pick < 1) return -1;
    grid_name = layers[static_cast<std::size_t>(pick - 1)];
  }
  const int handle = vm::CellLayerOpen(grid_name, false);
  if (handle < 0) return -1;
  ctx.handle = handle;
  b.layer[0] = handle;
  const int type = vm::CellLyrEvalType(handle);
  b.value_type[0] = type == vm::kCellInt ? 1 : 2;
  header_words(b, type, handle);
  vm::CellLyrCellSize(handle, b.cell_width, b.cell_height);
  b.cells_across = b.cells_down = vm::kTileSide;
  double box[4] = {};
  vm::CellLyrBox(handle, box);
  std::copy(std::begin(box), std::end(box), b.box.begin());
  ctx.type = 10;
  ctx.cols = b.cell_width > 0 ? static_cast<int>((box[2] - box[0]) / b.cell_width + 0.5) : 0;
  ctx.rows = b.cell_height > 0 ? static_cast<int>((box[3] - box[1]) / b.cell_height + 0.5) : 0;
  if (alloc_rows(ctx) != 1) return -1;
  ctx.win_cols = ctx.cols;
  b.direct_bytes = 1;

  if (vm::StaGetDbl(grid_name, b.linear_min, b.linear_max, b.stat_mean, b.stat_stddev) != 0) {
    char text[300];
    std::snprintf(text, sizeof text, "Unable to read STA file for %s", grid_name.c_str());
    inform_text(text, true);
    return -1;
  }
  if (b.linear_min < 0 || b.linear_max > 255) b.direct_bytes = 0;
  bool zero_one = b.linear_min == 0.0 && b.linear_max == 1.0;
  if (b.value_type[0] == 2 || b.remap_kind == 4 || b.remap_kind == 5) {
    if (b.remap_kind == 3 && b.value_type[0] == 2) {
      inform_text("Floating Point Data : Using Linear Remap ");
      b.remap_kind = 2;
    }
    b.direct_bytes = 0;
    zero_one = false;
  }
  if (b.remap_kind != 4 && b.remap_kind != 5 && vm::CellLyr8BitAccessOK(handle)) {
    vm::CellLyrSetAccessDepth(handle, 8);
  }
  ctx.bands = 1;
  if (vm::CellLyrAccessDepth(handle) == 8) {
    ctx.bits = 8;
    ctx.read_row = grid_read_byte_row;
  } else {
    ctx.bits = 32;
    ctx.read_row = grid_read_row;
  }
  if (b.remap_kind == 2 && !zero_one && b.stat_stddev >= 0) {
    b.linear_min = b.stat_mean - 2 * b.stat_stddev;
    b.linear_max = b.stat_mean + 2 * b.stat_stddev;
  }
  if (b.linear_max - b.linear_min > 0) {
    b.linear_factor = 255.0 / (b.linear_max - b.linear_min);
  } else {
    b.linear_min = 0.0;
    b.linear_factor = 1.0;
  }

  if (b.remap_kind == 3) {
    const std::vector<double> cells = layer_cells(handle, b.value_type[0] == 1);
    b.remap_handle = vm::RMPEqualInit(cells, b.value_type[0] == 1, 256);
    if (b.remap_handle < 0) {
      inform_text("Could not initialize equal area transformation");
      b.remap_kind = 2;
    }
  } else if (b.remap_kind == 4) {
    b.remap_handle = chain ? vm::RMPChainInit(vm::GridVatName(grid_name), "VALUE", item_text, word, item_name, "SYMBOL",
                                              vm::kMissingFloat)
                           : vm::RMPTableinInit(word, item_name, "SYMBOL");
    if (b.remap_handle < 0) {
      table_refused(word);
      b.remap_kind = 1;
    }
  } else if (b.remap_kind == 5) {
    std::vector<float> lower, upper;
    std::vector<std::int32_t> values;
    if (grid_memory_remap_get(lower, upper, values) <= 0) {
      inform_text("Could not get remap environment");
      b.remap_kind = 2;
    } else {
      b.remap_handle = vm::RMPMemoInit(lower, upper, values);
      if (b.remap_handle < 0) {
        inform_text("Could not initialize in memory transform");
        b.remap_kind = 2;
      }
    }
  }
  if (b.remap_kind >= 3 && b.remap_kind <= 5) {
    take_channel(b.remap_handle, b.remap_access, b.table_first, b.table_last, b.lookup_storage);
    b.lookup = b.remap_access == 1 ? b.lookup_storage.data() : nullptr;
  }

  clear_cmap(ctx.cmap);
  grid_reader.shadeset = 0;
  if (img_is_mono_option(colour_text.c_str())) {
    b.remap_kind = 10;
    ctx.cmap.count = 0;
    ctx.cmap.colour_class = 2;
  } else if (colour_text.compare(0, 10, "_SHADESET_") == 0) {
    grid_reader.shadeset = 1;
    std::vector<float> lower, upper;
    std::vector<std::int32_t> values;
    const int m = b.remap_kind == 5 ? std::max(grid_memory_remap_get(lower, upper, values), 0) : 0;
    if (!shadeset_map(ctx.cmap, m)) {
      inform_text("Unable to read colors for grid");
      return -1;
    }
  } else {
    if (colour_text.empty() || colour_text[0] == ' ') {
      colour_text = "GRAY";
    } else {
      vok::ColourTable probe;
      int f = 0, l = 0, c = 0;
      if (grid_colour_map_by_name(colour_text.c_str(), probe, f, l, c) < 1) {
        inform_value("Colormap file %1% not found, using default", colour_text.c_str());
        colour_text = "NOMINAL";
      }
    }
    vok::ColourTable maps;
    int first = 0, last = 0, cls = 0;
    const int count = grid_colour_map_by_name(colour_text.c_str(), maps, first, last, cls);
    if (count < 1 || !set_maps(ctx.cmap, maps, count)) {
      inform_text("Unable to read colors for grid");
      return -1;
    }
    ctx.cmap.count = count;
    ctx.cmap.first = first;
    ctx.cmap.last = last;
    ctx.cmap.reserved_index = ctx.cmap.outside_index = 0;
    ctx.cmap.index_base = 1;
    ctx.cmap.colour_class = cls == 1 ? 1 : 2;
  }
  int v = 0, r = 0, g = 0, bl = 0;
  const int mode = grid_get_nodata_colour(v, r, g, bl);
  if (mode != -1 && !(mode == 3 && r == 0 && g == 0 && bl == 0)) b.direct_bytes = 0;
  if (b.direct_bytes && b.remap_kind == 2 && ctx.cmap.colour_class == 1) {
    ctx.cmap.count = 0;
    ctx.cmap.red.reset();
    ctx.cmap.green.reset();
    ctx.cmap.blue.reset();
    ctx.cmap.first = 0;
    ctx.cmap.last = 255;
    if (zero_one) {
      ctx.cmap.stretch_min = 0;
      ctx.cmap.stretch_max = 1;
      ctx.cmap.stretch_scale = 255.0f;
    } else {
      const auto lo = static_cast<std::int64_t>(std::clamp(std::trunc(b.linear_min), 0.0, 255.0));
      const auto hi = std::max(lo, static_cast<std::int64_t>(std::clamp(std::trunc(b.linear_max), 0.0, 255.0)));
      ctx.cmap.stretch_min = lo;
      ctx.cmap.stretch_max = hi;
      ctx.cmap.stretch_scale = hi == lo ? 1.0f : 255.0f / static_cast<float>(hi - lo);
    }
  } else {
    b.direct_bytes = 0;
  }
  return 1;
}

void grid_close(ImageContext& ctx) {
  GridBlock* b = ctx.grid_block.get();
  if (!b) return;
  if (b->remap_kind > 2 && b->remap_handle > 0) vm::RMPChannelFree(b->remap_handle);
  b->remap_handle = -1;
  if (grid_reader.memory_open) {
    grid_reader.memory_open = 0;
  } else if (b->external) {
    b->external = 0;
  } else if (ctx.handle >= 0) {
    vm::CellLyrSetAccessDepth(ctx.handle, 32);
    vm::CellLayerClose(ctx.handle);
  }
  ctx.handle = -1;
  b->layer = {-1, -1, -1};
}

int grid_set_window(ImageContext& ctx, int first_col, int first_row, int cols, int rows) {
  GridBlock* b = ctx.grid_block.get();
  if (!b) return -1;
  if (b->external) return 1;
  if (grid_reader.memory_open) {
    grid_memory_window(first_col, first_row, cols, rows);
    return 1;
  }
  double box[4] = {};
  grid_window_box_for(*b, first_col, first_row, cols, rows, box);
  for (int s = 0; s < 3; ++s) {
    const int layer = s == 0 && b->layer[0] < 0 ? ctx.handle : b->layer[static_cast<std::size_t>(s)];
    if (layer < 0) continue;
    if (!grid_window_box(layer, box, cols, rows)) return -1;
  }
  ctx.win_cols = cols;
  return 1;
}

}  // namespace vp

namespace vp {
namespace {

void close_band_layers(GridBlock& b) {
  for (std::int32_t& layer : b.layer) {
    if (layer >= 0) {
      vm::CellLyrSetAccessDepth(layer, 32);
      vm::CellLayerClose(layer);
    }
    layer = -1;
  }
}

}  // namespace

int grid_open_bands(ImageContext& ctx, const char* stack, int red, int green, int blue, int, const char* remap_text,
                    const char* model_text) {
  grid_reader.memory_open = 0;
  if (!ctx.grid_block) ctx.grid_block = std::make_unique<GridBlock>();
  GridBlock& b = *ctx.grid_block;
  b.external = 0;
  std::vector<std::string> names;
  const std::string stack_name = stack ? stack : "";
  if (!vm::StackLayers(stack_name, names) || names.empty()) return -1;
  const int n = static_cast<int>(names.size());
  const std::array<int, 3> bands{red, green, blue};
  for (int band : bands)
    if (band < 1 || band > n) return -1;
  b.layer = {-1, -1, -1};
  ctx.handle = -1;
  for (int s = 0; s < 3; ++s) {
    const std::string& name = names[static_cast<std::size_t>(bands[static_cast<std::size_t>(s)] - 1)];
    const int layer = vm::CellLayerOpen(name, false);
    if (layer < 0) {
      close_band_layers(b);
      return -1;
    }
    b.layer[static_cast<std::size_t>(s)] = layer;
    b.value_type[static_cast<std::size_t>(s)] = vm::CellLyrEvalType(layer) == vm::kCellInt ? 1 : 2;
  }
  b.cells_across = b.cells_down = vm::kTileSide;
  double box[4] = {}, cell[2] = {};
  if (vm::StackBnd(stack_name, box) != 0 || vm::StackCellSize(stack_name, cell) != 0) {
    std::fill(std::begin(box), std::end(box), 0.0);
  }
  std::copy(std::begin(box), std::end(box), b.box.begin());
  b.cell_width = cell[0];
  b.cell_height = cell[1];
  ctx.type = 10;
  ctx.cols = cell[0] > 0 ? static_cast<int>((box[2] - box[0]) / cell[0] + 0.5) : 0;
  ctx.rows = cell[1] > 0 ? static_cast<int>((box[3] - box[1]) / cell[1] + 0.5) : 0;
  ctx.bands = n;
  ctx.win_cols = ctx.cols;
  const std::size_t cols = static_cast<std::size_t>(std::max(ctx.cols, 1));
  ctx.raw_row = vok::img_calloc(cols, 4);
  if (!ctx.raw_row) return -1;
  for (std::size_t s = 0; s < 3; ++s) {
    ctx.band_row32[s] = vok::img_calloc(cols, 4);
    ctx.band_row8[s] = vok::img_calloc(cols, 1);
    if (!ctx.band_row32[s] || !ctx.band_row8[s]) return -1;
    ctx.cur_band32[s] = reinterpret_cast<std::uint32_t*>(ctx.band_row32[s].get());
    ctx.cur_band8[s] = ctx.band_row8[s].get();
  }
  bool bytes = true;
  for (std::int32_t layer : b.layer) bytes = bytes && vm::CellLyr8BitAccessOK(layer);
  if (bytes) {
    for (std::int32_t layer : b.layer) vm::CellLyrSetAccessDepth(layer, 8);
    ctx.bits = 8;
    ctx.read_row = grid_read_rgb_byte_row;
  } else {
    ctx.bits = 32;
    ctx.read_row = grid_read_rgb_row;
  }
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  ctx.cmap.band_scale = {0, 0, 0};
  const char* model = model_text ? model_text : "";
  b.three_band_model = std::strncmp(model, "HSV", 3) == 0 ? 2 : 1;

  char word[128] = {};
  b.wrap = grid_parse_remap(remap_text, word);
  b.remap_kind = grid_remap_kind(word);
  if (b.remap_kind == 4) b.remap_kind = 2;
  b.direct_bytes = b.three_band_model == 1 ? 1 : 0;
  for (int t : b.value_type) {
    if (t == 2) {
      if (b.remap_kind == 3) b.remap_kind = 2;
      b.direct_bytes = 0;
    }
  }
  for (std::size_t s = 0; s < 3; ++s) {
    const std::string& name = names[static_cast<std::size_t>(bands[s] - 1)];
    double lo = 0, hi = 0, mean = 0, sd = 0;
    if (vm::StaGetDbl(name, lo, hi, mean, sd) != 0) {
      char text[300];
      std::snprintf(text, sizeof text, "Unable to read STA file for %s", name.c_str());
      inform_text(text, true);
      return -1;
    }
    b.band_stat_mean[s] = mean;
    b.band_stat_stddev[s] = sd;
    if (lo < 0 || hi > 255) b.direct_bytes = 0;
    if (b.remap_kind == 2 && sd >= 0) {
      lo = mean - 2 * sd;
      hi = mean + 2 * sd;
    }
    GridBandRemap& r = b.band[s];
    if (hi - lo > 0) {
      const double top = b.three_band_model == 2 ? (s == 0 ? 359.0 : 99.0) : 255.0;
      r.linear_factor = top / (hi - lo);
    } else {
      lo = 0.0;
      r.linear_factor = 1.0;
    }
    r.linear_min = lo;
    r.linear_max = hi;
    b.band_stat_min[s] = lo;
    b.band_stat_max[s] = hi;
    if (b.remap_kind == 3) {
      const int levels = b.three_band_model == 2 ? (s == 0 ? 361 : 101) : 256;
      const std::vector<double> cells = layer_cells(b.layer[s], b.value_type[s] == 1);
      r.remap_handle = vm::RMPEqualInit(cells, b.value_type[s] == 1, levels);
      if (r.remap_handle < 0) {
        inform_text("Could not initialize transformation");
        return -1;
      }
      take_channel(r.remap_handle, r.remap_access, r.table_first, r.table_last, r.lookup);
    }
  }
  if (b.remap_kind == 1 && b.direct_bytes) {
    ctx.cmap.count = 0;
    ctx.cmap.band_min = {0, 0, 0};
    ctx.cmap.band_max = {255, 255, 255};
    ctx.cmap.band_scale = {0, 0, 0};
  } else if (b.remap_kind == 2 && b.direct_bytes) {
    ctx.cmap.count = 0;
    for (std::size_t s = 0; s < 3; ++s) {
      const auto lo = static_cast<std::int64_t>(std::clamp(std::trunc(b.band_stat_min[s]), 0.0, 255.0));
      const auto hi = std::max(lo, static_cast<std::int64_t>(std::clamp(std::trunc(b.band_stat_max[s]), 0.0, 255.0)));
      ctx.cmap.band_min[s] = lo;
      ctx.cmap.band_max[s] = hi;
      ctx.cmap.band_scale[s] = hi == lo ? 1.0f : static_cast<float>(255.0 / static_cast<double>(hi - lo));
    }
  } else {
    b.direct_bytes = 0;
    vok::ColourTable maps;
    maps.red.assign(257, 0);
    maps.green.assign(257, 0);
    maps.blue.assign(257, 0);
    for (int i = 1; i <= 256; ++i) maps.red[i] = maps.green[i] = maps.blue[i] = static_cast<unsigned char>(i - 1);
    if (!set_maps(ctx.cmap, maps, 257)) return -1;
    ctx.cmap.count = 257;
    ctx.cmap.first = 0;
    ctx.cmap.last = 255;
    ctx.cmap.reserved_index = ctx.cmap.outside_index = 0;
    ctx.cmap.index_base = 1;
    ctx.cmap.colour_class = 1;
  }
  return 1;
}

void grid_close_bands(ImageContext& ctx) {
  GridBlock* b = ctx.grid_block.get();
  if (!b) return;
  if (grid_reader.memory_open) {
    grid_reader.memory_open = 0;
  } else if (b->external) {
    b->external = 0;
  } else {
    if (b->remap_kind > 2) {
      for (GridBandRemap& r : b->band) {
        if (r.remap_handle > 0) vm::RMPChannelFree(r.remap_handle);
        r.remap_handle = -1;
      }
    }
    close_band_layers(*b);
  }
  ctx.handle = -1;
}

}  // namespace vp
