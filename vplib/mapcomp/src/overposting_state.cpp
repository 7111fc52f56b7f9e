// The overposting state: the class grid and the template grid of the page,
// markers tested and placed against them, leaders back to moved markers,
// and the overflow list of labels.
#include "mapcomp/overposting.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/geometry.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/overposting_reset.hpp"
#include "vplib/symbols/leaders.hpp"
#include "vplib/symbols/occupancy_grid.hpp"
#include "vplib/symbols/overposting.hpp"

namespace mc {

namespace {

constexpr std::string_view kClassGrid = "OVERPOST1";
constexpr std::string_view kTemplateGrid = "TEMPLATE1";

// A grid name of declared length as the grid routines take it: without
// trailing blanks, at most 31 characters.
std::string grid_name(vm::CFStr name) {
  std::string s = vm::f772cee(name);
  if (s.size() > 31) s.resize(31);
  return s;
}
int length(const std::string& s) { return static_cast<int>(s.size()); }

std::string class_name(const vp::OverpostClass& c) {
  return std::string(vm::CFStr(c.name.data(), static_cast<int>(c.name.size())).trimmed());
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void reset_at_new_page(int option) {
  int status = 0;
  OVPRST(option, {}, status);
}

}  // namespace

OvfCmn ovfcmn;

// ---- grid entries ----

void OVPGRDINIT() { vp::ovpgrid_init(); }
void OVPGRDCLRALL(int& status) { vp::ovpgrid_clear_all(status); }
void OVPGRDCLEAR(vm::CFStr name, int& status) {
  const std::string n = grid_name(name);
  vp::ovpgrid_clear(n, status, length(n));
}
void OVPGRDDELALL(int& status) { vp::ovpgrid_delete_all(status); }
void OVPGRDDELETE(vm::CFStr name, int& status) {
  const std::string n = grid_name(name);
  vp::ovpgrid_delete(n, status, length(n));
}
void OVPGRDCREATE(vm::CFStr name, float xmin, float ymin, float xmax, float ymax, float cell, int& status) {
  const std::string n = grid_name(name);
  vp::ovpgrid_create(n, xmin, ymin, xmax, ymax, cell, status, length(n));
}
void OVPGRDMARK(vm::CFStr name, int n, std::span<const float> x, std::span<const float> y, int& status) {
  const std::string g = grid_name(name);
  vp::ovpgrid_mark(g, n, x, y, status, length(g));
}
void OVPGRDUNMARK(vm::CFStr name, int n, std::span<const float> x, std::span<const float> y, int& status) {
  const std::string g = grid_name(name);
  vp::ovpgrid_unmark(g, n, x, y, status, length(g));
}
void OVPGRDTEST(vm::CFStr name, int n, std::span<const float> x, std::span<const float> y, float dx, float dy,
                int& status) {
  const std::string g = grid_name(name);
  vp::ovpgrid_test(g, n, x, y, dx, dy, status, length(g));
}
void OVPGRDTSTBOX(vm::CFStr name, float max_distance, float step, int n, std::span<const float> x,
                  std::span<const float> y, float& dx, float& dy, int& status) {
  const std::string g = grid_name(name);
  vp::ovpgrid_test_box(g, max_distance, step, n, x, y, dx, dy, status, length(g));
}
void OVPGRDPLACE(vm::CFStr name, float sx, float sy, int n, std::span<const float> x, std::span<const float> y,
                 float& dx, float& dy, int& status) {
  const std::string g = grid_name(name);
  vp::ovpgrid_place_box(g, sx, sy, n, x, y, dx, dy, status, length(g));
}
void OVPGRDFLAG(int on) { vp::ovpgrid_set_flag(on); }

// ---- the state ----

void OVPINI() {
  vp::OVPINI();
  OVPGRDINIT();
  vp::set_overposting_reset(&reset_at_new_page);
}

void OVPRST(int option, std::string_view name, int& status) {
  vp::Ovpcmn& o = vp::ovpcmn;
  vp::OverpostClass& c = o.classes[0];
  const std::string cls = class_name(c);
  if (cls.empty()) return;
  int st = 0;
  if (option == 0) {
    status = -1;
    if (cls == vm::CFStr(name).trimmed()) {
      status = 0;
      OVPGRDCLEAR(vm::CFStr(name), st);
    }
  } else if (option == 1) {
    OVPGRDCLEAR(vm::CFStr(cls), st);
  } else {
    vm::MESRTN("OVPRST");
    vm::FATAL("Bad option code.");
  }
  const float width = page_value(2), height = page_value(3);
  if (width != c.box[2] || height != c.box[3]) {
    c.box[2] = width;
    c.box[3] = height;
    OVPGRDDELETE(vm::CFStr(kClassGrid), st);
    OVPGRDCREATE(vm::CFStr(kClassGrid), c.box[0], c.box[1], c.box[2], c.box[3], o.cell_size, st);
    OVPTMP(st);
  }
}

namespace {
NeatlinePolygon g_neatline = nullptr;
}  // namespace

void set_neatline_polygon(NeatlinePolygon routine) { g_neatline = routine; }
NeatlinePolygon neatline_polygon() { return g_neatline; }

void NTLPOL(int& n, std::span<float> x, std::span<float> y, int& status) {
  if (g_neatline != nullptr) return g_neatline(n, x, y, status);
  n = 0;
  status = -1;
}

void OVPTMP(int& status) {
  status = 0;
  const vp::Ovpcmn& o = vp::ovpcmn;
  const vp::OverpostClass& c = o.classes[0];
  if (class_name(c).empty()) return;
  std::vector<float> nx(500), ny(500);
  int nn = 0, found = 0;
  NTLPOL(nn, nx, ny, found);
  int st = 0;
  OVPGRDDELETE(vm::CFStr(kTemplateGrid), st);
  OVPGRDCREATE(vm::CFStr(kTemplateGrid), c.box[0], c.box[1], c.box[2], c.box[3], o.cell_size, status);
  if (status != 0) return;
  const float w = page_value(2), h = page_value(3);
  const std::array<float, 5> px{0, 0, w, w, 0}, py{0, h, h, 0, 0};
  OVPGRDMARK(vm::CFStr(kTemplateGrid), 5, px, py, status);
  if (found == 0 && nn > 0) {
    OVPGRDUNMARK(vm::CFStr(kTemplateGrid), nn, nx, ny, status);
    return;
  }
  const auto x0 = static_cast<float>(map_value(17)), y0 = static_cast<float>(map_value(18));
  const auto x1 = static_cast<float>(map_value(19)), y1 = static_cast<float>(map_value(20));
  const std::array<float, 5> mx{x0, x0, x1, x1, x0}, my{y0, y1, y1, y0, y0};
  OVPGRDUNMARK(vm::CFStr(kTemplateGrid), 5, mx, my, status);
}

int QOVPST() {
  const vp::Ovpcmn& o = vp::ovpcmn;
  const int n = std::min<int>(o.count, static_cast<int>(o.classes.size()));
  for (int i = 0; i < n; ++i)
    if (o.classes[static_cast<std::size_t>(i)].active != 0) return 1;
  return 0;
}

void OVPMRK(double& x, double& y, float w, float h, float angle, int& status) {
  record_call("OVPMRK " + number(w) + " " + number(h) + " " + number(angle));
  status = 0;
  const vp::Ovpcmn& o = vp::ovpcmn;
  if (o.count <= 0) return;
  // The marker's box in map units, turned about its centre.
  const double hw = TRNDIS(w) / 2, hh = TRNDIS(h) / 2;
  const double a = angle / 57.29578, c = std::cos(a), s = std::sin(a);
  const double cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
  double bx[5], by[5];
  for (int i = 0; i < 4; ++i) {
    bx[i] = x + cx[i] * c - cy[i] * s;
    by[i] = y + cx[i] * s + cy[i] * c;
  }
  bx[4] = bx[0];
  by[4] = by[0];
  double box[4];
  vm::BOXFND(bx, by, 5, box);
  double page[4];
  TRNPGE(box[0], box[1], page[0], page[1], 0);
  TRNPGE(box[2], box[3], page[2], page[3], 0);
  const vp::OverpostClass* cls = nullptr;
  const int classes = std::min<int>(o.count, static_cast<int>(o.classes.size()));
  for (int i = 0; i < classes && cls == nullptr; ++i) {
    const vp::OverpostClass& k = o.classes[static_cast<std::size_t>(i)];
    const double kb[4] = {k.box[0], k.box[1], k.box[2], k.box[3]};
    int rel = 2;
    vm::BOXCMP(kb, page, rel);
    if (rel != 2) cls = &k;
  }
  if (cls == nullptr || cls->active == 0) return;
  std::array<float, 5> px{}, py{};
  for (std::size_t i = 0; i < 5; ++i) {
    double qx = 0, qy = 0;
    TRNPGE(bx[i], by[i], qx, qy, 0);
    px[i] = static_cast<float>(qx);
    py[i] = static_cast<float>(qy);
  }
  const std::string name = class_name(*cls);
  const vm::CFStr grid(name);
  if (o.marker_shift == 0) {
    if (o.marker_refuse != 0) {
      OVPGRDTEST(grid, 5, px, py, 0.0f, 0.0f, status);
      if (status != 0) return;
    }
    OVPGRDMARK(grid, 5, px, py, status);
    return;
  }
  float dx = 0, dy = 0;
  OVPGRDPLACE(grid, o.search[0], o.search[1], 5, px, py, dx, dy, status);
  if (status == 0) {
    if (dx != 0.0f || dy != 0.0f) {
      x += TRNDIS(dx);
      y += TRNDIS(dy);
    }
  } else if (status == 7 && o.marker_refuse == 0) {
    int st = 0;
    OVPGRDMARK(grid, 5, px, py, st);
    status = 0;
  }
}

void LDRPNT(double xa, double ya, double xb, double yb) {
  record_call("LDRPNT " + number(xa) + " " + number(ya) + " " + number(xb) + " " + number(yb));
  if (vp::ldrcmn.on == 0) return;
  std::array<double, 4> xy{xb, yb, xa, ya};
  int status = 0;
  if (const vp::LeaderLineRoutine draw = vp::leader_line()) draw(2, xy, status);
}

double VALOVF(int code) {
  const OvfCmn& o = ovfcmn;
  switch (code) {
    case 1: return o.column_width;
    case 2: return o.area_height;
    case 3: return o.area_setting;
    case 4: return o.area_top;
    case 5: return o.number_width;
    case 6: return o.line_spacing;
    case 7: return static_cast<double>(o.mode);
    default: vm::FATAL("BAD KINFO (VALOVF)");
  }
}

void CTXENT(vm::CFStr text, int nchar, std::array<double, 4>& box) {
  // The text's extent at the current position from the current symbol's
  // character size: NCHAR characters wide, one character high.
  const vp::CtxCmn& t = vp::ctxcmn;
  const int slot = vp::current_text_slot();
  const float w = slot > 0 ? t.sizes[static_cast<std::size_t>(slot)][0] : 0.0f;
  const float h = slot > 0 ? t.sizes[static_cast<std::size_t>(slot)][1] : 0.0f;
  double x = 0, y = 0;
  CWHERE(x, y);
  const int count = std::clamp(nchar, 0, text.n);
  box = {x, y, x + count * static_cast<double>(w), y + h};
  record_call("CTXENT " + std::string(text.p, static_cast<std::size_t>(count)));
}

void OVFTXT(int id, double x, double y, vm::CFStr text, int nchar) {
  OvfCmn& o = ovfcmn;
  if (o.mode == 1) return;
  const int saved = static_cast<int>(vp::VALCTX(5));
  const int position = static_cast<int>(vp::VALCTX(7));
  int scratch = 0, status = 0;
  vp::CTXSCR(scratch, status);
  if (status != 0) {
    vm::MESRTN("OVFTXT");
    vm::FATAL("NO FREE SCRATCH TEXT SYMBOLS");
  }
  vp::CTXCPY(saved, scratch, status);
  if (status != 0) {
    vm::MESRTN("OVFTXT");
    vm::FATAL("CANNOT COPY TEXT SYMBOL");
  }
  vp::CTXSYM(scratch);
  const auto finish = [&] {
    vp::CTXDEL(scratch);
    vp::CTXSYM(saved);
    vp::CTXPOS(position);
  };
  if (!(o.mode == 0 && o.column_width > 0.0f && o.area_height > 0.0f)) {
    CMOVE(x, y);
    vp::CTXPOS(1);
    vp::CTEXT(nchar, text);
    finish();
    return;
  }
  CMOVE(x, y);
  vp::TXICUR(5);
  vp::CNUMBR(id);
  if (o.listed != 0) {
    if (vm::BITGET(id, o.listed) != 0) {
      finish();
      return;
    }
    vm::BITSET(id, 1, o.listed);
  }
  vp::TXICUR(1);
  const int units = static_cast<int>(map_value(5));
  int st = 0;
  CUNITS(1, st);
  CMOVE(0, 0);
  std::array<double, 4> box{};
  CTXENT(text, nchar, box);
  float& lx = o.position[0];
  float& ly = o.position[1];
  if (ly - (box[3] - box[1]) < o.area_top - o.area_height) {
    lx += o.column_width;
    ly = o.area_top;
  }
  vp::CTXANG(0.0f);
  ly = static_cast<float>(ly - box[3]);
  CMOVE(lx, ly);
  vp::CNUMBR(id);
  CMOVE(lx + o.number_width, ly);
  vp::CTEXT(nchar, text);
  ly = static_cast<float>(ly + box[1] - o.line_spacing);
  CUNITS(units, st);
  finish();
}

}  // namespace mc
