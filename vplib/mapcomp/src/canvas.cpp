// Canvas windows: opening, entering and dropping them, finding them by
// window id or title, pan, zoom and 1:1 at the window system's request,
// their description, the per-class settings and the canvas loop.
#include <algorithm>
#include <string>

#include "mapcomp/mapcomp.hpp"
#include "neighbours.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "vplib/kernel.hpp"

namespace mc {

namespace {

bool valid(int n) { return n >= 1 && n <= kWindows; }
bool valid_class(int k) { return k >= 1 && k <= kClasses; }

int type_of(int canvas) {
  const int k = valid(canvas) ? cancmn.cls[canvas] : 0;
  return valid_class(k) ? cancmn.interface_type[k] : 0;
}

// The first open canvas with the id (0 standing for 9999) made current;
// 0 when there is none or it cannot be selected.
int find_and_select(int& window_id) {
  if (window_id == 0) window_id = 9999;
  for (int i = 1; i <= kWindows; ++i) {
    if (cancmn.cls[i] != 0 && cancmn.window_id[i] == window_id) {
      int status = 0;
      CANKUR(i, status);
      return status == 0 ? i : 0;
    }
  }
  return 0;
}

// The middle third of the box while dynamic panning is on, except on the
// display itself.
void narrow(Box& r, int window_id) {
  int dynamic = 0;
  GETDYNPAN(dynamic);
  if (dynamic != 1 || window_id == 9999) return;
  const double w = r[2] - r[0], h = r[3] - r[1];
  r = {r[0] + w / 3, r[1] + h / 3, r[2] - w / 3, r[3] - h / 3};
}

void store_and_redraw(const Box& r, int window_id) {
  int status = 0;
  CANSBX(r, status);
  REDRAWCANVAS(window_id);
}

Box ordered(double x1, double y1, double x2, double y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

std::array<double, 2> centre(const Box& b) { return {(b[0] + b[2]) / 2, (b[1] + b[3]) / 2}; }

void shift(Box& r, double dx, double dy) {
  r[0] += dx;
  r[2] += dx;
  r[1] += dy;
  r[3] += dy;
}

}  // namespace

void CANCRE(std::string_view title, int reserved, const CanvasPlace& place, int cls, EventRoutine event, int& canvas,
            int& status) {
  canvas = 0;
  if (static_cast<int>(vp::VALOF(1)) != 9999) {
    vm::NONFTL("DISPLAY not set to a workstation");
    status = -1;
    return;
  }
  int n = 1;
  while (n <= kWindows && cancmn.cls[n] != 0) ++n;
  if (n > kWindows) {
    vm::NONFTL("Maximum number of windows opened");
    status = -1;
    return;
  }
  if (!valid_class(cls)) {
    vm::MESINT(kClasses);
    vm::NONFTL("CLASS must be between 1 & %1%");
    status = -2;
    return;
  }
  cancmn.cls[n] = cls;
  ++cancmn.in_use;
  CREATECANVAS(title, reserved, place, cls, cancmn.interface_type[cls], event, cancmn.window_id[n], status);
  if (status != 0) {
    vm::NONFTL("Cannot create the window on the workstation");
    cancmn.cls[n] = 0;
    --cancmn.in_use;
    return;
  }
  canvas = n;
  TRNCLR(n);
  TRNCPY(n);
}

void CANSP2(std::string_view title, int reserved, const CanvasPlace& place, double x1, double y1, double x2, double y2,
            int cls, EventRoutine event, int& window_id) {
  window_id = -1;
  if (x1 == x2 && y1 == y2) return;
  const int saved_units = static_cast<int>(map_value(5));
  int canvas = 0, status = 0;
  CANCRE(title, reserved, place, cls, event, canvas, status);
  if (status != 0) return;
  CANKUR(canvas, status);
  if (status == 0) {
    window_id = cancmn.window_id[canvas];
    const bool map_canvas = cancmn.interface_type[cls] == 2;
    if (map_canvas) MAPCLP(0);
    CANSBX(ordered(x1, y1, x2, y2), status);
    if (map_canvas) {
      MAPPOS(1, 0.0, 0.0, 1, 0.0f, 0.0f);
      MAPSCL(0.0);
    }
    CUNITS(cancmn.interface_type[cls], status);
    vp::NEWPAG();
    REDRAWCANVAS(window_id);
  }
  CUNITS(saved_units, status);
}

void CANCIN(int window_id, int cls, EventRoutine event, int& canvas, int& status) {
  canvas = 0;
  int n = 1;
  while (n <= kWindows && cancmn.cls[n] != 0) ++n;
  if (n > kWindows) {
    vm::NONFTL("Maximum number of windows opened");
    status = -1;
    return;
  }
  canvas = n;
  cancmn.window_id[n] = window_id;
  cancmn.cls[n] = cls;
  ++cancmn.in_use;
  TRNCLR(n);
  if (cls == 2) PGECPY();
  CANKUR(n, status);
  SETCALLBACK(window_id, cls, event, status);
  WINDOWUNITS(cls, valid_class(cls) ? cancmn.interface_type[cls] : 0);
}

void CANCLR(int window_id) {
  for (int i = 1; i <= kWindows; ++i) {
    if (cancmn.cls[i] == 0 || cancmn.window_id[i] != window_id) continue;
    cancmn.cls[i] = 0;
    --cancmn.in_use;
    if (i == cancmn.current) {
      int status = 0;
      CANKUR(1, status);
    }
  }
}

void CANCOT(int n, int& status) {
  status = -1;
  if (!valid(n) || cancmn.cls[n] == 0) return;
  cancmn.window_id[n] = 0;
  cancmn.cls[n] = 0;
  --cancmn.in_use;
  if (n == cancmn.current) {
    int st = 0;
    CANKUR(1, st);
  }
  status = 0;
}

void CANWIN(int window_id, int& status) {
  if (window_id == 0) window_id = 9999;
  for (int i = 1; i <= kWindows; ++i) {
    if (cancmn.cls[i] != 0 && cancmn.window_id[i] == window_id) {
      CANKUR(i, status);
      return;
    }
  }
  status = -1;
}

void CANFND(std::string_view title, int& window_id) {
  const vm::CFStr t(title);
  std::string unquoted;
  int length = 0;
  vm::CHRUNQ(vm::CFStr(t.trimmed()), vm::FStr(unquoted, 30), length);
  GETFRAME4LABEL(std::string_view(unquoted).substr(0, static_cast<std::size_t>(std::clamp(length, 0, 30))), window_id);
}

void CANUNI(int cls, int type) {
  if (!valid_class(cls) || (type != 1 && type != 2)) return;
  cancmn.interface_type[cls] = type;
  WINDOWUNITS(cls, type);
}

void CANGZM(int cls, int& zoom) { zoom = valid_class(cls) ? cancmn.zoom[cls] : 0; }

void CANGUI(int cls, int& type) { type = valid_class(cls) ? cancmn.interface_type[cls] : 0; }

void CANSBD(int cls, const Box& box) {
  if (valid_class(cls)) cancmn.default_box[cls] = box;
}

void GTOBND(int cls, double& x1, double& y1, double& x2, double& y2) {
  if (cls < 1) return;
  const Box& b = cancmn.default_box[std::min(cls, kClasses)];
  x1 = b[0];
  y1 = b[1];
  x2 = b[2];
  y2 = b[3];
}

void CANPN2(int window_id, double x, double y) {
  if (find_and_select(window_id) == 0) return;
  Box g{}, r{};
  CANGBX(g);
  CANRBX(r);
  const auto c = centre(g);
  shift(r, x - c[0], y - c[1]);
  narrow(r, window_id);
  store_and_redraw(r, window_id);
}

void CANZM2(int window_id, int mode, double x1, double y1, double x2, double y2) {
  if (find_and_select(window_id) == 0) return;
  if (mode == 3) {
    store_and_redraw(ordered(x1, y1, x2, y2), window_id);
    return;
  }
  Box g{}, r{};
  CANGBX(g);
  CANRBX(r);
  const auto c = centre(g);
  if (mode < 3) shift(r, x1 - c[0], y1 - c[1]);
  const double w = r[2] - r[0], h = r[3] - r[1];
  if (mode == 1 || mode == 4) r = {r[0] + w / 4, r[1] + h / 4, r[2] - w / 4, r[3] - h / 4};
  else r = {r[0] - w / 2, r[1] - h / 2, r[2] + w / 2, r[3] + h / 2};
  narrow(r, window_id);
  store_and_redraw(r, window_id);
}

void CANS12(int window_id, int keep_centre, double x, double y) {
  const int n = find_and_select(window_id);
  if (n == 0) return;
  Box r{};
  if (type_of(n) == 1) {
    const double f = page_value(4);
    r = {0, 0, page_value(7) / f, page_value(8) / f};
  } else {
    const double f = map_value(4);
    r = {0, 0, page_value(2) / f, page_value(3) / f};
  }
  const auto c = centre(r);
  if (keep_centre == 0) {
    shift(r, x - c[0], y - c[1]);
  } else {
    Box g{};
    CANGBX(g);
    const auto gc = centre(g);
    shift(r, gc[0] - c[0], gc[1] - c[1]);
  }
  store_and_redraw(r, window_id);
}

void CANINF(int window_id, std::string_view title) {
  const int n = find_and_select(window_id);
  if (n == 0) return;
  Box g{};
  CANGBX(g);
  const bool page = type_of(n) == 1;
  const std::string_view kind = page ? "Page" : "Map";
  vm::MESCHR(std::string(title));
  vm::INFORM("/&%1%:");
  vm::MESCHR(kind);
  for (double v : g) vm::MESDBL(v, 3);
  vm::INFORM(" %1% extent: %2% %3% %4% %5%");
  vm::MESCHR(kind);
  vm::MESDBL(page ? page_value(5) : map_value(13), 3);
  vm::MESDBL(page ? page_value(4) : map_value(4), 3);
  vm::MESDBL(g[2] - g[0], 3);
  vm::MESDBL(g[3] - g[1], 3);
  vm::INFORM(" %1% scale: %2%,  units: %3%,  size: %4%,%5%");
  // Only inside the macro language, which then shows its prompt again.
  if (vm::BASE_Call().filled(vm::kZepintSlot) && vm::BASE_Call().filled(vm::kZepdprSlot) && vm::ZEPINT(1003) == 1)
    vm::ZEPDPR();
}

void CANIN2(int window_id, std::string_view, std::string& line, int length) {
  int n = cancmn.current;
  if (window_id != 0) {
    n = 0;
    for (int i = 1; i <= kWindows && n == 0; ++i)
      if (cancmn.cls[i] != 0 && cancmn.window_id[i] == window_id) n = i;
    if (n == 0) return;
    int status = 0;
    CANKUR(n, status);
    if (status != 0) return;
  }
  Box g{};
  CANGBX(g);
  vm::MESCHR(std::string_view(type_of(n) == 1 ? "Page" : "Map"));
  for (double v : g) vm::MESDBL(v, 3);
  int used = 0;
  vm::MESFUL("%1% extent: %2% %3% %4% %5%", vm::FStr(line, std::max(length, 0)), used);
}

void CANLOP(int mode, int& more) {
  more = 0;
  if (QOVPST() != 0 || VALOVF(7) == 0.0) return;
  CanCmn& c = cancmn;
  if (mode == 1 && c.loop_position == -1) {
    c.saved_linked = c.linked;
    c.saved_current = c.current;
    c.loop_position = 0;
    if (c.in_use == 1 || c.linked == 0) {
      c.loop_end = 0;
      return;
    }
    c.loop_end = kWindows;
    c.linked = 0;
    more = 1;
    return;
  }
  if (mode == 1) {
    if (c.loop_position > 1) plot_hold(1);
    return;
  }
  if (c.loop_position > 1) plot_hold(0);
  for (;;) {
    ++c.loop_position;
    if (c.loop_position > c.loop_end || mode != 2) break;
    int status = 0;
    CANKUR(c.loop_position, status);
    if (status == 0 && c.cls[c.loop_position] == 1) {
      more = 1;
      return;
    }
  }
  c.loop_position = -1;
  if (c.loop_end > 0) {
    c.linked = c.saved_linked;
    int status = 0;
    CANKUR(c.saved_current, status);
  }
}

}  // namespace mc
