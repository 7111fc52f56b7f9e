// "vokdev conv run SCRIPT", continued: the item definitions of an import
// from its conversion statements (COLUMNBECOMES, ADDITEM, IGNORE and the
// checks of the asked values) with the conversion map, and the set-up files
// of an imported coverage (boundary, tics, projection file, tolerances and
// log). Statements are named by their number K among the import global
// statements of a control record (from 1; 0 for none), columns by their
// number in an open VPF table (from 0); "not given" values are -9.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "conv_run_handles.hpp"
#include "convmap.hpp"
#include "gk_script.hpp"
#include "item_statements.hpp"
#include "plexmor/convctrl.hpp"
#include "plexmor/import_setup.hpp"
#include "projectsys/prjcall.hpp"
#include "vpf/vpf_table.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

const plx::ccf_statement* import_statement(const plx::ConvCtrl* cc, int k) {
  if (k == 0) return nullptr;
  if (!cc || k < 1 || static_cast<std::size_t>(k) > cc->import_statements.size())
    throw std::runtime_error("K is 0 or an import global statement of the control record");
  return &cc->import_statements[static_cast<std::size_t>(k - 1)];
}

const vpf::vpf_column_def& column_of(const vpf::table_handle& t, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= t.header.size())
    throw std::runtime_error("COLUMN is 0 to " + std::to_string(t.header.size()) + " - 1");
  return t.header[static_cast<std::size_t>(column)];
}

// An item definition as the routines give it back: "NAME" TYPE WIDTH
// OUTPUT DECIMALS.
void show_item(Call& c, const std::string& name, int type, int width, int output, int decimals) {
  c.out_text(name);
  c.out(type);
  c.out(width);
  c.out(output);
  c.out(decimals);
}

}  // namespace

const gkscript::Table& import_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // is_ignored_column KIND "FEATURECLASS" @CC|0 "COLUMN": 1 or 0.
        {"is_ignored_column", [](Call& c) {
           const int kind = c.integer();
           const std::string fc = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           c.out(plx::is_ignored_column(kind, fc, cc, c.text()) ? 1 : 0);
         }},
        // count_additems KIND @CC|0: COUNT.
        {"count_additems", [](Call& c) {
           const int kind = c.integer();
           c.out(plx::count_additems(kind, c.handle<plx::ConvCtrl>()));
         }},
        // get_additem @CC|0 K: RESULT "NAME" WIDTH OUTPUT DECIMALS TYPE (the
        // item record's fields).
        {"get_additem", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_statement* s = import_statement(cc, c.integer());
           plx::mero_item_record r;
           std::fflush(stdout);
           const int result = plx::get_additem(s, r);
           c.out(result);
           c.out_text(r.text(plx::item_field::kName, 16));
           c.out(r.number(plx::item_field::kWidth));
           c.out(r.number(plx::item_field::kOutput));
           c.out(r.number(plx::item_field::kDecimals));
           c.out(r.number(plx::item_field::kType));
         }},
        // additem_values @CC|0 K: RESULT "NAME" TYPE WIDTH OUTPUT DECIMALS.
        {"additem_values", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_statement* s = import_statement(cc, c.integer());
           std::string name;
           int type = 0, width = 0, output = 0, decimals = 0;
           std::fflush(stdout);
           const int result = plx::additem_values(s, name, type, width, output, decimals);
           c.out(result);
           show_item(c, name, type, width, output, decimals);
         }},
        // find_columnbecomes KIND "FEATURECLASS" @CC|0 "COLUMN": FOUND
        // "ARGUMENT"... of the statement found.
        {"find_columnbecomes", [](Call& c) {
           const int kind = c.integer();
           const std::string fc = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_statement* s = plx::find_columnbecomes(kind, fc, cc, c.text());
           c.out(s ? 1 : 0);
           if (s)
             for (const std::string& a : s->args) c.out_text(a);
         }},
        // edit_itemdef @CC|0 K @T COLUMN: RESULT "NAME" TYPE WIDTH OUTPUT DECIMALS.
        {"edit_itemdef", [](Call& c) {
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_statement* s = import_statement(cc, c.integer());
           const vpf::table_handle& t = table(c);
           const vpf::vpf_column_def& col = column_of(t, c.integer());
           std::string name;
           int type = 0, width = 0, output = 0, decimals = -1;
           std::fflush(stdout);
           const int result = plx::edit_itemdef(s, col, name, type, width, output, decimals);
           c.out(result);
           show_item(c, name, type, width, output, decimals);
         }},
        // get_colbecome @T COLUMN @CC|0 K TYPE: RESULT "NAME" TYPE WIDTH
        // OUTPUT DECIMALS (TYPE: the incoming item type code).
        {"get_colbecome", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const vpf::vpf_column_def& col = column_of(t, c.integer());
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const plx::ccf_statement* s = import_statement(cc, c.integer());
           int type = c.integer(), width = 0, output = 0, decimals = 0;
           std::string name;
           std::fflush(stdout);
           const int result = plx::get_colbecome(col, s, name, type, width, output, decimals);
           c.out(result);
           show_item(c, name, type, width, output, decimals);
         }},
        // chk_itemdef @T COLUMN TYPE WIDTH OUTPUT DECIMALS: RESULT WIDTH OUTPUT
        // DECIMALS CHANGED.
        {"chk_itemdef", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const vpf::vpf_column_def& col = column_of(t, c.integer());
           const int type = c.integer();
           int width = c.integer(), output = c.integer(), decimals = c.integer();
           bool changed = false;
           std::fflush(stdout);
           const int result = plx::chk_itemdef(col, type, width, output, decimals, changed);
           c.out(result);
           c.out(width);
           c.out(output);
           c.out(decimals);
           c.out(changed ? 1 : 0);
         }},
        // free_convmap @MAP: the map emptied.
        {"free_convmap", [](Call& c) {
           plx::convmap& m = c.held<plx::convmap>("a conversion map");
           plx::free_convmap(m, static_cast<int>(m.size()));
           c.out(static_cast<double>(m.size()));
         }},

        // prjregC: the projection file routines in their call slots, as a
        // converter has them (the projection file of import_grt).
        {"prjregC", [](Call& c) { c.out(prj::prjregC()); }},
        // Set-up files of an imported coverage: RESULT each.
        // import_bnd "LIBRARY" "TILE" "COVERAGE"; import_tic "COVERAGE";
        // import_grt "LIBRARY" "COVERAGE"; is_dcw_edition "DATABASE";
        // import_tol "LIBRARY" "VPFCOVERAGENAME" "COVERAGE"; implog
        // "PRIMITIVEDIRECTORY" "COVERAGE".
        {"import_bnd", [](Call& c) {
           const std::string lib = c.text(), tile = c.text(), cov = c.text();
           std::fflush(stdout);
           c.out(plx::import_bnd(lib.c_str(), tile.c_str(), cov.c_str()));
         }},
        {"import_tic", [](Call& c) {
           const std::string cov = c.text();
           std::fflush(stdout);
           c.out(plx::import_tic(cov.c_str()));
         }},
        {"import_grt", [](Call& c) {
           const std::string lib = c.text(), cov = c.text();
           std::fflush(stdout);
           c.out(plx::import_grt(lib.c_str(), cov.c_str()));
         }},
        {"is_dcw_edition", [](Call& c) {
           const std::string db = c.text();
           std::fflush(stdout);
           c.out(plx::is_dcw_edition(db.c_str()));
         }},
        {"import_tol", [](Call& c) {
           const std::string lib = c.text(), name = c.text(), cov = c.text();
           std::fflush(stdout);
           c.out(plx::import_tol(lib.c_str(), name.c_str(), cov.c_str()));
         }},
        {"implog", [](Call& c) {
           const std::string dir = c.text(), cov = c.text();
           std::fflush(stdout);
           c.out(plx::implog(dir.c_str(), cov.c_str()));
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
