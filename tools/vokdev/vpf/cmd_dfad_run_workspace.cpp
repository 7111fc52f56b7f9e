// "vokdev dfad run": a DFAD file to coverages and its steps by their names.
// COVER is a coverage's path, PREFIX its table prefix (DS01L); @F is a
// table (freed when the run ends or by free_mero_file), @A the arcs of a
// coverage (its arc file open for writing, its AAT and NAT).
//
//   dfad_to_cover "DFAD" "WORKSPACE": RESULT
//   create_xcode_table, create_acode_table, create_pcode_table, create_nat_table,
//     create_aat_table, create_pat_table "COVER": @F USABLE
//   free_mero_file @F: RESULT
//   open_mero_file "DIRECTORY" "TABLE" MODE: @F USABLE RECORDS
//   create_mero_file "DIRECTORY" "TABLE" "NAME WIDTH TYPE DECIMALS OUTPUT"...: @F USABLE
//   read_mero_item_defs @F: COUNT "NAME START WIDTH TYPE DECIMALS OUTPUT"...
//   encode_mero_item @F "ITEM" VALUE "TEXT": RESULT USABLE
//   decode_mero_item @F "ITEM": RESULT VALUE "TEXT" USABLE
//   write_xcode_record, write_acode_record, write_pcode_record @F FAC HEIGHT FIC SMC D1 D2 D3: USABLE
//   write_pat_record @F "PREFIX" RECORD ID: USABLE
//   arc_target "COVER" "PREFIX" @AAT @NAT: @A
//   write_nat_record @A NODE ARC MAGNITUDE LONGITUDE: FAILED
//   write_arc @A ID FNODE TNODE [X Y ...]: ARCS FAILED
//   write_aat_record @A ID FNODE TNODE NUMBER LENGTH: FAILED
//   line_feature_to_arcs @A [LON LAT ...] LON0 LAT0 ID FNODE TNODE: FNODE TNODE ARCS FAILED
//   area_feature_to_arcs @A [LON LAT ...] FAC LON0 LAT0 FNODE TNODE: FNODE TNODE ARCS FAILED
//     (the builder's user ID is FAC)
//   write_prj_file "COVER": RESULT
//   write_manuscript_tics "COVER" [LEVEL WAC S200 S50 LAT LON LATEXT LONEXT]: RESULT
//   print_manuscript_summary [LEVEL WAC S200 S50 LAT LON LATEXT LONEXT] "FIELD" ... (the DSI fields)
//   save_code_relates "WORKSPACE" "PLACE" "LNAME" "PNAME" N: RESULT
//   free_acc_subregions ABS REL VERT COUNT [SUBREGIONS]: [SUBREGIONS]
//   format_dsi_latitude "TEXT": "TEXT";  format_dsi_longitude "TEXT": "TEXT"
#include <initializer_list>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dfad_run_tables.hpp"
#include "description.hpp"
#include "dfad_to_cover.hpp"
#include "gk_script.hpp"
#include "vmbase/ftext.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero_file.hpp"

namespace vokdev::dfad_script {
namespace {

using gkscript::Call;
using namespace quandril;

// The arcs of one coverage; its arc file is closed when the run ends.
struct ArcsOf {
  arc_target target;
  ~ArcsOf() {
    if (target.arc_unit > 0) vm::arcclsC(target.arc_unit);
  }
};

struct Kept {
  std::vector<std::unique_ptr<mero_file>> tables;
  std::vector<std::unique_ptr<ArcsOf>> arcs;
};
Kept& kept() {
  static Kept k;
  return k;
}

mero_file& table(Call& c) { return c.held<mero_file>("a table"); }
arc_target& arcs(Call& c) {
  arc_target& t = c.held<ArcsOf>("the arcs of a coverage").target;
  if (t.aat == nullptr || t.nat == nullptr) throw std::runtime_error("a table of these arcs was freed");
  return t;
}

dfad_feature_record feature_of(Call& c) {
  dfad_feature_record f;
  for (std::int16_t* v :
       {&f.fac_number, &f.height, &f.fic, &f.smc, &f.first_descriptor, &f.second_descriptor, &f.third_descriptor})
    *v = static_cast<std::int16_t>(c.integer());
  return f;
}

std::vector<feature_point> points_of(const std::vector<double>& flat) {
  if (flat.size() % 2 != 0) throw std::runtime_error("the points are LON LAT pairs");
  std::vector<feature_point> pts;
  for (std::size_t i = 0; i < flat.size(); i += 2)
    pts.push_back({static_cast<std::int32_t>(flat[i]), static_cast<std::int32_t>(flat[i + 1])});
  return pts;
}

void out_builder(Call& c, const arc_builder& b, const arc_target& t) {
  c.out(b.fnode);
  c.out(b.tnode);
  c.out(t.arcs);
  c.out(t.failed ? 1 : 0);
}

mero_file* kept_table(std::unique_ptr<mero_file> t) {
  if (!t) return nullptr;
  kept().tables.push_back(std::move(t));
  return kept().tables.back().get();
}

// The converter's table handles: opened or made, items by name.
void add_mero_files(gkscript::Table& names) {
  names.insert({"open_mero_file", [](Call& c) {
                  const std::string dir = c.text(), t = c.text();
                  const int mode = c.integer();
                  if (mode != 1 && mode != 2) throw std::runtime_error("MODE is 1 (read) or 2 (update)");
                  mero_file* f = kept_table(open_mero_file(dir, t, mode));
                  c.out_handle(f);
                  c.out(f ? f->usable : 0);
                  c.out(f ? f->record_count : 0);
                }});
  names.insert({"create_mero_file", [](Call& c) {
                  const std::string dir = c.text(), t = c.text();
                  std::vector<mero_item_def> items;
                  while (c.next_is_text()) {
                    std::istringstream in(c.text());
                    mero_item_def d;
                    if (!(in >> d.name >> d.width >> d.type >> d.decimals >> d.output_width))
                      throw std::runtime_error("an item is \"NAME WIDTH TYPE DECIMALS OUTPUT\"");
                    items.push_back(std::move(d));
                  }
                  mero_file* f = kept_table(create_mero_file(dir, t, static_cast<int>(items.size()), items));
                  c.out_handle(f);
                  c.out(f ? f->usable : 0);
                }});
  names.insert({"read_mero_item_defs", [](Call& c) {
                  const mero_file& f = table(c);
                  int count = 0;
                  const std::vector<mero_item_def> items = read_mero_item_defs(f.channel, count);
                  c.out(count);
                  for (const mero_item_def& d : items)
                    c.out_text(d.name + ' ' + std::to_string(d.start_position) + ' ' + std::to_string(d.width) + ' ' +
                               std::to_string(d.type) + ' ' + std::to_string(d.decimals) + ' ' +
                               std::to_string(d.output_width));
                }});
  names.insert({"encode_mero_item", [](Call& c) {
                  mero_file& f = table(c);
                  const std::string item = c.text();
                  const double v = c.num();
                  const std::string text = c.text();
                  c.out(encode_mero_item(item, v, text, f));
                  c.out(f.usable);
                }});
  names.insert({"decode_mero_item", [](Call& c) {
                  mero_file& f = table(c);
                  const std::string item = c.text();
                  double v = 0;
                  std::string text;
                  const int r = decode_mero_item(item, v, text, f);
                  c.out(r);
                  c.out(v);
                  c.out_text(text);
                  c.out(f.usable);
                }});
}

// The tables of a manuscript's coverages and their records.
void add_tables(gkscript::Table& names) {
  using Maker = std::unique_ptr<mero_file> (*)(const std::string&);
  for (const auto& [name, fn] :
       std::initializer_list<std::pair<const char*, Maker>>{{"create_xcode_table", create_xcode_table},
                                                            {"create_acode_table", create_acode_table},
                                                            {"create_pcode_table", create_pcode_table},
                                                            {"create_nat_table", create_nat_table},
                                                            {"create_aat_table", create_aat_table},
                                                            {"create_pat_table", create_pat_table}}) {
    names.insert({name, [fn](Call& c) {
                    mero_file* made = kept_table(fn(c.text()));
                    c.out_handle(made);
                    c.out(made ? made->usable : 0);
                  }});
  }
  names.insert({"free_mero_file", [](Call& c) {
                  mero_file* t = c.release<mero_file>();
                  if (t == nullptr) throw std::runtime_error("a table (@F) was expected");
                  auto& all = kept().tables;
                  for (auto it = all.begin(); it != all.end(); ++it)
                    if (it->get() == t) {
                      for (auto& a : kept().arcs) {
                        if (a->target.aat == t) a->target.aat = nullptr;
                        if (a->target.nat == t) a->target.nat = nullptr;
                      }
                      std::unique_ptr<mero_file> owned = std::move(*it);
                      all.erase(it);
                      c.out(free_mero_file(std::move(owned)));
                      return;
                    }
                }});
  using Writer = void (*)(const dfad_feature_record&, mero_file&);
  for (const auto& [name, fn] :
       std::initializer_list<std::pair<const char*, Writer>>{{"write_xcode_record", write_xcode_record},
                                                             {"write_acode_record", write_acode_record},
                                                             {"write_pcode_record", write_pcode_record}}) {
    names.insert({name, [fn](Call& c) {
                    mero_file& t = table(c);
                    fn(feature_of(c), t);
                    c.out(t.usable);
                  }});
  }
  names.insert({"write_pat_record", [](Call& c) {
                  mero_file& t = table(c);
                  const std::string prefix = c.text();
                  const int record = c.integer(), id = c.integer();
                  write_pat_record(t, prefix, record, id);
                  c.out(t.usable);
                }});
}

// The arcs and nodes of features, and the files of a coverage.
void add_arcs(gkscript::Table& names) {
  names.insert({"arc_target", [](Call& c) {
                  const std::string cover = c.text(), prefix = c.text();
                  mero_file& aat = table(c);
                  mero_file& nat = table(c);
                  auto a = std::make_unique<ArcsOf>();
                  a->target.arc_unit = vm::arcopnC(cover.c_str(), 2, 1);
                  if (a->target.arc_unit <= 0) a->target.arc_unit = vm::arccreC(cover.c_str(), 1, 1);
                  if (a->target.arc_unit <= 0) throw std::runtime_error("the coverage's arc file cannot be opened");
                  a->target.aat = &aat;
                  a->target.nat = &nat;
                  a->target.cover = prefix;
                  a->target.arcs = vm::arcrecC(a->target.arc_unit);
                  kept().arcs.push_back(std::move(a));
                  c.out_handle(kept().arcs.back().get());
                }});
  names.insert({"write_nat_record", [](Call& c) {
                  arc_target& t = arcs(c);
                  int v[4];
                  for (int& x : v) x = c.integer();
                  write_nat_record(t, v[0], v[1], v[2], v[3]);
                  c.out(t.failed ? 1 : 0);
                }});
  names.insert({"write_arc", [](Call& c) {
                  arc_target& t = arcs(c);
                  auto b = std::make_unique<arc_builder>();
                  b->id = c.integer();
                  b->fnode = c.integer();
                  b->tnode = c.integer();
                  const std::vector<double> xy = c.array();
                  if (xy.size() % 2 != 0 || xy.size() > 2 * static_cast<std::size_t>(vm::kArcMaxVertices))
                    throw std::runtime_error("an arc is up to 500 X Y pairs");
                  b->n = static_cast<std::int32_t>(xy.size() / 2);
                  for (std::size_t i = 0; i < xy.size(); ++i) b->xy[i] = xy[i];
                  write_arc(*b, t);
                  c.out(t.arcs);
                  c.out(t.failed ? 1 : 0);
                }});
  names.insert({"write_aat_record", [](Call& c) {
                  arc_target& t = arcs(c);
                  auto b = std::make_unique<arc_builder>();
                  b->id = c.integer();
                  b->fnode = c.integer();
                  b->tnode = c.integer();
                  const int number = c.integer();
                  const double length = c.num();
                  write_aat_record(*b, number, length, t);
                  c.out(t.failed ? 1 : 0);
                }});
  names.insert({"line_feature_to_arcs", [](Call& c) {
                  arc_target& t = arcs(c);
                  const std::vector<feature_point> pts = points_of(c.array());
                  manuscript_origin o;
                  o.lon0 = c.num();
                  o.lat0 = c.num();
                  auto b = std::make_unique<arc_builder>();
                  b->id = c.integer();
                  b->fnode = c.integer();
                  b->tnode = c.integer();
                  line_feature_to_arcs(pts, o, *b, t);
                  out_builder(c, *b, t);
                }});
  names.insert({"area_feature_to_arcs", [](Call& c) {
                  arc_target& t = arcs(c);
                  const std::vector<feature_point> pts = points_of(c.array());
                  const int fac = c.integer();
                  manuscript_origin o;
                  o.lon0 = c.num();
                  o.lat0 = c.num();
                  auto b = std::make_unique<arc_builder>();
                  b->id = fac;
                  b->fnode = c.integer();
                  b->tnode = c.integer();
                  area_feature_to_arcs(pts, fac, o, *b, t);
                  out_builder(c, *b, t);
                }});
  names.insert({"write_prj_file", [](Call& c) { c.out(write_prj_file(c.text()) ? 1 : 0); }});
  names.insert({"write_manuscript_tics", [](Call& c) {
                  const std::string cover = c.text();
                  const dsh_record d = dsh_of(c);
                  const manuscript_origin o{d.origin_lon / 36000.0, d.origin_lat / 36000.0};
                  c.out(write_manuscript_tics(cover, d, o) ? 1 : 0);
                }});
}

// The run, its summary and what goes with the manuscript's header.
void add_manuscript(gkscript::Table& names) {
  names.insert({"dfad_to_cover", [](Call& c) {
                  const std::string dfad = c.text(), ws = c.text();
                  c.out(dfad_to_cover(vm::CFStr(dfad), vm::CFStr(ws)));
                }});
  names.insert({"print_manuscript_summary", [](Call& c) {
                  const dsh_record d = dsh_of(c);
                  dsi_record dsi;
                  for (std::size_t i = 0; c.next_is_text(); ++i) {
                    const std::string t = c.text();
                    if (i >= dsi_layout().size()) throw std::runtime_error("the DSI has 26 fields");
                    set_dsi_field(dsi, i, t);
                  }
                  print_manuscript_summary(d, dsi);
                }});
  names.insert({"save_code_relates", [](Call& c) {
                  const std::string ws = c.text(), place = c.text(), lname = c.text(), pname = c.text();
                  const int n = c.integer();
                  c.out(save_code_relates(ws, place, lname, pname, n) ? 1 : 0);
                }});
  names.insert({"free_acc_subregions", [](Call& c) {
                  acc_record a;
                  a.ABSHACC = static_cast<std::int16_t>(c.integer());
                  a.RELHACC = static_cast<std::int16_t>(c.integer());
                  a.VHEIGHTACC = static_cast<std::int16_t>(c.integer());
                  a.subregion_count = static_cast<std::int16_t>(c.integer());
                  a.subregions = subregions_of(c.array());
                  free_acc_subregions(a);
                  c.out_array(flat_subregions(a.subregions));
                }});
  names.insert({"format_dsi_latitude", [](Call& c) { c.out_text(format_dsi_latitude(c.text())); }});
  names.insert({"format_dsi_longitude", [](Call& c) { c.out_text(format_dsi_longitude(c.text())); }});
}

}  // namespace

const gkscript::Table& workspace_routines() {
  static const gkscript::Table table_of = [] {
    gkscript::Table names;
    add_mero_files(names);
    add_tables(names);
    add_arcs(names);
    add_manuscript(names);
    return names;
  }();
  return table_of;
}

void release_workspace_handles() {
  Kept& k = kept();
  // The arcs first: they point at their tables.
  k.arcs.clear();
  for (auto& t : k.tables) free_mero_file(std::move(t));
  k.tables.clear();
}

}  // namespace vokdev::dfad_script
