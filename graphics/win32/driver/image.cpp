// Copies of ready-made bitmaps into a canvas window and its backing bitmap.
#include "driver/colour.hpp"
#include "driver/geometry.hpp"
#include "driver/shapes.hpp"

namespace wsys {

Status WindowBlitBitmap(HWND window, HBITMAP bitmap, std::int16_t x, std::int16_t y, std::int16_t width,
                        std::int16_t height, std::int16_t sx, std::int16_t sy, win32::DWORD rop, int backing,
                        HBITMAP backing_bitmap) {
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 1;
  HPALETTE palette = nullptr;
  SelectDisplayPalette(dc, palette);
  HDC source = win32::CreateCompatibleDC(dc);
  HGDIOBJ old_source = source ? win32::SelectObject(source, bitmap) : nullptr;
  if (source) win32::BitBlt(dc, x, y, width, height, source, sx, sy, rop);
  if (source && backing == 1) {
    int dx = 0, dy = 0;
    PanningOffset(window, dx, dy);
    HDC mem = win32::CreateCompatibleDC(dc);
    if (mem) {
      HPALETTE mem_palette = nullptr;
      SelectDisplayPalette(mem, mem_palette);
      HGDIOBJ old_backing = win32::SelectObject(mem, backing_bitmap);
      win32::BitBlt(mem, x + dx, y + dy, width, height, source, sx, sy, rop);
      if (old_backing) win32::SelectObject(mem, old_backing);
      RestoreDisplayPalette(mem, mem_palette);
      win32::DeleteDC(mem);
    }
  }
  if (source) {
    if (old_source) win32::SelectObject(source, old_source);
    win32::DeleteDC(source);
  }
  RestoreDisplayPalette(dc, palette);
  CheckedReleaseDC(window, dc);
  return 1;
}

}  // namespace wsys
