/*
 * Reads shape files as a layer source: numbered channels hold an open file, its column definitions
 * and the record last read. The driver class at the centre only forwards to the shpsrc_ functions,
 * which share one channel table that shpsrc_init must set up first. A scan begins with one of the
 * first calls or a point search. These run prepare to turn the layer's search, filter and query
 * into a bit per record, and take then reads the first record chosen. shpsrc_next steps on from
 * there, while shape and item calls work on the record held in the channel. Negative results are
 * errors, and 1 from a scan call means no further record.
 */
#include "shpsrc.hpp"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "driver/driver.hpp"

#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/geometry.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "shpsel.hpp"

namespace vp {

namespace sh = vm::shape;

namespace {

// One open file and the state of its scan. The channel does not own the layer, so the LayerRecord
// has to outlive it; the layer's conditions are read afresh at the start of each scan.
struct Channel {
  LayerRecord* layer = nullptr;
  sh::ShapeFilePtr file;
  // Number of the record last read, from 1. It stays after the scan ends, so record_current tells
  // whether the record may be used.
  int current = 0;
  sh::Header header;
  // Declared after file, so it is destroyed before the file it was allocated from.
  sh::ShapePtr shape;
  std::vector<int> selected;  // column numbers from 1
  // When 1, the scan steps through record numbers without looking at bits; when 0, only records
  // with their bit set are visited.
  int all_selected = 1;
  bool has_bits = false;
  FeatureBits bits;
  int record_current = 0;
  int point_search = 0;
  int writable = 0;
  sh::ColumnValue value;
  // Backing store for the text pointer that shpsrc_get_item hands out.
  std::string text;
  double sx = 0, sy = 0, sd = 0;
  // Filled while prepare runs, so that shpsrc_relate_test can use them during the query, and
  // dropped when it succeeds.
  ShapeRef search, filter;
};

// The index in the table is the channel number, from 0, and a null entry is a free slot. Channels
// are held by pointer, so growing the table does not move them: a Channel reference held by
// prepare stays good if another channel is opened meanwhile.
struct State {
  bool initialised = false;
  std::vector<std::unique_ptr<Channel>> table;
} state;

// The channel, or the error: -2 not initialised, -3 no such channel.
int lookup(int ch, Channel*& c) {
  if (!state.initialised) return -2;
  if (ch < 0 || ch >= static_cast<int>(state.table.size()) || !state.table[ch]) return -3;
  c = state.table[ch].get();
  return 0;
}

void report(int code) { shpsrc_report_error(code); }

// Opens the file and its table: 0, or -13 after reporting.
int open_file(const std::string& name, sh::ShapeFilePtr& f) {
  f = sh::ShapeFile_Open(name, 1);
  if (!f) {
    report(sh::ShapeFile_ErrorCode(0));
    return -13;
  }
  if (sh::ShapeFile_Exists(name, 1)) {
    if (const int e = sh::ShapeAttribute_Open(*f)) {
      report(e);
      f.reset();
      return -13;
    }
  }
  return 0;
}

// Takes the lowest free slot and adds five when none is left. The slot is filled only at the end,
// so a file that fails to open leaves no half-made channel. Wanted names are matched without
// regard to case and kept in the caller's order; a name with no column is passed over silently.
int new_channel(LayerRecord* layer, const std::string& file, const std::vector<std::string>* names, int& ch) {
  if (!state.initialised) return -2;
  std::size_t slot = 0;
  while (slot < state.table.size() && state.table[slot]) ++slot;
  if (slot == state.table.size()) state.table.resize(state.table.size() + 5);
  auto c = std::make_unique<Channel>();
  if (const int e = open_file(file, c->file)) return e;
  sh::ShapeFile_MetaData(*c->file, c->header);
  if (names) {
    for (const std::string& n : *names)
      for (int i = 0; i < c->header.column_count; ++i)
        if (strcasecmp(c->header.columns[i].name, n.c_str()) == 0) c->selected.push_back(i + 1);
  }
  c->shape = sh::Shape_Allocate(c->file.get(), 1, 1);
  c->layer = layer;
  ch = static_cast<int>(slot);
  state.table[slot] = std::move(c);
  return 0;
}

ItemDef item_of(const sh::ColumnDef& col) { return ItemDef{col.name, shpsrc_item_type(col), col.width}; }

// The weed tolerance of a buffered search or filter shape: a hundredth of
// the larger side of the current map's extent taken back through the
// active projection; without a usable map extent, a tenth of the distance.
double buffer_tolerance(double distance) {
  std::array<double, 4> box{prj::VALMAP(9), prj::VALMAP(10), prj::VALMAP(11), prj::VALMAP(12)};
  // Written as a negated test so that a NaN bound also falls back to the distance: a distance of
  // 50 then gives a tolerance of 5.
  if (!(box[2] > box[0] && box[3] > box[1])) return distance / 10;
  int pieces = 0, status = 0;
  prj::Pieces parts{};
  prj::TRNPRJ(box, 2, 1, 2, pieces, parts, status);
  // The box was transformed in place, and its corners may have changed order, hence the absolute
  // values. Sides of 2000 and 1000 give 20.
  return std::max(std::fabs(box[2] - box[0]), std::fabs(box[3] - box[1])) / 100;
}

// The layer's search or filter shape for a scan: of another layer's
// feature, or a copy of its own (a box as its closed rectangle), buffered
// by the distance.
int scan_shape(const std::string& other, int feature, const LayerShape* own, double distance, ShapeRef& out) {
  // Leaving OUT empty with result 0 means there is no shape to test, and prepare then applies no
  // such condition. Only a feature that cannot be fetched is an error, -28.
  out.reset();
  if (feature != 0) {
    if (lyr_feature_shape(other, feature, out) != 0 || !out) return -28;
  } else if (own) {
    // A copy, because the steps below replace the shape and the layer's own must stay as it was
    // set.
    out = shape_copy(own);
  }
  if (out && out->type == 5) out = box_polygon(*out);
  if (out && distance > 0) {
    ShapeRef b = shape_buffer(out.get(), distance, buffer_tolerance(distance));
    // If no buffer can be made, the unbuffered shape is kept.
    if (b) out = std::move(b);
  }
  return 0;
}

// B is ordered xmin, ymin, xmax, ymax. The comparisons are strict, so boxes that merely touch are
// not apart and go on to the full test.
bool apart(const LayerShape& a, const double* b) {
  return b[0] > a.xmax || b[2] < a.xmin || b[1] > a.ymax || b[3] < a.ymin;
}

// Works out which records a scan will visit, without positioning on one. Starting from all
// records, a point search decides alone; otherwise the query narrows the set first and the search
// and filter shapes then narrow what is left. Bits are numbered like records, from 1 to the
// header's count.
int prepare(int ch, Channel& c, bool update) {
  c.has_bits = false;
  c.record_current = 0;
  c.all_selected = 1;
  c.search.reset();
  c.filter.reset();
  if (update) c.writable = 1;
  // Without a layer there are no conditions, and all_selected stays 1.
  if (!c.layer) return 0;
  const int count = c.header.count;
  sh::ShapePtr s = sh::Shape_Allocate(c.file.get(), 1, 1);
  if (c.point_search) {
    // The square around the point: (10, 20) with distance 2 gives 8, 18 to 12, 22. The layer's
    // query, search and filter are not consulted on this path.
    const double xy[4] = {c.sx - c.sd, c.sy - c.sd, c.sx + c.sd, c.sy + c.sd};
    ShapeRef box = shape_make(4, 2, xy);
    c.bits.reset(count);
    for (int n = 1; n <= count; ++n) {
      if (const int e = sh::ShapeFile_ReadRandom(*c.file, n, *s)) {
        report(e);
        return -23;
      }
      ShapeRef ls = shpsrc_to_layer_shape(*s);
      if (shape_relate(box.get(), ls.get(), kAreaIntersect, 0, 1)) c.bits.set(n);
    }
    c.has_bits = true;
    c.all_selected = 0;
    return 0;
  }
  const LayerRecord& L = *c.layer;
  // Both shapes are built before the query runs, because SHPSEL is given this channel as the
  // caller and takes its search and filter into account.
  if (L.search_relation > 0) {
    if (const int e = scan_shape(L.search_layer, L.search_feature, L.search_shape.get(), L.search_distance, c.search))
      return e;
  }
  if (L.filter_relation > 0) {
    if (const int e = scan_shape(L.filter_layer, L.filter_feature, L.filter_shape.get(), L.filter_distance, c.filter))
      return e;
  }
  if (!L.query.empty()) {
    c.bits.reset(count);
    // At most 320 characters of the query are used. The named string must live through the call,
    // since CFStr is given its data pointer.
    const std::string q = L.query.substr(0, 320);
    int st = 0;
    SHPSEL(vm::CFStr(L.source.data(), static_cast<int>(L.source.size())), ch,
           vm::CFStr(q.data(), static_cast<int>(q.size())), c.bits, st);
    c.has_bits = true;
    c.all_selected = 0;
    if (st != 0) {
      // A query that does not resolve selects nothing.
      c.bits.reset(count);
      c.search.reset();
      c.filter.reset();
      return kQueryFailed;
    }
  }
  if (c.search || c.filter) {
    // Without a query there are no bits yet, so every record is examined; after one, only those it
    // selected. If the query left 2 and 7 of 10 records, just these two are read.
    const bool all = !c.has_bits;
    if (all) c.bits.reset(count);
    for (int n = 1; n <= count; ++n) {
      if (!all && !c.bits.get(n)) continue;
      if (const int e = sh::ShapeFile_ReadRandom(*c.file, n, *s)) {
        c.has_bits = false;
        report(e);
        c.search.reset();
        c.filter.reset();
        return -23;
      }
      // Cleared first, so that each continue below rejects the record; the bit returns only when
      // the search and the filter, as far as present, have both passed.
      c.bits.set(n, false);
      // A record whose box is apart from the search shape's cannot pass it.
      if (c.search && apart(*c.search, s->bounds)) continue;
      ShapeRef ls = shpsrc_to_layer_shape(*s);
      if (c.search && !shape_relate(c.search.get(), ls.get(), L.search_relation, 0, 1)) continue;
      // The filter gets no shortcut by box: its relation is tested with the layer's filter_truth
      // instead of a fixed 1, so lying apart does not settle the answer.
      if (c.filter) {
        if (shape_relate(c.filter.get(), ls.get(), L.filter_relation, 0, L.filter_truth)) c.bits.set(n);
      } else {
        c.bits.set(n);
      }
    }
    c.has_bits = true;
    c.all_selected = 0;
  }
  // From here shpsrc_relate_test finds nothing to test on this channel and answers 1.
  c.search.reset();
  c.filter.reset();
  return 0;
}

// Reads record N into the channel and makes it current. A number outside 1 to count is how a scan
// runs out, and gives 1; a failed read is reported and ends the scan in the same way.
int take(Channel& c, int n, int& feature) {
  if (n <= 0 || n > c.header.count) return 1;
  if (const int e = sh::ShapeFile_ReadRandom(*c.file, n, *c.shape)) {
    report(e);
    return 1;
  }
  c.current = n;
  c.record_current = 1;
  feature = n;
  return 0;
}

// Selects, then reads the first record: record 1 when all are selected, else the first with its
// bit set.
int start(int ch, bool update, int& feature) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (const int e = prepare(ch, *c, update)) return e;
  return take(*c, c->all_selected ? 1 : c->bits.next(1), feature);
}

}  // namespace

// Makes the selection only. No record is current afterwards, so shpsrc_next, shpsrc_shape and the
// item calls return -14 until a first call succeeds.
int shpsrc_prepare(int channel, bool update) {
  Channel* c = nullptr;
  if (const int e = lookup(channel, c)) return e;
  return prepare(channel, *c, update);
}

namespace {

// Holds no state of its own; what the calls share is the channel table above.
class ShapeDriver final : public SourceDriver {
 public:
  int init() override { return shpsrc_init(); }
  int term() override { return shpsrc_term(); }
  int exists(const std::string& s) override { return shpsrc_exists(s); }
  int class_exists(const std::string& s, int code, const std::string&) override { return shpsrc_class_exists(s, code); }
  int items(const LayerRecord& l, std::vector<ItemDef>& out) override { return shpsrc_layer_items(l, out); }
  int feature_shape(const LayerRecord& l, int f, ShapeRef& out) override { return shpsrc_feature_shape(l, f, out); }
  int extent(LayerRecord& l, LayerExtent& out) override { return shpsrc_extent(l, out); }
  int open(LayerRecord& l, const std::vector<std::string>& items, int& ch) override {
    return shpsrc_open(&l, items, ch);
  }
  int close(int ch) override { return shpsrc_close(ch); }
  int channel_items(int ch, std::vector<ItemDef>& out) override { return shpsrc_channel_items(ch, out); }
  int near_point(int ch, double x, double y, double d, int& f) override { return shpsrc_near_point(ch, x, y, d, f); }
  int window(int ch, double a, double b, double c, double d) override { return shpsrc_window(ch, a, b, c, d); }
  int first(int ch, int& f) override { return shpsrc_first(ch, f); }
  int first_for_update(int ch, int& f) override { return shpsrc_first_for_update(ch, f); }
  int next(int ch, int& f) override { return shpsrc_next(ch, f); }
  int shape(int ch, ShapeRef& out) override { return shpsrc_shape(ch, out); }
  int get_item(int ch, const std::string& n, ItemValue& v) override { return shpsrc_get_item(ch, n, v); }
  int put_item(int ch, const std::string& n, double v, const std::string& t) override {
    return shpsrc_put_item(ch, n, v, t);
  }
};

}  // namespace

// The one driver object, built at the first call and living until the program ends.
SourceDriver& shape_driver() {
  static ShapeDriver d;
  return d;
}

void shpsrc_report_error(int code) {
  vm::mesintC(code);
  const std::string text = sh::ShapeIO_Message(code);
  vm::nonftlC(("SHAPE Error(%1%) " + text).c_str());
}

// Types follow from the column letter and, for numbers, from the width alone: 6 is 1 (SMALLINT),
// 11 is 2 (INTEGER), 14 is 3 (FLOAT), and other widths are 4 (DOUBLE), so a number 10 wide is a
// double. Text is 5, a date 7 and an unknown letter 0. shpsrc_list_items uses the result as an
// index, so a new code needs a word there.
int shpsrc_item_type(const sh::ColumnDef& c) {
  switch (c.type) {
    case 'N':
    case 'n': return c.width == 6 ? 1 : c.width == 11 ? 2 : c.width == 14 ? 3 : 4;
    case 'C':
    case 'c': return 5;
    case 'D':
    case 'd': return 7;
    default: return 0;
  }
}

// Makes a new shape that the caller owns, or null for a type with no counterpart here. The bounds
// are copied from the record and not worked out from the points.
ShapeRef shpsrc_to_layer_shape(const sh::Shape& s) {
  auto out = std::make_unique<LayerShape>();
  const int n = s.point_count;
  switch (s.type) {
    case sh::kPoint:
    case sh::kMultiPoint:
      out->type = 1;
      out->points.assign(s.points.begin(), s.points.begin() + 2 * n);
      break;
    case sh::kArc:
      out->type = 2;
      out->points.assign(s.points.begin(), s.points.begin() + 2 * n);
      break;
    case sh::kPolygon:
      if (s.part_count <= 1) {
        out->type = 3;
        out->points.assign(s.points.begin(), s.points.begin() + 2 * n);
      } else {
        out->type = 4;
        // Each part after the first is followed by a return to the shape's first point, which
        // joins the rings into one run. Parts of 5 and 4 points give 5 + 4 + 1 = 10 points, that
        // is n + part_count - 1.
        out->points.reserve(2 * static_cast<std::size_t>(n + s.part_count - 1));
        for (int p = 0; p < s.part_count; ++p) {
          const int a = s.part_starts[p], b = p + 1 < s.part_count ? s.part_starts[p + 1] : n;
          out->points.insert(out->points.end(), s.points.begin() + 2 * a, s.points.begin() + 2 * b);
          if (p > 0) {
            out->points.push_back(s.points[0]);
            out->points.push_back(s.points[1]);
          }
        }
        // The start of the second part equals the number of points in the first: 5 in a shape with
        // parts of 5 and 4.
        out->outer_count = s.part_starts[1];
      }
      break;
    default: return nullptr;
  }
  out->count = static_cast<int>(out->points.size() / 2);
  out->xmin = s.bounds[0];
  out->ymin = s.bounds[1];
  out->xmax = s.bounds[2];
  out->ymax = s.bounds[3];
  out->centre_x = (out->xmin + out->xmax) / 2;
  out->centre_y = (out->ymin + out->ymax) / 2;
  return out;
}

// Calling it again drops the channels still open, and their numbers are no longer valid.
int shpsrc_init() {
  state.table.clear();
  state.table.resize(5);
  state.initialised = true;
  SHPTIN();
  return 0;
}

int shpsrc_initialised() { return state.initialised ? 1 : 0; }

int shpsrc_term() {
  if (!state.initialised) return 0;
  // Done before the channels are dropped and while the source still counts as initialised.
  shpsrc_load_close();
  state.table.clear();
  state.initialised = false;
  return 0;
}

int shpsrc_exists(const std::string& file) { return sh::ShapeFile_Exists(file, 0) ? 1 : 0; }

// Code 1 matches point and multipoint files, 2 arcs and 3 polygons. A file that does not open
// gives 0, like a wrong class.
int shpsrc_class_exists(const std::string& file, int code) {
  sh::ShapeFilePtr f = sh::ShapeFile_Open(file, 1);
  if (!f) return 0;
  sh::Header h;
  sh::ShapeFile_MetaData(*f, h);
  return (code == 1 && (h.type == sh::kPoint || h.type == sh::kMultiPoint)) || (code == 2 && h.type == sh::kArc) ||
                 (code == 3 && h.type == sh::kPolygon)
             ? 1
             : 0;
}

// Needs no channel. A file that does not open yields an empty list with status 0; only a table
// that fails to open is an error.
int shpsrc_items(const std::string& file, std::vector<ItemDef>& items) {
  items.clear();
  sh::ShapeFilePtr f = sh::ShapeFile_Open(file, 1);
  if (!f) return 0;
  if (sh::ShapeFile_Exists(file, 1)) {
    if (const int e = sh::ShapeAttribute_Open(*f)) {
      report(e);
      return -13;
    }
  }
  sh::Header h;
  sh::ShapeFile_MetaData(*f, h);
  for (const auto& c : h.columns) items.push_back(item_of(c));
  return 0;
}

int shpsrc_layer_items(const LayerRecord& layer, std::vector<ItemDef>& items) {
  return shpsrc_items(layer.source, items);
}

int shpsrc_list_items(const std::string& file) {
  vm::P23INI();
  int stop = 0;
  // Gives false once the listing has been asked to stop. Each return after P23INI has to pass
  // through P23END.
  auto line = [&](const std::string& s) {
    vm::P23WRT(vm::CFStr(s.data(), static_cast<int>(s.size())), static_cast<int>(s.size()), stop);
    return stop == 0;
  };
  sh::ShapeFilePtr f;
  if (const int e = open_file(file, f)) {
    vm::P23END();
    return e;
  }
  sh::Header h;
  sh::ShapeFile_MetaData(*f, h);
  if (!h.columns.empty()) {
    if (!line(" ") || !line("NAME                                      TYPE") ||
        !line("----------------------------------------------")) {
      vm::P23END();
      return 0;
    }
    for (const auto& c : h.columns) {
      // Indexed by item type. Type 5 is worded separately with its width, so its empty entry only
      // keeps the later words in place.
      static const char* const words[] = {"????", "SMALLINT", "INTEGER", "FLOAT", "DOUBLE", "", "BLOB", "DATE"};
      const int t = shpsrc_item_type(c);
      std::string word = t == 5 ? "STRING[" + std::to_string(c.width) + "]" : words[t];
      char buf[160];
      std::snprintf(buf, sizeof buf, "%40s %s", c.name, word.c_str());
      if (!line(buf)) {
        vm::P23END();
        return 0;
      }
    }
  }
  f.reset();
  line(" ");
  vm::P23END();
  return 0;
}

int shpsrc_describe(const std::string& file, std::string& text) {
  if (!sh::ShapeFile_Exists(file, 0)) return 1;
  sh::ShapeFilePtr f = sh::ShapeFile_Open(file, 1);
  if (!f) return 1;
  sh::Header h;
  sh::ShapeFile_MetaData(*f, h);
  // Each type marks its own positions in the eight: an arc file gives "-slr---- 2D" and a polygon
  // file "----PD-- 2D".
  std::string mark = "--------";
  if (h.type == sh::kPoint) mark[0] = 'p';
  if (h.type == sh::kArc) mark.replace(1, 3, "slr");
  if (h.type == sh::kPolygon) mark.replace(4, 2, "PD");
  if (h.type == sh::kMultiPoint) mark[6] = 'C';
  text = (mark + " 2D").substr(0, 30);
  return 0;
}

int shpsrc_open(LayerRecord* layer, const std::vector<std::string>& items, int& channel) {
  if (!layer) return -12;
  return new_channel(layer, layer->source, &items, channel);
}

// A channel without layer or selected items: shpsrc_channel_items gives an empty list, but items
// can still be read by name.
int shpsrc_open_name(const std::string& file, int& channel) { return new_channel(nullptr, file, nullptr, channel); }

int shpsrc_close(int ch) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  // Frees the slot, so the next open may hand out the same number again.
  state.table[ch].reset();
  return 0;
}

int shpsrc_channel_items(int ch, std::vector<ItemDef>& items) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  items.clear();
  for (int col : c->selected) items.push_back(item_of(c->header.columns[col - 1]));
  return 0;
}

// Gives the item's type as a positive number, 0 when there is no such column or its type is
// unknown, and a negative lookup error; callers should test for more than 0.
int shpsrc_item_exists(int ch, const std::string& name) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  for (const auto& col : c->header.columns)
    if (strcasecmp(col.name, name.c_str()) == 0) return shpsrc_item_type(col);
  return 0;
}

// The window's coordinates are not used and do not narrow the scan. The call only fills in the
// layer's extent from the file header, once; if the file does not open, extent_known stays unset
// and the next call tries again.
int shpsrc_window(int ch, double, double, double, double) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (c->layer && !c->layer->extent_known) {
    sh::ShapeFilePtr f = sh::ShapeFile_Open(c->layer->source, 1);
    if (f) {
      sh::Header h;
      sh::ShapeFile_MetaData(*f, h);
      std::memcpy(c->layer->extent, h.box, sizeof h.box);
      c->layer->extent_known = 1;
    }
  }
  return 0;
}

int shpsrc_near_point(int ch, double x, double y, double distance, int& feature) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  c->sx = x;
  c->sy = y;
  c->sd = distance;
  // Must be set before start, whose prepare reads the point and distance.
  c->point_search = 1;
  return start(ch, false, feature);
}

int shpsrc_first(int ch, int& feature) { return start(ch, false, feature); }
int shpsrc_first_for_update(int ch, int& feature) { return start(ch, true, feature); }

int shpsrc_next(int ch, int& feature) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (!c->record_current) return -14;
  // Cleared before the step, so that after the last record the shape and item calls return -14
  // instead of serving the old one. With bits 2 and 7 set, the first call gives 2, the next 7, and
  // the one after returns 1.
  c->record_current = 0;
  if (c->current <= 0 || c->current > c->header.count) return 1;
  return take(*c, c->all_selected ? c->current + 1 : c->bits.next(c->current + 1), feature);
}

int shpsrc_shape(int ch, ShapeRef& out) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (!c->record_current) return -14;
  out = shpsrc_to_layer_shape(*c->shape);
  // -22 stands for a record whose type has no layer shape.
  return out ? 0 : -22;
}

// Searches all columns of the file, not just those selected at opening. Result 1 means no such
// column. For dates and unknown types only the type is filled in.
int shpsrc_get_item(int ch, const std::string& name, ItemValue& v) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  if (!c->record_current) return -14;
  for (int i = 0; i < c->header.column_count; ++i) {
    const auto& col = c->header.columns[i];
    if (strcasecmp(col.name, name.c_str()) != 0) continue;
    if (const int e = sh::ShapeAttribute_GetColumn(*c->shape, i + 1, c->value)) {
      report(e);
      return -15;
    }
    v = ItemValue{};
    v.type = shpsrc_item_type(col);
    if (v.type >= 1 && v.type <= 4) {
      v.number = c->value.number;
    } else if (v.type == 5) {
      c->text = c->value.text;
      // Points into the channel's own string, so it holds only until the next text item is read on
      // this channel or the channel is closed.
      v.text = c->text.c_str();
      v.length = static_cast<int>(c->text.size());
    }
    return 0;
  }
  return 1;
}

int shpsrc_put_item(int ch, const std::string& name, double value, const std::string& text) {
  Channel* c = nullptr;
  if (const int e = lookup(ch, c)) return e;
  // Needs a current record and a channel that has been started with shpsrc_first_for_update.
  if (!c->record_current || !c->writable) return -14;
  for (int i = 0; i < c->header.column_count; ++i) {
    const auto& col = c->header.columns[i];
    if (strcasecmp(col.name, name.c_str()) != 0) continue;
    // The present value is fetched first, so that the fields not replaced below go back as they
    // were.
    int e = sh::ShapeAttribute_GetColumn(*c->shape, i + 1, c->value);
    if (e == 0) {
      const int t = shpsrc_item_type(col);
      if (t >= 1 && t <= 4) c->value.number = value;
      if (t == 5) {
        // Text is cut to 255 bytes, leaving room for the terminating zero.
        const std::size_t k = std::min<std::size_t>(text.size(), 255);
        std::memcpy(c->value.text, text.data(), k);
        c->value.text[k] = '\0';
      }
      if (t == 7) {
        c->value.year = 1959;
        c->value.month = 3;
        c->value.day = 26;
      }
      e = sh::ShapeAttribute_SetColumn(*c->shape, i + 1, c->value);
    }
    if (e) {
      report(e);
      return -10;
    }
  }
  return 0;
}

// Opens the file for itself, so it needs no channel and disturbs no scan. A record of an
// unsupported type gives 0 with OUT empty, which is why scan_shape tests the shape as well as the
// status.
int shpsrc_feature_shape(const LayerRecord& layer, int feature, ShapeRef& out) {
  out.reset();
  sh::ShapeFilePtr f = sh::ShapeFile_Open(layer.source, 1);
  if (!f) return -4;
  sh::Header h;
  sh::ShapeFile_MetaData(*f, h);
  if (feature < 0 || feature > h.count) return -3;
  sh::ShapePtr s = sh::Shape_Allocate(f.get(), 1, 1);
  if (const int e = sh::ShapeFile_ReadRandom(*f, feature, *s)) {
    report(e);
    return -23;
  }
  out = shpsrc_to_layer_shape(*s);
  return 0;
}

int shpsrc_extent(LayerRecord& layer, LayerExtent& ext) {
  ext.fill(0);
  // Without conditions the header's box is the answer and no record is read.
  if (layer.search_relation == 0 && layer.filter_relation == 0 && layer.query.empty()) {
    sh::ShapeFilePtr f = sh::ShapeFile_Open(layer.source, 1);
    if (f) {
      sh::Header h;
      sh::ShapeFile_MetaData(*f, h);
      for (int i = 0; i < 4; ++i) ext[i] = h.box[i];
    }
    return 0;
  }
  int ch = 0, feature = 0;
  // A channel of its own, with no items selected, which each exit below has to close.
  if (const int e = shpsrc_open(&layer, {}, ch)) return e;
  int r = shpsrc_first(ch, feature);
  if (r != 0) {
    shpsrc_close(ch);
    return r;
  }
  bool any = false;
  double box[4] = {};
  while (r == 0) {
    ShapeRef s;
    if (const int e = shpsrc_shape(ch, s)) {
      shpsrc_close(ch);
      return e;
    }
    if (s->count > 0) {
      const double b[4] = {s->xmin, s->ymin, s->xmax, s->ymax};
      // The first box is copied, not merged, since merging with the zeros would pull the origin
      // in: 5 to 9 would become 0 to 9.
      if (!any) std::memcpy(box, b, sizeof b);
      else vm::BOXMAX(box, b);
      any = true;
    }
    r = shpsrc_next(ch, feature);
  }
  shpsrc_close(ch);
  for (int i = 0; i < 4; ++i) ext[i] = box[i];
  // 1 is the normal end of the scan and becomes success; any other code is passed on.
  return r == 1 ? 0 : r;
}

// Tests the record held by channel A against the search and filter of channel B, which exist while
// B is being prepared. It answers 1 whenever there is nothing to test with, including an unknown
// channel, so a missing condition never rejects a record.
int shpsrc_relate_test(int a, int b) {
  if (a < 0) return 1;
  Channel *ca = nullptr, *cb = nullptr;
  if (lookup(a, ca) != 0 || lookup(b, cb) != 0) return 1;
  if (!cb->search && !cb->filter) return 1;
  if (!cb->layer) return 1;
  ShapeRef s = shpsrc_to_layer_shape(*ca->shape);
  if (cb->search && !shape_relate(cb->search.get(), s.get(), cb->layer->search_relation, 0, 1)) return 0;
  if (cb->filter)
    return shape_relate(cb->filter.get(), s.get(), cb->layer->filter_relation, 0, cb->layer->filter_truth);
  return 1;
}

}  // namespace vp
