// The map composition routines of "vokdev map run" that take values (the
// lower-case entries: pointer outputs print, then the result), the map box
// queries, and the routines the other map tables lack: the saved display
// environment, plot-file name, raster transformations, symbol-window cells,
// single drawing rows, the draping hooks, overposting grids and the
// coverage shading helpers. Records are [arrays] of their fields in order.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "mapcomp/shade_drawing.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp/symbol_windows.hpp"
#include "mapcomp/value_entries.hpp"
#include "process/dvisys.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace {

using gkscript::Call;

void redraw_event(int window_id) { std::printf("REDRAW %d\n", window_id); }

std::array<double, 4> box4(Call& c) {
  const std::vector<double> v = c.numbers(4);
  return {v[0], v[1], v[2], v[3]};
}

std::vector<double> matrix6(Call& c) { return c.numbers(6); }

// N points as two arrays (x, then y) of at least N reals.
void points_xy(Call& c, int n, std::vector<float>& x, std::vector<float>& y) {
  x = c.reals();
  y = c.reals();
  if (n < 0 || x.size() < static_cast<std::size_t>(n) || y.size() < static_cast<std::size_t>(n))
    throw std::runtime_error("fewer x or y values than the count");
}

// The fields of a record, given as one array; missing trailing fields are 0.
class Fields {
 public:
  Fields(Call& c, std::size_t count) : v_(c.array()) {
    if (v_.size() > count) throw std::runtime_error("a record of at most " + std::to_string(count) + " fields");
    v_.resize(count, 0.0);
  }
  int i() { return static_cast<int>(std::lround(v_.at(k_++))); }
  float f() { return static_cast<float>(v_.at(k_++)); }
  vp::Colour colour() {
    const int a = i(), b = i(), d = i();
    return {a, b, d};
  }

 private:
  std::vector<double> v_;
  std::size_t k_ = 0;
};

void fill_text(std::array<char, 16>& to, const std::string& from) {
  to.fill(' ');
  std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
}

// OVPGRDMARK and OVPGRDUNMARK: grid name, N and the polygon's x and y.
template <class F>
void grid_cells(Call& c, F routine) {
  const std::string name = c.text();
  const int n = c.integer();
  std::vector<float> x, y;
  points_xy(c, n, x, y);
  int st = 0;
  routine(name, n, x, y, st);
  c.out(st);
}

// A shade row: its 25 values, then the tile name.
mc::ShadeRow shade_row(Call& c) {
  Fields f(c, 25);
  mc::ShadeRow r;
  r.type = f.i();
  r.pattern = f.i();
  r.colour = f.colour();
  r.dash = f.i();
  r.marker = f.i();
  r.angle = f.f();
  r.size = {f.f(), f.f()};
  r.gap = {f.f(), f.f()};
  r.offset = {f.f(), f.f()};
  r.marker_angle = f.f();
  r.marker_offset = {f.f(), f.f()};
  r.pen = f.f();
  r.cap = f.i();
  r.join = f.i();
  r.background = f.colour();
  fill_text(r.tile, c.text());
  return r;
}

}  // namespace

void routines_from_redrawc(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // the entries by value
      {"redrawC", [](Call& c) { mc::redrawC(c.integer()); }},
      {"valcanC", [](Call& c) { c.out(mc::valcanC(c.integer())); }},
      {"cansp2C", [](Call& c) {
         const std::string title = c.text();
         const int length = c.integer();
         const std::vector<std::int32_t> at = c.ints(2), size = c.ints(2);
         const std::array<double, 4> b = box4(c);
         const int cls = c.integer();
         int id = 0;
         mc::cansp2C(title.c_str(), length, at.data(), size.data(), b[0], b[1], b[2], b[3], cls, redraw_event, &id);
         c.out(id);
       }},
      {"caninfC", [](Call& c) { const int id = c.integer(); mc::caninfC(id, c.text().c_str()); }},
      {"cankurC", [](Call& c) { c.out(mc::cankurC(c.integer())); }},
      {"sywopnC", [](Call& c) {
         const int kind = c.integer();
         const std::string list = c.text();
         const int mode = c.integer(), numbering = c.integer();
         c.out(mc::sywopnC(kind, list.c_str(), mode, numbering, c.integer()));
       }},
      {"sywsetC", [](Call& c) {
         const int kind = c.integer();
         const std::string list = c.text();
         const int mode = c.integer(), numbering = c.integer();
         c.out(mc::sywsetC(kind, list.c_str(), mode, numbering, c.integer()));
       }},
      {"gtobndC", [](Call& c) {
         double a = 0, b = 0, d = 0, e = 0;
         mc::gtobndC(c.integer(), &a, &b, &d, &e);
         for (double v : {a, b, d, e}) c.out(v);
       }},
      {"cancinC", [](Call& c) {
         const int id = c.integer(), cls = c.integer();
         int n = 0;
         const int st = mc::cancinC(id, cls, redraw_event, &n);
         c.out(n);
         c.out(st);
       }},
      {"cancotC", [](Call& c) { c.out(mc::cancotC(c.integer())); }},
      {"cancurC", [](Call& c) { c.out(mc::cancurC(c.integer())); }},
      {"cangbxC", [](Call& c) { double b[4] = {}; mc::cangbxC(b); c.out_array(std::vector<double>(b, b + 4)); }},
      {"cansbdC", [](Call& c) { const int cls = c.integer(); const auto b = box4(c); mc::cansbdC(cls, b.data()); }},
      {"mapkurC", [](Call& c) { mc::mapkurC(c.integer()); }},
      {"rdwcanC", [](Call& c) { mc::rdwcanC(c.integer()); }},
      {"maplmtC", [](Call& c) { const auto b = box4(c); mc::maplmtC(b[0], b[1], b[2], b[3]); }},
      {"cansbxC", [](Call& c) { const auto b = box4(c); c.out(mc::cansbxC(b.data())); }},
      {"canwinC", [](Call& c) { c.out(mc::canwinC(c.integer())); }},
      {"mapextC", [](Call& c) { const auto b = box4(c); mc::mapextC(b[0], b[1], b[2], b[3]); }},
      {"canzm2C", [](Call& c) {
         const int id = c.integer(), mode = c.integer();
         const auto b = box4(c);
         mc::canzm2C(id, mode, b[0], b[1], b[2], b[3]);
       }},
      {"canpn2C", [](Call& c) { const int id = c.integer(); const double x = c.num(); mc::canpn2C(id, x, c.num()); }},
      {"mapposC", [](Call& c) {
         const int mcode = c.integer();
         const double mx = c.num(), my = c.num();
         const int pcode = c.integer();
         const double px = c.num();
         mc::mapposC(mcode, mx, my, pcode, px, c.num());
       }},
      {"canuniC", [](Call& c) { const int cls = c.integer(); mc::canuniC(cls, c.integer()); }},
      {"mapclpC", [](Call& c) { mc::mapclpC(c.integer()); }},
      {"mapiniC", [](Call&) { mc::mapiniC(); }},
      {"caniniC", [](Call&) { mc::caniniC(); }},
      {"mapsetC", [](Call& c) { c.out(mc::mapsetC()); }},
      {"cunitsC", [](Call& c) { c.out(mc::cunitsC(c.integer())); }},
      {"candrwC", [](Call& c) { mc::candrwC(c.integer()); }},
      {"mapcpyC", [](Call&) { mc::mapcpyC(); }},
      {"mapsclC", [](Call& c) { mc::mapsclC(c.num()); }},
      {"mapshtC", [](Call& c) { const int t = c.integer(); const double x = c.num(); mc::mapshtC(t, x, c.num()); }},
      {"pgechkC", [](Call& c) { int st = 0; mc::pgechkC(&st); c.out(st); }},
      {"pgecpyC", [](Call&) { mc::pgecpyC(); }},
      {"pgeextC", [](Call& c) { const auto b = box4(c); mc::pgeextC(b[0], b[1], b[2], b[3]); }},
      {"pgeiniC", [](Call&) { mc::pgeiniC(); }},
      {"pgesizC", [](Call& c) { const double w = c.num(); mc::pgesizC(w, c.num()); }},
      {"valpgeC", [](Call& c) { c.out(mc::valpgeC(c.integer())); }},
      {"cvisC", [](Call& c) { const auto b = box4(c); c.out(mc::cvisC(b.data())); }},
      {"valmapC", [](Call& c) { c.out(mc::valmapC(c.integer())); }},
      {"affinvC", [](Call& c) {
         const std::vector<double> m = matrix6(c);
         double out[6] = {};
         const int st = mc::affinvC(m.data(), out);
         c.out_array(std::vector<double>(out, out + 6));
         c.out(st);
       }},
      {"trnrasC", [](Call& c) {
         double m[6] = {};
         int k[4] = {};
         mc::trnrasC(m, k);
         c.out_array(std::vector<double>(m, m + 6));
         c.out_array(std::vector<int>(k, k + 4));
       }},
      {"trnrstC", [](Call& c) {
         double w[6] = {}, k[6] = {};
         int a = 0, b[4] = {};
         mc::trnrstC(w, k, &a, b);
         c.out_array(std::vector<double>(w, w + 6));
         c.out_array(std::vector<double>(k, k + 6));
         c.out(a);
         c.out_array(std::vector<int>(b, b + 4));
       }},
      {"mmultC", [](Call& c) {
         const std::vector<double> a = matrix6(c), b = matrix6(c);
         double r[6] = {};
         mc::mmultC(a.data(), b.data(), r);
         c.out_array(std::vector<double>(r, r + 6));
       }},
      {"GETMAPE", [](Call& c) { double b[4] = {}; mc::GETMAPE(b); c.out_array(std::vector<double>(b, b + 4)); }},
      {"GETMAPL", [](Call& c) {
         double a = 0, b = 0, d = 0, e = 0;
         mc::GETMAPL(a, b, d, e);
         c.out_array(std::vector<double>{a, b, d, e});
       }},
      {"QFailed", [](Call& c) { c.out(mc::QFailed()); }},
      // state records, queries and the plot file
      {"DVIBD", [](Call&) { vok::DVIBD(); }},
      {"VALPGS", [](Call& c) { float v = 0; mc::VALPGS(c.integer(), v); c.out(v); }},
      {"PLTGNM", [](Call& c) { std::string name; mc::PLTGNM(name, 128); c.out_text(vm::CFStr(name).str()); }},
      {"TRNRAS", [](Call& c) {
         mc::Matrix m{};
         std::array<int, 4> k{};
         mc::TRNRAS(m, k);
         c.out_array(m);
         c.out_array(k);
       }},
      {"TRNRST", [](Call& c) {
         mc::Matrix w{}, k{};
         int a = 0;
         std::array<int, 4> b{};
         mc::TRNRST(w, k, a, b);
         c.out_array(w);
         c.out_array(k);
         c.out(a);
         c.out_array(b);
       }},
      // symbol-window cells
      {"SYWINI", [](Call&) { mc::SYWINI(); }},
      {"SYWCEL", [](Call& c) {
         const float w = c.real();
         const double lo = c.num(), hi = c.num();
         mc::SYWCEL(w, lo, hi, c.integer());
       }},
      {"SYWLAY", [](Call& c) { int st = 0; mc::SYWLAY(c.integer(), st); c.out(st); }},
      // single drawing rows: CMKDRW X Y [font character c1 c2 c3 size_x
      // size_y angle offset_x offset_y pen cap join mask_type mask_size m1
      // m2 m3]; CLNDRW [type c1 c2 c3 offset width inner interval parameter
      // along across pen cap join corner_angle offset_style tolerance]
      // "PATTERN" N [xy]; CSHDRW N [x] [y] [type pattern c1 c2 c3 dash marker
      // angle size_along size_across gap_along gap_across offset_x offset_y
      // marker_angle marker_offset_x marker_offset_y pen cap join b1 b2 b3]
      // "TILE"
      {"CMKDRW", [](Call& c) {
         const double x = c.num(), y = c.num();
         Fields f(c, 19);
         mc::MarkerRecord r;
         r.font = f.i();
         r.character = f.i();
         r.colour = f.colour();
         r.size_x = f.f();
         r.size_y = f.f();
         r.angle = f.f();
         r.offset_x = f.f();
         r.offset_y = f.f();
         r.pen = f.f();
         r.cap = f.i();
         r.join = f.i();
         r.mask_type = f.i();
         r.mask_size = f.f();
         r.mask_colour = f.colour();
         int st = 0;
         mc::CMKDRW(x, y, r, st);
       }},
      {"CLNDRW", [](Call& c) {
         Fields f(c, 17);
         vp::LayerRecord r;
         r.type = f.i();
         r.colour = f.colour();
         r.offset = f.f();
         r.width = f.f();
         r.inner = f.f();
         r.interval = f.f();
         r.parameter = f.i();
         r.marker_offset = {f.f(), f.f()};
         r.pen = f.f();
         r.cap = f.i();
         r.join = f.i();
         r.corner_angle = f.f();
         r.offset_style = f.f();
         r.tolerance = f.f();
         fill_text(r.pattern, c.text());
         const int n = c.integer();
         const std::vector<double> xy = c.array();
         if (n < 0 || xy.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("too few points");
         vp::CLNDRW(r, n, xy);
       }},
      {"CSHDRW", [](Call& c) {
         const int n = c.integer();
         std::vector<float> x, y;
         points_xy(c, n, x, y);
         const mc::ShadeRow r = shade_row(c);
         int st = 0;
         mc::CSHDRW(n, x, y, r, st);
         c.out(st);
       }},
      {"CPOLY2", [](Call& c) {
         const int n = c.integer();
         const std::vector<double> x = c.array(), y = c.array();
         if (n < 0 || x.size() < static_cast<std::size_t>(n) || y.size() < static_cast<std::size_t>(n))
           throw std::runtime_error("fewer x or y values than the count");
         mc::CPOLY2(n, x.data(), y.data());
       }},
  });
  // clang-format on
}

void routines_from_drpset(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // the draping hooks
      {"DRPSET", [](Call& c) { int st = 0; mc::DRPSET(c.integer(), st); c.out(st); }},
      {"DRPLIN", [](Call& c) {
         const std::vector<double> xy = c.array();
         const int n = c.integer(), mode = c.integer();
         mc::DRPLIN(xy, n, mode, c.integer());
       }},
      {"DRPMRK", [](Call& c) {
         const std::vector<double> p = c.numbers(3);
         const double point[3] = {p[0], p[1], p[2]};
         mc::DRPMRK(point);
       }},
      {"DRPTXT", [](Call& c) {
         c.numbers(3);  // the point: nothing to drape onto
         const std::string t = c.text();
         mc::DRPTXT(static_cast<int>(t.size()), t);
       }},
      {"DRPPLY", [](Call& c) {
         const int n = c.integer();
         const std::vector<double> x = c.array(), y = c.array();
         mc::DRPPLY(n, x.data(), y.data());
       }},
      {"DRPPGE", [](Call& c) {
         const auto b = box4(c);
         mc::DRPPGE(static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                    static_cast<float>(b[3]));
       }},
      {"DRPVAL", [](Call& c) { c.out(mc::DRPVAL(c.integer())); }},
      // leader points and the overposting grids
      {"LDRPNT", [](Call& c) { const auto b = box4(c); mc::LDRPNT(b[0], b[1], b[2], b[3]); }},
      {"OVPGRDINIT", [](Call&) { mc::OVPGRDINIT(); }},
      {"OVPGRDCLRALL", [](Call& c) { int st = 0; mc::OVPGRDCLRALL(st); c.out(st); }},
      {"OVPGRDCLEAR", [](Call& c) { int st = 0; mc::OVPGRDCLEAR(c.text(), st); c.out(st); }},
      {"OVPGRDDELALL", [](Call& c) { int st = 0; mc::OVPGRDDELALL(st); c.out(st); }},
      {"OVPGRDDELETE", [](Call& c) { int st = 0; mc::OVPGRDDELETE(c.text(), st); c.out(st); }},
      {"OVPGRDCREATE", [](Call& c) {
         const std::string name = c.text();
         const std::vector<double> b = c.numbers(4);
         const float cell = c.real();
         int st = 0;
         mc::OVPGRDCREATE(name, static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                          static_cast<float>(b[3]), cell, st);
         c.out(st);
       }},
      {"OVPGRDMARK", [](Call& c) { grid_cells(c, mc::OVPGRDMARK); }},
      {"OVPGRDUNMARK", [](Call& c) { grid_cells(c, mc::OVPGRDUNMARK); }},
      {"OVPGRDTEST", [](Call& c) {
         const std::string name = c.text();
         const int n = c.integer();
         std::vector<float> x, y;
         points_xy(c, n, x, y);
         const float dx = c.real(), dy = c.real();
         int st = 0;
         mc::OVPGRDTEST(name, n, x, y, dx, dy, st);
         c.out(st);
       }},
      {"OVPGRDTSTBOX", [](Call& c) {
         const std::string name = c.text();
         const float dmax = c.real(), step = c.real();
         const int n = c.integer();
         std::vector<float> x, y;
         points_xy(c, n, x, y);
         float dx = 0, dy = 0;
         int st = 0;
         mc::OVPGRDTSTBOX(name, dmax, step, n, x, y, dx, dy, st);
         c.out(dx);
         c.out(dy);
         c.out(st);
       }},
      {"OVPGRDPLACE", [](Call& c) {
         const std::string name = c.text();
         const float sx = c.real(), sy = c.real();
         const int n = c.integer();
         std::vector<float> x, y;
         points_xy(c, n, x, y);
         float dx = 0, dy = 0;
         int st = 0;
         mc::OVPGRDPLACE(name, sx, sy, n, x, y, dx, dy, st);
         c.out(dx);
         c.out(dy);
         c.out(st);
       }},
      {"OVPGRDFLAG", [](Call& c) { mc::OVPGRDFLAG(c.integer()); }},
      // stubs and coverage shading helpers
      {"DUMEXI", [](Call& c) {
         const int table_no = c.integer();
         std::array<int, 4> def{};
         int st = 0;
         mc::DUMEXI(table_no, c.text(), def, st);
         c.out_array(def);
         c.out(st);
       }},
      {"VALAED", [](Call& c) { c.out(mc::VALAED(c.integer())); }},
      {"CSHPLS", [](Call& c) {
         const int pal = c.integer(), arc = c.integer(), poly = c.integer();
         int st = 0;
         mc::CSHPLS(pal, arc, poly, st);
         c.out(st);
       }},
      {"CSHPGS", [](Call& c) { float v = 0; mc::CSHPGS(c.integer(), v); c.out(v); }},
      {"CSHOFS", [](Call& c) { float v = 0; mc::CSHOFS(c.integer(), v); c.out(v); }},
      {"CSHPLD", [](Call& c) {
         // polygon and arc channels, polygon, then the shade row
         const int pal = c.integer(), arc = c.integer(), poly = c.integer();
         const mc::ShadeRow r = shade_row(c);
         int st = 0;
         mc::CSHPLD(pal, arc, poly, r, st);
         c.out(st);
       }},
      {"VM_CLIPAN", [](Call& c) {
         int n = c.integer();
         std::vector<float> a, b;
         points_xy(c, n, a, b);
         const float limit = c.real();
         const int side = c.integer();
         // Room for the most points a clip gives.
         a.resize(std::max<std::size_t>(a.size(), 5000), 0.0f);
         b.resize(std::max<std::size_t>(b.size(), 5000), 0.0f);
         mc::VM_CLIPAN(n, a, b, limit, side);
         c.out(n);
         a.resize(static_cast<std::size_t>(std::max(n, 0)));
         b.resize(static_cast<std::size_t>(std::max(n, 0)));
         c.out_array(a);
         c.out_array(b);
       }},
  });
  // clang-format on
}

const gkscript::Table& map_entry_routines() {
  static const gkscript::Table table = [] {
    gkscript::Table all;
    routines_from_redrawc(all);
    routines_from_drpset(all);
    return all;
  }();
  return table;
}
