// "vokdev lyr": the source drivers' routines by their names (covsrc_*,
// shpsrc_*, kivrasrc_*), the driver operations of a layer kind (KIND first:
// 1 database, 2 shape file, 4 coverage), the shape-file selection (SHP*)
// and the gap code (GAP*). A layer record is given by the name of a layer
// the script defined; a shape prints as WKT, items as "NAME:TYPE:WIDTH,...".
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "covsrc.hpp"
#include "gk_script.hpp"
#include "kivrasrc_state.hpp"
#include "lyr_script.hpp"
#include "shpsel.hpp"
#include "shpsrc.hpp"
#include "vmbase/ftext.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/gapsys/gapsys.hpp"
#include "vplib/layers/kivrasrc.hpp"
#include "vplib/layers/manager.hpp"

namespace vokdev::lyr_script {

// Splits at commas and drops empty entries, so "A,,B," gives A and B, and an empty text gives an
// empty list. Blanks are kept: "A, B" gives "A" and " B". The names keep the order of the text.
// The table of lyr_* routines uses this for its item list as well.
std::vector<std::string> names(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string n; std::getline(in, n, ',');)
    if (!n.empty()) out.push_back(n);
  return out;
}

// Builds an arc record from one flat [X Y ...] input. Both checks come before the copy because
// rec->xy has a fixed size and std::copy does not test it. The caller owns the record;
// shpsrc_load_shape and kivrasrc_load_line below lend it to the load with get(), and it is freed
// when the routine ends.
std::unique_ptr<vm::ArcRecord> arc_record(gkscript::Call& c) {
  const std::vector<double> xy = c.array();
  if (xy.size() % 2 != 0) throw std::runtime_error("an x without its y");
  // The limit is in points while xy counts numbers, hence the factor 2. A list of exactly
  // kArcMaxVertices points still passes.
  if (xy.size() > 2 * static_cast<std::size_t>(vm::kArcMaxVertices))
    throw std::runtime_error("more than " + std::to_string(vm::kArcMaxVertices) + " points");
  auto rec = std::make_unique<vm::ArcRecord>();
  *rec = {};
  // [0 0 10 0 10 5] holds six numbers, so n becomes 3. An empty list gives a record with n 0.
  rec->n = static_cast<std::int32_t>(xy.size() / 2);
  std::copy(xy.begin(), xy.end(), rec->xy);
  return rec;
}

namespace {

using gkscript::Call;
using gkscript::Table;
// Finds a layer by the name in the next input and returns the record lyr_find points to, not a
// copy, so what a driver changes in it is seen by later lines. An unknown name throws, so callers
// need not test for null.
vp::LayerRecord& layer(Call& c) {
  vp::LayerRecord* l = vp::lyr_find(c.text());
  if (!l) throw std::runtime_error("no such layer");
  return *l;
}
void out_items(Call& c, const std::vector<vp::ItemDef>& items) {
  std::string text;
  for (const vp::ItemDef& i : items)
    text += (text.empty() ? "" : ",") + i.name + ":" + std::to_string(i.type) + ":" + std::to_string(i.width);
  c.out_text(text);
}
void out_shape(Call& c, const vp::ShapeRef& s) { c.out_text(s ? wkt_of_shape(*s) : std::string()); }
// Prints type, number and text whatever the type is, so a script sees three outputs each time. The
// text is copied by its length, as it may lack a closing zero; a length below 0 is raised to 0
// before the cast, which would otherwise make it a huge count.
void out_value(Call& c, const vp::ItemValue& v) {
  c.out(v.type);
  c.out(v.number);
  c.out_text(v.text ? std::string(v.text, static_cast<std::size_t>(std::max(v.length, 0))) : std::string());
}
// A text output of WIDTH characters.
struct Out {
  // The text starts out as blanks, so a routine that writes nothing leaves blanks rather than
  // stray bytes.
  explicit Out(int width) : text(static_cast<std::size_t>(width), ' ') {}
  // The view points into text and does not own it. The Out must neither be moved nor have its text
  // resized while the view is in use.
  vm::FStr f() { return vm::FStr(text.data(), static_cast<int>(text.size())); }
  std::string str() { return f().str(); }
  std::string text;
};

// CHANNEL: an operation that answers with a feature number.
template <int (*F)(int, int&)>
void feature_of(Call& c) {
  // F is a template argument, so each feature_of<...> in the tables is a plain function with
  // nothing captured. The feature is printed even after a failure and is then 0 unless F set it.
  int feature = 0;
  c.out(F(c.integer(), feature));
  c.out(feature);
}
// CHANNEL X Y DISTANCE: the feature near the point.
template <int (*F)(int, double, double, double, int&)>
void near_of(Call& c) {
  // Channel and coordinates are read before the call because C++ does not fix the order in which
  // arguments are evaluated; at most one read may stay inside a call. The other adapters follow
  // the same rule.
  const int ch = c.integer();
  const double x = c.num(), y = c.num(), d = c.num();
  int feature = 0;
  c.out(F(ch, x, y, d, feature));
  c.out(feature);
}
// CHANNEL XMIN YMIN XMAX YMAX.
template <int (*F)(int, double, double, double, double)>
void window_of(Call& c) {
  const int ch = c.integer();
  // b[0] to b[3] are indexed below, so numbers(4) must give four values. The box is one [...]
  // input on the line but four separate arguments for F.
  const std::vector<double> b = c.numbers(4);
  c.out(F(ch, b[0], b[1], b[2], b[3]));
}
template <int (*F)(int, std::vector<vp::ItemDef>&)>
void channel_items_of(Call& c) {
  std::vector<vp::ItemDef> items;
  c.out(F(c.integer(), items));
  out_items(c, items);
}
template <int (*F)(int, vp::ShapeRef&)>
void shape_of(Call& c) {
  vp::ShapeRef s;
  c.out(F(c.integer(), s));
  out_shape(c, s);
}
template <int (*F)(int, const std::string&, vp::ItemValue&)>
void get_of(Call& c) {
  const int ch = c.integer();
  vp::ItemValue v;
  c.out(F(ch, c.text(), v));
  out_value(c, v);
}
// CHANNEL ITEM VALUE TEXT.
template <int (*F)(int, const std::string&, double, const std::string&)>
void put_of(Call& c) {
  const int ch = c.integer();
  const std::string item = c.text();
  const double v = c.num();
  c.out(F(ch, item, v, c.text()));
}
// LAYER FEATURE: the feature's shape.
template <int (*F)(const vp::LayerRecord&, int, vp::ShapeRef&)>
void feature_shape_of(Call& c) {
  // The layer is looked up first, so an unknown name ends the line before FEATURE is read and
  // before F is called.
  const vp::LayerRecord& l = layer(c);
  vp::ShapeRef s;
  c.out(F(l, c.integer(), s));
  out_shape(c, s);
}
template <int (*F)(vp::LayerRecord&, vp::LayerExtent&)>
void extent_of(Call& c) {
  vp::LayerExtent e{};
  c.out(F(layer(c), e));
  c.out_array(e);
}
template <int (*F)(const vp::LayerRecord&, std::vector<vp::ItemDef>&)>
void layer_items_of(Call& c) {
  std::vector<vp::ItemDef> items;
  c.out(F(layer(c), items));
  out_items(c, items);
}
// LAYER "ITEM,...": the channel.
template <int (*F)(vp::LayerRecord*, const std::vector<std::string>&, int&)>
void open_of(Call& c) {
  // The coverage and shape-file opens take the record by pointer; kivrasrc_open takes a reference
  // and therefore has its own entry in the database table.
  vp::LayerRecord& l = layer(c);
  const std::vector<std::string> items = names(c.text());
  int ch = 0;
  c.out(F(&l, items, ch));
  c.out(ch);
}
template <int (*F)(const std::string&, std::string&)>
void describe_of(Call& c) {
  std::string text;
  c.out(F(c.text(), text));
  c.out_text(text);
}
// CHANNEL RECORD: a load that answers with its write status or feature.
template <int (*F)(int, int, int&)>
void record_load(Call& c) {
  const int ch = c.integer(), rec = c.integer();
  int out = 0;
  c.out(F(ch, rec, out));
  c.out(out);
}
// A, B, RECORD: a load from two channels (or a channel and a count).
template <int (*F)(int, int, int, int&)>
void three_load(Call& c) {
  const int a = c.integer(), b = c.integer(), rec = c.integer();
  int out = 0;
  c.out(F(a, b, rec, out));
  c.out(out);
}
// TABLE "OLD,..." "NEW,...".
template <int (*F)(int, const std::vector<std::string>&, const std::vector<std::string>&)>
void columns_load(Call& c) {
  const int table = c.integer();
  // Two reads in one declaration run from left to right, so the old names come first. The lists
  // are split separately and not compared here: "A,B" with "X" reaches F as two names and one.
  const std::vector<std::string> o = names(c.text()), n = names(c.text());
  c.out(F(table, o, n));
}
template <int (*F)(int, int)>
void two_ints(Call& c) {
  const int a = c.integer();
  c.out(F(a, c.integer()));
}

// The driver of a layer kind.
vp::SourceDriver& driver(Call& c) {
  // KIND is the first input of each driver operation, so an entry calls this before any other
  // read. A kind outside 1, 2 and 4, such as 3, throws before a layer is looked up or a driver is
  // used.
  switch (c.integer()) {
    case 1: return vp::kivra_driver();
    case 2: return vp::shape_driver();
    case 4: return vp::coverage_driver();
    default: throw std::runtime_error("a layer kind (1 database, 2 shape file, 4 coverage) was expected");
  }
}
// The operations only the database source serves, for kind 1; other kinds
// answer as a driver without the operation does.
bool database_kind(Call& c) {
  // Accepts the same kinds as driver but selects no driver: the caller learns only whether to call
  // the kivrasrc_* function or to answer kNoOperation.
  const int kind = c.integer();
  if (kind != 1 && kind != 2 && kind != 4)
    throw std::runtime_error("a layer kind (1 database, 2 shape file, 4 coverage) was expected");
  return kind == 1;
}
constexpr int kNoOperation = -10;

// SHPIDF and the item lists of fixed-width names.
void shpidf(Call& c) {
  // SHPIDF fills parallel arrays: entry i of types, widths and views describes item i. The
  // capacity is checked before any array is sized from it; 0 is allowed and leaves them empty.
  const std::string file = c.text();
  const int cap = c.integer();
  if (cap < 0 || cap > 10000) throw std::runtime_error("a capacity from 0 to 10000 was expected");
  std::vector<int> types(static_cast<std::size_t>(cap)), widths(static_cast<std::size_t>(cap));
  std::vector<Out> store(static_cast<std::size_t>(cap), Out(64));
  std::vector<vm::FStr> views;
  // The views point into the strings of store, so store must be complete by now and must not grow
  // until the names are read; a reallocation could leave the views pointing at old storage.
  for (Out& o : store) views.push_back(o.f());
  int count = 0, st = 0;
  vp::SHPIDF(file, cap, count, types.data(), widths.data(), views.data(), st);
  c.out(st);
  c.out(count);
  // The lists are cut to the entries that exist: with capacity 2 and a count of 5, the line shows
  // 5 as the count but two types, widths and names. A negative count gives empty lists.
  const std::size_t n = static_cast<std::size_t>(std::clamp(count, 0, cap));
  types.resize(n);
  widths.resize(n);
  c.out_array(types);
  c.out_array(widths);
  std::string joined;
  // The comma depends on the position, not on the text so far, so an empty first name keeps its
  // place: "" and B give ",B", where the test used in out_items would give "B".
  for (std::size_t i = 0; i < n; ++i) joined += (i ? "," : "") + store[i].str();
  c.out_text(joined);
}

// There is one list for the whole process. SHPCMP, SHPPFX and SHPTYP fill it, and MERSEL, SHPEVL
// and SHPFRE use it, so the order of lines in a script matters: MERSEL after SHPTYP works on the
// pairs given to SHPTYP, not on the last compiled expression.
vp::ElementList& elements() {
  // The compiled expression of the last SHPCMP, for MERSEL and SHPEVL.
  static vp::ElementList list{};
  return list;
}

// The driver operations of a layer kind.
Table driver_entries() {
  // clang-format off
  return {
      {"init", [](Call& c) { c.out(driver(c).init()); }},
      {"term", [](Call& c) { c.out(driver(c).term()); }},
      {"exists", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         c.out(d.exists(c.text()));
       }},
      // open KIND LAYER "ITEM,...": the channel
      {"open", [](Call& c) {
         // KIND on the line picks the driver; the kind held in the layer record is not compared
         // with it here.
         vp::SourceDriver& d = driver(c);
         vp::LayerRecord& l = layer(c);
         const std::vector<std::string> items = names(c.text());
         int ch = 0;
         c.out(d.open(l, items, ch));
         c.out(ch);
       }},
      {"close", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         c.out(d.close(c.integer()));
       }},
      {"window", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         const int ch = c.integer();
         const std::vector<double> b = c.numbers(4);
         c.out(d.window(ch, b[0], b[1], b[2], b[3]));
       }},
      {"channel_items", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         std::vector<vp::ItemDef> items;
         c.out(d.channel_items(c.integer(), items));
         out_items(c, items);
       }},
      {"class_exists", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         const std::string source = c.text();
         const int code = c.integer();
         // SUBCLASS may be left out. The test looks at the next input before reading it, and a
         // missing one is passed as an empty text.
         const std::string sub = c.next_is_text() ? c.text() : std::string();
         c.out(d.class_exists(source, code, sub));
       }},
      {"items", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         std::vector<vp::ItemDef> items;
         c.out(d.items(layer(c), items));
         out_items(c, items);
       }},
      {"feature_shape", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         const vp::LayerRecord& l = layer(c);
         vp::ShapeRef s;
         c.out(d.feature_shape(l, c.integer(), s));
         out_shape(c, s);
       }},
      {"near_point", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         const int ch = c.integer();
         const double x = c.num(), y = c.num(), dist = c.num();
         int feature = 0;
         c.out(d.near_point(ch, x, y, dist, feature));
         c.out(feature);
       }},
      {"first", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         int feature = 0;
         c.out(d.first(c.integer(), feature));
         c.out(feature);
       }},
      {"first_for_update", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         int feature = 0;
         c.out(d.first_for_update(c.integer(), feature));
         c.out(feature);
       }},
      {"next", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         int feature = 0;
         c.out(d.next(c.integer(), feature));
         c.out(feature);
       }},
      {"get_item", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         const int ch = c.integer();
         vp::ItemValue v;
         c.out(d.get_item(ch, c.text(), v));
         out_value(c, v);
       }},
      {"put_item", [](Call& c) {
         vp::SourceDriver& d = driver(c);
         const int ch = c.integer();
         const std::string item = c.text();
         const double v = c.num();
         c.out(d.put_item(ch, item, v, c.text()));
       }},
      // server_name KIND: the connected dataset's name
      {"server_name", [](Call& c) {
         // For kinds 2 and 4 the line ends after the status, with no name. The entries below that
         // have a further output print it for every kind, at its initial value when nothing was
         // called.
         if (!database_kind(c)) return c.out(kNoOperation);
         std::string name;
         c.out(vp::kivrasrc_dataset_name(name));
         c.out_text(name);
       }},
      // load_mode KIND LAYER: mode 1 normal, 2 load-only
      {"load_mode", [](Call& c) {
         // The kind is kept in db and the layer is read for every kind, so the inputs are used up
         // alike and an unknown layer is an error for kinds 2 and 4 as well.
         const bool db = database_kind(c);
         const vp::LayerRecord& l = layer(c);
         int mode = 0;
         // The function is called only for kind 1. For 2 and 4 the status is -10 and the mode
         // stays 0.
         c.out(db ? vp::kivrasrc_get_access(l, mode) : kNoOperation);
         c.out(mode);
       }},
      // write_selection KIND LAYER FILE;  delete_selection KIND FILE;
      // read_selection KIND FILE POSITION;  count_selection KIND FILE
      {"write_selection", [](Call& c) {
         const bool db = database_kind(c);
         vp::LayerRecord& l = layer(c);
         const std::string file = c.text();
         c.out(db ? vp::kivrasrc_save_log(l, file) : kNoOperation);
       }},
      {"delete_selection", [](Call& c) {
         const bool db = database_kind(c);
         const std::string file = c.text();
         c.out(db ? vp::kivrasrc_delete_log(file) : kNoOperation);
       }},
      {"read_selection", [](Call& c) {
         const bool db = database_kind(c);
         const std::string file = c.text();
         const int at = c.integer();
         int feature = 0;
         c.out(db ? vp::kivrasrc_log_fid(file, at, feature) : kNoOperation);
         c.out(feature);
       }},
      {"count_selection", [](Call& c) {
         const bool db = database_kind(c);
         const std::string file = c.text();
         int count = 0;
         c.out(db ? vp::kivrasrc_log_count(file, count) : kNoOperation);
         c.out(count);
       }},
  };
  // clang-format on
}

// The coverage source, the shape-file source and the shape-file selection.
Table coverage_and_shape_entries() {
  // clang-format off
  return {
      {"covsrc_init", [](Call& c) { c.out(vp::covsrc_init()); }},
      {"covsrc_term", [](Call& c) { c.out(vp::covsrc_term()); }},
      {"covsrc_exists", [](Call& c) { c.out(vp::covsrc_exists(c.text())); }},
      // covsrc_class_exists PATH CODE "SUBCLASS"
      {"covsrc_class_exists", [](Call& c) {
         const std::string path = c.text();
         const int code = c.integer();
         c.out(vp::covsrc_class_exists(path, code, c.next_is_text() ? c.text() : std::string()));
       }},
      {"covsrc_open", open_of<vp::covsrc_open>},
      // covsrc_open_name PATH CLASS: the channel
      {"covsrc_open_name", [](Call& c) {
         const std::string path = c.text(), cls = c.text();
         int ch = 0;
         c.out(vp::covsrc_open_name(path, cls, ch));
         c.out(ch);
       }},
      {"covsrc_close", [](Call& c) { c.out(vp::covsrc_close(c.integer())); }},
      {"covsrc_channel_items", channel_items_of<vp::covsrc_channel_items>},
      {"covsrc_item_type", [](Call& c) {
         const int ch = c.integer();
         c.out(vp::covsrc_item_type(ch, c.text()));
       }},
      {"covsrc_window", window_of<vp::covsrc_window>},
      {"covsrc_near_point", near_of<vp::covsrc_near_point>},
      {"covsrc_first", feature_of<vp::covsrc_first>},
      {"covsrc_first_for_update", feature_of<vp::covsrc_first_for_update>},
      {"covsrc_next", feature_of<vp::covsrc_next>},
      {"covsrc_shape", shape_of<vp::covsrc_shape>},
      {"covsrc_get_item", get_of<vp::covsrc_get_item>},
      {"covsrc_put_item", put_of<vp::covsrc_put_item>},
      {"covsrc_feature_shape", feature_shape_of<vp::covsrc_feature_shape>},
      {"covsrc_extent", extent_of<vp::covsrc_extent>},
      {"covsrc_items", layer_items_of<vp::covsrc_items>},
      {"covsrc_list_items", [](Call& c) {
         const std::string path = c.text();
         c.out(vp::covsrc_list_items(path, c.text()));
       }},
      {"covsrc_describe", describe_of<vp::covsrc_describe>},

      // ---- the shape-file source ----
      {"shpsrc_init", [](Call& c) { c.out(vp::shpsrc_init()); }},
      {"shpsrc_term", [](Call& c) { c.out(vp::shpsrc_term()); }},
      {"shpsrc_exists", [](Call& c) { c.out(vp::shpsrc_exists(c.text())); }},
      {"shpsrc_class_exists", [](Call& c) {
         const std::string file = c.text();
         c.out(vp::shpsrc_class_exists(file, c.integer()));
       }},
      {"shpsrc_layer_items", layer_items_of<vp::shpsrc_layer_items>},
      {"shpsrc_items", [](Call& c) {
         std::vector<vp::ItemDef> items;
         c.out(vp::shpsrc_items(c.text(), items));
         out_items(c, items);
       }},
      {"shpsrc_list_items", [](Call& c) { c.out(vp::shpsrc_list_items(c.text())); }},
      {"shpsrc_describe", describe_of<vp::shpsrc_describe>},
      {"shpsrc_open", open_of<vp::shpsrc_open>},
      {"shpsrc_open_name", [](Call& c) {
         int ch = 0;
         c.out(vp::shpsrc_open_name(c.text(), ch));
         c.out(ch);
       }},
      {"shpsrc_close", [](Call& c) { c.out(vp::shpsrc_close(c.integer())); }},
      {"shpsrc_channel_items", channel_items_of<vp::shpsrc_channel_items>},
      {"shpsrc_item_exists", [](Call& c) {
         const int ch = c.integer();
         c.out(vp::shpsrc_item_exists(ch, c.text()));
       }},
      {"shpsrc_window", window_of<vp::shpsrc_window>},
      {"shpsrc_near_point", near_of<vp::shpsrc_near_point>},
      {"shpsrc_first", feature_of<vp::shpsrc_first>},
      {"shpsrc_first_for_update", feature_of<vp::shpsrc_first_for_update>},
      {"shpsrc_next", feature_of<vp::shpsrc_next>},
      {"shpsrc_shape", shape_of<vp::shpsrc_shape>},
      {"shpsrc_get_item", get_of<vp::shpsrc_get_item>},
      {"shpsrc_put_item", put_of<vp::shpsrc_put_item>},
      {"shpsrc_feature_shape", feature_shape_of<vp::shpsrc_feature_shape>},
      {"shpsrc_extent", extent_of<vp::shpsrc_extent>},
      {"shpsrc_relate_test", two_ints<vp::shpsrc_relate_test>},
      // The shape-file output: shpsrc_load_open LAYER WITH-ATTRIBUTES, ...
      {"shpsrc_load_open", [](Call& c) {
         // The output opened here is kept by the source from line to line: shpsrc_load_close takes
         // no argument, and the load routines between them name no output. A script therefore
         // opens first, then loads, and closes last.
         const vp::LayerRecord& l = layer(c);
         c.out(vp::shpsrc_load_open(l, c.integer()));
       }},
      {"shpsrc_load_close", [](Call& c) { c.out(vp::shpsrc_load_close()); }},
      {"shpsrc_load_columns", columns_load<vp::shpsrc_load_columns>},
      {"shpsrc_load_attributes", two_ints<vp::shpsrc_load_attributes>},
      {"shpsrc_load_point", record_load<vp::shpsrc_load_point>},
      {"shpsrc_load_line", record_load<vp::shpsrc_load_line>},
      {"shpsrc_load_polygon", three_load<vp::shpsrc_load_polygon>},
      {"shpsrc_load_shape", [](Call& c) {
         // The points come from the line itself, not from a channel and a record number. The
         // record is lent to the load for this one call.
         const auto rec = arc_record(c);
         int st = 0;
         c.out(vp::shpsrc_load_shape(rec.get(), st));
         c.out(st);
       }},
      {"shpsrc_load_ring_list", three_load<vp::shpsrc_load_ring_list>},
      {"shpsrc_load_node", three_load<vp::shpsrc_load_node>},
      {"shpsrc_load_tic", record_load<vp::shpsrc_load_tic>},

      // ---- the shape-file selection and its fixed-width entries ----
      {"SHPINI", [](Call& c) { vp::SHPINI(); c.out(0); }},
      {"SHPEND", [](Call& c) { vp::SHPEND(); c.out(0); }},
      {"SHPTIN", [](Call& c) { vp::SHPTIN(); c.out(0); }},
      {"SHPEXI", [](Call& c) { int st = 0; vp::SHPEXI(c.text(), st); c.out(st); }},
      {"SHPIDF", shpidf},
      {"SHPOPN", [](Call& c) {
         // SHPOPN returns nothing and sets its status through the last argument. It is printed
         // first, so the line has the form of those whose function returns the status.
         int ch = 0, st = 0;
         vp::SHPOPN(c.text(), ch, st);
         c.out(st);
         c.out(ch);
       }},
      {"SHPCLS", [](Call& c) { int st = 0; vp::SHPCLS(c.integer(), st); c.out(st); }},
      {"SHPITX", [](Call& c) {
         const int ch = c.integer();
         int st = 0;
         vp::SHPITX(ch, c.text(), st);
         c.out(st);
       }},
      {"SHPFST", [](Call& c) { int rec = 0, st = 0; vp::SHPFST(c.integer(), rec, st); c.out(st); c.out(rec); }},
      {"SHPNXT", [](Call& c) { int rec = 0, st = 0; vp::SHPNXT(c.integer(), rec, st); c.out(st); c.out(rec); }},
      // SHPGET CHANNEL ITEM: status type number "text" count
      {"SHPGET", [](Call& c) {
         const int ch = c.integer();
         const std::string item = c.text();
         // The text goes into a buffer of 1024 blanks lent to SHPGET as a view; the Out must stay
         // in scope until str() has read it. Number, text and count are all printed, whatever type
         // says.
         Out text(1024);
         int type = 0, count = 0, st = 0;
         double number = 0;
         vp::SHPGET(ch, item, type, number, text.f(), count, st);
         c.out(st);
         c.out(type);
         c.out(number);
         c.out_text(text.str());
         c.out(count);
       }},
      {"SHPREL", [](Call& c) {
         const int a = c.integer(), b = c.integer();
         int r = 0;
         vp::SHPREL(a, b, r);
         c.out(r);
       }},
      {"SHPDSC", [](Call& c) {
         Out text(1024);
         int st = 0;
         vp::SHPDSC(c.text(), text.f(), st);
         c.out(st);
         c.out_text(text.str());
       }},
      // SHPSEL FILE CALLER "EXPRESSION": status [passing records]
      {"SHPSEL", [](Call& c) {
         const std::string file = c.text();
         const int caller = c.integer();
         const std::string expr = c.text();
         vp::FeatureBits bits;
         int st = 0;
         vp::SHPSEL(file, caller, expr, bits, st);
         c.out(st);
         std::vector<int> passing;
         // Record numbers start at 1, and a result of 0 or less ends the loop. Searching on from n
         // + 1 keeps a record from being found again: with 2 and 5 set, next(1) gives 2, next(3)
         // gives 5 and next(6) ends it, printing [2 5].
         for (int n = bits.next(1); n > 0; n = bits.next(n + 1)) passing.push_back(n);
         c.out_array(passing);
       }},
      // SHPCMP CHANNEL "EXPRESSION": status type (the elements kept for
      // MERSEL, SHPEVL and SHPFRE)
      {"SHPCMP", [](Call& c) {
         const int ch = c.integer();
         int type = 0, st = 0;
         // Cleared first, so that no elements of a longer earlier expression remain behind those
         // of the new one; out_elements, for one, reads the list up to the first kind 0.
         elements() = {};
         vp::SHPCMP(ch, c.text(), elements(), type, st);
         c.out(st);
         c.out(type);
       }},
      {"MERSEL", [](Call& c) {
         const int ch = c.integer(), caller = c.integer();
         int r = 0;
         vp::MERSEL(ch, caller, elements(), r);
         c.out(r);
       }},
      {"SHPEVL", [](Call& c) {
         double value = 0;
         int st = 0;
         vp::SHPEVL(c.integer(), elements(), value, st);
         c.out(st);
         c.out(value);
       }},
      {"SHPFRE", [](Call& c) { vp::SHPFRE(elements()); c.out(0); }},
  };
  // clang-format on
}

// The database source.
Table database_entries() {
  // clang-format off
  return {
      {"kivrasrc_connect", [](Call& c) {
         // Only the status is printed. No handle is given back: the other kivrasrc_* routines take
         // no connection, so they work on the one held by the source.
         const std::string server = c.text(), instance = c.text(), user = c.text(), password = c.text();
         c.out(vp::kivrasrc_connect(server, instance, user, password));
       }},
      {"kivrasrc_disconnect", [](Call& c) { c.out(vp::kivrasrc_disconnect(c.next_is_text() ? c.text() : "")); }},
      {"kivrasrc_dataset_name", [](Call& c) {
         std::string name;
         c.out(vp::kivrasrc_dataset_name(name));
         c.out_text(name);
       }},
      {"kivrasrc_layer_exists", [](Call& c) { c.out(vp::kivrasrc_layer_exists(c.text())); }},
      {"kivrasrc_layer_has_class", [](Call& c) {
         const std::string l = c.text();
         c.out(vp::kivrasrc_layer_has_class(l, c.integer()));
       }},
      {"kivrasrc_list_layers", [](Call& c) {
         std::vector<std::string> list;
         c.out(vp::kivrasrc_list_layers(c.text(), list));
         std::string t;
         for (const std::string& n : list) t += (t.empty() ? "" : ",") + n;
         c.out_text(t);
       }},
      {"kivrasrc_describe_layer", [](Call& c) {
         const std::string dataset = c.text(), l = c.text();
         std::string text;
         c.out(vp::kivrasrc_describe_layer(dataset, l, text));
         c.out_text(text);
       }},
      {"kivrasrc_report_layers", [](Call& c) { c.out(vp::kivrasrc_report_layers(c.text())); }},
      {"kivrasrc_report_columns", [](Call& c) { c.out(vp::kivrasrc_report_columns(c.text())); }},
      {"kivrasrc_items", layer_items_of<vp::kivrasrc_items>},
      {"kivrasrc_get_access", [](Call& c) {
         int mode = 0;
         c.out(vp::kivrasrc_get_access(layer(c), mode));
         c.out(mode);
       }},
      {"kivrasrc_set_access", [](Call& c) {
         const vp::LayerRecord& l = layer(c);
         c.out(vp::kivrasrc_set_access(l, c.integer()));
       }},
      // kivrasrc_lock LAYER KIND XMIN YMIN XMAX YMAX SET
      {"kivrasrc_lock", [](Call& c) {
         const vp::LayerRecord& l = layer(c);
         const int kind = c.integer();
         const std::vector<double> b = c.numbers(4);
         const double box[4] = {b[0], b[1], b[2], b[3]};
         c.out(vp::kivrasrc_lock(l, kind, box, c.integer()));
       }},
      {"kivrasrc_release_log", [](Call& c) {
         const vp::LayerRecord& l = layer(c);
         c.out(vp::kivrasrc_release_log(l, c.text()));
       }},
      {"kivrasrc_log_fid", [](Call& c) {
         const std::string log = c.text();
         int feature = 0;
         c.out(vp::kivrasrc_log_fid(log, c.integer(), feature));
         c.out(feature);
       }},
      {"kivrasrc_log_count", [](Call& c) {
         int count = 0;
         c.out(vp::kivrasrc_log_count(c.text(), count));
         c.out(count);
       }},
      {"kivrasrc_drop_layer", [](Call& c) {
         const std::string dataset = c.text();
         c.out(vp::kivrasrc_drop_layer(dataset, c.text()));
       }},
      {"kivrasrc_open", [](Call& c) {
         vp::LayerRecord& l = layer(c);
         const std::vector<std::string> items = names(c.text());
         int ch = 0;
         c.out(vp::kivrasrc_open(l, items, ch));
         c.out(ch);
       }},
      {"kivrasrc_close", [](Call& c) { c.out(vp::kivrasrc_close(c.integer())); }},
      {"kivrasrc_channel_items", channel_items_of<vp::kivrasrc_channel_items>},
      {"kivrasrc_set_window", window_of<vp::kivrasrc_set_window>},
      {"kivrasrc_first", feature_of<vp::kivrasrc_first>},
      {"kivrasrc_first_for_update", feature_of<vp::kivrasrc_first_for_update>},
      {"kivrasrc_first_near", near_of<vp::kivrasrc_first_near>},
      {"kivrasrc_next", feature_of<vp::kivrasrc_next>},
      {"kivrasrc_get_shape", shape_of<vp::kivrasrc_get_shape>},
      {"kivrasrc_get_item", get_of<vp::kivrasrc_get_item>},
      {"kivrasrc_put_item", put_of<vp::kivrasrc_put_item>},
      {"kivrasrc_delete_selected", [](Call& c) { c.out(vp::kivrasrc_delete_selected(layer(c))); }},
      {"kivrasrc_delete_feature", [](Call& c) {
         const vp::LayerRecord& l = layer(c);
         c.out(vp::kivrasrc_delete_feature(l, c.integer()));
       }},
      {"kivrasrc_feature_shape", feature_shape_of<vp::kivrasrc_feature_shape>},
      {"kivrasrc_extent", extent_of<vp::kivrasrc_extent>},
      {"kivrasrc_save_log", [](Call& c) {
         vp::LayerRecord& l = layer(c);
         c.out(vp::kivrasrc_save_log(l, c.text()));
       }},
      {"kivrasrc_delete_log", [](Call& c) { c.out(vp::kivrasrc_delete_log(c.text())); }},
      {"kivrasrc_is_reserved", [](Call& c) { c.out(vp::kivrasrc_is_reserved(c.text())); }},
      {"kivrasrc_report_error", [](Call& c) {
         // kivrasrc_report_error returns nothing, so the code itself is printed back to give the
         // line an output.
         const int code = c.integer();
         vp::kivrasrc_report_error(code);
         c.out(code);
       }},
      {"kivrasrc_type_names", [](Call& c) {
         vp::kivrasrc_type_names();
         std::string t;
         for (const std::string& n : vp::kivrasrc_type_name_table()) t += (t.empty() ? "" : ",") + n;
         c.out_text(t);
       }},
      // The loads into a database layer.
      {"kivrasrc_load_begin", [](Call& c) {
         // Begins the load that the kivrasrc_load_* lines after it add to; most of what they need
         // is on their own lines, but none names the layer again, and kivrasrc_load_end takes no
         // argument. kivrasrc_count_insert further down throws when no load is begun.
         const vp::LayerRecord& l = layer(c);
         c.out(vp::kivrasrc_load_begin(l, c.integer()));
       }},
      {"kivrasrc_load_end", [](Call& c) { c.out(vp::kivrasrc_load_end()); }},
      {"kivrasrc_load_map_items", columns_load<vp::kivrasrc_load_map_items>},
      {"kivrasrc_load_record", two_ints<vp::kivrasrc_load_record>},
      {"kivrasrc_load_label", record_load<vp::kivrasrc_load_label>},
      {"kivrasrc_load_arc", record_load<vp::kivrasrc_load_arc>},
      {"kivrasrc_load_line", [](Call& c) {
         const auto rec = arc_record(c);
         int feature = 0;
         c.out(vp::kivrasrc_load_line(rec.get(), feature));
         c.out(feature);
       }},
      {"kivrasrc_load_polygon", three_load<vp::kivrasrc_load_polygon>},
      {"kivrasrc_load_tic", record_load<vp::kivrasrc_load_tic>},
      {"kivrasrc_load_node", three_load<vp::kivrasrc_load_node>},
      {"kivrasrc_load_region", three_load<vp::kivrasrc_load_region>},
      {"kivrasrc_load_annotation", record_load<vp::kivrasrc_load_annotation>},
      {"kivrasrc_annotation_begin", [](Call& c) {
         // The layer is given only here; kivrasrc_put_annotation and kivrasrc_annotation_end name
         // none and rely on what was begun.
         const vp::LayerRecord& l = layer(c);
         c.out(vp::kivrasrc_annotation_begin(l, c.text()));
       }},
      {"kivrasrc_annotation_end", [](Call& c) { c.out(vp::kivrasrc_annotation_end()); }},
      // kivrasrc_put_annotation [WORDS]: the record's words as given
      {"kivrasrc_put_annotation", [](Call& c) {
         const std::vector<std::int32_t> words = c.ints();
         int feature = 0;
         c.out(vp::kivrasrc_put_annotation(words.data(), static_cast<int>(words.size()), feature));
         c.out(feature);
       }},
      // kivrasrc_create_layer DATASET LAYER COVERAGE CLASS GRID KEYWORD COUNT "OLD,..." "NEW,..."
      {"kivrasrc_create_layer", [](Call& c) {
         // The nine inputs are read by separate declarations because the call below would not fix
         // the order of its reads. COUNT is taken from the line and not worked out from the name
         // lists, so a script can give one that differs from their lengths.
         const std::string dataset = c.text(), l = c.text(), cov = c.text(), cls = c.text();
         const double grid = c.num();
         const std::string keyword = c.text();
         const int count = c.integer();
         const std::vector<std::string> o = names(c.text()), n = names(c.text());
         c.out(vp::kivrasrc_create_layer(dataset, l, cov, cls, grid, keyword, count, o, n));
       }},
      // kivrasrc_column_definitions TABLE ROOM "OLD,..." "NEW,...": status and
      // the column definitions of the MERO table's items
      {"kivrasrc_column_definitions", [](Call& c) {
         // ROOM stands second on the line but goes to the function after the two lists, so the
         // order of these reads is not that of the arguments.
         const int table = c.integer(), room = c.integer();
         const std::vector<std::string> o = names(c.text()), n = names(c.text());
         std::string text;
         c.out(vp::kivrasrc_column_definitions(table, o, n, room, text));
         c.out_text(text);
       }},
  };
  // clang-format on
}

// The gap code.
Table gap_entries() {
  // clang-format off
  return {
      // GAPLYR INDEX BAND YSEP ANGLE YOFF PEN: status rotated-xmin
      {"GAPLYR", [](Call& c) {
         const int index = c.integer();
         const double band = c.num(), ysep = c.num(), angle = c.num(), yoff = c.num();
         const float pen = c.real();
         double xmin = 0;
         int st = 0;
         vp::GAPLYR(index, band, ysep, angle, yoff, pen, xmin, st);
         c.out(st);
         c.out(xmin);
       }},
      // GAPNXT INDEX, GAPMRG INDEX: status x1 x2 y
      {"GAPNXT", [](Call& c) {
         // The three numbers are printed after the status in any case and are 0 if GAPNXT sets
         // nothing, so a script must look at the status first.
         double x1 = 0, x2 = 0, y = 0;
         int st = 0;
         vp::GAPNXT(c.integer(), x1, x2, y, st);
         c.out(st);
         c.out(x1);
         c.out(x2);
         c.out(y);
       }},
      {"GAPMRG", [](Call& c) {
         double x1 = 0, x2 = 0, y = 0;
         int st = 0;
         vp::GAPMRG(c.integer(), x1, x2, y, st);
         c.out(st);
         c.out(x1);
         c.out(x2);
         c.out(y);
       }},
      {"GAPLAB", [](Call& c) {
         double p[2] = {};
         int st = 0;
         vp::GAPLAB(c.integer(), p, st);
         c.out(st);
         c.out(p[0]);
         c.out(p[1]);
       }},
      // GAPBOX INDEX WIDTH HEIGHT SPACING: status [x1 x2 y1 y2]
      {"GAPBOX", [](Call& c) {
         const int index = c.integer();
         const double w = c.num(), h = c.num(), s = c.num();
         // The result has both x values first, unlike the XMIN YMIN XMAX YMAX of the boxes read
         // elsewhere, so it cannot be given to GAPCLP as it stands.
         double box[4] = {};
         int st = 0;
         vp::GAPBOX(index, w, h, s, box, st);
         c.out(st);
         c.out_array(std::vector<double>(box, box + 4));
       }},
      // GAPLBD INDEX LINE TOP YSEP BAND SUBCOUNT SUBSTEP COS SIN: status count
      {"GAPLBD", [](Call& c) {
         // SUBCOUNT is an integer between doubles, which splits the reads into several
         // declarations; their order is the order of the line and must stay so.
         const int index = c.integer();
         const double line = c.num(), top = c.num(), ysep = c.num(), band = c.num();
         const int sub = c.integer();
         const double step = c.num(), cs = c.num(), sn = c.num();
         int count = 0, st = 0;
         vp::GAPLBD(index, line, top, ysep, band, sub, step, cs, sn, count, st);
         c.out(st);
         c.out(count);
       }},
      // GAPCOV ARCS PALS POLYGON BAND YSEP ANGLE YOFF PEN: status rotated-xmin
      {"GAPCOV", [](Call& c) {
         const int arcs = c.integer(), pals = c.integer(), polygon = c.integer();
         const double band = c.num(), ysep = c.num(), angle = c.num(), yoff = c.num();
         const float pen = c.real();
         double xmin = 0;
         int st = 0;
         vp::GAPCOV(arcs, pals, polygon, band, ysep, angle, yoff, pen, xmin, st);
         c.out(st);
         c.out(xmin);
       }},
      // GAPBLD ARCS PALS LINE TOP YSEP BAND SUBCOUNT SUBSTEP COS SIN: status count
      {"GAPBLD", [](Call& c) {
         const int arcs = c.integer(), pals = c.integer();
         const double line = c.num(), top = c.num(), ysep = c.num(), band = c.num();
         const int sub = c.integer();
         const double step = c.num(), cs = c.num(), sn = c.num();
         int count = 0, st = 0;
         vp::GAPBLD(arcs, pals, line, top, ysep, band, sub, step, cs, sn, count, st);
         c.out(st);
         c.out(count);
       }},
      // GAPCLP [XMIN YMIN XMAX YMAX] [X Y ...] INSIDE: inside parts [ends]
      // [sides] [border points]
      {"GAPCLP", [](Call& c) {
         const std::vector<double> w = c.numbers(4);
         const double window[4] = {w[0], w[1], w[2], w[3]};
         const std::vector<double> pts = c.array();
         if (pts.size() % 2 != 0) throw std::runtime_error("an x without its y");
         // INSIDE is both input and output: GAPCLP gets the value from the line, and the value it
         // leaves is printed first.
         int inside = c.integer();
         const int n = static_cast<int>(pts.size() / 2);
         // Each edge crosses the window at most twice.
         const std::size_t room = 2 * static_cast<std::size_t>(n) + 2;
         // GAPCLP writes into arrays the caller provides, so they are sized for the worst case
         // before the call. With 4 points room is 10: ends and sides hold 10 entries each and
         // border 20 numbers, two per border point. The extra 2 leaves usable arrays when there
         // are no points.
         std::vector<int> ends(room), sides(room);
         std::vector<double> border(2 * room);
         int parts = 0, border_count = 0;
         vp::GAPCLP(window, pts.data(), n, inside, parts, ends.data(), sides.data(), border.data(), border_count);
         c.out(inside);
         c.out(parts);
         // parts counts the ends, border_count the sides and border points. With parts 1 and
         // border_count 2 the line shows one end, two sides and four border numbers; the clamp
         // keeps a count outside 0 to room from growing the arrays or wrapping round.
         ends.resize(static_cast<std::size_t>(std::clamp(parts, 0, static_cast<int>(room))));
         sides.resize(static_cast<std::size_t>(std::clamp(border_count, 0, static_cast<int>(room))));
         // Uses the size of sides after its own cut, so this must stay below the line that resizes
         // sides.
         border.resize(2 * sides.size());
         c.out_array(ends);
         c.out_array(sides);
         c.out_array(border);
       }},
      // GAPCRS LINE TOP [X Y ...] YSEP [ENDS] SUBCOUNT SUBSTEP POSITION:
      // status position (the crossings appended to the crossing array)
      {"GAPCRS", [](Call& c) {
         const double line = c.num(), top = c.num();
         const std::vector<double> pts = c.array();
         if (pts.size() % 2 != 0) throw std::runtime_error("an x without its y");
         const double ysep = c.num();
         const std::vector<std::int32_t> ends = c.ints();
         const int sub = c.integer();
         const double step = c.num();
         // POSITION goes both ways: GAPCRS gets the given value, and the one it leaves is printed
         // and can be given to the next GAPCRS line.
         int position = c.integer(), st = 0;
         // GAPCRS wants a pointer to int while ints() gives std::int32_t, so the values are copied
         // into a vector of the type needed, whatever int32_t is on the platform.
         const std::vector<int> e(ends.begin(), ends.end());
         vp::GAPCRS(line, top, pts.data(), static_cast<int>(pts.size() / 2), ysep, static_cast<int>(e.size()),
                    e.data(), sub, step, position, st);
         c.out(st);
         c.out(position);
       }},
      {"SRTGAP", [](Call& c) { vp::SRTGAP(c.integer()); c.out(0); }},
      // ROTBX [XMIN YMIN XMAX YMAX] COS SIN: [rotated box]
      {"ROTBX", [](Call& c) {
         const std::vector<double> b = c.numbers(4);
         const double box[4] = {b[0], b[1], b[2], b[3]};
         const double cs = c.num(), sn = c.num();
         double r[4] = {};
         vp::ROTBX(box, r, cs, sn);
         c.out_array(std::vector<double>(r, r + 4));
       }},
      {"GAPNDG", [](Call& c) {
         const double v = c.num();
         c.out(vp::GAPNDG(v, c.integer()));
       }},
      // GAPXVT LOW HIGH [PX PY] [QX QY] LINE: found [x y] (and GAPXHZ)
      {"GAPXVT", [](Call& c) {
         const double low = c.num(), high = c.num();
         const std::vector<double> p = c.numbers(2), q = c.numbers(2);
         const double line = c.num();
         // Zeroed, so [0 0] is printed when GAPXVT writes no point; only found tells that from a
         // crossing at the origin.
         double out[2] = {};
         int found = 0;
         vp::GAPXVT(low, high, p.data(), q.data(), line, out, found);
         c.out(found);
         c.out_array(std::vector<double>(out, out + 2));
       }},
      {"GAPXHZ", [](Call& c) {
         const double low = c.num(), high = c.num();
         const std::vector<double> p = c.numbers(2), q = c.numbers(2);
         const double line = c.num();
         double out[2] = {};
         int found = 0;
         vp::GAPXHZ(low, high, p.data(), q.data(), line, out, found);
         c.out(found);
         c.out_array(std::vector<double>(out, out + 2));
       }},
      {"GAPTGL", [](Call& c) {
         // Both numbers are input and output: GAPTGL works on them in place, and the values it
         // leaves are printed.
         int inside = c.integer(), parts = c.integer();
         vp::GAPTGL(inside, parts);
         c.out(inside);
         c.out(parts);
       }},
      {"GAPREV", [](Call& c) {
         // Not const as in the other entries: GAPREV works on these points in place, and the same
         // array is printed afterwards. The odd-length check keeps the pair count, size / 2,
         // exact.
         std::vector<double> pts = c.array();
         if (pts.size() % 2 != 0) throw std::runtime_error("an x without its y");
         vp::GAPREV(pts.data(), static_cast<int>(pts.size() / 2));
         c.out_array(pts);
       }},
      {"GAPDST", [](Call& c) {
         const std::vector<double> a = c.numbers(2), b = c.numbers(2);
         c.out(vp::GAPDST(a.data(), b.data()));
       }},
      {"GAPPOL", [](Call& c) { c.out(vp::GAPPOL()); }},
      {"GAPCLR", [](Call& c) { vp::GAPCLR(); c.out(0); }},
  };
  // clang-format on
}

// The steps of a selection expression. Element lists are [KIND VALUE ...]
// pairs, kept (as SHPCMP keeps its list) for the steps after.
// An operand names a slot of the shared tables: 1000 numbers, 100 texts,
// 99 items, 100 lists (negative for text lists).
vp::Element checked_element(int kind, int value) {
  // Checks slot numbers typed in a script before the expression code uses them as table positions.
  // Kinds 4 to 7 have a range of values; the other kinds from -2 to 9 take any value. So (7, -3)
  // and (4, 1000) pass, while (7, 0), (6, 100) and (10, 1) throw.
  const bool bad = (kind == 4 && (value < 1 || value > 1000)) || (kind == 5 && (value < 1 || value > 100)) ||
                   (kind == 6 && (value < 1 || value > 99)) ||
                   (kind == 7 && (value == 0 || value < -100 || value > 100)) || kind > 9 || kind < -2;
  if (bad) throw std::runtime_error("an element outside the tables");
  return {kind, value};
}
// Replaces the kept list by the pairs on the line. They must be fewer than kMaxElements, so at
// least one cleared element is left behind the last, and its kind 0 marks the end. [4 1 5 2] fills
// elements 0 and 1.
void set_elements(Call& c) {
  const std::vector<std::int32_t> v = c.ints();
  if (v.size() % 2 != 0 || v.size() / 2 >= vp::kMaxElements)
    throw std::runtime_error("pairs of kind and value, fewer than 80, were expected");
  // Cleared only after the length has been checked, so a line with an odd number of values leaves
  // the old list alone. A bad pair found in the loop does not: the list then holds the pairs
  // before it.
  elements() = {};
  for (std::size_t i = 0; i < v.size() / 2; ++i) elements()[i] = checked_element(v[2 * i], v[2 * i + 1]);
}
void out_elements(Call& c) {
  std::vector<std::int32_t> v;
  for (const vp::Element& e : elements()) {
    // The first kind 0 ends the list; what lies behind it is unused room and is not printed.
    if (e.kind == 0) break;
    v.push_back(e.kind);
    v.push_back(e.value);
  }
  c.out_array(v);
}
// e must stay a reference. The callers write out_element(c, f(..., e), e), where f fills e while
// the arguments are evaluated; a copy could be taken before that and print old values.
void out_element(Call& c, int status, const vp::Element& e) {
  c.out(status);
  c.out(e.kind);
  c.out(e.value);
}

// Lets a script run the steps of an expression singly, from token to postfix list to type. SHPPFX
// and SHPTYP load their pairs with set_elements and so replace the list that SHPCMP kept.
Table expression_step_entries() {
  // clang-format off
  return {
      // SHPGTK "TEXT" POSITION: RESULT "TOKEN" POSITION (from 0)
      {"SHPGTK", [](Call& c) {
         const std::string text = c.text();
         // POSITION is input and output: SHPGTK gets it by reference and the value it leaves is
         // printed, so a script can walk a text by giving it back on the next line. A negative one
         // is refused before SHPGTK is called.
         int position = c.integer();
         if (position < 0) throw std::runtime_error("a position from 0 was expected");
         std::string token;
         c.out(vp::SHPGTK(text, position, token));
         c.out_text(token);
         c.out(position);
       }},
      // SHPELM CHANNEL "TOKEN" and SHPITS CHANNEL "NAME": STATUS KIND VALUE
      {"SHPELM", [](Call& c) {
         const int ch = c.integer();
         const std::string token = c.text();
         if (token.empty()) throw std::runtime_error("a token was expected");
         vp::Element e;
         out_element(c, vp::SHPELM(ch, token, e), e);
       }},
      {"SHPITS", [](Call& c) {
         const int ch = c.integer();
         vp::Element e;
         out_element(c, vp::SHPITS(ch, c.text(), e), e);
       }},
      // SHPPFX [KIND VALUE ...]: STATUS [the postfix list]
      {"SHPPFX", [](Call& c) {
         // SHPPFX works on the kept list in place, and out_elements prints it after the status.
         // The postfix list stays kept, so MERSEL or SHPEVL can follow on it.
         set_elements(c);
         c.out(vp::SHPPFX(elements()));
         out_elements(c);
       }},
      // SHPTYP [KIND VALUE ...] (postfix): TYPE
      {"SHPTYP", [](Call& c) {
         // SHPTYP is given the pairs as they stand, so they must already be in the postfix order
         // that SHPPFX prints.
         set_elements(c);
         c.out(vp::SHPTYP(elements()));
       }},
      // SHPNUM, SHPQST, SHPSTR "TEXT": SLOT
      {"SHPNUM", [](Call& c) { c.out(vp::SHPNUM(c.text())); }},
      {"SHPQST", [](Call& c) { c.out(vp::SHPQST(c.text())); }},
      {"SHPSTR", [](Call& c) { c.out(vp::SHPSTR(c.text())); }},
      // SHPLST "{...}": STATUS NUMBER
      {"SHPLST", [](Call& c) {
         int number = 0;
         c.out(vp::SHPLST(c.text(), number));
         c.out(number);
       }},
      // SHPARI OP A B: STATUS RESULT
      {"SHPARI", [](Call& c) {
         const int op = c.integer();
         const double a = c.num(), b = c.num();
         double r = 0;
         c.out(vp::SHPARI(op, a, b, r));
         c.out(r);
       }},
      // SHPINL LIST VALUE | LIST "TEXT": 1 in the list, else 0
      {"SHPINL", [](Call& c) {
         // checked_element is used only for its range check on kind 7: list numbers from -100 to
         // 100 without 0 pass, and the number comes back unchanged.
         const int list = checked_element(7, c.integer()).value;
         // The next input picks the form. A text is sent with the number 0, a number with an empty
         // text, so one of the two arguments is a filler each time.
         if (c.next_is_text()) c.out(vp::SHPINL(list, 0, c.text()));
         else c.out(vp::SHPINL(list, c.num(), ""));
       }},
      // SHPONE CHANNEL KIND VALUE: STATUS VALUE
      {"SHPONE", [](Call& c) {
         const int ch = c.integer();
         const int kind = c.integer(), v = c.integer();
         double value = 0;
         c.out(vp::SHPONE(ch, checked_element(kind, v), value));
         c.out(value);
       }},
  };
  // clang-format on
}

// The shape-file source's own steps.
Table shape_source_step_entries() {
  // clang-format off
  return {
      // shpsrc_item_type "TYPE" WIDTH DECIMALS: the item type code
      {"shpsrc_item_type", [](Call& c) {
         vm::shape::ColumnDef col{};
         // The type is stored as a single char, so a text of any other length, the empty one
         // included, is refused before type[0] is taken.
         const std::string type = c.text();
         if (type.size() != 1) throw std::runtime_error("a one-letter column type was expected");
         col.type = type[0];
         // Clamped before the cast, because a uint8 keeps only the low eight bits: 300 becomes 255
         // here, where the bare cast would give 44.
         col.width = static_cast<std::uint8_t>(std::clamp(c.integer(), 0, 255));
         col.decimals = static_cast<std::uint8_t>(std::clamp(c.integer(), 0, 255));
         c.out(vp::shpsrc_item_type(col));
       }},
      // shpsrc_to_layer_shape TYPE [X Y ...] [PART STARTS]: "WKT" (empty
      // for a type without a shape)
      {"shpsrc_to_layer_shape", [](Call& c) {
         // The shape is put together from the line, so the counts, part starts and bounds that
         // belong to the points are set here and must agree with them.
         vm::shape::Shape s;
         s.type = c.integer();
         s.points = c.array();
         if (s.points.size() % 2 != 0) throw std::runtime_error("an x without its y");
         // Without a PART STARTS list the shape is one part that begins at point 0.
         const std::vector<std::int32_t> parts = c.next_is_array() ? c.ints() : std::vector<std::int32_t>{0};
         s.point_count = static_cast<int>(s.points.size() / 2);
         // Starts are point numbers from 0, not positions in the number list. With five points 0
         // to 4 pass and 5 throws; max(..., 1) lets the default start 0 pass for a shape without
         // points.
         for (std::int32_t p : parts)
           if (p < 0 || p >= std::max(s.point_count, 1)) throw std::runtime_error("a part start outside the points");
         s.part_starts.assign(parts.begin(), parts.end());
         s.part_count = static_cast<int>(parts.size());
         // The bounds start from the first point and widen with each one after it: (3, 4) and (1,
         // 9) give 1, 4, 3, 9. Without points there is no first one, so they keep what Shape gives
         // them.
         if (s.point_count > 0) {
           s.bounds[0] = s.bounds[2] = s.points[0];
           s.bounds[1] = s.bounds[3] = s.points[1];
           for (int i = 1; i < s.point_count; ++i) {
             const double x = s.points[2 * static_cast<std::size_t>(i)], y = s.points[2 * static_cast<std::size_t>(i) + 1];
             s.bounds[0] = std::min(s.bounds[0], x);
             s.bounds[1] = std::min(s.bounds[1], y);
             s.bounds[2] = std::max(s.bounds[2], x);
             s.bounds[3] = std::max(s.bounds[3], y);
           }
         }
         const vp::ShapeRef l = vp::shpsrc_to_layer_shape(s);
         c.out_text(l ? wkt_of_shape(*l) : std::string());
       }},
      // shpsrc_report_error CODE
      {"shpsrc_report_error", [](Call& c) { vp::shpsrc_report_error(c.integer()); }},
      // shpsrc_prepare CHANNEL UPDATE: STATUS
      {"shpsrc_prepare", [](Call& c) {
         const int ch = c.integer();
         c.out(vp::shpsrc_prepare(ch, c.integer() != 0));
       }},
  };
  // clang-format on
}

// The KIVRA source's own steps.
Table kivra_step_entries() {
  namespace kd = vp::kivra_detail;
  // Reads [X Y ...] as whole numbers in client units and pairs them: [1 2 3 4] gives the points
  // (1, 2) and (3, 4). The table's lambdas capture it by value, since they outlive this function.
  const auto points_of = [](Call& c) {
    const std::vector<std::int32_t> v = c.ints();
    if (v.size() % 2 != 0) throw std::runtime_error("an x without its y");
    std::vector<kivra::Point> p;
    for (std::size_t i = 0; i < v.size(); i += 2) p.push_back({v[i], v[i + 1]});
    return p;
  };
  // The reverse of points_of: one flat list, x before y, so a printed list can be given to
  // points_of again.
  const auto out_points = [](Call& c, const std::vector<kivra::Point>& p) {
    std::vector<std::int32_t> v;
    for (const kivra::Point& q : p) v.insert(v.end(), {q.x, q.y});
    c.out_array(v);
  };
  // clang-format off
  return {
      // kivrasrc_box_to_map [XMIN YMIN XMAX YMAX] (client units): [map box]
      {"kivrasrc_box_to_map", [](Call& c) {
         const std::vector<std::int32_t> v = c.ints(4);
         const kivra::Box b{{v[0], v[1]}, {v[2], v[3]}};
         double m[4] = {};
         kd::kivrasrc_box_to_map(b, m);
         c.out_array(std::vector<double>(m, m + 4));
       }},
      // kivrasrc_box_to_client [XMIN YMIN XMAX YMAX] (map units): [client box]
      {"kivrasrc_box_to_client", [](Call& c) {
         const std::vector<double> v = c.numbers(4);
         const double m[4] = {v[0], v[1], v[2], v[3]};
         kivra::Box b;
         kd::kivrasrc_box_to_client(m, b);
         c.out_array(std::vector<std::int32_t>{b.lo.x, b.lo.y, b.hi.x, b.hi.y});
       }},
      // kivrasrc_box_to_client_shape [XMIN YMIN XMAX YMAX] (map units):
      // STATUS ENTITY [X Y ...]
      {"kivrasrc_box_to_client_shape", [out_points](Call& c) {
         const std::vector<double> v = c.numbers(4);
         const double m[4] = {v[0], v[1], v[2], v[3]};
         kivra::Feature f;
         c.out(kd::kivrasrc_box_to_client_shape(m, f));
         c.out(f.entity);
         out_points(c, f.points);
       }},
      // kivrasrc_alloc_values [TYPES] [WIDTHS]: [the value buffers' sizes]
      {"kivrasrc_alloc_values", [](Call& c) {
         const std::vector<std::int32_t> types = c.ints(), widths = c.ints();
         if (types.size() != widths.size() || types.size() > 1000)
           throw std::runtime_error("as many widths as types, at most 1000");
         kivra::ColumnList l;
         for (std::size_t i = 0; i < types.size(); ++i) {
           kivra::Column col;
           col.type = static_cast<std::int16_t>(types[i]);
           // Clamped to the range of an int16 from -1 up: 40000 becomes 32767 and -5 becomes -1.
           // Together with the limit of 1000 columns this bounds what kivrasrc_alloc_values is
           // asked for.
           col.width = static_cast<std::int16_t>(std::clamp(widths[i], -1, 32767));
           l.columns.push_back(col);
         }
         kd::kivrasrc_alloc_values(l);
         std::vector<std::size_t> sizes;
         for (const kivra::Column& col : l.columns) sizes.push_back(col.value.size());
         c.out_array(sizes);
       }},
      // kivrasrc_swap_annotation [BYTES]: [the bytes between the two orders]
      {"kivrasrc_swap_annotation", [](Call& c) {
         std::vector<unsigned char> b;
         // Only the low eight bits of each number are kept, so 256 gives 0 and -1 gives 255.
         for (std::int32_t v : c.ints()) b.push_back(static_cast<unsigned char>(v & 0xff));
         kd::kivrasrc_swap_annotation(b);
         c.out_array(b);
       }},
      // kivrasrc_search_method RELATION: the client's search method
      {"kivrasrc_search_method", [](Call& c) { c.out(vp::kivrasrc_search_method(c.integer())); }},
      // kivrasrc_merge_rings [X Y ...] [RING ENDS]: [X Y ...] joined
      {"kivrasrc_merge_rings", [points_of, out_points](Call& c) {
         // The points are read first, both because they stand first on the line and because each
         // ring end is checked against their number.
         const std::vector<kivra::Point> p = points_of(c);
         std::vector<std::size_t> ends;
         // Ring ends must rise strictly and lie from 1 to the number of points. With 8 points [4
         // 8] passes, while [4 4], [8 4] and [9] throw; an empty list passes as no ends.
         for (std::int32_t e : c.ints()) {
           if (e < 1 || static_cast<std::size_t>(e) > p.size()) throw std::runtime_error("a ring end outside the points");
           if (!ends.empty() && static_cast<std::size_t>(e) <= ends.back())
             throw std::runtime_error("ring ends in rising order");
           ends.push_back(static_cast<std::size_t>(e));
         }
         out_points(c, vp::kivrasrc_merge_rings(p, ends));
       }},
      // kivrasrc_shape_to_layer ENTITY [X Y ...] (client units): "WKT"
      {"kivrasrc_shape_to_layer", [points_of](Call& c) {
         kivra::Feature f;
         f.entity = static_cast<std::int16_t>(c.integer());
         f.points = points_of(c);
         // count repeats the number of points in the vector and must agree with it, as the
         // conversion gets nothing but the feature.
         f.count = static_cast<std::int32_t>(f.points.size());
         const vp::ShapeRef s = vp::kivrasrc_shape_to_layer(f);
         c.out_text(s ? wkt_of_shape(*s) : std::string());
       }},
      // kivrasrc_layer_shape_to_client "WKT": STATUS ENTITY [X Y ...]
      {"kivrasrc_layer_shape_to_client", [out_points](Call& c) {
         const vp::ShapeRef s = shape_of_wkt(c.text());
         if (!s) throw std::runtime_error("a POINT, LINESTRING or POLYGON was expected");
         kivra::Feature f;
         c.out(vp::kivrasrc_layer_shape_to_client(*s, f));
         c.out(f.entity);
         out_points(c, f.points);
       }},
      // kivrasrc_prepare_search CHANNEL UPDATE: STATUS
      {"kivrasrc_prepare_search", [](Call& c) {
         // channel_of gives a pointer, so the preparation acts on the source's channel itself, not
         // on a copy. UPDATE is passed on as a number, where shpsrc_prepare gets a bool.
         kd::Channel* ch = kd::channel_of(c.integer());
         if (!ch) throw std::runtime_error("no such KIVRA channel");
         c.out(kd::kivrasrc_prepare_search(*ch, c.integer()));
       }},
      // kivrasrc_count_insert: STATUS (the load begun with kivrasrc_load_begin)
      {"kivrasrc_count_insert", [](Call& c) {
         // The load is state of the source, not an input. The test comes before it is
         // dereferenced, so the line fails with a message when nothing was begun.
         if (!kd::src.load) throw std::runtime_error("no load begun");
         c.out(kd::kivrasrc_count_insert(*kd::src.load));
       }},
  };
  // clang-format on
}

// Joins the seven groups once, on the first call, and keeps the result for the life of the
// program. The group functions build a new table each time they are called, so lookups should go
// through this one.
const Table& sources() {
  static const Table table =
      gkscript::joined({driver_entries(), coverage_and_shape_entries(), database_entries(), gap_entries(),
                        expression_step_entries(), shape_source_step_entries(), kivra_step_entries()});
  return table;
}

}  // namespace

// Makes the table reachable from outside the unnamed namespace; routine_line searches it last of
// its five.
const gkscript::Table& source_routines() { return sources(); }

}  // namespace vokdev::lyr_script
