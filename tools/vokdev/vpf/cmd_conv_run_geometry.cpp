// "vokdev conv run SCRIPT", continued: the label point search in a polygon
// boundary, the MERO record to VPF row conversion, and the entity node and
// containing face tables of an export, by their names. A boundary is @B,
// from create_polygon_boundary (arcs of an arc file) or label_boundary
// (the outer ring's vertices given as [X Y X Y ...]).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conv_run_handles.hpp"
#include "gk_script.hpp"
#include "label_search.hpp"
#include "mero_handle.hpp"
#include "plexmor/convctrl.hpp"
#include "primitive_defs.hpp"
#include "primitive_tables.hpp"
#include "record_to_row.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_table.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

std::vector<std::unique_ptr<plx::polygon_boundary>>& boundaries() {
  static std::vector<std::unique_ptr<plx::polygon_boundary>> b;
  return b;
}

plx::polygon_boundary& boundary(Call& c) { return c.held<plx::polygon_boundary>("a polygon boundary"); }

void keep(Call& c, plx::polygon_boundary b) {
  auto p = std::make_unique<plx::polygon_boundary>(std::move(b));
  plx::polygon_boundary* h = p.get();
  boundaries().push_back(std::move(p));
  c.out_handle(h);
}

plx::label_segment segment(Call& c) {
  const std::vector<double> v = c.numbers(4);
  return {{v[0], v[1]}, {v[2], v[3]}};
}

}  // namespace

void clear_geometry_handles() { boundaries().clear(); }

const gkscript::Table& geometry_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // Label points. create_polygon_boundary [ARCS] ARCCHANNEL: @B OUTER
        // ISLANDS (vertices of the outer ring, island rings);
        // label_boundary [X Y ...]: @B; free_polygon_boundary @B;
        // point_in_boundary X Y @B: 1 or 0; intersect_segments [AX AY BX BY]
        // [CX CY DX DY]: MEET X Y; boundary_extent @B: [XMIN YMIN XMAX YMAX];
        // find_label_point @B: X Y STATUS; place_label [ARCS] ARCCHANNEL: X Y
        // STATUS [BOX].
        {"create_polygon_boundary", [](Call& c) {
           const std::vector<std::int32_t> arcs = c.ints();
           const int ch = c.integer();
           std::fflush(stdout);
           plx::polygon_boundary b = plx::create_polygon_boundary(arcs, static_cast<int>(arcs.size()), ch);
           const double outer = static_cast<double>(b.outer.points.size()), islands = static_cast<double>(b.islands.size());
           keep(c, std::move(b));
           c.out(outer);
           c.out(islands);
         }},
        {"label_boundary", [](Call& c) {
           const std::vector<double> v = c.array();
           if (v.size() % 2 != 0) throw std::runtime_error("the vertices come as X Y pairs");
           plx::polygon_boundary b;
           for (std::size_t i = 0; i + 1 < v.size(); i += 2) b.outer.points.push_back({v[i], v[i + 1]});
           keep(c, std::move(b));
         }},
        {"free_polygon_boundary", [](Call& c) { plx::free_polygon_boundary(boundary(c)); }},
        {"point_in_boundary", [](Call& c) {
           const double x = c.num(), y = c.num();
           c.out(plx::point_in_boundary(x, y, boundary(c)) ? 1 : 0);
         }},
        {"intersect_segments", [](Call& c) {
           const plx::label_segment s = segment(c), t = segment(c);
           plx::label_point at;
           const bool meet = plx::intersect_segments(s, t, at);
           c.out(meet ? 1 : 0);
           c.out(at.x);
           c.out(at.y);
         }},
        {"boundary_extent", [](Call& c) {
           const plx::label_box b = plx::boundary_extent(boundary(c));
           c.out_array(std::vector<double>{b.xmin, b.ymin, b.xmax, b.ymax});
         }},
        {"find_label_point", [](Call& c) {
           int status = 0;
           const plx::label_point p = plx::find_label_point(boundary(c), status);
           c.out(p.x);
           c.out(p.y);
           c.out(status);
         }},
        {"place_label", [](Call& c) {
           const std::vector<std::int32_t> arcs = c.ints();
           const int ch = c.integer();
           plx::polygon_boundary b;
           plx::label_box box;
           int status = 0;
           std::fflush(stdout);
           const plx::label_point p = plx::place_label(arcs, static_cast<int>(arcs.size()), ch, b, box, status);
           c.out(p.x);
           c.out(p.y);
           c.out(status);
           c.out_array(std::vector<double>{box.xmin, box.ymin, box.xmax, box.ymax});
         }},

        // MERO records to VPF rows. all_blanks "TEXT" LENGTH: 1 or 0;
        // int_to_vpf_value "TYPE" WIDTH VALUE: STATUS [BYTES];
        // mero_record_to_row @M RECORD @T: RESULT and mero_to_vpf @M K RECORD
        // @T COLUMN: RESULT (record RECORD of the handle's table read first,
        // into a row of nulls; K an item of the handle's list, from 0).
        {"all_blanks", [](Call& c) {
           const std::string text = c.text();
           const int length = std::clamp(c.integer(), 0, static_cast<int>(text.size()));
           c.out(plx::all_blanks(text.c_str(), length) ? 1 : 0);
         }},
        {"int_to_vpf_value", [](Call& c) {
           const std::string type = c.text();
           const int width = c.integer(), value = c.integer();
           int status = 0;
           const std::vector<unsigned char> v = plx::int_to_vpf_value(type.empty() ? ' ' : type[0], width, value, status);
           c.out(status);
           c.out_array(v);
         }},
        {"mero_record_to_row", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const int rec = c.integer();
           const vpf::table_handle& t = table(c);
           if (vm::mergetC(static_cast<int>(m.channel), rec, m.record.data()) != 0)
             throw std::runtime_error("record RECORD cannot be read");
           vpf::row_type row = vpf::row_malloc_init(t);
           std::fflush(stdout);
           c.out(plx::mero_record_to_row(m, *row, t));
         }},
        {"mero_to_vpf", [](Call& c) {
           plx::mero_table_rec& m = mero(c);
           const int k = c.integer(), rec = c.integer();
           const vpf::table_handle& t = table(c);
           const int col = c.integer();
           if (!m.items || k < 0 || static_cast<std::size_t>(k) >= m.items->defs.size())
             throw std::runtime_error("K is an item of the handle's list, from 0");
           if (col < 0 || col >= t.nfields) throw std::runtime_error("COLUMN is a column of the table, from 0");
           if (vm::mergetC(static_cast<int>(m.channel), rec, m.record.data()) != 0)
             throw std::runtime_error("record RECORD cannot be read");
           vpf::row_type row = vpf::row_malloc_init(t);
           std::fflush(stdout);
           c.out(plx::mero_to_vpf(m.items->defs[static_cast<std::size_t>(k)], m.record.data(), t, *row, col));
         }},

        // Entity nodes and containing faces. export_entity_node "COVERAGE"
        // "VPFPATH" "TILE" LEVEL @CC|0: RESULT (the end table's own
        // definition); expendfac "VPFPATH" "TILE": RESULT; open_vpf_tables
        // "VPFPATH" "TILE": RESULT (the tables closed again).
        {"export_entity_node", [](Call& c) {
           const std::string cov = c.text(), path = c.text(), tile = c.text();
           const int level = c.integer();
           const plx::ConvCtrl* cc = c.handle<plx::ConvCtrl>();
           const std::string def = plx::build_defstr(plx::kPrimEnd, cc, 0, cov, level, tile);
           std::fflush(stdout);
           c.out(plx::export_entity_node(cov, path, tile, level, def, cc));
         }},
        {"expendfac", [](Call& c) {
           const std::string path = c.text(), tile = c.text();
           std::fflush(stdout);
           c.out(plx::expendfac(path, tile));
         }},
        {"open_vpf_tables", [](Call& c) {
           const std::string path = c.text(), tile = c.text();
           plx::face_tables tables;
           std::fflush(stdout);
           const int r = plx::open_vpf_tables(path, tile, tables);
           plx::close_vpf_tables(tables);
           c.out(r);
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
