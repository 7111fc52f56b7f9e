#include "vplib/featdraw/route_drawing.hpp"

#include "captured_feature.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "driver/driver.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "projectsys/prjcmn.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/file_sort.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/item_channels.hpp"
#include "voklib/route_sections.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symdraw/graph_limits.hpp"
#include "vplib/symdraw/route_class.hpp"

namespace vp {

namespace {

constexpr int kKeepSymbol = 1000;
constexpr int kColourSymbol = 1002;
constexpr int kRouteClass = 8;
constexpr int kSectionClass = 7;
constexpr double kDegrees = 57.295779513082195;
constexpr int kLineSymbolWindows = 4;

void report(std::string_view routine, std::string_view tmpl, std::string_view value = {},
            std::string_view second = {}) {
  if (!value.empty()) vm::MESCHR(value);
  if (!second.empty()) vm::MESCHR(second);
  vm::MESRTN(routine);
  vm::NONFTL(tmpl);
}

SavedDrawing save_drawing() {
  SavedDrawing s;
  s.units = static_cast<int>(mc::map_value(5));
  s.line = static_cast<int>(VALCLN(3));
  s.text_angle = static_cast<float>(VALCTX(2));
  s.text = static_cast<int>(VALCTX(5));
  s.position = static_cast<int>(VALCTX(7));
  s.marker = static_cast<int>(mc::VALCMK(6));
  s.marker_angle = mc::VALCMK(7);
  CTXGCL(s.text_colour);
  return s;
}

void restore_symbols(const SavedDrawing& s) {
  CLNSYM(s.line);
  CTXSYM(s.text);
  CTXANG(s.text_angle);
  CTXPOS(s.position);
  mc::CMKSYM(s.marker);
  mc::CMKROT(s.marker_angle);
  CTXTRU(s.text_colour);
}

// A line N points shifted sideways by D (positive to the left of its
// direction): each vertex moves to where the shifted neighbouring segments
// meet, or along the mean normal where they are nearly parallel.
void offset_line(std::vector<double>& xy, int n, double d, double tolerance) {
  if (n < 2) return;
  std::vector<double> out(xy.size());
  auto normal = [&](int i, double& nx, double& ny) {  // of segment i -> i + 1
    const double dx = xy[2 * i + 2] - xy[2 * i], dy = xy[2 * i + 3] - xy[2 * i + 1];
    const double len = std::hypot(dx, dy);
    if (len <= tolerance) {
      nx = ny = 0;
      return false;
    }
    nx = -dy / len;
    ny = dx / len;
    return true;
  };
  for (int i = 0; i < n; ++i) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    const bool a = i > 0 && normal(i - 1, ax, ay);
    const bool b = i < n - 1 && normal(i, bx, by);
    double mx = a ? ax : bx, my = a ? ay : by;
    if (a && b) {
      const double sx = ax + bx, sy = ay + by;
      const double c = (sx * sx + sy * sy) / 2.0;  // 1 + cos of the turn
      if (c > 0.05) {
        mx = sx / c;
        my = sy / c;
      } else {
        mx = bx;
        my = by;
      }
    }
    out[2 * i] = xy[2 * i] + d * mx;
    out[2 * i + 1] = xy[2 * i + 1] + d * my;
  }
  xy = std::move(out);
}

bool text_given(vm::CFStr t) { return !t.trimmed().empty(); }

// The channels one drawing opens, closed on every return.
struct Open {
  int arcs = 0, sections = 0, table = 0, symbol = 0, offset = 0, bitmap = 0, route_bitmap = 0;
  ~Open() {
    if (bitmap > 0) vm::BITCLS(bitmap);
    if (route_bitmap > 0) vm::BITCLS(route_bitmap);
    if (arcs > 0) vm::ARCCLS(arcs);
    if (sections > 0) vok::SECCLS(sections);
    if (table > 0) vm::MERCLS(table);
    if (symbol > 0) CLACLS(symbol);
    if (offset > 0) vok::GETCLS(offset);
  }
};

// The coverage's arcs and the route system's section channel.
bool open_arcs_and_sections(Open& o, vm::CFStr coverage, vm::CFStr route_system, std::string_view routine) {
  int st = 0;
  vm::ARCOPN(o.arcs, coverage, 1, 1, st);
  if (st != 0 || o.arcs <= 0) {
    o.arcs = 0;
    report(routine, "Unable to open ARC file for cover %1%", coverage.trimmed());
    return false;
  }
  vok::SECOPN(o.sections, coverage, route_system, 1, st);
  if (st != 0) {
    o.sections = 0;
    report(routine, "Unable to open section table for route system %1%", route_system.trimmed());
    return false;
  }
  return true;
}

// A copy of the current selected set's bit map when it selects a proper
// subset of the class, else 0.
int subset_bitmap(vm::CFStr coverage, int cls, vm::CFStr route_system) {
  int nsel = 0, ntot = 0;
  sel::SELMEM(coverage, cls, route_system, nsel, ntot);
  if (ntot <= 0 || nsel == ntot) return 0;
  int current = 0, copy = 0;
  sel::SELBIT(current);
  if (current == 0) return 0;
  vm::BITCRE(copy);
  vm::BITCPY(current, copy);
  return copy;
}

// The items of one drawing, opened for the route (8) or section (7) class.
bool open_items(Open& o, vm::CFStr coverage, int cls, vm::CFStr route_system, vm::CFStr symbol_item,
                vm::CFStr symbol_table, vm::CFStr offset_item, vm::CFStr offset_table, std::string_view routine) {
  if (text_given(symbol_item)) {
    int st = 0;
    CLAOPN(o.symbol, coverage, cls, route_system, symbol_item, symbol_table, "SYMBOL", st);
    if (st != 0) {
      o.symbol = 0;
      report(routine, "Unable to access symbol item %1% ", symbol_item.trimmed());
      return false;
    }
  }
  if (text_given(offset_item)) {
    int st = 0;
    vok::GETOPE(o.offset, coverage, cls, route_system, offset_item, offset_table,
                text_given(offset_table) ? vm::CFStr("OFFSET") : vm::CFStr(""), st);
    if (st != 0) {
      o.offset = 0;
      report(routine, "Unable to access offset item %1%", offset_item.trimmed());
      return false;
    }
  }
  return true;
}

// The symbol and offset of one record, the symbol through 1002 when every
// symbol is drawn in one colour.
void symbol_and_offset(const Open& o, int record, int colour_flag, const std::array<std::int32_t, 3>& colour,
                       int& symbol, double& offset) {
  symbol = kKeepSymbol;
  if (o.symbol > 0) {
    int st = 0, v = 0;
    CLAIGT(o.symbol, record, v, st);
    if (st == 0) symbol = v;
  }
  if (colour_flag == 1) {
    int st = 0;
    CLNCPY(symbol == kKeepSymbol ? static_cast<int>(VALCLN(3)) : symbol, kColourSymbol, st);
    CLNSYM(kColourSymbol);
    CLNTRU(colour);
    symbol = kColourSymbol;
  }
  offset = 0;
  if (o.offset > 0) {
    int st = 0;
    double v = 0;
    vok::GETVAL(o.offset, record, v, st);
    if (st == 0) offset = v;
  }
}

bool empty_extent(const std::array<double, 4>& e) {
  return e[0] >= 9.99e35 && e[1] >= 9.99e35 && e[2] <= -9.99e35 && e[3] <= -9.99e35;
}

}  // namespace

RouteDrawing& route_drawing() {
  static RouteDrawing r;
  return r;
}

// ---- the line-symbol table ----

void CLNCPY(int n, int m, int& status) {
  status = 0;
  if (n < 1 || n > kLineSymbols || m < 1 || m > kLineSymbols || n == m) return;
  Clncmn& t = clncmn;
  auto rows_of = [&](int s) {
    std::vector<LineSymbolRow> rows;
    const int first = t.first(s);
    if (first <= 0) return rows;
    for (int r = first; r <= t.row_count && t.row(r).symbol == s; ++r)
      if (t.row(r).record.type > 0) rows.push_back(t.row(r));
    return rows;
  };
  const std::vector<LineSymbolRow> rows = rows_of(n);
  if (rows.empty()) {
    status = -1;
    return;
  }
  if (t.first(m) > 0) CLNDEL(m);
  const int limit = kLineSymbols - 1;
  if (t.row_count + static_cast<int>(rows.size()) > limit) {
    CLNFIX();
    if (t.row_count + static_cast<int>(rows.size()) > limit) {
      status = -1;
      return;
    }
  }
  for (const LineSymbolRow& r : rows) {
    if (t.row_count >= limit) {
      CLNDEL(m);
      status = -2;
      return;
    }
    ++t.row_count;
    LineSymbolRow& copy = t.row(t.row_count);
    copy = r;
    copy.symbol = m;
    if (t.first(m) <= 0) t.first(m) = t.row_count;
  }
  SYWMRK(kLineSymbolWindows, m);
  if (mc::line_drawing().cached_symbol == m) mc::line_drawing().cached_symbol = 0;
}

void CLNTRU(const std::array<std::int32_t, 3>& colour) {
  Clncmn& t = clncmn;
  const int s = t.current;
  if (s < 1 || s > kLineSymbols || t.first(s) <= 0) return;
  for (int r = t.first(s); r <= t.row_count && t.row(r).symbol == s; ++r)
    if (t.layer_selector == 0 || t.row(r).layer == t.layer_selector)
      t.row(r).record.colour = Colour{colour[0], colour[1], colour[2]};
  SYWMRK(kLineSymbolWindows, s);
  if (mc::line_drawing().cached_symbol == s) mc::line_drawing().cached_symbol = 0;
}

// ---- class items ----

void CLAOPN(int& channel, vm::CFStr coverage, int feature_class, vm::CFStr route_system, vm::CFStr item,
            vm::CFStr table, vm::CFStr lookup_item, int& status) {
  const bool lookup = text_given(table);
  vok::GETOPE(channel, coverage, feature_class, route_system, item, table, lookup ? lookup_item : vm::CFStr(""),
              status);
  if (status != 0) return;
  if (vok::GETINF(channel, lookup ? 8 : 3) == 2) {
    vm::MESRTN("CLAOPN");
    vm::NONFTL("Item must be numeric");
    vok::GETCLS(channel);
    channel = 0;
    status = -2;
  }
}

void CLAIGT(int channel, int record, int& value, int& status) {
  double v = 0;
  vok::GETVAL(channel, record, v, status);
  if (status != 0) return;
  if (vok::GETINF(channel, 9) != -1000) {
    CLAGET(v, value);
    return;
  }
  value = v > 2147483647.0 ? INT_MAX : v < -2147483647.0 ? -INT_MAX : static_cast<int>(v);
}

void CLACLS(int channel) { vok::GETCLS(channel); }

// ---- distances and strips ----

void SECEXT(vm::CFStr coverage, vm::CFStr route_system, int& nstrip, float& low, float& high, int& status) {
  RouteDrawing& r = route_drawing();
  int chan = 0, st = 0;
  vok::SECOPN(chan, coverage, route_system, 1, st);
  if (st != 0) {
    report("SECEXT", "Unable to open section table for route system %1%", route_system.trimmed());
    status = -1;
    return;
  }
  int table = 0, nrec = 0, reclen = 0;
  vm::MEROAT(coverage, kRouteClass, route_system, 1, table, nrec, reclen);
  if (table <= 0) {
    vok::SECCLS(chan);
    report("SECEXT", "Unable to open route table for route system %1%", route_system.trimmed());
    status = -1;
    return;
  }
  int nsel = 0, ntot = 0;
  sel::SELMEM(coverage, kRouteClass, route_system, nsel, ntot);
  status = 0;
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 8)), ' ');
  const bool everything = nsel == 0 && ntot == 0;
  for (int next = 1; !(ntot > 0 && nsel == 0);) {
    int rec = next++;
    if (!everything) {
      sel::SELNXT(rec);
      if (rec <= 0) break;
    }
    int rst = 0;
    vm::MERGET(table, rec, buf.data(), rst);
    if (rst != 0) break;
    double id = 0;
    char text[320];
    vm::MERDEC(buf.data(), reclen, 5, 4, 5, -1, id, text, rst);
    if (rst != 0) break;
    float lo = 0, hi = 0;
    vok::SECEX2(chan, rec, lo, hi, rst);
    if (rst != 0) {
      report("SECEXT", "Unable to read section table for route system %1%", route_system.trimmed());
      status = -1;
      break;
    }
    const auto key = static_cast<std::int32_t>(id);
    if (r.strips.emplace(key, nstrip).second) {
      if (r.ids.size() <= static_cast<std::size_t>(nstrip)) r.ids.resize(static_cast<std::size_t>(nstrip) + 1, 0);
      r.ids[static_cast<std::size_t>(nstrip)] = key;
      ++nstrip;
    }
    low = std::min(low, lo);
    high = std::max(high, hi);
  }
  vm::MERCLS(table);
  vok::SECCLS(chan);
}

// ---- the switch ----

int SMSTAT() { return route_drawing().strip_map; }

void SWOPEN(int& status) {
  if (SMSTAT() != 0) SGOPEN(status);
  else SDOPEN(status);
}

void SWINIT(vm::CFStr coverage, vm::CFStr route_system, int& status) {
  int flag = 0;
  if (vm::CEXIST(coverage, flag) == 0) {
    report("SWINIT", "Coverage %1% does not exist", coverage.trimmed());
    status = -1;
    return;
  }
  if (vm::CFCEXI(coverage, kSectionClass, route_system) <= 1) {
    report("SWINIT", "Route-system %1% does not exist in coverage %2%", route_system.trimmed(), coverage.trimmed());
    status = -1;
    return;
  }
  if (SMSTAT() != 0) {
    SGINIT(coverage, route_system, status);
  } else {
    SDINIT(coverage);
    status = 0;
  }
}

void SWSYMB(int& status) {
  if (SMSTAT() != 0) SGSYMB(status);
  else SDSYMB(status);
}

void SWEND() {
  if (SMSTAT() != 0) SGEND();
  else SDEND();
}

// ---- line mode ----

void SDOPEN(int& status) {
  RouteDrawing& r = route_drawing();
  r.tolerance = 1e35;
  r.line_saved = false;
  status = 0;
}

void SDINIT(vm::CFStr coverage) {
  const int code = 1;
  int tst = 0, st = 0;
  double value = 0;
  vm::TOLGET(coverage, 1, &code, &tst, &value, st);
  if (st == 0 && value > 0) route_drawing().tolerance = std::min(route_drawing().tolerance, value);
}

void SDSYMB(int& status) {
  RouteDrawing& r = route_drawing();
  r.saved = save_drawing();
  r.line_saved = true;
  int st = 0;
  mc::CUNITS(2, st);
  StripMapState& s = sgcmn;
  if (VALCLN(12) != 0.0f) {
    s.weed = 1;
    CLNWED(0);
    double t = mc::TRNDIS(VALCLN(11));
    if (t < 0) t = mc::TRNDIS(PENGET());
    std::array<double, 4> box{mc::map_value(9), mc::map_value(10), mc::map_value(11), mc::map_value(12)};
    float factor = 1.0f;
    prj::PRJSCF(box, factor);
    s.tolerance = factor != 0.0f ? t / factor : t;
  } else {
    s.weed = 0;
    s.tolerance = 0;
  }
  r.small_tolerance = 9e-18;
  status = 0;
}

void SDEND() {
  RouteDrawing& r = route_drawing();
  if (!r.line_saved) return;
  if (sgcmn.weed != 0) CLNWED(1);
  restore_symbols(r.saved);
  int st = 0;
  mc::CUNITS(r.saved.units, st);
  r.line_saved = false;
}

double SDTOL() { return route_drawing().tolerance; }

void SEGDLN(int n, std::span<const double> points, double length, int marker, int angle_mode, int symbol, double offset,
            int& status) {
  const RouteDrawing& r = route_drawing();
  n = std::min<int>(n, static_cast<int>(points.size() / 2));
  const bool event = length == 0;
  if (event && n != 3) {
    status = -1;
    return;
  }
  if (n < 1) {
    status = 0;
    return;
  }
  std::vector<double> xy(points.begin(), points.begin() + 2 * n);
  if (event && marker != 0) {
    if (symbol != kKeepSymbol) mc::CMKSYM(symbol);
    const double dx = xy[4] - xy[0], dy = xy[5] - xy[1];
    const double direction = std::atan2(dy, dx);
    double x = xy[2], y = xy[3];
    if (offset != 0) {
      const double d = TRNDIS2(offset, xy[0], xy[1]);
      const double len = std::hypot(dx, dy);
      if (len > 0) {
        x -= d * dy / len;
        y += d * dx / len;
      }
    }
    if (angle_mode == 1 || angle_mode == 2) {
      double a = direction * kDegrees;
      if (angle_mode == 2) {
        a -= 90.0;
        if (a >= 306.0) a -= 360.0;
      }
      mc::CMKROT(static_cast<float>(a));
    }
    mc::CMARK(x, y, 0);
    status = 0;
    return;
  }
  if (offset != 0) {
    const double d = TRNDIS2(offset, xy[0], xy[1]);
    if (!event) WEDPTS(xy, n);
    xy.resize(static_cast<std::size_t>(2 * n));
    offset_line(xy, n, d, r.small_tolerance);
  }
  if (symbol != kKeepSymbol) CLNSYM(symbol);
  if (event) {
    xy = {xy[2], xy[3], xy[2], xy[3]};
    n = 2;
  }
  int st = 0;
  mc::CLINE(n, xy, st);
  status = 0;
}

// ---- strip-map mode ----

void SGOPEN(int& status) {
  RouteDrawing& r = route_drawing();
  r.strip_saved = false;
  r.strips.clear();
  r.hash_open = true;
  r.ids.assign(1, 0);
  r.lowest_y = 0.0;
  r.strip_count = 1.0;
  if (!r.min_fixed) r.measure_min = 1e35f;
  if (!r.max_fixed) r.measure_max = -1e35f;
  status = 0;
}

void SGINIT(vm::CFStr coverage, vm::CFStr route_system, int& status) {
  RouteDrawing& r = route_drawing();
  int nstrip = static_cast<int>(r.strip_count);
  float low = 1e35f, high = -1e35f;
  SECEXT(coverage, route_system, nstrip, low, high, status);
  if (status != 0) {
    vm::MESRTN("SGINIT");
    vm::NONFTL("Error getting stripmap extent");
    return;
  }
  r.strip_count = nstrip;
  if (!r.min_fixed) r.measure_min = std::min(r.measure_min, low);
  if (!r.max_fixed) r.measure_max = std::max(r.measure_max, high);
}

void SGSRTIN(const int& /*length*/, std::int32_t* record, int& end) {
  RouteDrawing& r = route_drawing();
  // Positions 1 up to, not including, the strip count.
  const auto count = static_cast<std::size_t>(std::max(r.strip_count - 1.0, 0.0));
  end = r.sort_next > count || r.sort_next >= r.ids.size();
  if (!end) record[0] = r.ids[r.sort_next++];
}

int SGSRTCMP(const std::int32_t* a, const std::int32_t* b) { return *a < *b ? -1 : *a > *b ? 1 : 0; }

void SGSRTOUT(const int& /*length*/, const std::int32_t* record) {
  RouteDrawing& r = route_drawing();
  r.strips[record[0]] = ++r.sort_strip;
}

void SGSYMB(int& status) {
  RouteDrawing& r = route_drawing();
  // Strips in ascending route identifier: the base library's sort of
  // one-word keys in a work area of 32,000 words.
  constexpr int kWork = 32000, kPerRun = (kWork - 2) / 2;
  std::vector<std::int32_t> work(kWork);
  r.sort_next = 1;
  r.sort_strip = 0;
  int sorted = 0, sort_status = 0;
  vm::SRTFIL(1, kPerRun, work.data() + 2, work.data() + 2 + kPerRun, work.data(), work.data() + 1, SGSRTIN, SGSRTCMP,
             SGSRTOUT, sorted, sort_status);
  r.ids.clear();
  if (sort_status != 0) {
    vm::MESRTN("SGSYMB");
    vm::NONFTL("Sort work file error (SGSYMB)");
    status = -1;
    return;
  }
  r.saved = save_drawing();
  for (int c = 3; c <= 6; ++c) r.graph.extent[static_cast<std::size_t>(c - 3)] = VALGRA(c);
  for (int c = 7; c <= 10; ++c) r.graph.limits[static_cast<std::size_t>(c - 7)] = static_cast<float>(VALGRA(c));
  r.graph.clip = VALGRA(11) == 1.0 ? 1 : 0;
  r.strip_saved = true;
  sgcmn.low = r.measure_min;
  sgcmn.high = r.measure_max;
  GRAXTN(r.measure_min, 0.0, r.measure_max, r.strip_count);
  GRACLP(1);
  GRALMT(r.graph_limits[0], r.graph_limits[1], r.graph_limits[2], r.graph_limits[3]);
  mc::GRASET(status);
  if (status != 0) {
    vm::MESRTN("SGSYMB");
    vm::NONFTL("Error initializing graph system");
    return;
  }
  int st = 0;
  mc::CUNITS(1, st);
  status = 0;
}

void SGEND() {
  RouteDrawing& r = route_drawing();
  r.strips.clear();
  r.hash_open = false;
  if (!r.strip_saved) return;
  int st = 0;
  mc::CUNITS(r.saved.units, st);
  restore_symbols(r.saved);
  // An empty extent is put back with reports held; the caller's message
  // switches are put back after.
  const bool quiet = empty_extent(r.graph.extent);
  const bool info = vm::base::info_enabled(), all = vm::base::all_enabled(), held = vm::base::collecting();
  if (quiet) vm::MESOFF(2);
  GRAXTN(r.graph.extent[0], r.graph.extent[1], r.graph.extent[2], r.graph.extent[3]);
  GRACLP(r.graph.clip);
  GRALMT(r.graph.limits[0], r.graph.limits[1], r.graph.limits[2], r.graph.limits[3]);
  mc::GRASET(st);
  if (quiet) {
    if (!held) {
      vm::MESON();
      if (!all) vm::MESOFF(1);
      if (!info) vm::MESOFF(0);
    }
  } else if (st != 0) {
    vm::MESRTN("SGEND");
    vm::NONFTL("Error restoring graph environment");
  }
  r.strip_saved = false;
}

float SEGTOL() {
  const RouteDrawing& r = route_drawing();
  return (r.measure_max - r.measure_min) / 1000.0f;
}

void SEGIDX(std::int32_t id, int& strip, int& status) {
  const RouteDrawing& r = route_drawing();
  const auto it = r.strips.find(id);
  if (it == r.strips.end()) {
    strip = 0;
    status = 1;
    return;
  }
  strip = it->second;
  status = 0;
}

void SEGGLN(float from, float to, int strip, int symbol, double offset, int point, int angle_mode, int& status) {
  const RouteDrawing& r = route_drawing();
  float cfrom = 0, cto = 0;
  SEGCLP(from, to, cfrom, cto);
  if (cto < cfrom) return;
  double y = r.strip_count - strip;
  if (offset != 0) {
    double gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
    mc::TRNGPH(0, 0, gx0, gy0, 2);
    mc::TRNGPH(0, offset, gx1, gy1, 2);
    y += gy1 - gy0;
  }
  int st = 0;
  if (point == 0 || cfrom != cto) {
    if (symbol != kKeepSymbol) CLNSYM(symbol);
    const double in[4] = {cfrom, y, cto, y};
    double page[4] = {};
    mc::TRNPGS(2, in, page, 4);
    mc::CLINE(2, page, st);
  } else {
    if (symbol != kKeepSymbol) mc::CMKSYM(symbol);
    double px = 0, py = 0;
    mc::TRNPGE(cfrom, y, px, py, 4);
    if (angle_mode != 0) mc::CMKROT(angle_mode == 1 ? 90.0f : 0.0f);
    mc::CMARK(px, py, 0);
  }
  status = 0;
}

// ---- drawing routes and sections ----

void CDWRLN(vm::CFStr coverage, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
            vm::CFStr offset_item, vm::CFStr offset_table, int colour_flag, const std::array<std::int32_t, 3>& colour,
            int& status) {
  Open o;
  if (!open_arcs_and_sections(o, coverage, route_system, "CDWRLN")) {
    status = -1;
    return;
  }
  int nrec = 0, reclen = 0;
  vm::MEROAT(coverage, kRouteClass, route_system, 1, o.table, nrec, reclen);
  if (o.table <= 0) {
    o.table = 0;
    report("CDWRLN", "Unable to open route table for route system %1%", route_system.trimmed());
    status = -1;
    return;
  }
  if (!open_items(o, coverage, kRouteClass, route_system, symbol_item, symbol_table, offset_item, offset_table,
                  "CDWRLN")) {
    status = -1;
    return;
  }
  const bool strip = SMSTAT() != 0;
  const double tolerance = strip ? SEGTOL() : SDTOL();
  o.bitmap = subset_bitmap(coverage, kSectionClass, route_system);
  int nsel = 0, ntot = 0;
  sel::SELMEM(coverage, kRouteClass, route_system, nsel, ntot);
  const bool used = ntot > 0 && nsel != ntot;
  if (used && nsel <= 0) {
    status = 0;
    return;
  }
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 8)), ' ');
  std::vector<double> points(2 * vok::kPortionPoints + 2000);
  for (int next = 1;; ++next) {
    if (vm::QBREAK()) break;
    int route = next;
    if (used) {
      sel::SELNXT(route);
      if (route <= 0) break;
    } else if (route > nrec) {
      break;
    }
    int rst = 0;
    vm::MERGET(o.table, route, buf.data(), rst);
    if (rst != 0) break;
    int symbol = kKeepSymbol;
    double offset = 0;
    symbol_and_offset(o, route, colour_flag, colour, symbol, offset);
    CapturedFeature captured(route);
    if (strip) {
      double id = 0;
      char text[320];
      vm::MERDEC(buf.data(), reclen, 5, 4, 5, -1, id, text, rst);
      int bar = 0, ist = 0;
      SEGIDX(static_cast<std::int32_t>(id), bar, ist);
      vok::EVTRST();
      for (;;) {
        float from = 0, to = 0;
        int est = 0;
        vok::EVTINT(o.sections, route, -1e35f, 1e35f, static_cast<float>(tolerance), o.bitmap, from, to, est);
        if (est == 1) break;  // the route's last piece was given
        if (est != 0) {
          report("CDWRLN", "Error getting route measures");
          status = -1;
          return;
        }
        int dst = 0;
        SEGGLN(from, to, bar, symbol, offset, 0, 0, dst);
        if (dst != 0) {
          report("CDWRLN", "Error drawing route graph");
          status = -1;
          return;
        }
      }
    } else {
      vok::RTERST();
      for (;;) {
        float mlo = 0, mhi = 0;
        int n = 0, pst = 0;
        double length = 0;
        vok::RTEPTS(o.sections, o.arcs, route, 1, tolerance, o.bitmap, mlo, mhi, points, n, length, pst);
        if (pst == 1) break;  // after the route's last piece
        if (pst != 0) {
          report("CDWRLN", "Error getting route points");
          status = -1;
          return;
        }
        int dst = 0;
        SEGDLN(n, points, length, 0, 0, symbol, offset, dst);
        if (dst != 0) {
          report("CDWRLN", "Error drawing route points");
          status = -1;
          return;
        }
      }
    }
  }
  status = 0;
}

void CDWSLN(vm::CFStr coverage, vm::CFStr route_system, vm::CFStr symbol_item, vm::CFStr symbol_table,
            vm::CFStr offset_item, vm::CFStr offset_table, int colour_flag, const std::array<std::int32_t, 3>& colour,
            int& status) {
  Open o;
  if (!open_arcs_and_sections(o, coverage, route_system, "CDWSLN")) {
    status = -1;
    return;
  }
  const bool strip = SMSTAT() != 0;
  int nrec = 0, reclen = 0;
  if (strip) {
    vm::MEROAT(coverage, kRouteClass, route_system, 1, o.table, nrec, reclen);
    if (o.table <= 0) {
      o.table = 0;
      report("CDWSLN", "Unable to open RAT for route system %1%", route_system.trimmed());
      report("CDWSLN", "RAT must exist for stripmapping.");
      status = -1;
      return;
    }
  }
  if (!open_items(o, coverage, kSectionClass, route_system, symbol_item, symbol_table, offset_item, offset_table,
                  "CDWSLN")) {
    status = -1;
    return;
  }
  o.route_bitmap = subset_bitmap(coverage, kRouteClass, route_system);
  int nsel = 0, ntot = 0;
  sel::SELMEM(coverage, kSectionClass, route_system, nsel, ntot);
  const bool used = ntot > 0 && nsel != ntot;
  if (used && nsel <= 0) {
    status = 0;
    return;
  }
  int sections = 0;
  vok::SECREC(o.sections, sections);
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 8)), ' ');
  std::vector<double> points(2 * vok::kPortionPoints + 2000);
  int last_route = -1, bar = 0;
  for (int next = 1;; ++next) {
    if (vm::QBREAK()) break;
    int rec = next;
    if (used) {
      sel::SELNXT(rec);
      if (rec <= 0) break;
    } else if (rec > sections) {
      break;
    }
    vok::SecRecord s;
    int rst = 0;
    vok::SECRDR(o.sections, rec, s, rst);
    if (rst != 0) break;
    if (o.route_bitmap > 0 && s.route != 0 && vm::BITGET(s.route, o.route_bitmap) == 0) continue;
    int symbol = kKeepSymbol;
    double offset = 0;
    symbol_and_offset(o, rec, colour_flag, colour, symbol, offset);
    CapturedFeature captured(rec);
    if (strip) {
      if (s.route != last_route) {
        last_route = s.route;
        bar = 0;
        vm::MERGET(o.table, s.route, buf.data(), rst);
        double id = 0;
        char text[320];
        if (rst == 0) vm::MERDEC(buf.data(), reclen, 5, 4, 5, -1, id, text, rst);
        int ist = 0;
        if (rst == 0) SEGIDX(static_cast<std::int32_t>(id), bar, ist);
      }
      if (bar == 0) continue;
      int dst = 0;
      SEGGLN(s.fmeas, s.tmeas, bar, symbol, offset, 0, 0, dst);
      if (dst != 0) {
        report("CDWSLN", "Error drawing section graph");
        status = -1;
        return;
      }
    } else {
      int n = 0, pst = 0;
      double length = 0;
      vok::SECPTS(o.arcs, s.arc, s.fpos, s.tpos, points, n, length, pst);
      if (pst == 1) continue;
      if (pst != 0) {
        report("CDWSLN", "Error getting section points");
        status = -1;
        return;
      }
      int dst = 0;
      SEGDLN(n, points, length, 0, 0, symbol, offset, dst);
      if (dst != 0) {
        report("CDWSLN", "Error drawing section points");
        status = -1;
        return;
      }
    }
  }
  status = 0;
}

}  // namespace vp
