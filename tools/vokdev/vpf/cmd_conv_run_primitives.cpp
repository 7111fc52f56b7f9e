// "vokdev conv run SCRIPT", continued: the primitives of a VPF coverage to
// the files of an imported coverage, and the annotation from text
// primitives, by their names. Edges map to arcs only within one line's
// import_primitives or import_edg; import_fac takes an empty map.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conv_run_handles.hpp"
#include "gk_script.hpp"
#include "import_text.hpp"
#include "plexmor/import_primitives.hpp"
#include "plexmor/pal_record.hpp"
#include "vmfeat/coverage.hpp"
#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_table.hpp"

namespace vokdev::conv_script {

namespace {

using gkscript::Call;

// An annotation record as text: ID LEVEL GAP SYMBOL NPTS NCHAR HEIGHT "TEXT".
void show_anno(Call& c, const vm::AnnoRecord& a) {
  c.out(a.id);
  c.out(a.level);
  c.out(a.gap);
  c.out(a.symbol);
  c.out(a.npts);
  c.out(a.nchar);
  c.out(a.height);
  c.out_text(std::string(a.text, strnlen(a.text, sizeof a.text)));
}

}  // namespace

const gkscript::Table& primitive_import_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    // clang-format off
    names.insert({
        // import_primitives "PRIMITIVEDIR" "COVERAGE" TILEID KIND: RESULT;
        // import_edg, import_fac, import_end, import_x_lab and import_txt
        // "PRIMITIVEDIR" "COVERAGE": RESULT; create_lab "COVERAGE": RESULT.
        {"import_primitives", [](Call& c) {
           const std::string dir = c.text(), cov = c.text();
           const int tile = c.integer(), kind = c.integer();
           plx::edge_arc_map map;
           std::fflush(stdout);
           c.out(plx::import_primitives(dir.c_str(), cov.c_str(), tile, kind, map));
         }},
        {"import_edg", [](Call& c) {
           const std::string dir = c.text(), cov = c.text();
           plx::edge_arc_map map;
           std::fflush(stdout);
           c.out(plx::import_edg(dir.c_str(), cov.c_str(), map));
         }},
        {"import_fac", [](Call& c) {
           const std::string dir = c.text(), cov = c.text();
           const plx::edge_arc_map map;
           std::fflush(stdout);
           c.out(plx::import_fac(dir.c_str(), cov.c_str(), map));
         }},
        {"import_end", [](Call& c) {
           const std::string dir = c.text(), cov = c.text();
           std::fflush(stdout);
           c.out(plx::import_end(dir.c_str(), cov.c_str()));
         }},
        {"import_x_lab", [](Call& c) {
           const std::string dir = c.text(), cov = c.text();
           std::fflush(stdout);
           c.out(plx::import_x_lab(dir.c_str(), cov.c_str()));
         }},
        {"create_lab", [](Call& c) {
           const std::string cov = c.text();
           std::fflush(stdout);
           c.out(plx::create_lab(cov.c_str()));
         }},
        // pal_read CHANNEL RECORD: RESULT ARCS [BOX] (a PAL file's channel).
        {"pal_read", [](Call& c) {
           const int ch = c.integer(), rec = c.integer();
           plx::pal_rec r;
           plx::pal_rec_init(r);
           std::fflush(stdout);
           const int st = plx::pal_read(ch, rec, r);
           c.out(st);
           c.out(r.count());
           c.out_array(std::vector<double>(std::begin(r.box), std::end(r.box)));
         }},

        // Annotation. import_txt "PRIMITIVEDIR" "COVERAGE": RESULT;
        // import_txt_subclass "VPFCOVERAGE" "TILE" "FEATURETABLE" "COVERAGE"
        // TILEID: RESULT; textrec_2_annorec ROW HEIGHT "TEXT" [X Y ...]: the
        // record (ID LEVEL GAP SYMBOL NPTS NCHAR HEIGHT "TEXT"); txt_2_annorec
        // @T ROW and vpftbl_2_annorec @T ROW LEVEL HEIGHT TEXTGAP SYMBOL: the
        // record a blank one becomes from row ROW of a text table.
        {"import_txt", [](Call& c) {
           const std::string dir = c.text(), cov = c.text();
           std::fflush(stdout);
           c.out(plx::import_txt(dir.c_str(), cov.c_str()));
         }},
        {"import_txt_subclass", [](Call& c) {
           const std::string vcov = c.text(), tile = c.text(), ft = c.text(), cov = c.text();
           const int tile_id = c.integer();
           std::fflush(stdout);
           c.out(plx::import_txt_subclass(vcov.c_str(), tile.c_str(), ft.c_str(), cov.c_str(), tile_id));
         }},
        {"textrec_2_annorec", [](Call& c) {
           const int row = c.integer();
           const float height = c.real();
           vpf::text_rec t;
           t.id = row;
           t.string = c.text();
           const std::vector<double> xy = c.array();
           for (std::size_t i = 0; i + 1 < xy.size(); i += 2) t.coord.push_back({xy[i], xy[i + 1]});
           t.npts = static_cast<std::int32_t>(t.coord.size());
           auto a = std::make_unique<vm::AnnoRecord>();
           std::memset(static_cast<void*>(a.get()), 0, sizeof *a);
           plx::textrec_2_annorec(row, height, t, *a);
           show_anno(c, *a);
         }},
        {"txt_2_annorec", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const int row = c.integer();
           vpf::row_type r = vpf::read_row_at(row, t);
           if (!r) throw std::runtime_error("row ROW cannot be read");
           auto a = std::make_unique<vm::AnnoRecord>();
           std::memset(static_cast<void*>(a.get()), 0, sizeof *a);
           plx::txt_2_annorec(t, r.get(), plx::find_text_columns(t), *a);
           show_anno(c, *a);
         }},
        {"vpftbl_2_annorec", [](Call& c) {
           const vpf::table_handle& t = table(c);
           const int row = c.integer(), level = c.integer(), height = c.integer(), gap = c.integer(),
                     symbol = c.integer();
           vpf::row_type r = vpf::read_row_at(row, t);
           if (!r) throw std::runtime_error("row ROW cannot be read");
           auto a = std::make_unique<vm::AnnoRecord>();
           std::memset(static_cast<void*>(a.get()), 0, sizeof *a);
           plx::vpftbl_2_annorec(t, r.get(), level, height, gap, symbol, *a);
           show_anno(c, *a);
         }},
    });
    // clang-format on
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::conv_script
