// vokdev img decode for grids (type 10) and ADRG images (type 13): the grid
// or image is opened by its own reader with the remap option (--remap, the
// first option text) and the colour option (--option, the second), or, with
// --memgrid FILE, the cells of grid FILE are handed to the grid held in
// memory and "__grdmem__" is opened; the rows of the window are written as
// the readers deliver them (colour-map entry numbers for grids), 1 byte or
// 4 bytes little-endian a value, band rows one after the other.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vplib/adrg_reader.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/grid_readers.hpp"
#include "imgdisp/display.hpp"
#include "vplib/images.hpp"
#include "vplib/shade.hpp"

namespace {

template <typename T>
void put(std::FILE* out, const T* values, int n) {
  std::vector<unsigned char> b(static_cast<std::size_t>(n) * sizeof(T));
  for (int i = 0; i < n; ++i)
    for (std::size_t k = 0; k < sizeof(T); ++k)
      b[static_cast<std::size_t>(i) * sizeof(T) + k] = static_cast<unsigned char>(values[i] >> (8 * k));
  std::fwrite(b.data(), 1, b.size(), out);
}

// The cells of grid `name`, row by row from the top, into `cells`.
bool load_cells(const std::string& name, int& rows, int& cols, int& type,
                std::vector<std::vector<std::int32_t>>& cells) {
  const int layer = vm::CellLayerOpen(name, false);
  if (layer < 0) return false;
  type = vm::CellLyrEvalType(layer);
  cols = vm::PrivateWindowCols(layer);
  rows = vm::PrivateWindowRows(layer);
  cells.assign(static_cast<std::size_t>(rows), std::vector<std::int32_t>(static_cast<std::size_t>(cols)));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      vm::GetWindowCell(layer, c, r, &cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  vm::CellLayerClose(layer);
  return true;
}

// A grid opener's arguments and what must live while the grid is open.
struct GridOpen {
  vp::ImageContext& ctx;
  int type, band;
  bool rgb;
  const int (&bands)[3];
  int kind;
  std::string remap, colours, memgrid;
  std::vector<std::vector<std::int32_t>> cells;

  // 1 opened, -1 not (closed again).
  int open(const std::string& file) {
    int opened = -1;
    if (type == 13) {
      opened = rgb ? vp::adrg_open_bands(ctx, file.c_str(), bands[0], bands[1], bands[2], kind)
                   : vp::adrg_open_image(ctx, file.c_str(), band, kind);
    } else if (!memgrid.empty()) {
      int rows = 0, cols = 0, cell_type = 0;
      if (!load_cells(memgrid, rows, cols, cell_type, cells)) {
        std::fprintf(stderr, "%s is not a grid\n", memgrid.c_str());
        return -1;
      }
      std::array<unsigned char, 256> header{};
      const std::int32_t word = cell_type == vm::kCellInt ? 1 : 2;
      std::memcpy(header.data() + 16, &word, 4);
      std::vector<const std::int32_t*> pointers;
      for (const auto& row : cells) pointers.push_back(row.data());
      vp::grid_memory_define(rows, cols, header);
      vp::grid_memory_rows(0, rows - 1, pointers);
      opened = vp::grid_open_image(ctx, "__grdmem__", band, kind, remap.c_str(), colours);
    } else if (rgb) {
      opened =
          vp::grid_open_bands(ctx, file.c_str(), bands[0], bands[1], bands[2], kind, remap.c_str(), colours.c_str());
    } else {
      opened = vp::grid_open_image(ctx, file.c_str(), band, kind, remap.c_str(), colours);
    }
    if (opened != 1) {
      close();
      return -1;
    }
    return 1;
  }
  void close() {
    if (type == 13) vp::adrg_close(ctx);
    else if (rgb) vp::grid_close_bands(ctx);
    else vp::grid_close(ctx);
    vp::grid_memory_forget();
  }
};

}  // namespace

int img_decode_grid(const std::string& file, int type, int band, bool rgb, const int (&bands)[3], int kind,
                    const std::string& remap, const std::string& option, const std::string& memgrid, bool window,
                    const int (&win_in)[4], const std::string& out_name) {
  vp::ImageContext ctx;
  vp::cshiniC();  // the shade symbols of program start: the grid held in memory takes its colours from them
  GridOpen g{ctx, type, band, rgb, bands, kind, remap, option, memgrid, {}};
  if (g.open(file) != 1) return 1;
  auto close = [&] { g.close(); };
  std::printf("type %d rows %d cols %d bands %d bits %d\n", type, ctx.rows, ctx.cols, ctx.bands, ctx.bits);
  std::printf("cmap %d first %d last %d\n", ctx.cmap.red ? ctx.cmap.count : 0, ctx.cmap.first, ctx.cmap.last);
  if (ctx.cmap.red)
    for (int i = 0; i < ctx.cmap.count; ++i)
      std::printf("%d %d %d %d\n", i, ctx.cmap.red[i], ctx.cmap.green[i], ctx.cmap.blue[i]);
  std::printf("stretch %lld %lld %g\n", static_cast<long long>(ctx.cmap.stretch_min),
              static_cast<long long>(ctx.cmap.stretch_max), double(ctx.cmap.stretch_scale));
  int win[4] = {win_in[0], win_in[1], win_in[2], win_in[3]};
  if (!window) {
    win[0] = win[1] = 0;
    win[2] = ctx.cols;
    win[3] = ctx.rows;
  }
  if (win[0] < 0 || win[1] < 0 || win[2] <= 0 || win[3] <= 0 || std::int64_t(win[0]) + win[2] > ctx.cols ||
      std::int64_t(win[1]) + win[3] > ctx.rows) {
    std::fprintf(stderr, "The window lies outside the image\n");
    close();
    return 1;
  }
  ctx.first_col = win[0];
  ctx.first_row = win[1];
  ctx.win_cols = ctx.out_cols = win[2];
  ctx.win_rows = ctx.out_rows = win[3];
  ctx.last_col = win[0] + win[2] - 1;
  ctx.last_row = win[1] + win[3] - 1;
  if (type == 10 && vp::grid_set_window(ctx, win[0], win[1], win[2], win[3]) != 1) {
    std::fprintf(stderr, "The grid window cannot be set\n");
    close();
    return 1;
  }
  std::FILE* out = std::fopen(out_name.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "Cannot write %s\n", out_name.c_str());
    close();
    return 1;
  }
  int status = 0;
  const bool composite = type == 13 && !rgb && band == 0 && kind == 0;
  for (int r = ctx.first_row; r <= ctx.last_row; ++r) {
    if (ctx.read_row(ctx, r) == -1) {
      std::fprintf(stderr, "Row %d cannot be read\n", r);
      status = 1;
      break;
    }
    if (rgb) {
      for (std::size_t k = 0; k < 3; ++k) {
        if (ctx.bits <= 8) put(out, ctx.cur_band8[k], ctx.win_cols);
        else put(out, ctx.cur_band32[k], ctx.win_cols);
      }
    } else if (composite) {
      put(out, ctx.cur_pixel8, 3 * ctx.win_cols);
    } else if (ctx.bits <= 8) {
      put(out, ctx.cur_pixel8, ctx.win_cols);
    } else {
      put(out, ctx.cur_pixel32, ctx.win_cols);
    }
  }
  std::fclose(out);
  close();
  return status;
}

// The size of the grid or ADRG image as the display opens it; false when it
// does not open.
bool img_grid_size(const std::string& file, int type, int band, bool rgb, const int (&bands)[3],
                   const std::string& remap, const std::string& option, const std::string& memgrid, int& cols,
                   int& rows) {
  vp::ImageContext ctx;
  GridOpen g{ctx, type, band, rgb, bands, 1, remap, option, memgrid, {}};
  if (g.open(file) != 1) return false;
  cols = ctx.cols;
  rows = ctx.rows;
  g.close();
  return true;
}

// Draws the grid or ADRG image as the screen display entry draws an image:
// opened by its own reader for the screen, the window of the device
// rectangle, the grid library's window, the display rows and colours, the
// drawing loop. 1, or -1.
int img_display_grid(const std::string& file, int type, int band, bool rgb, const int (&bands)[3],
                     const std::string& remap, const std::string& option, const std::string& memgrid,
                     const int (&rect)[4], const double (&scale)[2], const double (&start)[2], int mode) {
  vp::ImageContext ctx;
  GridOpen g{ctx, type, band, rgb, bands, 1, remap, option, memgrid, {}};
  if (g.open(file) != 1) return -1;
  // Opened for the screen: the readers deliver the output columns.
  vp::img_set_direct_mode(ctx);
  const int result = [&] {
    if (!rgb && vp::img_apply_mono_option(ctx, file.c_str(), type, mode, option.c_str()) < 0) mode = 0;
    if (vp::img_setup_display_depth(ctx, mode) < 0) return -1;
    if (vp::img_set_window(ctx, type, rect[0], rect[1], rect[2], rect[3], scale[0], scale[1], start[0], start[1]) == -1)
      return 1;
    if (type == 10 && vp::grid_set_window(ctx, ctx.first_col, ctx.first_row, ctx.win_cols, ctx.win_rows) != 1)
      return -1;
    if (rgb) {
      if (vp::img_alloc_band_rows(ctx) < 0 || vp::img_alloc_output_band_rows(ctx, 's') < 0) return -1;
    } else if (vp::img_alloc_pixel_row(ctx) < 0 || vp::img_alloc_output_row(ctx, 's') < 0) {
      return -1;
    }
    if (vp::img_create_device_row(ctx, mode) < 0) return -1;
    const int m = mode == 1 ? 1 : 0;
    if (rgb) {
      if (vp::img_setup_rgb_colours(ctx, m) < 0) return -1;
      vp::img_select_rgb_converters(ctx);
    } else {
      if (vp::img_setup_colours(ctx, m) < 0) return -1;
      vp::img_select_converters(ctx, m);
    }
    vp::reset_row_fetch(ctx);
    if (vp::img_draw(ctx, scale[0], scale[1], mode) == -1) {
      vm::meschrC("Error in image file data\n");
      vm::informC("%1%");
      return -1;
    }
    return 1;
  }();
  g.close();
  return result;
}

// Plots the grid or ADRG image as the hardcopy entry plots an image: opened
// by its own reader for a plot, the window of the device rectangle, the grid
// library's window, the hardcopy rows and colours, the plotting loop. 1, or
// -1.
int img_plot_grid(const std::string& file, int type, int band, bool rgb, const int (&bands)[3],
                  const std::string& remap, const std::string& option, const std::string& memgrid, const int (&rect)[4],
                  const double (&scale)[2], const double (&start)[2], int base_row, int mode) {
  if (mode == 1) return -1;  // TRANSPARENT cannot be plotted
  vp::ImageContext ctx;
  GridOpen g{ctx, type, band, rgb, bands, 4, remap, option, memgrid, {}};
  if (g.open(file) != 1) return -1;
  const int result = [&] {
    if (!rgb && vp::img_apply_mono_option(ctx, file.c_str(), type, mode, option.c_str()) < 0) return -1;
    vp::img_set_hardcopy_depth(ctx);
    if (vp::img_set_window(ctx, type, rect[0], rect[1], rect[2], rect[3], scale[0], scale[1], start[0], start[1]) == -1)
      return 1;
    if (type == 10 && vp::grid_set_window(ctx, ctx.first_col, ctx.first_row, ctx.win_cols, ctx.win_rows) != 1)
      return -1;
    if (rgb) {
      if (vp::img_alloc_band_rows(ctx) < 0 || vp::img_alloc_output_band_rows(ctx, 'p') < 0 ||
          vp::img_alloc_packed_row(ctx) < 0)
        return -1;
    } else if (vp::img_alloc_pixel_row(ctx) < 0 || vp::img_alloc_output_row(ctx, 'p') < 0 ||
               vp::img_alloc_packed_row(ctx) < 0) {
      return -1;
    }
    int colour_class = 0;
    if (rgb) {
      if (vp::img_setup_rgb_colours(ctx, 0) < 0) return -1;
      vp::img_select_rgb_converters(ctx);
    } else {
      colour_class = vp::img_setup_colours(ctx, 0);
      if (colour_class < 0) return -1;
      vp::img_select_converters(ctx, 0);
    }
    vp::reset_row_fetch(ctx);
    if (vp::img_plot_rows(ctx, scale[0], scale[1], base_row, colour_class, rgb ? 1 : 0) == -1) {
      vm::meschrC("Error in image file data\n");
      vm::informC("%1%");
      return -1;
    }
    return 1;
  }();
  g.close();
  return result;
}
