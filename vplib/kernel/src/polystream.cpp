// Streamed polygons: POLSTR, POLEDG, POLCHK and POLEND go to the device as
// primitives when it takes whole polygons, otherwise to the polygon dicer,
// which draws its pieces through the map graphics' panel primitive.
#include <array>

#include "polydice/polydice.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

void panel_sink(int n, std::span<const float> x, std::span<const float> y, void*) { VM_PANEL(n, x, y); }
void shade_sink(int n, std::span<float> x, std::span<float> y, void* arg, int& status, void*) {
  CSHDRW(n, x, y, arg, status);
}

// The dicer draws through VM_PANEL and CSHDRW unless a caller installed
// sinks of its own.
const bool g_sinks = [] {
  const PanelSinkSlot p = polydice_panel_sink({panel_sink, nullptr});
  if (p.draw != nullptr) polydice_panel_sink(p);
  const ShadeSinkSlot s = polydice_shade_sink({shade_sink, nullptr});
  if (s.draw != nullptr) polydice_shade_sink(s);
  return true;
}();

bool whole_polygons() { return iglsta.device_fills != 0 && iglsta.polygon_limit == -1; }

}  // namespace

void POLSTR() {
  (void)g_sinks;
  journal(920, {}, {});
  JournalScope scope(920);
  if (whole_polygons()) {
    DDGRPH(46, 0);
    return;
  }
  IERRNM(1);
  int st = 0;
  polydice_begin(st);
  if (st != 0) kernel_error(920, 1);
}

void POLEDG(float x, float y) {
  journal(921, {}, std::array<float, 2>{x, y});
  JournalScope scope(921);
  if (whole_polygons()) {
    const double p[2] = {x, y};
    DDGRPH(47, 2, p);
    return;
  }
  if (IERRNM(0) != 0) return;
  int st = 0;
  polydice_addpt(x, y, st);
  if (st != 0) kernel_error(921, 1);
}

void POLCHK() {
  journal(923, {}, {});
  JournalScope scope(923);
  if (whole_polygons()) {
    DDGRPH(55, 0);
    return;
  }
  if (IERRNM(0) != 0) return;
  int st = 0;
  polydice_close(st);
  if (st != 0) kernel_error(923, 1);
}

void POLEND() {
  journal(922, {}, {});
  JournalScope scope(922);
  if (whole_polygons()) {
    DDGRPH(48, 0);
    return;
  }
  if (IERRNM(0) != 0) return;
  int st = 0;
  polydice_output(iglsta.polygon_limit, st);
  polydice_end();
  if (st != 0) kernel_error(922, 1);
}

}  // namespace vp
