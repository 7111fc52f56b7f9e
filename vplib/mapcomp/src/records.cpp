// The state records, their initialisers, the queries by code and the plot
// recording hold.
#include <cmath>

#include "driver/driver.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/display_workstation.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/shade_drawing.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "neighbours.hpp"
#include "vmbase/msg.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/marker_buffer.hpp"

namespace mc {

CanCmn cancmn;
TrnCmn trncmn;
PgeCmn pgecmn;
MapCmn mapcmn;
GraCmn gracmn;
MetaFl metafl;
std::array<int, 6> hccmn{};
std::array<double, 2> movdrw{0, 0};

namespace {

// The fields of a map that have an initial value; the others (given anchors,
// clip box, visible box, overrides, image flag and the clip box override
// flag) are left as they are.
void reset_map(Map& m) {
  const Map init;
  m.extent = init.extent;
  m.scale = init.scale;
  m.units_factor = init.units_factor;
  m.anchor = init.anchor;
  m.angle = init.angle;
  m.warp = init.warp;
  m.warp_flag = init.warp_flag;
  m.scale_factor = init.scale_factor;
  m.limits = init.limits;
  m.page_anchor = init.page_anchor;
  m.x_shift = init.x_shift;
  m.y_shift = init.y_shift;
  m.offset = init.offset;
  m.scale_mode = init.scale_mode;
  m.units_code = init.units_code;
  m.anchor_code = init.anchor_code;
  m.page_anchor_code = init.page_anchor_code;
  m.drawing_units = init.drawing_units;
  m.limits_mode = init.limits_mode;
  m.previous_units = init.previous_units;
  m.messages = init.messages;
  m.clipping = init.clipping;
  m.extent_override_flag = init.extent_override_flag;
}

void reset_page(Page& p, bool keep_device) {
  const std::array<float, 2> device = p.device;
  p = Page{};
  if (keep_device) p.device = device;
}

void reset_graph(Graph& g) { g = Graph{}; }

bool valid(int n) { return n >= 1 && n <= kWindows; }

double flag(int v) { return v != 0 ? 1.0 : 0.0; }

float to_float(const vp::Matrix& m, std::size_t i) { return m[i]; }

double valmap_entry(const int& code) { return map_value(code); }
double valpge_entry(const int& code) { return page_value(code); }
int valcan_entry(int code) { return canvas_value(code); }
int dynamic_panning() {
  int f = 0;
  GETDYNPAN(f);
  return f;
}
void device_matrices(const vp::Matrix& forward, const vp::Matrix& inverse) {
  std::array<float, 6> f{}, i{};
  for (std::size_t k = 0; k < 6; ++k) {
    f[k] = to_float(forward, k);
    i[k] = to_float(inverse, k);
  }
  IGLTRANS(f, i);
}

void plot_file_name(std::string& name) { PLTGNM(name, 128); }

const vp::MapComposition kLayer{valcan_entry,   hardcopy_value,  plot_hold,       plot_release_all,
                                rgl_end,        dynamic_panning, device_matrices, CMAPPG,
                                plot_file_name, vp::DRWDOT,      CSHTCL};

}  // namespace

void install() {
  vp::set_map_composition(&kLayer);
  prj::set_valmap(&valmap_entry);
  vok::set_valpge(&valpge_entry);
  install_plot_workstation();
  install_display_workstation();
  install_text_hooks();
  install_symbol_drawing();
  install_dicer_sinks();
  install_symbol_window_callbacks();
}

// ---- initialisers ----

void CANINI() {
  install();
  cancmn = CanCmn{};
  int status = 0;
  CANCUR(12345, status);
  SYWINI();
}

void PGEINI() {
  install();
  CANINI();
  GRAINI();
  OVPINI();
  pgecmn.current = 1;
  for (Page& p : pgecmn.w) reset_page(p, false);
}

void GRAINI() {
  gracmn.current = 1;
  for (Graph& g : gracmn.w) reset_graph(g);
}

void MAPINI() {
  install();
  TRNINI();
  mapcmn.current = 1;
  mapcmn.visibility_off = 0;
  for (Map& m : mapcmn.w) {
    reset_map(m);
    m.clip_override_flag = 0;
  }
}

void TRNINI() {
  trncmn.current = 1;
  trncmn.forward[1] = kIdentity;
  trncmn.inverse[1] = kIdentity;
}

void TRNCLR(int n) {
  if (!valid(n)) return;
  reset_map(mapcmn.w[n]);
  reset_page(pgecmn.w[n], true);
  reset_graph(gracmn.w[n]);
}

void TRNCPY(int n) {
  if (!valid(n) || cancmn.cls[n] == 0) return;
  const int cls = cancmn.cls[n];
  for (int i = 1; i <= kWindows; ++i) {
    if (i == n || cancmn.cls[i] != cls) continue;
    const Map& a = mapcmn.w[i];
    Map& b = mapcmn.w[n];
    b.extent = a.extent;
    b.limits = a.limits;
    b.warp = a.warp;
    b.messages = a.messages;
    b.anchor = a.anchor;
    b.page_anchor = a.page_anchor;
    b.offset = a.offset;
    b.scale_factor = a.scale_factor;
    b.scale = a.scale;
    b.units_factor = a.units_factor;
    b.angle = a.angle;
    b.x_shift = a.x_shift;
    b.y_shift = a.y_shift;
    b.scale_mode = a.scale_mode;
    b.units_code = a.units_code;
    b.anchor_code = a.anchor_code;
    b.page_anchor_code = a.page_anchor_code;
    b.limits_mode = a.limits_mode;
    b.warp_flag = a.warp_flag;
    b.clipping = a.clipping;
    b.image = a.image;
    b.extent_override_flag = a.extent_override_flag;
    b.extent_override = a.extent_override;
    const Page& p = pgecmn.w[i];
    Page& q = pgecmn.w[n];
    q.size_mode = cls <= kClasses && cancmn.interface_type[cls] == 2 ? p.size_mode : 2;
    q.limits = p.limits;
    q.size = p.size;
    q.messages = p.messages;
    q.units_factor = p.units_factor;
    q.units_code = p.units_code;
    q.limits_mode = p.limits_mode;
    const Graph& g = gracmn.w[i];
    Graph& h = gracmn.w[n];
    h.extent = g.extent;
    h.limits = g.limits;
    h.limits_mode = g.limits_mode;
    h.messages = g.messages;
    h.clipping = g.clipping;
    h.x_scale = g.x_scale;
    h.y_scale = g.y_scale;
    h.offset = g.offset;
  }
}

// ---- queries ----

double map_value(int code) {
  if (code < 1 || code > 42) vm::FATAL("BAD KINFO (VALMAP)");
  const Map& m = mapcmn.w[mapcmn.current];
  switch (code) {
    case 1: return m.scale_factor;
    case 2: return m.offset[0];
    case 3: return m.offset[1];
    case 4: return m.units_factor;
    case 5: return m.drawing_units;
    case 6: return m.angle;
    case 7: return m.page_anchor[0];
    case 8: return m.page_anchor[1];
    case 9:
    case 10:
    case 11:
    case 12: {
      const std::size_t i = static_cast<std::size_t>(code - 9);
      if (m.extent_override_flag != 0) return m.extent_override[i];
      if (m.clipping != 0) return m.extent[i];
      const double off = m.offset[i % 2];
      return (static_cast<double>(m.limits[i]) - off) / m.scale_factor;
    }
    case 13: return m.scale;
    case 14: return m.anchor[0];
    case 15: return m.anchor[1];
    case 16: return flag(m.clipping);
    case 17:
    case 18:
    case 19:
    case 20: return m.limits[static_cast<std::size_t>(code - 17)];
    case 21: return m.units_code;
    case 22: return flag(m.image);
    case 23:
    case 24:
    case 25:
    case 26: return m.visible[static_cast<std::size_t>(code - 23)];
    case 30: return m.anchor_code;
    case 31: return m.page_anchor_code;
    case 33: return m.x_shift[1];
    case 34: return m.y_shift[1];
    case 35: return m.scale_mode;
    case 36: return m.limits_mode;
    case 37:
    case 38:
    case 39:
    case 40: return m.extent[static_cast<std::size_t>(code - 37)];
    case 41: return m.x_shift[0];
    case 42: return m.y_shift[0];
    default: return 0.0;  // 27, 28, 29 and 32 hold no value
  }
}

float page_value(int code) {
  if (code < 1 || code > 21) vm::FATAL("BAD KINFO (VALPGE)");
  const Page& p = pgecmn.w[pgecmn.current];
  switch (code) {
    case 1: return p.scale;
    case 2: return p.size[0];
    case 3: return p.size[1];
    case 4: return p.units_factor;
    case 5: return vp::VALOF(6) / p.scale;
    case 6: return static_cast<float>(p.units_code);
    case 7: return p.device[0];
    case 8: return p.device[1];
    case 9:
    case 10:
    case 11:
    case 12: return p.extent[static_cast<std::size_t>(code - 9)];
    case 13: return p.origin[0];
    case 14: return p.origin[1];
    case 15:
    case 21: return static_cast<float>(p.size_mode);
    case 16: return static_cast<float>(p.limits_mode);
    case 20: return static_cast<float>(p.extent_mode);
    default: return 0.0f;  // 17, 18 and 19 hold no value
  }
}

void VALPGS(int code, float& value) { value = page_value(code); }

int canvas_value(int code) {
  if (code < 1 || code > 7) vm::FATAL("BAD KINFO (VALCAN)");
  const int c = cancmn.current;
  const bool open = valid(c) && cancmn.cls[c] > 0;
  switch (code) {
    case 1: return kWindows;
    case 2: return c;
    case 3: return cancmn.linked;
    case 4: return cancmn.in_use - (static_cast<int>(vp::VALOF(1)) < 2 ? 1 : 0);
    case 5: return valid(c) ? cancmn.window_id[c] : 0;
    case 6: return valid(c) ? cancmn.cls[c] : 0;
    default: return open && cancmn.cls[c] <= kClasses ? cancmn.interface_type[cancmn.cls[c]] : 0;
  }
}

int hardcopy_value(int option) {
  switch (option) {
    case 1: return hccmn[5] != 0 ? 1 : 0;
    case 2: return hccmn[4] != 0 ? 1 : 0;
    case 3:
    case 4:
    case 5:
    case 6: return hccmn[static_cast<std::size_t>(option - 3)];
    default: vm::MESRTN("VALHC"); vm::FATAL("Bad option code");
  }
}

// ---- plot recording hold ----

namespace {
void set_held() {
  metafl.held = metafl.holds > 0 ? 1 : 0;
  vok::pgecmn.plot_hold = metafl.held;  // what the journal writer reads
}
}  // namespace

void plot_hold(int flag) {
  if (flag != 0) ++metafl.holds;
  else if (metafl.holds > 0) --metafl.holds;
  set_held();
}

void plot_release_all() {
  metafl.holds = 0;
  set_held();
}

void PLTSCL(float factor) { metafl.scale = factor; }

void PLTGNM(std::string& name, int length) {
  name = metafl.name.substr(0, static_cast<std::size_t>(std::max(length, 0)));
  name.resize(static_cast<std::size_t>(std::max(length, 0)), ' ');
}

void PLTQDR(int& drawn) { drawn = metafl.drawn; }
void PLTQD2(int& drawn) { drawn = metafl.drawn; }

}  // namespace mc
