// The records and argument helpers of the display routines of "vokdev img
// run" (cmd_img_run_display.cpp, cmd_img_run_grids.cpp): the image
// contexts, colour maps and remaps kept by number, and the wrappers that
// bind a routine of a common form.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "img_run.hpp"
#include "img_run_slots.hpp"
#include "imgdisp/cell_display.hpp"
#include "imgdisp/display.hpp"
#include "imgdisp/drawing.hpp"
#include "vplib/adrg_reader.hpp"
#include "vplib/cell_layers.hpp"
#include "vplib/grid_images.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/grid_rectangles.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/images.hpp"

namespace vokdev::img_run {

using gkscript::Call;
using gkscript::Table;
using vp::ImageContext;

namespace display_aids {

inline Slots<ImageContext> contexts("image context");
inline Slots<vp::ColourMap> colour_maps("colour map");
inline Slots<vp::Remap> remaps("remap");

inline ImageContext& ctx_of(Call& c) { return contexts.get_or_make(c); }
// The PackBits limit set last by the script.
inline std::size_t packbits_limit = 0;
// The input the LZW decoder's code reader was started on last (it reads
// it by address).
inline std::vector<unsigned char> lzw_input;
// The width of the in-memory grid defined last (its rows are read whole)
// and of its window.
inline int memory_columns = 0, memory_window_columns = 0;

// The context's geometry: [type rows cols bands bits win_cols win_rows
// out_cols out_rows].
inline void out_geometry(Call& c, const ImageContext& x) {
  c.out_array(std::vector<double>{double(x.type), double(x.rows), double(x.cols), double(x.bands), double(x.bits),
                                  double(x.win_cols), double(x.win_rows), double(x.out_cols), double(x.out_rows)});
}
// CTX ROW: a row fetcher of the context's open image (one that reads the
// image's strips: the context must have its strip buffer).
inline gkscript::Routine strip_row(int (*f)(ImageContext&, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const int row = c.integer();
    if (!x.raw_row.get()) throw std::runtime_error("no image is open on the context");
    c.out(f(x, row));
  };
}
// CTX ROW: a run fetcher: result [runs] [colours].
inline gkscript::Routine ctx_runs(int (*f)(ImageContext&, int, int&, std::uint16_t*, unsigned char*)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const int row = c.integer();
    if (!x.raw_row.get()) throw std::runtime_error("no image is open on the context");
    // A row of COLS pixels has at most COLS + 1 runs.
    const std::size_t room = static_cast<std::size_t>(std::max(x.cols, 0)) + 2;
    std::vector<std::uint16_t> runs(room);
    std::vector<unsigned char> colours(room);
    int count = 0;
    c.out(f(x, row, count, runs.data(), colours.data()));
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), room);
    runs.resize(n);
    colours.resize(n);
    c.out_array(runs);
    c.out_array(colours);
  };
}
inline gkscript::Routine ctx_int(int (*f)(ImageContext&)) {
  return [f](Call& c) { c.out(f(ctx_of(c))); };
}
inline gkscript::Routine ctx_const_int(int (*f)(const ImageContext&)) {
  return [f](Call& c) { c.out(f(ctx_of(c))); };
}
inline gkscript::Routine ctx_void(void (*f)(ImageContext&)) {
  return [f](Call& c) { f(ctx_of(c)); };
}
// NAME CTX "PATH" KIND: RESULT [geometry]
inline gkscript::Routine open_kind(int (*f)(ImageContext&, const char*, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const std::string path = c.text();
    c.out(f(x, path.c_str(), c.integer()));
    out_geometry(c, x);
  };
}
// NAME CTX "PATH" BAND KIND: RESULT [geometry]
inline gkscript::Routine open_band(int (*f)(ImageContext&, const char*, int, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const std::string path = c.text();
    const int band = c.integer(), kind = c.integer();
    c.out(f(x, path.c_str(), band, kind));
    out_geometry(c, x);
  };
}
// NAME CTX "PATH" RED GREEN BLUE KIND: RESULT [geometry]
inline gkscript::Routine open_rgb(int (*f)(ImageContext&, const char*, int, int, int, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const std::string path = c.text();
    const int r = c.integer(), g = c.integer(), b = c.integer(), kind = c.integer();
    c.out(f(x, path.c_str(), r, g, b, kind));
    out_geometry(c, x);
  };
}
// NAME CTX "PATH" RED GREEN BLUE: RESULT [geometry]
inline gkscript::Routine open_rgb_nokind(int (*f)(ImageContext&, const char*, int, int, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const std::string path = c.text();
    const int r = c.integer(), g = c.integer(), b = c.integer();
    c.out(f(x, path.c_str(), r, g, b));
    out_geometry(c, x);
  };
}
// A header query without the colour map: NAME CTX: RESULT.
template <class H>
inline gkscript::Routine header_query(int (*f)(const ImageContext&, H&, vp::ColourMap*)) {
  return [f](Call& c) {
    H h{};
    vp::ColourMap m;
    c.out(f(ctx_of(c), h, &m));
    c.out(m.count);
  };
}
template <class H>
inline gkscript::Routine header_query_ref(int (*f)(const ImageContext&, H&, vp::ColourMap&)) {
  return [f](Call& c) {
    H h{};
    vp::ColourMap m;
    c.out(f(ctx_of(c), h, m));
    c.out(m.count);
  };
}

inline std::vector<std::uint32_t> words(Call& c) {
  std::vector<std::uint32_t> out;
  for (double v : c.array()) out.push_back(static_cast<std::uint32_t>(static_cast<long long>(v)));
  return out;
}
inline std::vector<unsigned char> bytes(Call& c) {
  std::vector<unsigned char> out;
  for (double v : c.array()) out.push_back(static_cast<unsigned char>(static_cast<long long>(v)));
  return out;
}
inline int count_within(Call& c, std::size_t limit) {
  const int n = c.integer();
  if (n < 0 || static_cast<std::size_t>(n) > limit) throw std::runtime_error("COUNT is beyond the values given");
  return n;
}

// The window arguments: DEV_COL DEV_ROW WIDTH HEIGHT X_SCALE Y_SCALE
// START_COL START_ROW.
struct Window {
  int dev_col = 0, dev_row = 0, width = 0, height = 0;
  double x_scale = 1, y_scale = 1, start_col = 0, start_row = 0;
};
inline Window window_of(Call& c) {
  Window w;
  w.dev_col = c.integer(), w.dev_row = c.integer(), w.width = c.integer(), w.height = c.integer();
  w.x_scale = c.num(), w.y_scale = c.num(), w.start_col = c.num(), w.start_row = c.num();
  return w;
}

// The display and cell-layer entries of one band: PATH TYPE window MODE
// BAND SPARE_A SPARE_B "OPTION1" "OPTION2" (the two spare values are not
// used).
using OneBand = int (*)(const char*, int, int, int, int, int, double, double, double, double, int, int, const char*,
                        const char*);
using ThreeBands = int (*)(const char*, int, int, int, int, int, double, double, double, double, int, int, int, int,
                           const char*, const char*);
inline gkscript::Routine one_band(OneBand f) {
  return [f](Call& c) {
    const std::string path = c.text();
    const int type = c.integer();
    const Window w = window_of(c);
    const int mode = c.integer(), band = c.integer();
    c.integer(), c.integer();
    const std::string o1 = c.text(), o2 = c.text();
    c.out(f(path.c_str(), type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col, w.start_row,
            mode, band, o1.c_str(), o2.c_str()));
  };
}
// PATH TYPE window MODE RED GREEN BLUE "OPTION1" "OPTION2"
inline gkscript::Routine three_bands(ThreeBands f) {
  return [f](Call& c) {
    const std::string path = c.text();
    const int type = c.integer();
    const Window w = window_of(c);
    const int mode = c.integer(), r = c.integer(), g = c.integer(), b = c.integer();
    const std::string o1 = c.text(), o2 = c.text();
    c.out(f(path.c_str(), type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col, w.start_row,
            mode, r, g, b, o1.c_str(), o2.c_str()));
  };
}
// The callable wrappers: PATH PATH_LENGTH TYPE window MODE BAND "OPTION1"
// LENGTH1 "OPTION2" LENGTH2: STATUS (the lengths checked against the
// texts given).
using OneBandF = void (*)(const char*, const int&, const int&, const int&, const int&, const int&, const int&,
                          const float&, const float&, const float&, const float&, const int&, const int&, const char*,
                          const int&, const char*, const int&, int&);
using ThreeBandsF = void (*)(const char*, const int&, const int&, const int&, const int&, const int&, const int&,
                             const float&, const float&, const float&, const float&, const int&, const int&, const int&,
                             const int&, const char*, const int&, const char*, const int&, int&);
inline int text_length(Call& c, const std::string& text) {
  const int n = c.integer();
  if (n < 0 || (n > static_cast<int>(text.size()) && n <= 128))
    throw std::runtime_error("a character count beyond its text");
  return n;
}
inline gkscript::Routine one_band_f(OneBandF f) {
  return [f](Call& c) {
    const std::string path = c.text();
    const int path_length = text_length(c, path);
    const int type = c.integer();
    const Window w = window_of(c);
    const int mode = c.integer(), band = c.integer();
    const std::string o1 = c.text();
    const int l1 = text_length(c, o1);
    const std::string o2 = c.text();
    const int l2 = text_length(c, o2);
    const float xs = float(w.x_scale), ys = float(w.y_scale), sc = float(w.start_col), sr = float(w.start_row);
    int st = 0;
    f(path.c_str(), path_length, type, w.dev_col, w.dev_row, w.width, w.height, xs, ys, sc, sr, mode, band, o1.c_str(),
      l1, o2.c_str(), l2, st);
    c.out(st);
  };
}
inline gkscript::Routine three_bands_f(ThreeBandsF f) {
  return [f](Call& c) {
    const std::string path = c.text();
    const int path_length = text_length(c, path);
    const int type = c.integer();
    const Window w = window_of(c);
    const int mode = c.integer(), r = c.integer(), g = c.integer(), b = c.integer();
    const std::string o1 = c.text();
    const int l1 = text_length(c, o1);
    const std::string o2 = c.text();
    const int l2 = text_length(c, o2);
    const float xs = float(w.x_scale), ys = float(w.y_scale), sc = float(w.start_col), sr = float(w.start_row);
    int st = 0;
    f(path.c_str(), path_length, type, w.dev_col, w.dev_row, w.width, w.height, xs, ys, sc, sr, mode, r, g, b,
      o1.c_str(), l1, o2.c_str(), l2, st);
    c.out(st);
  };
}
// The drawing routines: TYPE "NAME" BAND_MODE BAND V1 V2 V3 [T] [RECT]
// "OPTION1" "OPTION2": STATUS
using Drawer = void (*)(const int&, std::string_view, const int&, const int&, const int&, const int&, const int&,
                        const double*, const int*, std::string_view, std::string_view, int&);
inline gkscript::Routine drawer(Drawer f) {
  return [f](Call& c) {
    const int type = c.integer();
    const std::string name = c.text();
    const int band_mode = c.integer(), band = c.integer(), v1 = c.integer(), v2 = c.integer(), v3 = c.integer();
    const std::vector<double> t = c.numbers(6);
    const std::vector<double> r = c.numbers(4);
    const int rect[4] = {int(r[0]), int(r[1]), int(r[2]), int(r[3])};
    const std::string o1 = c.text(), o2 = c.text();
    int st = 0;
    f(type, name, band_mode, band, v1, v2, v3, t.data(), rect, o1, o2, st);
    c.out(st);
  };
}

// The grid block of the context; refused when there is none.
inline vp::GridBlock& grid_block_of(ImageContext& x) {
  if (!x.grid_block) throw std::runtime_error("the context has no grid block (img_grid_block_new)");
  return *x.grid_block;
}
// A row transform: NAME CTX [ROW] COUNT: [row]
inline gkscript::Routine int_row(void (*f)(const vp::GridBlock&, std::int32_t*, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    std::vector<std::int32_t> row;
    for (double d : c.array()) row.push_back(static_cast<std::int32_t>(static_cast<long long>(d)));
    const int n = count_within(c, row.size());
    f(grid_block_of(x), row.data(), n);
    c.out_array(row);
  };
}
inline gkscript::Routine byte_row(void (*f)(const vp::GridBlock&, std::uint8_t*, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    std::vector<std::uint8_t> row = bytes(c);
    const int n = count_within(c, row.size());
    f(grid_block_of(x), row.data(), n);
    c.out_array(row);
  };
}
// A rectangle reader: NAME CTX FIRST_COL FIRST_ROW COLS ROWS: RESULT
inline gkscript::Routine rect_reader(int (*f)(ImageContext&, int, int, int, int, std::span<const std::int32_t>)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const int fc = c.integer(), fr = c.integer(), cols = c.integer(), rows = c.integer();
    grid_block_of(x);
    c.out(f(x, fc, fr, cols, rows, {}));
  };
}
// A row reader of the context: NAME CTX ROW: RESULT
inline gkscript::Routine row_reader(int (*f)(ImageContext&, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    grid_block_of(x);
    c.out(f(x, c.integer()));
  };
}
// The ADRG cell reads: NAME CTX FIRST_COL FIRST_ROW COLS ROWS: RESULT
// [first values]
inline gkscript::Routine adrg_cells(int (*f)(ImageContext&, int, int, int, int, std::uint8_t*, int, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const int fc = c.integer(), fr = c.integer(), w = c.integer(), h = c.integer();
    if (w < 0 || h < 0 || static_cast<long long>(w) * h > (1 << 22)) throw std::runtime_error("bad rectangle");
    std::vector<std::uint8_t> planes(std::size_t(w) * std::size_t(h) * 3 + 1);
    c.out(f(x, fc, fr, w, h, planes.data(), w, h));
    planes.resize(std::min<std::size_t>(planes.size() - 1, 16));
    c.out_array(planes);
  };
}

// The cell-layer tile drivers: NAME CTX A B C D TRANSPARENT THREE_BAND
// (the four values are not used).
inline gkscript::Routine tile_driver(int (*f)(ImageContext&, double, double, int, int, int, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const double a = c.num(), b = c.num();
    const int k = c.integer(), d = c.integer(), tr = c.integer(), three = c.integer();
    grid_block_of(x);
    c.out(f(x, a, b, k, d, tr, three));
  };
}
// A tile renderer of the drivers: NAME CTX TILE_COL TILE_ROW FIRST_COL
// FIRST_ROW WIDTH HEIGHT: RESULT
inline gkscript::Routine tile_renderer(int (*f)(ImageContext&, int, int, int, int, int, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const int tc = c.integer(), tr = c.integer(), x0 = c.integer(), y0 = c.integer(), w = c.integer(), h = c.integer();
    grid_block_of(x);
    c.out(f(x, tc, tr, x0, y0, w, h));
  };
}
// NAME CTX "PATH" BAND KIND EXTRA: RESULT [geometry]
inline gkscript::Routine open_band_extra(int (*f)(ImageContext&, const char*, int, int, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const std::string path = c.text();
    const int band = c.integer(), kind = c.integer(), extra = c.integer();
    c.out(f(x, path.c_str(), band, kind, extra));
    out_geometry(c, x);
  };
}
// NAME CTX "PATH" RED GREEN BLUE KIND EXTRA: RESULT [geometry]
inline gkscript::Routine open_rgb_extra(int (*f)(ImageContext&, const char*, int, int, int, int, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    const std::string path = c.text();
    const int r = c.integer(), g = c.integer(), b = c.integer(), kind = c.integer(), extra = c.integer();
    c.out(f(x, path.c_str(), r, g, b, kind, extra));
    out_geometry(c, x);
  };
}
// NAME CTX N (a row, a mode or a flag): RESULT
inline gkscript::Routine ctx_row(int (*f)(ImageContext&, int)) {
  return [f](Call& c) {
    ImageContext& x = ctx_of(c);
    c.out(f(x, c.integer()));
  };
}

// The colour of a map's reserved or outside entry (INDEX the record's field
// that names it): NAME MAP R G B, and NAME MAP: R G B.
inline gkscript::Routine set_entry_colour(std::int32_t vp::ColourMap::*index,
                                          void (*f)(vp::ColourMap&, int, int, int)) {
  return [index, f](Call& c) {
    vp::ColourMap& m = colour_maps.get(c);
    const int r = c.integer(), g = c.integer(), b = c.integer();
    if (m.*index < 0 || m.*index >= m.count) throw std::runtime_error("the map has no such entry");
    f(m, r, g, b);
  };
}
inline gkscript::Routine get_entry_colour(std::int32_t vp::ColourMap::*index,
                                          void (*f)(const vp::ColourMap&, int&, int&, int&)) {
  return [index, f](Call& c) {
    vp::ColourMap& m = colour_maps.get(c);
    if (m.*index < 0 || m.*index >= m.count) throw std::runtime_error("the map has no such entry");
    int r = 0, g = 0, b = 0;
    f(m, r, g, b);
    for (int v : {r, g, b}) c.out(v);
  };
}

// An unpacker: NAME [PACKED] COUNT: [values]; COUNT at most what the
// packed units hold (PER samples a DIV units).
template <class In, class Out>
inline gkscript::Routine unpacker(void (*f)(const In*, Out*, int), std::size_t per, std::size_t div) {
  return [f, per, div](Call& c) {
    std::vector<In> in;
    for (double d : c.array()) in.push_back(static_cast<In>(static_cast<long long>(d)));
    const int count = count_within(c, in.size() * per / div);
    in.push_back(0);  // a last partial group reads no further than its samples
    std::vector<Out> out(static_cast<std::size_t>(count));
    f(in.data(), out.data(), count);
    c.out_array(out);
  };
}

// A fetcher's RESULT and [the window's values of the row] (the output
// values in direct mode).
inline void out_fetched_row(Call& c, const ImageContext& x, int r) {
  c.out(r);
  std::vector<double> v;
  const int width = x.direct_mode ? x.out_cols : x.win_cols;
  if (r != -1 && width > 0) {
    if (x.direct_mode && x.cur_out_row) v.assign(x.cur_out_row, x.cur_out_row + width);
    else if (x.bits <= 8 && x.cur_pixel8) v.assign(x.cur_pixel8, x.cur_pixel8 + width);
    else if (x.bits <= 16 && x.cur_pixel16) v.assign(x.cur_pixel16, x.cur_pixel16 + width);
    else if (x.cur_pixel32) v.assign(x.cur_pixel32, x.cur_pixel32 + width);
  }
  c.out_array(v);
}

// read_row CTX ROW: RESULT [the window's values of the row]; read_row KEY
// ROW with a product handler's key (1000 and above) is the handler's.
inline void read_row(Call& c) {
  const int n = c.integer();
  if (n >= 1000) return handler_read_row(c, n);
  std::vector<gkscript::Arg> number(1);
  number[0].number = n;
  gkscript::Kept none;
  Call pick(number, none);
  ImageContext& x = ctx_of(pick);
  const int row = c.integer();
  if (x.read_row == nullptr) throw std::runtime_error("the context has no row fetcher (open an image first)");
  out_fetched_row(c, x, x.read_row(x, row));
}

// The colour, device row, packing, cell-layer and grid routines
// (cmd_img_run_grids.cpp).
void routines_from_remap_set_entry(Table& into);
// The row fetchers and converters of the readers by their names
// (cmd_img_run_fetchers.cpp).
void routines_from_file_read_row_window(Table& into);
void routines_from_grid_apply_nodata_colour(Table& into);

}  // namespace display_aids

}  // namespace vokdev::img_run
