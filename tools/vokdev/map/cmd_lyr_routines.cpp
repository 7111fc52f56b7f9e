// "vokdev lyr": the layer manager's routines by their names, one a line,
// their inputs in order as in "gk run" (numbers, "texts", [boxes]); a list
// of item names is one "A,B,..." text and a shape a WKT text. Results and
// outputs are printed after the name.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "lyr_script.hpp"
#include "vplib/layers/lyrlist.hpp"
#include "vplib/layers/manager.hpp"

namespace vokdev::lyr_script {

namespace {

using gkscript::Call;
using gkscript::Table;

// Reads one WKT text and never returns null: a text that shape_of_wkt cannot turn into a shape
// throws, and routine_line then reports the line as failed before the manager is called. Callers
// may therefore pass the result on without testing it.
vp::ShapeRef shape(Call& c) {
  vp::ShapeRef s = shape_of_wkt(c.text());
  if (!s) throw std::runtime_error("a POINT, LINESTRING or POLYGON was expected");
  return s;
}
// A null shape becomes an empty text rather than nothing, so the outputs that follow it keep their
// place on the printed line. The pointer is only read and stays owned by whoever supplied it.
void out_shape(Call& c, const vp::LayerShape* s) { c.out_text(s ? wkt_of_shape(*s) : std::string()); }
// A comma goes before every item but the first, which is told by the text still being empty. Items
// A (type 1, width 4) and B (type 2, width 10) give "A:1:4,B:2:10"; no items give an empty text.
void out_items(Call& c, const std::vector<vp::ItemDef>& items) {
  std::string text;
  for (const vp::ItemDef& i : items)
    text += (text.empty() ? "" : ",") + i.name + ":" + std::to_string(i.type) + ":" + std::to_string(i.width);
  c.out_text(text);
}
// NAME INDEX: a routine that answers with a feature number.
template <class F>
gkscript::Routine feature_of(F f) {
  // f is captured by value, as the Routine outlives this call and sits in the static table. It
  // needs the form int(int, int&): the returned status is printed first, then the feature, which
  // stays 0 when f sets nothing.
  return [f](Call& c) {
    int feature = 0;
    c.out(f(c.integer(), feature));
    c.out(feature);
  };
}

const Table& routines() {
  // clang-format off
  static const Table table{
      {"lyr_init", [](Call& c) { c.out(vp::lyr_init()); }},
      {"lyr_term", [](Call& c) { c.out(vp::lyr_term()); }},
      // lyr_create NAME KIND SOURCE SERVER CLASS
      {"lyr_create", [](Call& c) {
         // The inputs are taken into locals one after the other because C++ does not fix the order
         // in which the arguments of a call are evaluated. Reads placed straight in the lyr_create
         // call could hand KIND or SOURCE the wrong word.
         const std::string name = c.text();
         const int kind = c.integer();
         const std::string source = c.text(), server = c.text(), cls = c.text();
         c.out(vp::lyr_create(name, kind, source, server, cls));
       }},
      {"lyr_find", [](Call& c) { c.out(vp::lyr_find(c.text()) != nullptr ? 1 : 0); }},
      {"lyr_delete", [](Call& c) { c.out(vp::lyr_delete(c.text())); }},
      {"lyr_exists", [](Call& c) {
         // lyr_exists takes a record, not a name, so the lookup comes first and an undefined layer
         // ends the line as an error; the lyr_find routine, by contrast, answers 0 for it.
         const vp::LayerRecord* l = vp::lyr_find(c.text());
         if (!l) throw std::runtime_error("no such layer");
         c.out(vp::lyr_exists(*l));
       }},
      {"lyr_summary", [](Call& c) {
         // Initialised here so that the five outputs are printed with defined values even when
         // lyr_summary returns without filling them.
         int kind = 0, exists = 0;
         std::string source, server, cls;
         c.out(vp::lyr_summary(c.text(), kind, source, server, cls, exists));
         c.out(kind);
         c.out_text(source);
         c.out_text(server);
         c.out_text(cls);
         c.out(exists);
       }},
      {"lyr_all", [](Call& c) {
         std::string text;
         // A null entry adds an empty name: records A, null, B give "A,,B", while a null in front
         // adds nothing, because the text is still empty when the next name arrives.
         for (const vp::LayerRecord* l : vp::lyr_all()) text += (text.empty() ? "" : ",") + (l ? l->name : std::string());
         c.out_text(text);
       }},
      {"lyr_stamp", [](Call& c) { c.out(vp::lyr_stamp()); }},
      {"lyr_set_query", [](Call& c) {
         const std::string name = c.text();
         c.out(vp::lyr_set_query(name, c.text()));
       }},
      {"lyr_get_query", [](Call& c) {
         std::string text;
         c.out(vp::lyr_get_query(c.text(), text));
         c.out_text(text);
       }},
      // lyr_set_search_shape NAME RELATION DISTANCE WKT
      {"lyr_set_search_shape", [](Call& c) {
         const std::string name = c.text();
         const int relation = c.integer();
         const double distance = c.num();
         // The shape is the last input and the only read within this call. A bad WKT throws while
         // the arguments are evaluated, so the layer's search shape is not touched.
         c.out(vp::lyr_set_search_shape(name, relation, distance, shape(c)));
       }},
      // lyr_set_filter_shape NAME RELATION DISTANCE WKT TRUTH
      {"lyr_set_filter_shape", [](Call& c) {
         const std::string name = c.text();
         const int relation = c.integer();
         const double distance = c.num();
         // Unlike in lyr_set_search_shape, another input (TRUTH) follows the WKT, so the shape
         // must be read into a local before c.integer() runs in the call. The reference is then
         // handed over, and s is not used again.
         vp::ShapeRef s = shape(c);
         c.out(vp::lyr_set_filter_shape(name, relation, distance, std::move(s), c.integer()));
       }},
      // lyr_set_search_feature NAME RELATION DISTANCE OTHER FEATURE
      {"lyr_set_search_feature", [](Call& c) {
         const std::string name = c.text();
         const int relation = c.integer();
         const double distance = c.num();
         const std::string other = c.text();
         c.out(vp::lyr_set_search_feature(name, relation, distance, other, c.integer()));
       }},
      // lyr_set_filter_feature NAME RELATION DISTANCE OTHER FEATURE TRUTH
      {"lyr_set_filter_feature", [](Call& c) {
         const std::string name = c.text();
         const int relation = c.integer();
         const double distance = c.num();
         const std::string other = c.text();
         const int feature = c.integer();
         c.out(vp::lyr_set_filter_feature(name, relation, distance, other, feature, c.integer()));
       }},
      {"lyr_get_search", [](Call& c) {
         int relation = 0, feature = 0;
         double distance = 0;
         // Set by lyr_get_search to a shape this routine does not own; it is printed at once and
         // not kept. If it stays null, the shape is printed as an empty text.
         const vp::LayerShape* s = nullptr;
         std::string layer;
         c.out(vp::lyr_get_search(c.text(), relation, distance, s, layer, feature));
         c.out(relation);
         c.out(distance);
         out_shape(c, s);
         c.out_text(layer);
         c.out(feature);
       }},
      {"lyr_get_filter", [](Call& c) {
         int relation = 0, truth = 0, feature = 0;
         double distance = 0;
         const vp::LayerShape* s = nullptr;
         std::string layer;
         // The tail differs from that of lyr_get_search: here truth, feature and layer follow the
         // shape, there layer and feature. A script must not read the two lines alike.
         c.out(vp::lyr_get_filter(c.text(), relation, distance, s, truth, feature, layer));
         c.out(relation);
         c.out(distance);
         out_shape(c, s);
         c.out(truth);
         c.out(feature);
         c.out_text(layer);
       }},
      {"lyr_list", [](Call& c) { c.out(vp::lyr_list()); }},
      {"lyr_describe", [](Call& c) { c.out(vp::lyr_describe(c.text())); }},
      {"lyr_save", [](Call& c) { c.out(vp::lyr_save(c.text())); }},
      {"lyr_items", [](Call& c) {
         std::vector<vp::ItemDef> items;
         c.out(vp::lyr_items(c.text(), items));
         out_items(c, items);
       }},
      {"lyr_feature_shape", [](Call& c) {
         const std::string name = c.text();
         vp::ShapeRef s;
         c.out(vp::lyr_feature_shape(name, c.integer(), s));
         out_shape(c, s.get());
       }},
      {"lyr_extent", [](Call& c) {
         vp::LayerExtent e{};
         c.out(vp::lyr_extent(c.text(), e));
         c.out_array(e);
       }},
      {"lyr_selection_write", [](Call& c) {
         const std::string name = c.text();
         c.out(vp::lyr_selection_write(name, c.text()));
       }},
      {"lyr_selection_delete", [](Call& c) {
         const std::string name = c.text();
         c.out(vp::lyr_selection_delete(name, c.text()));
       }},
      {"lyr_selection_read", [](Call& c) {
         const std::string name = c.text(), file = c.text();
         int feature = 0;
         c.out(vp::lyr_selection_read(name, file, c.integer(), feature));
         c.out(feature);
       }},
      {"lyr_selection_count", [](Call& c) {
         const std::string name = c.text(), file = c.text();
         int count = 0;
         c.out(vp::lyr_selection_count(name, file, count));
         c.out(count);
       }},
      // lyr_lock NAME KIND BOX MODE
      {"lyr_lock", [](Call& c) {
         const std::string name = c.text();
         const int kind = c.integer();
         const std::vector<double> b = c.numbers(4);
         const double box[4] = {b[0], b[1], b[2], b[3]};
         c.out(vp::lyr_lock(name, kind, box, c.integer()));
       }},
      {"lyr_set_access", [](Call& c) {
         const std::string name = c.text();
         c.out(vp::lyr_set_access(name, c.integer()));
       }},
      {"lyr_load_mode", [](Call& c) {
         int mode = 0;
         c.out(vp::lyr_load_mode(c.text(), mode));
         c.out(mode);
       }},
      {"lyr_delete_selected", [](Call& c) { c.out(vp::lyr_delete_selected(c.text())); }},
      {"lyr_release_log", [](Call& c) {
         const std::string name = c.text();
         c.out(vp::lyr_release_log(name, c.text()));
       }},
      {"lyr_delete_feature", [](Call& c) {
         const std::string name = c.text();
         c.out(vp::lyr_delete_feature(name, c.integer()));
       }},
      // lyr_load_annotation NAME CHANNEL RECORD
      {"lyr_load_annotation", [](Call& c) {
         const std::string name = c.text();
         const int channel = c.integer(), record = c.integer();
         int out = 0;
         c.out(vp::lyr_load_annotation(name, channel, record, out));
         c.out(out);
       }},
      // lyr_load_tic NAME CHANNEL TIC
      {"lyr_load_tic", [](Call& c) {
         const std::string name = c.text();
         const int channel = c.integer(), tic = c.integer();
         int out = 0;
         c.out(vp::lyr_load_tic(name, channel, tic, out));
         c.out(out);
       }},
      {"lyr_annotation_begin", [](Call& c) {
         const std::string name = c.text();
         c.out(vp::lyr_annotation_begin(name, c.text()));
       }},
      {"lyr_annotation_end", [](Call& c) { c.out(vp::lyr_annotation_end(c.text())); }},
      // lyr_annotation_put NAME [WORDS]: the record's words as given
      {"lyr_annotation_put", [](Call& c) {
         const std::string name = c.text();
         // The words are passed as pointer and count and must outlive the call, which the local
         // vector ensures. An empty list passes a count of 0, and data() may then be null.
         const std::vector<std::int32_t> words = c.ints();
         int feature = 0;
         c.out(vp::lyr_annotation_put(name, words.data(), static_cast<int>(words.size()), feature));
         c.out(feature);
       }},
      // lyr_search_open NAME "ITEM,ITEM,...": the result and the index
      {"lyr_search_open", [](Call& c) {
         const std::string name = c.text();
         // names drops empty entries but does not trim blanks: "A,,B" asks for two items, and an
         // empty text for none.
         const std::vector<std::string> items = names(c.text());
         int index = 0;
         c.out(vp::lyr_search_open(name, items, index));
         c.out(index);
       }},
      {"lyr_search_close", [](Call& c) { c.out(vp::lyr_search_close(c.integer())); }},
      {"lyr_search_items", [](Call& c) {
         std::vector<vp::ItemDef> items;
         c.out(vp::lyr_search_items(c.integer(), items));
         out_items(c, items);
       }},
      {"lyr_search_get", [](Call& c) {
         const int index = c.integer();
         vp::ItemValue v;
         c.out(vp::lyr_search_get(index, c.text(), v));
         c.out(v.type);
         c.out(v.number);
         // The text is a pointer with a length and need not end in a zero byte, so it is copied by
         // count. Null gives an empty text, and a length below 0 is raised to 0, since as
         // std::size_t it would turn into a huge count.
         c.out_text(v.text ? std::string(v.text, static_cast<std::size_t>(std::max(v.length, 0))) : std::string());
       }},
      // lyr_search_near INDEX X Y DISTANCE
      {"lyr_search_near", [](Call& c) {
         const int index = c.integer();
         const double x = c.num(), y = c.num(), d = c.num();
         int feature = 0;
         c.out(vp::lyr_search_near(index, x, y, d, feature));
         c.out(feature);
       }},
      {"lyr_search_window", [](Call& c) {
         const int index = c.integer();
         const std::vector<double> b = c.numbers(4);
         const double box[4] = {b[0], b[1], b[2], b[3]};
         c.out(vp::lyr_search_window(index, box));
       }},
      {"lyr_search_first", feature_of(vp::lyr_search_first)},
      {"lyr_search_first_for_update", feature_of(vp::lyr_search_first_for_update)},
      {"lyr_search_next", feature_of(vp::lyr_search_next)},
      {"lyr_search_shape", [](Call& c) {
         vp::ShapeRef s;
         c.out(vp::lyr_search_shape(c.integer(), s));
         out_shape(c, s.get());
       }},
      // lyr_search_put INDEX ITEM VALUE TEXT
      {"lyr_search_put", [](Call& c) {
         const int index = c.integer();
         const std::string item = c.text();
         const double value = c.num();
         c.out(vp::lyr_search_put(index, item, value, c.text()));
       }},
      {"lyr_search_kind", [](Call& c) { c.out(vp::lyr_search_kind(c.integer())); }},
  };
  // clang-format on
  return table;
}

}  // namespace

// A line that names a routine of the table: 0 done, 1 failed (reported), -1
// another line.
int routine_line(const std::string& line) {
  std::vector<gkscript::Arg> words;
  std::string name, error;
  // A line that cannot be split is not reported here: -1 leaves it to the caller, just as an
  // unknown name does.
  if (!gkscript::tokenise(line, words, name, error)) return -1;
  const gkscript::Routine* routine = nullptr;
  // The tables are searched in this order and the first match wins, so a name present in two of
  // them runs the entry of the earlier one. The braces evaluate all five calls, so the first line
  // that gets here builds the tables that are made on demand, even when the name is in the first.
  for (const gkscript::Table* t :
       {&routines(), &load_routines(), &manager_load_routines(), &entry_routines(), &source_routines()})
    if (const auto it = t->find(name); it != t->end()) {
      routine = &it->second;
      break;
    }
  if (!routine) return -1;
  // @names and handles kept from line to line, as in "gk run"
  static gkscript::Kept kept;
  // kept is shared by every line of the process, while the Call with its words and its gathered
  // output is new for each line.
  Call call(std::move(words), kept);
  try {
    (*routine)(call);
    // Inside the try block, so an exception from finish counts as a failed line too. The routine
    // has already run by then, and what it did to the layers stays done.
    call.finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vokdev lyr: %s: %s\n", name.c_str(), e.what());
    return 1;
  }
  std::printf("%s%s\n", name.c_str(), call.shown().c_str());
  return 0;
}

}  // namespace vokdev::lyr_script
