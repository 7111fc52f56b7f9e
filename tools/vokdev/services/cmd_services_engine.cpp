// "vokdev services run": the spatial database engine client's routines by
// their names, each called on the installed client (before kivra_connect it
// refuses with its statuses). A shape is a handle @N that kivra_shape_create
// gives and kivra_shape_free ends; a point or a box of client units is
// written [X Y] and [XMIN YMIN XMAX YMAX]; a layer description prints as its
// number and name.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivra/kivra.hpp"
#include "services_engine.hpp"
#include "tin_script_bind.hpp"

namespace vokdev::services_script {
namespace {

using gkscript::Call;
using tinscript::bound;

kivra::Client& K() { return kivra::client(); }

// The shapes the script made, owned here until kivra_shape_free.
std::list<std::unique_ptr<kivra::Feature>>& shapes() {
  static std::list<std::unique_ptr<kivra::Feature>> held;
  return held;
}
kivra::Feature& shape(Call& c) { return c.held<kivra::Feature>("a shape"); }

// A client unit of the script, kept inside the 32-bit range.
std::int32_t word(double v) {
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}
kivra::Point point_of(Call& c) {
  const std::vector<double> v = c.numbers(2);
  return {word(v[0]), word(v[1])};
}
kivra::Box box_of(Call& c) {
  const std::vector<double> v = c.numbers(4);
  return {{word(v[0]), word(v[1])}, {word(v[2]), word(v[3])}};
}
void out_box(Call& c, const kivra::Box& b) { c.out_array(std::vector<int>{b.lo.x, b.lo.y, b.hi.x, b.hi.y}); }
void out_layer(Call& c, const kivra::LayerDesc& d, int status) {
  c.out(d.number);
  c.out_text(std::string(d.name, strnlen(d.name, sizeof d.name)));
  c.out(status);
}
// The texts left on the line.
std::vector<std::string> names_of(Call& c) {
  std::vector<std::string> v;
  while (c.next_is_text()) v.push_back(c.text());
  return v;
}
// NAME NUMBER "COLUMN"...: COUNT "COLUMN"... STATUS, the columns bound.
gkscript::Routine column_query(int (kivra::Client::*f)(int, kivra::ColumnList&, const std::vector<std::string>&)) {
  return [f](Call& c) {
    const int number = c.integer();
    const std::vector<std::string> names = names_of(c);
    kivra::ColumnList list;
    const int st = (K().*f)(number, list, names);
    c.out(static_cast<double>(list.columns.size()));
    for (const kivra::Column& col : list.columns) c.out_text(col.name);
    c.out(st);
  };
}
// NAME @SHAPE: STATUS, the next feature of a query or a log into the shape.
gkscript::Routine next_into(int (kivra::Client::*f)(kivra::Feature&)) {
  return [f](Call& c) { c.out((K().*f)(shape(c))); };
}
// NAME: STATUS, and NAME with nothing to give.
gkscript::Routine status_of(int (kivra::Client::*f)()) {
  return [f](Call& c) { c.out((K().*f)()); };
}
gkscript::Routine plain(void (kivra::Client::*f)()) {
  return [f](Call&) { (K().*f)(); };
}

void add_connection_and_layers(gkscript::Table& t) {
  // clang-format off
  t.insert({
      // kivra_connect "SERVER" "INSTANCE" "USER" "PASSWORD": STATUS
      {"kivra_connect", bound(+[](const std::string& s, const std::string& i, const std::string& u,
                                  const std::string& p) { return K().kivra_connect(s, i, u, p); })},
      {"kivra_disconnect", plain(&kivra::Client::kivra_disconnect)},
      {"kivra_connect_check", status_of(&kivra::Client::kivra_connect_check)},
      {"kivra_commit", plain(&kivra::Client::kivra_commit)},
      {"kivra_error_clear", plain(&kivra::Client::kivra_error_clear)},
      // kivra_error_text: "TEXT" STATUS
      {"kivra_error_text", bound(+[](std::string& text) { return K().kivra_error_text(text); })},
      // kivra_server_describe: MAJOR MINOR RELEASE "DBMS" STATUS
      {"kivra_server_describe", [](Call& c) {
         kivra::ServerVersion v;
         const int st = K().kivra_server_describe(v);
         for (int w : {v.major, v.minor, v.release}) c.out(w);
         c.out_text(std::string(v.dbms, strnlen(v.dbms, sizeof v.dbms)));
         c.out(st);
       }},
      // kivra_layer_by_number and kivra_layer_describe NUMBER, kivra_layer_by_name
      // "NAME": NUMBER "NAME" STATUS
      {"kivra_layer_by_number", [](Call& c) {
         kivra::LayerDesc d;
         const int st = K().kivra_layer_by_number(c.integer(), d);
         out_layer(c, d, st);
       }},
      {"kivra_layer_describe", [](Call& c) {
         kivra::LayerDesc d;
         const int st = K().kivra_layer_describe(c.integer(), d);
         out_layer(c, d, st);
       }},
      {"kivra_layer_by_name", [](Call& c) {
         kivra::LayerDesc d;
         const int st = K().kivra_layer_by_name(c.text(), d);
         out_layer(c, d, st);
       }},
      // kivra_layer_create NUMBER "DEFINITIONS": STATUS
      {"kivra_layer_create", bound(+[](int n, const std::string& defs) { return K().kivra_layer_create(n, defs); })},
      // kivra_layer_finish NUMBER "NAME" FEATURES PER: STATUS, the layer
      // described by its number and name
      {"kivra_layer_finish", [](Call& c) {
         kivra::LayerDesc d;
         d.number = c.integer();
         const std::string name = c.text();
         if (name.size() >= sizeof d.name) throw std::runtime_error("a layer name of at most 63 characters");
         name.copy(d.name, name.size());
         const int a = c.integer(), b = c.integer();
         c.out(K().kivra_layer_finish(d, a, b));
       }},
      {"kivra_layer_set_mode", bound(+[](int n, int mode) { return K().kivra_layer_set_mode(n, mode); })},
      {"kivra_layer_columns", [](Call& c) {
         kivra::ColumnList list;
         const int st = K().kivra_layer_columns(c.integer(), list);
         c.out(static_cast<double>(list.columns.size()));
         for (const kivra::Column& col : list.columns) c.out_text(col.name);
         c.out(st);
       }},
      {"kivra_stream_query_ids", column_query(&kivra::Client::kivra_stream_query_ids)},
      {"kivra_stream_query_list", column_query(&kivra::Client::kivra_stream_query_list)},
      // kivra_layer_set_envelope [BOX]: STATUS; kivra_layer_set_real XMIN
      // YMIN XMAX YMAX (dataset units): STATUS
      {"kivra_layer_set_envelope", [](Call& c) { c.out(K().kivra_layer_set_envelope(box_of(c))); }},
      {"kivra_layer_set_real", bound(+[](double a, double b, double d, double e) {
         return K().kivra_layer_set_real(a, b, d, e);
       })},
      // kivra_layer_set_spec @SHAPE: STATUS; kivra_layer_set_kind @SHAPE A B: STATUS
      {"kivra_layer_set_spec", [](Call& c) { c.out(K().kivra_layer_set_spec(shape(c))); }},
      {"kivra_layer_set_kind", [](Call& c) {
         const kivra::Feature& f = shape(c);
         const int a = c.integer(), b = c.integer();
         c.out(K().kivra_layer_set_kind(f, a, b));
       }},
      // kivra_search_box NUMBER "QUERY": [BOX] STATUS
      {"kivra_search_box", [](Call& c) {
         const int n = c.integer();
         kivra::Box b;
         const int st = K().kivra_search_box(n, c.text(), b);
         out_box(c, b);
         c.out(st);
       }},
      {"kivra_layer_query", bound(+[](int a, int b, int d, const std::string& q) {
         return K().kivra_layer_query(a, b, d, q);
       })},
      // kivra_layer_log_get "LOG": LAYER [FEATURES] STATUS
      {"kivra_layer_log_get", [](Call& c) {
         std::int32_t layer = 0;
         std::vector<std::int32_t> ids;
         const int st = K().kivra_layer_log_get(c.text(), layer, ids);
         c.out(layer);
         c.out_array(ids);
         c.out(st);
       }},
  });
  // clang-format on
}

void add_shapes_and_streams(gkscript::Table& t) {
  // clang-format off
  t.insert({
      // kivra_shape_create: @SHAPE STATUS
      {"kivra_shape_create", [](Call& c) {
         auto f = std::make_unique<kivra::Feature>();
         const int st = K().kivra_shape_create(*f);
         c.out_handle(f.get());
         shapes().push_back(std::move(f));
         c.out(st);
       }},
      {"kivra_shape_free", [](Call& c) {
         kivra::Feature* f = c.release<kivra::Feature>();
         if (f == nullptr) return;
         K().kivra_shape_free(*f);
         shapes().remove_if([f](const std::unique_ptr<kivra::Feature>& p) { return p.get() == f; });
       }},
      // kivra_shape_copy @TO @FROM: STATUS
      {"kivra_shape_copy", [](Call& c) {
         kivra::Feature& to = shape(c);
         const kivra::Feature& from = shape(c);
         c.out(K().kivra_shape_copy(to, from));
       }},
      // kivra_point_put X Y: [PX PY], the point in client units;
      // kivra_point_get [PX PY]: X Y
      {"kivra_point_put", [](Call& c) {
         const double x = c.num(), y = c.num();
         kivra::Point p;
         K().kivra_point_put(p, x, y);
         c.out_array(std::vector<int>{p.x, p.y});
       }},
      {"kivra_point_get", [](Call& c) {
         const kivra::Point p = point_of(c);
         double x = 0, y = 0;
         K().kivra_point_get(p, x, y);
         c.out(x);
         c.out(y);
       }},
      // kivra_shape_get @SHAPE: ENTITY COUNT STATUS; kivra_shape_get_points
      // @SHAPE: [X Y ...] STATUS; kivra_shape_get_ext @SHAPE: [BOX] STATUS
      {"kivra_shape_get", [](Call& c) {
         int entity = 0, count = 0;
         const int st = K().kivra_shape_get(shape(c), entity, count);
         c.out(entity);
         c.out(count);
         c.out(st);
       }},
      {"kivra_shape_get_points", [](Call& c) {
         std::vector<kivra::Point> pts;
         const int st = K().kivra_shape_get_points(shape(c), pts);
         std::vector<int> xy;
         for (const kivra::Point& p : pts) xy.insert(xy.end(), {p.x, p.y});
         c.out_array(xy);
         c.out(st);
       }},
      {"kivra_shape_get_ext", [](Call& c) {
         kivra::Box b;
         const int st = K().kivra_shape_get_ext(shape(c), b);
         out_box(c, b);
         c.out(st);
       }},
      // kivra_stream_fetch NUMBER METHOD @SHAPE "QUERY" WORD: STATUS;
      // kivra_log_fetch STREAM @SHAPE "QUERY": STATUS; kivra_stream_query
      // NUMBER FEATURE @SHAPE: STATUS
      {"kivra_stream_fetch", [](Call& c) {
         const int n = c.integer(), method = c.integer();
         kivra::Feature& f = shape(c);
         const std::string q = c.text();
         c.out(K().kivra_stream_fetch(n, method, f, q, c.integer()));
       }},
      {"kivra_log_fetch", [](Call& c) {
         const int n = c.integer();
         kivra::Feature& f = shape(c);
         c.out(K().kivra_log_fetch(n, f, c.text()));
       }},
      {"kivra_stream_query", [](Call& c) {
         const int n = c.integer(), feature = c.integer();
         c.out(K().kivra_stream_query(n, feature, shape(c)));
       }},
      {"kivra_stream_next", next_into(&kivra::Client::kivra_stream_next)},
      {"kivra_stream_fetch_shape", next_into(&kivra::Client::kivra_stream_fetch_shape)},
      {"kivra_log_next", next_into(&kivra::Client::kivra_log_next)},
      {"kivra_query_end", plain(&kivra::Client::kivra_query_end)},
      {"kivra_query_free", plain(&kivra::Client::kivra_query_free)},
      {"kivra_log_end", plain(&kivra::Client::kivra_log_end)},
      {"kivra_stream_flush", status_of(&kivra::Client::kivra_stream_flush)},
      {"kivra_stream_done", status_of(&kivra::Client::kivra_stream_done)},
      {"kivra_load_end", status_of(&kivra::Client::kivra_load_end)},
      {"kivra_stream_set_buffer", bound(+[](int a, int b, int d) { return K().kivra_stream_set_buffer(a, b, d); })},
      // kivra_stream_create "LOG" MODE: STREAM STATUS
      {"kivra_stream_create", bound(+[](const std::string& log, int mode, int& stream) {
         return K().kivra_stream_create(log, mode, stream);
       })},
      {"kivra_stream_reset", bound(+[](int s) { return K().kivra_stream_reset(s); })},
      {"kivra_stream_free", bound(+[](int s) { K().kivra_stream_free(s); })},
      {"kivra_stream_close", bound(+[](int s) { K().kivra_stream_close(s); })},
      // kivra_stream_describe: FEATURES STATUS
      {"kivra_stream_describe", bound(+[](std::int32_t& n) { return K().kivra_stream_describe(n); })},
      // kivra_log_open "LOG" WORD: NUMBER FIRST STATUS
      {"kivra_log_open", [](Call& c) {
         const std::string log = c.text();
         std::int32_t number = 0, first = 0;
         const int st = K().kivra_log_open(log, number, first, c.integer());
         c.out(number);
         c.out(first);
         c.out(st);
       }},
      // kivra_log_describe STREAM: FEATURES STATUS
      {"kivra_log_describe", bound(+[](int s, std::int32_t& n) { return K().kivra_log_describe(s, n); })},
      {"kivra_log_release", bound(+[](const std::string& log) { return K().kivra_log_release(log); })},
      {"kivra_log_query", bound(+[](int a, int b, const std::string& q) { return K().kivra_log_query(a, b, q); })},
      // kivra_log_query_prepare STREAM "QUERY": FEATURE STATUS
      {"kivra_log_query_prepare", [](Call& c) {
         const int s = c.integer();
         std::int32_t feature = 0;
         const int st = K().kivra_log_query_prepare(s, feature, c.text());
         c.out(feature);
         c.out(st);
       }},
      // kivra_query_kind NUMBER METHOD "QUERY" WORD: FEATURE STATUS
      {"kivra_query_kind", [](Call& c) {
         const int n = c.integer(), method = c.integer();
         const std::string q = c.text();
         std::int32_t feature = 0;
         const int st = K().kivra_query_kind(n, method, feature, q, c.integer());
         c.out(feature);
         c.out(st);
       }},
      {"kivra_query_prepare", bound(+[](int a, int b, int d) { return K().kivra_query_prepare(a, b, d); })},
      {"kivra_object_delete", bound(+[](int n) { return K().kivra_object_delete(n); })},
      {"kivra_object_lock", bound(+[](int a, int b) { return K().kivra_object_lock(a, b); })},
      // kivra_object_lock_area NUMBER MODE [BOX]: STATUS
      {"kivra_object_lock_area", [](Call& c) {
         const int n = c.integer(), mode = c.integer();
         c.out(K().kivra_object_lock_area(n, mode, box_of(c)));
       }},
  });
  // clang-format on
}

}  // namespace

void add_engine_client(gkscript::Table& t) {
  add_connection_and_layers(t);
  add_shapes_and_streams(t);
}

}  // namespace vokdev::services_script
