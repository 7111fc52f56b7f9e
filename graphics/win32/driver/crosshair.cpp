// The cross-hair rubber band: a vertical line across the whole client
// height and a horizontal line across the whole client width.
#include "driver/band_pen.hpp"
#include "driver/shapes.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/driver/crosshair";
}  // namespace

Status CrosshairBandMove(HWND window, std::int16_t x, std::int16_t y, POINT vertical[2], POINT horizontal[2]) {
  RECT rc{};
  const Status st = CheckedGetClientRect(window, rc);
  if (st != 1) return st;
  const POINT old_lines[4] = {vertical[0], vertical[1], horizontal[0], horizontal[1]};
  vertical[0] = POINT{x, 0};
  vertical[1] = POINT{x, rc.bottom};
  horizontal[0] = POINT{0, y};
  horizontal[1] = POINT{rc.right, y};
  const POINT new_lines[4] = {vertical[0], vertical[1], horizontal[0], horizontal[1]};
  return CrosshairBandDraw(window, old_lines, new_lines);
}

Status CrosshairBandDraw(HWND window, const POINT old_lines[4], const POINT new_lines[4]) {
  BandPen band(window, false);
  if (!band.dc()) return 1;
  BandPolyline(band.dc(), old_lines, 2, kUnit, 137);
  BandPolyline(band.dc(), old_lines + 2, 2, kUnit, 139);
  BandPolyline(band.dc(), new_lines, 2, kUnit, 142);
  BandPolyline(band.dc(), new_lines + 2, 2, kUnit, 144);
  return 1;
}

Status CrosshairBandErase(HWND window, POINT vertical[2], POINT horizontal[2]) {
  {
    BandPen band(window, false);
    if (band.dc()) {
      BandPolyline(band.dc(), vertical, 2, kUnit, 86);
      BandPolyline(band.dc(), horizontal, 2, kUnit, 90);
    }
  }
  vertical[0] = vertical[1] = horizontal[0] = horizontal[1] = POINT{};
  return 1;
}

}  // namespace wsys
