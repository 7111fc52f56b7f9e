// The least of the window system's canvas routines: window ids counted from
// 7000001, selection answered through IGLRESIZE with the device's size, no
// dynamic panning; the rest do nothing.
#include <cmath>

#include "neighbours.hpp"
#include "vplib/kernel.hpp"

namespace mc {

namespace {
int g_next_id = 7000001;
}

void CREATECANVAS(std::string_view, int, const CanvasPlace&, int, int, EventRoutine, int& window_id, int& status) {
  window_id = g_next_id++;
  status = 0;
}

void SELECTCANVAS(int window_id, int& status) {
  const int w = static_cast<int>(std::lround(vp::iglsta.device_width));
  const int h = static_cast<int>(std::lround(vp::iglsta.device_height));
  if (w > 0 && h > 0) {
    IGLRESIZE(w, h, window_id);
    CMAP();
  }
  status = 0;
}

void GETDYNPAN(int& flag) { flag = 0; }
void SETCALLBACK(int, int, EventRoutine, int& status) { status = 0; }
void WINDOWUNITS(int, int) {}
void MAPTRANS(const std::array<double, 12>&) {}
void IGLTRANS(const std::array<float, 6>&, const std::array<float, 6>&) {}
void REDRAWCANVAS(int) {}
void GETFRAME4LABEL(std::string_view, int& window_id) { window_id = -1; }
void MARKDISPLAYLISTS() {}

}  // namespace mc
