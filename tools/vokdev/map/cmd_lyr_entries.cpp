// "vokdev lyr": the layer manager's fixed-width-text entries (LYRCRE,
// LYROPN, LYRGSH, ...) and the relate entries by their names. Inputs in the
// entry's order, outputs left out: texts as "texts", name lists as one
// "A,B,..." text, a box as four numbers. The entry's result is printed
// first, then its outputs in order (texts with their trailing blanks
// dropped).
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "lyr_script.hpp"
#include "relates.hpp"
#include "vmbase/ftext.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/layers/lyrent.hpp"
#include "vplib/layers/lyrlist.hpp"
#include "vplib/layers/manager.hpp"

namespace vokdev::lyr_script {

namespace {

using gkscript::Call;
using gkscript::Table;
using vm::CFStr;
using vm::FStr;

// A text output of WIDTH characters, blank-padded by the entry.
struct Out {
  explicit Out(int width = 256) : text(static_cast<std::size_t>(width), ' ') {}
  FStr f() { return FStr(text.data(), static_cast<int>(text.size())); }
  std::string str() const { return FStr(const_cast<char*>(text.data()), static_cast<int>(text.size())).str(); }
  std::string text;
};

// "A,B,C" as a list of names, and their fixed-width views.
struct Names {
  explicit Names(const std::string& text) {
    std::istringstream in(text);
    for (std::string n; std::getline(in, n, ',');)
      if (!n.empty()) list.push_back(n);
    for (const std::string& n : list) views.emplace_back(n);
  }
  int count() const { return static_cast<int>(list.size()); }
  const CFStr* data() const { return views.empty() ? nullptr : views.data(); }
  std::vector<std::string> list;
  std::vector<CFStr> views;
};

// Name lists of WIDTH-character names returned by an entry.
struct OutNames {
  OutNames(int capacity, int width) : store(static_cast<std::size_t>(std::max(capacity, 0)), Out(width)) {
    for (Out& o : store) views.push_back(o.f());
  }
  std::string joined(int count) const {
    std::string t;
    for (int i = 0; i < count && i < static_cast<int>(store.size()); ++i)
      t += (i ? "," : "") + store[static_cast<std::size_t>(i)].str();
    return t;
  }
  std::vector<Out> store;
  std::vector<FStr> views;
};

int capacity_of(Call& c) {
  const int n = c.integer();
  if (n < 0 || n > 100000) throw std::runtime_error("a capacity from 0 to 100000 was expected");
  return n;
}

// NAME: an entry of a layer name and the status.
template <int (*F)(CFStr, int&)>
void name_only(Call& c) {
  int st = 0;
  c.out(F(c.text(), st));
}
// NAME TEXT.
template <int (*F)(CFStr, CFStr, int&)>
void name_text(Call& c) {
  const std::string a = c.text(), b = c.text();
  int st = 0;
  c.out(F(a, b, st));
}
// NAME CHANNEL RECORD: a load entry with its write status.
template <int (*F)(CFStr, const int&, const int&, int&, int&)>
void record_load(Call& c) {
  const std::string name = c.text();
  const int ch = c.integer(), rec = c.integer();
  int out = 0, st = 0;
  c.out(F(name, ch, rec, out, st));
  c.out(out);
}
// INDEX: a scan entry that answers with a feature number.
template <int (*F)(const int&, int&, int&)>
void feature_of(Call& c) {
  int feature = 0, st = 0;
  c.out(F(c.integer(), feature, st));
  c.out(feature);
}
// ... CAPACITY: the search or filter (LYRGSR, LYRGFL) with the shape's
// points.
void spatial_out(Call& c, int r, int relation, double distance, int type, int count, const std::vector<double>& pts,
                 const Out& other, int feature) {
  c.out(r);
  c.out(relation);
  c.out(distance);
  c.out(type);
  c.out(count);
  c.out_array(
      std::vector<double>(pts.begin(), pts.begin() + std::min<std::size_t>(pts.size(), 2 * std::max(count, 0))));
  c.out_text(other.str());
  c.out(feature);
}
// The items of LYRITS and LYRCIT: count, [types], [widths], "names".
template <class K, int (*F)(K, const int&, int&, int*, int*, FStr*, int&)>
void items_of(Call& c, K key) {
  const int cap = capacity_of(c);
  std::vector<int> types(static_cast<std::size_t>(cap)), widths(static_cast<std::size_t>(cap));
  OutNames names(cap, 64);
  int count = 0, st = 0;
  c.out(F(key, cap, count, types.data(), widths.data(), names.views.data(), st));
  c.out(count);
  types.resize(static_cast<std::size_t>(std::clamp(count, 0, cap)));
  widths.resize(types.size());
  c.out_array(types);
  c.out_array(widths);
  c.out_text(names.joined(count));
}
void shape_entry(Call& c, bool filter) {
  const std::string name = c.text();
  const int relation = c.integer();
  const double distance = c.num();
  const int kind = c.integer(), count = c.integer();
  const std::vector<double> pts = c.array();
  if (count < 0 || pts.size() < 2 * static_cast<std::size_t>(count))
    throw std::runtime_error("fewer points than the count");
  int st = 0;
  if (filter) {
    const int truth = c.integer();
    c.out(vp::LYRFSH(name, relation, distance, kind, count, pts.data(), truth, st));
  } else {
    c.out(vp::LYRSSH(name, relation, distance, kind, count, pts.data(), st));
  }
}

// The layer itself: its creation, lock, description, queries, feature
// selection and the records put and drawn.
Table layer_entries() {
  // clang-format off
  return {
      {"LYREND", [](Call& c) { int st = 0; c.out(vp::LYREND(st)); }},
      // LYRCRE NAME KIND SOURCE SERVER CLASS
      {"LYRCRE", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer();
         const std::string source = c.text(), server = c.text(), cls = c.text();
         int st = 0;
         c.out(vp::LYRCRE(name, kind, source, server, cls, st));
       }},
      {"LYRFCL", [](Call& c) { int code = 0; c.out(vp::LYRFCL(c.text(), code)); }},
      {"LYRDEL", name_only<vp::LYRDEL>},
      // LYRLCK NAME KIND XMIN YMIN XMAX YMAX MODE
      {"LYRLCK", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer();
         const std::vector<double> box = c.numbers(4);
         const int mode = c.integer();
         int st = 0;
         c.out(vp::LYRLCK(name, kind, box.data(), mode, st));
       }},
      {"LYRPRT", [](Call& c) { int r = 0; c.out(vp::LYRPRT(r)); }},
      {"LYRDES", name_only<vp::LYRDES>},
      {"LYRDSF", name_only<vp::LYRDSF>},
      {"LYRSAV", name_only<vp::LYRSAV>},
      {"LYRRST", name_only<vp::LYRRST>},
      {"LYRQRY", name_text<vp::LYRQRY>},
      // LYRSFT NAME RELATION DISTANCE OTHER FEATURE [TRUTH for LYRFFT]
      {"LYRSFT", [](Call& c) {
         const std::string name = c.text();
         const int relation = c.integer();
         const double distance = c.num();
         const std::string other = c.text();
         const int feature = c.integer();
         int st = 0;
         c.out(vp::LYRSFT(name, relation, distance, other, feature, st));
       }},
      {"LYRFFT", [](Call& c) {
         const std::string name = c.text();
         const int relation = c.integer();
         const double distance = c.num();
         const std::string other = c.text();
         const int feature = c.integer(), truth = c.integer();
         int st = 0;
         c.out(vp::LYRFFT(name, relation, distance, other, feature, truth, st));
       }},
      {"LYRACC", [](Call& c) {
         const std::string name = c.text();
         int st = 0;
         c.out(vp::LYRACC(name, c.integer(), st));
       }},
      // LYRNEA INDEX X Y DISTANCE
      {"LYRNEA", [](Call& c) {
         const int index = c.integer();
         const double x = c.num(), y = c.num(), d = c.num();
         int feature = 0, st = 0;
         c.out(vp::LYRNEA(index, x, y, d, feature, st));
         c.out(feature);
       }},
      {"LYRWIN", [](Call& c) {
         const int index = c.integer();
         const std::vector<double> b = c.numbers(4);
         int st = 0;
         c.out(vp::LYRWIN(index, b[0], b[1], b[2], b[3], st));
       }},
      {"LYRFSU", feature_of<vp::LYRFSU>},
      {"LYRFST", feature_of<vp::LYRFST>},
      {"LYRNXT", feature_of<vp::LYRNXT>},
      // LYRPUT INDEX ITEM VALUE TEXT
      {"LYRPUT", [](Call& c) {
         const int index = c.integer();
         const std::string item = c.text();
         const double value = c.num();
         const std::string text = c.text();
         int st = 0;
         c.out(vp::LYRPUT(index, item, value, text, st));
       }},
      {"LYRDSL", name_only<vp::LYRDSL>},
      {"LYRRLG", name_text<vp::LYRRLG>},
      {"LYRDFT", [](Call& c) {
         const std::string name = c.text();
         int st = 0;
         c.out(vp::LYRDFT(name, c.integer(), st));
       }},
  };
  // clang-format on
}

// The extent, the selection files, the loads into a layer and the
// connection to its dataset.
Table selection_and_load_entries() {
  // clang-format off
  return {
      // LYREXT NAME: [box] zmin zmax mmin mmax
      {"LYREXT", [](Call& c) {
         double box[4] = {}, zmin = 0, zmax = 0, mmin = 0, mmax = 0;
         int st = 0;
         c.out(vp::LYREXT(c.text(), box, zmin, zmax, mmin, mmax, st));
         c.out_array(std::vector<double>(box, box + 4));
         c.out(zmin);
         c.out(zmax);
         c.out(mmin);
         c.out(mmax);
       }},
      {"LYRSWR", name_text<vp::LYRSWR>},
      {"LYRSDL", name_text<vp::LYRSDL>},
      {"LYRSRD", [](Call& c) {
         const std::string name = c.text(), file = c.text();
         const int record = c.integer();
         int value = 0, st = 0;
         c.out(vp::LYRSRD(name, file, record, value, st));
         c.out(value);
       }},
      {"LYRSCN", [](Call& c) {
         const std::string name = c.text(), file = c.text();
         int count = 0, st = 0;
         c.out(vp::LYRSCN(name, file, count, st));
         c.out(count);
       }},
      {"LYRLOP", [](Call& c) {
         const std::string name = c.text();
         int st = 0;
         c.out(vp::LYRLOP(name, c.integer(), st));
       }},
      {"LYRLCL", name_only<vp::LYRLCL>},
      // LYRLCO NAME TABLE COUNT "OLD,..." "NEW,..."
      {"LYRLCO", [](Call& c) {
         const std::string name = c.text();
         const int tab = c.integer(), count = c.integer();
         const Names old_names(c.text()), new_names(c.text());
         if (count < 0 || count > old_names.count() || count > new_names.count())
           throw std::runtime_error("fewer names than the count");
         int st = 0;
         c.out(vp::LYRLCO(name, tab, count, old_names.data(), new_names.data(), st));
       }},
      {"LYRLAT", [](Call& c) {
         const std::string name = c.text();
         const int tab = c.integer(), record = c.integer();
         int st = 0;
         c.out(vp::LYRLAT(name, tab, record, st));
       }},
      {"LYRLPT", record_load<vp::LYRLPT>},
      {"LYRLLN", record_load<vp::LYRLLN>},
      {"LYRLTC", record_load<vp::LYRLTC>},
      {"LYRLAN", record_load<vp::LYRLAN>},
      // LYRLPY NAME POLYGONS ARCS RECORD
      {"LYRLPY", [](Call& c) {
         const std::string name = c.text();
         const int polygons = c.integer(), arcs = c.integer(), record = c.integer();
         int out = 0, st = 0;
         c.out(vp::LYRLPY(name, polygons, arcs, record, out, st));
         c.out(out);
       }},
      // LYRLSH NAME [X Y ...]: the point list of one arc record
      {"LYRLSH", [](Call& c) {
         const std::string name = c.text();
         const std::unique_ptr<vm::ArcRecord> rec = arc_record(c);
         int out = 0, st = 0;
         c.out(vp::LYRLSH(name, rec.get(), out, st));
         c.out(out);
       }},
      // LYRLRG NAME MEMORY COUNT ARCS;  LYRLND NAME TABLE ARCS RECORD
      {"LYRLRG", [](Call& c) {
         const std::string name = c.text();
         const int memory = c.integer(), count = c.integer(), arcs = c.integer();
         int out = 0, st = 0;
         c.out(vp::LYRLRG(name, memory, count, arcs, out, st));
         c.out(out);
       }},
      {"LYRLND", [](Call& c) {
         const std::string name = c.text();
         const int tab = c.integer(), arcs = c.integer(), record = c.integer();
         int out = 0, st = 0;
         c.out(vp::LYRLND(name, tab, arcs, record, out, st));
         c.out(out);
       }},
      {"LYRABG", name_text<vp::LYRABG>},
      {"LYRAEN", [](Call& c) { c.out(vp::LYRAEN(c.text())); }},
      // LYRANP NAME [WORDS]: the annotation record's words as given
      {"LYRANP", [](Call& c) {
         const std::string name = c.text();
         const std::vector<std::int32_t> words = c.ints();
         int feature = 0, st = 0;
         c.out(vp::LYRANP(name, words.data(), static_cast<int>(words.size()), feature, st));
         c.out(feature);
       }},
      {"LYRLMD", [](Call& c) {
         int mode = 0, st = 0;
         c.out(vp::LYRLMD(c.text(), mode, st));
         c.out(mode);
       }},
      {"LYRTIM", [](Call& c) { int stamp = 0; c.out(vp::LYRTIM(stamp)); }},
      // LYRSUM NAME: kind "source" "server" "class" exists
      {"LYRSUM", [](Call& c) {
         Out source, server, cls;
         int kind = 0, exists = 0, st = 0;
         c.out(vp::LYRSUM(c.text(), kind, source.f(), server.f(), cls.f(), exists, st));
         c.out(kind);
         c.out_text(source.str());
         c.out_text(server.str());
         c.out_text(cls.str());
         c.out(exists);
       }},
      // LYRSHP NAME FILE COUNT "ITEM,..."
      {"LYRSHP", [](Call& c) {
         const std::string name = c.text(), file = c.text();
         const int count = c.integer();
         const Names items(c.text());
         if (count < 0 || count > items.count()) throw std::runtime_error("fewer names than the count");
         int st = 0;
         c.out(vp::LYRSHP(name, file, count, items.data(), st));
       }},
      {"LYRCON", [](Call& c) {
         const std::string server = c.text(), instance = c.text(), user = c.text(), password = c.text();
         int st = 0;
         c.out(vp::LYRCON(server, instance, user, password, st));
       }},
      {"LYRDIS", name_only<vp::LYRDIS>},
      {"LYRKDS", [](Call& c) {
         const std::string dataset = c.text(), layer = c.text();
         Out text(1024);
         int st = 0;
         c.out(vp::LYRKDS(dataset, layer, text.f(), st));
         c.out_text(text.str());
       }},
      {"LYRKLS", name_only<vp::LYRKLS>},
      {"LYRKCL", name_only<vp::LYRKCL>},
      // LYRSRV "DATASET": the connected dataset's name in its 11 characters
      {"LYRSRV", [](Call& c) {
         Out dataset(11);
         dataset.f().assign(c.text());
         int st = 0;
         c.out(vp::LYRSRV(dataset.f(), st));
         c.out_text(dataset.str());
       }},
      // LYRKCR DATASET LAYER COVERAGE CLASS GRID KEYWORD COUNT "OLD,..." "NEW,..."
      {"LYRKCR", [](Call& c) {
         const std::string dataset = c.text(), layer = c.text(), cov = c.text(), cls = c.text();
         const double grid = c.num();
         const std::string keyword = c.text();
         const int count = c.integer();
         const Names old_names(c.text()), new_names(c.text());
         if (count < 0 || count > old_names.count() || count > new_names.count())
           throw std::runtime_error("fewer names than the count");
         int st = 0;
         c.out(vp::LYRKCR(dataset, layer, cov, cls, grid, keyword, count, old_names.data(), new_names.data(), st));
       }},
      {"LYRKLY", name_text<vp::LYRKLY>},
  };
  // clang-format on
}

// Reading a layer: its shapes, items, values, queries and the lists of
// layers, items and datasets.
Table read_entries() {
  // clang-format off
  return {
      // LYRSSH NAME RELATION DISTANCE KIND COUNT [X Y ...];  LYRFSH ... TRUTH
      {"LYRSSH", [](Call& c) { shape_entry(c, false); }},
      {"LYRFSH", [](Call& c) { shape_entry(c, true); }},
      // LYRITS NAME CAPACITY;  LYRCIT INDEX CAPACITY: count [types] [widths] "names"
      {"LYRITS", [](Call& c) { const std::string n = c.text(); items_of<CFStr, vp::LYRITS>(c, CFStr(n)); }},
      {"LYRCIT", [](Call& c) { const int i = c.integer(); items_of<const int&, vp::LYRCIT>(c, i); }},
      // LYROPN NAME COUNT "ITEM,...": the index
      {"LYROPN", [](Call& c) {
         const std::string name = c.text();
         const int count = c.integer();
         const Names items(c.text());
         if (count < 0 || count > items.count()) throw std::runtime_error("fewer names than the count");
         int index = 0, st = 0;
         c.out(vp::LYROPN(name, count, items.data(), index, st));
         c.out(index);
       }},
      {"LYRCLS", [](Call& c) { int st = 0; c.out(vp::LYRCLS(c.integer(), st)); }},
      {"LYRDRW", [](Call& c) {
         const int index = c.integer(), shade = c.integer();
         int st = 0;
         c.out(vp::LYRDRW(index, shade, st));
       }},
      // LYRGSH INDEX CAPACITY TOLERANCE: type [box] first-ring count [points]
      {"LYRGSH", [](Call& c) {
         const int index = c.integer(), cap = capacity_of(c);
         const double tolerance = c.num();
         std::vector<double> pts(2 * static_cast<std::size_t>(cap));
         double box[4] = {};
         int type = 0, first = 0, count = 0, st = 0;
         c.out(vp::LYRGSH(index, cap, type, tolerance, box, first, count, pts.data(), st));
         c.out(type);
         c.out_array(std::vector<double>(box, box + 4));
         c.out(first);
         c.out(count);
         pts.resize(2 * static_cast<std::size_t>(std::clamp(count, 0, cap)));
         c.out_array(pts);
       }},
      // LYRGPT CAPACITY FIRST: [points]
      {"LYRGPT", [](Call& c) {
         const int cap = capacity_of(c), first = c.integer();
         // The points given are those written over the unset marks.
         std::vector<double> pts(2 * static_cast<std::size_t>(cap), std::nan(""));
         int st = 0;
         const int r = vp::LYRGPT(cap, first, pts.data(), st);
         c.out(r);
         const auto unset = std::find_if(pts.begin(), pts.end(), [](double v) { return std::isnan(v); });
         pts.erase(r == 0 ? unset : pts.begin(), pts.end());
         c.out_array(pts);
       }},
      {"LYRCEN", [](Call& c) {
         double x = 0, y = 0;
         int st = 0;
         c.out(vp::LYRCEN(x, y, st));
         c.out(x);
         c.out(y);
       }},
      // LYRGET INDEX ITEM WIDTH: type value "text" length
      {"LYRGET", [](Call& c) {
         const int index = c.integer();
         const std::string item = c.text();
         const int width = c.integer();
         if (width < 1 || width > 65536) throw std::runtime_error("a text width from 1 to 65536 was expected");
         Out text(width);
         int type = 0, length = 0, st = 0;
         double value = 0;
         c.out(vp::LYRGET(index, item, type, value, text.f(), width, length, st));
         c.out(type);
         c.out(value);
         c.out_text(text.str());
         c.out(length);
       }},
      // LYRGQY NAME "QUERY": the query
      {"LYRGQY", [](Call& c) {
         const std::string name = c.text();
         Out query(1024);
         query.f().assign(c.text());
         int st = 0;
         c.out(vp::LYRGQY(name, query.f(), st));
         c.out_text(query.str());
       }},
      // LYRGSR NAME CAPACITY: relation distance type count [points] "other" feature
      {"LYRGSR", [](Call& c) {
         const std::string name = c.text();
         const int cap = capacity_of(c);
         std::vector<double> pts(2 * static_cast<std::size_t>(cap));
         Out other(64);
         int relation = 0, type = 0, count = 0, feature = 0, st = 0;
         double distance = 0;
         const int r = vp::LYRGSR(name, cap, relation, distance, type, count, pts.data(), other.f(), feature, st);
         spatial_out(c, r, relation, distance, type, std::min(count, cap), pts, other, feature);
       }},
      {"LYRGFL", [](Call& c) {
         const std::string name = c.text();
         const int cap = capacity_of(c);
         std::vector<double> pts(2 * static_cast<std::size_t>(cap));
         Out other(64);
         int relation = 0, type = 0, count = 0, feature = 0, truth = 0, st = 0;
         double distance = 0;
         const int r =
             vp::LYRGFL(name, cap, relation, distance, type, count, pts.data(), other.f(), feature, truth, st);
         spatial_out(c, r, relation, distance, type, std::min(count, cap), pts, other, feature);
         c.out(truth);
       }},
      // LYRALL CAPACITY: count "names"
      {"LYRALL", [](Call& c) {
         const int cap = capacity_of(c);
         OutNames names(cap, 64);
         int count = 0, st = 0;
         c.out(vp::LYRALL(cap, count, names.views.data(), st));
         c.out(count);
         c.out_text(names.joined(std::min(count, cap)));
       }},
      // LYRLST RESTART KIND CLASS: "name"
      {"LYRLST", [](Call& c) {
         const int restart = c.integer();
         const std::string kind = c.text(), cls = c.text();
         Out name(64);
         int st = 0;
         c.out(vp::LYRLST(restart, kind, cls, name.f(), st));
         c.out_text(name.str());
       }},
      // LYRITM NAME RESTART: "item"
      {"LYRITM", [](Call& c) {
         const std::string name = c.text();
         const int restart = c.integer();
         Out item(64);
         int st = 0;
         c.out(vp::LYRITM(name, restart, item.f(), st));
         c.out_text(item.str());
       }},
      // LYRIDF NAME ITEM;  LYRCID INDEX ITEM: type width
      {"LYRIDF", [](Call& c) {
         const std::string name = c.text(), item = c.text();
         int type = 0, width = 0, st = 0;
         c.out(vp::LYRIDF(name, item, type, width, st));
         c.out(type);
         c.out(width);
       }},
      {"LYRCID", [](Call& c) {
         const int index = c.integer();
         const std::string item = c.text();
         int type = 0, width = 0, st = 0;
         c.out(vp::LYRCID(index, item, type, width, st));
         c.out(type);
         c.out(width);
       }},
      // LYRDSC DATASET RESTART: "layer"
      {"LYRDSC", [](Call& c) {
         const std::string dataset = c.text();
         const int restart = c.integer();
         Out layer(64);
         int st = 0;
         c.out(vp::LYRDSC(dataset, restart, layer.f(), st));
         c.out_text(layer.str());
       }},
      // LYRMTY TYPE WIDTH TARGET: [valid width type decimals output-width]
      {"LYRMTY", [](Call& c) {
         const int type = c.integer(), width = c.integer(), target = c.integer();
         int def[5] = {};
         vp::LYRMTY(type, width, target, def);
         c.out_array(std::vector<int>(def, def + 5));
       }},
  };
  // clang-format on
}

// The relates, and the layer list file and load by the manager's own names.
Table relate_entries() {
  // clang-format off
  return {
      // The relates: LYRROP "RELATE" MODE: mode "key item" handle status
      {"LYRROP", [](Call& c) {
         const std::string relate = c.text();
         int mode = c.integer(), handle = 0, st = 0;
         Out key(32);
         vp::LYRROP(relate, mode, key.f(), handle, st);
         c.out(mode);
         c.out_text(key.str());
         c.out(handle);
         c.out(st);
       }},
      {"LYRRCL", [](Call& c) {
         int handle = c.integer();
         vp::LYRRCL(handle);
         c.out(handle);
       }},
      // LYRREX HANDLE ITEM: status [descriptor]
      {"LYRREX", [](Call& c) {
         const int handle = c.integer();
         vp::RelateItem d;
         int st = 0;
         vp::LYRREX(handle, c.text(), d, st);
         c.out(st);
         c.out_array(std::vector<int>(d.def, d.def + 5));
       }},
      // LYRRGT HANDLE KEY "KEY TEXT" [DESCRIPTOR]: status value "text" length
      {"LYRRGT", [](Call& c) {
         const int handle = c.integer();
         const double key = c.num();
         const std::string key_text = c.text();
         const std::vector<std::int32_t> def = c.ints(5);
         vp::RelateItem d;
         std::copy(def.begin(), def.begin() + 5, d.def);
         Out text(1024);
         double value = 0;
         int length = 0, st = 0;
         vp::LYRRGT(handle, key, key_text, d, value, text.f(), length, st);
         c.out(st);
         c.out(value);
         c.out_text(text.str());
         c.out(length);
       }},
      // The layer list file and the load, by the manager's own names.
      {"lyr_describe_file", [](Call& c) { c.out(vp::lyr_describe_file(c.text())); }},
      {"lyr_restore", [](Call& c) { c.out(vp::lyr_restore(c.text())); }},
      {"lyr_load_open", [](Call& c) {
         const std::string name = c.text();
         c.out(vp::lyr_load_open(name, c.integer()));
       }},
  };
  // clang-format on
}

const Table& entries() {
  static const Table table =
      gkscript::joined({layer_entries(), selection_and_load_entries(), read_entries(), relate_entries()});
  return table;
}

}  // namespace

const gkscript::Table& entry_routines() { return entries(); }

}  // namespace vokdev::lyr_script
