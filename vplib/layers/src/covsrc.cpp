/*
 * Serves coverages as layer sources through numbered channels, which are slots in one table shared
 * by the whole process. Opening a channel opens the feature file of a class and its attribute
 * table. A first call then turns the layer's query, search shape and filter shape into a set of
 * feature numbers, and next calls walk that set upward. Shape and item calls work on the feature
 * the walk stands on, so they need a successful first or next call before them. The driver class
 * at the end forwards the common source interface to the same functions, and covsrc_init must run
 * before any of them.
 */
#include "covsrc.hpp"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "vmbase/cforms.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"

namespace vp {

namespace {

// Bytes of one attribute record. The same figure bounds the text decoded from an item, so both
// buffers in covsrc_get_item must keep this size together.
constexpr int kRecordBuffer = 4096;

// An item named when the channel was opened. merexiC fills def, and its first four numbers are
// passed on unchanged when a value is decoded from a record or encoded into one.
struct ChannelItem {
  std::string name;  // 16 characters at most
  int def[5] = {};   // start, width, MERO type, decimals, output width
};

// The open files of a class: the feature file, the second (arc) file of
// polygons, and the attribute table.
struct Files {
  int cls = 0;
  std::string sub;
  int feature = 0, second = 0, table = 0;
  // The highest feature number a scan may reach. It comes from the feature file, or from the
  // attribute table for classes 4, 7 and 8, so without a table those classes have a count of 0 and
  // a scan ends at once.
  int count = 0;
  int reclen = 0;
  std::string cov;
  bool writable = false;
  // Closing here releases the files on every return path, both for a channel that is dropped and
  // for the temporary Files in covsrc_feature_shape.
  ~Files() { close(); }
  // Opens the attribute table for writing (once): false when it cannot be.
  bool write_table();
  void close();
  void open(const std::string& cov, int code, const std::string& subclass);
};

// The class selects the closing call that pairs with the opening one. The handles are zeroed at
// the end so that the destructor, or a second call, does not close them twice.
void Files::close() {
  if (feature > 0) {
    switch (cls) {
      case 1: vm::labclsC(feature); break;
      case 2:
      case 4:
      case 7:
      case 8: vm::arcclsC(feature); break;
      case 3:
      case 11: vm::palclsC(feature); break;
      case 5: vm::ticclsC(feature); break;
      case 6: vm::annclsC(feature); break;
      default: break;
    }
  }
  if (second > 0) vm::arcclsC(second);
  if (table > 0) vm::MERCLS(table);
  feature = second = table = 0;
}

// Reports no status: callers test feature and table, which stay 0 when the opening failed. A
// missing attribute table does not prevent reading shapes.
void Files::open(const std::string& coverage, int code, const std::string& subclass) {
  cls = code;
  sub = subclass;
  this->cov = coverage;
  const char* c = coverage.c_str();
  switch (code) {
    case 1:
      feature = vm::labopnC(c, 1, 1);
      if (feature > 0) count = vm::labrecC(feature);
      break;
    case 2:
    case 4:
    case 7:
    // The count is not set here. Class 2 gets it from the arc file further down, the others from
    // their attribute table.
    case 8: feature = vm::arcopnC(c, 1, 1); break;
    case 3:
      feature = vm::palopnC(c, 1, 1);
      if (feature > 0) count = vm::palrecC(feature);
      break;
    case 11: {
      int st = 0;
      vm::PALOPN3(feature, vm::CFStr(c, static_cast<int>(coverage.size())),
                  vm::CFStr(sub.c_str(), static_cast<int>(sub.size())), 1, st);
      // This call reports failure through its status, so the handle is zeroed to let the common
      // test below see it.
      if (st != 0) feature = 0;
      if (feature > 0) count = vm::palrecC(feature);
      break;
    }
    case 5:
      feature = vm::ticopnC(c, 1, 1);
      if (feature > 0) count = vm::TICREC(feature);
      break;
    case 6:
      feature = vm::annopnC(c, sub.c_str(), 1, 1);
      if (feature > 0) count = vm::annrecC(feature);
      break;
    default: break;
  }
  if (feature <= 0) {
    feature = 0;
    return;
  }
  if (code == 2) count = vm::arcrecC(feature);
  // A polygon is stored as a list of arc numbers, so its coordinates have to come from the arc
  // file, opened here as the second file.
  if (code == 3 || code == 11) {
    second = vm::arcopnC(c, 1, 1);
    if (second <= 0) second = 0;
  }
  int ch = 0, nrec = 0, len = 0;
  vm::meroatC(c, code, sub.c_str(), 1, &ch, &nrec, &len);
  if (ch > 0) {
    table = ch;
    reclen = len;
    if (code == 4 || code == 7 || code == 8) count = vm::MERINF(ch, 6);
  }
}

// Opens the table again with mode 2 in place of 1. The read handle is closed after the new one is
// known to work, so a failure leaves the channel able to read its items.
bool Files::write_table() {
  if (writable) return true;
  if (table <= 0) return false;
  int ch = 0, nrec = 0, len = 0;
  vm::meroatC(cov.c_str(), cls, sub.c_str(), 2, &ch, &nrec, &len);
  if (ch <= 0) return false;
  vm::MERCLS(table);
  table = ch;
  writable = true;
  return true;
}

// All the state of one scan. The layer record is borrowed, not owned, and must outlive the
// channel; it is null for a channel opened by path, which then has no query, shapes or window.
struct Channel {
  LayerRecord* layer = nullptr;
  int feature = 0;
  std::vector<ChannelItem> items;
  // When 1, the walk simply counts upward and the selection bits are not consulted.
  int all_selected = 1;
  bool has_selection = false;
  FeatureBits selection;
  // 1 while feature names the feature the walk stands on. It is cleared before each step and set
  // again by take, so after the end of a scan the shape and item calls answer -14.
  int current = 0;
  // Stays set once covsrc_near_point has run, so a later covsrc_first on this channel repeats the
  // search around the same point.
  int near_mode = 0;
  int for_update = 0;
  Files files;
  // Backs the text pointer handed out by covsrc_get_item, which therefore holds until the next
  // string item is read from this channel or the channel is closed.
  std::string text_value;
  std::vector<char> record = std::vector<char>(kRecordBuffer, ' ');
  double near_x = 0, near_y = 0, near_distance = 0;
  ShapeRef search_work, filter_work;
  int window_active = 0;
  double window[4] = {};
};

struct State {
  bool initialised = false;
  // The index is the channel number. Holding the channels by pointer keeps their addresses
  // unchanged when the table grows.
  std::vector<std::unique_ptr<Channel>> table;
} state;

// Every channel operation passes through here first, so an unopened source (-2) is told apart from
// a bad or closed channel (-3), and c is set on success alone.
int lookup(int ch, Channel*& c) {
  if (!state.initialised) return -2;
  if (ch < 0 || ch >= static_cast<int>(state.table.size()) || !state.table[ch]) return -3;
  c = state.table[ch].get();
  return 0;
}

// Polygon files begin with the universe polygon; the subclass polygon files
// of regions have none.
int first_number(int cls) { return cls == 3 ? 2 : 1; }

// Translates the table's item types into the codes of ItemDef and ItemValue, whose names stand in
// the word list of covsrc_list_items. Types 3 and 5 both become 2 (INTEGER), 4 and 6 both become 4
// (DOUBLE), and an unknown type becomes 0.
int item_type(int mero) {
  switch (mero) {
    case 1: return 7;
    case 2: return 5;
    case 3:
    case 5: return 2;
    case 4:
    case 6: return 4;
    default: return 0;
  }
}

// The geometry of feature n of the files' class; null when it cannot be
// read or the class has none (only points, arcs and polygons have one).
ShapeRef read_shape(const Files& f, int n) {
  auto s = std::make_unique<LayerShape>();
  if (f.feature <= 0) return nullptr;
  if (f.cls == 1) {
    vm::LabRecord r{};
    if (vm::labrdrC(f.feature, n, &r) != 0) return nullptr;
    s->type = 1;
    s->points = {r.d[0], r.d[1]};
  } else if (f.cls == 2) {
    auto r = std::make_unique<vm::ArcRecord>();
    if (vm::arcrdrC(f.feature, n, r.get()) != 0) return nullptr;
    // The stored vertex count is limited to the record's array before it is used as a copy length.
    const int np = std::clamp(r->n, 0, vm::kArcMaxVertices);
    s->type = 2;
    s->points.assign(r->xy, r->xy + 2 * np);
  } else if (f.cls == 3) {
    auto pal = std::make_unique<vm::PalRecord>();
    if (vm::palrdrC(f.feature, n, pal.get()) != 0) return nullptr;
    auto arc = std::make_unique<vm::ArcRecord>();
    // Taken from the first block, because later blocks are read into the same record.
    const int total = pal->n;
    std::vector<double>& p = s->points;
    p.reserve(200);
    int outer = 0;
    bool ring_start = true;
    for (int k = 1; k <= total; ++k) {
      // The list comes in blocks of kPalBlock entries. With blocks of 100, entry 101 would trigger
      // the next read and land at index 0 of the record.
      if (k > 1 && (k - 1) % vm::kPalBlock == 0) {
        if (vm::palrdmC(f.feature, k, pal.get()) != 0) vm::fatalC("Error in reading PAL");
      }
      const int at = (k - 1) % vm::kPalBlock;
      const int a = pal->e[3 * at];
      // A zero separates rings. The first one after some points fixes the outer ring's point
      // count; each later one ends a hole, after which the path returns to the first point of the
      // outer ring. Outer ring A B C A with hole H I J H gives A B C A H I J H A: outer count 4, 9
      // points in all.
      if (a == 0) {
        if (!p.empty()) {
          if (outer > 0) {
            if (p[p.size() - 2] != p[0] || p[p.size() - 1] != p[1]) {
              const double x = p[0], y = p[1];
              p.push_back(x);
              p.push_back(y);
            }
          } else {
            outer = static_cast<int>(p.size() / 2);
          }
        }
        ring_start = true;
        continue;
      }
      if (f.second <= 0 || vm::arcrdrC(f.second, a < 0 ? -a : a, arc.get()) != 0) vm::fatalC("Error in reading ARC");
      // An arc with the same polygon on both sides is not part of its boundary and adds no points.
      if (arc->lpoly == arc->rpoly) continue;
      const int np = std::clamp(arc->n, 0, vm::kArcMaxVertices);
      for (int v = 0; v < np; ++v) {
        // A negative arc number means that the arc is walked from its last vertex to its first.
        const int idx = a < 0 ? np - 1 - v : v;
        // Arcs of a ring share their end points, so the first vertex is taken from the ring's
        // first arc alone. Arc 5 (a b c) followed by arc -7 (stored e d c) gives a b c d e.
        if (v == 0 && !ring_start) continue;
        p.push_back(arc->xy[2 * idx]);
        p.push_back(arc->xy[2 * idx + 1]);
      }
      ring_start = false;
    }
    if (!p.empty() && (p[p.size() - 2] != p[0] || p[p.size() - 1] != p[1])) {
      const double x = p[0], y = p[1];
      p.push_back(x);
      p.push_back(y);
    }
    // Type 4 is a polygon with holes. Without a separator after the outer ring, outer stays 0 and
    // the type is 3.
    s->type = outer > 0 ? 4 : 3;
    s->outer_count = outer;
  } else {
    return nullptr;
  }
  s->count = static_cast<int>(s->points.size() / 2);
  shape_bounds(*s);
  // The centre is the middle of the bounding box, so the bounds have to be computed first.
  s->centre_x = (s->xmin + s->xmax) / 2;
  s->centre_y = (s->ymin + s->ymax) / 2;
  return s;
}

// Succeeds even when the coverage's files do not open: the channel then exists with no features,
// and its first call answers 1.
int open_channel(LayerRecord* layer, const std::string& path, int code, const std::string& sub,
                 const std::vector<std::string>& names, int& ch) {
  if (!state.initialised) return -2;
  std::size_t slot = 0;
  while (slot < state.table.size() && state.table[slot]) ++slot;
  if (slot == state.table.size()) state.table.resize(state.table.size() + 5);
  auto c = std::make_unique<Channel>();
  c->layer = layer;
  c->files.open(path, code, sub);
  if (!names.empty() && c->files.table > 0) {
    const auto& items = vm::feat::table_items(c->files.table);
    // The items keep the order in which they were asked for. Names match without regard to case,
    // and a name the table lacks is left out without an error.
    for (const std::string& want : names)
      for (const auto& it : items)
        if (strcasecmp(it.name.c_str(), want.c_str()) == 0) {
          ChannelItem ci;
          ci.name = it.name.substr(0, 16);
          vm::merexiC(c->files.table, it.name.c_str(), ci.def);
          c->items.push_back(ci);
        }
  }
  ch = static_cast<int>(slot);
  state.table[slot] = std::move(c);
  return 0;
}

// A feature number takes precedence over the layer's own shape. A null result with err 0 means
// that there is no shape, and prepare then leaves that relation out.
ShapeRef scan_shape(const std::string& other, int feature, const LayerShape* own, int& err) {
  ShapeRef out;
  err = 0;
  if (feature != 0) {
    if (lyr_feature_shape(other, feature, out) != 0 || !out) {
      err = -28;
      return nullptr;
    }
  } else if (own) {
    out = shape_copy(own);
  }
  if (out && out->type == 5) out = box_polygon(*out);
  return out;
}

// Builds the selection for a scan and resets the walk. A point search stands alone; otherwise the
// query runs first and the search and filter shapes then narrow its result.
int prepare(Channel& c) {
  c.has_selection = false;
  c.current = 0;
  c.all_selected = 1;
  c.search_work.reset();
  c.filter_work.reset();
  if (!c.layer) return 0;
  const int first = first_number(c.files.cls), count = c.files.count;
  if (c.near_mode) {
    // The search area is a square, not a circle: the point (10, 20) with distance 3 gives the box
    // 7, 17 to 13, 23.
    const double xy[4] = {c.near_x - c.near_distance, c.near_y - c.near_distance, c.near_x + c.near_distance,
                          c.near_y + c.near_distance};
    ShapeRef box = shape_make(4, 2, xy);
    c.selection.reset(count);
    for (int n = first; n <= count; ++n) {
      ShapeRef s = read_shape(c.files, n);
      if (s && shape_relate(box.get(), s.get(), kAreaIntersect, 0, 1)) c.selection.set(n);
    }
    c.has_selection = true;
    c.all_selected = 0;
    return 0;
  }
  const LayerRecord& L = *c.layer;
  int err = 0;
  if (L.search_relation > 0) {
    c.search_work = scan_shape(L.search_layer, L.search_feature, L.search_shape.get(), err);
    if (err) return err;
  }
  if (L.filter_relation > 0) {
    c.filter_work = scan_shape(L.filter_layer, L.filter_feature, L.filter_shape.get(), err);
    if (err) return err;
  }
  if (!L.query.empty() && c.files.table > 0) {
    // One bit for each feature number, with spare room: 100 features get 100 / 8 + 2 = 14 bytes.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) / 8 + 2, 0);
    int nsel = 0;
    if (vm::merresC(c.files.table, L.query.c_str(), 3, count, bytes.data(), &nsel) != 0) {
      // A query that does not resolve selects nothing.
      c.selection.reset(count);
      c.has_selection = true;
      c.all_selected = 0;
      c.search_work.reset();
      c.filter_work.reset();
      return kQueryFailed;
    }
    c.selection.unpack(bytes, count);
    c.has_selection = true;
    c.all_selected = 0;
  }
  if (c.search_work || c.filter_work) {
    // Noted before the bits are reset. Without a query every feature is tested; after one,
    // features it left out are skipped before their shape is read.
    const bool all = !c.has_selection;
    if (all) c.selection.reset(count);
    for (int n = first; n <= count; ++n) {
      if (!all && !c.selection.get(n)) continue;
      ShapeRef s = read_shape(c.files, n);
      // A feature whose shape cannot be read fails. The search test always asks for truth 1, while
      // the filter test uses the layer's own truth flag and so can be inverted.
      const bool pass =
          s &&
          (!c.search_work || shape_relate(c.search_work.get(), s.get(), L.search_relation, L.search_distance, 1)) &&
          (!c.filter_work ||
           shape_relate(c.filter_work.get(), s.get(), L.filter_relation, L.filter_distance, L.filter_truth));
      c.selection.set(n, pass);
    }
    c.has_selection = true;
    c.all_selected = 0;
  }
  c.search_work.reset();
  c.filter_work.reset();
  return 0;
}

// Makes n the current feature, or answers 1, the end of the scan, when n lies outside the file.
// Callers have already cleared current, so a refusal leaves the channel without a current feature.
int take(Channel& c, int n, int& feature) {
  if (n <= 0 || n > c.files.count || c.files.feature <= 0) return 1;
  c.feature = n;
  c.current = 1;
  feature = n;
  return 0;
}

// Common to the first, update and point searches. The selection is rebuilt on each call, so
// changes to the layer's query or shapes take effect at the next first call.
int start(int ch, int& feature) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (const int e = prepare(*c)) return e;
  const int first = first_number(c->files.cls);
  return take(*c, c->all_selected ? first : c->selection.next(first), feature);
}

const ChannelItem* find_item(const Channel& c, const std::string& name) {
  for (const auto& it : c.items)
    if (strcasecmp(it.name.c_str(), name.c_str()) == 0) return &it;
  return nullptr;
}

// Holds no state of its own, so calls through the driver and direct calls of the functions below
// work on the same channels.
class CoverDriver final : public SourceDriver {
 public:
  int init() override { return covsrc_init(); }
  int term() override { return covsrc_term(); }
  int exists(const std::string& s) override { return covsrc_exists(s); }
  int class_exists(const std::string& s, int code, const std::string& sub) override {
    return covsrc_class_exists(s, code, sub);
  }
  int items(const LayerRecord& l, std::vector<ItemDef>& out) override { return covsrc_items(l, out); }
  int feature_shape(const LayerRecord& l, int f, ShapeRef& out) override { return covsrc_feature_shape(l, f, out); }
  int extent(LayerRecord& l, LayerExtent& out) override { return covsrc_extent(l, out); }
  int open(LayerRecord& l, const std::vector<std::string>& items, int& ch) override {
    return covsrc_open(&l, items, ch);
  }
  int close(int ch) override { return covsrc_close(ch); }
  int channel_items(int ch, std::vector<ItemDef>& out) override { return covsrc_channel_items(ch, out); }
  int near_point(int ch, double x, double y, double d, int& f) override { return covsrc_near_point(ch, x, y, d, f); }
  int window(int ch, double a, double b, double c, double d) override { return covsrc_window(ch, a, b, c, d); }
  int first(int ch, int& f) override { return covsrc_first(ch, f); }
  int first_for_update(int ch, int& f) override { return covsrc_first_for_update(ch, f); }
  int next(int ch, int& f) override { return covsrc_next(ch, f); }
  int shape(int ch, ShapeRef& out) override { return covsrc_shape(ch, out); }
  int get_item(int ch, const std::string& n, ItemValue& v) override { return covsrc_get_item(ch, n, v); }
  int put_item(int ch, const std::string& n, double v, const std::string& t) override {
    return covsrc_put_item(ch, n, v, t);
  }
};

}  // namespace

SourceDriver& coverage_driver() {
  static CoverDriver d;
  return d;
}

// Calling this again drops the open channels, and their files are closed with them.
int covsrc_init() {
  state.table.clear();
  state.table.resize(5);
  state.initialised = true;
  return 0;
}

int covsrc_term() {
  if (!state.initialised) return -2;
  state.table.clear();
  state.initialised = false;
  return 0;
}

int covsrc_exists(const std::string& path) {
  if (!state.initialised) return -2;
  return vm::cexistC(path.c_str()) ? 1 : 0;
}

int covsrc_class_exists(const std::string& path, int code, const std::string& sub) {
  if (!state.initialised) return -2;
  return vm::cfcexiC(path.c_str(), code, sub.c_str()) > 0 ? 1 : 0;
}

int covsrc_open(LayerRecord* layer, const std::vector<std::string>& items, int& channel) {
  if (!layer) return -12;
  return open_channel(layer, layer->source, layer->class_code, layer->subclass, items, channel);
}

// The layer is null here, so prepare selects the whole class. No items are named either, so
// covsrc_get_item answers 1 on such a channel.
int covsrc_open_name(const std::string& path, const std::string& class_text, int& channel) {
  int code = 0;
  char sub[129] = {};
  vm::fc2codC(class_text.c_str(), &code, sub);
  return open_channel(nullptr, path, code, sub, {}, channel);
}

int covsrc_close(int ch) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  // Destroying the channel closes its files. The slot becomes free for the next opening, so a
  // channel number must not be used after its close.
  state.table[ch].reset();
  return 0;
}

int covsrc_channel_items(int ch, std::vector<ItemDef>& out) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  out.clear();
  for (const auto& it : c->items) out.push_back({it.name, item_type(it.def[2]), it.def[1]});
  return 0;
}

// Gives the table's own type, not the code from item_type, and 0 for an item not named at opening.
// Negative values are statuses.
int covsrc_item_type(int ch, const std::string& name) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  const ChannelItem* it = find_item(*c, name);
  return it ? it->def[2] : 0;
}

int covsrc_window(int ch, double xmin, double ymin, double xmax, double ymax) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (!c->layer) return 0;
  // The extent is read once and kept in the layer record, where other channels on the same layer
  // find it.
  if (!c->layer->extent_known) {
    double box[4] = {};
    vm::bndgetC(c->layer->resolved_source.c_str(), box);
    std::memcpy(c->layer->extent, box, sizeof box);
    c->layer->extent_known = 1;
  }
  const double w[4] = {xmin, ymin, xmax, ymax};
  c->window_active = clip_window(*c->layer, w, c->window) ? 1 : 0;
  return 0;
}

int covsrc_near_point(int ch, double x, double y, double distance, int& feature) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  c->near_x = x;
  c->near_y = y;
  c->near_distance = distance;
  c->near_mode = 1;
  return start(ch, feature);
}

int covsrc_first(int ch, int& feature) { return start(ch, feature); }

int covsrc_first_for_update(int ch, int& feature) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  c->for_update = 1;
  // The table must be switched to writing before the scan, because covsrc_put_item reads and
  // writes through the same handle.
  c->files.write_table();
  return start(ch, feature);
}

int covsrc_next(int ch, int& feature) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (!c->current) return -14;
  c->current = 0;
  // The walk resumes one past the last feature taken: after 5 it takes 6 when everything is
  // selected, else the next selected number from 6 on.
  return take(*c, c->all_selected ? c->feature + 1 : c->selection.next(c->feature + 1), feature);
}

int covsrc_shape(int ch, ShapeRef& out) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (!c->current) return -14;
  out = read_shape(c->files, c->feature);
  return out ? 0 : -22;
}

int covsrc_get_item(int ch, const std::string& name, ItemValue& v) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (!c->current) return -14;
  const ChannelItem* it = find_item(*c, name);
  if (c->files.table <= 0 || !it) return 1;
  // The feature number is also the record number in the attribute table.
  if (vm::mergetC(c->files.table, c->feature, c->record.data()) != 0) return -3;
  double value = 0;
  char text[kRecordBuffer] = {};
  const int st =
      vm::merdecC(c->record.data(), kRecordBuffer, it->def[0], it->def[1], it->def[2], it->def[3], &value, text);
  if (st != 0) {
    vm::mesintC(st);
    vm::nonftlC("COVER Error(%1%) ");
    return -15;
  }
  v = ItemValue{};
  v.type = item_type(it->def[2]);
  if (v.type == 5) {
    // Text is cut to 328 characters and loses its trailing blanks, so a blank item comes back with
    // length 0.
    c->text_value = std::string(text).substr(0, 328);
    while (!c->text_value.empty() && c->text_value.back() == ' ') c->text_value.pop_back();
    v.text = c->text_value.c_str();
    v.length = static_cast<int>(c->text_value.size());
  } else if ((v.type >= 1 && v.type <= 4) || v.type == 7) {
    v.number = value;
  }
  return 0;
}

int covsrc_put_item(int ch, const std::string& name, double value, const std::string& text) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (!c->current || !c->for_update) return -14;
  const ChannelItem* it = find_item(*c, name);
  if (c->files.table <= 0 || !it) return 1;
  // The record is read before the value is encoded because merputC stores the whole record; the
  // other items must keep their values.
  if (vm::mergetC(c->files.table, c->feature, c->record.data()) != 0) return -3;
  const int st =
      vm::merencC(it->def[0], it->def[1], it->def[2], it->def[3], value, text.c_str(), kRecordBuffer, c->record.data());
  if (st != 0) {
    vm::mesintC(st);
    vm::nonftlC("COVER Error(%1%) ");
    return -15;
  }
  if (vm::merputC(c->files.table, c->feature, c->record.data()) != 0) return -3;
  return 0;
}

// Works without a channel, through files opened and closed within the call. It can answer 0 with a
// null shape when the feature cannot be read, so callers must test both.
int covsrc_feature_shape(const LayerRecord& layer, int feature, ShapeRef& out) {
  if (!state.initialised) return -2;
  out.reset();
  Files f;
  f.open(layer.resolved_source.empty() ? layer.source : layer.resolved_source, layer.class_code, layer.subclass);
  if (f.feature <= 0) return -4;
  if (feature < first_number(f.cls) || feature > f.count) return -3;
  out = read_shape(f, feature);
  return 0;
}

int covsrc_extent(LayerRecord& layer, LayerExtent& ext) {
  if (!state.initialised) return -2;
  ext.fill(0);
  // With no query and no shapes, the coverage's stored bounds are the answer and no feature is
  // read. Otherwise the selected features are scanned, and 1 comes back when there are none.
  if (layer.query.empty() && layer.search_relation == 0 && layer.filter_relation == 0) {
    double box[4] = {};
    vm::bndgetC(layer.source.c_str(), box);
    for (int i = 0; i < 4; ++i) ext[i] = box[i];
    return 0;
  }
  int ch = 0, feature = 0;
  if (const int e = covsrc_open(&layer, {}, ch)) return e;
  int r = covsrc_first(ch, feature);
  if (r != 0) {
    covsrc_close(ch);
    return r;
  }
  bool any = false;
  double box[4] = {};
  while (r == 0) {
    ShapeRef s;
    if (covsrc_shape(ch, s) == 0 && s && s->count > 0) {
      const double b[4] = {s->xmin, s->ymin, s->xmax, s->ymax};
      // The first shape starts the box. Growing it from zeros would pull the origin in: features
      // from 100 to 200 would give 0 to 200.
      if (!any) std::memcpy(box, b, sizeof b);
      else vm::BOXMAX(box, b);
      any = true;
    }
    r = covsrc_next(ch, feature);
  }
  covsrc_close(ch);
  for (int i = 0; i < 4; ++i) ext[i] = box[i];
  return 0;
}

int covsrc_items(const LayerRecord& layer, std::vector<ItemDef>& out) {
  if (!state.initialised) return -2;
  out.clear();
  int code = 0;
  char sub[129] = {};
  vm::fc2codC(layer.class_text.c_str(), &code, sub);
  int ch = 0, nrec = 0, len = 0;
  vm::meroatC(layer.source.c_str(), code, sub, 1, &ch, &nrec, &len);
  if (ch <= 0) return -3;
  for (const auto& it : vm::feat::table_items(ch)) out.push_back({it.name, item_type(it.type), it.width});
  vm::MERCLS(ch);
  return 0;
}

int covsrc_list_items(const std::string& path, const std::string& class_text) {
  if (!state.initialised) return -2;
  int code = 0;
  char sub[129] = {};
  vm::fc2codC(class_text.c_str(), &code, sub);
  int ch = 0, nrec = 0, len = 0;
  vm::meroatC(path.c_str(), code, sub, 1, &ch, &nrec, &len);
  if (ch <= 0) return -13;
  vm::P23INI();
  int stop = 0;
  // False once the listing is stopped. The flag go carries that on, so no further line is written
  // but P23END and MERCLS still run.
  auto line = [&](const std::string& s) {
    vm::P23WRT(vm::CFStr(s.data(), static_cast<int>(s.size())), static_cast<int>(s.size()), stop);
    return stop == 0;
  };
  const auto& items = vm::feat::table_items(ch);
  bool go = line(" ");
  if (go && !items.empty()) {
    go = line("NAME                                      TYPE") &&
         line("----------------------------------------------");
    for (std::size_t i = 0; go && i < items.size(); ++i) {
      static const char* const words[] = {"????", "SMALLINT", "INTEGER", "FLOAT", "DOUBLE", "", "BLOB", "DATE"};
      // The string entry in the list is blank because that word is built here with the item's
      // width, such as STRING[12].
      const int t = item_type(items[i].type);
      const std::string word = t == 5 ? "STRING[" + std::to_string(items[i].width) + "]" : words[t];
      char buf[160];
      std::snprintf(buf, sizeof buf, "%40s %s", items[i].name.c_str(), word.c_str());
      go = line(buf);
    }
    if (go) line(" ");
  }
  vm::P23END();
  vm::MERCLS(ch);
  return 0;
}

int covsrc_describe(const std::string& path, std::string& text) {
  if (!state.initialised) return -2;
  if (!vm::cexistC(path.c_str())) return 1;
  // The classes the coverage holds: points, arcs (with sections, lines and
  // routes), polygons (with their data).
  std::string mark = "--------";
  // Each class present replaces its own places in the mark: points and arcs without polygons give
  // "pslr---- 2D", and all three give "pslrPD-- 2D".
  if (vm::cfcexiC(path.c_str(), 1, "") > 0) mark[0] = 'p';
  if (vm::cfcexiC(path.c_str(), 2, "") > 0) mark.replace(1, 3, "slr");
  if (vm::cfcexiC(path.c_str(), 3, "") > 0) mark.replace(4, 2, "PD");
  text = mark + " 2D";
  return 0;
}

}  // namespace vp
