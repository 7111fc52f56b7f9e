// The transformations of a canvas record as the unit conversions take them,
// and the panning offset of its backing bitmap.
#pragma once
#include <cstdint>

#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "xlib/error.hpp"
#include "xlib/units.hpp"

namespace wsys {

inline PageTransform KernelOf(const CanvasRecord& r) {
  PageTransform p;
  p.a = r.kernelMatrix[0], p.b = r.kernelMatrix[1], p.c = r.kernelMatrix[2];
  p.d = r.kernelMatrix[3], p.e = r.kernelMatrix[4], p.f = r.kernelMatrix[5];
  return p;
}
inline PageTransform KernelInverseOf(const CanvasRecord& r) {
  PageTransform p;
  p.a = r.kernelInverse[0], p.b = r.kernelInverse[1], p.c = r.kernelInverse[2];
  p.d = r.kernelInverse[3], p.e = r.kernelInverse[4], p.f = r.kernelInverse[5];
  return p;
}
inline WorldTransform MapOf(const double m[6]) { return WorldTransform{m[0], m[1], m[2], m[3], m[4], m[5]}; }

// Input coordinates (after `mode`: 0 kernel, 1 map) to a pixel of the
// canvas, with the canvas's own matrices and client size.
inline Status CanvasToPixel(const CanvasRecord& r, int mode, double x, double y, std::int16_t& px, std::int16_t& py) {
  return ToPixels(r.window, mode, x, y, MapOf(r.mapMatrix), KernelOf(r), px, py);
}

// What goes into the backing bitmap is shifted by the client size while
// dynamic panning is on, and not at all otherwise.
inline void PanningOffset(HWND window, int& dx, int& dy) {
  dx = dy = 0;
  if (!canvas_options().dynamicPanning) return;
  RECT rc{};
  win32::GetClientRect(window, &rc);
  dx = rc.right - rc.left;
  dy = rc.bottom - rc.top;
}

// Runs `draw(mem, dx, dy)` on a memory context holding the window's backing
// bitmap, with the display palette and the panning offset; nothing when no
// context can be made (the failure is reported).
template <class Draw>
void DrawIntoBacking(HDC dc, HWND window, HBITMAP bitmap, Draw draw) {
  int dx = 0, dy = 0;
  PanningOffset(window, dx, dy);
  HDC mem = nullptr;
  CheckedCreateCompatibleDC(dc, mem);
  if (!mem) return;
  HPALETTE mem_palette = nullptr;
  SelectDisplayPalette(mem, mem_palette);
  HGDIOBJ old_bitmap = win32::SelectObject(mem, bitmap);
  draw(mem, dx, dy);
  if (old_bitmap) win32::SelectObject(mem, old_bitmap);
  RestoreDisplayPalette(mem, mem_palette);
  CheckedDeleteDC(mem);
}

}  // namespace wsys
