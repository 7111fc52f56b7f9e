// The drawing surface of a canvas: everything lands in the window and, with
// backing store, in the backing bitmap as well.
#include <cstring>
#include <vector>

#include "driver/bmscroll.hpp"
#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/geometry.hpp"
#include "driver/line.hpp"
#include "driver/rubber.hpp"
#include "driver/shapes.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/units.hpp"

namespace wsys {
namespace {

// Reports of this unit name the canvas source and its fixed lines.
constexpr const char* kUnit = "graphics/win32/driver/canvas";
int last_error() { return static_cast<int>(win32::GetLastError()); }

int g_xor = 0;
HBITMAP g_saved = nullptr;

CanvasRecord* current(Status& st) {
  CanvasRecord* r = nullptr;
  st = CanvasFindByWindow(canvas_options().current, r);
  return st == 1 ? r : nullptr;
}

void client_size(HWND w, int& width, int& height) {
  RECT rc{};
  win32::GetClientRect(w, &rc);
  width = rc.right - rc.left;
  height = rc.bottom - rc.top;
}

void pan_offset(HWND w, int& dx, int& dy) { PanningOffset(w, dx, dy); }

// Runs `draw` on the window's context and, with backing store, on a memory
// context holding the backing bitmap, shifted by the panning offset.
template <class Draw>
void on_both(const CanvasRecord& r, Draw draw) {
  HDC dc = nullptr;
  CheckedGetDC(r.window, dc);
  if (!dc) return;
  HPALETTE old_palette = nullptr;
  SelectDisplayPalette(dc, old_palette);
  draw(dc, 0, 0);
  if (r.backingStore == 1 && r.backingBitmap) DrawIntoBacking(dc, r.window, r.backingBitmap, draw);
  RestoreDisplayPalette(dc, old_palette);
  CheckedReleaseDC(r.window, dc);
}

win32::DWORD background_rop() { return IsCanvasBlack() ? win32::BLACKNESS : win32::WHITENESS; }

int round_half(double v) { return static_cast<int>(v + 0.5); }

// Negative sides become 0; false when the rectangle is then empty the
// wrong way round.
bool clamp_region(RECT& rc) {
  if (rc.left < 0) rc.left = 0;
  if (rc.right < 0) rc.right = 0;
  if (rc.right < rc.left) return false;
  if (rc.top < 0) rc.top = 0;
  if (rc.bottom < 0) rc.bottom = 0;
  return rc.bottom >= rc.top;
}

}  // namespace

int& XorDrawingFlag() { return g_xor; }

void SwapWordBytes(std::uint16_t* words, int count) {
  for (int i = 0; words && i < count; ++i) words[i] = static_cast<std::uint16_t>(words[i] << 8 | words[i] >> 8);
}

Status CanvasPaint(HWND window) {
  win32::PAINTSTRUCT ps{};
  HDC dc = win32::BeginPaint(window, &ps);
  HBITMAP bitmap = nullptr;
  if (dc && CanvasGetBitmap(window, bitmap) == 1 && bitmap) {
    int dx = 0, dy = 0;
    pan_offset(window, dx, dy);
    const RECT& p = ps.rcPaint;
    DrawBitmapPart(dc, bitmap, p, POINT{p.left + dx, p.top + dy});
  }
  win32::EndPaint(window, &ps);
  return 1;
}

Status CanvasResize(HWND window) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindByWindow(window, r);
  if (st != 1) return st;
  int w = 0, h = 0;
  client_size(window, w, h);
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (dc) {
    win32::PatBlt(dc, 0, 0, w, h, background_rop());
    CheckedReleaseDC(window, dc);
  }
  if (r->backingStore == 1) {
    if (r->backingBitmap && !win32::DeleteObject(r->backingBitmap)) return 0;
    r->backingBitmap = CanvasMakeBackingBitmap(*r);
    if (r->canvasKind == 1) BmScrollSetBitmap(r->id, r->backingBitmap);
  }
  r->scale = static_cast<float>(w < h ? w : h) / 100.0f;
  r->clientHeight = static_cast<std::int16_t>(h);
  CanvasSelect(r->id);
  int number = CanvasWindowNumber(*r);
  if (r->redrawCallback) r->redrawCallback(number);
  return 1;
}

Status CanvasClear() {
  LineBufferDiscard();
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  RubberBandErase(r->window);
  CanvasEraseXorLines(r->id);
  int w = 0, h = 0;
  client_size(r->window, w, h);
  const int scale = canvas_options().dynamicPanning ? 3 : 1;
  HDC dc = nullptr;
  CheckedGetDC(r->window, dc);
  if (dc) {
    win32::PatBlt(dc, 0, 0, w, h, background_rop());
    if (r->backingStore == 1 && r->backingBitmap) {
      HDC mem = win32::CreateCompatibleDC(dc);
      HGDIOBJ old = win32::SelectObject(mem, r->backingBitmap);
      win32::PatBlt(mem, 0, 0, w * scale, h * scale, background_rop());
      if (old) win32::SelectObject(mem, old);
      win32::DeleteDC(mem);
    }
    CheckedReleaseDC(r->window, dc);
  }
  CanvasScrollNotify(*r);
  return 1;
}

Status CanvasClearRect(int x0, int y0, int x1, int y1) {
  LineBufferDiscard();
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  RubberBandErase(r->window);
  on_both(*r, [&](HDC dc, int dx, int dy) { win32::PatBlt(dc, x0 + dx, y0 + dy, x1 - x0, y1 - y0, background_rop()); });
  CanvasScrollNotify(*r);
  return 1;
}

Status CanvasPolyline(int count, const float* xy, int mode) {
  constexpr int kCapacity = 511;
  if (count > 510) AssertFailed(kUnit, 543);
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  if (!xy || count <= 0) return 1;
  // The list holds 511 points: a longer polyline is drawn in pieces that
  // share their end points.
  if (count > kCapacity) {
    for (int from = 0; from < count - 1; from += kCapacity - 1) {
      const int n = count - from < kCapacity ? count - from : kCapacity;
      const Status part = CanvasPolyline(n, xy + 2 * from, mode);
      if (part != 1) return part;
    }
    return 1;
  }
  const int w = r->lineWidth - 1;
  POINT points[kCapacity + 1];
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const float x = xy[2 * i], y = xy[2 * i + 1];
    POINT p{};
    if (mode == 1) {
      p.x = static_cast<int>(x);
      p.y = static_cast<int>(static_cast<float>(r->clientHeight) - y);
    } else {
      p.x = static_cast<int>(x * r->scale);
      p.y = r->clientHeight - static_cast<int>(y * r->scale);
    }
    if (kept > 0 && points[kept - 1].x == p.x && points[kept - 1].y == p.y) continue;
    points[kept++] = p;
    ExtendDirtyRect(p.x + w, p.y + w);
    ExtendDirtyRect(p.x - w, p.y - w);
  }
  if (kept == 1) points[kept++] = points[0];
  if (kept < 2) return 1;
  return PolylineDraw(r->window, points, kept, r->pen, r->lineColor, g_xor, r->backingStore, r->backingBitmap,
                      r->canvasKind == 1 ? 1 : 0, r->id);
}

Status CanvasDrawMonoBitmap(const std::uint16_t* words, int width_words, int height, int x, int y, COLORREF colour) {
  LineBufferFlush();
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  if (!words || width_words <= 0 || height <= 0) return 1;
  const std::size_t n = static_cast<std::size_t>(width_words) * static_cast<std::size_t>(height);
  void* block = nullptr;
  if (MemAlloc(&block, n * 2) != 1) return 999;
  auto* copy = static_cast<std::uint16_t*>(block);
  std::memcpy(copy, words, n * 2);
  SwapWordBytes(copy, static_cast<int>(n));
  const int w = width_words * 16;
  HBITMAP bitmap = win32::CreateBitmap(w, height, 1, 1, copy);
  if (!bitmap) ReportWin32Error(kUnit, 2022, "CreateBitmap", last_error());
  if (bitmap) {
    on_both(*r, [&](HDC dc, int dx, int dy) {
      HDC mem = win32::CreateCompatibleDC(dc);
      HGDIOBJ old = win32::SelectObject(mem, bitmap);
      const COLORREF old_bk = win32::SetBkColor(dc, win32::PALETTERGB(0, 0, 0));
      const COLORREF old_text = win32::SetTextColor(dc, win32::PALETTERGB(255, 255, 255));
      win32::BitBlt(dc, x + dx, y + dy, w, height, mem, 0, 0, win32::SRCAND);
      win32::SetBkColor(dc, colour);
      win32::SetTextColor(dc, win32::PALETTERGB(0, 0, 0));
      win32::BitBlt(dc, x + dx, y + dy, w, height, mem, 0, 0, win32::SRCPAINT);
      win32::SetBkColor(dc, old_bk);
      win32::SetTextColor(dc, old_text);
      if (old) win32::SelectObject(mem, old);
      win32::DeleteDC(mem);
    });
    win32::DeleteObject(bitmap);
  }
  MemFree(block);
  CanvasScrollNotify(*r);
  return 1;
}

Status CanvasXorLine(double x0, double y0, double x1, double y1) {
  if (KeyedListFirst(kCanvasList) != 1) return 0;
  for (CanvasRecord* r : CanvasRecordsFromFront()) {
    std::int16_t ax = 0, ay = 0, bx = 0, by = 0;
    const WorldTransform map = MapOf(r->mapMatrix);
    const PageTransform kernel = KernelOf(*r);
    Status st = ToPixels(r->window, r->coordMode, static_cast<float>(x0), static_cast<float>(y0), map, kernel, ax, ay);
    if (st == 1)
      st = ToPixels(r->window, r->coordMode, static_cast<float>(x1), static_cast<float>(y1), map, kernel, bx, by);
    if (st != 1) return st;
    XorLineDraw(r->window, ax, ay, bx, by, r->backingStore, r->backingBitmap);
    CanvasScrollNotify(*r);
    int at = r->xorLineCount;
    if (at + 4 >= 510) at = 0;
    r->xorLines[at] = ax;
    r->xorLines[at + 1] = ay;
    r->xorLines[at + 2] = bx;
    r->xorLines[at + 3] = by;
    r->xorLineCount = static_cast<std::int16_t>(at + 4);
  }
  return 1;
}

Status CanvasEraseXorLines(std::int16_t id) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindById(id, r);
  if (st != 1) return st;
  if (r->xorLineCount == 0) return 1;
  if (r->xorLineCount % 4 != 0 || r->xorLineCount > kXorLineWords) return 0;
  for (int i = 0; i < r->xorLineCount; i += 4)
    XorLineDraw(r->window, r->xorLines[i], r->xorLines[i + 1], r->xorLines[i + 2], r->xorLines[i + 3], r->backingStore,
                r->backingBitmap);
  CanvasScrollNotify(*r);
  r->xorLineCount = 0;
  return 1;
}

Status CanvasEraseXorLinesAll() {
  std::vector<std::int16_t> ids;
  if (KeyedListFirst(kCanvasList) == 1) {
    while (void* p = KeyedListCurrent(kCanvasList)) {
      ids.push_back(static_cast<CanvasRecord*>(p)->id);
      if (KeyedListStep(kCanvasList, 0) == 2) break;
    }
  }
  for (std::int16_t id : ids) CanvasEraseXorLines(id);
  return 1;
}

Status CanvasPointToPixels(double x, double y, int& px, int& py, int& right, int& bottom) {
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  px = round_half(x * r->scale);
  py = r->clientHeight - round_half(y * r->scale);
  int w = 0, h = 0;
  client_size(r->window, w, h);
  right = w - px;
  bottom = h - py;
  return 1;
}

Status CanvasCopyRegion(const CanvasRecord& r, const RECT& rect, HBITMAP& bitmap) {
  HDC dc = nullptr;
  CheckedGetDC(r.window, dc);
  if (!dc) return 0;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  HBITMAP b = nullptr;
  CheckedCreateCompatibleBitmap(w, h, dc, b);
  if (b) {
    HDC target = win32::CreateCompatibleDC(dc);
    HGDIOBJ old = win32::SelectObject(target, b);
    if (r.backingStore == 1 && r.backingBitmap) {
      int dx = 0, dy = 0;
      pan_offset(r.window, dx, dy);
      HDC source = win32::CreateCompatibleDC(dc);
      HGDIOBJ old_source = win32::SelectObject(source, r.backingBitmap);
      win32::BitBlt(target, 0, 0, w, h, source, rect.left + dx, rect.top + dy, win32::SRCCOPY);
      if (old_source) win32::SelectObject(source, old_source);
      win32::DeleteDC(source);
    } else {
      win32::BitBlt(target, 0, 0, w, h, dc, rect.left, rect.top, win32::SRCCOPY);
    }
    if (old) win32::SelectObject(target, old);
    win32::DeleteDC(target);
  }
  CheckedReleaseDC(r.window, dc);
  bitmap = b;
  return b ? 1 : 0;
}

Status CanvasSaveRegion(double x0, double y0, double x1, double y1, int& width, int& height) {
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  RECT rc{round_half(x0 * r->scale), r->clientHeight - round_half(y1 * r->scale), round_half(x1 * r->scale),
          r->clientHeight - round_half(y0 * r->scale)};
  if (!clamp_region(rc)) return 0;
  width = rc.right - rc.left;
  height = rc.bottom - rc.top;
  if (g_saved) win32::DeleteObject(g_saved);
  g_saved = nullptr;
  return CanvasCopyRegion(*r, rc, g_saved);
}

Status CanvasPutSavedRegion(POINT point) {
  if (!g_saved) return 0;
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  std::int16_t h = 0, w = 0;
  GetBitmapSize(g_saved, h, w);
  on_both(*r, [&](HDC dc, int dx, int dy) {
    DrawBitmapAt(dc, g_saved, RECT{point.x + dx, point.y + dy, point.x + dx + w, point.y + dy + h});
  });
  return 1;
}

Status CanvasRestoreRegion(double x, double y) {
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  return CanvasPutSavedRegion(POINT{round_half(x * r->scale), r->clientHeight - round_half(y * r->scale)});
}

Status CanvasInputToPixels(std::int16_t id, double x, double y, std::int16_t& px, std::int16_t& py) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindById(id, r);
  if (st != 1) return st;
  return WorldToPixels(r->window, x, y, MapOf(r->mapMatrix), KernelOf(*r), px, py);
}

Status CanvasPixelsToInput(HWND window, std::int16_t px, std::int16_t py, double& x, double& y) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindByWindow(window, r);
  if (st != 1) return st;
  return FromPixels(window, r->coordMode, px, py, KernelOf(*r), KernelInverseOf(*r), MapOf(r->mapInverse), x, y);
}

Status CanvasDistanceToPixels(float distance, std::int16_t& pixels) {
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  if (r->coordMode == 0) {
    pixels = static_cast<std::int16_t>(static_cast<int>(distance));
    return 1;
  }
  std::int16_t x1 = 0, y1 = 0, x0 = 0, y0 = 0;
  ToPixels(r->window, 1, distance, 0, MapOf(r->mapMatrix), KernelOf(*r), x1, y1);
  ToPixels(r->window, 1, 0, 0, MapOf(r->mapMatrix), KernelOf(*r), x0, y0);
  const int a = x1 < 0 ? -x1 : x1, b = x0 < 0 ? -x0 : x0;
  pixels = static_cast<std::int16_t>(a - b < 0 ? b - a : a - b);
  return 1;
}

Status CanvasPolygon(int count, const float* xy, int fillKind) {
  if (count > 5010) AssertFailed(kUnit, 631);
  LineBufferFlush();
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  if (!xy || count <= 0) return 1;
  // Room for every point and the closing one: a polygon longer than the
  // usual list is still drawn whole, never written past.
  std::vector<POINT> points(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i)
    points[static_cast<std::size_t>(i)] =
        POINT{static_cast<int>(xy[2 * i]), r->clientHeight - static_cast<int>(xy[2 * i + 1])};
  int n = count;
  if (points[static_cast<std::size_t>(n - 1)].x != points[0].x ||
      points[static_cast<std::size_t>(n - 1)].y != points[0].y)
    points[static_cast<std::size_t>(n++)] = points[0];
  HPEN null_pen = static_cast<HPEN>(win32::GetStockObject(win32::NULL_PEN));
  if (fillKind == 2)
    PolygonFillMasked(r->window, points.data(), n, null_pen, r->patternBrush, g_xor, r->backingStore, r->backingBitmap,
                      r->tileBackColor);
  else if (fillKind == 1)
    PolygonFill(r->window, points.data(), n, null_pen, r->patternBrush, g_xor, r->backingStore, r->backingBitmap, 1,
                r->tileTextColor, r->tileBackColor);
  else
    PolygonFill(r->window, points.data(), n, null_pen, r->fillBrush, g_xor, r->backingStore, r->backingBitmap, 0, 0, 0);
  CanvasScrollNotify(*r);
  return 1;
}

Status CanvasBox(float x0, float y0, float x1, float y1) {
  LineBufferFlush();
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  const RECT rect{static_cast<int>(x0), static_cast<int>(r->clientHeight - y0), static_cast<int>(x1),
                  static_cast<int>(r->clientHeight - y1)};
  RectangleOutline(r->window, rect, r->pen, g_xor, r->backingStore, r->backingBitmap);
  CanvasScrollNotify(*r);
  return 1;
}

Status CanvasDot(float x, float y, std::int16_t size) {
  LineBufferFlush();
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  const POINT point{static_cast<int>(x), static_cast<int>(r->clientHeight - y)};
  RECT square{};
  if (size >= 2) {
    square.left = point.x - size / 2;
    square.top = point.y - size / 2;
    square.right = square.left + size;
    square.bottom = square.top + size;
  }
  DotDraw(r->window, square, point, size, r->lineColor, r->pen, g_xor, r->backingStore, r->backingBitmap);
  CanvasScrollNotify(*r);
  return 1;
}

Status CanvasBlitBitmap(HBITMAP bitmap, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                        std::int16_t sx, std::int16_t sy, win32::DWORD rop) {
  LineBufferFlush();
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  WindowBlitBitmap(r->window, bitmap, x, y, width, height, sx, sy, rop, r->backingStore, r->backingBitmap);
  CanvasScrollNotify(*r);
  return 1;
}

Status CanvasXorBox(std::int16_t id, int show, float x0, float y0, float x1, float y1) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindById(id, r);
  if (st != 1) return st;
  XorBox box = r->xorBox;
  if (box.shown) XorRectangle(r->window, box.x0, box.y0, box.x1, box.y1, r->backingStore, r->backingBitmap);
  box = XorBox{};
  if (show == 1) {
    std::int16_t ax = 0, ay = 0, bx = 0, by = 0;
    Status c = CanvasToPixel(*r, r->coordMode, x0, y0, ax, ay);
    if (c == 1) c = CanvasToPixel(*r, r->coordMode, x1, y1, bx, by);
    if (c == 1) {
      XorRectangle(r->window, ax, ay, bx, by, r->backingStore, r->backingBitmap);
      box = XorBox{ax, ay, bx, by, 1};
    }
  }
  r->xorBox = box;
  CanvasScrollNotify(*r);
  return 1;
}

Status CanvasSetClipRect(const RECT& rect) {
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  const RECT pixels{rect.left, r->clientHeight - rect.top, rect.right, r->clientHeight - rect.bottom};
  win32::HRGN region = win32::CreateRectRgnIndirect(&pixels);
  if (!region) {
    ReportWin32Error(kUnit, 1813, "CreateRectRgnIndirect", last_error());
    return 0;
  }
  HDC dc = nullptr;
  CheckedGetDC(r->window, dc);
  if (dc) {
    win32::SelectClipRgn(dc, region);
    HDC mem = win32::CreateCompatibleDC(dc);
    if (mem) {
      win32::SelectClipRgn(mem, region);
      win32::DeleteDC(mem);
    }
    CheckedReleaseDC(r->window, dc);
  }
  win32::DeleteObject(region);
  return 1;
}

Status CanvasCopyRegionById(std::int16_t id, int whole, double x0, double y0, double x1, double y1, HBITMAP& bitmap) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindById(id, r);
  if (st != 1) return st;
  RECT rect{};
  if (whole == 1) {
    win32::GetClientRect(r->window, &rect);
  } else {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    Status c = CanvasToPixel(*r, r->coordMode, x0, y1, left, top);
    if (c == 1) c = CanvasToPixel(*r, r->coordMode, x1, y0, right, bottom);
    if (c != 1) return c;
    rect = RECT{left, top, right, bottom};
  }
  if (!clamp_region(rect)) return 0;
  return CanvasCopyRegion(*r, rect, bitmap);
}

Status CanvasPolygonStart(float& x, float& y) {
  Status st = 0;
  CanvasRecord* r = current(st);
  if (!r) return st;
  if (!r->polygonBand.active) {
    x = y = 0;
    return 0;
  }
  x = static_cast<float>(r->polygonBand.first_x);
  y = static_cast<float>(r->polygonBand.first_y);
  return 1;
}

}  // namespace wsys
