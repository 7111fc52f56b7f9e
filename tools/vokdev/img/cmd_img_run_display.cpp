// "vokdev img run" (img_run.hpp): the image context and its buffers, the
// display window, the display, plot and cell-layer entries, the drawing
// routines and the journal's image records, the readers by type and the
// colour map and remap records (the colour, device row, packing and grid
// routines in cmd_img_run_grids.cpp). An image context is numbered (1 to
// 64): the first call that names a number makes it.
#include "img_run_display_aids.hpp"

namespace vokdev::img_run {

namespace {

using namespace display_aids;

void routines_from_img_context_init(Table& into) {
  // clang-format off
  into.insert({
      // The image context and opening by type.
      {"img_context_init", ctx_int(vp::img_context_init)},
      {"img_grid_block_new", ctx_int(vp::img_grid_block_new)},
      // img_open CTX "PATH" TYPE BAND KIND "OPTION1" "OPTION2"
      {"img_open", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string path = c.text();
         const int type = c.integer(), band = c.integer(), kind = c.integer();
         const std::string o1 = c.text(), o2 = c.text();
         c.out(vp::img_open(x, path.c_str(), type, band, kind, o1.c_str(), o2.c_str()));
         out_geometry(c, x);
       }},
      {"img_open_bands", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string path = c.text();
         const int type = c.integer(), r = c.integer(), g = c.integer(), b = c.integer(), kind = c.integer();
         const std::string o1 = c.text(), o2 = c.text();
         c.out(vp::img_open_bands(x, path.c_str(), type, r, g, b, kind, o1.c_str(), o2.c_str()));
         out_geometry(c, x);
       }},
      // The TIFF reader's strip access and row fetchers on the context's open
      // TIFF image: tiff_read_row_lzw CTX ROW (and _plain, _mh, _g4,
      // _packbits, _refused), tiff_read_strip CTX STRIP: the strip's bytes,
      // tiff_read_runs_mh CTX ROW (and _g4): result [runs] [colours]
      {"tiff_read_row_plain", strip_row(vp::tiff_read_row_plain)},
      {"tiff_read_row_mh", strip_row(vp::tiff_read_row_mh)},
      {"tiff_read_row_g4", strip_row(vp::tiff_read_row_g4)},
      {"tiff_read_row_lzw", strip_row(vp::tiff_read_row_lzw)},
      {"tiff_read_row_packbits", strip_row(vp::tiff_read_row_packbits)},
      {"tiff_read_row_refused", strip_row(vp::tiff_read_row_refused)},
      {"tiff_read_strip", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int s = c.integer();
         if (!x.raw_row.get()) throw std::runtime_error("no image is open on the context");
         c.out(vp::tiff_read_strip(x, s));
       }},
      {"tiff_read_runs_mh", ctx_runs(vp::tiff_read_runs_mh)},
      {"tiff_read_runs_g4", ctx_runs(vp::tiff_read_runs_g4)},
      // tiff_strip_init SAMPLES KIND THREE-BAND: the state of a new image
      {"tiff_strip_init", [](Call& c) {
         const int samples = c.integer(), kind = c.integer();
         vp::tiff_strip_init(samples, kind, c.integer() != 0);
         c.out(0);
       }},
      {"img_close_file", ctx_int(vp::img_close_file)},
      {"img_close_bands_file", ctx_int(vp::img_close_bands_file)},
      {"img_close", ctx_int(vp::img_close)},
      {"img_close_keep_buffers", ctx_int(vp::img_close_keep_buffers)},
      {"img_close_bands", ctx_int(vp::img_close_bands)},
      {"img_close_bands_keep_buffers", ctx_int(vp::img_close_bands_keep_buffers)},
      {"img_set_direct_mode", ctx_void(vp::img_set_direct_mode)},
      {"img_clear_direct_mode", ctx_void(vp::img_clear_direct_mode)},
      {"img_select_runs", ctx_int(vp::img_select_runs)},
      {"img_has_runs", ctx_int(vp::img_has_runs)},

      // The context's buffers; the size letter as a text ("B", "S", "L").
      {"img_alloc_pixel_row", ctx_int(vp::img_alloc_pixel_row)},
      {"img_alloc_band_rows", ctx_int(vp::img_alloc_band_rows)},
      {"img_alloc_output_row", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string l = c.text();
         c.out(vp::img_alloc_output_row(x, l.empty() ? ' ' : l[0]));
       }},
      {"img_alloc_output_band_rows", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string l = c.text();
         c.out(vp::img_alloc_output_band_rows(x, l.empty() ? ' ' : l[0]));
       }},
      {"img_alloc_packed_row", ctx_int(vp::img_alloc_packed_row)},
      {"img_set_hardcopy_depth", ctx_int(vp::img_set_hardcopy_depth)},
      {"img_clear_input_rows", ctx_void(vp::img_clear_input_rows)},
      {"img_clear_output_rows", ctx_void(vp::img_clear_output_rows)},
      {"img_clear_maps", ctx_void(vp::img_clear_maps)},
      {"img_free_pixel_row", ctx_void(vp::img_free_pixel_row)},
      {"img_free_band_rows", ctx_void(vp::img_free_band_rows)},
      {"img_free_reader_buffers", ctx_void(vp::img_free_reader_buffers)},
      {"img_free_pixel_buffers", ctx_void(vp::img_free_pixel_buffers)},
      {"img_free_band_buffers", ctx_void(vp::img_free_band_buffers)},
      {"img_free_output_row", ctx_void(vp::img_free_output_row)},
      {"img_free_output_band_rows", ctx_void(vp::img_free_output_band_rows)},
      {"img_free_output_maps", ctx_void(vp::img_free_output_maps)},
      {"cmap_free_maps", [](Call& c) { vp::cmap_free_maps(colour_maps.get_or_make(c)); }},
      {"remap_free_tables", [](Call& c) { vp::remap_free_tables(remaps.get_or_make(c)); }},
      {"img_element_bits", [](Call& c) { c.out(vp::img_element_bits(c.integer())); }},

      // The display window and the hardcopy rows.
      // img_set_window CTX TYPE DEV_COL DEV_ROW WIDTH HEIGHT X_SCALE Y_SCALE
      // START_COL START_ROW: RESULT [geometry]
      {"img_set_window", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int type = c.integer();
         const Window w = window_of(c);
         c.out(vp::img_set_window(x, type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col,
                                  w.start_row));
         out_geometry(c, x);
       }},
      {"img_plot_rows", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const double xs = c.num(), ys = c.num();
         const int base = c.integer(), cls = c.integer(), band_flag = c.integer();
         c.out(vp::img_plot_rows(x, xs, ys, base, cls, band_flag));
       }},
      {"UPDIMB", [](Call& c) {
         const std::vector<double> v = c.numbers(7);
         vp::UPDIMB(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]), int(v[6]));
       }},
      // UPDIMG X Y WIDTH HEIGHT COLUMNS ROWS [VALUES]
      {"UPDIMG", [](Call& c) {
         const std::vector<double> v = c.numbers(6);
         const std::vector<std::uint32_t> values = words(c);
         if (v[4] < 0 || v[5] < 0 || values.size() < static_cast<std::size_t>(v[4] * v[5]))
           throw std::runtime_error("fewer values than COLUMNS x ROWS");
         vp::UPDIMG(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]), values);
       }},
      {"imgres_value", [](Call& c) { c.out(vp::imgres_value(c.integer())); }},

      // The display and plot entries and their callable wrappers.
      // img_plot_image PATH TYPE window BASE_ROW MODE BAND SPARE_A SPARE_B
      // "OPTION1" "OPTION2"
      {"img_plot_image", [](Call& c) {
         const std::string path = c.text();
         const int type = c.integer();
         const Window w = window_of(c);
         const int base = c.integer(), mode = c.integer(), band = c.integer();
         c.integer(), c.integer();
         const std::string o1 = c.text(), o2 = c.text();
         c.out(vp::img_plot_image(path.c_str(), type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale,
                                  w.start_col, w.start_row, base, mode, band, o1.c_str(), o2.c_str()));
       }},
      {"img_plot_bands", [](Call& c) {
         const std::string path = c.text();
         const int type = c.integer();
         const Window w = window_of(c);
         const int base = c.integer(), mode = c.integer(), r = c.integer(), g = c.integer(), b = c.integer();
         const std::string o1 = c.text(), o2 = c.text();
         c.out(vp::img_plot_bands(path.c_str(), type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale,
                                  w.start_col, w.start_row, base, mode, r, g, b, o1.c_str(), o2.c_str()));
       }},
      {"img_display_image", one_band(vp::img_display_image)},
      {"img_display_bands", three_bands(vp::img_display_bands)},
      // IMG_PLOT_IMAGE_F PATH LENGTH TYPE window BASE_ROW MODE BAND
      // "OPTION1" LENGTH1 "OPTION2" LENGTH2
      {"IMG_PLOT_IMAGE_F", [](Call& c) {
         const std::string path = c.text();
         const int pl = text_length(c, path), type = c.integer();
         const Window w = window_of(c);
         const int base = c.integer(), mode = c.integer(), band = c.integer();
         const std::string o1 = c.text();
         const int l1 = text_length(c, o1);
         const std::string o2 = c.text();
         const int l2 = text_length(c, o2);
         const float xs = float(w.x_scale), ys = float(w.y_scale), sc = float(w.start_col), sr = float(w.start_row);
         int st = 0;
         vp::IMG_PLOT_IMAGE_F(path.c_str(), pl, type, w.dev_col, w.dev_row, w.width, w.height, xs, ys, sc, sr, base,
                              mode, band, o1.c_str(), l1, o2.c_str(), l2, st);
         c.out(st);
       }},
      {"IMG_PLOT_BANDS_F", [](Call& c) {
         const std::string path = c.text();
         const int pl = text_length(c, path), type = c.integer();
         const Window w = window_of(c);
         const int base = c.integer(), mode = c.integer(), r = c.integer(), g = c.integer(), b = c.integer();
         const std::string o1 = c.text();
         const int l1 = text_length(c, o1);
         const std::string o2 = c.text();
         const int l2 = text_length(c, o2);
         const float xs = float(w.x_scale), ys = float(w.y_scale), sc = float(w.start_col), sr = float(w.start_row);
         int st = 0;
         vp::IMG_PLOT_BANDS_F(path.c_str(), pl, type, w.dev_col, w.dev_row, w.width, w.height, xs, ys, sc, sr, base,
                              mode, r, g, b, o1.c_str(), l1, o2.c_str(), l2, st);
         c.out(st);
       }},
      {"IMG_DISPLAY_IMAGE_F", one_band_f(vp::IMG_DISPLAY_IMAGE_F)},
      {"IMG_DISPLAY_BANDS_F", three_bands_f(vp::IMG_DISPLAY_BANDS_F)},
      {"CELL_DISPLAY_ADRG_F", one_band_f(vp::CELL_DISPLAY_ADRG_F)},
      {"CELL_DISPLAY_ADRG_BANDS_F", three_bands_f(vp::CELL_DISPLAY_ADRG_BANDS_F)},
      {"CELL_DISPLAY_IMAGINE_F", one_band_f(vp::CELL_DISPLAY_IMAGINE_F)},
      {"CELL_DISPLAY_IMAGINE_BANDS_F", three_bands_f(vp::CELL_DISPLAY_IMAGINE_BANDS_F)},
      {"CELL_DISPLAY_GRID_F", one_band_f(vp::CELL_DISPLAY_GRID_F)},
      {"CELL_DISPLAY_GRID_BANDS_F", three_bands_f(vp::CELL_DISPLAY_GRID_BANDS_F)},

      // One-bit display options.
      {"img_apply_mono_option", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string path = c.text();
         const int type = c.integer(), mode = c.integer();
         c.out(vp::img_apply_mono_option(x, path.c_str(), type, mode, c.text().c_str()));
       }},
      {"img_parse_mono_option", [](Call& c) {
         vp::MonoOption o;
         c.out(vp::img_parse_mono_option(c.text().c_str(), o));
         c.out(o.kind);
       }},
      {"img_is_mono_option", [](Call& c) { c.out(vp::img_is_mono_option(c.text().c_str())); }},
      {"img_mono_colour_map", [](Call& c) {
         vok::ColourTable m;
         int first = 0, last = 0, count = 0;
         c.out(vp::img_mono_colour_map(c.text().c_str(), m, first, last, count));
         c.out(first);
         c.out(last);
         c.out(count);
         c.out_array(m.red);
         c.out_array(m.green);
         c.out_array(m.blue);
       }},
      // img_mono_option_text KIND FG_IS_SHADE FG_SHADE [FG_COLOUR]
      // BG_IS_SHADE BG_SHADE [BG_COLOUR]
      {"img_mono_option_text", [](Call& c) {
         const int kind = c.integer(), fg_is = c.integer(), fg = c.integer();
         const vp::Colour fgc = c.colour();
         const int bg_is = c.integer(), bg = c.integer();
         const vp::Colour bgc = c.colour();
         std::string text;
         c.out(vp::img_mono_option_text(kind, fg_is, fg, fgc, bg_is, bg, bgc, text));
         c.out_text(text);
       }},

      // The drawing routines.
      // IMGRPL MODE CHANNEL [R] FILL: STATUS
      {"IMGRPL", [](Call& c) {
         const int mode = c.integer(), channel = c.integer();
         const std::vector<double> r = c.numbers(6);
         const int fill = c.integer();
         int st = 0;
         vp::IMGRPL(mode, channel, r.data(), fill, st);
         c.out(st);
       }},
      // IMGPLT TYPE "NAME" BAND_MODE BAND MODE SPARE SPARE [T] BASE_ROW
      // [RECT] "OPTION1" "OPTION2": STATUS
      {"IMGPLT", [](Call& c) {
         const int type = c.integer();
         const std::string name = c.text();
         const int band_mode = c.integer(), band = c.integer(), v1 = c.integer(), v2 = c.integer(), v3 = c.integer();
         const std::vector<double> tr = c.numbers(6);
         const int base = c.integer();
         const std::vector<double> r = c.numbers(4);
         const int rect[4] = {int(r[0]), int(r[1]), int(r[2]), int(r[3])};
         const std::string o1 = c.text(), o2 = c.text();
         int st = 0;
         vp::IMGPLT(type, name, band_mode, band, v1, v2, v3, tr.data(), base, rect, o1, o2, st);
         c.out(st);
       }},
      {"IMGDSP", drawer(vp::IMGDSP)},
      {"ROWDSP", drawer(vp::ROWDSP)},
      {"GRDDSP", drawer(vp::GRDDSP)},
      {"BLKDSP", drawer(vp::BLKDSP)},
  });
  // clang-format on
}

void routines_from_imgwin(Table& into) {
  // clang-format off
  into.insert({
      // IMGWIN [T] [RECT]: X_SCALE Y_SCALE START_COL START_ROW DEV_COL
      // DEV_ROW WIDTH HEIGHT STATUS
      {"IMGWIN", [](Call& c) {
         const std::vector<double> tr = c.numbers(6);
         const std::vector<double> r = c.numbers(4);
         const int rect[4] = {int(r[0]), int(r[1]), int(r[2]), int(r[3])};
         float xs = 0, ys = 0, sc = 0, sr = 0;
         int dc = 0, dr = 0, w = 0, h = 0, st = 0;
         vp::IMGWIN(tr.data(), rect, xs, ys, sc, sr, dc, dr, w, h, st);
         for (double v : {double(xs), double(ys), double(sc), double(sr)}) c.out(v);
         for (int v : {dc, dr, w, h, st}) c.out(v);
       }},
      {"IMGVIS", [](Call& c) {
         const std::vector<double> tr = c.numbers(6);
         const std::vector<double> r = c.numbers(4);
         const int rect[4] = {int(r[0]), int(r[1]), int(r[2]), int(r[3])};
         const int rows = c.integer(), cols = c.integer();
         int visible = 0;
         vp::IMGVIS(tr.data(), rect, rows, cols, visible);
         c.out(visible);
       }},

      // The journal's image records: readers take the channel.
      {"img_read_transform", [](Call& c) {
         double v[6] = {};
         c.out(vp::img_read_transform(c.integer(), v));
         c.out_array(std::vector<double>(v, v + 6));
       }},
      {"img_read_box", [](Call& c) {
         double v[4] = {};
         c.out(vp::img_read_box(c.integer(), v));
         c.out_array(std::vector<double>(v, v + 4));
       }},
      {"img_read_size", [](Call& c) {
         int rows = 0, cols = 0;
         c.out(vp::img_read_size(c.integer(), rows, cols));
         c.out(rows);
         c.out(cols);
       }},
      {"img_read_colour", [](Call& c) {
         int cls = 0, count = 0;
         c.out(vp::img_read_colour(c.integer(), cls, count));
         c.out(cls);
         c.out(count);
       }},
      {"img_read_maps", [](Call& c) {
         const int channel = c.integer(), count = c.integer();
         if (count < 0 || count > 65536) throw std::runtime_error("bad count");
         std::vector<unsigned char> r(static_cast<std::size_t>(count)), g(static_cast<std::size_t>(count)), b(static_cast<std::size_t>(count));
         c.out(vp::img_read_maps(channel, count, r.data(), g.data(), b.data()));
         c.out_array(r);
         c.out_array(g);
         c.out_array(b);
       }},
      {"img_read_row", [](Call& c) {
         std::vector<std::int32_t> buffer(1 << 16);
         int count = 0;
         c.out(vp::img_read_row(c.integer(), buffer, count));
         buffer.resize(std::size_t(std::clamp(count, 0, 1 << 16)));
         c.out_array(buffer);
       }},
      {"img_read_drape", [](Call& c) {
         std::vector<float> pairs(1 << 16);
         int n = 0, count = 0;
         c.out(vp::img_read_drape(c.integer(), n, count, pairs));
         c.out(n);
         c.out(count);
       }},
      {"img_skip_to_end", [](Call& c) {
         std::vector<std::int32_t> buffer(1 << 16);
         c.out(vp::img_skip_to_end(c.integer(), buffer));
       }},
      {"img_write_transform", [](Call& c) { c.out(vp::img_write_transform(c.numbers(6).data())); }},
      {"img_write_drape_marker", [](Call& c) { c.out(vp::img_write_drape_marker()); }},
      {"img_write_box", [](Call& c) { c.out(vp::img_write_box(c.numbers(4).data())); }},
      {"img_write_size", [](Call& c) {
         const int rows = c.integer();
         c.out(vp::img_write_size(rows, c.integer()));
       }},
      {"img_write_colour", [](Call& c) {
         const int cls = c.integer();
         c.out(vp::img_write_colour(cls, c.integer()));
       }},
      // img_write_maps COUNT [R] [G] [B]
      {"img_write_maps", [](Call& c) {
         const int count = c.integer();
         const std::vector<unsigned char> r = bytes(c), g = bytes(c), b = bytes(c);
         if (count < 0 || std::size_t(count) > std::min({r.size(), g.size(), b.size()}))
           throw std::runtime_error("the maps are shorter than COUNT");
         c.out(vp::img_write_maps(count, r.data(), g.data(), b.data()));
       }},
      // img_write_row [VALUES] COUNT
      {"img_write_row", [](Call& c) {
         std::vector<std::int32_t> v;
         for (double d : c.array()) v.push_back(std::int32_t(d));
         const int count = count_within(c, v.size());
         v.resize(static_cast<std::size_t>(count));
         c.out(vp::img_write_row(v));
       }},
      // img_write_drape N COUNT [PAIRS]
      {"img_write_drape", [](Call& c) {
         const int n = c.integer(), count = c.integer();
         std::vector<float> p;
         for (double d : c.array()) p.push_back(float(d));
         if (count < 0 || p.size() < std::size_t(count) * 2) throw std::runtime_error("fewer than 2 x COUNT reals");
         p.resize(std::size_t(count) * 2);
         c.out(vp::img_write_drape(n, count, p));
       }},
      {"img_write_end", [](Call& c) { c.out(vp::img_write_end()); }},
      {"img_write_extent", [](Call& c) { c.out(vp::img_write_extent(c.numbers(4).data())); }},
      {"IMGTRN", [](Call& c) {
         double v[6] = {};
         int st = 0;
         vp::IMGTRN(c.integer(), v, st);
         c.out_array(std::vector<double>(v, v + 6));
         c.out(st);
       }},
      {"IMGDIM", [](Call& c) {
         int rows = 0, cols = 0, st = 0;
         vp::IMGDIM(c.integer(), rows, cols, st);
         c.out(rows);
         c.out(cols);
         c.out(st);
       }},
      {"IMGSKP", [](Call& c) {
         int st = 0;
         vp::IMGSKP(c.integer(), st);
         c.out(st);
       }},
      {"IMGDES", [](Call& c) {
         int st = 0;
         vp::IMGDES(c.integer(), st);
         c.out(st);
       }},
      {"IMGBEG", [](Call& c) {
         int mode = 0;
         vp::IMGBEG(mode);
         c.out(mode);
       }},
      {"img_graphic_size", [](Call& c) {
         int rows = 0, cols = 0;
         c.out(vp::img_graphic_size(c.integer(), rows, cols));
         c.out(rows);
         c.out(cols);
       }},
      {"img_copy_group", [](Call& c) { c.out(vp::img_copy_group(c.integer())); }},

      // The row fetch of the context.
      {"read_row", read_row},
      {"unpack_row", [](Call& c) {
         ImageContext& x = ctx_of(c);
         if (x.unpack_row == nullptr) throw std::runtime_error("the context has no row converter");
         x.unpack_row(x);
       }},
      {"reset_row_fetch", ctx_void(vp::reset_row_fetch)},
      // rlc_read_runs CTX ROW: RESULT COUNT [lengths] [values]
      {"rlc_read_runs", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int row = c.integer();
         std::vector<std::uint16_t> runs(std::size_t(std::max(0, x.cols)) + 2);
         std::vector<unsigned char> colours(runs.size());
         int count = 0;
         c.out(vp::rlc_read_runs(x, row, count, runs.data(), colours.data()));
         c.out(count);
         runs.resize(std::size_t(std::clamp(count, 0, int(runs.size()))));
         colours.resize(runs.size());
         c.out_array(runs);
         c.out_array(colours);
       }},
      {"reset_band_fetch", ctx_void(vp::reset_band_fetch)},

      // The readers by type.
      {"udf_open_image", open_band_extra(vp::udf_open_image)},
      {"udf_open_bands", open_rgb_extra(vp::udf_open_bands)},
      {"udf_close", ctx_int(vp::udf_close)},
      {"udf_get_description", header_query(vp::udf_get_description)},
      {"udf_clear_description", [](Call&) { vp::udf_clear_description(); }},
      {"udf_read_row", ctx_row(vp::udf_read_row)},
      {"grass_open_image", open_kind(vp::grass_open_image)},
      {"grass_close_image", ctx_void(vp::grass_close_image)},
      {"grass_get_header", header_query_ref(vp::grass_get_header)},
      {"grass_read_row_addresses", ctx_int(vp::grass_read_row_addresses)},
      {"grass_alloc_packed_row", ctx_int(vp::grass_alloc_packed_row)},
      // grass_cell_value N [BYTES]
      {"grass_cell_value", [](Call& c) {
         const int n = c.integer();
         const std::vector<unsigned char> b = bytes(c);
         if (n < 0 || n > 4 || b.size() < std::size_t(n)) throw std::runtime_error("fewer bytes than N");
         c.out(vp::grass_cell_value(n, b.data()));
       }},
      {"adrg_open_image", open_band(vp::adrg_open_image)},
      {"adrg_open_bands", open_rgb(vp::adrg_open_bands)},
      {"adrg_close", ctx_int(vp::adrg_close)},
      // adrg_read_window CTX FIRST_COL FIRST_ROW WIDTH HEIGHT: RESULT
      // [first values of the red plane]
      {"adrg_read_window", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int fc = c.integer(), fr = c.integer(), w = c.integer(), h = c.integer();
         if (w < 0 || h < 0 || static_cast<long long>(w) * h > (1 << 22)) throw std::runtime_error("bad rectangle");
         std::vector<std::uint8_t> block(std::size_t(w) * std::size_t(h) * 3 + 1);
         c.out(vp::adrg_read_window(x, fc, fr, w, h, block.data(), w, h));
         block.resize(std::min<std::size_t>(block.size() - 1, 16));
         c.out_array(block);
       }},
      {"adrg_read_row_band", ctx_row(vp::adrg_read_row_band)},
      {"adrg_read_row_rgb", ctx_row(vp::adrg_read_row_rgb)},
      {"adrg_get_description", [](Call& c) {
         std::array<std::int32_t, 5> d{};
         vp::ColourMap m;
         c.out(vp::adrg_get_description(ctx_of(c), d, &m));
         c.out_array(d);
       }},
      {"adrg_clear_description", [](Call&) { vp::adrg_clear_description(); }},
      {"jfif_open_image", open_band(vp::jfif_open_image)},
      {"jfif_open_bands", open_rgb_nokind(vp::jfif_open_bands)},
      {"jfif_close", ctx_int(vp::jfif_close)},
      {"jfif_read_row", ctx_row(vp::jfif_read_row)},
      {"jfif_get_description", [](Call& c) {
         std::array<std::int32_t, 6> d{};
         vp::ColourMap m;
         c.out(vp::jfif_get_description(ctx_of(c), d, m));
         c.out_array(d);
       }},
      {"jfif_clear_description", [](Call&) { vp::jfif_clear_description(); }},
      {"bmp_open_image", open_band(vp::bmp_open_image)},
      {"bmp_open_bands", open_rgb_nokind(vp::bmp_open_bands)},
      {"bmp_close", ctx_int(vp::bmp_close)},
      {"bmp_seek_start", ctx_void(vp::bmp_seek_start)},
      {"bmp_read_row", ctx_row(vp::bmp_read_row)},
      {"bmp_get_header", [](Call& c) {
         vok::BmpHeader h;
         vp::ColourMap m;
         c.out(vp::bmp_get_header(ctx_of(c), h, m));
         c.out(h.width);
         c.out(h.height);
         c.out(h.bits);
       }},
      {"bmp_clear_header", [](Call&) { vp::bmp_clear_header(); }},
  });
  // clang-format on
}

void routines_from_grid_open_image(Table& into) {
  // clang-format off
  into.insert({
      // grid_open_image CTX "NAME" BAND KIND "REMAP" "COLOUR": RESULT
      // [geometry] "COLOUR" (the colour text as the reader left it)
      {"grid_open_image", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string name = c.text();
         const int band = c.integer(), kind = c.integer();
         const std::string remap = c.text();
         std::string colour = c.text();
         c.out(vp::grid_open_image(x, name.c_str(), band, kind, remap.c_str(), colour));
         out_geometry(c, x);
         c.out_text(colour);
       }},
      {"grid_open_memory", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string name = c.text();
         const int kind = c.integer();
         const std::string remap = c.text();
         const std::string colour = c.text();
         c.out(vp::grid_open_memory(x, name.c_str(), kind, remap.c_str(), colour));
         out_geometry(c, x);
       }},
      {"grid_close", ctx_void(vp::grid_close)},
      {"grid_open_bands", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string stack = c.text();
         const int r = c.integer(), g = c.integer(), b = c.integer(), kind = c.integer();
         const std::string remap = c.text(), model = c.text();
         c.out(vp::grid_open_bands(x, stack.c_str(), r, g, b, kind, remap.c_str(), model.c_str()));
         out_geometry(c, x);
       }},
      {"grid_close_bands", ctx_void(vp::grid_close_bands)},
      {"grid_set_window", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int fc = c.integer(), fr = c.integer(), cols = c.integer(), rows = c.integer();
         c.out(vp::grid_set_window(x, fc, fr, cols, rows));
       }},
      {"grid_choose_io", ctx_int(vp::grid_choose_io)},
      {"grid_choose_io_bands", ctx_int(vp::grid_choose_io_bands)},
      {"tiff_open", open_band(vp::tiff_open)},
      {"tiff_open_rgb", open_rgb(vp::tiff_open_rgb)},
      {"tiff_use_runs", ctx_int(vp::tiff_use_runs)},
      {"tiff_has_runs", ctx_const_int(vp::tiff_has_runs)},
      // tiff_get_description CTX: RESULT [width length bits compression
      // photometric samples rows_per_strip strips]
      {"tiff_get_description", [](Call& c) {
         vp::TiffDescription d;
         vp::ColourMap m;
         c.out(vp::tiff_get_description(ctx_of(c), d, m));
         c.out_array(std::vector<double>{double(d.width), double(d.length), double(d.bits_per_sample),
                                         double(d.compression), double(d.photometric), double(d.samples_per_pixel),
                                         double(d.rows_per_strip), double(d.strip_count)});
       }},
      {"tiff_file_byte_order", [](Call& c) { c.out(vp::tiff_file_byte_order()); }},
      {"tiff_clear_open_flag", [](Call& c) { c.out(vp::tiff_clear_open_flag()); }},
      {"tiff_close", [](Call& c) { c.out(vp::tiff_close()); }},
      // reverse_bits N [BYTES]
      {"reverse_bits", [](Call& c) {
         const int n = c.integer();
         std::vector<unsigned char> b = bytes(c);
         if (n < 0 || b.size() < std::size_t(n)) throw std::runtime_error("fewer bytes than N");
         vp::reverse_bits(std::size_t(n), b.data());
         c.out_array(b);
       }},
      // The strip decoders: lzw_decode [INPUT] N: COUNT [output]
      {"lzw_init", [](Call& c) {
         const int limit = c.integer();
         if (limit < 0) throw std::runtime_error("bad limit");
         c.out(vp::lzw_init(std::size_t(limit)));
       }},
      {"lzw_free", [](Call&) { vp::lzw_free(); }},
      {"lzw_decode", [](Call& c) {
         const std::vector<unsigned char> in = bytes(c);
         const int n = count_within(c, in.size());
         std::vector<unsigned char> out(1 << 20);
         const std::size_t k = vp::lzw_decode(in.data(), out.data(), std::size_t(n));
         out.resize(std::min(k, out.size()));
         c.out(double(k));
         c.out_array(out);
       }},
      // lzw_next_code [INPUT N]: CODE; with an input the decoder first
      // starts on its N bytes (a segment of 9-bit codes), without one it
      // goes on with the input it has.
      {"lzw_next_code", [](Call& c) {
         if (c.next_is_array()) {
           lzw_input = bytes(c);
           lzw_input.resize(std::size_t(count_within(c, lzw_input.size())));
           vp::lzw_start(lzw_input.data(), lzw_input.size());
         }
         c.out(vp::lzw_next_code());
       }},
      {"lzw_reset_table", [](Call&) { vp::lzw_reset_table(); }},
      {"packbits_set_limit", [](Call& c) {
         const int limit = c.integer();
         if (limit < 0) throw std::runtime_error("bad limit");
         packbits_limit = std::size_t(limit);
         c.out(double(vp::packbits_set_limit(std::size_t(limit))));
       }},
      // packbits_decode [INPUT] N: RESULT [output] (the output as long as the
      // limit set)
      {"packbits_decode", [](Call& c) {
         const std::vector<unsigned char> in = bytes(c);
         const int n = count_within(c, in.size());
         // The decoder writes at most the limit (the script's last; a run
         // is at most 128 bytes an input byte).
         std::vector<unsigned char> out(std::max(packbits_limit, std::size_t(n) * 128) + 1);
         c.out(vp::packbits_decode(in.data(), out.data(), std::size_t(n)));
         out.resize(std::min(packbits_limit, out.size()));
         c.out_array(out);
       }},
      {"packbits_encode", [](Call& c) {
         const std::vector<unsigned char> in = bytes(c);
         const int n = count_within(c, in.size());
         if (n < 1) throw std::runtime_error("N must be at least 1");
         std::vector<unsigned char> out(std::size_t(n) * 2 + 2);
         const std::size_t k = vp::packbits_encode(in.data(), out.data(), std::size_t(n));
         out.resize(k);
         c.out(double(k));
         c.out_array(out);
       }},
      {"sun_open", open_kind(vp::sun_open)},
      {"rlc_open", open_kind(vp::rlc_open)},
      {"rlc_use_runs", ctx_int(vp::rlc_use_runs)},
      {"rlc_has_runs", ctx_const_int(vp::rlc_has_runs)},
      {"graphic_open", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int channel = c.integer();
         c.out(vp::graphic_open(x, channel, c.integer()));
         out_geometry(c, x);
       }},
      {"svf_open", open_kind(vp::svf_open)},
      {"lattice_open", open_kind(vp::lattice_open)},
      {"grass_open_bands", open_rgb(vp::grass_open_bands)},
      {"sun_get_header", header_query(vp::sun_get_header)},
      {"rlc_get_header", header_query(vp::rlc_get_header)},
      {"svf_get_header", header_query(vp::svf_get_header)},
      {"lattice_get_header", header_query(vp::lattice_get_header)},
      {"reset_image_readers", [](Call& c) { c.out(vp::reset_image_readers()); }},
      {"erdas_open", open_band(vp::erdas_open)},
      {"erdas_open_rgb", open_rgb(vp::erdas_open_rgb)},
      {"erdas_file_kind", [](Call& c) { c.out(vp::erdas_file_kind(c.text().c_str())); }},
      {"erdas_side_file_name", [](Call& c) {
         const int kind = c.integer();
         std::string name;
         vp::erdas_side_file_name(kind, c.text().c_str(), name);
         c.out_text(name);
       }},
      {"erdas_get_header", header_query(vp::erdas_get_header)},
      {"bil_open", open_band_extra(vp::bil_open)},
      {"bil_open_rgb", open_rgb_extra(vp::bil_open_rgb)},
      // bil_grey_ramp MAP: RESULT (the colour map record numbered MAP)
      {"bil_grey_ramp", [](Call& c) { c.out(vp::bil_grey_ramp(colour_maps.get_or_make(c))); }},
      {"bil_get_header", header_query(vp::bil_get_header)},
      {"bil_clear_header_flag", [](Call&) { vp::bil_clear_header_flag(); }},

      // The colour map record, numbered: cmap_init MAP.
      {"cmap_init", [](Call& c) { c.out(vp::cmap_init(colour_maps.get_or_make(c))); }},
      {"cmap_finish", [](Call& c) {
         vp::ColourMap& m = colour_maps.get_or_make(c);
         vp::cmap_finish(m);
         c.out(m.last);
       }},
      // cmap_new "NAME" N FIRST RESERVED OUTSIDE BASE: MAP (0 for none)
      {"cmap_new", [](Call& c) {
         const std::string name = c.text();
         const int n = c.integer(), first = c.integer(), reserved = c.integer(), outside = c.integer(),
                   base = c.integer();
         std::unique_ptr<vp::ColourMap> m = vp::cmap_new(name.c_str(), n, first, reserved, outside, base);
         c.out(m ? colour_maps.add(std::move(m)) : 0);
       }},
      {"cmap_copy", [](Call& c) {
         const vp::ColourMap& from = colour_maps.get(c);
         c.out(vp::cmap_copy(from, colour_maps.get_or_make(c)));
       }},
      {"cmap_assign", [](Call& c) {
         ImageContext& x = ctx_of(c);
         c.out(vp::cmap_assign(x, colour_maps.get(c)));
       }},
      {"cmap_delete", [](Call& c) {
         auto m = std::make_unique<vp::ColourMap>();
         vp::ColourMap& kept = colour_maps.get(c);
         std::swap(*m, kept);
         vp::cmap_delete(m);
       }},
      {"cmap_set_colour", [](Call& c) {
         vp::ColourMap& m = colour_maps.get(c);
         const int v = c.integer(), r = c.integer(), g = c.integer(), b = c.integer();
         if (v + m.index_base < 0 || v + m.index_base >= m.count) throw std::runtime_error("V is outside the map");
         vp::cmap_set_colour(m, v, r, g, b);
       }},
      {"cmap_get_colour", [](Call& c) {
         vp::ColourMap& m = colour_maps.get(c);
         const int v = c.integer();
         if (v + m.index_base < 0 || v + m.index_base >= m.count) throw std::runtime_error("V is outside the map");
         int r = 0, g = 0, b = 0;
         vp::cmap_get_colour(m, v, r, g, b);
         c.out(r);
         c.out(g);
         c.out(b);
       }},
      {"cmap_set_reserved_colour", set_entry_colour(&vp::ColourMap::reserved_index, vp::cmap_set_reserved_colour)},
      {"cmap_get_reserved_colour", get_entry_colour(&vp::ColourMap::reserved_index, vp::cmap_get_reserved_colour)},
      {"cmap_set_outside_colour", set_entry_colour(&vp::ColourMap::outside_index, vp::cmap_set_outside_colour)},
      {"cmap_get_outside_colour", get_entry_colour(&vp::ColourMap::outside_index, vp::cmap_get_outside_colour)},
      {"cmap_value_count", [](Call& c) { c.out(vp::cmap_value_count(colour_maps.get(c))); }},
      // cmap_make_default MAP N FIRST LAST RESERVED OUTSIDE BASE
      {"cmap_make_default", [](Call& c) {
         vp::ColourMap& m = colour_maps.get_or_make(c);
         const int n = c.integer(), first = c.integer(), last = c.integer(), reserved = c.integer(),
                   outside = c.integer(), base = c.integer();
         c.out(vp::cmap_make_default(m, n, first, last, reserved, outside, base));
       }},
      {"cmap_is_external", [](Call& c) { c.out(vp::cmap_is_external(c.text().c_str())); }},
      {"cmap_resolve_name", [](Call& c) {
         std::string out;
         c.out(vp::cmap_resolve_name(c.text().c_str(), out));
         c.out_text(out);
       }},
      {"remap_init", [](Call& c) { vp::remap_init(remaps.get_or_make(c)); }},
      // remap_new "NAME" COUNT MIN MAX REAL_A REAL_B [TABLE]: REMAP
      {"remap_new", [](Call& c) {
         const std::string name = c.text();
         const int count = c.integer(), min = c.integer(), max = c.integer();
         const float a = c.real(), b = c.real();
         std::vector<std::int32_t> v;
         for (double d : c.array()) v.push_back(std::int32_t(d));
         std::unique_ptr<std::int32_t[]> table;
         if (count != 0) {
           if (max < min || v.size() < std::size_t(max - min + 1)) throw std::runtime_error("a table of MAX - MIN + 1 values was expected");
           table = std::make_unique<std::int32_t[]>(v.size());
           std::copy(v.begin(), v.end(), table.get());
         }
         std::unique_ptr<vp::Remap> r = vp::remap_new(name.c_str(), count, min, max, a, b, table.get());
         c.out(r ? remaps.add(std::move(r)) : 0);
       }},
      {"remap_new_rgb", [](Call& c) {
         std::unique_ptr<vp::Remap> r = vp::remap_new_rgb(c.text().c_str());
         c.out(r ? remaps.add(std::move(r)) : 0);
       }},
  });
  // clang-format on
}

const Table& table() {
  static const Table t = [] {
    Table all;
    routines_from_img_context_init(all);
    routines_from_imgwin(all);
    routines_from_grid_open_image(all);
    routines_from_remap_set_entry(all);
    routines_from_file_read_row_window(all);
    routines_from_grid_apply_nodata_colour(all);
    return all;
  }();
  return t;
}

}  // namespace

const Table& display_routines() { return table(); }

void clear_display_records() {
  contexts.clear();
  colour_maps.clear();
  remaps.clear();
}

}  // namespace vokdev::img_run
