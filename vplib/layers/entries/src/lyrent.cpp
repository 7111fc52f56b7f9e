#include "vplib/layers/lyrent.hpp"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/cforms.hpp"
#include "vmfeat/geometry.hpp"
#include "vplib/gapsys/gapsys.hpp"
#include "vplib/layers/kivrasrc.hpp"
#include "vplib/layers/lyrlist.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "vplib/layers/shpwrite.hpp"

// The map composition's polygon draping routine and the shade symbol
// setter. (Their headers bring the line-symbol tables, whose records clash
// by name with the layer records.)
namespace mc {
void DRPPLY(int n, const double* x, const double* y);
}  // namespace mc
namespace vp {
void CSHSYM(const int& symbol);
}  // namespace vp

namespace vp {

namespace {

// The NUL-terminated copy of a fixed-width text, within its limit.
std::string T(CFStr s, std::size_t limit = 63) {
  std::string t = s.str();
  if (t.size() > limit) t.resize(limit);
  return t;
}
constexpr std::size_t kPath = 255, kQuery = 1023;

std::vector<std::string> list(const CFStr* names, int count) {
  std::vector<std::string> out;
  for (int i = 0; names && i < count; ++i) out.push_back(T(names[i]));
  return out;
}

struct State {
  ShapeRef held;
  int held_index = -1;
  std::vector<LayerRecord*> layers;
  std::size_t layer_at = 0;
  std::vector<ItemDef> items;
  std::size_t item_at = 0;
  std::vector<std::string> datasets;
  std::size_t dataset_at = 0;
} st;

void release_held() {
  st.held.reset();
  st.held_index = -1;
}

int done(int& status, int r) {
  status = r;
  return r;
}

}  // namespace

int LYREND(int& status) {
  release_held();
  return done(status, lyr_term());
}
int LYRCRE(CFStr name, const int& kind, CFStr source, CFStr server, CFStr cls, int& status) {
  return done(status, lyr_create(T(name), kind, T(source, kPath), T(server), T(cls)));
}
int LYRFCL(CFStr name, int& code) {
  const LayerRecord* l = lyr_find(T(name));
  code = l ? l->class_code : 0;
  return code;
}
int LYRDEL(CFStr name, int& status) { return done(status, lyr_delete(T(name))); }
int LYRLCK(CFStr name, const int& kind, const double* box, const int& mode, int& status) {
  double b[4] = {};
  if (box) std::copy(box, box + 4, b);
  return done(status, lyr_lock(T(name), kind, b, mode));
}
int LYRPRT(int& result) { return result = lyr_list(); }
int LYRDES(CFStr name, int& status) { return done(status, lyr_describe(T(name))); }
int LYRDSF(CFStr path, int& status) { return done(status, lyr_describe_file(T(path, kPath))); }
int LYRSAV(CFStr path, int& status) { return done(status, lyr_save(T(path, kPath))); }
int LYRRST(CFStr path, int& status) { return done(status, lyr_restore(T(path, kPath))); }
int LYRQRY(CFStr name, CFStr query, int& status) { return done(status, lyr_set_query(T(name), T(query, kQuery))); }
int LYRSFT(CFStr name, const int& relation, const double& distance, CFStr other, const int& feature, int& status) {
  return done(status, lyr_set_search_feature(T(name), relation, distance, T(other), feature));
}
int LYRFFT(CFStr name, const int& relation, const double& distance, CFStr other, const int& feature, const int& truth,
           int& status) {
  return done(status, lyr_set_filter_feature(T(name), relation, distance, T(other), feature, truth));
}
int LYRACC(CFStr name, const int& mode, int& status) { return done(status, lyr_set_access(T(name), mode)); }
int LYRNEA(const int& index, const double& x, const double& y, const double& distance, int& feature, int& status) {
  return done(status, lyr_search_near(index, x, y, distance, feature));
}
int LYRWIN(const int& index, const double& xmin, const double& ymin, const double& xmax, const double& ymax,
           int& status) {
  const double box[4] = {xmin, ymin, xmax, ymax};
  return done(status, lyr_search_window(index, box));
}
int LYRFSU(const int& index, int& feature, int& status) {
  return done(status, lyr_search_first_for_update(index, feature));
}
int LYRFST(const int& index, int& feature, int& status) { return done(status, lyr_search_first(index, feature)); }
int LYRNXT(const int& index, int& feature, int& status) { return done(status, lyr_search_next(index, feature)); }
int LYRPUT(const int& index, CFStr item, const double& value, CFStr text, int& status) {
  return done(status, lyr_search_put(index, T(item), value, T(text, kPath)));
}
int LYRDSL(CFStr name, int& status) { return done(status, lyr_delete_selected(T(name))); }
int LYRRLG(CFStr name, CFStr log, int& status) { return done(status, lyr_release_log(T(name), T(log, kPath))); }
int LYRDFT(CFStr name, const int& value, int& status) { return done(status, lyr_delete_feature(T(name), value)); }
int LYREXT(CFStr name, double* box, double& zmin, double& zmax, double& mmin, double& mmax, int& status) {
  LayerExtent e{};
  const int r = lyr_extent(T(name), e);
  if (box) std::copy(e.begin(), e.begin() + 4, box);
  zmin = e[4], zmax = e[5], mmin = e[6], mmax = e[7];
  return done(status, r);
}
int LYRSWR(CFStr name, CFStr file, int& status) { return done(status, lyr_selection_write(T(name), T(file, kPath))); }
int LYRSDL(CFStr name, CFStr file, int& status) { return done(status, lyr_selection_delete(T(name), T(file, kPath))); }
int LYRSRD(CFStr name, CFStr file, const int& record, int& value, int& status) {
  return done(status, lyr_selection_read(T(name), T(file, kPath), record, value));
}
int LYRSCN(CFStr name, CFStr file, int& count, int& status) {
  return done(status, lyr_selection_count(T(name), T(file, kPath), count));
}
int LYRLOP(CFStr name, const int& with_attributes, int& status) {
  return done(status, lyr_load_open(T(name), with_attributes));
}
int LYRLCL(CFStr name, int& status) { return done(status, lyr_load_close(T(name))); }
int LYRLCO(CFStr name, const int& table, const int& count, const CFStr* old_names, const CFStr* new_names,
           int& status) {
  return done(status, lyr_load_columns(T(name), table, list(old_names, count), list(new_names, count)));
}
int LYRLAT(CFStr name, const int& table, const int& record, int& status) {
  return done(status, lyr_load_attributes(T(name), table, record));
}
int LYRLPT(CFStr name, const int& channel, const int& record, int& out, int& status) {
  return done(status, lyr_load_point(T(name), channel, record, out));
}
int LYRLLN(CFStr name, const int& channel, const int& record, int& out, int& status) {
  return done(status, lyr_load_line(T(name), channel, record, out));
}
int LYRLPY(CFStr name, const int& polygons, const int& arcs, const int& record, int& out, int& status) {
  return done(status, lyr_load_polygon(T(name), polygons, arcs, record, out));
}
int LYRLSH(CFStr name, const void* point_list, int& out, int& status) {
  return done(status, lyr_load_shape(T(name), point_list, out));
}
int LYRLRG(CFStr name, const int& memory, const int& count, const int& arcs, int& out, int& status) {
  return done(status, lyr_load_ring_list(T(name), memory, count, arcs, out));
}
int LYRLND(CFStr name, const int& table, const int& arcs, const int& record, int& out, int& status) {
  return done(status, lyr_load_node(T(name), table, arcs, record, out));
}
int LYRLTC(CFStr name, const int& channel, const int& record, int& out, int& status) {
  return done(status, lyr_load_tic(T(name), channel, record, out));
}
int LYRLAN(CFStr name, const int& channel, const int& record, int& out, int& status) {
  return done(status, lyr_load_annotation(T(name), channel, record, out));
}
int LYRABG(CFStr name, CFStr column, int& status) { return done(status, lyr_annotation_begin(T(name), T(column))); }
int LYRAEN(CFStr name) { return lyr_annotation_end(T(name)); }
int LYRANP(CFStr name, const void* record, const int& words, int& feature, int& status) {
  return done(status, lyr_annotation_put(T(name), record, words, feature));
}
int LYRLMD(CFStr name, int& mode, int& status) { return done(status, lyr_load_mode(T(name), mode)); }
int LYRTIM(int& stamp) { return stamp = lyr_stamp(); }
int LYRSUM(CFStr name, int& kind, FStr source, FStr server, FStr cls, int& exists, int& status) {
  std::string so, se, cl;
  const int r = lyr_summary(T(name), kind, so, se, cl, exists);
  if (r == 0) {
    source.assign(so);
    server.assign(se);
    cls.assign(cl);
  }
  return done(status, r);
}
int LYRSHP(CFStr name, CFStr file, const int& count, const CFStr* items, int& status) {
  return done(status, lyr_write_shapefile(T(name), T(file, kPath), list(items, count)));
}
int LYRCON(CFStr server, CFStr instance, CFStr user, CFStr password, int& status) {
  st.datasets.clear();
  st.dataset_at = 0;
  return done(status, kivrasrc_connect(T(server), T(instance, 11), T(user, 127), T(password, 127)));
}
int LYRDIS(CFStr dataset, int& status) {
  st.datasets.clear();
  st.dataset_at = 0;
  return done(status, kivrasrc_disconnect(T(dataset, 11)));
}
int LYRKDS(CFStr dataset, CFStr layer, FStr text, int& status) {
  std::string t;
  int r = kivrasrc_describe_layer(T(dataset, 11), T(layer, 67), t);
  if (r == -5) r = 0;
  text.assign(t);
  return done(status, r);
}
int LYRKLS(CFStr dataset, int& status) { return done(status, kivrasrc_report_layers(T(dataset, 11))); }
int LYRKCL(CFStr layer, int& status) { return done(status, kivrasrc_report_columns(T(layer, 67))); }
int LYRSRV(FStr dataset, int& status) {
  std::string name;
  const int r = kivrasrc_dataset_name(name);
  // A name longer than the field is cut to it.
  if (r == 0) dataset.assign(name.substr(0, static_cast<std::size_t>(std::max(dataset.n, 0))));
  return done(status, r);
}
int LYRKCR(CFStr dataset, CFStr layer, CFStr coverage, CFStr cls, const double& grid, CFStr keyword, const int& count,
           const CFStr* old_names, const CFStr* new_names, int& status) {
  return done(status, kivrasrc_create_layer(T(dataset, 11), T(layer), T(coverage, kPath), T(cls), grid, T(keyword, 31),
                                            count, list(old_names, count), list(new_names, count)));
}
int LYRKLY(CFStr dataset, CFStr layer, int& status) {
  return done(status, kivrasrc_drop_layer(T(dataset, 11), T(layer, 67)));
}

// ---------------------------------------------------------------- with logic

int LYRSSH(CFStr name, const int& relation, const double& distance, const int& kind, const int& count,
           const double* points, int& status) {
  return done(status, lyr_set_search_shape(T(name), relation, distance, shape_make(kind, count, points)));
}
int LYRFSH(CFStr name, const int& relation, const double& distance, const int& kind, const int& count,
           const double* points, const int& truth, int& status) {
  return done(status, lyr_set_filter_shape(T(name), relation, distance, shape_make(kind, count, points), truth));
}

namespace {

int give_items(int r, const std::vector<ItemDef>& items, int capacity, int& count, int* types, int* widths, FStr* names,
               int& status) {
  count = 0;
  if (r != 0) return done(status, r);
  count = std::min(static_cast<int>(items.size()), std::max(capacity, 0));
  for (int i = 0; i < count; ++i) {
    if (types) types[i] = items[static_cast<std::size_t>(i)].type;
    if (widths) widths[i] = items[static_cast<std::size_t>(i)].width;
    if (names) names[i].assign(items[static_cast<std::size_t>(i)].name);
  }
  return done(status, 0);
}

}  // namespace

int LYRITS(CFStr name, const int& capacity, int& count, int* types, int* widths, FStr* names, int& status) {
  std::vector<ItemDef> items;
  const int r = lyr_items(T(name), items);
  return give_items(r, items, capacity, count, types, widths, names, status);
}
int LYRCIT(const int& index, const int& capacity, int& count, int* types, int* widths, FStr* names, int& status) {
  std::vector<ItemDef> items;
  const int r = lyr_search_items(index, items);
  return give_items(r, items, capacity, count, types, widths, names, status);
}
int LYROPN(CFStr name, const int& count, const CFStr* names, int& index, int& status) {
  release_held();
  return done(status, lyr_search_open(T(name), list(names, count), index));
}
int LYRCLS(const int& index, int& status) {
  release_held();
  return done(status, lyr_search_close(index));
}
int LYRDRW(const int& index, const int& shade, int& status) {
  CSHSYM(shade);
  ShapeRef s;
  const int r = lyr_search_shape(index, s);
  if (r != 0 || !s) return done(status, r != 0 ? r : -22);
  std::vector<double> x(static_cast<std::size_t>(s->count)), y(x.size());
  for (int i = 0; i < s->count; ++i) {
    x[static_cast<std::size_t>(i)] = s->points[2 * static_cast<std::size_t>(i)];
    y[static_cast<std::size_t>(i)] = s->points[2 * static_cast<std::size_t>(i) + 1];
  }
  mc::DRPPLY(s->count, x.data(), y.data());
  return done(status, 0);
}

namespace {

// The points REDUCE keeps of points [from, to) of the shape.
std::vector<double> reduced(const LayerShape& s, int from, int to, double tolerance) {
  std::vector<double> xy(s.points.begin() + 2 * from, s.points.begin() + 2 * to);
  int n = to - from;
  std::vector<int> kept(static_cast<std::size_t>(std::max(n, 1)));
  if (n > 2) vm::REDUCE(xy.data(), n, tolerance, kept.data());
  xy.resize(2 * static_cast<std::size_t>(n));
  return xy;
}

void weed(LayerShape& s, double tolerance) {
  std::vector<double> out;
  if (s.outer_count < 1) {
    out = reduced(s, 0, s.count, tolerance);
  } else {
    const double fx = s.points[0], fy = s.points[1];
    const auto same = [&](int i, int j) {
      return s.points[2 * i] == s.points[2 * j] && s.points[2 * i + 1] == s.points[2 * j + 1];
    };
    // The first ring is outer_count points; each later ring runs to the
    // repetition of its own first point and is followed by the shape's
    // first point.
    std::vector<std::pair<int, int>> rings{{0, std::min(s.outer_count, s.count)}};
    for (int at = rings[0].second; at < s.count;) {
      int end = at + 1;
      while (end < s.count && !same(end, at)) ++end;
      rings.push_back({at, std::min(end + 1, s.count)});
      at = end + 1;
      if (at < s.count && same(at, 0)) ++at;
    }
    int first_ring_kept = 0;
    for (std::size_t k = 0; k < rings.size(); ++k) {
      std::vector<double> r = reduced(s, rings[k].first, rings[k].second, tolerance);
      if (r.size() >= 2 && (r[0] != r[r.size() - 2] || r[1] != r[r.size() - 1])) r.insert(r.end(), {r[0], r[1]});
      out.insert(out.end(), r.begin(), r.end());
      if (k == 0) first_ring_kept = static_cast<int>(r.size() / 2);
      else out.insert(out.end(), {fx, fy});
    }
    s.outer_count = first_ring_kept;
  }
  s.points = std::move(out);
  s.count = static_cast<int>(s.points.size() / 2);
}

}  // namespace

int LYRGSH(const int& index, const int& capacity, int& type, const double& tolerance, double* box, int& first_ring,
           int& count, double* points, int& status) {
  release_held();
  ShapeRef s;
  const int r = lyr_search_shape(index, s);
  if (r != 0 || !s) return done(status, r != 0 ? r : -22);
  if (tolerance > 0 && s->count > 2) weed(*s, tolerance);
  type = s->type;
  count = s->count;
  if (box) {
    box[0] = s->xmin, box[1] = s->ymin, box[2] = s->xmax, box[3] = s->ymax;
  }
  first_ring = s->outer_count;
  const int n = std::min(count, std::max(capacity, 0));
  if (points) std::copy(s->points.begin(), s->points.begin() + 2 * n, points);
  st.held = std::move(s);
  st.held_index = index;
  return done(status, 0);
}

int LYRGPT(const int& capacity, const int& first, double* points, int& status) {
  if (!st.held || first < 1 || first > st.held->count) return done(status, -1);
  const int n = std::min(st.held->count - first + 1, std::max(capacity, 0));
  if (points)
    std::copy(st.held->points.begin() + 2 * (first - 1), st.held->points.begin() + 2 * (first - 1 + n), points);
  return done(status, 0);
}

int LYRCEN(double& x, double& y, int& status) {
  if (!st.held) return done(status, -1);
  if (st.held->type != 3 && st.held->type != 4) return done(status, -2);
  if (lyr_search_kind(st.held_index) == kShapeSource) {
    double p[2] = {};
    int s = 0;
    const int index = st.held_index;
    GAPLAB(index, p, s);
    x = p[0], y = p[1];
    return done(status, 0);
  }
  x = st.held->centre_x;
  y = st.held->centre_y;
  return done(status, 0);
}

int LYRGET(const int& index, CFStr item, int& type, double& value, FStr text, const int& width, int& length,
           int& status) {
  ItemValue v;
  const int r = lyr_search_get(index, T(item), v);
  if (r != 0) return done(status, r);
  type = v.type;
  length = v.length;
  value = v.number;
  const int w = std::min(width, text.n);
  if (v.type == 5) {
    text.assign(std::string(v.text ? v.text : "", static_cast<std::size_t>(std::max(v.length, 0)))
                    .substr(0, static_cast<std::size_t>(std::max(w, 0))));
  } else if (v.type == 6) {
    if (v.text && w > 0) std::memcpy(text.p, v.text, static_cast<std::size_t>(std::min(v.length, w)));
  } else if (v.type == 7) {
    value = v.date ? (v.date->years + 1900) * 10000.0 + (v.date->month + 1) * 100.0 + v.date->day : 0;
  }
  return done(status, 0);
}

int LYRGQY(CFStr name, FStr query, int& status) {
  std::string q;
  const int r = lyr_get_query(T(name), q);
  if (r == 0) query.assign(q.empty() ? " " : q);
  return done(status, r);
}

namespace {

int give_spatial(int r, int capacity, const LayerShape* shape, const std::string& layer, int feature_in,
                 int& shape_type, int& count, double* points, FStr other, int& feature, int& status) {
  if (r != 0) return done(status, r);
  feature = feature_in;
  if (feature_in != 0) {
    other.assign(layer);
    count = 0;
    shape_type = 10;
    return done(status, 0);
  }
  if (!shape) return done(status, -1);
  std::vector<double> xy(2 * static_cast<std::size_t>(std::max(capacity, 0)));
  const int s = shape_points(*shape, capacity, shape_type, count, xy.data());
  if (points && s == 0) std::copy(xy.begin(), xy.begin() + 2 * std::min(count, capacity), points);
  return done(status, s);
}

}  // namespace

int LYRGSR(CFStr name, const int& capacity, int& relation, double& distance, int& shape_type, int& count,
           double* points, FStr other, int& feature, int& status) {
  const LayerShape* shape = nullptr;
  std::string layer;
  int f = 0;
  const int r = lyr_get_search(T(name), relation, distance, shape, layer, f);
  return give_spatial(r, capacity, shape, layer, f, shape_type, count, points, other, feature, status);
}

int LYRGFL(CFStr name, const int& capacity, int& relation, double& distance, int& shape_type, int& count,
           double* points, FStr other, int& feature, int& truth, int& status) {
  const LayerShape* shape = nullptr;
  std::string layer;
  int f = 0;
  const int r = lyr_get_filter(T(name), relation, distance, shape, truth, f, layer);
  return give_spatial(r, capacity, shape, layer, f, shape_type, count, points, other, feature, status);
}

int LYRALL(const int& capacity, int& count, FStr* names, int& status) {
  const auto all = lyr_all();
  count = static_cast<int>(all.size());
  for (int i = 0; names && i < std::min(count, std::max(capacity, 0)); ++i)
    names[i].assign(all[static_cast<std::size_t>(i)]->name);
  return done(status, 0);
}

int LYRLST(const int& restart, CFStr kind_filter, CFStr class_filter, FStr name, int& status) {
  // Only a restart of 0 takes the list; past its end (or with none taken)
  // the list stays at its end.
  if (restart == 0) {
    st.layers = lyr_all();
    st.layer_at = 0;
  }
  std::string kf = T(kind_filter), cf = T(class_filter, 127);
  if (!kf.empty() && kf[0] == '-') kf.erase(0, 1);
  if (!cf.empty() && cf[0] == '-') cf.erase(0, 1);
  const int kind = strcasecmp(kf.c_str(), "kivra") == 0   ? kKivraSource
                   : strcasecmp(kf.c_str(), "shape") == 0 ? kShapeSource
                                                          : 0;
  int code = 0;
  char sub[129] = {};
  if (!cf.empty()) vm::fc2codC(cf.c_str(), &code, sub);
  while (st.layer_at < st.layers.size()) {
    const LayerRecord* l = st.layers[st.layer_at++];
    if (kind != 0 && l->kind != kind) continue;
    if (!cf.empty()) {
      if (l->class_code != code) continue;
      if (sub[0] != '\0' && std::strcmp(sub, "*") != 0 && strcasecmp(sub, l->subclass.c_str()) != 0) continue;
    }
    name.assign(l->name);
    return done(status, 0);
  }
  st.layers.clear();
  st.layer_at = 0;
  return done(status, 1);
}

int LYRITM(CFStr name, const int& restart, FStr item, int& status) {
  if (restart == 0) {
    st.items.clear();
    st.item_at = 0;
    if (lyr_items(T(name), st.items) != 0) st.items.clear();
  }
  if (st.item_at < st.items.size()) {
    item.assign(st.items[st.item_at++].name);
    return done(status, 0);
  }
  st.items.clear();
  st.item_at = 0;
  return done(status, 1);
}

namespace {

int find_item(int r, const std::vector<ItemDef>& items, const std::string& name, int& type, int& width, int& status) {
  type = 0;
  if (r != 0) return done(status, r);
  const ItemDef* found = nullptr;
  for (const ItemDef& it : items)
    if (strcasecmp(it.name.c_str(), name.c_str()) == 0) found = &it;
  if (!found) return done(status, 1);
  type = found->type;
  width = found->width;
  return done(status, 0);
}

}  // namespace

int LYRIDF(CFStr name, CFStr item, int& type, int& width, int& status) {
  std::vector<ItemDef> items;
  const int r = lyr_items(T(name), items);
  return find_item(r, items, T(item), type, width, status);
}
int LYRCID(const int& index, CFStr item, int& type, int& width, int& status) {
  std::vector<ItemDef> items;
  const int r = lyr_search_items(index, items);
  return find_item(r, items, T(item), type, width, status);
}

int LYRDSC(CFStr dataset, const int& restart, FStr layer, int& status) {
  if (restart == 0) {
    st.datasets.clear();
    st.dataset_at = 0;
    if (const int r = kivrasrc_list_layers(T(dataset, 11), st.datasets)) return done(status, r);
  }
  if (st.dataset_at < st.datasets.size()) {
    layer.assign(st.datasets[st.dataset_at++]);
    return done(status, 0);
  }
  return done(status, 1);
}

void LYRMTY(const int& type, const int& text_width, const int& target, int* def) {
  def[0] = 1;
  int out = 0;
  switch (type) {
    case 1: def[1] = 2, def[2] = 5, def[3] = 0, out = 5; break;
    case 2: def[1] = 4, def[2] = 5, def[3] = 0, out = 10; break;
    case 3: def[1] = 4, def[2] = 6, def[3] = 3, out = 10; break;
    case 4: def[1] = 8, def[2] = 6, def[3] = 3, out = 12; break;
    case 5: def[1] = text_width, def[2] = 2, def[3] = 0, out = text_width; break;
    case 7: def[1] = 8, def[2] = 1, def[3] = 3, out = 10; break;
    default: def[0] = 0; return;
  }
  if (target == 5) def[4] = out;
}

}  // namespace vp
