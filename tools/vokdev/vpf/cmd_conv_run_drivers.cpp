// "vokdev conv run SCRIPT", continued: the MERO table export, the feature
// class schema table, the edge table with its winged-edge topology, and the
// import drivers with their selection and item indexes, by their names.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conv_run_handles.hpp"
#include "feature_tables.hpp"
#include "gk_script.hpp"
#include "mero_export.hpp"
#include "mero_handle.hpp"
#include "plexmor/convctrl.hpp"
#include "plexmor/drivers.hpp"
#include "plexmor/natlist.hpp"
#include "primitive_defs.hpp"
#include "primitive_tables.hpp"
#include "vpf/vpf_table.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

std::vector<std::unique_ptr<vpf::table_handle>>& fcs_tables() {
  static std::vector<std::unique_ptr<vpf::table_handle>> t;
  return t;
}

}  // namespace

void clear_driver_handles() { fcs_tables().clear(); }

const gkscript::Table& driver_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // export_mero @M "MEROPATH" "VPFPATH" @CC|0: RESULT ROWS.
        {"export_mero", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const std::string mpath = c.text(), vpath = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           long long rows = 0;
           std::fflush(stdout);
           const int r = plx::export_mero(m, mpath, vpath, cc, &rows);
           c.out(r);
           c.out(static_cast<double>(rows));
         }},

        // The feature class schema table. open_fcs "VPFCOVERAGE" @CC|0: @T
        // STATUS; add_fcs_row @T "CLASS" "TABLE1" "KEY1" "TABLE2" "KEY2":
        // RESULT; register_fcs_row "VPFCOVERAGE" "CLASS" "TABLE1" "KEY1"
        // "TABLE2" "KEY2" @CC|0: RESULT; update_complex_fcs "VPFCOVERAGE"
        // "COMPLEXCLASS" "COMPONENT": RESULT.
        {"open_fcs", [](Call& c) {
           const std::string cov = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           auto t = std::make_unique<vpf::table_handle>(plx::open_fcs(cov, cc));
           vpf::table_handle* p = t->fp ? t.get() : nullptr;
           if (p) fcs_tables().push_back(std::move(t));
           c.out_handle(p);
           c.out(p ? 0 : -1);
         }},
        {"add_fcs_row", [](Call& c) {
           vpf::table_handle& t = table(c);
           std::string v[5];
           for (std::string& s : v) s = c.text();
           std::fflush(stdout);
           c.out(plx::add_fcs_row(t, v));
         }},
        {"register_fcs_row", [](Call& c) {
           const std::string cov = c.text();
           std::string v[5];
           for (std::string& s : v) s = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           std::fflush(stdout);
           c.out(plx::register_fcs_row(cov, v[0], v[1], v[2], v[3], v[4], cc));
         }},
        {"update_complex_fcs", [](Call& c) {
           const std::string cov = c.text(), cls = c.text(), comp = c.text();
           std::fflush(stdout);
           c.out(plx::update_complex_fcs(cov, cls, comp));
         }},

        // Edge table and winged-edge topology. export_edge "COVERAGE"
        // "VPFPATH" "TILE" LEVEL @CC|0: RESULT (the edge table's own
        // definition, no node renumbering); winged_edge CHANNEL ARC NODE X Y:
        // RESULT NEIGHBOUR (CHANNEL an arc file's); natlstC NODE: RESULT
        // [ARCS] (after the node-arc tables are built).
        {"export_edge", [](Call& c) {
           const std::string cov = c.text(), path = c.text(), tile = c.text();
           const int level = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::string def = plx::build_defstr(plx::kPrimEdg, cc, 0, cov, level, tile);
           std::fflush(stdout);
           c.out(plx::export_edge(cov, path, tile, level, def, nullptr, 0, cc));
         }},
        {"winged_edge", [](Call& c) {
           const int ch = c.integer(), arc = c.integer(), node = c.integer();
           const double x = c.num(), y = c.num();
           std::int32_t neighbour = 0;
           std::fflush(stdout);
           const int r = plx::winged_edge(ch, arc, node, x, y, neighbour);
           c.out(r);
           c.out(neighbour);
         }},
        {"natlstC", [](Call& c) {
           const int node = c.integer();
           std::vector<std::int32_t> list;
           std::fflush(stdout);
           const int r = plx::natlstC(node, list);
           c.out(r);
           c.out_array(list);
         }},

        // The import drivers. import_selection "VPFCOVERAGE" "TILE" @CC|0:
        // TYPE [SKIP FLAGS: text, entity nodes, connected nodes, edges,
        // faces, text features, line features, area features];
        // index_mero_items "MEROPATH" [ITEMS]: RESULT; vicoveC "VPFPATH"
        // "COVERAGE" "CCF": RESULT; vimero "VPFTABLE" "MEROTABLE" "CCF" EXTRA:
        // RESULT.
        {"import_selection", [](Call& c) {
           const std::string cov = c.text(), tile = c.text();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           plx::import_flags f;
           std::fflush(stdout);
           const int type = plx::import_selection(cov, tile, cc, f);
           c.out(type);
           c.out_array(std::vector<std::int32_t>{f.skip_text, f.skip_entity_nodes, f.skip_connected_nodes, f.skip_edges,
                                                 f.skip_faces, f.skip_text_features, f.skip_line_features,
                                                 f.skip_area_features});
         }},
        {"index_mero_items", [](Call& c) {
           const std::string path = c.text();
           const std::vector<std::int32_t> in = c.ints();
           std::vector<std::int16_t> items(in.begin(), in.end());
           std::fflush(stdout);
           c.out(plx::index_mero_items(path, static_cast<int>(items.size()), items));
         }},
        {"vicoveC", [](Call& c) {
           const std::string vpf = c.text(), cov = c.text(), ccf = c.text();
           std::fflush(stdout);
           c.out(plx::vicoveC(vpf.c_str(), cov.c_str(), ccf.c_str(), 0));
         }},
        {"vimero", [](Call& c) {
           const std::string vpf = c.text(), mero = c.text(), ccf = c.text();
           const int extra = c.integer();
           std::fflush(stdout);
           c.out(plx::vimero(vpf.c_str(), mero.c_str(), ccf.c_str(), extra));
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
