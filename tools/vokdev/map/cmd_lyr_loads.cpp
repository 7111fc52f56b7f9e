// "vokdev lyr"'s routines of the source drivers' loading, the search-shape
// operations and the shape-file writer, by their names with their
// arguments in order. A shape is a WKT text; a list of names one "A,B,..."
// text after its count. The loads after "load_open LAYER FLAG" go to that
// layer until the next load_open; the coverage channels they read are
// opened by the feature library's names (meroatC, labopnC, ...).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "lyr_script.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"
#include "vplib/layers/shpwrite.hpp"

namespace vokdev::lyr_script {

namespace {

using gkscript::Call;
using gkscript::Table;

// The first N names of an "A,B,..." list.
std::vector<std::string> first_names(int n, const std::string& text) {
  std::vector<std::string> out = names(text);
  if (n < 0 || static_cast<std::size_t>(n) > out.size()) throw std::runtime_error("fewer names than COUNT");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

vp::ShapeRef shape(Call& c) {
  vp::ShapeRef s = shape_of_wkt(c.text());
  if (!s) throw std::runtime_error("a POINT, LINESTRING or POLYGON was expected");
  return s;
}

// The WKT of a shape whose points are all there; an empty text otherwise
// (a shape emptied by shape_free or shape_alloc_points).
void out_shape(Call& c, const vp::LayerShape* s) {
  const bool whole = s && s->count > 0 && s->points.size() >= 2 * static_cast<std::size_t>(s->count) &&
                     (s->type != 5 || s->points.size() >= 4) && s->type >= 1 && s->type <= 5;
  c.out_text(whole ? wkt_of_shape(*s) : std::string());
}

// The layer the loads go to.
std::string& loading() {
  static std::string name;
  return name;
}

// NAME A B: the loads of a record that answer with a writer's status.
template <class F>
gkscript::Routine record_load(F f) {
  return [f](Call& c) {
    const int a = c.integer(), b = c.integer();
    int st = 0;
    c.out(f(loading(), a, b, st));
    c.out(st);
  };
}
template <class F>
gkscript::Routine three_load(F f) {
  return [f](Call& c) {
    const int a = c.integer(), b = c.integer(), d = c.integer();
    int st = 0;
    c.out(f(loading(), a, b, d, st));
    c.out(st);
  };
}
// NAME "WKT": a routine that changes the shape in place.
template <class F>
gkscript::Routine in_place(F f) {
  return [f](Call& c) {
    vp::ShapeRef s = shape(c);
    c.out(f(*s));
    out_shape(c, s.get());
  };
}

// NAME A B and NAME A B C: the layer manager's loads, on the layer named
// first.
template <class F>
gkscript::Routine named_record_load(F f) {
  return [f](Call& c) {
    const std::string name = c.text();
    const int a = c.integer(), b = c.integer();
    int st = 0;
    c.out(f(name, a, b, st));
    c.out(st);
  };
}
template <class F>
gkscript::Routine named_three_load(F f) {
  return [f](Call& c) {
    const std::string name = c.text();
    const int a = c.integer(), b = c.integer(), d = c.integer();
    int st = 0;
    c.out(f(name, a, b, d, st));
    c.out(st);
  };
}

}  // namespace

// The layer manager's loads by their own names, the layer named on each
// line (load_open and lyr_load_open choose it for the driver's loads).
const Table& manager_load_routines() {
  // clang-format off
  static const Table table{
      {"lyr_load_close", [](Call& c) { c.out(vp::lyr_load_close(c.text())); }},
      // lyr_load_columns NAME TABLE COUNT "OLD,..." "NEW,..."
      {"lyr_load_columns", [](Call& c) {
         const std::string name = c.text();
         const int table_no = c.integer();
         const int n = c.integer();
         const std::vector<std::string> old_names = first_names(n, c.text());
         c.out(vp::lyr_load_columns(name, table_no, old_names, first_names(n, c.text())));
       }},
      // lyr_load_attributes NAME TABLE RECORD
      {"lyr_load_attributes", [](Call& c) {
         const std::string name = c.text();
         const int table_no = c.integer();
         c.out(vp::lyr_load_attributes(name, table_no, c.integer()));
       }},
      {"lyr_load_point", named_record_load(vp::lyr_load_point)},
      {"lyr_load_line", named_record_load(vp::lyr_load_line)},
      {"lyr_load_polygon", named_three_load(vp::lyr_load_polygon)},
      // lyr_load_shape NAME [X Y ...]: the point list of one arc record
      {"lyr_load_shape", [](Call& c) {
         const std::string name = c.text();
         const std::unique_ptr<vm::ArcRecord> rec = arc_record(c);
         int st = 0;
         c.out(vp::lyr_load_shape(name, rec.get(), st));
         c.out(st);
       }},
      {"lyr_load_ring_list", named_three_load(vp::lyr_load_ring_list)},
      {"lyr_load_node", named_three_load(vp::lyr_load_node)},
  };
  // clang-format on
  return table;
}

const Table& load_routines() {
  // clang-format off
  static const Table table{
      // load_open LAYER WITH_ATTRIBUTES
      {"load_open", [](Call& c) {
         loading() = c.text();
         c.out(vp::lyr_load_open(loading(), c.integer()));
       }},
      {"load_close", [](Call& c) { c.out(vp::lyr_load_close(loading())); }},
      // load_columns TABLE COUNT "OLD,..." "NEW,..."
      {"load_columns", [](Call& c) {
         const int table_no = c.integer();
         const int n = c.integer();
         const std::vector<std::string> old_names = first_names(n, c.text());
         c.out(vp::lyr_load_columns(loading(), table_no, old_names, first_names(n, c.text())));
       }},
      {"load_attributes", [](Call& c) {
         const int table_no = c.integer();
         c.out(vp::lyr_load_attributes(loading(), table_no, c.integer()));
       }},
      {"load_point", record_load(vp::lyr_load_point)},
      {"load_line", record_load(vp::lyr_load_line)},
      {"load_polygon", three_load(vp::lyr_load_polygon)},
      // load_shape [X Y ...]: the point list of one arc record
      {"load_shape", [](Call& c) {
         const std::unique_ptr<vm::ArcRecord> rec = arc_record(c);
         int st = 0;
         c.out(vp::lyr_load_shape(loading(), rec.get(), st));
         c.out(st);
       }},
      {"load_ring_list", three_load(vp::lyr_load_ring_list)},
      {"load_node", three_load(vp::lyr_load_node)},
      {"load_tic", record_load(vp::lyr_load_tic)},
      // The coverage channels the loads read, opened for reading:
      // meroatC COV CLASS: CHANNEL RECORDS (the class's attribute table),
      // labopnC, arcopnC, palopnC, ticopnC COV: CHANNEL.
      {"meroatC", [](Call& c) {
         const std::string cov = c.text();
         const int kind = c.integer();
         int ch = 0, nrec = 0, reclen = 0;
         vm::meroatC(cov.c_str(), kind, "", 1, &ch, &nrec, &reclen);
         c.out(ch);
         c.out(nrec);
       }},
      {"labopnC", [](Call& c) { c.out(vm::labopnC(c.text().c_str(), 1)); }},
      {"arcopnC", [](Call& c) { c.out(vm::arcopnC(c.text().c_str(), 1)); }},
      {"palopnC", [](Call& c) { c.out(vm::palopnC(c.text().c_str(), 1)); }},
      {"ticopnC", [](Call& c) { c.out(vm::ticopnC(c.text().c_str(), 1)); }},
      // ---- search shapes ----
      // shape_alloc_points "WKT" COUNT: STATUS POINTS
      {"shape_alloc_points", [](Call& c) {
         vp::ShapeRef s = shape(c);
         c.out(vp::shape_alloc_points(*s, c.integer()));
         c.out(static_cast<double>(s->points.size() / 2));
       }},
      {"shape_free", [](Call& c) {
         vp::ShapeRef s = shape(c);
         c.out(vp::shape_free(*s));
         c.out(static_cast<double>(s->points.size() + s->z.size() + s->m.size()));
       }},
      // shape_bounds "WKT": STATUS [XMIN YMIN XMAX YMAX ZMIN ZMAX MMIN MMAX]
      {"shape_bounds", [](Call& c) {
         vp::ShapeRef s = shape(c);
         c.out(vp::shape_bounds(*s));
         c.out_array(std::vector<double>{s->xmin, s->ymin, s->xmax, s->ymax, s->zmin, s->zmax, s->mmin, s->mmax});
       }},
      // shape_make KIND COUNT [X Y ...]: "WKT"
      {"shape_make", [](Call& c) {
         const int kind = c.integer(), n = c.integer();
         const std::vector<double> xy = c.array();
         if (n > 0 && xy.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("fewer points than COUNT");
         const vp::ShapeRef s = vp::shape_make(kind, n, xy.data());
         out_shape(c, s.get());
       }},
      {"shape_copy", [](Call& c) {
         const vp::ShapeRef s = shape(c);
         const vp::ShapeRef t = vp::shape_copy(s.get());
         out_shape(c, t.get());
       }},
      {"shape_reverse", in_place(vp::shape_reverse)},
      {"shape_reorient_rings", in_place(vp::shape_reorient_rings)},
      // shape_buffer "WKT" DISTANCE WEED: "WKT"
      {"shape_buffer", [](Call& c) {
         const vp::ShapeRef s = shape(c);
         const double d = c.num(), weed = c.num();
         const vp::ShapeRef b = vp::shape_buffer(s.get(), d, weed);
         out_shape(c, b.get());
       }},
      // shape_points "WKT" CAPACITY: STATUS TYPE COUNT [X Y ...]
      {"shape_points", [](Call& c) {
         const vp::ShapeRef s = shape(c);
         const int capacity = c.integer();
         std::vector<double> xy(2 * static_cast<std::size_t>(std::clamp(capacity, 0, 1 << 20)));
         int type = 0, count = 0;
         const int st = vp::shape_points(*s, static_cast<int>(xy.size() / 2), type, count, xy.data());
         xy.resize(st == 0 ? 2 * static_cast<std::size_t>(std::max(count, 0)) : 0);
         c.out(st);
         c.out(type);
         c.out(count);
         c.out_array(xy);
       }},
      // shape_relate "WKT_A" "WKT_B" RELATION DISTANCE TRUTH
      {"shape_relate", [](Call& c) {
         const vp::ShapeRef a = shape(c), b = shape(c);
         const int relation = c.integer();
         const double d = c.num();
         c.out(vp::shape_relate(a.get(), b.get(), relation, d, c.integer()));
       }},
      // lyr_write_shapefile "LAYER" "FILE" COUNT "ITEM,..."
      {"lyr_write_shapefile", [](Call& c) {
         const std::string layer = c.text(), file = c.text();
         const int n = c.integer();
         c.out(vp::lyr_write_shapefile(layer, file, first_names(n, c.text())));
       }},
  };
  // clang-format on
  return table;
}

}  // namespace vokdev::lyr_script
