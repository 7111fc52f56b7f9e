// "vokdev dfad run": the manuscript description table and file by their
// names, and the program's registration of its projection-file routines.
// A MANUSCRIPT is [LEVEL WAC S200 S50 LAT LON LATEXT LONEXT], the DSI
// fields as texts (those not given blank), then ABS REL VERT COUNT
// [SUBREGIONS] as "read_acc" gives them; @F is a table of "open_mero_file"
// or "create_mero_file".
//
//   write_des_table "DIRECTORY" "TABLE" MANUSCRIPT: RESULT
//   read_des_table "DIRECTORY" "TABLE": RESULT [LEVEL WAC S200 S50] "FIELD"... ABS REL VERT COUNT [SUBREGIONS]
//   write_des_number_row "IDENTIFIER" VALUE @F: USABLE
//   write_des_text_row "IDENTIFIER" "VALUE" @F: USABLE
//   read_des_row @F RECORD: RESULT "IDENTIFIER" "VALUE"
//   write_text_description "PATH" MANUSCRIPT: RESULT
//   read_text_description "PATH": as read_des_table
//   read_line_rest "PATH" OFFSET: "TEXT" (the rest of the line from byte OFFSET)
//   format_des_vertex LATDEG LATMIN LATSEC "H" LONDEG LONMIN LONSEC "H": "TEXT"
//   PRJREG: STATUS
//
// and this program's builds of the projection routines, their definitions
// as "prj run" gives and takes them (the nineteen values, Idat last):
//
//   PRJGET "DATASET" KIND: the nineteen values STATUS
//   PRJCRE "DATASET" KIND and the nineteen values: STATUS
//   PRJPRD the values flip .. Gener, MODE IDAT: the nineteen values STATUS
//   PRJPMD SYS [PPARM] ZONE MODE UNIT: SYS [PPARM] STATUS
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "description.hpp"
#include "dfad_run_tables.hpp"
#include "gk_script.hpp"
#include "prj_script.hpp"
#include "quandril.hpp"

namespace vokdev::dfad_script {
namespace {

using gkscript::Call;
using namespace quandril;

manuscript_description manuscript_of(Call& c, std::string directory, std::string table) {
  manuscript_description d;
  d.directory = std::move(directory);
  d.table = std::move(table);
  const std::vector<double> v = c.numbers(8);
  d.dsh.level = static_cast<std::uint16_t>(v[0]);
  d.dsh.wac_number = static_cast<std::uint16_t>(v[1]);
  d.dsh.series200_cell = static_cast<std::uint16_t>(v[2]);
  d.dsh.series50_cell = static_cast<std::uint16_t>(v[3]);
  d.dsh.origin_lat = static_cast<std::int32_t>(v[4]);
  d.dsh.origin_lon = static_cast<std::int32_t>(v[5]);
  d.dsh.lat_extent = static_cast<std::uint32_t>(v[6]);
  d.dsh.lon_extent = static_cast<std::uint32_t>(v[7]);
  for (std::size_t i = 0; c.next_is_text(); ++i) {
    const std::string t = c.text();
    if (i >= dsi_layout().size()) throw std::runtime_error("the DSI has 26 fields");
    set_dsi_field(d.dsi, i, t);
  }
  d.acc.ABSHACC = static_cast<std::int16_t>(c.integer());
  d.acc.RELHACC = static_cast<std::int16_t>(c.integer());
  d.acc.VHEIGHTACC = static_cast<std::int16_t>(c.integer());
  d.acc.subregion_count = static_cast<std::int16_t>(c.integer());
  d.acc.subregions = subregions_of(c.array());
  return d;
}

void out_description(Call& c, int result, const dsh_record& dsh, const dsi_record& dsi, const acc_record& acc) {
  c.out(result);
  c.out_array(std::vector<double>{double(dsh.level), double(dsh.wac_number), double(dsh.series200_cell),
                                  double(dsh.series50_cell)});
  for (std::size_t i = 0; i < dsi_layout().size(); ++i) c.out_text(std::string(dsi_field_text(dsi, i)));
  for (const int v : {acc.ABSHACC, acc.RELHACC, acc.VHEIGHTACC, acc.subregion_count}) c.out(v);
  c.out_array(flat_subregions(acc.subregions));
}

acc_vertex vertex_of(Call& c) {
  const auto hemisphere = [&]() {
    const std::string h = c.text();
    if (h.size() != 1) throw std::runtime_error("a hemisphere is one letter");
    return h[0];
  };
  acc_vertex v;
  v.lat_degrees = static_cast<std::int16_t>(c.integer());
  v.lat_minutes = static_cast<std::int16_t>(c.integer());
  v.lat_seconds = c.real();
  v.lat_hemisphere = hemisphere();
  v.lon_degrees = static_cast<std::int16_t>(c.integer());
  v.lon_minutes = static_cast<std::int16_t>(c.integer());
  v.lon_seconds = c.real();
  v.lon_hemisphere = hemisphere();
  return v;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

const gkscript::Table& description_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    names.insert({"write_des_table", [](Call& c) {
                    std::string dir = c.text(), table = c.text();
                    c.out(write_des_table(manuscript_of(c, std::move(dir), std::move(table))));
                  }});
    names.insert({"read_des_table", [](Call& c) {
                    const std::string dir = c.text(), table = c.text();
                    dsh_record dsh;
                    dsi_record dsi;
                    acc_record acc;
                    const int r = read_des_table(dsh, dsi, acc, dir, table);
                    out_description(c, r, dsh, dsi, acc);
                  }});
    names.insert({"write_des_number_row", [](Call& c) {
                    const std::string id = c.text();
                    const int v = c.integer();
                    mero_file& t = c.held<mero_file>("a table");
                    write_des_number_row(id, v, t);
                    c.out(t.usable);
                  }});
    names.insert({"write_des_text_row", [](Call& c) {
                    const std::string id = c.text(), v = c.text();
                    mero_file& t = c.held<mero_file>("a table");
                    write_des_text_row(id, v, t);
                    c.out(t.usable);
                  }});
    names.insert({"read_des_row", [](Call& c) {
                    mero_file& t = c.held<mero_file>("a table");
                    const int record = c.integer();
                    std::string id, value;
                    c.out(read_des_row(id, value, t, record));
                    c.out_text(id);
                    c.out_text(value);
                  }});
    names.insert({"write_text_description", [](Call& c) {
                    std::string path = c.text();
                    c.out(write_text_description(manuscript_of(c, std::move(path), {})));
                  }});
    names.insert({"read_text_description", [](Call& c) {
                    const std::string path = c.text();
                    dsh_record dsh;
                    dsi_record dsi;
                    acc_record acc;
                    const int r = read_text_description(dsh, dsi, acc, path);
                    out_description(c, r, dsh, dsi, acc);
                  }});
    names.insert({"read_line_rest", [](Call& c) {
                    const std::string path = c.text();
                    const int offset = c.integer();
                    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "r"));
                    if (!f || offset < 0 || std::fseek(f.get(), offset, SEEK_SET) != 0)
                      throw std::runtime_error("the file cannot be read there");
                    c.out_text(read_line_rest(f.get()));
                  }});
    names.insert({"format_des_vertex", [](Call& c) { c.out_text(format_des_vertex(vertex_of(c))); }});
    names.insert({"PRJREG", [](Call& c) {
                    int status = -1;
                    quandril::PRJREG(status);
                    c.out(status);
                  }});
    names.insert({"PRJGET", [](Call& c) {
                    const std::string name = c.text();
                    const int kind = c.integer();
                    prj::ProjectionDefinition d;
                    int st = 0;
                    quandril::PRJGET(vm::CFStr(name), kind, d, st);
                    prj_script::show_definition(c, d);
                    c.out(st);
                  }});
    names.insert({"PRJCRE", [](Call& c) {
                    const std::string name = c.text();
                    const int kind = c.integer();
                    prj::ProjectionDefinition d = prj_script::take_definition(c, true);
                    d.Idat = c.integer();
                    int st = 0;
                    quandril::PRJCRE(vm::CFStr(name), kind, d, st);
                    c.out(st);
                  }});
    names.insert({"PRJPRD", [](Call& c) {
                    prj::ProjectionDefinition d = prj_script::take_definition(c, true);
                    const int mode = c.integer();
                    d.Idat = c.integer();
                    int st = 0;
                    quandril::PRJPRD(d, mode, st);
                    prj_script::show_definition(c, d);
                    c.out(st);
                  }});
    names.insert({"PRJPMD", [](Call& c) {
                    int sys = c.integer();
                    std::array<double, 15> p = prj_script::fixed<15>(c);
                    const int zone = c.integer(), mode = c.integer(), unit = c.integer();
                    int st = 0;
                    quandril::PRJPMD(sys, p, zone, mode, unit, st);
                    c.out(sys);
                    c.out_array(p);
                    c.out(st);
                  }});
    return names;
  }();
  return table_of;
}

}  // namespace vokdev::dfad_script
