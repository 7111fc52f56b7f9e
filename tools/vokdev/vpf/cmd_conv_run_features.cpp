// "vokdev conv run SCRIPT", continued: feature tables to the attribute
// tables of an imported coverage, routes, regions, joins and complex
// features, and the definitions of the primitive tables of an export, by
// their names. A record is made in the
// buffer of a MERO table's handle (@M, from open_mero or
// create_attribute_table) and shown as text after the routine's result;
// coverage files are named by their channels; attribute table kinds and
// primitive types are the converter's numbers.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conv_run_handles.hpp"
#include "convmap.hpp"
#include "coverage_import.hpp"
#include "feature_import.hpp"
#include "many2many_import.hpp"
#include "gk_script.hpp"
#include "mero_handle.hpp"
#include "plexmor/convctrl.hpp"
#include "primitive_defs.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_table.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

std::vector<std::unique_ptr<plx::mero_table_rec>>& made_tables() {
  static std::vector<std::unique_ptr<plx::mero_table_rec>> m;
  return m;
}

const vpf::vpf_column_def& column_of(const vpf::table_handle& t, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= t.header.size())
    throw std::runtime_error("COLUMN is 0 to " + std::to_string(t.header.size()) + " - 1");
  return t.header[static_cast<std::size_t>(column)];
}

// The record buffer of a handle's table, cleared: its length.
int cleared_record(plx::mero_table_rec& m) {
  const int ch = static_cast<int>(m.channel);
  const int len = std::max(vm::MERINF(ch, 2), 1);
  m.record.assign(static_cast<std::size_t>(len) + 5, '\0');
  vm::meribfC(ch, m.record.data(), len);
  return len;
}

// The record as text: other bytes than printable ones as ".".
std::string shown(const plx::mero_table_rec& m, int len) {
  std::string s(m.record.begin(), m.record.begin() + std::min<std::ptrdiff_t>(len, std::ssize(m.record)));
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '.';
  return s;
}

// An item definition record with the values given: "NAME" TYPE WIDTH
// OUTPUT DECIMALS, starting from init_item_record.
plx::mero_item_record record_of(Call& c, std::string& name) {
  name = c.text();
  plx::mero_item_def d;
  d.name = name;
  d.type = c.integer();
  d.width = c.integer();
  d.output_width = c.integer();
  d.decimals = c.integer();
  plx::mero_item_record r;
  plx::init_item_record(r);
  plx::copy_item_values(d, r);
  return r;
}

// PRIMITIVECLASS block K of a control record (0 for none).
const plx::ccf_primitive_class* block_of(const plx::ConvCtrl* cc, int k) {
  if (k == 0) return nullptr;
  if (!cc || k < 1 || static_cast<std::size_t>(k) > cc->primitive_classes.size())
    throw std::runtime_error("K is 0 or a PRIMITIVECLASS block of the control record");
  return &cc->primitive_classes[static_cast<std::size_t>(k - 1)];
}

// A catalogue column: "MARKER" "NAME" "TYPE" "COUNT" "KEY" "DESCRIPTION".
plx::prim_column column_from(Call& c) {
  plx::prim_column col;
  col.marker = c.text();
  col.name = c.text();
  col.type = c.text();
  col.count = c.text();
  col.key = c.text();
  col.description = c.text();
  return col;
}

void show_record_fields(Call& c, const plx::mero_item_record& r) {
  namespace f = plx::item_field;
  c.out_text(r.text(f::kName, 16));
  for (const int at :
       {f::kWidth, f::kType, f::kOutput, f::kDecimals, f::kProtect, f::kKeyLevel, f::kIndex, f::kOccurrence})
    c.out(r.number(at));
}

}  // namespace

void clear_feature_handles() {
  for (auto& m : made_tables())
    if (m->channel > 0) vm::merclsC(static_cast<int>(m->channel));
  made_tables().clear();
}

const gkscript::Table& feature_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // is_primitive_column "COLUMN" KIND: 1 or 0; cover_id_item KIND: ITEM.
        {"is_primitive_column", [](Call& c) {
           const std::string col = c.text();
           c.out(plx::is_primitive_column(col, c.integer()) ? 1 : 0);
         }},
        {"cover_id_item", [](Call& c) { c.out(plx::cover_id_item(c.integer())); }},
        // init_item_record: "NAME" WIDTH TYPE OUTPUT DECIMALS PROTECT KEYLEVEL
        // INDEX OCCURANCE of the defaults; copy_item_values "NAME" TYPE WIDTH
        // OUTPUT DECIMALS: the same fields after the copy.
        {"init_item_record", [](Call& c) {
           plx::mero_item_record r;
           plx::init_item_record(r);
           show_record_fields(c, r);
         }},
        {"copy_item_values", [](Call& c) {
           std::string name;
           show_record_fields(c, record_of(c, name));
         }},
        // create_table_item @M "NAME" TYPE WIDTH OUTPUT DECIMALS: RESULT.
        {"create_table_item", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           std::string name;
           const plx::mero_item_record r = record_of(c, name);
           std::fflush(stdout);
           c.out(plx::create_table_item(static_cast<int>(m.channel), name, r));
         }},
        // find_table_item @M "NAME" @T COLUMN @MAP: FOUND (the map entry of the
        // column pointed at the item when found).
        {"find_table_item", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const std::string name = c.text();
           const vpf::table_handle& t = table(c);
           const int col = c.integer();
           const vpf::vpf_column_def& def = column_of(t, col);
           plx::convmap& map = c.held<plx::convmap>("a conversion map");
           if (static_cast<std::size_t>(col) >= map.size()) throw std::runtime_error("the map has no entry COLUMN");
           c.out(plx::find_table_item(static_cast<int>(m.channel), name, def, map[static_cast<std::size_t>(col)])
                     ? 1
                     : 0);
         }},
        // map_feature_id KIND @T|0 @T|0 @MAP|0 @MAP|0 @M (feature table,
        // primitive table, their maps).
        {"map_feature_id", [](Call& c) {
           const int kind = c.integer();
           const vpf::table_handle* ft = c.handle<vpf::table_handle>();
           const vpf::table_handle* pt = c.handle<vpf::table_handle>();
           plx::convmap* fm = c.handle<plx::convmap>();
           plx::convmap* pm = c.handle<plx::convmap>();
           plx::map_feature_id(kind, ft, pt, fm, pm, mero(c));
         }},
        // add_columns_to_merodef @T @M "FEATURECLASS" KIND @MAP @CC|0: RESULT.
        {"add_columns_to_merodef", [](Call& c) {
           const vpf::table_handle& t = table(c);
           plx::mero_table_rec& m = mero(c);
           const std::string fc = c.text();
           const int kind = c.integer();
           plx::convmap& map = c.held<plx::convmap>("a conversion map");
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           std::fflush(stdout);
           c.out(plx::add_columns_to_merodef(t, m, fc.empty() ? nullptr : fc.c_str(), kind, map, cc));
         }},
        // create_attribute_table @T|0 @T|0 "COVERAGE" "FEATURECLASS" "SUBCLASS"
        // KIND @MAP|0 @MAP|0 @CC|0: @M RESULT (feature table, primitive table,
        // their maps; the handle holds the items, its channel closed).
        {"create_attribute_table", [](Call& c) {
           const vpf::table_handle* ft = c.handle<vpf::table_handle>();
           const vpf::table_handle* pt = c.handle<vpf::table_handle>();
           const std::string cov = c.text(), fc = c.text(), sub = c.text();
           const int kind = c.integer();
           plx::convmap* fm = c.handle<plx::convmap>();
           plx::convmap* pm = c.handle<plx::convmap>();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           auto m = std::make_unique<plx::mero_table_rec>();
           std::fflush(stdout);
           const int r = plx::create_attribute_table(ft, pt, cov, fc, sub, kind, fm, pm, *m, cc);
           m->channel = 0;
           plx::mero_table_rec* p = r == 0 ? m.get() : nullptr;
           if (p) made_tables().push_back(std::move(m));
           c.out_handle(p);
           c.out(r);
         }},
        // import_one2one_ftrtbl "VPFCOVERAGE" "TILE" "FEATURETABLE" "COVERAGE"
        // "FEATURECLASS" PRIMITIVETYPE NODECOUNT TILEID @CC|0: RESULT ("" for
        // no feature table or class; no arcs made from the edges beforehand).
        {"import_one2one_ftrtbl", [](Call& c) {
           const std::string vcov = c.text(), tile = c.text(), ft = c.text(), cov = c.text(), fc = c.text();
           const int type = c.integer(), nodes = c.integer(), tile_id = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           plx::edge_arc_map map;
           std::fflush(stdout);
           c.out(plx::import_one2one_ftrtbl(vcov, tile, ft.empty() ? nullptr : ft.c_str(), cov,
                                            fc.empty() ? nullptr : fc.c_str(), type, 0, nodes, map, tile_id, cc));
         }},

        // Primitive table definitions of an export. primitive_needed CLASS
        // @CC|0 "COVERAGE" "SUBCLASS" LEVEL: 1 or 0; build_defstr CLASS @CC|0
        // EXTRAS "COVERAGE" LEVEL "TILE": "HEADER"; column_can_be_ignored
        // LEVEL "TILE" "MARKER": 1 or 0; primitive_header_start "TABLE"
        // "DESCRIPTION" @CC|0: "TEXT"; primitive_column_def @CC|0 K LEVEL
        // "TILE" COLUMN: "DEFINITION" and feature_key_columns @CC|0 CLASS K
        // LEVEL "TILE" "TABLE" COLUMN|0: "DEFINITIONS" (K: a PRIMITIVECLASS
        // block, 0 none; COLUMN six texts, the default key of the class);
        // add_to_defstr "TEXT" CAPACITY "PIECE": "TEXT" CAPACITY.
        {"primitive_needed", [](Call& c) {
           const int cls = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::string cov = c.text(), sub = c.text();
           std::fflush(stdout);
           c.out(plx::primitive_needed(cls, cc, cov, sub, c.integer()));
         }},
        {"build_defstr", [](Call& c) {
           const int cls = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const int extras = c.integer();
           const std::string cov = c.text();
           const int level = c.integer();
           const std::string tile = c.text();
           std::fflush(stdout);
           c.out_text(plx::build_defstr(cls, cc, extras, cov, level, tile));
         }},
        {"column_can_be_ignored", [](Call& c) {
           const int level = c.integer();
           const std::string tile = c.text(), marker = c.text();
           c.out(plx::column_can_be_ignored(level, tile, marker));
         }},
        {"primitive_header_start", [](Call& c) {
           const std::string table = c.text(), description = c.text();
           c.out_text(plx::primitive_header_start(table, description, c.handle<plx::ConvCtrl>()));
         }},
        {"primitive_column_def", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_primitive_class* b = block_of(cc, c.integer());
           const int level = c.integer();
           const std::string tile = c.text();
           const plx::prim_column col = column_from(c);
           std::fflush(stdout);
           c.out_text(plx::primitive_column_def(b, level, tile, col));
         }},
        {"feature_key_columns", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const int cls = c.integer();
           const plx::ccf_primitive_class* b = block_of(cc, c.integer());
           const int level = c.integer();
           const std::string tile = c.text(), table = c.text();
           std::optional<plx::prim_column> key;
           if (c.next_is_text()) key = column_from(c);
           else c.integer();
           std::fflush(stdout);
           c.out_text(plx::feature_key_columns(cc, cls, b, level, tile, key ? &*key : nullptr, table));
         }},
        {"add_to_defstr", [](Call& c) {
           std::string text = c.text();
           std::size_t capacity = static_cast<std::size_t>(std::max(c.integer(), 0));
           plx::add_to_defstr(text, capacity, c.text());
           c.out_text(text);
           c.out(static_cast<double>(capacity));
         }},

        // Coverage files: init_arc_file "COVERAGE", init_pal_file "COVERAGE",
        // init_txt_file "COVERAGE" "SUBCLASS": CHANNEL; update_lab_cover_ids
        // "COVERAGE": RESULT.
        {"init_arc_file", [](Call& c) {
           const std::string cov = c.text();
           std::fflush(stdout);
           c.out(plx::init_arc_file(cov));
         }},
        {"init_pal_file", [](Call& c) {
           const std::string cov = c.text();
           std::fflush(stdout);
           c.out(plx::init_pal_file(cov));
         }},
        {"init_txt_file", [](Call& c) {
           const std::string cov = c.text(), sub = c.text();
           std::fflush(stdout);
           c.out(plx::init_txt_file(cov, sub));
         }},
        {"update_lab_cover_ids", [](Call& c) {
           const std::string cov = c.text();
           std::fflush(stdout);
           c.out(plx::update_lab_cover_ids(cov));
         }},
        // Records completed from the coverage into @M's cleared record:
        // RESULT "RECORD". complete_arc_record ARCS ARC @M; pal_2_pat PAL ARCS
        // POLYGON @M; complete_point_record POINT @M; complete_text_record
        // ANNOTATIONS NUMBER @M.
        {"complete_arc_record", [](Call& c) {
           const int arcs = c.integer(), arc = c.integer();
           plx::mero_table_rec& m = mero(c);
           const int len = cleared_record(m);
           std::fflush(stdout);
           const int r = plx::complete_arc_record(arcs, arc, m, m.record.data(), len);
           c.out(r);
           c.out_text(shown(m, len));
         }},
        {"pal_2_pat", [](Call& c) {
           const int pal = c.integer(), arcs = c.integer(), poly = c.integer();
           plx::mero_table_rec& m = mero(c);
           const int len = cleared_record(m);
           std::fflush(stdout);
           const int r = plx::pal_2_pat(pal, arcs, poly, m, m.record.data(), len);
           c.out(r);
           c.out_text(shown(m, len));
         }},
        {"complete_point_record", [](Call& c) {
           const int point = c.integer();
           plx::mero_table_rec& m = mero(c);
           const int len = cleared_record(m);
           std::fflush(stdout);
           plx::complete_point_record(point, m, m.record.data(), len);
           c.out(0);
           c.out_text(shown(m, len));
         }},
        {"complete_text_record", [](Call& c) {
           const int anno = c.integer(), n = c.integer();
           plx::mero_table_rec& m = mero(c);
           const int len = cleared_record(m);
           std::fflush(stdout);
           const int r = plx::complete_text_record(anno, n, m, m.record.data(), len);
           c.out(r);
           c.out_text(shown(m, len));
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

// Routes, regions, joins and complex features, with the handles of the
// table above.
const gkscript::Table& complex_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // Routes, regions, joins and complex features.
        // import_many2many_ftrtbl "VPFCOVERAGE" "TILE" "FEATURETABLE"
        // "COVERAGE" "FEATURECLASS" RELATIONSHIP PRIMITIVETYPE TILEID @CC|0:
        // RESULT (no arcs made from the edges beforehand).
        {"import_many2many_ftrtbl", [](Call& c) {
           const std::string vcov = c.text(), tile = c.text(), ft = c.text(), cov = c.text(), fc = c.text();
           const int rel = c.integer(), type = c.integer(), tile_id = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           plx::edge_arc_map map;
           std::fflush(stdout);
           c.out(plx::import_many2many_ftrtbl(vcov, tile, ft, cov, fc, rel, type, 0, 0, map, tile_id, cc));
         }},
        // import_cft "LIBRARY" "TILE" "VPFCOVERAGE" "COVERAGE" TILEID @CC|0
        // [TEXT ENTITYNODES CONNECTEDNODES EDGES FACES]: RESULT (the flags
        // of the kinds that are ignored).
        {"import_cft", [](Call& c) {
           const std::string lib = c.text(), tile = c.text(), vcov = c.text(), cov = c.text();
           const int tile_id = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::vector<std::int32_t> f = c.ints(5);
           std::fflush(stdout);
           c.out(plx::import_cft(lib, tile, vcov, cov, tile_id, cc, f[0], f[1], f[2], f[3], f[4]));
         }},
        // create_join_table "COVERAGE" "FEATURECLASS" PRIMITIVETYPE: @J RESULT
        // (the join table open on the handle).
        {"create_join_table", [](Call& c) {
           const std::string cov = c.text(), fc = c.text();
           const int type = c.integer();
           auto m = std::make_unique<plx::mero_table_rec>();
           std::fflush(stdout);
           const int r = plx::create_join_table(cov, fc, type, *m);
           plx::mero_table_rec* p = r == 0 ? m.get() : nullptr;
           if (p) made_tables().push_back(std::move(m));
           c.out_handle(p);
           c.out(r);
         }},
        // update_mero_join_table FEATURE PRIMITIVE JOIN @J: RESULT "RECORD";
        // update_sec_table ROUTE ARC SECTION @S FROM TO: RESULT "RECORD".
        {"update_mero_join_table", [](Call& c) {
           const int feature = c.integer(), prim = c.integer(), join = c.integer();
           plx::mero_table_rec& m = mero(c);
           const int len = cleared_record(m);
           std::fflush(stdout);
           const int r = plx::update_mero_join_table(feature, prim, join, m, m.record.data(), len);
           c.out(r);
           c.out_text(shown(m, len));
         }},
        {"update_sec_table", [](Call& c) {
           const int route = c.integer(), arc = c.integer(), section = c.integer();
           plx::mero_table_rec& m = mero(c);
           const double from = c.num(), to = c.num();
           const int len = cleared_record(m);
           std::fflush(stdout);
           const int r = plx::update_sec_table(route, arc, section, m, m.record.data(), len, from, to);
           c.out(r);
           c.out_text(shown(m, len));
         }},
        // update_rxp_file REGION FACE COUNT RXP PAT "COVER": COUNT RESULT (RXP
        // and PAT channels; COUNT the cross-references written before).
        {"update_rxp_file", [](Call& c) {
           const int region = c.integer(), face = c.integer();
           int count = c.integer();
           const int rxp = c.integer(), pat = c.integer();
           const std::string cover = c.text();
           const int records = vm::MERINF(pat, 1), len = std::max(vm::MERINF(pat, 2), 1);
           std::vector<char> rec(static_cast<std::size_t>(len) + 5);
           plx::pat_id_index index;
           std::fflush(stdout);
           int r = plx::index_pat_cover_ids(pat, records, len, cover, index);
           int def[5] = {};
           const std::string item = cover + "#";
           if (r == 0 && vm::merexiC(pat, item.c_str(), def) <= 0) r = -1;
           const int number[4] = {def[0], def[1], def[2], def[3]};
           if (r == 0) r = plx::update_rxp_file(region, face, count, rxp, pat, index, len, rec.data(), number, cover);
           c.out(count);
           c.out(r);
         }},
        // propagate_region_subclass "COVERAGE" "SUBCLASS": RESULT.
        {"propagate_region_subclass", [](Call& c) {
           const std::string cov = c.text(), sub = c.text();
           std::fflush(stdout);
           c.out(plx::propagate_region_subclass(cov, sub));
         }},

    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
