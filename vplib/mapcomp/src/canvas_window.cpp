// Map composition's side of the window system. Once the window system is up
// (VMWININIT has run), the canvas routines pass their calls to its
// entries and map composition fills the window system's calls back into the
// graphics code (resize, redraw, pan, zoom, the canvas table ...). Before
// that, and for batch work without a display, the least answers stand in:
// window ids counted from 7000001, selection answered through IGLRESIZE with
// the device's size, no dynamic panning, the rest doing nothing.
#include <cmath>
#include <map>
#include <string>

#include "driver/callbacks.hpp"
#include "driver/entry.hpp"
#include "mapcomp/device_colours.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/value_entries.hpp"
#include "neighbours.hpp"
#include "vplib/kernel.hpp"

namespace mc {

namespace {

struct CanvasLink {
  int next_id = 7000001;
  // The event routine map composition gave each window, by window id, and
  // the window system's redraw routines of the windows it asked for.
  std::map<int, EventRoutine> events;
  std::map<int, wsys::CanvasRedrawRoutine> system_redraws;
};

CanvasLink& link() {
  static CanvasLink l;
  return l;
}

bool window_system_up() { return wsys::WindowSystemStarted() != 0; }

// The window system calls a canvas's routine by reference; map composition's
// routines take the id by value.
void event_trampoline(int& window_id) {
  const auto& events = link().events;
  const auto it = events.find(window_id);
  if (it != events.end() && it->second) it->second(window_id);
}

void system_redraw_trampoline(int window_id) {
  const auto& redraws = link().system_redraws;
  const auto it = redraws.find(window_id);
  if (it != redraws.end() && it->second) {
    int id = window_id;
    it->second(id);
  }
}

void to_system_place(const CanvasPlace& place, int (&p)[7], int (&s)[3]) {
  p[0] = place.position[0];
  p[1] = place.position[1];
  for (int i = 2; i < 7; ++i) p[i] = 0;
  s[0] = 1;
  s[1] = place.size[0];
  s[2] = place.size[1];
}

// What the window system asks of the graphics code, answered by this
// library's routines.
void fill_callbacks() {
  auto& cb = wsys::graphics_callbacks();
  // Some of the window system's calls name a canvas by its own id, others by
  // its window number (9999 for the main canvas); map composition knows
  // window numbers only.
  cb.canclr = [](int& id) { CANCLR(wsys::WindowNumberOfCanvas(id)); };
  cb.iglresize = [](int& w, int& h, int& id) { IGLRESIZE(w, h, id); };
  cb.cmap = [] { CMAP(); };
  cb.set_color_device = [](int device) { set_color_device(device); };
  cb.cangzm = [](int& cls, int& zoom) { CANGZM(cls, zoom); };
  cb.cangui = [](int& cls, int& type) { CANGUI(cls, type); };
  cb.canpn2 = [](int& id, double& x, double& y) { CANPN2(wsys::WindowNumberOfCanvas(id), x, y); };
  cb.canzm2 = [](int& id, int& mode, double& x1, double& y1, double& x2, double& y2) {
    CANZM2(wsys::WindowNumberOfCanvas(id), mode, x1, y1, x2, y2);
  };
  cb.gtobnd = [](int& cls, double& x1, double& y1, double& x2, double& y2) { GTOBND(cls, x1, y1, x2, y2); };
  cb.cans12 = [](int& id, int& flag, double& x, double& y) { CANS12(wsys::WindowNumberOfCanvas(id), flag, x, y); };
  cb.cansp2 = [](const char* title, int(&p)[7], int(&s)[3], double x1, double y1, double x2, double y2, int cls,
                 wsys::CanvasRedrawRoutine redraw, int& status) {
    CanvasPlace place;
    place.position = {p[0], p[1]};
    place.size = {s[1], s[2]};
    int window_id = -1;
    CANSP2(title ? title : "", 0, place, x1, y1, x2, y2, cls, redraw ? system_redraw_trampoline : nullptr, window_id);
    if (window_id > 0 && redraw) link().system_redraws[window_id] = redraw;
    status = window_id > 0 ? 0 : -1;
  };
  cb.caninf = [](int id, const char* title) { CANINF(id, title ? title : ""); };
  cb.valcan = [](int code) { return vp::VALCAN(code); };
  cb.cankur = [](int slot) {
    int status = 0;
    CANKUR(slot, status);
    return status;
  };
  cb.candrw = [](int flag) { CANDRW(flag); };
  cb.getmape = [](double(&box)[4]) { GETMAPE(box); };
  install_symbol_window_callbacks();
}

}  // namespace

void CREATECANVAS(std::string_view title, int reserved, const CanvasPlace& place, int cls, int interface_type,
                  EventRoutine event, int& window_id, int& status) {
  if (!window_system_up()) {
    window_id = link().next_id++;
    if (event) link().events[window_id] = event;
    status = 0;
    return;
  }
  fill_callbacks();
  std::string text(title);
  int p[7], s[3];
  to_system_place(place, p, s);
  int mode = interface_type;
  int winno = -1;
  wsys::CREATECANVAS(text.data(), static_cast<int>(text.size()), reserved, p, s, cls, mode,
                     event ? event_trampoline : nullptr, winno, status);
  if (status == 0) {
    window_id = winno;
    if (event) link().events[winno] = event;
  }
}

void SELECTCANVAS(int window_id, int& status) {
  if (window_system_up()) {
    int id = window_id;
    wsys::SELECTCANVAS(id, status);
    return;
  }
  const int w = static_cast<int>(std::lround(vp::iglsta.device_width));
  const int h = static_cast<int>(std::lround(vp::iglsta.device_height));
  if (w > 0 && h > 0) {
    IGLRESIZE(w, h, window_id);
    CMAP();
  }
  status = 0;
}

void GETDYNPAN(int& flag) {
  flag = 0;
  if (window_system_up()) wsys::GETDYNPAN(flag);
}

void SETCALLBACK(int window_id, int, EventRoutine event, int& status) {
  status = 0;
  if (event) link().events[window_id] = event;
  else link().events.erase(window_id);
  if (!window_system_up()) return;
  fill_callbacks();
  int id = window_id, reserved = 0;
  wsys::SETCALLBACK(id, reserved, event ? event_trampoline : nullptr, status);
}

void WINDOWUNITS(int cls, int interface_type) {
  if (!window_system_up()) return;
  wsys::WINDOWUNITS(cls, interface_type);
}

void MAPTRANS(const std::array<double, 12>& m) {
  if (!window_system_up()) return;
  std::array<double, 12> v = m;
  wsys::MAPTRANS(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
}

void IGLTRANS(const std::array<float, 6>& forward, const std::array<float, 6>& inverse) {
  if (!window_system_up()) return;
  std::array<float, 6> f = forward, i = inverse;
  wsys::IGLTRANS(f.data(), i.data());
}

void REDRAWCANVAS(int window_id) {
  if (!window_system_up()) return;
  int id = window_id;
  wsys::REDRAWCANVAS(id);
}

void GETFRAME4LABEL(std::string_view title, int& window_id) {
  window_id = -1;
  if (!window_system_up()) return;
  std::string text(title);
  int reserved = 0;
  wsys::GETFRAME4LABEL(text.data(), static_cast<int>(text.size()), reserved, window_id);
}

void MARKDISPLAYLISTS() {
  if (window_system_up()) wsys::MARKDISPLAYLISTS();
}

}  // namespace mc
