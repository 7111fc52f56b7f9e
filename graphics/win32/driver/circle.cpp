// Dots and the circle rubber bands.
#include <cmath>

#include "driver/band_pen.hpp"
#include "driver/colour.hpp"
#include "driver/geometry.hpp"
#include "driver/shapes.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/circle";

}  // namespace

Status DotDraw(HWND window, const RECT& square, POINT point, std::int16_t size, COLORREF colour, HPEN pen, int xor_flag,
               int backing, HBITMAP bitmap) {
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 1;
  HPALETTE palette = nullptr;
  SelectDisplayPalette(dc, palette);
  auto draw = [&](HDC target, int dx, int dy) {
    HGDIOBJ old_pen = nullptr, old_brush = nullptr;
    std::int16_t old_rop = 0;
    CheckedSelectPen(target, pen, old_pen);
    SelectNullBrush(target, old_brush);
    if (xor_flag == 1) SetRopNot(target, old_rop);
    if (size < 2) win32::SetPixel(target, point.x + dx, point.y + dy, colour);
    else win32::Ellipse(target, square.left + dx, square.top + dy, square.right + dx, square.bottom + dy);
    if (old_pen) CheckedRestorePen(target, old_pen);
    if (old_brush) CheckedRestoreBrush(target, old_brush);
    if (xor_flag == 1) CheckedSetRop(target, old_rop);
  };
  draw(dc, 0, 0);
  if (backing == 1) DrawIntoBacking(dc, window, bitmap, draw);
  RestoreDisplayPalette(dc, palette);
  CheckedReleaseDC(window, dc);
  return 1;
}

Status CircleBandMove(HWND window, std::int16_t x, std::int16_t y, POINT centre, RECT& last) {
  const std::int16_t dx = static_cast<std::int16_t>(centre.x - x), dy = static_cast<std::int16_t>(centre.y - y);
  const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const std::int16_t r = static_cast<std::int16_t>(length > 32767 ? 32767 : length);
  const RECT old_rect = last;
  last = RECT{centre.x - r, centre.y - r, centre.x + r, centre.y + r};
  return CircleBandDraw(window, old_rect, last);
}

Status FixedCircleBandMove(HWND window, std::int16_t x, std::int16_t y, std::int16_t radius, RECT& last) {
  const RECT old_rect = last;
  last = RECT{x - radius, y - radius, x + radius, y + radius};
  return CircleBandDraw(window, old_rect, last);
}

Status CircleBandDraw(HWND window, const RECT& old_rect, const RECT& new_rect) {
  BandPen band(window, true);
  if (!band.dc()) return 1;
  if (!win32::Ellipse(band.dc(), old_rect.left, old_rect.top, old_rect.right, old_rect.bottom))
    ReportWin32Error(kUnit, 257, "Ellipse", LastError());
  if (!win32::Ellipse(band.dc(), new_rect.left, new_rect.top, new_rect.right, new_rect.bottom))
    ReportWin32Error(kUnit, 264, "Ellipse", LastError());
  return 1;
}

Status CircleBandErase(HWND window, RECT& last) {
  {
    BandPen band(window, true);
    if (band.dc() && !win32::Ellipse(band.dc(), last.left, last.top, last.right, last.bottom))
      ReportWin32Error(kUnit, 118, "Ellipse", LastError());
  }
  last = RECT{};
  return 1;
}

}  // namespace wsys
