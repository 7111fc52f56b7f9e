// The source driver of the spatial-database client: ring joining, loads,
// logs and layer creation.
#include "vplib/layers/kivrasrc.hpp"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "vmbase/cforms.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/statusline.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "selsys/layer_scans.hpp"
#include "node_point.hpp"

#include "kivrasrc_state.hpp"

namespace vp {

using namespace kivra_detail;

// ---------------------------------------------------------------- ring joining

std::vector<kivra::Point> kivrasrc_merge_rings(const std::vector<kivra::Point>& points,
                                               const std::vector<std::size_t>& ends) {
  // Vertices match by exact equality, with no tolerance, so two rings join only where both hold
  // the identical coordinate pair.
  const auto same = [](const kivra::Point& a, const kivra::Point& b) { return a.x == b.x && a.y == b.y; };
  // The rings, open (without the repetition of their first point).
  std::vector<std::vector<kivra::Point>> rings;
  std::size_t from = 0;
  for (const std::size_t end : ends) {
    // The ends are exclusive, cumulative point indices: ends 5 and 9 give the rings 0..4 and 5..8.
    // An end beyond the points is cut back, and one that does not move past the previous end
    // yields no ring.
    const std::size_t e = std::min(end, points.size());
    if (e <= from) continue;
    std::vector<kivra::Point> r(points.begin() + static_cast<long>(from), points.begin() + static_cast<long>(e));
    // The closing point has to go because the joining walks around a ring with a modulo; left in,
    // it would appear twice in a row. A ring of a single point is kept as it is.
    if (r.size() > 1 && same(r.front(), r.back())) r.pop_back();
    rings.push_back(std::move(r));
    from = e;
  }
  // A true entry means the ring was absorbed by an earlier one or has itself been written out, so
  // no ring reaches the output twice.
  std::vector<bool> joined(rings.size(), false);
  // Joins every later ring that shares a vertex with W into W.
  const auto join = [&](std::vector<kivra::Point>& w, std::size_t after) {
    // W is replaced by each join, so the scan restarts from its first vertex. That also picks up a
    // ring that touches W only through a ring just joined. The loop ends because every repeat
    // marks one more ring.
    for (bool again = true; again;) {
      again = false;
      for (std::size_t wi = 0; wi < w.size() && !again; ++wi)
        for (std::size_t i = after; i < rings.size() && !again; ++i) {
          if (joined[i]) continue;
          const auto& r = rings[i];
          for (std::size_t qi = 0; qi < r.size(); ++qi) {
            if (!same(r[qi], w[wi])) continue;
            // Around W from w back to the point before it, then around
            // the ring from q back to the point before q, then w again.
            std::vector<kivra::Point> n;
            // With W = A B C D and a ring C E F, the match at C gives n = C D A B C E F. C comes
            // again later and D does not, so start is 1 and W becomes D A B C E F C, which passes
            // through C twice and closes at D.
            for (std::size_t k = 0; k < w.size(); ++k) n.push_back(w[(wi + k) % w.size()]);
            for (std::size_t k = 0; k < r.size(); ++k) n.push_back(r[(qi + k) % r.size()]);
            // Start at the first point that does not come again later.
            std::size_t start = 0;
            for (; start < n.size(); ++start) {
              bool later = false;
              for (std::size_t k = start + 1; k < n.size() && !later; ++k) later = same(n[k], n[start]);
              if (!later) break;
            }
            // The last point of n has nothing after it, so the search stops inside n at the latest
            // there; this line merely keeps the index in range.
            if (start == n.size()) start = 0;
            w.clear();
            for (std::size_t k = 0; k < n.size(); ++k) w.push_back(n[(start + k) % n.size()]);
            joined[i] = true;
            again = true;
            break;
          }
        }
    }
  };
  std::vector<kivra::Point> out;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (joined[i]) continue;
    joined[i] = true;
    std::vector<kivra::Point> w = rings[i];
    // Passing i + 1 is enough: a ring before i has either been absorbed or has already searched
    // all the rings after it, this one included.
    join(w, i + 1);
    out.insert(out.end(), w.begin(), w.end());
    // Puts back the closing point removed at the start, so every ring in the result, joined or
    // not, ends on its first vertex.
    if (!w.empty()) out.push_back(w.front());
  }
  return out;
}

// ---------------------------------------------------------------- loads

int kivrasrc_load_end() {
  // No load is a success even without a connection, which lets kivrasrc_load_begin call this
  // unconditionally. On a client error the context stays in src.load, so a later call tries the
  // flush again.
  if (!src.load) return 0;
  if (!src.connected) return -2;
  LoadContext& c = *src.load;
  // The counter is non-zero only when a direct load has inserted something since its last flush;
  // otherwise there is nothing to send. A buffered load does not count and is finished through
  // kivra_load_end instead.
  if (c.direct && c.counter) {
    vm::informC(" ");
    if (const int r = K().kivra_stream_flush()) {
      kivrasrc_report_error(r);
      return -2;
    }
  } else if (c.buffered) {
    if (const int r = K().kivra_load_end()) {
      kivrasrc_report_error(r);
      return -2;
    }
  }
  K().kivra_shape_free(c.feature);
  // Undoes the column binding made when the load began. It has to come before the reset, which
  // destroys both the column list that was bound and the desc that supplies the layer number.
  K().kivra_columns_bind(c.desc.number, nullptr, 1);
  src.load.reset();
  return 0;
}

// The new context is built in a local pointer and moved into src.load at the very end, so a return
// on an error does not install a half-prepared load. Results are -2 without a connection, -5 for
// an unknown layer, -8 for unreadable columns and -13 for unusable ones.
int kivrasrc_load_begin(const LayerRecord& layer, int with_attributes) {
  if (!src.connected) return -2;
  kivrasrc_load_end();
  auto c = std::make_unique<LoadContext>();
  if (const int r = lookup(layer.source, c->desc)) {
    kivrasrc_report_error(r);
    return -5;
  }
  if (with_attributes) {
    int r = K().kivra_layer_columns(c->desc.number, c->columns);
    // The general database error is exchanged for the database's own code first, because only then
    // can a missing attribute table be recognised. That case is no failure: the load goes on with
    // shapes alone.
    if (r == kivra::kDbError) r = K().kivra_dbms_error();
    if (r != 0 && r != kivra::kNoAttributeTable) {
      kivrasrc_report_error(r);
      return -8;
    }
    if (r == 0) {
      kivrasrc_alloc_values(c->columns);
      c->has_columns = !c->columns.columns.empty();
    }
  }
  // put_annotation_record puts its BLOB into the column of this name, so a layer with a table but
  // without that column, or with another type in it, is turned down before anything is stored.
  if (layer.class_code == 6 && c->has_columns) {
    bool found = false;
    for (const kivra::Column& col : c->columns.columns)
      if (strcasecmp(col.name.c_str(), "VM_ANNO_TEXT") == 0) {
        if (col.type != 6) {
          vm::nonftlC("Annotation Column VM_ANNO_TEXT is not a BLOB");
          return -13;
        }
        found = true;
      }
    if (!found) {
      vm::nonftlC("Annotation Column VM_ANNO_TEXT is not within table");
      return -13;
    }
  }
  // The list is bound by address. It lives inside the heap-allocated context, so moving the
  // unique_ptr into src.load leaves that address unchanged.
  if (c->has_columns)
    if (const int r = K().kivra_columns_bind(c->desc.number, &c->columns, 1)) {
      kivrasrc_report_error(r);
      return -13;
    }
  K().kivra_shape_create(c->feature);
  // The map runs parallel to the columns and starts with null entries; until
  // kivrasrc_load_map_items fills it, kivrasrc_load_record finds no item for any column.
  c->map.resize(c->columns.columns.size());
  const kivra::ServerVersion* v = src.version.get();
  const int per = layer.class_code == 2 ? 50 : layer.class_code == 3 ? 100 : layer.class_code == 6 ? 10 : 1;
  if (!v) {
    if (K().kivra_stream_done() == 0) c->direct = 1;
  } else if (v->major > 3 || (v->major == 2 && v->minor > 1) || (v->major == 2 && v->minor == 1 && v->release >= 1)) {
    // Direct mode is the fallback when the client refuses the buffer, so the two flags are not set
    // together. They decide later whether inserts are counted and flushed here or ended through
    // kivra_load_end.
    if (K().kivra_stream_set_buffer(c->desc.number, per, 1000) == 0) c->buffered = 1;
    else if (K().kivra_stream_done() == 0) c->direct = 1;
  }
  src.load = std::move(c);
  return 0;
}

// Pairs the bound columns with the items of a table, so it must run after kivrasrc_load_begin and
// before the first kivrasrc_load_record. Earlier pairs are dropped first, which allows a second
// table to be mapped within one load.
int kivrasrc_load_map_items(int table, const std::vector<std::string>& old_names,
                            const std::vector<std::string>& new_names) {
  if (!src.connected) return -2;
  if (!src.load) return -3;
  LoadContext& c = *src.load;
  for (auto& m : c.map) m.reset();
  if (!c.has_columns) return 0;
  const auto& items = vm::feat::table_items(table);
  for (std::size_t k = 0; k < c.columns.columns.size(); ++k)
    for (const auto& it : items) {
      // Items are compared under the name they have in the database, after renaming and
      // replacement: an item "COVER#" finds a column "cover_". If several items lead to the same
      // column, the last one wins.
      const std::string name = column_name(it.name, old_names, new_names);
      if (name.empty() || strcasecmp(name.c_str(), c.columns.columns[k].name.c_str()) != 0) continue;
      // The definition is copied, so the map does not depend on the lifetime of the table's item
      // list.
      c.map[k] = std::make_unique<vm::feat::ItemDef>(it);
    }
  return 0;
}

// Fills the values of the bound columns from one table record. It inserts nothing itself; the next
// stored feature carries the values, so the call belongs before the one that loads the shape.
int kivrasrc_load_record(int table, int record) {
  if (!src.connected) return -2;
  if (!src.load) return -3;
  LoadContext& c = *src.load;
  if (!c.has_columns) return 0;
  // Clears what the previous record left, so a column without an item goes in as zeros and a
  // shorter text has no old tail. BLOB values are left alone because put_annotation_record sets
  // and clears them.
  for (kivra::Column& col : c.columns.columns)
    if (col.type != 6) std::fill(col.value.begin(), col.value.end(), 0);
  const int reclen = vm::MERINF(table, 2);
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1, ' ');
  if (vm::mergetC(table, record, buf.data()) != 0) return -4;
  for (std::size_t k = 0; k < c.columns.columns.size(); ++k) {
    if (!c.map[k]) continue;
    const vm::feat::ItemDef& it = *c.map[k];
    double v = 0;
    char txt[322] = {};
    vm::merdecC(buf.data(), reclen, it.position, it.width, it.type, it.dec, &v, txt);
    kivra::Column& col = c.columns.columns[k];
    unsigned char* p = col.value.data();
    const std::size_t n = col.value.size();
    switch (col.type) {
      case 5: {
        std::string t(txt);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        // The copy is limited by the text, the column width and the buffer, whichever is smallest;
        // the bytes behind it remain zero from the fill above.
        std::memcpy(p, t.data(), std::min<std::size_t>({t.size(), static_cast<std::size_t>(col.width), n}));
        break;
      }
      case 7: {
        // Dates arrive as one number of the form YYYYMMDD. 19970315 gives y = 1997, then 315 / 100
        // gives m = 3, and the remainder is d = 15. The column receives 97, 2, 15: years from 1900
        // and months from 0.
        const int y = static_cast<int>(std::trunc(v / 10000));
        const int m = static_cast<int>(std::trunc((v - y * 10000.0) / 100));
        const int d = static_cast<int>(std::trunc(v - y * 10000.0 - m * 100.0));
        const std::int32_t ymd[3] = {y - 1900, m - 1, d};
        if (n >= 12) std::memcpy(p, ymd, 12);
        break;
      }
      default: put_number(col, v); break;
    }
  }
  return 0;
}

namespace kivra_detail {

// The count is raised before the comparison, so inserts 1 to 1000 return at once and number 1001
// causes the flush. Outside direct mode the counter stays 0.
int kivrasrc_count_insert(LoadContext& c) {
  if (!c.direct || ++c.counter <= 1000) return 0;
  vm::MESSTR(vm::CFStr(".", 1), 1);  // a progress dot on the same line
  const int r = K().kivra_stream_flush();
  if (r == 0) K().kivra_stream_done();
  // Reset even after a failed flush, so the next attempt comes after another full run of inserts
  // or, if there were any, when the load ends.
  c.counter = 0;
  return r;
}

}  // namespace kivra_detail

namespace {

// Stores the context's feature after its points are set: the feature
// number, or -10.
int store_in(LoadContext& c, int entity, int& feature, const std::vector<std::size_t>* ring_ends = nullptr,
             int polygon = 0) {
  // Returned to by every loader here. The caller has already filled the points; the count and
  // entity are derived now, and f.feature starts at 0 so that the client's number can be read from
  // it after the insert.
  kivra::Feature& f = c.feature;
  f.layer = c.desc.number;
  f.feature = 0;
  f.spare = 0;
  f.count = static_cast<int>(f.points.size());
  f.entity = static_cast<std::int16_t>(entity);
  int r = K().kivra_shape_verify(f);
  // Entity 3 is the first choice for a line; if the client refuses it, the same points are tried
  // once more as entity 2.
  if (r != 0 && entity == 3) {
    f.entity = 2;
    r = K().kivra_shape_verify(f);
  }
  if (r == kivra::kInvalid && ring_ends) {
    // An area the client refuses: its rings joined where they share a
    // vertex, and verified again.
    f.points = kivrasrc_merge_rings(f.points, *ring_ends);
    // Joining changes the number of points: it drops and adds closing points and repeats shared
    // vertices, so the count must be taken again before the second verification.
    f.count = static_cast<int>(f.points.size());
    // The polygon's number is in the feature only while it is verified; it returns to 0 before the
    // insert, as for any other shape.
    f.feature = polygon;
    r = K().kivra_shape_verify(f);
    f.feature = 0;
  }
  if (r == 0) r = c.has_columns ? K().kivra_feature_insert_attrs(f) : K().kivra_feature_insert(f);
  if (r == 0) {
    // Set before the insert is counted. If the flush that follows fails, the result is -10
    // although the feature number has already been handed out.
    feature = f.feature;
    r = kivrasrc_count_insert(c);
  }
  if (r != 0) {
    kivrasrc_report_error(r);
    return -10;
  }
  return 0;
}

int store(int entity, int& feature) { return store_in(*src.load, entity, feature); }

// Has to precede the first put of each shape: it proves that src.load exists, which put and store
// dereference unchecked, and it removes the points of the previous shape.
int ready() {
  if (!src.connected) return -2;
  if (!src.load) return -3;
  src.load->feature.points.clear();
  return 0;
}

void put(double x, double y) {
  kivra::Point p;
  K().kivra_point_put(p, x, y);
  src.load->feature.points.push_back(p);
}

}  // namespace

int kivrasrc_load_label(int channel, int label, int& feature) {
  if (const int e = ready()) return e;
  vm::LabRecord rec{};
  if (vm::labrdrC(channel, label, &rec) != 0) vm::fatalC("Error in reading ARC");
  put(rec.d[0], rec.d[1]);
  return store(1, feature);
}

int kivrasrc_load_arc(int channel, int arc, int& feature) {
  if (const int e = ready()) return e;
  auto rec = std::make_unique<vm::ArcRecord>();
  if (vm::arcrdrC(channel, arc, rec.get()) != 0) vm::fatalC("Error in reading ARC");
  // The vertex count comes from the record, so it is limited to what the xy array can hold before
  // it is used as an index bound.
  for (int i = 0; i < std::clamp(rec->n, 0, vm::kArcMaxVertices); ++i) put(rec->xy[2 * i], rec->xy[2 * i + 1]);
  return store(3, feature);
}

// Stores a line the caller already has in memory. The pointer must refer to a vm::ArcRecord, since
// the cast cannot check it.
int kivrasrc_load_line(const void* arc_record, int& feature) {
  if (const int e = ready()) return e;
  const auto* rec = static_cast<const vm::ArcRecord*>(arc_record);
  for (int i = 0; i < std::clamp(rec->n, 0, vm::kArcMaxVertices); ++i) put(rec->xy[2 * i], rec->xy[2 * i + 1]);
  return store(3, feature);
}

// Unlike the arc and label loaders, an unreadable tic is reported to the caller as -4 and does not
// go through fatalC.
int kivrasrc_load_tic(int channel, int tic, int& feature) {
  if (const int e = ready()) return e;
  vm::TicRecord rec{};
  if (vm::ticrdrC(channel, tic, &rec) != 0) return -4;
  put(rec.x, rec.y);
  return store(1, feature);
}

namespace {

// A polygon from its arc list: rings closed at the 0 entries, each ring's
// points reversed, then verified as an area.
int load_rings(const std::vector<int>& list, int arc_channel, int& feature, int polygon = 0) {
  auto arc = std::make_unique<vm::ArcRecord>();
  std::vector<double> xy;
  std::vector<std::size_t> ends;
  std::size_t s = 0;
  const auto close_ring = [&] {
    // s is the first point of the open ring, counted in points while xy counts doubles. A ring
    // that gathered no points leaves no end behind, so two zeros in a row do no harm.
    if (xy.size() / 2 > s) ends.push_back(xy.size() / 2);
    // Swaps inwards from both ends, b being exclusive. For s = 4 and nine points in all, 4 changes
    // with 8 and 5 with 7, while 6 stays.
    for (std::size_t a = s, b = xy.size() / 2; a + 1 < b; ++a, --b) {
      std::swap(xy[2 * a], xy[2 * (b - 1)]);
      std::swap(xy[2 * a + 1], xy[2 * (b - 1) + 1]);
    }
    s = xy.size() / 2;
  };
  for (const int a : list) {
    if (a == 0) {
      close_ring();
      continue;
    }
    if (vm::arcrdrC(arc_channel, std::abs(a), arc.get()) != 0) vm::fatalC("Error in reading ARC");
    // An arc with the same polygon on both sides is no part of the boundary, for example a
    // dangling arc inside the polygon, so it adds no points.
    if (arc->lpoly == arc->rpoly) continue;
    const int n = std::clamp(arc->n, 0, vm::kArcMaxVertices);
    const bool has = xy.size() / 2 > s;
    // Consecutive arcs meet in a node, so all but the first arc of a ring leave out their first
    // point: arcs of 3 and 4 points give 6.
    for (int k = has ? 1 : 0; k < n; ++k) {
      // A negative arc number means the arc is walked from its end. With n = 4 the vertices are
      // taken as 3, 2, 1, 0.
      const int j = a > 0 ? k : n - 1 - k;
      xy.push_back(arc->xy[2 * j]);
      xy.push_back(arc->xy[2 * j + 1]);
    }
  }
  // The list need not end in a 0, so a ring still open is closed here; without this it would be
  // missing from ends and would not be reversed.
  if (xy.size() / 2 != s) close_ring();
  // The points go into a list that ready() emptied, so the indices in ends hold for the feature's
  // points as well, as the ring joining requires.
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) put(xy[i], xy[i + 1]);
  return store_in(*src.load, 5, feature, &ends, polygon);
}

// The annotation's placement points and its BLOB (71, then the record's
// words, big-endian) into the context of a load or of the annotation
// writer, and the insert.
int put_annotation_record(const void* record, int words, int& feature, bool writer) {
  LoadContext& c = writer ? *src.annotation : *src.load;
  const auto* rec = static_cast<const vm::AnnoRecord*>(record);
  const std::size_t bytes =
      4 * static_cast<std::size_t>(std::clamp(words, 0, static_cast<int>(sizeof(vm::AnnoRecord) / 4)));
  // The points are cleared and added here because ready() and put() work on src.load alone, while
  // this may be writing to src.annotation.
  c.feature.points.clear();
  const int n = std::clamp(rec->npts, 0, vm::kAnnoMaxPoints);
  for (int i = 0; i < n; ++i) {
    kivra::Point p;
    K().kivra_point_put(p, rec->pts[2 * i], rec->pts[2 * i + 1]);
    c.feature.points.push_back(p);
  }
  std::vector<unsigned char> blob(4 + bytes);
  const std::int32_t magic = 71;
  std::memcpy(blob.data(), &magic, 4);
  std::memcpy(blob.data() + 4, record, bytes);
  // Works on the whole BLOB with the leading word included, as its offsets count from there. A
  // BLOB shorter than 548 bytes is left unswapped.
  kivrasrc_swap_annotation(blob);
  // The writer's BLOB is the one column it selected; a load's, its
  // "VM_ANNO_TEXT" column.
  kivra::Column* column = nullptr;
  if (writer) {
    if (!c.columns.columns.empty()) column = &c.columns.columns.front();
  } else {
    for (kivra::Column& col : c.columns.columns)
      if (strcasecmp(col.name.c_str(), "VM_ANNO_TEXT") == 0) column = &col;
  }
  if (column) column->value = std::move(blob);
  // One placement point is stored as a point, any other number as a line. The BLOB must already be
  // in the column at this moment, since the insert takes it from there.
  const int r = store_in(c, n == 1 ? 1 : 3, feature);
  // kivrasrc_load_record skips BLOB columns, so the text is dropped here and cannot go along with
  // a later feature.
  if (column) column->value.clear();
  return r;
}

}  // namespace

int kivrasrc_load_polygon(int polygon_channel, int arc_channel, int polygon, int& feature) {
  if (const int e = ready()) return e;
  auto pal = std::make_unique<vm::PalRecord>();
  // An unreadable polygon becomes an empty arc list, and the outcome is then up to the client's
  // verification of an area without points.
  if (vm::palrdrC(polygon_channel, polygon, pal.get()) != 0) pal->n = 0;
  std::vector<int> list;
  for (int i = 0; i < pal->n; ++i) {
    // The record holds kPalBlock entries at a time. When i reaches a multiple of that, the next
    // block replaces the current one, requested by its first entry counted from 1; hence i + 1
    // there and the modulo below.
    if (i >= vm::kPalBlock && i % vm::kPalBlock == 0)
      if (vm::palrdmC(polygon_channel, i + 1, pal.get()) != 0) vm::fatalC("Error in reading PAL");
    list.push_back(pal->e[3 * (i % vm::kPalBlock)]);
  }
  return load_rings(list, arc_channel, feature, polygon);
}

int kivrasrc_load_node(int table, int arc_channel, int node, int& feature) {
  if (const int e = ready()) return e;
  double x = 0, y = 0;
  if (!node_point(table, arc_channel, node, x, y)) return -4;
  put(x, y);
  return store(1, feature);
}

// The memory list is read from index 1 and has the same form as a polygon's arc list: signed arc
// numbers, with 0 between rings.
int kivrasrc_load_region(int memory, int count, int arc_channel, int& feature) {
  if (const int e = ready()) return e;
  std::vector<int> arcs;
  for (int i = 1; i <= count; ++i) {
    std::int32_t v = 0;
    int st = 0;
    vm::MEMGET(memory, i, &v, st);
    if (st != 0) vm::fatalC("Error in reading PAL");
    arcs.push_back(v);
  }
  return load_rings(arcs, arc_channel, feature);
}

int kivrasrc_load_annotation(int channel, int number, int& feature) {
  if (const int e = ready()) return e;
  auto rec = std::make_unique<vm::AnnoRecord>();
  if (vm::annrdrC(channel, number, rec.get()) != 0) vm::fatalC("Error in reading ANNotation");
  // The size follows the number of points, 4 words for each. Two points give 144 words, so the
  // BLOB has 4 + 576 = 580 bytes, and the byte swap finds (145 - 137) / 4 * 2 = 4 doubles, the x
  // and y of both.
  const int words = 4 * std::clamp(rec->npts, 0, vm::kAnnoMaxPoints) + 136;
  return put_annotation_record(rec.get(), words, feature, false);
}

// Opens a second context, separate from src.load, whose single bound column is the named BLOB.
// Results are -9 when the layer has no attribute table and -13 when the column is missing, is no
// BLOB or cannot be bound.
int kivrasrc_annotation_begin(const LayerRecord& layer, const std::string& column) {
  if (!src.connected) return -2;
  kivrasrc_annotation_end();
  auto c = std::make_unique<LoadContext>();
  if (const int r = lookup(layer.source, c->desc)) {
    kivrasrc_report_error(r);
    return -5;
  }
  if (int r = K().kivra_stream_query_ids(c->desc.number, c->columns, {column})) {
    if (r == kivra::kDbError) r = K().kivra_dbms_error();
    return r == kivra::kNoAttributeTable ? -9 : -13;
  }
  if (c->columns.columns.empty() || c->columns.columns[0].type != 6) return -13;
  c->columns.columns.resize(1);
  c->has_columns = true;
  if (const int r = K().kivra_columns_bind(c->desc.number, &c->columns, 1)) {
    kivrasrc_report_error(r);
    return -13;
  }
  K().kivra_shape_create(c->feature);
  // The annotation writer uses direct mode alone, so its end needs no buffered branch.
  if (K().kivra_stream_done() == 0) c->direct = 1;
  src.annotation = std::move(c);
  return 0;
}

int kivrasrc_annotation_end() {
  if (!src.annotation) return 0;
  if (!src.connected) return -2;
  LoadContext& c = *src.annotation;
  if (c.direct && c.counter)
    if (const int r = K().kivra_stream_flush()) {
      kivrasrc_report_error(r);
      return -2;
    }
  // The same order as in kivrasrc_load_end: the shape and the binding are released while the
  // context that holds them still exists.
  K().kivra_shape_free(c.feature);
  K().kivra_columns_bind(c.desc.number, nullptr, 1);
  src.annotation.reset();
  return 0;
}

int kivrasrc_put_annotation(const void* record, int words, int& feature) {
  if (!src.connected) return -2;
  if (!src.annotation) return -3;
  return put_annotation_record(record, words, feature, true);
}

// ---------------------------------------------------------------- logs

int kivrasrc_save_log(LayerRecord& layer, const std::string& log) {
  if (!src.connected) return -2;
  int ch = 0;
  if (kivrasrc_open(layer, {}, ch) != 0) {
    kivrasrc_close(ch);
    return -1;
  }
  Channel& c = *channel_of(ch);
  int stream = 0;
  if (const int r = K().kivra_stream_create(log, 1, stream)) {
    kivrasrc_close(ch);
    kivrasrc_report_error(r);
    return -7;
  }
  if (const int r = kivrasrc_prepare_search(c, 0)) {
    K().kivra_stream_free(stream);
    kivrasrc_close(ch);
    return r;
  }
  // Once the query has started, a failure must leave no partly filled log: the stream is released
  // first, then the log is deleted and the channel closed, and the error is reported last.
  const auto fail = [&](int code, int status) {
    K().kivra_stream_free(stream);
    K().kivra_log_delete(log);
    kivrasrc_close(ch);
    kivrasrc_report_error(code);
    return status;
  };
  const int method = kivrasrc_search_method(layer.search_relation);
  // Without a filter the client fills the stream in one call, and only a negative result is an
  // error.
  if (layer.filter_relation == 0) {
    const int r = c.attribute_only ? K().kivra_log_query(stream, c.desc.number, layer.query)
                                   : K().kivra_layer_query(stream, c.desc.number, method, layer.query);
    if (r < 0) return fail(r, -31);
  } else {
    std::int32_t f = 0;
    int r = c.attribute_only ? K().kivra_log_query_prepare(c.desc.number, f, layer.query)
                             : K().kivra_query_kind(c.desc.number, method, f, layer.query, 0);
    // A filtered search goes hit by hit: the body passes the feature to the stream and asks for
    // the next until r is not 0. The two "done" codes are the normal end, also when the first call
    // returns one and the log stays empty.
    while (r == 0) {
      K().kivra_query_prepare(stream, c.desc.number, f);
      r = c.attribute_only ? K().kivra_log_describe(c.desc.number, f) : K().kivra_stream_describe(f);
    }
    if (r != kivra::kSearchDone && r != kivra::kStreamDone) return fail(r, -33);
  }
  K().kivra_stream_free(stream);
  if (const int r = kivrasrc_close(ch)) {
    // A log whose channel did not close properly is not kept, and the caller gets the status of
    // the close.
    K().kivra_log_delete(log);
    return r;
  }
  return 0;
}

int kivrasrc_delete_log(const std::string& log) {
  K().kivra_log_delete(log);
  return 0;
}

// ---------------------------------------------------------------- creation

int kivrasrc_column_definitions(int table, const std::vector<std::string>& old_names,
                                const std::vector<std::string>& new_names, int room, std::string& text) {
  text.clear();
  if (!src.connected) return -2;
  const auto& tn = kivra_detail::names();
  // A type name missing from a short list becomes an empty string, so the list is not read past
  // its end.
  const auto name_of = [&](int i) {
    return static_cast<std::size_t>(i) < tn.size() ? tn[static_cast<std::size_t>(i)] : "";
  };
  for (const auto& it : vm::feat::table_items(table)) {
    const std::string name = column_name(it.name, old_names, new_names);
    if (name.empty()) continue;
    int def[5] = {};
    if (vm::merexiC(table, it.name.c_str(), def) == 0) continue;
    const int width = it.width, type = it.type, dec = it.dec > 0 ? it.dec : 0;
    std::string t;
    if (type == 1) t = name_of(6);
    else if (type == 2) t = name_of(4) + "(" + std::to_string(width) + ")";
    else if (type >= 3 && type <= 6) {
      // Whole numbers are graded by width: 2 digits use name 0, 4 use name 1 and 5 or more use
      // name 2. With decimals, widths below 5 use name 2 and the rest name 3, so width 8 with 2
      // decimals gets name 3.
      if (dec == 0) t = width < 3 ? name_of(0) : width < 5 ? name_of(1) : name_of(2);
      else t = width < 5 ? name_of(2) : name_of(3);
    } else {
      vm::meschrC(it.name.c_str());
      vm::nonftlC("%1% is an illegal column type for conversion.");
      text.clear();
      return -10;
    }
    const std::string d = name + " " + t;
    // The first definition is taken whatever the room. A later one is left out if it does not fit,
    // and the loop goes on, so a shorter one may still follow. With room 20, a text of 10 and a
    // definition of 8 reach 20 with the separator and do not fit.
    if (text.empty()) text = d;
    else if (static_cast<int>(text.size() + d.size() + 2) < room) text += ", " + d;
  }
  return 0;
}

namespace {

// The record count of the feature file of class CODE of one coverage; 0
// when it does not open. Nodes count twice the arcs.
int feature_count(const std::string& cov, int code, const char* sub) {
  int n = 0;
  if (code == 1) {
    const int ch = vm::labopnC(cov.c_str(), 1);
    if (ch > 0) n = vm::labrecC(ch), vm::labclsC(ch);
  } else if (code == 2 || code == 4) {
    // An arc has two end nodes, so twice the number of arcs is an upper limit for the nodes, which
    // are usually shared: 10 arcs count as 20.
    const int ch = vm::arcopnC(cov.c_str(), 1);
    if (ch > 0) n = vm::arcrecC(ch) * (code == 4 ? 2 : 1), vm::arcclsC(ch);
  } else if (code == 3) {
    const int ch = vm::palopnC(cov.c_str(), 1);
    if (ch > 0) n = vm::palrecC(ch), vm::palclsC(ch);
  } else if (code == 5) {
    const int ch = vm::ticopnC(cov.c_str(), 1);
    if (ch > 0) n = vm::TICREC(ch), vm::ticclsC(ch);
  } else {
    const int ch = vm::annopnC(cov.c_str(), sub, 1);
    if (ch > 0) n = vm::annrecC(ch), vm::annclsC(ch);
  }
  return n;
}

}  // namespace

int kivrasrc_create_layer(const std::string& dataset, const std::string& layer, const std::string& coverage,
                          const std::string& class_text, double grid, const std::string& keyword, int count,
                          const std::vector<std::string>& old_names, const std::vector<std::string>& new_names) {
  if (!src.connected) return -2;
  if (const int c = dataset_check(dataset, true)) return c;
  int code = 0;
  char sub[129] = {};
  vm::fc2codC(class_text.c_str(), &code, sub);
  std::vector<kivra::LayerDesc> list;
  int number = 0;
  if (K().kivra_layer_list(list) == 0) {
    // The smallest number from 2 up that no layer carries.
    std::vector<int> taken;
    taken.reserve(list.size());
    for (const auto& d : list) taken.push_back(d.number);
    std::sort(taken.begin(), taken.end());
    number = 2;
    // Depends on the sorted order. With 1, 2, 3 and 5 taken, number goes from 2 to 3 to 4, and 5
    // ends the search, so the new layer is 4.
    for (int t : taken)
      if (t == number) ++number;
      else if (t > number) break;
  }
  // Both tables are indexed by the class code, with entry 0 as filler. Read with the letters of
  // entity_letters, 0x0E allows s, l and r, 0x31 allows p, P and D, and 0x07 allows p, s and l.
  static const int masks[] = {0, 0x01, 0x0E, 0x31, 0x01, 0x01, 0x07};
  static const int points[] = {0, 1, 50, 100, 1, 1, 10};
  // Must stay ahead of the table lookups below, which have entries for no other codes.
  if (code < 1 || code > 6) return -10;
  kivra::LayerDesc d;
  d.number = number;
  std::strncpy(d.name, layer.c_str(), sizeof d.name - 1);
  // The grid is scaled to the client's units and its fraction cut off: 2.5 with a factor of 1000
  // is 2500, but with a factor of 1 it is 2.
  d.grid[0] = static_cast<std::int32_t>(grid * src.unit_factor);
  d.mask = masks[code];
  d.byte50 = 50;
  d.two = 2;
  std::strncpy(d.keyword, keyword.c_str(), sizeof d.keyword - 1);
  // The coverages of the specification (one coverage, or the tiles of a
  // library layer): their features are counted, the first one's attribute
  // table gives the columns.
  int features = 0;
  std::string attribute_coverage;
  if (sel::lslsta1C(coverage.c_str(), code, sub) == 0) {
    for (char tile[256] = {}; sel::lslnxtC(tile) == 0;) {
      std::string path = sel::lsl_current_path();
      if (path.empty()) path = tile;
      if (attribute_coverage.empty()) attribute_coverage = path;
      features += feature_count(path, code, sub);
    }
  }
  sel::lslendC();
  int per = points[code];
  // With a keyword, both size estimates are passed on as 0, and the counted features have no
  // effect.
  if (!keyword.empty()) features = per = 0;
  if (const int r = K().kivra_layer_finish(d, features, per)) {
    if (r == kivra::kBadGridSize) {
      vm::mesdblC(grid, 3);
      vm::nonftlC("Grid size of %1% is invalid");
    } else if (r == kivra::kBadSecurityClass) {
      vm::nonftlC("Security class of 0 is invalid");
    } else if (r == kivra::kBadEntityMask) {
      vm::nonftlC("Entitiy mask is invalid");
    } else if (r == kivra::kBadLayerNumber) {
      vm::mesintC(number);
      vm::nonftlC("Layer number of %1% is invalid");
    } else if (r == kivra::kLayerExists) {
      vm::meschrC(layer.c_str());
      vm::mesintC(number);
      vm::nonftlC("Layer '%1%'(%2%) already exists");
    }
    kivrasrc_report_error(r);
    return -10;
  }
  // A count of -1 asks for a layer without attributes. If no coverage was found or its table does
  // not open, the layer is likewise left without them, and the result is still 0.
  if (count != -1 && !attribute_coverage.empty()) {
    int ch = 0, nrec = 0, reclen = 0;
    vm::meroatC(attribute_coverage.c_str(), code, sub, 1, &ch, &nrec, &reclen);
    if (ch > 0) {
      std::string defs;
      kivrasrc_column_definitions(ch, old_names, new_names, 4096, defs);
      // Annotation layers get the BLOB column in addition to the table's own items, because
      // kivrasrc_load_begin insists on it when it loads such a layer with attributes.
      if (code == 6) {
        const std::string blob = kivra_detail::names().size() > 5 ? kivra_detail::names()[5] : "long raw";
        if (defs.empty()) defs = "VM_ANNO_TEXT " + blob;
        else if (defs.size() < 4096 - 16) defs += ", VM_ANNO_TEXT " + blob;
      }
      vm::MERCLS(ch);
      if (const int r = K().kivra_layer_create(number, defs)) {
        vm::meschrC(layer.c_str());
        vm::mesintC(number);
        vm::nonftlC("Error in creating attributes for '%1%'(%2%)");
        // The layer itself exists by now, so it is removed again; otherwise a failed call would
        // leave a layer without its attributes and keep the number occupied.
        K().kivra_layer_delete(number, 1);
        kivrasrc_report_error(r);
        return -10;
      }
    }
  }
  return 0;
}

}  // namespace vp
