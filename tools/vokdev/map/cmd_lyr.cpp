// Data-source layers:
//   vokdev lyr SCRIPT
//       runs one layer-manager call a line (SCRIPT "-" reads standard input):
//         create NAME KIND SOURCE CLASS      query NAME TEXT
//         search NAME REL DIST WKT           filter NAME REL DIST TRUTH WKT
//         scan NAME [ITEM...]                shape NAME N
//         list   describe NAME   extent NAME   delete NAME
//         save FILE   restore FILE   describe-file FILE
//         export NAME OUT.shp [ITEM...]
//         cover2shp COVERAGE CLASS OUT.shp    (CLASS point, line, polygon,
//                                              node or tic)
//         connect SERVER INSTANCE USER PASSWORD
//                                             (SERVER spatialite: INSTANCE a
//                                              database file; postgis: a
//                                              connection text; "-" none)
//         disconnect DATASET|-    layers DATASET    columns LAYER
//         newlayer DATASET LAYER COVERAGE CLASS GRID
//         load NAME COVERAGE CLASS            (a coverage class's features
//                                              and attributes into layer NAME)
//         gaps NAME N YSEP YOFF ANGLE         ("gap Y X1 X2" per stretch of
//                                              feature N, in the line frame)
//       or a layer-manager routine by its name (lyr_create, lyr_search_open,
//       ...), a load (load_open, load_shape, ...), a search-shape operation
//       (shape_make, shape_relate, ...), lyr_write_shapefile, a
//       fixed-width-text entry (LYRCRE, LYROPN, LYRGSH, ...) or relate entry
//       (LYRROP, ...), a source's own routine (covsrc_*, shpsrc_*,
//       kivrasrc_*), a driver operation with the layer kind first (first 2
//       CHANNEL, ...), a shape-file selection routine (SHP*) or a gap
//       routine (GAP*), with its arguments in order, as "gk run" takes them.
//       A script ends with status 1 when a call failed.
//   vokdev lyr kivra-error CODE
//       prints the text of a database client's status code.
//       A call that fails prints "status N". A scan prints "feature N" and
//       then ITEM=VALUE per item, for every feature that passes.
//   vokdev lyr relate REL DIST TRUTH [FILE]
//       reads pairs of WKT lines (A the search shape, B the feature) and
//       prints 1 or 0 per pair.
// REL is a relation keyword or code; WKT a POINT, LINESTRING or POLYGON.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "lyr_script.hpp"
#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmshape/vmshape.hpp"
#include "vokdev.hpp"
#include "vplib/gapsys/gapsys.hpp"
#include "vplib/layers/kivrasrc.hpp"
#include "vplib/layers/lyrent.hpp"
#include "vplib/layers/lyrlist.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shpwrite.hpp"
#include "vplib/layers/shapes.hpp"

namespace {

// Rings (or the one line, or the one point) of a WKT text; the kind is 1
// point, 2 line, 3 polygon, 0 unknown.
int parse_wkt(const std::string& text, std::vector<std::vector<double>>& rings) {
  rings.clear();
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::string word;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
  const int kind = word == "POINT" ? 1 : word == "LINESTRING" ? 2 : word == "POLYGON" ? 3 : 0;
  if (!kind) return 0;
  int depth = 0;
  std::vector<double>* cur = nullptr;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
      if ((kind == 3 && depth == 2) || (kind != 3 && depth == 1)) {
        rings.emplace_back();
        cur = &rings.back();
      }
      ++i;
    } else if (c == ')') {
      --depth;
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      char* end = nullptr;
      const double v = std::strtod(text.c_str() + i, &end);
      if (!cur || end == text.c_str() + i) return 0;
      cur->push_back(v);
      i = static_cast<std::size_t>(end - text.c_str());
    } else {
      ++i;
    }
  }
  for (auto& r : rings)
    if (r.size() < 2 || r.size() % 2) return 0;
  return rings.empty() ? 0 : kind;
}

// The code of a relation keyword or number; a word that is neither is
// reported (its code 0 would leave the search or filter unset).
bool relation_of(const std::string& word, int& code) {
  code = vp::relation_code(word);
  if (code != 0 || word == "0") return true;
  std::fprintf(stderr, "vokdev lyr: unknown relation %s\n", word.c_str());
  return false;
}

vp::ShapeRef make_shape(const std::string& wkt) {
  std::vector<std::vector<double>> rings;
  const int kind = parse_wkt(wkt, rings);
  if (!kind) return nullptr;
  if (kind != 3 || rings.size() == 1)
    return vp::shape_make(kind, static_cast<int>(rings[0].size() / 2), rings[0].data());
  // Several rings: each closed, those after the first followed by the
  // shape's first point.
  auto s = std::make_unique<vp::LayerShape>();
  s->type = 4;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    auto ring = rings[r];
    if (ring[0] != ring[ring.size() - 2] || ring[1] != ring[ring.size() - 1]) {
      ring.push_back(ring[0]);
      ring.push_back(ring[1]);
    }
    s->points.insert(s->points.end(), ring.begin(), ring.end());
    if (r == 0) s->outer_count = static_cast<int>(ring.size() / 2);
    else s->points.insert(s->points.end(), {s->points[0], s->points[1]});
  }
  s->count = static_cast<int>(s->points.size() / 2);
  vp::shape_bounds(*s);
  return s;
}

std::string num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

std::string coords(const vp::LayerShape& s, int from, int to) {
  std::string out;
  for (int i = from; i < to; ++i) {
    if (i > from) out += ",";
    out += num(s.points[2 * i]) + " " + num(s.points[2 * i + 1]);
  }
  return out;
}

std::string to_wkt(const vp::LayerShape& s) {
  switch (s.type) {
    case 1:
      if (s.count == 1) return "POINT (" + coords(s, 0, 1) + ")";
      return "MULTIPOINT (" + coords(s, 0, s.count) + ")";
    case 2: return "LINESTRING (" + coords(s, 0, s.count) + ")";
    case 3: return "POLYGON ((" + coords(s, 0, s.count) + "))";
    case 4: {
      std::string out = "POLYGON ((" + coords(s, 0, s.outer_count) + ")";
      int at = s.outer_count;
      while (at < s.count - 1) {
        int end = at + 1;
        while (end < s.count &&
               (s.points[2 * end] != s.points[2 * at] || s.points[2 * end + 1] != s.points[2 * at + 1]))
          ++end;
        if (end >= s.count) break;
        out += ",(" + coords(s, at, end + 1) + ")";
        at = end + 2;  // past the ring's closing point and the shape's first point
      }
      return out + ")";
    }
    case 5: {
      const double x0 = s.points[0], y0 = s.points[1], x1 = s.points[2], y1 = s.points[3];
      return "POLYGON ((" + num(x0) + " " + num(y0) + "," + num(x0) + " " + num(y1) + "," + num(x1) + " " + num(y1) +
             "," + num(x1) + " " + num(y0) + "," + num(x0) + " " + num(y0) + "))";
    }
    default: return "EMPTY";
  }
}

void status(int r) {
  if (r != 0) std::printf("status %d\n", r);
}

std::string rest_of(std::istringstream& in) {
  std::string r;
  std::getline(in, r);
  const std::size_t a = r.find_first_not_of(' ');
  return a == std::string::npos ? "" : r.substr(a);
}

int scan(const std::string& name, const std::vector<std::string>& items) {
  int index = 0;
  int r = vp::lyr_search_open(name, items, index);
  if (r != 0) {
    status(r);
    vp::lyr_search_close(index);
    return r;
  }
  int feature = 0;
  for (r = vp::lyr_search_first(index, feature); r == 0; r = vp::lyr_search_next(index, feature)) {
    std::printf("feature %d\n", feature);
    for (const std::string& it : items) {
      vp::ItemValue v;
      const int g = vp::lyr_search_get(index, it, v);
      if (g != 0) {
        std::printf("%s: status %d\n", it.c_str(), g);
      } else if (v.type == 5) {
        std::printf("%s=%.*s\n", it.c_str(), v.length, v.text ? v.text : "");
      } else {
        std::printf("%s=%s\n", it.c_str(), num(v.number).c_str());
      }
    }
  }
  if (r != 1) status(r);
  vp::lyr_search_close(index);
  return r == 1 ? 0 : r;
}

// The features of a coverage class written into a new shape file through
// the shape-file output, with the class's attribute table as columns.
int load_coverage(const std::string& layer, const std::string& cov, int code);

int class_code(const std::string& cls) {
  return cls == "point" ? 1 : cls == "line" ? 2 : cls == "polygon" ? 3 : cls == "node" ? 4 : cls == "tic" ? 5 : 0;
}

int cover2shp(const std::string& cov, const std::string& cls, const std::string& out) {
  const int code = class_code(cls);
  if (!code) {
    std::fprintf(stderr, "vokdev lyr cover2shp: unknown class %s\n", cls.c_str());
    return 2;
  }
  namespace sh = vm::shape;
  int table = 0, nrec = 0, reclen = 0;
  vm::meroatC(cov.c_str(), code, "", 1, &table, &nrec, &reclen);
  std::vector<sh::ColumnDef> cols;
  if (table > 0)
    for (const auto& it : vm::feat::table_items(table)) {
      sh::ColumnDef c{};
      std::string name = it.name.substr(0, 10);
      for (char& ch : name)
        if (ch == '#' || ch == '-') ch = '_';
      std::snprintf(c.name, sizeof c.name, "%s", name.c_str());
      const int w = std::clamp(it.outwidth > 0 ? it.outwidth : it.width, 1, 254);
      if (it.type == vm::feat::kChar) c.type = 'C', c.width = static_cast<std::uint8_t>(w);
      else if (it.type == vm::feat::kDate) c.type = 'D', c.width = 8;
      else
        c.type = 'N', c.width = static_cast<std::uint8_t>(std::max(w, 11)),
        c.decimals = static_cast<std::uint8_t>(it.dec > 0 ? it.dec : 0);
      cols.push_back(c);
    }
  {
    sh::ShapeFilePtr f = sh::ShapeFile_Create(out, code == 2 ? sh::kArc : code == 3 ? sh::kPolygon : sh::kPoint);
    if (!f || (!cols.empty() && sh::ShapeAttribute_Create(*f, static_cast<int>(cols.size()), cols.data(), 0) != 0)) {
      std::fprintf(stderr, "vokdev lyr cover2shp: cannot create %s\n", out.c_str());
      if (table > 0) vm::MERCLS(table);
      return 1;
    }
  }
  const std::string layer = "cover2shp_output";
  int r = vp::lyr_create(layer, vp::kShapeSource, out, "", code == 2 ? "line" : code == 3 ? "polygon" : "point");
  if (r != 0) {
    status(r);
    if (table > 0) vm::MERCLS(table);
    return 1;
  }
  if (table > 0) vm::MERCLS(table);
  const int failures = load_coverage(layer, cov, code);
  vp::lyr_delete(layer);
  return failures;
}

// The features of a coverage class loaded into a layer, with the class's
// attribute table as columns: 0, or 1 when a feature or the load failed.
int load_coverage(const std::string& layer, const std::string& cov, int code) {
  int table = 0, nrec = 0, reclen = 0;
  vm::meroatC(cov.c_str(), code, "", 1, &table, &nrec, &reclen);
  int r = vp::lyr_load_open(layer, 1);
  if (r == 0 && table > 0) r = vp::lyr_load_columns(layer, table, {}, {});
  if (r != 0) {
    status(r);
    vp::lyr_load_close(layer);
    if (table > 0) vm::MERCLS(table);
    return 1;
  }
  int ch = 0, arcs = 0, count = 0;
  if (code == 1) ch = vm::labopnC(cov.c_str(), 1), count = ch > 0 ? vm::labrecC(ch) : 0;
  else if (code == 2 || code == 4) ch = vm::arcopnC(cov.c_str(), 1), count = ch > 0 ? vm::arcrecC(ch) : 0;
  else if (code == 3)
    ch = vm::palopnC(cov.c_str(), 1), arcs = vm::arcopnC(cov.c_str(), 1), count = ch > 0 ? vm::palrecC(ch) : 0;
  else ch = vm::ticopnC(cov.c_str(), 1), count = ch > 0 ? vm::TICREC(ch) : 0;
  if (code == 4) {
    arcs = ch;
    count = nrec;
  }
  int failures = 0;
  // Polygon 1 is the outside of the coverage: it is not written.
  for (int n = code == 3 ? 2 : 1; n <= count; ++n) {
    if (table > 0 && n <= nrec) vp::lyr_load_attributes(layer, table, n);
    int out_status = 0, w = 0;
    switch (code) {
      case 1: w = vp::lyr_load_point(layer, ch, n, out_status); break;
      case 2: w = vp::lyr_load_line(layer, ch, n, out_status); break;
      case 3: w = vp::lyr_load_polygon(layer, ch, arcs, n, out_status); break;
      case 4: w = vp::lyr_load_node(layer, table, arcs, n, out_status); break;
      default: w = vp::lyr_load_tic(layer, ch, n, out_status); break;
    }
    if (w != 0) {
      std::printf("feature %d: status %d\n", n, w);
      ++failures;
    }
  }
  if (const int e = vp::lyr_load_close(layer); e != 0) {
    status(e);
    ++failures;
  }
  if (code == 1) vm::labclsC(ch);
  else if (code == 3) vm::palclsC(ch), vm::arcclsC(arcs);
  else if (code == 5) vm::ticclsC(ch);
  else vm::arcclsC(ch);
  if (table > 0) vm::MERCLS(table);
  return failures ? 1 : 0;
}

// The gaps of a feature of a layer: the map window is set wide around the
// layer's extent so that the whole polygon is cut.
int gaps(const std::string& name, int n, double ysep, double yoff, double angle) {
  int index = 0;
  if (int r = vp::lyr_search_open(name, {}, index); r != 0) {
    status(r);
    vp::lyr_search_close(index);
    return 1;
  }
  vp::LayerExtent e{};
  vp::lyr_extent(name, e);
  const double w = std::max(e[2] - e[0], e[3] - e[1]) + 1;
  prj::set_map_setting(9, e[0] - w);
  prj::set_map_setting(10, e[1] - w);
  prj::set_map_setting(11, e[2] + w);
  prj::set_map_setting(12, e[3] + w);
  mc::MAPEXT(e[0] - w, e[1] - w, e[2] + w, e[3] + w);
  // No projection: the gaps are in the layer's own coordinates.
  prj::PRJOFF(1);
  prj::PRJOFF(2);
  int f = 0, r = vp::lyr_search_first(index, f);
  while (r == 0 && f != n) r = vp::lyr_search_next(index, f);
  if (r != 0) {
    status(r);
    vp::lyr_search_close(index);
    return 1;
  }
  double xmin = 0;
  int st = 0;
  vp::GAPLYR(index, 0.0, ysep, angle, yoff, 0.0f, xmin, st);
  for (; st == 0;) {
    double x1 = 0, x2 = 0, y = 0;
    vp::GAPNXT(index, x1, x2, y, st);
    if (st == 0) std::printf("gap %s %s %s\n", num(y).c_str(), num(x1).c_str(), num(x2).c_str());
  }
  vp::lyr_search_close(index);
  return st == -1 ? 0 : (status(st), 1);
}

int run_line(const std::string& line) {
  std::istringstream in(line);
  std::string cmd, name;
  in >> cmd;
  if (cmd.empty() || cmd[0] == '#') return 0;
  if (const int r = vokdev::lyr_script::routine_line(line); r >= 0) return r;
  if (cmd == "list") return status(vp::lyr_list()), 0;
  in >> name;
  if (cmd == "save") {
    const int r = vp::lyr_save(name);
    if (r != 0) std::fprintf(stderr, "vokdev lyr: cannot save the layers into %s (status %d)\n", name.c_str(), r);
    return r != 0;
  }
  if (cmd == "restore" || cmd == "describe-file") {
    const int r = cmd == "restore" ? vp::lyr_restore(name) : vp::lyr_describe_file(name);
    if (r == -1) std::fprintf(stderr, "vokdev lyr: cannot open the layer list file %s\n", name.c_str());
    else if (r == -2)
      std::fprintf(stderr, "vokdev lyr: the layer list file %s is damaged or cut short\n", name.c_str());
    else if (r < 0) std::fprintf(stderr, "vokdev lyr: cannot restore from %s (status %d)\n", name.c_str(), r);
    return r < 0;
  }
  if (cmd == "cover2shp") {
    std::string cls, out;
    in >> cls >> out;
    return cover2shp(name, cls, out);
  }
  if (cmd == "connect") {
    std::string instance, user, password;
    in >> instance >> user >> password;
    const int r = vp::kivrasrc_connect(name, instance, user, password);
    status(r);
    return r != 0;
  }
  if (cmd == "load") {
    std::string cov, cls;
    in >> cov >> cls;
    const int code = class_code(cls);
    if (!code) {
      std::fprintf(stderr, "vokdev lyr load: unknown class %s\n", cls.c_str());
      return 2;
    }
    return load_coverage(name, cov, code);
  }
  if (cmd == "layers") {
    std::vector<std::string> names;
    const int r = vp::kivrasrc_list_layers(name, names);
    for (const std::string& n : names) std::printf("%s\n", n.c_str());
    status(r);
    return r != 0;
  }
  if (cmd == "columns") {
    const int r = vp::kivrasrc_report_columns(name);
    status(r);
    return r != 0;
  }
  if (cmd == "newlayer") {
    std::string layer, cov, cls;
    double grid = 0;
    in >> layer >> cov >> cls >> grid;
    const int r = vp::kivrasrc_create_layer(name, layer, cov, cls, grid, "", 0, {}, {});
    status(r);
    return r != 0;
  }
  if (cmd == "disconnect") {
    const int r = vp::kivrasrc_disconnect(name == "-" ? std::string() : name);
    status(r);
    return r != 0;
  }
  if (cmd == "gaps") {
    int n = 0;
    double ysep = 0, yoff = 0, angle = 0;
    in >> n >> ysep >> yoff >> angle;
    if (!in || ysep <= 0) {
      std::fprintf(stderr, "vokdev lyr: gaps NAME N YSEP YOFF ANGLE\n");
      return 2;
    }
    return gaps(name, n, ysep, yoff, angle);
  }
  if (cmd == "export") {
    std::string out;
    in >> out;
    std::vector<std::string> items;
    for (std::string w; in >> w;) items.push_back(w);
    const int r = vp::lyr_write_shapefile(name, out, items);
    status(r);
    return r != 0;
  }
  // Every other call: its status printed, and a failure fails the script.
  int r = 0;
  if (cmd == "create") {
    int kind = 0;
    std::string source, cls;
    in >> kind >> source >> cls;
    r = vp::lyr_create(name, kind, source, "", cls);
  } else if (cmd == "query") {
    r = vp::lyr_set_query(name, rest_of(in));
  } else if (cmd == "search" || cmd == "filter") {
    std::string rel;
    double dist = 0;
    int truth = 1;
    in >> rel >> dist;
    if (cmd == "filter") in >> truth;
    vp::ShapeRef s = make_shape(rest_of(in));
    if (!s) {
      std::printf("bad shape\n");
      return 1;
    }
    int code = 0;
    if (!relation_of(rel, code)) return 1;
    r = cmd == "search" ? vp::lyr_set_search_shape(name, code, dist, std::move(s))
                        : vp::lyr_set_filter_shape(name, code, dist, std::move(s), truth);
  } else if (cmd == "scan") {
    std::vector<std::string> items;
    for (std::string w; in >> w;) items.push_back(w);
    return scan(name, items) != 0;  // prints its own status
  } else if (cmd == "shape") {
    int n = 0;
    in >> n;
    vp::ShapeRef s;
    r = vp::lyr_feature_shape(name, n, s);
    if (r == 0 && s) std::printf("%s\n", to_wkt(*s).c_str());
    else if (r == 0) r = 1;
  } else if (cmd == "describe") {
    r = vp::lyr_describe(name);
  } else if (cmd == "extent") {
    vp::LayerExtent e{};
    r = vp::lyr_extent(name, e);
    if (r == 0)
      std::printf("%s %s %s %s\n", num(e[0]).c_str(), num(e[1]).c_str(), num(e[2]).c_str(), num(e[3]).c_str());
  } else if (cmd == "delete") {
    r = vp::lyr_delete(name);
  } else {
    std::fprintf(stderr, "vokdev lyr: unknown call %s\n", cmd.c_str());
    return 2;
  }
  status(r);
  return r != 0;
}

int relate(const std::vector<std::string>& a) {
  if (a.size() < 4) return 2;
  int rel = 0;
  if (!relation_of(a[1], rel)) return 1;
  const double dist = std::atof(a[2].c_str());
  const int truth = std::atoi(a[3].c_str());
  std::ifstream file;
  if (a.size() > 4) {
    file.open(a[4]);
    if (!file) {
      std::fprintf(stderr, "vokdev lyr relate: cannot read %s\n", a[4].c_str());
      return 1;
    }
  }
  std::istream& in = a.size() > 4 ? static_cast<std::istream&>(file) : std::cin;
  std::string la, lb;
  while (std::getline(in, la) && std::getline(in, lb)) {
    vp::ShapeRef sa = make_shape(la), sb = make_shape(lb);
    std::printf("%d\n", vp::shape_relate(sa.get(), sb.get(), rel, dist, truth));
  }
  return 0;
}

int lyr(const std::vector<std::string>& a) {
  if (a.empty()) {
    std::fprintf(stderr, "usage: vokdev lyr SCRIPT | vokdev lyr relate REL DIST TRUTH [FILE]\n");
    return 2;
  }
  if (a[0] == "relate") return relate(a);
  if (a[0] == "kivra-error") {
    if (a.size() < 2) return 2;
    const int code = std::atoi(a[1].c_str());
    vm::mesintC(code);
    if (code == -51) vm::mesintC(0);
    char text[256];
    vm::MESSUB(vm::CFStr(std::string_view(vp::kivrasrc_error_text(code))), vm::FStr(text));
    std::printf("%s\n", vm::FStr(text).str().c_str());
    return 0;
  }
  std::ifstream file;
  if (a[0] != "-") {
    file.open(a[0]);
    if (!file) {
      std::fprintf(stderr, "vokdev lyr: cannot read %s\n", a[0].c_str());
      return 1;
    }
  }
  std::istream& in = a[0] != "-" ? static_cast<std::istream&>(file) : std::cin;
  vp::lyr_init();
  int rc = 0;
  for (std::string line; std::getline(in, line);) {
    if (const int r = run_line(line)) rc = r;
    std::fflush(stdout);
  }
  vp::lyr_term();
  return rc;
}

}  // namespace

vp::ShapeRef vokdev::lyr_script::shape_of_wkt(const std::string& wkt) { return make_shape(wkt); }
std::string vokdev::lyr_script::wkt_of_shape(const vp::LayerShape& shape) { return to_wkt(shape); }

VOKDEV_COMMAND("lyr", lyr, "SCRIPT | relate REL DIST TRUTH [FILE]: data-source layers");
