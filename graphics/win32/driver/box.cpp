// Rectangle outlines, the inverting rectangle and the box rubber bands.
#include <cmath>

#include "driver/band_pen.hpp"
#include "driver/colour.hpp"
#include "driver/geometry.hpp"
#include "driver/shapes.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/box";

// A rectangle in a memory context holding the backing bitmap, with what
// `prepare` selects, shifted by the panning offset.
template <class Prepare>
void into_backing(HWND window, HDC dc, HBITMAP bitmap, const RECT& rect, int line, bool palette, Prepare prepare) {
  int dx = 0, dy = 0;
  PanningOffset(window, dx, dy);
  HDC mem = nullptr;
  CheckedCreateCompatibleDC(dc, mem);
  if (!mem) return;
  HPALETTE mem_palette = nullptr;
  if (palette) SelectDisplayPalette(mem, mem_palette);
  HGDIOBJ old_bitmap = win32::SelectObject(mem, bitmap);
  {
    auto restore = prepare(mem);
    if (!win32::Rectangle(mem, rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy))
      ReportWin32Error(kUnit, line, "Rectangle", LastError());
    restore();
  }
  if (old_bitmap) win32::SelectObject(mem, old_bitmap);
  if (palette) RestoreDisplayPalette(mem, mem_palette);
  CheckedDeleteDC(mem);
}

// 16-bit truncation toward zero, kept within the 16-bit range.
std::int16_t to16(double v) {
  if (!(v == v)) return 0;
  if (v > 32767) return 32767;
  if (v < -32767) return -32767;
  return static_cast<std::int16_t>(v);
}

}  // namespace

Status RectangleOutline(HWND window, const RECT& rect, HPEN pen, int xor_flag, int backing, HBITMAP bitmap) {
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 1;
  HPALETTE palette = nullptr;
  SelectDisplayPalette(dc, palette);
  // Selects the pen, the inverting mode and the null brush; gives back
  // what puts them back.
  auto prepare = [&](HDC target) {
    HGDIOBJ old_pen = nullptr, old_brush = nullptr;
    std::int16_t old_rop = 0;
    CheckedSelectPen(target, pen, old_pen);
    if (xor_flag == 1) SetRopNot(target, old_rop);
    SelectNullBrush(target, old_brush);
    return [=] {
      if (old_pen) CheckedRestorePen(target, old_pen);
      if (old_brush) CheckedRestoreBrush(target, old_brush);
      if (xor_flag == 1) CheckedSetRop(target, old_rop);
    };
  };
  {
    auto restore = prepare(dc);
    if (!win32::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom))
      ReportWin32Error(kUnit, 242, "Rectangle", LastError());
    restore();
  }
  if (backing == 1) into_backing(window, dc, bitmap, rect, 260, true, prepare);
  RestoreDisplayPalette(dc, palette);
  CheckedReleaseDC(window, dc);
  return 1;
}

Status XorRectangle(HWND window, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                    int backing, HBITMAP bitmap) {
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 1;
  // The context's own pen, inverting what lies under it.
  auto prepare = [](HDC target) {
    std::int16_t old_rop = 0;
    HGDIOBJ old_brush = nullptr;
    SetRopNot(target, old_rop);
    SelectNullBrush(target, old_brush);
    return [=] {
      CheckedSetRop(target, old_rop);
      if (old_brush) CheckedRestoreBrush(target, old_brush);
    };
  };
  const RECT rect{left, top, right, bottom};
  {
    auto restore = prepare(dc);
    if (!win32::Rectangle(dc, left, top, right, bottom)) ReportWin32Error(kUnit, 188, "Rectangle", LastError());
    restore();
  }
  if (backing == 1) into_backing(window, dc, bitmap, rect, 202, false, prepare);
  CheckedReleaseDC(window, dc);
  return 1;
}

Status BoxBandMove(HWND window, std::int16_t x, std::int16_t y, POINT anchor, POINT last[4]) {
  const POINT old_corners[4] = {last[0], last[1], last[2], last[3]};
  last[0] = anchor;
  last[1] = POINT{x, anchor.y};
  last[2] = POINT{x, y};
  last[3] = POINT{anchor.x, y};
  return BoxBandDraw(window, old_corners, last);
}

Status RatioBoxBandMove(HWND window, std::int16_t x, std::int16_t y, double ratio, POINT anchor, POINT last[4]) {
  // Without a ratio no side can follow the other: the box runs to the
  // cursor like the plain box band.
  if (ratio == 0) {
    AssertFailed(kUnit, 61);
    return BoxBandMove(window, x, y, anchor, last);
  }
  std::int16_t dx = static_cast<std::int16_t>(anchor.x - x), dy = static_cast<std::int16_t>(anchor.y - y);
  const double adx = std::fabs(static_cast<double>(dx)), ady = std::fabs(static_cast<double>(dy));
  const double r = std::fabs(ratio);
  // The side that falls short of the ratio takes the length the other side
  // gives it, keeping its own direction.
  if (ady < adx * r) dy = to16(dy > 0 ? adx * r : -(adx * r));
  else dx = to16(dx > 0 ? ady / r : -(ady / r));
  const POINT old_corners[4] = {last[0], last[1], last[2], last[3]};
  last[0] = anchor;
  last[1] = POINT{anchor.x - dx, anchor.y};
  last[2] = POINT{anchor.x - dx, anchor.y - dy};
  last[3] = POINT{anchor.x, anchor.y - dy};
  return BoxBandDraw(window, old_corners, last);
}

Status BoxBandDraw(HWND window, const POINT old_corners[4], const POINT new_corners[4]) {
  BandPen band(window, true);
  if (!band.dc()) return 1;
  if (!win32::Polygon(band.dc(), old_corners, 4)) ReportWin32Error(kUnit, 309, "Polygon", LastError());
  if (!win32::Polygon(band.dc(), new_corners, 4)) ReportWin32Error(kUnit, 312, "Polygon", LastError());
  return 1;
}

Status BoxBandErase(HWND window, POINT last[4]) {
  {
    BandPen band(window, true);
    if (band.dc() && !win32::Polygon(band.dc(), last, 4)) ReportWin32Error(kUnit, 133, "Polygon", LastError());
  }
  last[0] = last[1] = last[2] = last[3] = POINT{};
  return 1;
}

}  // namespace wsys
