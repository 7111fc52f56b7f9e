// The parallel-lines rubber band: a parallelogram with one side from the
// first to the second point and the opposite side through the cursor.
#include "driver/band_pen.hpp"
#include "driver/shapes.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/driver/parallel";
}  // namespace

Status ParallelBandMove(HWND window, std::int16_t x, std::int16_t y, POINT first, POINT second, POINT last[5]) {
  const POINT old_points[5] = {last[0], last[1], last[2], last[3], last[4]};
  last[0] = first;
  last[1] = second;
  last[2] = POINT{x, y};
  last[3] = POINT{x + first.x - second.x, y + first.y - second.y};
  last[4] = first;
  return ParallelBandDraw(window, old_points, last);
}

Status ParallelBandDraw(HWND window, const POINT old_points[5], const POINT new_points[5]) {
  BandPen band(window, false);
  if (!band.dc()) return 1;
  BandPolyline(band.dc(), old_points, 5, kUnit, 120);
  BandPolyline(band.dc(), new_points, 5, kUnit, 126);
  return 1;
}

Status ParallelBandErase(HWND window, POINT last[5]) {
  {
    BandPen band(window, false);
    if (band.dc()) BandPolyline(band.dc(), last, 5, kUnit, 76);
  }
  for (int i = 0; i < 5; ++i) last[i] = POINT{};
  return 1;
}

}  // namespace wsys
