// "vokdev dfad run": coverages to a DFAD file and its steps by their names.
//
//   cover_to_dfad "WORKSPACE" "DFAD": RESULT
//   list_coverage_pairs "WORKSPACE": COUNT then "L" "P" for each pair ("" for
//     a coverage the pair has not)
//   read_pair_box "L" "P": RESULT [XMIN YMIN XMAX YMAX]
//   read_pair_description "L" "P": RESULT [LEVEL WAC S200 S50] "FIELD" ...
//     (the 26 DSI fields) ABS REL VERT COUNT [SUBREGIONS]
//   next_feature_kind POINT LINE AREA: KIND
//   to_dms DEGREES: DEG MIN SEC
//   to_dms_pair LON LAT: LATDEG LATMIN LATSEC "H" LONDEG LONMIN LONSEC "H"
//   format_dms_pair LATDEG LATMIN LATSEC "H" LONDEG LONMIN LONSEC "H": "LAT" "LON"
//
// The feature code tables of a pair's sides (@L an L side, @P a P side,
// @T an open table; all closed when the run ends):
//
//   open_l_tables "COVER" "PART": @L RESULT;  open_p_tables "COVER" "PART": @P RESULT
//   sort_l_codes "COVER" "PART": @L RESULT XCODES ACODES
//   sort_p_codes "COVER" "PART": @P RESULT PCODES
//   close_l_tables @L;  close_p_tables @P
//   open_code_table "DIRECTORY" "TABLE": @T STATUS RECORDS RECORDSIZE
//   item_exists @T "ITEM" "TABLE": RESULT
//   read_arc_ids "COVER" "PART": RESULT [ID ARC ...]
//   read_break_nodes "COVER" "PART" WHICH: OK [NODE MAGNITUDE LONGITUDE ...]
//   read_point_header @L RECORD LOOKUP, read_line_header @L ..., read_area_header @P ...:
//     RESULT FAC TYPE HEIGHT FIC SMC D1 D2 D3
//
// and the features' points (NODES are NODE MAGNITUDE LONGITUDE triples,
// ARCS are ARC FROM TO LEFT RIGHT fives):
//
//   read_lab_data @L FAC ORIGINLAT ORIGINLON: RESULT COUNT [LON LAT ...]
//   read_arc_data KIND @L|@P FAC ORIGINLAT ORIGINLON [EXITS] [ENTRIES]: RESULT COUNT [LON LAT ...]
//     (KIND 1 a line of an L side, 2 an area of a P side)
//   order_line_arcs [ARCS] [EXITS] [ENTRIES] FAC: RESULT START [ARCS]
//   order_area_arcs [ARCS] FAC: RESULT START [ARCS]
//   advance_chain [ARCS] NODE CURRENT: COUNT NODE CURRENT
//   count_listed_ends [ARCS] [NODES] NODE CURRENT: COUNT NODE CURRENT
//   find_break_node NODE [NODES]: INDEX
//   swap_arcs [ARCS] I J: [ARCS]
#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cover_to_dfad.hpp"
#include "dfad_run_tables.hpp"
#include "feature_geometry.hpp"
#include "gk_script.hpp"
#include "vmbase/ftext.hpp"
#include "vmfeat/mero.hpp"

namespace vokdev::dfad_script {
namespace {

using gkscript::Call;
using namespace quandril;

struct Kept {
  std::vector<std::unique_ptr<l_tables>> l;
  std::vector<std::unique_ptr<p_tables>> p;
  std::vector<std::unique_ptr<table_handle>> tables;
};
Kept& kept() {
  static Kept k;
  return k;
}

template <class T>
T* keep(std::vector<std::unique_ptr<T>>& all) {
  all.push_back(std::make_unique<T>());
  return all.back().get();
}

coverage_pair pair_of(Call& c) {
  coverage_pair p;
  p.l_name = c.text();
  p.p_name = c.text();
  p.has_l = !p.l_name.empty();
  p.has_p = !p.p_name.empty();
  return p;
}

std::vector<break_node> nodes_of(const std::vector<double>& v) {
  if (v.size() % 3 != 0) throw std::runtime_error("break nodes are NODE MAGNITUDE LONGITUDE triples");
  std::vector<break_node> out;
  for (std::size_t i = 0; i < v.size(); i += 3) out.push_back({to_int32(v[i]), to_int32(v[i + 1]), to_int32(v[i + 2])});
  // The chaining looks nodes up in node order, as read_break_nodes gives them.
  std::stable_sort(out.begin(), out.end(),
                   [](const break_node& a, const break_node& b) { return a.node_id < b.node_id; });
  return out;
}
std::vector<double> flat_nodes(const std::vector<break_node>& nodes) {
  std::vector<double> v;
  for (const break_node& n : nodes) v.insert(v.end(), {double(n.node_id), double(n.magnitude), double(n.longitude)});
  return v;
}

std::vector<chain_arc> arcs_of(const std::vector<double>& v) {
  if (v.size() % 5 != 0) throw std::runtime_error("arcs are ARC FROM TO LEFT RIGHT fives");
  std::vector<chain_arc> out;
  for (std::size_t i = 0; i < v.size(); i += 5)
    out.push_back(
        {to_int32(v[i]), to_int32(v[i + 1]), to_int32(v[i + 2]), to_int32(v[i + 3]), to_int32(v[i + 4]), i / 5});
  return out;
}
std::vector<double> flat_arcs(const std::vector<chain_arc>& arcs) {
  std::vector<double> v;
  for (const chain_arc& a : arcs)
    v.insert(v.end(), {double(a.arc_number), double(a.from_node), double(a.to_node), double(a.left_polygon),
                       double(a.right_polygon)});
  return v;
}
std::size_t index_of(Call& c, std::size_t count) {
  const int i = c.integer();
  if (i < 0 || (count > 0 && static_cast<std::size_t>(i) >= count))
    throw std::runtime_error("an arc index is out of range");
  return static_cast<std::size_t>(i);
}

void out_points(Call& c, const dfad_feature_record& f) {
  c.out(f.point_count);
  std::vector<double> pts;
  for (const feature_point& p : f.points) pts.insert(pts.end(), {double(p.longitude), double(p.latitude)});
  c.out_array(pts);
}

void out_header(Call& c, int result, const dfad_feature_record& f) {
  c.out(result);
  for (const int v :
       {f.fac_number, f.type, f.height, f.fic, f.smc, f.first_descriptor, f.second_descriptor, f.third_descriptor})
    c.out(v);
}

void out_dms(Call& c, const dms_value& v) {
  c.out(v.degrees);
  c.out(v.minutes);
  c.out(v.seconds);
  c.out_text(std::string(1, v.hemisphere));
}
dms_value dms_of(Call& c) {
  dms_value v;
  v.degrees = static_cast<std::int16_t>(c.integer());
  v.minutes = static_cast<std::int16_t>(c.integer());
  v.seconds = c.real();
  const std::string h = c.text();
  if (h.size() != 1) throw std::runtime_error("a hemisphere is one letter");
  v.hemisphere = h[0];
  return v;
}

// The pairing, the header values and the run.
void add_pairs(gkscript::Table& names) {
  names.insert({"cover_to_dfad", [](Call& c) {
                  const std::string ws = c.text(), dfad = c.text();
                  c.out(cover_to_dfad(vm::CFStr(ws), vm::CFStr(dfad)));
                }});
  names.insert({"list_coverage_pairs", [](Call& c) {
                  std::vector<coverage_pair> pairs;
                  c.out(list_coverage_pairs(c.text(), pairs));
                  for (const coverage_pair& p : pairs) {
                    c.out_text(p.has_l ? p.l_name : "");
                    c.out_text(p.has_p ? p.p_name : "");
                  }
                }});
  names.insert({"read_pair_box", [](Call& c) {
                  std::array<double, 4> box{};
                  c.out(read_pair_box(pair_of(c), box));
                  c.out_array(box);
                }});
  names.insert({"read_pair_description", [](Call& c) {
                  dsh_record dsh;
                  dsi_record dsi;
                  acc_record acc;
                  c.out(read_pair_description(pair_of(c), dsh, dsi, acc));
                  c.out_array(std::vector<double>{double(dsh.level), double(dsh.wac_number), double(dsh.series200_cell),
                                                  double(dsh.series50_cell)});
                  for (std::size_t i = 0; i < dsi_layout().size(); ++i) c.out_text(std::string(dsi_field_text(dsi, i)));
                  for (const int v : {acc.ABSHACC, acc.RELHACC, acc.VHEIGHTACC, acc.subregion_count}) c.out(v);
                  c.out_array(flat_subregions(acc.subregions));
                }});
  names.insert({"next_feature_kind", [](Call& c) {
                  const int a = c.integer(), b = c.integer(), d = c.integer();
                  c.out(next_feature_kind(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                          static_cast<std::int16_t>(d)));
                }});
  names.insert({"to_dms", [](Call& c) {
                  const dms_value v = to_dms(c.num());
                  c.out(v.degrees);
                  c.out(v.minutes);
                  c.out(v.seconds);
                }});
  names.insert({"to_dms_pair", [](Call& c) {
                  const double lon = c.num(), lat = c.num();
                  dms_value la, lo;
                  to_dms_pair(lon, lat, la, lo);
                  out_dms(c, la);
                  out_dms(c, lo);
                }});
  names.insert({"format_dms_pair", [](Call& c) {
                  const dms_value la = dms_of(c), lo = dms_of(c);
                  std::string lat, lon;
                  format_dms_pair(la, lo, lat, lon);
                  c.out_text(lat);
                  c.out_text(lon);
                }});
}

// The feature code tables, the arc IDs and the break nodes.
void add_code_tables(gkscript::Table& names) {
  names.insert({"open_l_tables", [](Call& c) {
                  const std::string cover = c.text(), part = c.text();
                  l_tables* s = keep(kept().l);
                  const int r = open_l_tables(cover, part, *s);
                  c.out_handle(s);
                  c.out(r);
                }});
  names.insert({"open_p_tables", [](Call& c) {
                  const std::string cover = c.text(), part = c.text();
                  p_tables* s = keep(kept().p);
                  const int r = open_p_tables(cover, part, *s);
                  c.out_handle(s);
                  c.out(r);
                }});
  names.insert({"sort_l_codes", [](Call& c) {
                  const std::string cover = c.text(), part = c.text();
                  l_tables* s = keep(kept().l);
                  s->cover = cover;
                  s->part = part;
                  const int r = sort_l_codes(cover, part, *s);
                  c.out_handle(s);
                  c.out(r);
                  c.out(s->xcode.record_count);
                  c.out(s->acode.record_count);
                }});
  names.insert({"sort_p_codes", [](Call& c) {
                  const std::string cover = c.text(), part = c.text();
                  p_tables* s = keep(kept().p);
                  s->cover = cover;
                  s->part = part;
                  const int r = sort_p_codes(cover, part, *s);
                  c.out_handle(s);
                  c.out(r);
                  c.out(s->pcode.record_count);
                }});
  names.insert({"close_l_tables", [](Call& c) {
                  l_tables* s = c.release<l_tables>();
                  if (s == nullptr) throw std::runtime_error("an L side (@L) was expected");
                  close_l_tables(*s);
                }});
  names.insert({"close_p_tables", [](Call& c) {
                  p_tables* s = c.release<p_tables>();
                  if (s == nullptr) throw std::runtime_error("a P side (@P) was expected");
                  close_p_tables(*s);
                }});
  names.insert({"open_code_table", [](Call& c) {
                  const std::string dir = c.text(), table = c.text();
                  table_handle* t = keep(kept().tables);
                  const int st = open_code_table(dir, table, *t);
                  c.out_handle(t);
                  c.out(st);
                  c.out(t->record_count);
                  c.out(t->record_size);
                }});
  names.insert({"item_exists", [](Call& c) {
                  const table_handle& t = c.held<table_handle>("an open table");
                  const std::string item = c.text(), table = c.text();
                  if (t.channel <= 0) throw std::runtime_error("the table is not open");
                  c.out(item_exists(t.channel, item, table));
                }});
  names.insert({"read_arc_ids", [](Call& c) {
                  const std::string cover = c.text(), part = c.text();
                  char dir[129], user[16], stem[40], table[64];
                  int ch = 0, count = 0, reclen = 0;
                  if (vm::merarcC(cover.c_str(), dir, user, stem) != 0 || vm::mernamC(part.c_str(), 2, table) != 0 ||
                      vm::meropnC(table, dir, "VOK", 1, &ch, &count, &reclen) <= 0)
                    throw std::runtime_error("the arc attribute table of the coverage cannot be opened");
                  std::vector<arc_id> ids;
                  const int r = read_arc_ids(ch, count, ids, part, table);
                  vm::merclsC(ch);
                  c.out(r);
                  std::vector<double> v;
                  for (const arc_id& a : ids) v.insert(v.end(), {double(a.id), double(a.arc_number)});
                  c.out_array(v);
                }});
  names.insert({"read_break_nodes", [](Call& c) {
                  const std::string cover = c.text(), part = c.text();
                  const int which = c.integer();
                  bool ok = true;
                  const std::vector<break_node> nodes = read_break_nodes(cover, part, which, ok);
                  c.out(ok ? 1 : 0);
                  c.out_array(flat_nodes(nodes));
                }});
  names.insert({"read_point_header", [](Call& c) {
                  l_tables& s = c.held<l_tables>("an L side");
                  const int record = c.integer(), look_up = c.integer();
                  dfad_feature_record f;
                  out_header(c, read_point_header(s.xcode, record, f, s.part, look_up != 0, s.point_items), f);
                }});
  names.insert({"read_line_header", [](Call& c) {
                  l_tables& s = c.held<l_tables>("an L side");
                  const int record = c.integer(), look_up = c.integer();
                  dfad_feature_record f;
                  out_header(c, read_line_header(s.acode, record, f, s.part, look_up != 0, s.line_items), f);
                }});
  names.insert({"read_area_header", [](Call& c) {
                  p_tables& s = c.held<p_tables>("a P side");
                  const int record = c.integer(), look_up = c.integer();
                  dfad_feature_record f;
                  out_header(c, read_area_header(s.pcode, record, f, s.part, look_up != 0, s.area_items), f);
                }});
}

// The points of the features and the chaining of their arcs.
void add_geometry(gkscript::Table& names) {
  names.insert({"read_lab_data", [](Call& c) {
                  const l_tables& s = c.held<l_tables>("an L side");
                  dfad_feature_record f;
                  f.fac_number = static_cast<std::int16_t>(c.integer());
                  const int lat0 = c.integer(), lon0 = c.integer();
                  c.out(read_lab_data(s, f, lat0, lon0));
                  out_points(c, f);
                }});
  names.insert({"read_arc_data", [](Call& c) {
                  const int kind = c.integer();
                  if (kind != 1 && kind != 2) throw std::runtime_error("KIND is 1 (line) or 2 (area)");
                  int unit = 0;
                  std::string part;
                  const std::vector<arc_id>* ids = nullptr;
                  if (kind == 1) {
                    const l_tables& s = c.held<l_tables>("an L side");
                    unit = s.arc_unit, part = s.part, ids = &s.arc_ids;
                  } else {
                    const p_tables& s = c.held<p_tables>("a P side");
                    unit = s.arc_unit, part = s.part, ids = &s.arc_ids;
                  }
                  dfad_feature_record f;
                  f.fac_number = static_cast<std::int16_t>(c.integer());
                  f.type = static_cast<std::int16_t>(kind);
                  const int lat0 = c.integer(), lon0 = c.integer();
                  const std::vector<break_node> exits = nodes_of(c.array()), entries = nodes_of(c.array());
                  c.out(read_arc_data(unit, f, part, lat0, lon0, exits, entries, kind, *ids));
                  out_points(c, f);
                }});
  names.insert({"order_line_arcs", [](Call& c) {
                  std::vector<chain_arc> arcs = arcs_of(c.array());
                  const std::vector<break_node> exits = nodes_of(c.array()), entries = nodes_of(c.array());
                  const int fac = c.integer();
                  std::int32_t start = 0;
                  c.out(order_line_arcs(arcs, exits, entries, fac, start) ? 1 : 0);
                  c.out(start);
                  c.out_array(flat_arcs(arcs));
                }});
  names.insert({"order_area_arcs", [](Call& c) {
                  std::vector<chain_arc> arcs = arcs_of(c.array());
                  const int fac = c.integer();
                  std::int32_t start = 0;
                  c.out(order_area_arcs(arcs, fac, start) ? 1 : 0);
                  c.out(start);
                  c.out_array(flat_arcs(arcs));
                }});
  names.insert({"advance_chain", [](Call& c) {
                  const std::vector<chain_arc> arcs = arcs_of(c.array());
                  std::int32_t node = c.integer();
                  std::size_t current = index_of(c, arcs.size());
                  c.out(advance_chain(arcs, node, current));
                  c.out(node);
                  c.out(static_cast<double>(current));
                }});
  names.insert({"count_listed_ends", [](Call& c) {
                  const std::vector<chain_arc> arcs = arcs_of(c.array());
                  const std::vector<break_node> nodes = nodes_of(c.array());
                  std::int32_t node = c.integer();
                  std::size_t current = index_of(c, arcs.size());
                  c.out(count_listed_ends(arcs, nodes, node, current));
                  c.out(node);
                  c.out(static_cast<double>(current));
                }});
  names.insert({"find_break_node", [](Call& c) {
                  const std::int32_t node = c.integer();
                  c.out(find_break_node(node, nodes_of(c.array())));
                }});
  names.insert({"swap_arcs", [](Call& c) {
                  std::vector<chain_arc> arcs = arcs_of(c.array());
                  const std::size_t i = index_of(c, arcs.size()), j = index_of(c, arcs.size());
                  if (arcs.empty()) throw std::runtime_error("no arcs to swap");
                  swap_arcs(arcs, i, j);
                  c.out_array(flat_arcs(arcs));
                }});
}

}  // namespace

const gkscript::Table& cover_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    add_pairs(names);
    add_code_tables(names);
    add_geometry(names);
    return names;
  }();
  return table_of;
}

void release_cover_handles() {
  Kept& k = kept();
  for (auto& s : k.l) close_l_tables(*s);
  for (auto& s : k.p) close_p_tables(*s);
  for (auto& t : k.tables)
    if (t->channel > 0) vm::merclsC(t->channel);
  k = Kept{};
}

}  // namespace vokdev::dfad_script
