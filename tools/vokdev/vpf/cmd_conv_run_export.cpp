// "vokdev conv run SCRIPT", continued: the column definition strings of the
// export with the statement lookups and the rename list, feature table
// names, region join tables, narrative tables, the TIN coupling of both
// directions (surface, coordinate cursor, TIN import steps, the MERO data
// file module, the TIN builder's steps) and the MERO item types.
// Blocks are named as "K J": export feature-class block K (0 for none) and
// its JOIN block J (0 for none).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "column_defs.hpp"
#include "conv_run_handles.hpp"
#include "feature_export.hpp"
#include "feature_tables.hpp"
#include "header_tables.hpp"
#include "gk_script.hpp"
#include "itemtypes.hpp"
#include "mero_handle.hpp"
#include "spatial_index.hpp"
#include "plexmor/convctrl.hpp"
#include "plexmor/drivers.hpp"
#include "primitive_tables.hpp"
#include "primitives_export.hpp"
#include "tin_coupling.hpp"
#include "vmfeat/coverage.hpp"
#include "voklib/tin_handles.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf/vpf_util.hpp"
#include "plexmor/spatial_index_search.hpp"
#include "vpf_tree.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

struct renames {
  plx::rename_list list;
  int count = 0;
};

struct Made {
  std::vector<std::unique_ptr<renames>> renames_made;
  std::vector<std::unique_ptr<plx::coordinate_cursor>> cursors;
  std::vector<std::unique_ptr<plx::mero_file>> files;
  std::vector<std::unique_ptr<plx::bin_index>> bins;
};
Made& made() {
  static Made m;
  return m;
}

// The feature-class block K (0 none) of the export and its JOIN block J
// (0 none).
struct blocks {
  const plx::ccf_feature_class* fc = nullptr;
  const plx::ccf_join_block* join = nullptr;
};
blocks blocks_of(Call& c, const plx::ConvCtrl* cc) {
  const int k = c.integer(), j = c.integer();
  blocks b;
  if (k == 0) return b;
  if (!cc || k < 1 || static_cast<std::size_t>(k) > cc->export_classes.size())
    throw std::runtime_error("K is 0 or an export block of the control record");
  b.fc = &cc->export_classes[static_cast<std::size_t>(k - 1)];
  if (j == 0) return b;
  if (j < 1 || static_cast<std::size_t>(j) > b.fc->joins.size())
    throw std::runtime_error("J is 0 or a JOIN block of K");
  b.join = &b.fc->joins[static_cast<std::size_t>(j - 1)];
  return b;
}

// The export feature-class block K (0 for none).
const plx::ccf_feature_class* blocks_of_one(Call& c, const plx::ConvCtrl* cc) {
  const int k = c.integer();
  if (k == 0) return nullptr;
  if (!cc || k < 1 || static_cast<std::size_t>(k) > cc->export_classes.size())
    throw std::runtime_error("K is 0 or an export block of the control record");
  return &cc->export_classes[static_cast<std::size_t>(k - 1)];
}

renames& rename_list(Call& c) { return c.held<renames>("a rename list"); }
plx::coordinate_cursor& cursor(Call& c) { return c.held<plx::coordinate_cursor>("a coordinate cursor"); }
plx::mero_file& mero_file(Call& c) { return c.held<plx::mero_file>("a MERO data file"); }
char letter(Call& c) {
  const std::string t = c.text();
  return t.empty() ? '\0' : t[0];
}
void flushed() { std::fflush(stdout); }
// The builder's steps that work on the TIN being built need one.
void need_tin() {
  if (!vok::CurrentTin()) throw std::runtime_error("no TIN is open (open_scratch_tin_c first)");
}

// A handle made here, kept until the run ends.
template <class T>
void keep(Call& c, std::vector<std::unique_ptr<T>>& into, std::unique_ptr<T> p) {
  T* raw = p.get();
  if (p) into.push_back(std::move(p));
  c.out_handle(raw);
}
// A handle freed by its routine.
template <class T>
std::unique_ptr<T> take(Call& c, std::vector<std::unique_ptr<T>>& from) {
  T* p = c.release<T>();
  if (!p) throw std::runtime_error("a handle (@N) was expected");
  std::unique_ptr<T> owned;
  for (auto& q : from)
    if (q.get() == p) owned = std::move(q);
  std::erase(from, nullptr);
  return owned;
}

// Cell counts by cell number from 1 (index 0 unused), 2^LEVELS - 1 cells.
std::vector<std::int32_t> bin_counts(Call& c, int levels) {
  if (levels < 1 || levels > 17) throw std::runtime_error("LEVELS is 1 to 17");
  std::vector<std::int32_t> counts{0};
  const std::vector<std::int32_t> v = c.ints();
  counts.insert(counts.end(), v.begin(), v.end());
  if (counts.size() != (std::size_t{1} << levels)) throw std::runtime_error("one count for each cell was expected");
  return counts;
}
void out_box(Call& c, const plx::primitive_box& b) {
  if (b.unset()) {
    c.out_text("unset");
    return;
  }
  for (double v : {b.xmin, b.ymin, b.xmax, b.ymax}) c.out(v);
}

// The column definitions and lookups, region joins and narratives.
// A column of an open table by its name.
int column_of(Call& c, const vpf::vpf_table_rec& t) {
  const int col = vpf::find_column(c.text(), t);
  if (col < 0) throw std::runtime_error("the table has no such column");
  return col;
}
// Runs a row setter on a fresh row and gives what it stored: the element
// count, then the elements as text ("-" for none).
template <typename Set>
void setter_result(Call& c, const vpf::vpf_table_rec& t, int col, Set set) {
  vpf::row_type row = vpf::row_malloc_init(t);
  vpf::null_table_element(col, row.get(), t);
  set(row.get());
  const vpf::row_field& slot = (*row)[static_cast<std::size_t>(col)];
  c.out(slot.count);
  const vpf::vpf_column_type* type = vpf::vpf_type_of(t.header[static_cast<std::size_t>(col)].type);
  if (type->part == vpf::vpf_part::text) {
    c.out_text(std::string(reinterpret_cast<const char*>(slot.value.data()),
                           strnlen(reinterpret_cast<const char*>(slot.value.data()), slot.value.size())));
    return;
  }
  const auto width = static_cast<std::size_t>(type->memory_width);
  std::string out;
  for (std::size_t at = 0; width && at + width <= slot.value.size(); at += width)
    out += (out.empty() ? "" : " ") + type->to_text(slot.value.data() + at, ',');
  c.out_text(out.empty() ? "-" : out);
}

void export_table_routines(gkscript::Table& names) {
  // clang-format off
  names.insert({
        // Column definition strings and statement lookups.
        // mero_to_vpf_def_str @M @CC|0 K J ["SKIP"...]: "DEFINITIONS" RENAMES STATUS @RL.
        {"mero_to_vpf_def_str", [](Call& c) {
           const plx::mero_table_rec& m = mero(c);
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const blocks b = blocks_of(c, cc);
           std::vector<std::string> skip;
           while (c.next_is_text()) skip.push_back(c.text());
           auto r = std::make_unique<renames>();
           int status = 0;
           flushed();
           const std::string def =
               plx::mero_to_vpf_def_str(m, skip.empty() ? nullptr : &skip, cc, b.fc, r->list, r->count, status, b.join);
           c.out_text(def);
           c.out(r->count);
           c.out(status);
           keep(c, made().renames_made, std::move(r));
         }},
        // find_itembecomes @CC|0 K J "ITEM": FOUND "ARGUMENT"...
        {"find_itembecomes", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const blocks b = blocks_of(c, cc);
           const plx::ccf_statement* s = plx::find_itembecomes(b.fc, cc, c.text(), b.join);
           c.out(s ? 1 : 0);
           if (s)
             for (const std::string& a : s->args) c.out_text(a);
         }},
        // is_ignored_item @CC|0 K J "ITEM": IGNORED.
        {"is_ignored_item", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const blocks b = blocks_of(c, cc);
           c.out(plx::is_ignored_item(b.fc, cc, c.text(), b.join) ? 1 : 0);
         }},
        // get_setdescription "TABLE" @CC|0 LEVEL: "TEXT" FOUND; get_setnarrative the same.
        {"get_setdescription", [](Call& c) {
           const std::string t = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::string* s = plx::get_setdescription(t, cc, c.integer());
           c.out_text(s ? *s : std::string());
           c.out(s ? 1 : 0);
         }},
        {"get_setnarrative", [](Call& c) {
           const std::string t = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::string* s = plx::get_setnarrative(t, cc, c.integer());
           c.out_text(s ? *s : std::string());
           c.out(s ? 1 : 0);
         }},
        // apply_set_null @T @CC|0: the null text of each text column.
        {"apply_set_null", [](Call& c) {
           vpf::table_handle& t = table(c);
           plx::apply_set_null(t, c.handle<plx::ConvCtrl>());
           for (const vpf::vpf_column_def& col : t.header)
             if (col.type == 'T') c.out_text(col.null_text);
         }},
        // alloc_rename_list @CC|0 K J: @RL CAPACITY.
        {"alloc_rename_list", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const blocks b = blocks_of(c, cc);
           auto r = std::make_unique<renames>();
           int capacity = 0;
           r->list = plx::alloc_rename_list(b.fc, cc, capacity, b.join);
           keep(c, made().renames_made, std::move(r));
           c.out(capacity);
         }},
        // add_rename_entry @RL @CC K: COUNT (export global statement K).
        {"add_rename_entry", [](Call& c) {
           renames& r = rename_list(c);
           plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const int k = c.integer();
           if (!cc || k < 1 || static_cast<std::size_t>(k) > cc->export_statements.size())
             throw std::runtime_error("K is an export global statement of the control record");
           plx::add_rename_entry(r.list, r.count, cc->export_statements[static_cast<std::size_t>(k - 1)]);
           c.out(r.count);
         }},
        // map_renamed_columns @T @RL: the source item of each column.
        {"map_renamed_columns", [](Call& c) {
           vpf::table_handle& t = table(c);
           const renames& r = rename_list(c);
           plx::map_renamed_columns(t, r.list, r.count);
           for (const vpf::vpf_column_def& col : t.header) c.out_text(col.source_item);
         }},
        {"free_rename_list", [](Call& c) {
           std::unique_ptr<renames> r = take(c, made().renames_made);
           plx::free_rename_list(r->list, r->count);
         }},
        // feature_table_name KEYWORD "TYPE" "NAME" "DEFAULT": "FILE" RESULT.
        {"feature_table_name", [](Call& c) {
           const int keyword = c.integer();
           const std::string type = c.text(), name = c.text(), dflt = c.text();
           std::string file;
           flushed();
           const int r = plx::feature_table_name(keyword, type, name, dflt, file);
           c.out_text(file);
           c.out(r);
         }},
        // default_vpf_type "LETTER" WIDTH: "TYPE"; default_text_width "LETTER" WIDTH: "COUNT".
        {"default_vpf_type", [](Call& c) {
           const char l = letter(c);
           const char t = plx::default_vpf_type(l, c.integer());
           c.out_text(t ? std::string(1, t) : std::string());
         }},
        {"default_text_width", [](Call& c) {
           const char l = letter(c);
           c.out_text(plx::default_text_width(l, c.integer()));
         }},

        // Region join tables.
        // export_region_join "COVER" "SUBCLASS" "VPFCOVERAGE" "JOIN" OFFSET TILE "KEY"
        //   "FEATURETABLE" @CC|0 "MERODIR" "PAT" K: RESULT (K the region's export block, 0 none).
        {"export_region_join", [](Call& c) {
           const std::string cov = c.text(), sub = c.text(), vpfcov = c.text(), join = c.text();
           const int offset = c.integer(), tile = c.integer();
           const std::string key = c.text(), ftab = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::string mdir = c.text(), pat = c.text();
           const int k = c.integer();
           const plx::ccf_feature_class* fc = nullptr;
           if (k != 0) {
             if (!cc || k < 1 || static_cast<std::size_t>(k) > cc->export_classes.size())
               throw std::runtime_error("K is 0 or an export block of the control record");
             fc = &cc->export_classes[static_cast<std::size_t>(k - 1)];
           }
           flushed();
           c.out(plx::export_region_join(cov, sub, vpfcov, join, offset, tile, key, ftab, cc, mdir, pat, fc));
         }},

        // Narrative tables.
        // create_narrative "TABLEPATH" "TEXTFILE" WIDTH "DESCRIPTION" @CC|0 "NAME": RESULT.
        {"create_narrative", [](Call& c) {
           const std::string path = c.text(), text = c.text();
           const int width = c.integer();
           const std::string desc = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::string name = c.text();
           flushed();
           c.out(plx::create_narrative(path, text, width, desc, cc, name));
         }},

        // Feature index tables.
        // make_fits "VPFCOVERAGE" "TILE" @CC|0 LEVEL "COVER": RESULT.
        {"make_fits", [](Call& c) {
           const std::string vpfcov = c.text(), tile = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const int level = c.integer();
           const std::string cov = c.text();
           flushed();
           c.out(plx::make_fits(vpfcov, tile, cc, level, cov));
         }},
        // create_fit_definition "NAME" @CC|0 TILED: "HEADER".
        {"create_fit_definition", [](Call& c) {
           const std::string name = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const int tiled = c.integer();
           const std::string def = plx::create_fit_definition(name, cc, tiled != 0);
           flushed();
           c.out_text(def);
         }},

        // Spatial index files.
        // create_spatial_indexes "COVER" "VPFCOVERAGE" "TILE": RESULT.
        {"create_spatial_indexes", [](Call& c) {
           const std::string cov = c.text(), vpfcov = c.text(), tile = c.text();
           flushed();
           c.out(plx::create_spatial_indexes(cov, vpfcov, tile));
         }},
        // create_spatial_index "VPFCOVERAGE" "TILE" CLASS: RESULT.
        {"create_spatial_index", [](Call& c) {
           const std::string vpfcov = c.text(), tile = c.text();
           const int cls = c.integer();
           flushed();
           c.out(plx::create_spatial_index(vpfcov, tile, cls));
         }},
        // The steps of one index. init_bin_index PRIMITIVES [XMIN YMIN XMAX
        // YMAX]: @B; bin_add @B [XMIN YMIN XMAX YMAX] ID: CELL; bin_write @B
        // CLASS "DIRECTORY": CELLS; free_bin_state @B.
        {"init_bin_index", [](Call& c) {
           const int n = c.integer();
           const std::vector<double> e = c.numbers(4);
           keep(c, made().bins, plx::init_bin_index(n, e[0], e[1], e[2], e[3]));
         }},
        {"bin_add", [](Call& c) {
           plx::bin_index& b = c.held<plx::bin_index>("an index's bins");
           const std::vector<double> e = c.numbers(4);
           c.out(plx::bin_add(b, e[0], e[1], e[2], e[3], c.integer()));
         }},
        {"bin_write", [](Call& c) {
           plx::bin_index& b = c.held<plx::bin_index>("an index's bins");
           const int cls = c.integer();
           const std::string dir = c.text();
           flushed();
           c.out(plx::bin_write(b, cls, dir));
         }},
        {"free_bin_state", [](Call& c) {
           std::unique_ptr<plx::bin_index> b = take(c, made().bins);
           plx::free_bin_state(b);
           c.out(0);
         }},
        // fold_bins LEVELS [COUNTS]: [counts]; order_bins LEVELS [COUNTS]:
        // [keys]. COUNTS by cell number from 1 (2^LEVELS - 1 of them).
        {"fold_bins", [](Call& c) {
           const int levels = c.integer();
           std::vector<std::int32_t> counts = bin_counts(c, levels);
           plx::fold_bins(counts, levels);
           c.out_array(std::vector<std::int32_t>(counts.begin() + 1, counts.end()));
         }},
        {"order_bins", [](Call& c) {
           const int levels = c.integer();
           const std::vector<std::int32_t> keys = plx::order_bins(bin_counts(c, levels), levels);
           c.out_array(std::vector<std::int32_t>(keys.begin() + 1, keys.end()));
         }},
        // shellsort [VALUES]: [sorted]
        {"shellsort", [](Call& c) {
           std::vector<double> v = c.array();
           plx::shellsort(std::span<double>(v), [](double a, double b) { return a < b; });
           c.out_array(v);
         }},
        // recsrt [CELL ID ...] [KEYS by cell from 1] COUNT: RESULT [ids in
        // the order written]
        {"recsrt", [](Call& c) {
           const std::vector<std::int32_t> pairs = c.ints(), keys = c.ints();
           const int count = c.integer();
           if (pairs.size() % 2) throw std::runtime_error("records as cell, id pairs were expected");
           std::unique_ptr<std::FILE, int (*)(std::FILE*)> tmp(std::tmpfile(), std::fclose), out(std::tmpfile(), std::fclose);
           if (!tmp || !out) throw std::runtime_error("no scratch file");
           for (std::size_t i = 0; i < pairs.size(); i += 2) {
             const plx::bin_record r{pairs[i], 0, 0, 255, 255, pairs[i + 1]};
             std::fwrite(&r, sizeof r, 1, tmp.get());
           }
           std::vector<std::int32_t> key{0};
           key.insert(key.end(), keys.begin(), keys.end());
           c.out(plx::recsrt(tmp.get(), key, count, out.get()) ? 1 : 0);
           std::rewind(out.get());
           std::vector<std::int32_t> ids;
           unsigned char rec[8];
           while (std::fread(rec, 1, 8, out.get()) == 8)
             ids.push_back(static_cast<std::int32_t>(rec[4] | rec[5] << 8 | rec[6] << 16 | static_cast<std::uint32_t>(rec[7]) << 24));
           c.out_array(ids);
         }},
        // coverage_extent "DIRECTORY", tile_extent "VPFCOVERAGE" "TILE":
        // XMIN YMIN XMAX YMAX, or "unset"; next_primitive_box @T CLASS ROW:
        // the box of a row of a table of boxes.
        {"coverage_extent", [](Call& c) {
           const std::string dir = c.text();
           flushed();
           out_box(c, plx::coverage_extent(dir));
         }},
        {"tile_extent", [](Call& c) {
           const std::string cov = c.text(), tile = c.text();
           flushed();
           out_box(c, plx::tile_extent(cov, tile));
         }},
        {"next_primitive_box", [](Call& c) {
           vpf::table_handle& t = table(c);
           const int cls = c.integer(), r = c.integer();
           int cols[4] = {-1, -1, -1, -1};
           const char* box_columns[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
           for (int i = 0; i < 4; ++i) cols[i] = vpf::find_column(box_columns[i], t);
           const int coord = vpf::find_column(cls == 3 ? "SHAPE_LINE" : "COORDINATE", t);
           vpf::row_type row = vpf::read_row_at(r, t);
           if (!row) throw std::runtime_error("no such row");
           out_box(c, plx::next_primitive_box(t, row.get(), cls, cols, coord));
         }},
        // spatial_index_search "PATH" [X1 Y1 X2 Y2]: COUNT [ids]
        {"spatial_index_search", [](Call& c) {
           const std::string path = c.text();
           const std::vector<double> q = c.numbers(4);
           flushed();
           const vpf::vpf_bitset ids = plx::spatial_index_search(path, static_cast<float>(q[0]), static_cast<float>(q[1]),
                                                                 static_cast<float>(q[2]), static_cast<float>(q[3]));
           std::vector<std::int32_t> found;
           for (std::int32_t id = 1; id <= ids.size; ++id)
             if (vpf::set_contains(ids, id)) found.push_back(id);
           c.out(static_cast<int>(found.size()));
           c.out_array(found);
         }},
        // table_row_count "TABLEPATH": RESULT.
        {"table_row_count", [](Call& c) {
           const std::string path = c.text();
           flushed();
           c.out(plx::table_row_count(path));
         }},

  });
  // clang-format on
}

// The TIN coupling and the MERO item types.
void tin_and_item_routines(gkscript::Table& names) {
  // clang-format off
  names.insert({
        // TIN coupling.
        // export_tin_z "DIRECTORY" "TIN" VERBOSE: RESULT; import_tin the same.
        {"export_tin_z", [](Call& c) {
           const std::string dir = c.text(), tin = c.text();
           const int verbose = c.integer();
           flushed();
           c.out(plx::export_tin_z(dir, tin, verbose));
         }},
        {"import_tin", [](Call& c) {
           const std::string dir = c.text(), tin = c.text();
           const int verbose = c.integer();
           flushed();
           c.out(plx::import_tin(dir, tin, verbose));
         }},
        {"tin_exists", [](Call& c) { c.out(plx::tin_exists(c.text()) ? 1 : 0); }},
        {"open_surface", [](Call& c) {
           flushed();
           c.out(plx::open_surface(c.text()) ? 1 : 0);
         }},
        {"surface_value", [](Call& c) {
           const double x = c.num(), y = c.num();
           c.out(plx::surface_value(x, y));
         }},
        {"close_surface", [](Call&) { plx::close_surface(); }},
        {"wrkdelC", [](Call& c) {
           flushed();
           c.out(plx::wrkdelC(c.text().c_str()));
         }},
        // open_coordinate_table "PATH": @C OPENED (a cursor also when not opened, for its close).
        {"open_coordinate_table", [](Call& c) {
           auto k = std::make_unique<plx::coordinate_cursor>();
           const bool ok = plx::open_coordinate_table(c.text(), *k);
           keep(c, made().cursors, std::move(k));
           c.out(ok ? 1 : 0);
         }},
        {"next_coordinate_row", [](Call& c) { c.out(plx::next_coordinate_row(cursor(c)) ? 1 : 0); }},
        // next_z_coordinate @C: [X Y Z] FOUND; next_y_coordinate the same.
        {"next_z_coordinate", [](Call& c) {
           const auto v = plx::next_z_coordinate(cursor(c));
           c.out_array(v ? std::vector<float>(v->begin(), v->end()) : std::vector<float>());
           c.out(v ? 1 : 0);
         }},
        {"next_y_coordinate", [](Call& c) {
           const auto v = plx::next_y_coordinate(cursor(c));
           c.out_array(v ? std::vector<double>(v->begin(), v->end()) : std::vector<double>());
           c.out(v ? 1 : 0);
         }},
        // set_coordinate_z @C Z: the z of the coordinate handed out last.
        {"set_coordinate_z", [](Call& c) {
           plx::coordinate_cursor& k = cursor(c);
           plx::set_coordinate_z(k, c.num());
         }},
        {"write_coordinate_row", [](Call& c) { c.out(plx::write_coordinate_row(cursor(c)) ? 1 : 0); }},
        {"free_coordinate_row", [](Call& c) { plx::free_coordinate_row(cursor(c)); }},
        {"close_coordinate_table", [](Call& c) {
           std::unique_ptr<plx::coordinate_cursor> k = take(c, made().cursors);
           c.out(plx::close_coordinate_table(*k) ? 1 : 0);
         }},
        // create_tin_pat "WORKSPACE" "COVERNAME": @F.
        {"create_tin_pat", [](Call& c) {
           const std::string ws = c.text(), name = c.text();
           flushed();
           keep(c, made().files, plx::create_tin_pat(ws, name));
         }},
        // load_edge_points "TABLE" @F LABELCHANNEL "COVERNAME": POINTS; load_node_points the same.
        {"load_edge_points", [](Call& c) {
           const std::string t = c.text();
           plx::mero_file& f = mero_file(c);
           const int labels = c.integer();
           c.out(plx::load_edge_points(t, f, labels, c.text()));
         }},
        {"load_node_points", [](Call& c) {
           const std::string t = c.text();
           plx::mero_file& f = mero_file(c);
           const int labels = c.integer();
           c.out(plx::load_node_points(t, f, labels, c.text()));
         }},
        // add_tin_point X Y Z @F LABELCHANNEL "COVERNAME": ADDED.
        {"add_tin_point", [](Call& c) {
           const double x = c.num(), y = c.num(), z = c.num();
           plx::mero_file& f = mero_file(c);
           const int labels = c.integer();
           c.out(plx::add_tin_point(x, y, z, f, labels, c.text()) ? 1 : 0);
         }},
        // generate_tin "COVER" "TIN" "ZITEM": RESULT.
        {"generate_tin", [](Call& c) {
           const std::string cov = c.text(), tin = c.text(), z = c.text();
           flushed();
           c.out(plx::generate_tin(cov, tin, z));
         }},
        // The MERO data file module.
        // open_mero_file "DIRECTORY" "TABLE": @F USABLE (opened for update).
        {"open_mero_file", [](Call& c) {
           const std::string dir = c.text(), t = c.text();
           auto f = vm::feat::open_mero_file(dir, t, 2);
           const int usable = f ? f->usable : 0;
           keep(c, made().files, std::move(f));
           c.out(usable);
         }},
        // create_mero_file "DIRECTORY" "TABLE" "NAME WIDTH TYPE DECIMALS OUTPUT"...: @F USABLE.
        {"create_mero_file", [](Call& c) {
           const std::string dir = c.text(), t = c.text();
           std::vector<vm::feat::mero_item_def> items;
           while (c.next_is_text()) {
             std::istringstream in(c.text());
             vm::feat::mero_item_def d;
             if (!(in >> d.name >> d.width >> d.type >> d.decimals >> d.output_width))
               throw std::runtime_error("an item is \"NAME WIDTH TYPE DECIMALS OUTPUT\"");
             items.push_back(std::move(d));
           }
           flushed();
           auto f = vm::feat::create_mero_file(dir, t, static_cast<int>(items.size()), items);
           const int usable = f ? f->usable : 0;
           keep(c, made().files, std::move(f));
           c.out(usable);
         }},
        // mero_file_items CHANNEL: COUNT "NAME"...
        {"mero_file_items", [](Call& c) {
           int count = 0;
           const auto items = plx::mero_file_items(c.integer(), count);
           c.out(count);
           for (const auto& d : items) c.out_text(d.name);
         }},
        // mero_file_add_item "NAME" WIDTH TYPE DECIMALS OUTPUT @F: USABLE.
        {"mero_file_add_item", [](Call& c) {
           const std::string name = c.text();
           const int width = c.integer(), type = c.integer(), dec = c.integer(), out = c.integer();
           plx::mero_file& f = mero_file(c);
           vm::feat::mero_file_add_item(name, width, type, dec, out, f);
           c.out(f.usable);
         }},
        // mero_file_put "ITEM" VALUE "TEXT" @F: RESULT; mero_file_get "ITEM" @F: VALUE "TEXT" RESULT.
        {"mero_file_put", [](Call& c) {
           const std::string item = c.text();
           const double v = c.num();
           const std::string text = c.text();
           c.out(plx::mero_file_put(item, v, text, mero_file(c)));
         }},
        {"mero_file_get", [](Call& c) {
           const std::string item = c.text();
           double v = 0;
           std::string text;
           const int r = plx::mero_file_get(item, v, text, mero_file(c));
           c.out(v);
           c.out_text(text);
           c.out(r);
         }},
        {"mero_file_free", [](Call& c) {
           std::unique_ptr<plx::mero_file> f = take(c, made().files);
           c.out(plx::mero_file_free(std::move(f)));
         }},
        // The TIN builder's steps.
        {"iniwrk_c", [](Call&) { plx::iniwrk_c(); }},
        {"tinclr_c", [](Call&) { plx::tinclr_c(); }},
        // open_scratch_tin_c DENSITY: HANDLE STATUS.
        {"open_scratch_tin_c", [](Call& c) {
           int handle = 0, status = 0;
           plx::open_scratch_tin_c(handle, c.integer(), status);
           c.out(handle);
           c.out(status);
         }},
        {"tinrng_c", [](Call&) {
           need_tin();
           plx::tinrng_c();
         }},
        // lodxyz_c "COVER" KIND "ZITEM": BREAKS BARRIER (no selection, no clip).
        {"lodxyz_c", [](Call& c) {
           const std::string cov = c.text();
           const int kind = c.integer();
           const std::string z = c.text();
           std::string sftype(128, ' ');
           const double clip[4] = {0, 0, 0, 0};
           double box[4] = {0, 0, 0, 0};
           float bz[2] = {0, 0};
           int breaks = 0, barrier = 0;
           flushed();
           plx::lodxyz_c(cov, kind, z, sftype, 0.0, 0.0, clip, 0, " ", 0, " ", box, bz, breaks, barrier);
           c.out(breaks);
           c.out(barrier);
         }},
        {"tbiact_c", [](Call&) { plx::tbiact_c(); }},
        // bldtin_c "TIN" TOLERANCE ZFACTOR FRAME A B TYPED ORDER.
        {"bldtin_c", [](Call& c) {
           const std::string tin = c.text();
           const double tol = c.num();
           const float zf = c.real();
           const int frame = c.integer(), a = c.integer(), b = c.integer(), typed = c.integer(), order = c.integer();
           flushed();
           plx::bldtin_c(tin, tol, zf, frame, a, b, typed, order);
         }},
        {"tinhul_c", [](Call&) {
           need_tin();
           int unused = 0;
           plx::tinhul_c(unused);
         }},
        // write_tin_c "TIN": STATUS.
        {"write_tin_c", [](Call& c) {
           int status = 0;
           flushed();
           plx::write_tin_c(c.text(), status);
           c.out(status);
         }},
        {"endwrk_c", [](Call&) { plx::endwrk_c(); }},
        {"tinclo_c", [](Call&) { plx::tinclo_c(); }},

        // MERO item types.
        // itemtype_c CODE: "LETTER"; itemtype_i "LETTER": CODE.
        {"itemtype_c", [](Call& c) {
           const char l = plx::itemtype_c(c.integer());
           c.out_text(l ? std::string(1, l) : std::string());
         }},
        {"itemtype_i", [](Call& c) { c.out(plx::itemtype_i(letter(c))); }},
        // itemdef_default TYPE WIDTH: OUTPUT DECIMALS RESULT.
        {"itemdef_default", [](Call& c) {
           const int type = c.integer(), width = c.integer();
           int out = 0, dec = 0;
           const int r = plx::itemdef_default(type, width, out, dec);
           c.out(out);
           c.out(dec);
           c.out(r);
         }},
        {"item_width_ok", [](Call& c) {
           const int type = c.integer();
           c.out(plx::item_width_ok(type, c.integer()));
         }},
  });
  // clang-format on
}

// A per-table SET rule on row 1 of an open table, written back.
template <class Rule>
void set_on_row_one(Call& c, Rule rule) {
  vpf::table_handle& t = table(c);
  const std::string column = c.text(), value = c.text();
  const bool existed = c.integer() != 0;
  const int index = vpf::find_column(column, t);
  vpf::row_type row = vpf::fetch_row(1, t);
  if (index < 0 || !row) throw std::runtime_error("a column of the table and its row 1 were expected");
  flushed();
  const int r = rule(t, row.get(), column, value, index, existed);
  if (vpf::write_row(1, row.get(), t) < 0) throw std::runtime_error("row 1 could not be written");
  c.out(r);
}

// The VPF directory tree of an export, the header definitions of its
// tables and the header table writers.
void tree_and_header_routines(gkscript::Table& names) {
  // clang-format off
  names.insert({
        // split_vpf_path "VPFPATH" "TILE": COUNT DATABASE FAILED "ENTRY"...
        {"split_vpf_path", [](Call& c) {
           const std::string path = c.text(), tile = c.text();
           const plx::vpf_path_split s = plx::split_vpf_path(path, tile);
           c.out(s.count);
           c.out(s.database_index);
           c.out(s.failed);
           for (const std::string& e : s.entries) c.out_text(e);
         }},
        // create_vpf_dirs DATABASE "ENTRY"...: RESULT (the entries as
        // split_vpf_path gives them, last component first, the root last).
        {"create_vpf_dirs", [](Call& c) {
           const int database = c.integer();
           std::vector<std::string> entries;
           while (c.next_is_text()) entries.push_back(c.text());
           flushed();
           c.out(plx::create_vpf_dirs(entries, static_cast<int>(entries.size()), database));
         }},
        // apply_header_sets "TABLENAME" @T @CC|0 EXISTED LEVEL: RESULT (on row 1 of the
        // table, opened for update, which is written back).
        {"apply_header_sets", [](Call& c) {
           const std::string name = c.text();
           vpf::table_handle& t = table(c);
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const bool existed = c.integer() != 0;
           const int level = c.integer();
           vpf::row_type row = vpf::fetch_row(1, t);
           if (!row) throw std::runtime_error("the table has no row 1");
           flushed();
           const int r = plx::apply_header_sets(name, t, row.get(), cc, existed, level);
           if (vpf::write_row(1, row.get(), t) < 0) throw std::runtime_error("row 1 could not be written");
           c.out(r);
         }},
        // set_lht_column, set_cat_column, set_dqt_column @T "COLUMN" "VALUE" EXISTED: RESULT
        // (on row 1 of the table, opened for update, which is written back).
        {"set_lht_column", [](Call& c) { set_on_row_one(c, plx::set_lht_column); }},
        {"set_cat_column", [](Call& c) { set_on_row_one(c, plx::set_cat_column); }},
        {"set_dqt_column", [](Call& c) { set_on_row_one(c, plx::set_dqt_column); }},
        // header_def_str "KEY": STATUS "DEFINITION".
        {"header_def_str", [](Call& c) {
           int status = 0;
           flushed();
           const std::string def = plx::header_def_str(c.text(), status);
           c.out(status);
           c.out_text(def);
         }},
        // build_def_str "PIECE"...: STATUS "DEFINITION".
        {"build_def_str", [](Call& c) {
           std::vector<std::string> pieces;
           while (c.next_is_text()) pieces.push_back(c.text());
           const std::vector<std::string_view> views(pieces.begin(), pieces.end());
           int status = 0;
           const std::string def = plx::build_def_str(views, status);
           c.out(status);
           c.out_text(def);
         }},
        // export_dht "COVER" "DATABASEPATH" @CC|0: RESULT.
        {"export_dht", [](Call& c) {
           const std::string cov = c.text(), db = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::export_dht(cov, db, cc));
         }},
        // export_lat "COVER" "DATABASEPATH" "LIBRARY" @CC|0: RESULT.
        {"export_lat", [](Call& c) {
           const std::string cov = c.text(), db = c.text(), lib = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::export_lat(cov, db, lib, cc));
         }},
        // export_grt "COVER" "LIBRARYPATH" UNITS SPHEROID PROJECTION DATUM
        //   [P1 ... P15] XSHIFT YSHIFT @CC|0: RESULT.
        {"export_grt", [](Call& c) {
           const std::string cov = c.text(), lib = c.text();
           const int units = c.integer(), spheroid = c.integer(), projection = c.integer(), datum = c.integer();
           const std::vector<double> p = c.numbers(15);
           std::array<double, 15> params{};
           std::copy_n(p.begin(), 15, params.begin());
           const double dx = c.num(), dy = c.num();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::export_grt(cov, lib, units, spheroid, projection, datum, params, dx, dy, cc));
         }},
        // export_lht "COVER" "LIBRARYPATH" "LIBRARY" LEVEL @CC|0: RESULT.
        {"export_lht", [](Call& c) {
           const std::string cov = c.text(), lib = c.text(), name = c.text();
           const int level = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::export_lht(cov, lib, name, level, cc));
         }},
        // export_cat "COVER" "LIBRARYPATH" "COVERAGE" LEVEL @CC|0 QUALITY: RESULT.
        {"export_cat", [](Call& c) {
           const std::string cov = c.text(), lib = c.text(), name = c.text();
           const int level = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const int quality = c.integer();
           flushed();
           c.out(plx::export_cat(cov, lib, name, level, cc, quality));
         }},
        // export_dqt "COVER" VPFLEVEL "COVERAGEPATH" "TILEPATH" UNITS LEVEL @CC|0: RESULT.
        {"export_dqt", [](Call& c) {
           const std::string cov = c.text();
           const int vpf_level = c.integer();
           const std::string path = c.text(), tile = c.text();
           const int units = c.integer(), level = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::export_dqt(cov, vpf_level, path, tile, units, level, cc));
         }},
  });
  // clang-format on
}

// The primitives driver with the connected node, text and extra label
// tables, and the export drivers with their checks.
void primitive_and_driver_routines(gkscript::Table& names) {
  // clang-format off
  names.insert({
        // primitive_table_exists "COVERAGEPATH" "TILE" "TABLE": EXISTS.
        {"primitive_table_exists", [](Call& c) {
           const std::string path = c.text(), tile = c.text(), name = c.text();
           flushed();
           c.out(plx::primitive_table_exists(path, tile, name));
         }},
        // export_primitives "COVER" "COVERAGEPATH" QUALITY "TILE" @CC|0 LEVEL [MAP]:
        //   COUNT "SUBCLASS" FIRSTID ... RESULT (MAP [] for none).
        {"export_primitives", [](Call& c) {
           const std::string cov = c.text(), path = c.text();
           const int quality = c.integer();
           const std::string tile = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const int level = c.integer();
           const std::vector<std::int32_t> map = c.ints();
           std::vector<plx::text_subclass> subclasses;
           int count = 0;
           flushed();
           const int r = plx::export_primitives(cov, path, quality, tile, cc, level, map.empty() ? nullptr : map.data(),
                                                static_cast<int>(map.size()), subclasses, count);
           c.out(count);
           for (const plx::text_subclass& s : subclasses) {
             c.out_text(s.name);
             c.out(s.first_id);
           }
           c.out(r);
         }},
        // export_cnode "COVER" "COVERAGEPATH" "TILE" LEVEL "DEFINITION" @CC|0: RESULT.
        {"export_cnode", [](Call& c) {
           const std::string cov = c.text(), path = c.text(), tile = c.text();
           const int level = c.integer();
           const std::string def = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::export_cnode(cov, path, tile, level, def, cc));
         }},
        // export_cnode_arcs "COVER" "COVERAGEPATH" "TILE" LEVEL "DEFINITION" @CC|0 [MAP]: RESULT.
        {"export_cnode_arcs", [](Call& c) {
           const std::string cov = c.text(), path = c.text(), tile = c.text();
           const int level = c.integer();
           const std::string def = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::vector<std::int32_t> map = c.ints();
           flushed();
           c.out(plx::export_cnode_arcs(cov, path, tile, level, def, cc, map.empty() ? nullptr : map.data(),
                                        static_cast<int>(map.size())));
         }},
        // export_text "COVER" "SUBCLASS" "COVERAGEPATH" "TILE" "DEFINITION" @CC|0: ROWS.
        {"export_text", [](Call& c) {
           const std::string cov = c.text(), sub = c.text(), path = c.text(), tile = c.text(), def = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::export_text(cov, sub, path, tile, def, cc));
         }},
        // The text table's row setters on a fresh row of an open table, the
        // column by name; each gives the stored element's count and values.
        // put_text_column @T "COLUMN" "TEXT", put_coordinates @T "COLUMN"
        // [X Y ...], put_height @T "COLUMN" HEIGHT.
        {"put_text_column", [](Call& c) {
           vpf::table_handle& t = table(c);
           const int col = column_of(c, t);
           const std::string text = c.text();
           setter_result(c, t, col, [&](vpf::vpf_row* row) { plx::put_text_column(t, row, col, text); });
         }},
        {"put_coordinates", [](Call& c) {
           vpf::table_handle& t = table(c);
           const int col = column_of(c, t);
           const std::vector<double> xy = c.array();
           if (xy.size() % 2) throw std::runtime_error("points as x, y pairs were expected");
           setter_result(c, t, col, [&](vpf::vpf_row* row) {
             plx::put_coordinates(t, row, col, xy.data(), static_cast<int>(xy.size() / 2));
           });
         }},
        {"put_height", [](Call& c) {
           vpf::table_handle& t = table(c);
           const int col = column_of(c, t);
           const double h = c.num();
           setter_result(c, t, col, [&](vpf::vpf_row* row) { plx::put_height(t, row, col, h); });
         }},
        // export_xlab "COVER" "COVERAGEPATH" "TILE": RESULT.
        {"export_xlab", [](Call& c) {
           const std::string cov = c.text(), path = c.text(), tile = c.text();
           flushed();
           c.out(plx::export_xlab(cov, path, tile));
         }},
        // vxcoveC "COVER" "VPFPATH" "TILE" "CCF" QUALITY FCA: RESULT.
        {"vxcoveC", [](Call& c) {
           const std::string cov = c.text(), path = c.text(), tile = c.text(), ccf = c.text();
           const int quality = c.integer(), fca = c.integer();
           flushed();
           c.out(plx::vxcoveC(cov.c_str(), path.c_str(), tile.c_str(), ccf.c_str(), quality, fca));
         }},
        // vxmero "MEROTABLE" "VPFTABLE" "CCF" EXTRA: RESULT.
        {"vxmero", [](Call& c) {
           const std::string mero_table = c.text(), table_path = c.text(), ccf = c.text();
           const int extra = c.integer();
           flushed();
           c.out(plx::vxmero(mero_table.c_str(), table_path.c_str(), ccf.c_str(), extra));
         }},
        // setvdt_column @CC|0 "FEATURETABLE" "ITEM": "COLUMN".
        {"setvdt_column", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::string table = c.text(), item = c.text();
           c.out_text(plx::setvdt_column(cc, table, item));
         }},
        // export_topology_level "COVER" @CC|0: LEVEL.
        {"export_topology_level", [](Call& c) {
           const std::string cov = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::export_topology_level(cov.c_str(), cc));
         }},
        // check_tile "COVER" "LIBRARYPATH" "COVERAGE" "TILE": RESULT.
        {"check_tile", [](Call& c) {
           const std::string cov = c.text(), lib = c.text(), name = c.text(), tile = c.text();
           flushed();
           c.out(plx::check_tile(cov.c_str(), lib, name, tile));
         }},
        // check_grt "COVER" "LIBRARYPATH" PROJECTION UNITS: RESULT.
        {"check_grt", [](Call& c) {
           const std::string cov = c.text(), lib = c.text();
           const int projection = c.integer(), units = c.integer();
           flushed();
           c.out(plx::check_grt(cov.c_str(), lib, projection, units));
         }},
  });
  // clang-format on
}

// The feature tables of a coverage export.
void feature_table_routines(gkscript::Table& names) {
  // clang-format off
  names.insert({
        // export_feature "COVER" "MERODIR" "ATTRIBUTETABLE" "VPFCOVERAGE" "FEATURETABLE" "TILE" TILEID
        //   KIND "SUBCLASS" @CC|0 K RELATION QUALITY: RESULT (K the export block, 0 none).
        {"export_feature", [](Call& c) {
           plx::FeatureTableRequest q;
           const std::string cov = c.text(), mdir = c.text(), atab = c.text(), vcov = c.text(), ftab = c.text(),
                             tile = c.text();
           q.tile_id = c.integer();
           q.kind = c.integer();
           const std::string sub = c.text();
           q.cc = c.handle<plx::ConvCtrl>();
           q.block = blocks_of_one(c, q.cc);
           q.relation = c.integer();
           q.quality = c.integer();
           q.coverage = cov;
           q.mero_dir = mdir;
           q.attribute_table = atab;
           q.vpf_coverage = vcov;
           q.feature_table = ftab;
           q.tile = tile;
           q.subclass = sub;
           flushed();
           c.out(plx::export_feature(q));
         }},
        // export_text_feature_table "COVER" "VPFCOVERAGE" "FEATURETABLE" "SUBCLASS" "TILE" TILEID
        //   OFFSET @CC|0 K: RESULT.
        {"export_text_feature_table", [](Call& c) {
           const std::string cov = c.text(), vcov = c.text(), ftab = c.text(), sub = c.text(), tile = c.text();
           const int tile_id = c.integer(), offset = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_feature_class* fc = blocks_of_one(c, cc);
           flushed();
           c.out(plx::export_text_feature_table(cov, vcov, ftab, sub, tile, tile_id, offset, cc, fc));
         }},
        // primitive_key_column @M CODE @CC|0 K TILEID: "NAME" "DEFINITION" TRIPLET.
        {"primitive_key_column", [](Call& c) {
           const plx::mero_table_rec& m = mero(c);
           const int code = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_feature_class* fc = blocks_of_one(c, cc);
           const int tile_id = c.integer();
           std::string def;
           bool triplet = false;
           c.out_text(plx::primitive_key_column(m, code, fc, tile_id, def, triplet));
           c.out_text(def);
           c.out(triplet ? 1 : 0);
         }},
        // item_supplies_column @M @CC|0 K "COLUMN": RESULT.
        {"item_supplies_column", [](Call& c) {
           const plx::mero_table_rec& m = mero(c);
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_feature_class* fc = blocks_of_one(c, cc);
           c.out(plx::item_supplies_column(m, fc, c.text()));
         }},
        // has_addcolumn @CC|0 K "COLUMN": RESULT.
        {"has_addcolumn", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_feature_class* fc = blocks_of_one(c, cc);
           c.out(plx::has_addcolumn(fc, c.text()));
         }},
        // append_id_column_def "HEADER" @CC|0 K: "HEADER".
        {"append_id_column_def", [](Call& c) {
           std::string header = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           plx::append_id_column_def(header, blocks_of_one(c, cc));
           c.out_text(header);
         }},
        // excluded_item_names KIND "COVER" "SUBCLASS" QUALITY "GROUPBY": "NAME"...
        {"excluded_item_names", [](Call& c) {
           const int kind = c.integer();
           const std::string cov = c.text(), sub = c.text();
           const int quality = c.integer();
           for (const std::string& n : plx::excluded_item_names(kind, cov, sub, quality, c.text())) c.out_text(n);
         }},
        // add_primitive_fcs_rows "VPFCOVERAGE" "CLASS" "FEATURETABLE" "KEY" "PRIMITIVETABLE" "BACKPOINTER"
        //   @CC|0: RESULT (1 written, 0 not).
        {"add_primitive_fcs_rows", [](Call& c) {
           const std::string vcov = c.text(), fc = c.text(), ftab = c.text(), key = c.text(), prim = c.text(),
                             back = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           flushed();
           c.out(plx::add_primitive_fcs_rows(vcov, fc, ftab, key, prim, back, cc) ? 1 : 0);
         }},
        // update_route_foreign_key "MERODIR" "COVERNAME" "FEATUREPATH" "SUBCLASS" "KEY" TILEID START: RESULT.
        {"update_route_foreign_key", [](Call& c) {
           const std::string mdir = c.text(), name = c.text(), path = c.text(), sub = c.text(), key = c.text();
           const int tile_id = c.integer(), start = c.integer();
           flushed();
           c.out(plx::update_route_foreign_key(mdir, name, path, sub, key, tile_id, start));
         }},
        // update_region_foreign_key "COVER" "FEATUREPATH" "SUBCLASS" "KEY" TILEID START: RESULT.
        // region_polygon "COVER" "SUBCLASS" REGION: POLYGON (the subclass's
        // cross-reference file opened for the call).
        {"region_polygon", [](Call& c) {
           const std::string cov = c.text(), sub = c.text();
           const int region = c.integer();
           const int rxp = vm::rxpopnC(cov.c_str(), sub.c_str(), 1, 1);
           if (rxp <= 0) throw std::runtime_error("the region cross-reference file cannot be opened");
           c.out(plx::region_polygon(rxp, region));
           vm::rxpclsC(rxp);
         }},
        {"update_region_foreign_key", [](Call& c) {
           const std::string cov = c.text(), path = c.text(), sub = c.text(), key = c.text();
           const int tile_id = c.integer(), start = c.integer();
           flushed();
           c.out(plx::update_region_foreign_key(cov, path, sub, key, tile_id, start));
         }},
  });
  // clang-format on
}

}  // namespace

const gkscript::Table& export_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    export_table_routines(names);
    tin_and_item_routines(names);
    tree_and_header_routines(names);
    primitive_and_driver_routines(names);
    feature_table_routines(names);
    return names;
  }();
  return table_of;
}

void clear_export_handles() {
  made().cursors.clear();
  made().files.clear();
  made().renames_made.clear();
}

}  // namespace vokdev::conv_script
