/*
 * Keeps the table of named layers and the open search channels over them, and passes each
 * operation to the driver or source that fits the layer's kind. A call that takes a layer name
 * looks the layer up first; a call that takes a channel index goes through the channel to its
 * layer and driver. Both tables live in one shared object, whose slots are emptied and reused,
 * never shifted, so a channel index stays good until its channel is closed. Common answers are 0
 * for success, -1 for an unknown layer or channel, -2 for no usable driver and -10 for an
 * operation the kind does not have.
 */
#include "vplib/layers/manager.hpp"

#include "selsys/map_libraries.hpp"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <new>

#include "vmbase/cforms.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/vfile.hpp"
#include "covsrc.hpp"
#include "vplib/layers/kivrasrc.hpp"
#include "relates.hpp"
#include "vplib/layers/shapes.hpp"
#include "shpsrc.hpp"

namespace vp {

namespace {

// One item reached through a relate, written "relate//item" by the caller. The driver knows only
// key_item; its value is looked up through relate_handle to get the remote item. The entry owns
// the handle, and lyr_search_close gives it back.
struct RelateEntry {
  std::string full_name, relate_name, key_item, remote_item;
  int relate_handle = 0;
  RelateItem item;
  // Keeps the last text found, because the ItemValue handed to the caller only points at it.
  std::string value;
};

struct SearchChannel {
  // Not owned. lyr_delete closes the channels of a layer before it frees the record, which keeps
  // this pointer valid.
  LayerRecord* layer = nullptr;
  int driver_channel = -1;  // -1: the driver did not open one
  std::vector<RelateEntry> relates;
};

struct Manager {
  // The records sit behind pointers, so a LayerRecord address stays valid when the vector grows. A
  // null entry is a free slot.
  std::vector<std::unique_ptr<LayerRecord>> layers;
  std::vector<std::unique_ptr<SearchChannel>> channels;
  int stamp = 0;
  bool ready = false;
} mgr;

// The clock of the time stamp; never the same value twice in a row, so
// that two changes within a second still show.
int take_stamp() {
  const int now = static_cast<int>(std::time(nullptr));
  // If the clock says 1000 and the stamp is already 1000, the new stamp is 1001, and a third
  // change in that second gives 1002.
  mgr.stamp = std::max(now, mgr.stamp + 1);
  return mgr.stamp;
}

// The drivers are shared objects and not owned by the caller. Null means a kind that can be named
// in a layer but has no driver here; callers turn it into -2.
SourceDriver* driver(int kind) {
  if (kind == kKivraSource) return &kivra_driver();
  if (kind == kShapeSource) return &shape_driver();
  if (kind == kCoverSource) return &coverage_driver();
  return nullptr;
}

// Limits a text to what a field of this width holds with its closing NUL, so a width of 128 keeps
// 127 characters. lyr_save then does not have to shorten it again.
std::string cut(const std::string& s, int width) { return s.substr(0, static_cast<std::size_t>(width - 1)); }

using vm::base::iequal;

SearchChannel* channel(int index) {
  // Gives null both for an index out of range and for a slot whose channel was closed.
  if (index < 0 || index >= static_cast<int>(mgr.channels.size())) return nullptr;
  return mgr.channels[index].get();
}

int write_line(const std::string& line) {
  // P23WRT sets stop; callers end their listing on anything but 0.
  int stop = 0;
  vm::P23WRT(vm::CFStr(line.data(), static_cast<int>(line.size())), static_cast<int>(line.size()), stop);
  return stop;
}

std::string fixed3(double v) {
  char b[64];
  // The buffer limits the result to 63 characters, so a huge coordinate is cut rather than written
  // past the end.
  std::snprintf(b, sizeof b, "%.3f", v);
  return b;
}

// The second line of a search or filter description.
std::vector<std::string> shape_lines(int feature, const std::string& layer, const LayerShape* s) {
  const std::string pad = "          ";
  // A feature number other than 0 wins over a shape. The setters keep only one of the two, with 0
  // standing for "no feature".
  if (feature != 0) return {pad + "Feature " + std::to_string(feature) + " from layer '" + layer + "'"};
  if (!s) return {pad + "NONE"};
  switch (s->type) {
    // The number of coordinates is checked apart from the type, so a point without coordinates
    // prints as 0.000,0.000.
    case 1:
      return {pad + "Point " + fixed3(s->points.empty() ? 0 : s->points[0]) + "," +
              fixed3(s->points.size() < 2 ? 0 : s->points[1])};
    case 2: return {pad + "Line of " + std::to_string(s->count) + " points"};
    case 3: return {pad + "Polygon of " + std::to_string(s->count) + " points"};
    case 4: return {pad + "Donut Polygon of " + std::to_string(s->count) + " points"};
    case 5:
      // A box is described from its first two points, lower corner first, so it needs four
      // numbers.
      if (s->points.size() < 4) return {pad + "Unknown"};
      return {pad + "Box minimums: " + fixed3(s->points[0]) + "," + fixed3(s->points[1]),
              "              maximums: " + fixed3(s->points[2]) + "," + fixed3(s->points[3])};
    default: return {pad + "Unknown"};
  }
}

// The query in pieces of at most 71 characters, cut at blanks.
std::vector<std::string> query_pieces(const std::string& q) {
  std::vector<std::string> out;
  std::string rest = q;
  while (rest.size() > 71) {
    // Position 71 is included in the search: a blank right after 71 characters allows a full piece
    // of 71. With blanks at 30 and 71, the piece is characters 0 to 70 and the rest starts at 72,
    // the blank itself being dropped.
    const std::size_t blank = rest.find_last_of(' ', 71);
    if (blank == std::string::npos) {
      // No blank to cut at: a hard cut, so that the rest still shrinks.
      out.push_back(rest.substr(0, 71));
      rest = rest.substr(71);
      continue;
    }
    if (blank == 0) return out;
    out.push_back(rest.substr(0, blank));
    rest = rest.substr(blank + 1);
  }
  if (!rest.empty() && rest[0] != ' ') out.push_back(rest);
  return out;
}

// Shared first step of the calls that take a layer name: 0 with both l and d set, -1 for no such
// layer, -2 for a kind without a driver, in which case d is null.
int route_layer(const std::string& name, LayerRecord*& l, SourceDriver*& d) {
  l = lyr_find(name);
  if (!l) return -1;
  d = driver(l->kind);
  return d ? 0 : -2;
}

// Kinds 1 and 2 load; 4, 5 and 6 do not; others have no driver.
int route_load(const std::string& name, LayerRecord*& l) {
  l = lyr_find(name);
  if (!l) return -1;
  if (l->kind == kKivraSource || l->kind == kShapeSource) return 0;
  // These kinds are known but take no loads, hence -10 and not the -2 of an unknown kind.
  if (l->kind == kCoverSource || l->kind == kStormSource || l->kind == kLibrarianSource) return -10;
  return -2;
}

// The spatial-database operations: only kind 1 has them (0 for it).
int route_kivra(const std::string& name) {
  // Callers look the layer up again after a 0 and use the result without a test; that holds
  // because a 0 proves the name is in the table.
  const LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  if (l->kind == kKivraSource) return 0;
  if (l->kind == kShapeSource || l->kind == kCoverSource || l->kind == kStormSource || l->kind == kLibrarianSource)
    return -10;
  return -2;
}

void warn_load_only(const LayerRecord& l) {
  // The name has to be handed over before the text that shows it at %1%.
  vm::meschrC(l.name.c_str());
  vm::warnC("%1% is in LOADONLY mode");
}

}  // namespace

bool stays_inside(const std::string& name) {
  // Compares whole parts of the path, so "a/../b" is refused while "a..b" passes. An empty name
  // has no parts and passes, which is why lyr_create tests for it separately.
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

int lyr_init() {
  // A second call ends the first session before it starts afresh: all layers and channels are gone
  // afterwards.
  if (mgr.ready) lyr_term();
  mgr.layers.clear();
  // Five empty slots to begin with; both tables grow by five when they are full.
  mgr.layers.resize(5);
  mgr.channels.clear();
  mgr.channels.resize(5);
  shape_driver().init();
  coverage_driver().init();
  mgr.ready = true;
  take_stamp();
  return 0;
}

int lyr_term() {
  // The channels go before the layers so that none is left with a pointer to a freed record.
  mgr.channels.clear();
  kivra_driver().term();
  shape_driver().term();
  coverage_driver().term();
  for (auto& l : mgr.layers)
    if (l) {
      l->search_shape.reset();
      l->filter_shape.reset();
    }
  mgr.layers.clear();
  // Outside a session the stamp reads 0; the next lyr_init sets it from the clock again.
  mgr.stamp = 0;
  mgr.ready = false;
  return 0;
}

// Checks the name, the source and the class before anything is entered, so a refusal leaves the
// table as it was. Returns -1 for a name in use, -2 for a bad name, source, class or kind, and -3
// for another server or a library path that cannot be found.
int lyr_create(const std::string& name, int kind, const std::string& source, const std::string& server,
               const std::string& class_text) {
  // Makes an explicit lyr_init optional. It has to come first, because it empties the table.
  if (!mgr.ready) lyr_init();
  if (lyr_find(name)) return -1;
  // A layer's name may name files of its own later (selection and log
  // files): it must not reach out of its base.
  if (name.empty() || !stays_inside(name)) return -2;
  int code = 0;
  char sub[kClassWidth + 1] = {};
  // Splits the class text into a number and a subclass; the database and shape sources are asked
  // for the number alone, coverages for both.
  vm::fc2codC(class_text.c_str(), &code, sub);
  std::string resolved;
  std::string dataset;
  if (kind == kKivraSource) {
    // Zero and negative answers are treated alike, so an error while asking also counts as "not
    // there".
    if (kivrasrc_layer_exists(source) <= 0 || kivrasrc_layer_has_class(source, code) <= 0) return -2;
    kivrasrc_dataset_name(dataset);
    // A layer of another server is not the connected dataset's; no server
    // given takes the connected one.
    if (!server.empty() && !iequal(server, dataset)) return -3;
  } else if (kind == kShapeSource) {
    if (shpsrc_exists(source) <= 0 || shpsrc_class_exists(source, code) <= 0) return -2;
  } else if (kind == kCoverSource) {
    // Passed by reference and overwritten for a library; a copy keeps kind itself unchanged for
    // the record.
    int library_kind = kind;
    const int r = lyr_library_source(source, resolved, library_kind);
    if (r < 0) return r;
    // A library layer takes the kind of its library, which no driver
    // serves here.
    if (r > 0) return -2;
    // For a plain coverage the two paths are the same. The other kinds leave resolved empty, and
    // lyr_exists reads it only for coverages.
    resolved = source;
    if (covsrc_exists(resolved) <= 0 || covsrc_class_exists(resolved, code, sub) <= 0) return -2;
  } else {
    return -2;
  }
  std::size_t slot = 0;
  while (slot < mgr.layers.size() && mgr.layers[slot]) ++slot;
  // When all slots are taken, slot equals the old size, which is the first of the five new ones.
  if (slot == mgr.layers.size()) mgr.layers.resize(mgr.layers.size() + 5);
  auto l = std::make_unique<LayerRecord>();
  l->name = cut(name, kLayerNameWidth);
  l->kind = kind;
  l->source = cut(source, kSourceWidth);
  l->resolved_source = cut(resolved, kSourceWidth);
  // Stores the name of the connected dataset and not the caller's server, so that lyr_exists can
  // later compare it with the connection of that time.
  l->server = kind == kKivraSource ? cut(dataset, kServerWidth) : "";
  l->class_text = cut(class_text, kClassWidth);
  l->subclass = sub;
  l->class_code = code;
  // The record does not move when its pointer does, so this reference stays good after l has been
  // handed to the table.
  LayerRecord& made = *l;
  mgr.layers[slot] = std::move(l);
  int result = 0;
  if (kind == kKivraSource) {
    // The layer's access mode as its source keeps it: a layer that takes
    // loads only is said to be so at once.
    int mode = 0;
    result = kivrasrc_get_access(made, mode);
    if (result == 0 && mode == 2) warn_load_only(made);
  }
  take_stamp();
  return result;
}

// Returns 0 when the source is not in a library, with both outputs untouched, 1 when it is, and -3
// when its path cannot be worked out.
int lyr_library_source(const std::string& source, std::string& resolved, int& kind) {
  const int library = sel::libkindC(source.c_str());
  if (library != 1 && library != 2) return 0;
  // The coverage path in a field of 128 characters.
  char path[129] = {};
  int status = 0;
  sel::LIBLNM(source, vm::FStr(path, 128), status);
  if (status != 0) return -3;
  // The field comes back padded with blanks, which must go before it can be used as a path.
  resolved = std::string(vm::CFStr(path, 128).trimmed());
  kind = library == 1 ? kLibrarianSource : kStormSource;
  return 1;
}

// Case does not matter, so "Roads" finds "ROADS". The pointer belongs to the table and is good
// until the layer is deleted or the session ends.
LayerRecord* lyr_find(const std::string& name) {
  for (auto& l : mgr.layers)
    if (l && iequal(l->name, name)) return l.get();
  return nullptr;
}

// Empties the slot instead of removing it, so the table keeps its size and lyr_create can use the
// place again.
int lyr_delete(const std::string& name) {
  for (auto& l : mgr.layers)
    if (l && iequal(l->name, name)) {
      // Channels over the layer would be left pointing at nothing: they
      // are closed with it.
      for (std::size_t i = 0; i < mgr.channels.size(); ++i)
        if (mgr.channels[i] && mgr.channels[i]->layer == l.get()) lyr_search_close(static_cast<int>(i));
      // Must come after the channels are closed: lyr_search_close reads the layer's kind to find
      // the driver.
      l.reset();
      take_stamp();
      return 0;
    }
  return -1;
}

// Asks the source again at each call, so the answer can change while the layer stays in the table.
// Kinds other than the three tested give 0, and lyr_restore therefore leaves them out.
int lyr_exists(const LayerRecord& l) {
  int r = 0;
  if (l.kind == kKivraSource) {
    std::string dataset;
    // The dataset must also be the one the layer was made for. The same layer name in another
    // dataset does not count.
    r = kivrasrc_layer_exists(l.source) > 0 && kivrasrc_layer_has_class(l.source, l.class_code) > 0 &&
        kivrasrc_dataset_name(dataset) == 0 && iequal(dataset, l.server);
  } else if (l.kind == kShapeSource) r = shpsrc_exists(l.source) > 0 && shpsrc_class_exists(l.source, l.class_code) > 0;
  else if (l.kind == kCoverSource)
    r = covsrc_exists(l.resolved_source) > 0 && covsrc_class_exists(l.resolved_source, l.class_code, l.subclass) > 0;
  return r > 0 ? 1 : 0;
}

int lyr_summary(const std::string& name, int& kind, std::string& source, std::string& server, std::string& class_text,
                int& exists) {
  const LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  kind = l->kind;
  source = l->source;
  server = l->server;
  // Indexed by class code; 10 has no name and gives an empty text, like a code outside 1 to 11.
  // Code 8 with subclass "BUS" gives "ROUTE.BUS".
  static const char* const names[] = {"",           "POINT",   "LINE",  "POLYGON", "NODE", "TIC",
                                      "ANNOTATION", "SECTION", "ROUTE", "LINK",    "",     "REGION"};
  class_text = l->class_code >= 1 && l->class_code <= 11 ? names[l->class_code] : "";
  if (!l->subclass.empty()) class_text += "." + l->subclass;
  // This goes to the layer's source, so the call costs more than reading the table.
  exists = lyr_exists(*l);
  return 0;
}

// Lists the layers in slot order, which after a deletion need not be the order in which they were
// made. The pointers are borrowed from the table.
std::vector<LayerRecord*> lyr_all() {
  std::vector<LayerRecord*> out;
  for (auto& l : mgr.layers)
    if (l) out.push_back(l.get());
  return out;
}

int lyr_stamp() { return mgr.stamp; }
// Counts slots and not layers: 5 after lyr_init, 10 once a sixth layer has been added, and no less
// after a deletion.
int lyr_table_size() { return static_cast<int>(mgr.layers.size()); }

int lyr_set_query(const std::string& name, const std::string& text) {
  LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  // The text is stored unchecked and cut to the field; an empty text means no query.
  l->query = cut(text, kQueryWidth);
  return 0;
}

int lyr_get_query(const std::string& name, std::string& text) {
  const LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  text = l->query;
  return 0;
}

// Sets the search by shape and clears the search by feature. The layer takes over the reference
// passed in; a relation of 0 is described as no search at all.
int lyr_set_search_shape(const std::string& name, int relation, double distance, ShapeRef shape) {
  LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  l->search_relation = relation;
  l->search_distance = distance;
  l->search_shape = std::move(shape);
  // Must be cleared along with the layer name, or the description would go on showing the old
  // feature instead of the new shape.
  l->search_feature = 0;
  l->search_layer.clear();
  return 0;
}

// Works like lyr_set_search_shape, with truth added: 0 turns the filter round and is described as
// NOT.
int lyr_set_filter_shape(const std::string& name, int relation, double distance, ShapeRef shape, int truth) {
  LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  l->filter_relation = relation;
  l->filter_distance = distance;
  l->filter_shape = std::move(shape);
  l->filter_truth = truth;
  l->filter_feature = 0;
  l->filter_layer.clear();
  return 0;
}

int lyr_set_search_feature(const std::string& name, int relation, double distance, const std::string& other,
                           int feature) {
  LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  // The other layer has to exist now, but only its name is kept, so deleting it later leaves the
  // name behind here.
  if (!lyr_find(other)) return -2;
  l->search_relation = relation;
  l->search_distance = distance;
  l->search_feature = feature;
  l->search_layer = cut(other, kShapeLayerWidth);
  // Dropping the shape keeps the two forms apart, and lyr_save then writes no shape for this
  // entry.
  l->search_shape.reset();
  return 0;
}

int lyr_set_filter_feature(const std::string& name, int relation, double distance, const std::string& other,
                           int feature, int truth) {
  LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  if (!lyr_find(other)) return -2;
  l->filter_relation = relation;
  l->filter_distance = distance;
  l->filter_feature = feature;
  l->filter_layer = cut(other, kShapeLayerWidth);
  l->filter_truth = truth;
  l->filter_shape.reset();
  return 0;
}

int lyr_get_search(const std::string& name, int& relation, double& distance, const LayerShape*& shape,
                   std::string& layer, int& feature) {
  const LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  relation = l->search_relation;
  distance = l->search_distance;
  // Borrowed from the layer and null when the search goes by feature or is not set. It should not
  // be kept past the next change to the layer.
  shape = l->search_shape.get();
  layer = l->search_layer;
  feature = l->search_feature;
  return 0;
}

int lyr_get_filter(const std::string& name, int& relation, double& distance, const LayerShape*& shape, int& truth,
                   int& feature, std::string& layer) {
  const LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  relation = l->filter_relation;
  distance = l->filter_distance;
  shape = l->filter_shape.get();
  truth = l->filter_truth;
  feature = l->filter_feature;
  layer = l->filter_layer;
  return 0;
}

int lyr_list() {
  const auto all = lyr_all();
  if (all.empty()) {
    write_line("No layers to list");
    return 0;
  }
  for (const LayerRecord* l : all) {
    const std::string line = "Layer: " + l->name + ", Source " + std::string(kind_label(l->kind)) + ": " + l->source +
                             ", Feature " + std::string(class_label(l->class_code));
    if (write_line(line) != 0) break;
  }
  return 0;
}

// Works from the record alone and not from the table, so lyr_describe_file can use it for entries
// that were never adopted.
std::vector<std::string> lyr_describe_lines(const LayerRecord& layer) {
  const LayerRecord* l = &layer;
  std::vector<std::string> lines;
  char head[200];
  // The name is set to the right in 32 columns and cut to 32, so that the type begins in the same
  // column for each layer.
  std::snprintf(head, sizeof head, "Layer: %32s Type: %s", l->name.substr(0, 32).c_str(), l->class_text.c_str());
  lines.push_back(head);
  lines.push_back("  Datasource: " + std::string(kind_word(l->kind)) + " " +
                  (l->kind == kKivraSource ? l->server : std::string(" ")) + " '" + l->source + "'");
  if (l->query.empty()) {
    lines.push_back("  Query: NONE");
  } else {
    bool first = true;
    for (const std::string& p : query_pieces(l->query)) {
      // Both beginnings are 9 characters wide with the blank, so the pieces line up; with 71
      // characters of query a line is at most 80 wide.
      lines.push_back((first ? "  Query:" : "        ") + std::string(" ") + p);
      first = false;
    }
  }
  // Shared by search and filter. The word in the middle is empty for a search and " " or " NOT "
  // for a filter.
  auto spatial = [&](const char* what, int rel, double dist, const std::string& middle, int feature,
                     const std::string& layer_name, const LayerShape* s) {
    if (rel == 0) {
      lines.push_back(std::string("  ") + what + ": NONE");
      return;
    }
    std::string line = std::string("  ") + what + ": " + std::string(relation_keyword(rel)) + middle;
    // A middle word already ends in a blank, so only the search adds one before "within". A
    // distance of 12.5 gives " within 12.500" for a search and " NOT within 12.500" for a turned
    // filter.
    line += dist > 0 ? (middle.empty() ? " within " : "within ") + fixed3(dist) : std::string("  ");
    lines.push_back(line);
    for (auto& t : shape_lines(feature, layer_name, s)) lines.push_back(t);
  };
  spatial("Search", l->search_relation, l->search_distance, "", l->search_feature, l->search_layer,
          l->search_shape.get());
  spatial("Filter", l->filter_relation, l->filter_distance, l->filter_truth ? " " : " NOT ", l->filter_feature,
          l->filter_layer, l->filter_shape.get());
  for (std::string& s : lines) s = s.substr(0, 150);
  return lines;
}

// The break leaves only the loop, so P23END is reached even when the listing is stopped.
int lyr_describe(const std::string& name) {
  const LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  vm::P23INI();
  for (const std::string& s : lyr_describe_lines(*l))
    if (write_line(s) != 0) break;
  vm::P23END();
  return 0;
}

// Takes ownership of a finished record without looking at its name or source and without a new
// stamp. The caller has to rule out duplicates first and call lyr_take_stamp after, as lyr_restore
// does.
int lyr_adopt(std::unique_ptr<LayerRecord> layer) {
  if (!mgr.ready) lyr_init();
  std::size_t slot = 0;
  while (slot < mgr.layers.size() && mgr.layers[slot]) ++slot;
  if (slot == mgr.layers.size()) {
    // Growing can fail for lack of memory; the table is then unchanged and the record is freed
    // with the parameter.
    try {
      mgr.layers.resize(mgr.layers.size() + 5);
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }
  mgr.layers[slot] = std::move(layer);
  return 0;
}

int lyr_take_stamp() { return take_stamp(); }

int lyr_items(const std::string& name, std::vector<ItemDef>& items) {
  LayerRecord* l = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route_layer(name, l, d)) return e;
  return d->items(*l, items);
}

int lyr_feature_shape(const std::string& name, int feature, ShapeRef& shape) {
  LayerRecord* l = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route_layer(name, l, d)) return e;
  return d->feature_shape(*l, feature, shape);
}

int lyr_extent(const std::string& name, LayerExtent& extent) {
  LayerRecord* l = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route_layer(name, l, d)) return e;
  return d->extent(*l, extent);
}

// Database layers keep a selection in a log of their own; for the other kinds it is written as a
// file with one feature number per record, found by running the layer's own search.
int lyr_selection_write(const std::string& name, const std::string& file) {
  LayerRecord* l = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route_layer(name, l, d)) return e;
  if (l->kind == kKivraSource) return kivrasrc_save_log(*l, file);
  if (!stays_inside(file)) return -1;
  int ch = 0, st = 0;
  vm::VCREAT(vm::CFStr(file.c_str(), static_cast<int>(file.size())), 1, 0, 0, 0, 0, ch, st);
  if (st != 0) return -1;
  int index = 0;
  // An open that the driver refuses still leaves its channel in the table, so it has to be closed
  // on this path too.
  if (lyr_search_open(name, {}, index) != 0) {
    lyr_search_close(index);
    vm::VCLOSE(ch, st);
    return -1;
  }
  int feature = 0;
  for (int r = lyr_search_first(index, feature); r == 0; r = lyr_search_next(index, feature)) {
    const std::int32_t word = feature;
    int recno = 0;
    vm::VWRITE(ch, &word, 1, recno);
  }
  vm::VCLOSE(ch, st);
  const int closed = lyr_search_close(index);
  // A failed close makes the selection doubtful, so the file is removed. That must wait until
  // VCLOSE has let go of it.
  if (closed != 0) {
    vm::VDELET(vm::CFStr(file.c_str(), static_cast<int>(file.size())), st);
    return closed;
  }
  return 0;
}

int lyr_selection_delete(const std::string& name, const std::string& file) {
  LayerRecord* l = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route_layer(name, l, d)) return e;
  if (l->kind == kKivraSource) return kivrasrc_delete_log(file);
  // lyr_selection_write makes no file under such a name, so there is nothing to remove.
  if (!stays_inside(file)) return 0;
  int st = 0;
  vm::VDELET(vm::CFStr(file.c_str(), static_cast<int>(file.size())), st);
  // The status of VDELET is dropped on purpose here: removing a selection that is not there also
  // answers 0.
  return 0;
}

int lyr_selection_read(const std::string& name, const std::string& file, int record, int& feature) {
  LayerRecord* l = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route_layer(name, l, d)) return e;
  if (l->kind == kKivraSource) return kivrasrc_log_fid(file, record, feature);
  if (!stays_inside(file)) return -7;
  int ch = 0, type = 0, info[4] = {}, st = 0;
  vm::VOPEN(vm::CFStr(file.c_str(), static_cast<int>(file.size())), 1, 0, ch, type, info, st);
  if (st != 0) return -7;
  feature = 0;
  int result = 0;
  // Record 0 only tests that the file can be opened and gives feature 0. A record that cannot be
  // read gives -19, also with feature 0.
  if (record > 0) {
    std::int32_t word = 0;
    int len = 0;
    vm::VREADR(ch, record, &word, 1, len, st);
    if (st != 0) result = -19;
    else feature = word;
  }
  vm::VCLOSE(ch, st);
  return result;
}

int lyr_selection_count(const std::string& name, const std::string& file, int& count) {
  LayerRecord* l = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route_layer(name, l, d)) return e;
  if (l->kind == kKivraSource) return kivrasrc_log_count(file, count);
  if (!stays_inside(file)) return -7;
  int ch = 0, type = 0, info[4] = {}, st = 0;
  vm::VOPEN(vm::CFStr(file.c_str(), static_cast<int>(file.size())), 1, 0, ch, type, info, st);
  if (st != 0) return -7;
  // The file holds one feature per record, so the number of records is the size of the selection.
  count = vm::VNREC(ch);
  vm::VCLOSE(ch, st);
  return 0;
}

// The layer record is handed to the source here. Most of the calls that follow pass none, so this
// one has to come first.
int lyr_load_open(const std::string& name, int with_attributes) {
  LayerRecord* l = nullptr;
  if (const int e = route_load(name, l)) return e;
  return l->kind == kKivraSource ? kivrasrc_load_begin(*l, with_attributes) : shpsrc_load_open(*l, with_attributes);
}

// The loading operations: kind 1 to the database source, kind 2 to the
// shape-file output; each call is made only for its kind.
template <class KivraCall, class ShapeCall>
int route_load_call(const std::string& name, KivraCall&& kivra_call, ShapeCall&& shape_call) {
  LayerRecord* l = nullptr;
  if (const int e = route_load(name, l)) return e;
  // Only one of the two calls is made. The database call gets the layer and may ignore it; the
  // shape-file call never sees it.
  return l->kind == kKivraSource ? kivra_call(*l) : shape_call();
}
// What a shape file answers to an operation of database layers alone.
int database_only() { return -10; }

int lyr_load_close(const std::string& name) {
  // The name picks the source but is not passed on: each source closes the load it has open.
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_end(); }, [&] { return shpsrc_load_close(); });
}
int lyr_load_columns(const std::string& name, int table, const std::vector<std::string>& old_names,
                     const std::vector<std::string>& new_names) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_map_items(table, old_names, new_names); },
      [&] { return shpsrc_load_columns(table, old_names, new_names); });
}
int lyr_load_attributes(const std::string& name, int table, int record) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_record(table, record); },
      [&] { return shpsrc_load_attributes(table, record); });
}
int lyr_load_point(const std::string& name, int channel, int label, int& out) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_label(channel, label, out); },
      [&] { return shpsrc_load_point(channel, label, out); });
}
int lyr_load_line(const std::string& name, int channel, int arc, int& out) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_arc(channel, arc, out); },
      [&] { return shpsrc_load_line(channel, arc, out); });
}
int lyr_load_polygon(const std::string& name, int polygons, int arcs, int polygon, int& out) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_polygon(polygons, arcs, polygon, out); },
      [&] { return shpsrc_load_polygon(polygons, arcs, polygon, out); });
}
int lyr_load_shape(const std::string& name, const void* point_list, int& out) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_line(point_list, out); },
      [&] { return shpsrc_load_shape(point_list, out); });
}
int lyr_load_ring_list(const std::string& name, int memory, int count, int arcs, int& out) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_region(memory, count, arcs, out); },
      [&] { return shpsrc_load_ring_list(memory, count, arcs, out); });
}
int lyr_load_node(const std::string& name, int table, int arcs, int node, int& out) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_node(table, arcs, node, out); },
      [&] { return shpsrc_load_node(table, arcs, node, out); });
}
int lyr_load_tic(const std::string& name, int channel, int tic, int& out) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_tic(channel, tic, out); },
      [&] { return shpsrc_load_tic(channel, tic, out); });
}

// Annotation goes only into database layers; shape files answer -10.
int lyr_load_annotation(const std::string& name, int channel, int record, int& out) {
  // Naming database_only as the second call makes a shape layer answer -10, the same as the kinds
  // that route_load turns away.
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_load_annotation(channel, record, out); }, database_only);
}
int lyr_annotation_begin(const std::string& name, const std::string& column) {
  return route_load_call(
      name, [&](LayerRecord& l) { return kivrasrc_annotation_begin(l, column); }, database_only);
}
int lyr_annotation_end(const std::string& name) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_annotation_end(); }, database_only);
}
int lyr_annotation_put(const std::string& name, const void* record, int words, int& feature) {
  return route_load_call(
      name, [&](LayerRecord&) { return kivrasrc_put_annotation(record, words, feature); }, database_only);
}

// Overwrites mode only for a database layer; -1 and -10 leave it alone.
int lyr_load_mode(const std::string& name, int& mode) {
  LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  if (l->kind != kKivraSource) return -10;
  const int r = kivrasrc_get_access(*l, mode);
  if (r == 0 && mode == 2) warn_load_only(*l);
  return r;
}

int lyr_lock(const std::string& name, int kind, const double (&box)[4], int mode) {
  // Sorts out unknown layers and other kinds first, so the lookup in the next line cannot give
  // null. The four operations after the short form of lyr_lock follow the same pattern.
  if (const int e = route_kivra(name)) return e;
  return kivrasrc_lock(*lyr_find(name), kind, box, mode);
}
int lyr_lock(const std::string& name) {
  const double box[4] = {};
  return lyr_lock(name, 1, box, 1);
}
int lyr_set_access(const std::string& name, int mode) {
  if (const int e = route_kivra(name)) return e;
  return kivrasrc_set_access(*lyr_find(name), mode);
}
int lyr_delete_selected(const std::string& name) {
  if (const int e = route_kivra(name)) return e;
  return kivrasrc_delete_selected(*lyr_find(name));
}
int lyr_delete_feature(const std::string& name, int feature) {
  if (const int e = route_kivra(name)) return e;
  return kivrasrc_delete_feature(*lyr_find(name), feature);
}
int lyr_release_log(const std::string& name, const std::string& log) {
  if (const int e = route_kivra(name)) return e;
  return kivrasrc_release_log(*lyr_find(name), log);
}

// Opens a channel over a layer and sorts the wanted items. A plain item goes to the driver as it
// is; for "OWNER//NAME" the driver is asked for the relate's key item instead, and lyr_search_get
// follows the relate for each feature. The list handed on keeps the order and number of the items.
int lyr_search_open(const std::string& name, const std::vector<std::string>& items, int& index) {
  LayerRecord* l = lyr_find(name);
  if (!l) return -1;
  std::size_t slot = 0;
  while (slot < mgr.channels.size() && mgr.channels[slot]) ++slot;
  if (slot == mgr.channels.size()) mgr.channels.resize(mgr.channels.size() + 5);
  auto c = std::make_unique<SearchChannel>();
  c->layer = l;
  std::vector<std::string> handed;
  for (const std::string& item : items) {
    const std::size_t at = item.find("//");
    if (at == std::string::npos) {
      handed.push_back(item);
      continue;
    }
    RelateEntry r;
    // For "OWNER//NAME" the blank-free split at position 5 gives relate "OWNER" and remote item
    // "NAME". The full text is kept, since callers go on using it as the item's name.
    r.full_name = item.substr(0, 127);
    r.relate_name = item.substr(0, std::min<std::size_t>(at, 63));
    r.remote_item = item.substr(at + 2, 31);
    char rel[32], key[32];
    vm::FStr(rel).assign(r.relate_name);
    int mode = 1, status = 0;
    LYRROP(vm::CFStr(rel, 32), mode, vm::FStr(key, 32), r.relate_handle, status);
    if (status == 0 && r.relate_handle > 0) {
      r.key_item = vm::FStr(key, 32).str();
      LYRREX(r.relate_handle, vm::CFStr(r.remote_item.c_str(), static_cast<int>(r.remote_item.size())), r.item, status);
    }
    // Both the relate and its remote item must have been found. Status holds the answer of
    // whichever call ran last.
    if (status == 0 && r.relate_handle > 0) {
      handed.push_back(r.key_item);
      c->relates.push_back(std::move(r));
    } else {
      // The relate may have opened and only its item be missing; the handle is then given back,
      // and the driver gets the text unchanged to judge for itself.
      if (r.relate_handle > 0) LYRRCL(r.relate_handle);
      handed.push_back(item);
    }
  }
  // Set before the driver is tried. After any result but -1 the caller holds a channel and must
  // close it.
  index = static_cast<int>(slot);
  // The unique_ptr is moved into the table in the next line, so a plain pointer is kept for
  // filling in the driver channel.
  SearchChannel* sc = c.get();
  mgr.channels[slot] = std::move(c);
  SourceDriver* d = driver(l->kind);
  if (!d) return -2;
  int dc = -1;
  const int r = d->open(*l, handed, dc);
  // On failure the field stays -1, and route then answers -2 to each use of the channel.
  if (r == 0) sc->driver_channel = dc;
  return r;
}

int lyr_search_close(int index) {
  SearchChannel* c = channel(index);
  if (!c) return -1;
  int r = -2;
  // A channel that the driver never opened closes with 0; -2 is left for a layer without a driver.
  if (SourceDriver* d = driver(c->layer->kind)) r = c->driver_channel >= 0 ? d->close(c->driver_channel) : 0;
  // Only relates that opened are in this list, so each handle is given back exactly once.
  for (auto& e : c->relates) LYRRCL(e.relate_handle);
  // The slot is freed whatever the driver answered, so a failed close cannot be tried again.
  mgr.channels[index].reset();
  return r;
}

namespace {

// The channel's driver and driver channel: 0, -1 or -2.
int route(int index, SearchChannel*& c, SourceDriver*& d) {
  c = channel(index);
  if (!c) return -1;
  d = driver(c->layer->kind);
  if (!d || c->driver_channel < 0) return -2;
  return 0;
}

}  // namespace

int lyr_search_items(int index, std::vector<ItemDef>& items) {
  SearchChannel* c = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  const int r = d->channel_items(c->driver_channel, items);
  // The driver reports the key item it was given; the caller asked for the relate item, so the
  // name is put back to "OWNER//NAME" in the list.
  for (auto& it : items)
    for (const auto& rel : c->relates)
      if (iequal(it.name, rel.key_item)) it.name = rel.full_name;
  return r;
}

// Answers for the current feature of the channel. A related item takes two steps: the key's value
// from the driver, then the remote value that belongs to it.
int lyr_search_get(int index, const std::string& item, ItemValue& value) {
  SearchChannel* c = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  for (auto& rel : c->relates) {
    if (!iequal(item, rel.full_name)) continue;
    const int r = d->get_item(c->driver_channel, rel.key_item, value);
    if (r != 0) return r;
    double remote = 0;
    char text[1024];
    int length = 0, status = 0;
    // Type 5 is treated as text, all others as numbers; the key goes to LYRRGT in one argument and
    // the other is left at 0.0 or empty.
    if (value.type == 5) {
      std::string key(value.text ? value.text : "", static_cast<std::size_t>(value.length));
      // The lookup is given a key field of 1024 characters, so the key is filled up with blanks to
      // that size.
      key.resize(1024, ' ');
      LYRRGT(rel.relate_handle, 0.0, vm::CFStr(key.data(), 1024), rel.item, remote, vm::FStr(text), length, status);
      if (status != 0) return status;
      // The local buffer ends with this call, so the text is copied into the relate entry. The
      // pointer in value holds until the same item is fetched again or the channel is closed.
      rel.value.assign(text, static_cast<std::size_t>(length));
      value.text = rel.value.c_str();
      value.length = static_cast<int>(rel.value.size());
    } else {
      LYRRGT(rel.relate_handle, value.number, vm::CFStr(""), rel.item, remote, vm::FStr(text), length, status);
      if (status != 0) return status;
      value.number = remote;
    }
    return 0;
  }
  // Reached for plain items, and for a relate that could not be opened, whose full text went to
  // the driver as well.
  return d->get_item(c->driver_channel, item, value);
}

int lyr_search_near(int index, double x, double y, double distance, int& feature) {
  SearchChannel* c = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  return d->near_point(c->driver_channel, x, y, distance, feature);
}

int lyr_search_window(int index, const double (&box)[4]) {
  SearchChannel* c = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  return d->window(c->driver_channel, box[0], box[1], box[2], box[3]);
}

// Starts the run through the found features; lyr_search_next goes on from there.
// lyr_selection_write shows the usual loop, which lasts as long as the answer is 0.
int lyr_search_first(int index, int& feature) {
  SearchChannel* c = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  return d->first(c->driver_channel, feature);
}

// Same routing as lyr_search_first, but through the driver's separate call for a run that is to
// change features.
int lyr_search_first_for_update(int index, int& feature) {
  SearchChannel* c = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  return d->first_for_update(c->driver_channel, feature);
}

int lyr_search_next(int index, int& feature) {
  SearchChannel* c = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  return d->next(c->driver_channel, feature);
}

// Takes no feature number: the shape asked for is the one at the channel's present place.
int lyr_search_shape(int index, ShapeRef& shape) {
  SearchChannel* c = nullptr;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  return d->shape(c->driver_channel, shape);
}

int lyr_search_put(int index, const std::string& item, double value, const std::string& text) {
  SearchChannel* c = channel(index);
  if (!c) return -1;
  // Tested before route, which would answer -2 for these kinds because they have no driver; -10
  // says that the kind does not have the operation.
  if (c->layer->kind == kStormSource || c->layer->kind == kLibrarianSource) return -10;
  SourceDriver* d = nullptr;
  if (const int e = route(index, c, d)) return e;
  return d->put_item(c->driver_channel, item, value, text);
}

// Uses channel and not route, so it also answers for a channel whose driver refused to open.
int lyr_search_kind(int index) {
  const SearchChannel* c = channel(index);
  return c ? c->layer->kind : -1;
}

}  // namespace vp
