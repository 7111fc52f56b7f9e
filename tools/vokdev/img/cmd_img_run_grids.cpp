// "vokdev img run": colour assignment and converter selection, device rows
// and the drawing loop, packing and the unpackers, the cell-layer display
// entries, grid colour maps and remaps, grid row transforms and readers,
// in-memory grids and the cell-layer tile drivers.
#include "img_run_display_aids.hpp"

namespace vokdev::img_run::display_aids {

void routines_from_remap_set_entry(Table& into) {
  // clang-format off
  into.insert({
      // remap_set_entry REMAP K COUNT MIN MAX REAL_A REAL_B [TABLE]
      {"remap_set_entry", [](Call& c) {
         vp::Remap& r = remaps.get(c);
         const int k = c.integer(), count = c.integer(), min = c.integer(), max = c.integer();
         const float a = c.real(), b = c.real();
         std::vector<std::int32_t> v;
         for (double d : c.array()) v.push_back(std::int32_t(d));
         if (k < 0 || k > 2) throw std::runtime_error("K must be 0, 1 or 2");
         std::unique_ptr<std::int32_t[]> table;
         if (count != 0) {
           if (max < min || v.size() < std::size_t(max - min + 1)) throw std::runtime_error("a table of MAX - MIN + 1 values was expected");
           table = std::make_unique<std::int32_t[]>(v.size());
           std::copy(v.begin(), v.end(), table.get());
         }
         c.out(vp::remap_set_entry(r, k, count, min, max, a, b, table.get()));
       }},
      {"remap_set_table", [](Call& c) {
         vp::Remap& r = remaps.get(c);
         const int k = c.integer();
         if (k < 0 || k > 2) throw std::runtime_error("K must be 0, 1 or 2");
         const std::vector<double> v = c.array();
         auto table = std::make_unique<std::int32_t[]>(std::max<std::size_t>(v.size(), 1));
         for (std::size_t i = 0; i < v.size(); ++i) table[i] = std::int32_t(v[i]);
         c.out(vp::remap_set_table(r, k, std::move(table)) != nullptr);
       }},
      {"remap_get_table", [](Call& c) {
         vp::Remap& r = remaps.get(c);
         const int k = c.integer();
         if (k < 0 || k > 2) throw std::runtime_error("K must be 0, 1 or 2");
         c.out(vp::remap_get_table(r, k) != nullptr);
       }},
      {"remap_assign", [](Call& c) {
         ImageContext& x = ctx_of(c);
         c.out(vp::remap_assign(x, remaps.get(c)));
       }},
      {"remap_delete", [](Call& c) {
         auto r = std::make_unique<vp::Remap>();
         std::swap(*r, remaps.get(c));
         vp::remap_delete(r);
       }},
      {"remap_is_external", [](Call& c) { c.out(vp::remap_is_external(c.text().c_str())); }},
      {"remap_resolve_name", [](Call& c) {
         std::string out;
         c.out(vp::remap_resolve_name(c.text().c_str(), out));
         c.out_text(out);
       }},

      // Colour assignment and converter selection.
      {"img_setup_colours", ctx_row(vp::img_setup_colours)},
      {"img_setup_rgb_colours", ctx_row(vp::img_setup_rgb_colours)},
      {"img_allocate_colours", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int three = c.integer(), cls = c.integer(), keep = c.integer();
         c.out(vp::img_allocate_colours(x, three, cls, keep));
       }},
      {"cmap_is_grey", [](Call& c) { c.out(vp::cmap_is_grey(colour_maps.get(c))); }},
      {"cmap_is_black_white", [](Call& c) { c.out(vp::cmap_is_black_white(colour_maps.get(c))); }},
      {"bits_for_count", [](Call& c) { c.out(vp::bits_for_count(c.integer())); }},
      {"img_select_remaps", ctx_int(vp::img_select_remaps)},
      {"img_select_rgb_remaps", ctx_int(vp::img_select_rgb_remaps)},
      {"img_select_converters", ctx_row(vp::img_select_converters)},
      {"img_select_rgb_converters", ctx_int(vp::img_select_rgb_converters)},

      // Device rows and the drawing loop.
      {"img_setup_display_depth", ctx_row(vp::img_setup_display_depth)},
      {"img_create_device_row", ctx_row(vp::img_create_device_row)},
      {"img_create_device_block", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int mode = c.integer(), width = c.integer(), rows = c.integer();
         c.out(vp::img_create_device_block(x, mode, width, rows));
       }},
      {"img_clear_device", ctx_void(vp::img_clear_device)},
      {"img_free_device", ctx_void(vp::img_free_device)},
      {"img_draw", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const double h = c.num(), v = c.num();
         c.out(vp::img_draw(x, h, v, c.integer()));
       }},
      {"img_draw_begin", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const double h = c.num(), v = c.num();
         c.out(vp::img_draw_begin(x, h, v, c.integer()));
       }},
      {"img_draw_loop", ctx_int(vp::img_draw_loop)},
      {"img_fill_area", ctx_int(vp::img_fill_area)},
      {"draw_pass_hook", [](Call& c) {
         const int mode = c.integer(), one_bit = c.integer();
         vp::draw_pass_hook(mode, one_bit, static_cast<std::uint32_t>(c.num()));
       }},
      {"transparent_rop", [](Call& c) { c.out(vp::transparent_rop()); }},
      {"background_colour", [](Call& c) { c.out(vp::background_colour()); }},
      {"fill_colour", [](Call& c) { c.out(vp::fill_colour()); }},

      // Packing by depth: pack_row DEPTH [VALUES] COUNT: [words]
      {"pack_row", [](Call& c) {
         const int depth = c.integer();
         const std::vector<std::uint32_t> v = words(c);
         const int count = count_within(c, v.size());
         const vp::PackRow f = vp::pack_row_for_depth(depth);
         if (f == nullptr) throw std::runtime_error("no packer for that depth");
         std::vector<std::uint32_t> out(std::size_t(count) + 4, 0);
         f(v.data(), out.data(), count);
         const std::size_t bits = std::size_t(count) * std::size_t(depth);
         out.resize(std::min(out.size(), (bits + 31) / 32));
         c.out_array(out);
       }},
      // The unpackers.
      {"unpack_8_to_32", unpacker(vp::unpack_8_to_32, 1, 1)},
      {"unpack_16_to_32", unpacker(vp::unpack_16_to_32, 1, 1)},
      {"unpack_2bit", unpacker(vp::unpack_2bit, 16, 1)},
      {"unpack_4bit", unpacker(vp::unpack_4bit, 8, 1)},
      {"unpack_6bit", unpacker(vp::unpack_6bit, 16, 3)},
      {"unpack_12bit", unpacker(vp::unpack_12bit, 8, 3)},

      // The cell-layer display entries and buffers.
      {"cell_display_adrg", one_band(vp::cell_display_adrg)},
      {"cell_display_adrg_bands", three_bands(vp::cell_display_adrg_bands)},
      {"cell_display_imagine", one_band(vp::cell_display_imagine)},
      {"cell_display_imagine_bands", three_bands(vp::cell_display_imagine_bands)},
      {"cell_display_grid", one_band(vp::cell_display_grid)},
      {"cell_display_grid_bands", three_bands(vp::cell_display_grid_bands)},
      {"cell_prepare", [](Call& c) {
         ImageContext& x = ctx_of(c);
         grid_block_of(x);
         vp::cell_prepare(x);
       }},
      {"cell_clear_tiles", [](Call& c) {
         ImageContext& x = ctx_of(c);
         grid_block_of(x);
         c.out(vp::cell_clear_tiles(x));
       }},
      {"cell_alloc_tiles", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string l = c.text();
         grid_block_of(x);
         c.out(vp::cell_alloc_tiles(x, l.empty() ? ' ' : l[0]));
       }},
      {"cell_alloc_band_tiles", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::string l = c.text();
         grid_block_of(x);
         c.out(vp::cell_alloc_band_tiles(x, l.empty() ? ' ' : l[0]));
       }},
      {"cell_free_tiles", [](Call& c) {
         ImageContext& x = ctx_of(c);
         grid_block_of(x);
         c.out(vp::cell_free_tiles(x));
       }},
      {"cell_free_band_tiles", [](Call& c) {
         ImageContext& x = ctx_of(c);
         grid_block_of(x);
         c.out(vp::cell_free_band_tiles(x));
       }},
      {"cell_alloc_buffers", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int type = c.integer();
         const double xs = c.num(), ys = c.num();
         grid_block_of(x);
         c.out(vp::cell_alloc_buffers(x, type, xs, ys));
       }},
      {"cell_alloc_band_buffers", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int type = c.integer();
         const double xs = c.num(), ys = c.num();
         grid_block_of(x);
         c.out(vp::cell_alloc_band_buffers(x, type, xs, ys));
       }},
      {"cell_free_buffers", [](Call& c) {
         ImageContext& x = ctx_of(c);
         grid_block_of(x);
         vp::cell_free_buffers(x);
       }},
      {"cell_free_band_buffers", [](Call& c) {
         ImageContext& x = ctx_of(c);
         grid_block_of(x);
         vp::cell_free_band_buffers(x);
       }},
      {"cell_set_tile_size", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int w = c.integer(), h = c.integer();
         grid_block_of(x);
         c.out(vp::cell_set_tile_size(x, w, h));
       }},
      {"cell_create_tile_block", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int mode = c.integer();
         grid_block_of(x);
         c.out(vp::cell_create_tile_block(x, mode));
       }},
      {"cell_tiles_setup", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const double xz = c.num(), yz = c.num();
         grid_block_of(x);
         c.out(vp::cell_tiles_setup(x, xz, yz));
       }},
      {"cell_tiles_setup_part", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const double xz = c.num(), yz = c.num();
         const int fc = c.integer(), fr = c.integer(), cols = c.integer(), rows = c.integer();
         grid_block_of(x);
         c.out(vp::cell_tiles_setup_part(x, xz, yz, fc, fr, cols, rows));
       }},
      {"cell_select_converter", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int one_bit = c.integer();
         grid_block_of(x);
         c.out(vp::cell_select_converter(x, one_bit));
       }},
      {"cell_select_rgb_converter", [](Call& c) {
         ImageContext& x = ctx_of(c);
         grid_block_of(x);
         c.out(vp::cell_select_rgb_converter(x));
       }},

      // Grid colour maps, remaps and in-memory grids.
      {"grid_set_nodata_colour", [](Call& c) {
         const int mode = c.integer(), value = c.integer();
         c.out(vp::grid_set_nodata_colour(mode, value, c.colour()));
       }},
      {"grid_get_nodata_colour", [](Call& c) {
         int v = 0, r = 0, g = 0, b = 0;
         c.out(vp::grid_get_nodata_colour(v, r, g, b));
         for (int x : {v, r, g, b}) c.out(x);
       }},
      {"grid_nodata_mode_is_2", [](Call& c) { c.out(vp::grid_nodata_mode_is_2()); }},
  });
  // clang-format on
}

void routines_from_grid_apply_nodata_colour(Table& into) {
  // clang-format off
  into.insert({
      // grid_apply_nodata_colour [R] [G] [B] [FIXED] FIRST LAST: [R] [G] [B]
      // (an empty [FIXED]: no fixed colours)
      {"grid_apply_nodata_colour", [](Call& c) {
         vok::ColourTable m;
         m.red = bytes(c), m.green = bytes(c), m.blue = bytes(c);
         std::vector<std::int32_t> fixed;
         for (double d : c.array()) fixed.push_back(static_cast<std::int32_t>(static_cast<long long>(d)));
         const int first = c.integer(), last = c.integer();
         if (last < first || std::size_t(last - first + 1) > std::min({m.red.size(), m.green.size(), m.blue.size()}))
           throw std::runtime_error("the maps are shorter than LAST - FIRST + 1");
         if (!fixed.empty() && fixed.size() < m.red.size()) throw std::runtime_error("fewer fixed colours than entries");
         c.out(vp::grid_apply_nodata_colour(m, fixed.empty() ? nullptr : &fixed, first, last));
         c.out_array(m.red);
         c.out_array(m.green);
         c.out_array(m.blue);
       }},
      {"grid_colour_map_by_name", [](Call& c) {
         vok::ColourTable m;
         int first = 0, last = 0, cls = 0;
         c.out(vp::grid_colour_map_by_name(c.text().c_str(), m, first, last, cls));
         for (int x : {first, last, cls}) c.out(x);
       }},
      {"grid_nominal_colours", [](Call& c) {
         vok::ColourTable m;
         c.out(vp::grid_nominal_colours(m));
         c.out_array(m.red);
         c.out_array(m.green);
         c.out_array(m.blue);
       }},
      {"grid_shadeset_colours", [](Call& c) {
         vok::ColourTable m;
         std::vector<std::int32_t> fixed;
         int first = 0, last = 0, cls = 0;
         c.out(vp::grid_shadeset_colours(m, fixed, first, last, cls));
         for (int x : {first, last, cls}) c.out(x);
       }},
      {"grid_parse_remap", [](Call& c) {
         char word[128] = {};
         c.out(vp::grid_parse_remap(c.text().c_str(), word));
         c.out_text(word);
       }},
      {"grid_remap_kind", [](Call& c) { c.out(vp::grid_remap_kind(c.text().c_str())); }},
      {"grid_remap_text", [](Call& c) {
         const std::string word = c.text();
         char text[128] = {};
         if (word.size() > 100) throw std::runtime_error("the remap word is too long");
         c.out(vp::grid_remap_text(word.c_str(), c.integer(), text));
         c.out_text(text);
       }},
      {"grid_memory_remap_create", [](Call& c) { c.out(vp::grid_memory_remap_create(c.integer())); }},
      {"grid_memory_remap_add", [](Call& c) {
         const int index = c.integer();
         const double lo = c.num(), hi = c.num();
         c.out(vp::grid_memory_remap_add(index, lo, hi, c.integer()));
       }},
      {"grid_memory_remap_get", [](Call& c) {
         std::vector<float> lo, hi;
         std::vector<std::int32_t> v;
         c.out(vp::grid_memory_remap_get(lo, hi, v));
         c.out_array(lo);
         c.out_array(hi);
         c.out_array(v);
       }},
      // grid_fold_row CTX [ROW] COUNT: RESULT [row]
      {"grid_fold_row", [](Call& c) {
         ImageContext& x = ctx_of(c);
         std::vector<std::int32_t> row;
         for (double d : c.array()) row.push_back(std::int32_t(d));
         const int n = count_within(c, row.size());
         grid_block_of(x);
         c.out(vp::grid_fold_row(x, row.data(), n));
         c.out_array(row);
       }},
      {"grid_fold_byte_row", [](Call& c) {
         ImageContext& x = ctx_of(c);
         std::vector<std::uint8_t> row = bytes(c);
         const int n = count_within(c, row.size());
         grid_block_of(x);
         c.out(vp::grid_fold_byte_row(x, row.data(), n));
         c.out_array(row);
       }},
      // grid_hsv_rows [B1] [B2] [B3] COUNT: [B1] [B2] [B3]
      {"grid_hsv_rows", [](Call& c) {
         std::vector<std::int32_t> b[3];
         for (auto& v : b)
           for (double d : c.array()) v.push_back(std::int32_t(d));
         const int n = count_within(c, std::min({b[0].size(), b[1].size(), b[2].size()}));
         vp::grid_hsv_rows(b[0].data(), b[1].data(), b[2].data(), n);
         for (auto& v : b) c.out_array(v);
       }},
      {"grid_hsv_byte_rows", [](Call& c) {
         std::vector<std::uint8_t> b[3] = {bytes(c), bytes(c), bytes(c)};
         const int n = count_within(c, std::min({b[0].size(), b[1].size(), b[2].size()}));
         vp::grid_hsv_byte_rows(b[0].data(), b[1].data(), b[2].data(), n);
         for (auto& v : b) c.out_array(v);
       }},
      // grid_memory_define ROWS COLUMNS [HEADER]: up to 256 header bytes.
      {"grid_memory_define", [](Call& c) {
         const int rows = c.integer(), cols = c.integer();
         const std::vector<unsigned char> h = bytes(c);
         if (h.size() > 256) throw std::runtime_error("at most 256 header bytes");
         std::array<unsigned char, 256> header{};
         std::copy(h.begin(), h.end(), header.begin());
         c.out(vp::grid_memory_define(rows, cols, header));
         memory_columns = memory_window_columns = std::max(cols, 0);
       }},
      {"grid_memory_is_name", [](Call& c) { c.out(vp::grid_memory_is_name(c.text().c_str())); }},
      {"grid_memory_window", [](Call& c) {
         const int fc = c.integer(), fr = c.integer(), cols = c.integer();
         const int r = vp::grid_memory_window(fc, fr, cols, c.integer());
         if (r == 1) memory_window_columns = std::clamp(cols, 0, memory_columns - fc);
         c.out(r);
       }},
      {"grid_memory_forget", [](Call&) { vp::grid_memory_forget(); }},
      {"grid_memory_open", [](Call& c) {
         ImageContext& x = ctx_of(c);
         grid_block_of(x);
         int rows = 0, cols = 0;
         c.out(vp::grid_memory_open(*x.grid_block, rows, cols));
         c.out(rows);
         c.out(cols);
       }},

      // Grid row transforms, fold and expansion, on the context's grid block.
      {"grid_float_to_int_row", int_row(vp::grid_float_to_int_row)},
      {"grid_linear_int_row", int_row(vp::grid_linear_int_row)},
      {"grid_linear_float_row", int_row(vp::grid_linear_float_row)},
      {"grid_linear_byte_row", byte_row(vp::grid_linear_byte_row)},
      {"grid_table_int_row", int_row(vp::grid_table_int_row)},
      {"grid_table_float_row", int_row(vp::grid_table_float_row)},
      {"grid_table_byte_row", byte_row(vp::grid_table_byte_row)},
      {"grid_binary_int_row", int_row(vp::grid_binary_int_row)},
      {"grid_binary_float_row", int_row(vp::grid_binary_float_row)},
      {"grid_binary_byte_row", byte_row(vp::grid_binary_byte_row)},
      {"grid_clear_nodata_row", int_row(vp::grid_clear_nodata_row)},
      {"grid_clear_nodata_byte_row", byte_row(vp::grid_clear_nodata_byte_row)},
      // grid_expand_runs CTX [LENGTHS] [VALUES]: RESULT [row] (a run a
      // length; as many values as lengths)
      {"grid_expand_runs", [](Call& c) {
         ImageContext& x = ctx_of(c);
         std::vector<std::int32_t> lengths, values;
         for (double d : c.array()) lengths.push_back(std::int32_t(d));
         for (double d : c.array()) values.push_back(std::int32_t(d));
         if (values.size() < lengths.size()) throw std::runtime_error("fewer run values than lengths");
         const int runs = static_cast<int>(lengths.size());
         long long total = 0;
         for (int i = 0; i < runs; ++i) total += std::max(0, lengths[std::size_t(i)]);
         std::vector<std::uint32_t> out(std::size_t(std::max({total, static_cast<long long>(x.out_cols),
                                                                static_cast<long long>(x.win_cols)})) + 1);
         c.out(vp::grid_expand_runs(x, lengths.data(), values.data(), runs, out.data()));
         out.resize(std::size_t(std::max(0, x.out_cols)));
         c.out_array(out);
       }},
      {"grid_expand_byte_runs", [](Call& c) {
         ImageContext& x = ctx_of(c);
         std::vector<std::uint16_t> lengths;
         for (double d : c.array()) lengths.push_back(std::uint16_t(d));
         const std::vector<std::uint8_t> values = bytes(c);
         if (values.size() < lengths.size()) throw std::runtime_error("fewer run values than lengths");
         const int runs = static_cast<int>(lengths.size());
         long long total = 0;
         for (int i = 0; i < runs; ++i) total += lengths[std::size_t(i)];
         std::vector<std::uint32_t> out(std::size_t(std::max({total, static_cast<long long>(x.out_cols),
                                                                static_cast<long long>(x.win_cols)})) + 1);
         c.out(vp::grid_expand_byte_runs(x, lengths.data(), values.data(), runs, out.data()));
         out.resize(std::size_t(std::max(0, x.out_cols)));
         c.out_array(out);
       }},
      // grid_pick_columns CTX [ROW]: RESULT [output row] (the row at least
      // as long as the window)
      {"grid_pick_columns", [](Call& c) {
         ImageContext& x = ctx_of(c);
         std::vector<std::int32_t> row;
         for (double d : c.array()) row.push_back(std::int32_t(d));
         if (row.size() < std::size_t(std::max(0, x.win_cols))) throw std::runtime_error("the row is shorter than the window");
         std::vector<std::uint32_t> out(std::size_t(std::max(0, x.out_cols)) + 1);
         c.out(vp::grid_pick_columns(x, row.data(), out.data()));
         out.resize(out.size() - 1);
         c.out_array(out);
       }},
      {"grid_pick_byte_columns", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const std::vector<std::uint8_t> row = bytes(c);
         if (row.size() < std::size_t(std::max(0, x.win_cols))) throw std::runtime_error("the row is shorter than the window");
         std::vector<std::uint32_t> out(std::size_t(std::max(0, x.out_cols)) + 1);
         c.out(vp::grid_pick_byte_columns(x, row.data(), out.data()));
         out.resize(out.size() - 1);
         c.out_array(out);
       }},
      // The grid readers of rows and rectangles.
      {"grid_read_row", row_reader(vp::grid_read_row)},
      {"grid_read_byte_row", row_reader(vp::grid_read_byte_row)},
      {"grid_read_rgb_row", row_reader(vp::grid_read_rgb_row)},
      {"grid_read_rgb_byte_row", row_reader(vp::grid_read_rgb_byte_row)},
      {"grid_read_memory_row", row_reader(vp::grid_read_memory_row)},
      {"grid_read_rect", rect_reader(vp::grid_read_rect)},
      {"grid_read_rect_runs", rect_reader(vp::grid_read_rect_runs)},
      {"grid_read_rgb_rect", rect_reader(vp::grid_read_rgb_rect)},
      {"grid_read_byte_rect", rect_reader(vp::grid_read_byte_rect)},
      {"grid_read_byte_rect_runs", rect_reader(vp::grid_read_byte_rect_runs)},
      {"grid_read_rgb_byte_rect", rect_reader(vp::grid_read_rgb_byte_rect)},
      // In-memory grid rows: grid_memory_rows FIRST LAST [VALUES] (the rows
      // FIRST to LAST of the defined width, one after the other; kept for
      // the script).
      {"grid_memory_rows", [](Call& c) {
         const int first = c.integer(), last = c.integer();
         static std::vector<std::int32_t> cells;
         static std::vector<const std::int32_t*> rows;
         cells.clear();
         for (double d : c.array()) cells.push_back(std::int32_t(d));
         if (last < first) throw std::runtime_error("LAST is before FIRST");
         const std::size_t n = std::size_t(last - first + 1);
         if (cells.size() % n != 0 || cells.empty()) throw std::runtime_error("the values are not whole rows");
         const std::size_t width = cells.size() / n;
         if (width < std::size_t(memory_columns)) throw std::runtime_error("the rows are narrower than the grid");
         rows.clear();
         for (std::size_t i = 0; i < n; ++i) rows.push_back(cells.data() + i * width);
         c.out(vp::grid_memory_rows(first, last, rows));
       }},
      // grid_memory_read_row ROW: RESULT [the row's values in the window]
      {"grid_memory_read_row", [](Call& c) {
         const int row = c.integer();
         std::vector<std::int32_t> out(std::size_t(memory_columns) + 1);
         const int r = vp::grid_memory_read_row(row, out.data());
         c.out(r);
         out.resize(r == 1 ? std::size_t(memory_window_columns) : 0);
         c.out_array(out);
       }},
      {"cell_read_adrg_band", adrg_cells(vp::cell_read_adrg_band)},
      {"cell_read_adrg_rgb", adrg_cells(vp::cell_read_adrg_rgb)},
      // The cell-layer tile drivers.
      {"cell_draw_grid", tile_driver(vp::cell_draw_grid)},
      {"cell_draw_adrg_tiles", tile_driver(vp::cell_draw_adrg_tiles)},
      {"cell_draw_imagine_tiles", tile_driver(vp::cell_draw_imagine_tiles)},
      {"cell_draw_grid_tiles", tile_driver(vp::cell_draw_grid_tiles)},
      {"cell_draw_grid_tiles_transparent", tile_driver(vp::cell_draw_grid_tiles_transparent)},
      {"cell_draw_byte_tiles", tile_driver(vp::cell_draw_byte_tiles)},
      {"cell_draw_byte_tiles_transparent", tile_driver(vp::cell_draw_byte_tiles_transparent)},
      {"cell_draw_tile", tile_renderer(vp::cell_draw_tile)},
      {"cell_draw_runs_tile", tile_renderer(vp::cell_draw_runs_tile)},
      {"cell_draw_rgb_tile", tile_renderer(vp::cell_draw_rgb_tile)},
      {"cell_draw_byte_tile", tile_renderer(vp::cell_draw_byte_tile)},
      {"cell_draw_byte_runs_tile", tile_renderer(vp::cell_draw_byte_runs_tile)},
      {"cell_draw_byte_rgb_tile", tile_renderer(vp::cell_draw_byte_rgb_tile)},
      {"cell_fill_tile_transparent", tile_renderer(vp::cell_fill_tile_transparent)},
      {"cell_fill_runs_tile_transparent", tile_renderer(vp::cell_fill_runs_tile_transparent)},
      {"cell_fill_byte_tile_transparent", tile_renderer(vp::cell_fill_byte_tile_transparent)},
      {"cell_fill_byte_runs_tile_transparent", tile_renderer(vp::cell_fill_byte_runs_tile_transparent)},
      {"cell_put_tile_transparent", tile_renderer(vp::cell_put_tile_transparent)},
      {"cell_put_byte_tile_transparent", tile_renderer(vp::cell_put_byte_tile_transparent)},
      {"cell_draw_adrg_tile", tile_renderer(vp::cell_draw_adrg_tile)},
      {"cell_draw_adrg_rgb_tile", tile_renderer(vp::cell_draw_adrg_rgb_tile)},
      {"cell_draw_imagine_tile", tile_renderer(vp::cell_draw_imagine_tile)},
      {"cell_draw_imagine_rgb_tile", tile_renderer(vp::cell_draw_imagine_rgb_tile)},
  });
  // clang-format on
}

}  // namespace vokdev::img_run::display_aids
