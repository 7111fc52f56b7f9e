// "vokdev conv run SCRIPT", continued: the feature join tables and the
// feature class attribute table of an export, and the items of an import. A VPF table's
// columns become the item definitions of a new MERO table (text widths,
// item names, the extra table's records), the items are created in the
// table, and value description tables become lookup tables. A few lines
// make what those take: define_mero_table creates the new table,
// count_mero_items counts its items, item_list gives its handle a list of
// that many empty definitions (as the MERO import does), read_x_itmdef
// reads the extra table of item definitions.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conv_run_handles.hpp"
#include "convmap.hpp"
#include "extra_items.hpp"
#include "feature_export.hpp"
#include "feature_tables.hpp"
#include "field_items.hpp"
#include "gk_script.hpp"
#include "mero_handle.hpp"
#include "plexmor/convctrl.hpp"
#include "vpf/vpf_table.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

std::vector<std::unique_ptr<plx::mero_table_rec>>& made_meros() {
  static std::vector<std::unique_ptr<plx::mero_table_rec>> m;
  return m;
}

// Export feature-class block K of a control record (0 for none), and its
// JOIN block J (0 for none) when `join` is asked for.
const plx::ccf_feature_class* export_block(Call& c, const plx::ConvCtrl* cc) {
  const int k = c.integer();
  if (k == 0) return nullptr;
  if (!cc || k < 1 || static_cast<std::size_t>(k) > cc->export_classes.size())
    throw std::runtime_error("K is 0 or an export block of the control record");
  return &cc->export_classes[static_cast<std::size_t>(k - 1)];
}
const plx::ccf_join_block* join_block(Call& c, const plx::ccf_feature_class* b) {
  const int j = c.integer();
  if (j == 0) return nullptr;
  if (!b || j < 1 || static_cast<std::size_t>(j) > b->joins.size())
    throw std::runtime_error("J is 0 or a JOIN block of K");
  return &b->joins[static_cast<std::size_t>(j - 1)];
}

// PRIMITIVECLASS block K of a control record (0 for none).
const plx::ccf_primitive_class* primitive_block(Call& c) {
  const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
  const int k = c.integer();
  if (k == 0) return nullptr;
  if (!cc || k < 1 || static_cast<std::size_t>(k) > cc->primitive_classes.size())
    throw std::runtime_error("K is 0 or a PRIMITIVECLASS block of the control record");
  return &cc->primitive_classes[static_cast<std::size_t>(k - 1)];
}

plx::convmap& map_of(Call& c) { return c.held<plx::convmap>("a conversion map"); }

// One item definition as a line: "  NAME TYPE WIDTH OUTPUT DECIMALS @POSITION x=EXTRA".
std::string item_line(const plx::mero_item_def& d) {
  return "  " + d.name + " " + std::to_string(d.type) + " " + std::to_string(d.width) + " " +
         std::to_string(d.output_width) + " " + std::to_string(d.decimals) + " @" + std::to_string(d.start_position) +
         " x=" + std::to_string(d.extra_index) + "\n";
}

void put(const std::string& t) {
  std::fflush(stdout);
  std::fwrite(t.data(), 1, t.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void clear_item_handles() { made_meros().clear(); }

const gkscript::Table& item_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // Feature join tables.
        // export_join_table "MERODIR" "MEROTABLE" "VPFCOVERAGE" "JOINTABLE" TILE
        // @CC|0 K J: RESULT (K, J: export block and its JOIN block, 0 none).
        {"export_join_table", [](Call& c) {
           const std::string dir = c.text(), table = c.text(), cov = c.text(), join = c.text();
           const int tile = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_feature_class* b = export_block(c, cc);
           const plx::ccf_join_block* j = join_block(c, b);
           std::fflush(stdout);
           c.out(plx::export_join_table(dir, table, cov, join, tile, cc, b, j));
         }},
        // export_section_join "MERODIR" "SECTIONTABLE" "VPFCOVERAGE" "JOINTABLE"
        // TILE "SUBCLASS" @CC|0 K: RESULT (K: the section block, 0 none).
        {"export_section_join", [](Call& c) {
           const std::string dir = c.text(), table = c.text(), cov = c.text(), join = c.text();
           const int tile = c.integer();
           const std::string sub = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_feature_class* b = export_block(c, cc);
           std::fflush(stdout);
           c.out(plx::export_section_join(dir, table, cov, join, tile, sub, cc, b));
         }},

        // export_feature_classes "COVERAGE" "VPFCOVERAGE" "TILE" @CC|0
        // QUALITY: RESULT (the walk over the coverage's feature classes,
        // without a text subclass list).
        {"export_feature_classes", [](Call& c) {
           const std::string cov = c.text(), vcov = c.text(), tile = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const int quality = c.integer();
           std::fflush(stdout);
           c.out(plx::export_feature_classes(cov, vcov, tile, cc, {}, 0, quality));
         }},

        // The feature class attribute table.
        // export_fca "VPFCOVERAGE" @CC|0: RESULT.
        {"export_fca", [](Call& c) {
           const std::string cov = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           std::fflush(stdout);
           c.out(plx::export_fca(cov, cc));
         }},
        // fca_definition @CC|0: "HEADER".
        {"fca_definition", [](Call& c) { c.out_text(plx::fca_definition(c.handle<plx::ConvCtrl>())); }},
        // fca_id_column_def @CC|0 K (and the fclass, type and descr forms):
        // "DEFINITION" of PRIMITIVECLASS block K (0 for none).
        {"fca_id_column_def", [](Call& c) { c.out_text(plx::fca_id_column_def(primitive_block(c))); }},
        {"fca_fclass_column_def", [](Call& c) { c.out_text(plx::fca_fclass_column_def(primitive_block(c))); }},
        {"fca_type_column_def", [](Call& c) { c.out_text(plx::fca_type_column_def(primitive_block(c))); }},
        {"fca_descr_column_def", [](Call& c) { c.out_text(plx::fca_descr_column_def(primitive_block(c))); }},
        // append_def_text "BUFFER" SIZE "TEXT": "BUFFER" SIZE.
        {"append_def_text", [](Call& c) {
           std::string buffer = c.text();
           const int size_in = c.integer();
           const std::string text = c.text();
           std::size_t size = static_cast<std::size_t>(std::max(size_in, 0));
           plx::append_def_text(buffer, size, text);
           c.out_text(buffer);
           c.out(static_cast<double>(size));
         }},
        // feature_type_letter "PATH": "LETTER".
        {"feature_type_letter", [](Call& c) { c.out_text(plx::feature_type_letter(c.text())); }},

        // define_mero_table "PATH": @M STATUS (a new, empty table).
        {"define_mero_table", [](Call& c) {
           const std::string path = c.text();
           auto m = std::make_unique<plx::mero_table_rec>();
           std::fflush(stdout);
           const int status = plx::define_mero_table(path, *m);
           plx::mero_table_rec* p = status == 0 ? m.get() : nullptr;
           if (p) made_meros().push_back(std::move(m));
           c.out_handle(p);
           c.out(status);
         }},
        // count_mero_items @T @X|0 @CC|0 @MAP: ORDINARY REDEFINED RESULT.
        {"count_mero_items", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const plx::mero_table_rec* x = c.handle<plx::mero_table_rec>();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           plx::convmap& m = map_of(c);
           int ordinary = 0, redefined = 0;
           std::fflush(stdout);
           const int r = plx::count_mero_items(t, x, cc, m, ordinary, redefined);
           c.out(ordinary);
           c.out(redefined);
           c.out(r);
         }},
        // item_list @M ORDINARY REDEFINED: the handle's list of that many
        // empty definitions, none from the extra table.
        {"item_list", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const int ordinary = c.integer(), redefined = c.integer();
           if (ordinary < 0 || redefined < 0 || ordinary + redefined > 32767)
             throw std::runtime_error("ORDINARY and REDEFINED are 0 or more, 32767 together at most");
           m.items = std::make_unique<plx::mero_item_list>();
           m.items->item_count = ordinary;
           m.items->total_count = ordinary + redefined;
           plx::mero_item_def blank;
           blank.extra_index = -1;
           m.items->defs.assign(static_cast<std::size_t>(ordinary + redefined), blank);
         }},
        // read_x_itmdef "VPFTABLE" "MEROTABLE" OPTION: @X OPTION RESULT.
        {"read_x_itmdef", [](Call& c) {
           const std::string vpf_table = c.text(), table_name = c.text();
           int option = c.integer();
           auto x = std::make_unique<plx::mero_table_rec>();
           std::fflush(stdout);
           const int r = plx::read_x_itmdef(vpf_table, table_name, *x, option);
           plx::mero_table_rec* p = r == 0 && option ? x.get() : nullptr;
           if (p) made_meros().push_back(std::move(x));
           c.out_handle(p);
           c.out(option);
           c.out(r);
         }},

        // max_text_widths @T: [WIDTHS] RESULT.
        {"max_text_widths", [](Call& c) {
           const vpf::table_handle& t = table(c);
           std::vector<std::int32_t> widths;
           std::fflush(stdout);
           const int r = plx::max_text_widths(t, widths);
           c.out_array(widths);
           c.out(r);
         }},
        // truncate_itemname "NAME" COUNT "LETTER": "BASE".
        {"truncate_itemname", [](Call& c) {
           const std::string name = c.text();
           const int count = c.integer();
           const std::string letter = c.text();
           std::string out;
           std::fflush(stdout);
           plx::truncate_itemname(name, out, count, letter.empty() ? ' ' : letter[0]);
           c.out_text(out);
         }},
        // field_to_item_struct @T "FEATURECLASS" @M @X|0 @CC|0 @MAP [WIDTHS]:
        // the item definitions a line each, then INDEXCOUNT [ITEMNUMBERS]
        // RESULT ("" for no feature class).
        {"field_to_item_struct", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const std::string fc = c.text();
           plx::mero_table_rec& m = mero(c);
           const plx::mero_table_rec* x = c.handle<plx::mero_table_rec>();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           plx::convmap& cm = map_of(c);
           const std::vector<std::int32_t> widths = c.ints();
           int count = 0;
           std::vector<std::int16_t> numbers;
           std::fflush(stdout);
           const int r =
               plx::field_to_item_struct(t, fc.empty() ? nullptr : fc.c_str(), m, x, cc, cm, widths, count, numbers);
           std::string lines;
           if (m.items)
             for (const plx::mero_item_def& d : m.items->defs) lines += item_line(d);
           put(lines);
           c.out(count);
           c.out_array(numbers);
           c.out(r);
         }},
        // add_mero_items @M @X|0: RESULT (the items reach the table's files
        // at merclsC).
        {"add_mero_items", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const plx::mero_table_rec* x = c.handle<plx::mero_table_rec>();
           std::fflush(stdout);
           std::fflush(stderr);
           const int r = plx::add_mero_items(m, x);
           std::fflush(stderr);
           c.out(r);
         }},

        // The extra table's records.
        // find_extra_by_name "COLUMN" @X|0: INDEX INDEXED RESULT.
        {"find_extra_by_name", [](Call& c) {
           const std::string column = c.text();
           const plx::mero_table_rec* x = c.handle<plx::mero_table_rec>();
           int index = 0, indexed = 0;
           const int r = plx::find_extra_by_name(column, x, index, indexed);
           c.out(index);
           c.out(indexed);
           c.out(r);
         }},
        // extra_item_values @X|0 INDEX: REDEFINED [POSITION WIDTH TYPE
        // DECIMALS OUTPUT] RESULT.
        {"extra_item_values", [](Call& c) {
           const plx::mero_table_rec* x = c.handle<plx::mero_table_rec>();
           const int index = c.integer();
           int redefined = 0;
           std::int32_t v[5] = {0, 0, 0, 0, 0};
           const int r = plx::extra_item_values(x, index, redefined, v);
           c.out(redefined);
           c.out_array(std::vector<std::int32_t>(std::begin(v), std::end(v)));
           c.out(r);
         }},
        // find_extra_by_position @X|0 POSITION: INDEX OFFSET FOUND.
        {"find_extra_by_position", [](Call& c) {
           const plx::mero_table_rec* x = c.handle<plx::mero_table_rec>();
           const int position = c.integer();
           int index = 0, offset = 0;
           const plx::mero_item_record* r = plx::find_extra_by_position(x, position, index, offset);
           c.out(index);
           c.out(offset);
           c.out(r ? 1 : 0);
         }},
        // find_base_item @X RECORD @M: INDEX POSITION RESULT (RECORD: the
        // index of a record of the extra table, from 0).
        {"find_base_item", [](Call& c) {
           const plx::mero_table_rec& x = c.held<plx::mero_table_rec>("the extra item definitions");
           const int k = c.integer();
           const plx::mero_table_rec& m = mero(c);
           if (!x.items || k < 0 || static_cast<std::size_t>(k) >= x.items->records.size())
             throw std::runtime_error("RECORD is a record of the extra item definitions, from 0");
           int index = 0, position = 0;
           const int r = plx::find_base_item(x.items->records[static_cast<std::size_t>(k)], m, index, position);
           c.out(index);
           c.out(position);
           c.out(r);
         }},

        // Lookup tables.
        // imp_vdt @T "VPFDIRECTORY" "COVERAGE" "FEATURECLASS" @CC|0: RESULT.
        {"imp_vdt", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const std::string dir = c.text(), cov = c.text(), fc = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           std::fflush(stdout);
           c.out(plx::imp_vdt(0, t, dir, cov, fc, 0, cc));
         }},
        // build_lut @VDT "FEATURETABLE" "COLUMN" "ITEM" "COVERAGE": RESULT.
        {"build_lut", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const std::string ft = c.text(), column = c.text(), item = c.text(), cov = c.text();
           std::fflush(stdout);
           c.out(plx::build_lut(0, t, ft, column, item, cov));
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
