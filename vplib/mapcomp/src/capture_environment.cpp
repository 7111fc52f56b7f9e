/*
 * Puts a capture's extent and pixel size in place of the live map and page settings, and
 * afterwards puts the live ones back. install_capture_environment hands these steps to the
 * kernel's capture host, which calls them. enter() copies the settings into one static record
 * before changing them, and leave() writes that record back. The record holds one level, so the
 * calls must alternate: a second enter() would save the capture's own settings. The limits for a
 * written image file have a separate static array with the same pairing.
 */
#include "mapcomp/capture_environment.hpp"

#include <array>
#include <cmath>

#include "driver/entry.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/value_entries.hpp"
#include "neighbours.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/iglsta.hpp"

namespace mc {
namespace {

constexpr int kCurrentWindow = 9999;

// The page and map settings saved on entering the capture environment.
struct Saved {
  std::array<double, 4> limits{};  // GETMAPL
  double v14 = 0, v15 = 0, v7 = 0, v8 = 0;
  int v30 = 0, v31 = 0, v32 = 0;
  double scale = 0;
  std::array<double, 4> map_limits{};  // VALMAP 17 to 20
  double v33 = 0, v34 = 0;
  std::array<float, 4> page_extent{};  // VALPGE 9 to 12
  std::array<float, 2> page_size{};    // VALPGE 2 and 3
  int width = 0, height = 0;           // the window's real size
};

Saved& saved() {
  static Saved s;
  return s;
}

// The current window's size in pixels; without a window (no window system)
// the sizes given stand.
void window_size(int& width, int& height) {
  int id = kCurrentWindow;
  wsys::GETWINSIZE(id, width, height);
}

// The window's real size: the kernel's device until a window says more.
void real_size(int& width, int& height) {
  width = static_cast<int>(std::lround(vp::iglsta.device_width));
  height = static_cast<int>(std::lround(vp::iglsta.device_height));
  window_size(width, height);
}

void enter() {
  const vp::CaptureState& cap = vp::capture_state();
  int status = 0;
  CANKUR(1, status);
  Saved& s = saved();
  // Taken before IGLRESIZE below puts the capture's size in place.
  real_size(s.width, s.height);
  GETMAPL(s.limits[0], s.limits[1], s.limits[2], s.limits[3]);
  s.v14 = map_value(14);
  s.v15 = map_value(15);
  s.v7 = map_value(7);
  s.v8 = map_value(8);
  s.v30 = static_cast<int>(map_value(30));
  s.v31 = static_cast<int>(map_value(31));
  // -1.0 is also what enter() gives MAPSCL below, so a map with value 35 at 1 gets the same call
  // again from leave().
  s.scale = map_value(35) == 1 ? -1.0 : map_value(13);
  s.map_limits = {};
  // With value 36 at 1 the four limits stay zero, and leave() then passes MAPLMT the same zeros as
  // enter() does. Page values 20 and 21 guard the page extent and size in the same way.
  if (map_value(36) != 1)
    for (int k = 0; k < 4; ++k) s.map_limits[static_cast<std::size_t>(k)] = map_value(17 + k);
  s.v32 = static_cast<int>(map_value(32));
  s.v33 = map_value(33);
  s.v34 = map_value(34);
  s.page_extent = {};
  if (page_value(20) != 1)
    for (int k = 0; k < 4; ++k) s.page_extent[static_cast<std::size_t>(k)] = page_value(9 + k);
  s.page_size = {};
  if (page_value(21) != 1) s.page_size = {page_value(2), page_value(3)};
  MAPEXT(cap.extent[0], cap.extent[1], cap.extent[2], cap.extent[3]);
  PGESIZ(0, 0);
  PGEEXT(0, 0, 0, 0);
  MAPLMT(0, 0, 0, 0);
  MAPSHT(0, s.v33, s.v34);
  MAPPOS(2, s.v14, s.v15, 2, static_cast<float>(s.v7), static_cast<float>(s.v8));
  MAPSCL(-1.0);
  IGLRESIZE(cap.width, cap.height, kCurrentWindow);
  CANDRW(0);
}

void leave() {
  int status = 0;
  CANKUR(1, status);
  const Saved& s = saved();
  // The saved size is the fallback; a window that exists overrides it with its size now, which may
  // differ from the one at enter().
  int width = s.width, height = s.height;
  window_size(width, height);
  IGLRESIZE(width, height, kCurrentWindow);
  PGEEXT(s.page_extent[0], s.page_extent[1], s.page_extent[2], s.page_extent[3]);
  PGESIZ(s.page_size[0], s.page_size[1]);
  MAPEXT(s.limits[0], s.limits[1], s.limits[2], s.limits[3]);
  MAPPOS(s.v30, s.v14, s.v15, s.v31, static_cast<float>(s.v7), static_cast<float>(s.v8));
  MAPSCL(s.scale);
  MAPLMT(static_cast<float>(s.map_limits[0]), static_cast<float>(s.map_limits[1]), static_cast<float>(s.map_limits[2]),
         static_cast<float>(s.map_limits[3]));
  MAPSHT(s.v32, s.v33, s.v34);
  PGECHK(status);
  MAPSET(status);
  MAPCPY();
  PGECPY();
  CANDRW(1);
}

// The map limits while a graphic image file is written.
std::array<double, 4>& written_limits() {
  static std::array<double, 4> l{};
  return l;
}

}  // namespace

void install_capture_environment() {
  vp::CaptureHost& host = vp::capture_host();
  host.window_size = window_size;
  host.canvas_count = [] { return canvas_value(1); };
  host.select_window = [] {
    int status = 0;
    SELECTCANVAS(kCurrentWindow, status);
  };
  host.restore_window = [] {
    int width = 0, height = 0;
    // Read before the selection, then applied after it.
    real_size(width, height);
    int status = 0;
    SELECTCANVAS(kCurrentWindow, status);
    IGLRESIZE(width, height, kCurrentWindow);
  };
  host.environment = [](bool on) { on ? enter() : leave(); };
  host.map_extent = [](bool on) {
    // Off without an earlier on would give MAPEXT four zeros, the array's starting value.
    std::array<double, 4>& l = written_limits();
    if (on) {
      GETMAPL(l[0], l[1], l[2], l[3]);
      const std::array<double, 4>& e = vp::capture_state().extent;
      MAPEXT(e[0], e[1], e[2], e[3]);
    } else {
      MAPEXT(l[0], l[1], l[2], l[3]);
    }
  };
}

}  // namespace mc
