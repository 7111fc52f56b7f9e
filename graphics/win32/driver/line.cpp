#include "driver/line.hpp"

#include <cstring>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/entry.hpp"
#include "driver/geometry.hpp"
#include "driver/input.hpp"
#include "driver/rubber.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/line";
int last_error() { return static_cast<int>(win32::GetLastError()); }

struct LineBuffer {
  POINT* points = nullptr;
  std::int32_t* counts = nullptr;
  int point_capacity = 0, line_capacity = 0;
  int lineCount = 0, pointCount = 0;
  HWND window = nullptr;
  win32::HPEN pen = nullptr;
  int xor_flag = 0, backing = 0;
  HBITMAP bitmap = nullptr;
};

LineBuffer g_buffer;
COLORREF g_pixel_colour = 0;
long g_flushes = 0;
struct {
  int flag = 0;
  int id = -500;
} g_scroll;
COLORREF g_rubber_colour = 1;
int g_rubber_black = -1;
RECT g_dirty{20000, 20000, 0, 0};

void request_scroll_repaint() {
  if (g_scroll.flag == 1 && g_scroll.id != -500) BmScrollRefresh(static_cast<std::int16_t>(g_scroll.id));
}

// Issues the held repaint request and clears it.
void issue_scroll_notify() {
  request_scroll_repaint();
  g_scroll = {0, -500};
}

void pan_offset(HWND window, int& dx, int& dy) { PanningOffset(window, dx, dy); }

std::vector<POINT> shifted(const POINT* p, int n, int dx, int dy) {
  std::vector<POINT> out(p, p + n);
  for (POINT& q : out) {
    q.x += dx;
    q.y += dy;
  }
  return out;
}

// Copies the dirty rectangle from the memory context to the window.
void copy_dirty(HDC window_dc, HDC memory_dc, int dx, int dy, int line) {
  const RECT& d = g_dirty;
  if (d.right >= d.left && d.bottom >= d.top) {
    if (!win32::BitBlt(window_dc, d.left, d.top, d.right + 1 - d.left, d.bottom + 1 - d.top, memory_dc, d.left + dx,
                       d.top + dy, win32::SRCCOPY))
      ReportWin32Error(kUnit, line, "BitBlt", last_error());
  }
  ResetDirtyRect();
}

// The raster mode of an inverting polyline: plain inversion while a drag or
// the tracking runs, else the mode that shows the cross-hair colour.
int select_xor(HDC dc, int xor_flag) {
  if (!xor_flag) return 0;
  std::int16_t old = 0;
  if (input_state().dragMode || TrackModeFlag()) SetRopNot(dc, old);
  else SetRubberRop(dc, old);
  return old;
}

}  // namespace

RECT& DirtyRect() { return g_dirty; }
void ResetDirtyRect() { g_dirty = RECT{20000, 20000, 0, 0}; }
void ExtendDirtyRect(int x, int y) {
  if (x < g_dirty.left) g_dirty.left = x;
  if (y < g_dirty.top) g_dirty.top = y;
  if (x > g_dirty.right) g_dirty.right = x;
  if (y > g_dirty.bottom) g_dirty.bottom = y;
}

Status DrawPointList(HDC dc, const POINT* points, int count) {
  if (count == 2 && points[0].x == points[1].x && points[0].y == points[1].y)
    return win32::SetPixel(dc, points[0].x, points[0].y, g_pixel_colour) != static_cast<COLORREF>(-1) ? 1 : 0;
  if (!win32::Polyline(dc, points, count)) {
    ReportWin32Error(kUnit, 965, "Polyline", last_error());
    return 0;
  }
  return 1;
}

Status PolylineDraw(HWND window, const POINT* points, int count, win32::HPEN pen, COLORREF colour, int xor_flag,
                    int backing, HBITMAP bitmap, int scroll, int id) {
  g_pixel_colour = colour;
  g_scroll = {scroll, id};
  request_scroll_repaint();
  // While a brush stroke runs, polylines are drawn at once.
  if (xor_flag == 0 && !input_state().brushMode && canvas_options().drawBuffer) {
    if (!CanvasBatchOpen()) {
      g_buffer.window = window;
      g_buffer.pen = pen;
      g_buffer.xor_flag = 0;
      g_buffer.backing = backing;
      g_buffer.bitmap = bitmap;
    }
    return LineBufferAdd(count, points);
  }
  if (CanvasBatchOpen() && PolylineDrawHeld(points, count) == 1) return 1;
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 0;
  HPALETTE old_palette = nullptr;
  SelectDisplayPalette(dc, old_palette);
  if (!backing) {
    HGDIOBJ old_pen = pen ? win32::SelectObject(dc, pen) : nullptr;
    const int old_rop = select_xor(dc, xor_flag);
    DrawPointList(dc, points, count);
    if (old_pen) win32::SelectObject(dc, old_pen);
    if (xor_flag && old_rop) win32::SetROP2(dc, old_rop);
  } else {
    int dx = 0, dy = 0;
    pan_offset(window, dx, dy);
    const std::vector<POINT> moved = shifted(points, count, dx, dy);
    HDC mem = win32::CreateCompatibleDC(dc);
    HPALETTE mem_palette = nullptr;
    SelectDisplayPalette(mem, mem_palette);
    HGDIOBJ old_pen = pen ? win32::SelectObject(mem, pen) : nullptr;
    const int old_rop = select_xor(mem, xor_flag);
    HGDIOBJ old_bitmap = bitmap ? win32::SelectObject(mem, bitmap) : nullptr;
    DrawPointList(mem, moved.data(), count);
    if (old_pen) win32::SelectObject(mem, old_pen);
    if (xor_flag && old_rop) win32::SetROP2(mem, old_rop);
    copy_dirty(dc, mem, dx, dy, 279);
    if (old_bitmap) win32::SelectObject(mem, old_bitmap);
    RestoreDisplayPalette(mem, mem_palette);
    win32::DeleteDC(mem);
  }
  RestoreDisplayPalette(dc, old_palette);
  CheckedReleaseDC(window, dc);
  issue_scroll_notify();
  return 1;
}

Status PolylineDrawNow(HWND window, const POINT* points, int count, win32::HPEN pen, int xor_flag, int backing,
                       HBITMAP bitmap, int scroll, int id) {
  g_scroll = {scroll, id};
  request_scroll_repaint();
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 0;
  HPALETTE old_palette = nullptr;
  SelectDisplayPalette(dc, old_palette);
  HGDIOBJ old_pen = pen ? win32::SelectObject(dc, pen) : nullptr;
  int old_rop = select_xor(dc, xor_flag);
  DrawPointList(dc, points, count);
  if (old_pen) win32::SelectObject(dc, old_pen);
  if (xor_flag && old_rop) win32::SetROP2(dc, old_rop);
  if (backing && bitmap) {
    int dx = 0, dy = 0;
    pan_offset(window, dx, dy);
    const std::vector<POINT> moved = shifted(points, count, dx, dy);
    HDC mem = win32::CreateCompatibleDC(dc);
    HGDIOBJ old_bitmap = win32::SelectObject(mem, bitmap);
    old_pen = pen ? win32::SelectObject(mem, pen) : nullptr;
    old_rop = select_xor(mem, xor_flag);
    DrawPointList(mem, moved.data(), count);
    if (old_pen) win32::SelectObject(mem, old_pen);
    if (old_bitmap) win32::SelectObject(mem, old_bitmap);
    win32::DeleteDC(mem);
  }
  RestoreDisplayPalette(dc, old_palette);
  CheckedReleaseDC(window, dc);
  issue_scroll_notify();
  return 1;
}

namespace {
// Draws polylines into the contexts of the open batch; with backing store
// into its memory context, then the touched rectangle to the window.
Status draw_into_batch(const POINT* points, const std::int32_t* counts, int lines, int line) {
  DrawBatchState b;
  if (GetDrawBatch(b) != 1) return 0;
  win32::GdiSetBatchLimit(0x7FFFFFFF);
  if (b.backingStore != 1 || !b.memoryDC) {
    for (int i = 0; i < lines; points += counts[i], ++i) DrawPointList(b.windowDC, points, counts[i]);
  } else {
    int dx = 0, dy = 0;
    pan_offset(b.window, dx, dy);
    for (int i = 0; i < lines; points += counts[i], ++i) {
      const std::vector<POINT> moved = shifted(points, counts[i], dx, dy);
      DrawPointList(b.memoryDC, moved.data(), counts[i]);
    }
    copy_dirty(b.windowDC, b.memoryDC, dx, dy, line);
  }
  return 1;
}
}  // namespace

Status PolylineDrawHeld(const POINT* points, int count) {
  const std::int32_t counts[1] = {count};
  if (draw_into_batch(points, counts, 1, 363) != 1) return 0;
  win32::GdiFlush();
  issue_scroll_notify();
  ResetDirtyRect();
  return 1;
}

namespace {
// A polyline the buffer cannot take: into the open drawing batch, else at
// once into the buffer's target.
Status draw_unbuffered(const POINT* points, int count) {
  if (CanvasBatchOpen()) return PolylineDrawHeld(points, count);
  return PolylineDrawNow(g_buffer.window, points, count, g_buffer.pen, 0, g_buffer.backing, g_buffer.bitmap,
                         g_scroll.flag, g_scroll.id);
}
}  // namespace

Status LineBufferAdd(int count, const POINT* points) {
  if (count <= 0 || !points) return 1;
  if (g_buffer.points &&
      (g_buffer.lineCount + 1 >= g_buffer.line_capacity || g_buffer.pointCount + count >= g_buffer.point_capacity))
    LineBufferFlush();
  if (!g_buffer.points || !g_buffer.counts) {
    if (g_buffer.lineCount != 0) AssertFailed(kUnit, 853);
    if (g_buffer.pointCount != 0) AssertFailed(kUnit, 854);
    const int points_capacity = canvas_options().bufferPoints, lines_capacity = canvas_options().bufferPolylines;
    // Without room for a single polyline, each is drawn as it comes.
    if (points_capacity <= 0 || lines_capacity <= 0) return draw_unbuffered(points, count);
    void* p = nullptr;
    void* c = nullptr;
    if (MemAlloc(&p, sizeof(POINT) * static_cast<std::size_t>(points_capacity)) != 1) return 999;
    if (MemAlloc(&c, sizeof(std::int32_t) * static_cast<std::size_t>(lines_capacity)) != 1) {
      MemFree(p);
      return 999;
    }
    g_buffer.points = static_cast<POINT*>(p);
    g_buffer.counts = static_cast<std::int32_t*>(c);
    g_buffer.point_capacity = points_capacity;
    g_buffer.line_capacity = lines_capacity;
  }
  // A polyline the buffer cannot hold even when empty is drawn at once.
  if (count >= g_buffer.point_capacity || g_buffer.line_capacity < 2) return draw_unbuffered(points, count);
  std::memcpy(g_buffer.points + g_buffer.pointCount, points, sizeof(POINT) * static_cast<std::size_t>(count));
  g_buffer.counts[g_buffer.lineCount] = count;
  ++g_buffer.lineCount;
  g_buffer.pointCount += count;
  return 1;
}

Status LineBufferFlush() {
  ++g_flushes;
  if (g_buffer.lineCount == 0) return 1;
  if (!CanvasBatchOpen()) return LineBufferFlushOwn();
  draw_into_batch(g_buffer.points, g_buffer.counts, g_buffer.lineCount, 465);
  g_buffer.lineCount = g_buffer.pointCount = 0;
  issue_scroll_notify();
  win32::GdiFlush();
  ResetDirtyRect();
  return 1;
}

Status LineBufferFlushOwn() {
  if (g_buffer.lineCount == 0) return 1;
  win32::GdiSetBatchLimit(0x7FFFFFFF);
  HDC dc = nullptr;
  CheckedGetDC(g_buffer.window, dc);
  if (dc) {
    HPALETTE old_palette = nullptr;
    SelectDisplayPalette(dc, old_palette);
    if (!g_buffer.backing) {
      HGDIOBJ old_pen = g_buffer.pen ? win32::SelectObject(dc, g_buffer.pen) : nullptr;
      const POINT* p = g_buffer.points;
      for (int i = 0; i < g_buffer.lineCount; p += g_buffer.counts[i], ++i) DrawPointList(dc, p, g_buffer.counts[i]);
      if (old_pen) win32::SelectObject(dc, old_pen);
    } else {
      int dx = 0, dy = 0;
      pan_offset(g_buffer.window, dx, dy);
      for (int i = 0; i < g_buffer.pointCount; ++i) {
        g_buffer.points[i].x += dx;
        g_buffer.points[i].y += dy;
      }
      HDC mem = win32::CreateCompatibleDC(dc);
      HPALETTE mem_palette = nullptr;
      SelectDisplayPalette(mem, mem_palette);
      HGDIOBJ old_pen = g_buffer.pen ? win32::SelectObject(mem, g_buffer.pen) : nullptr;
      HGDIOBJ old_bitmap = g_buffer.bitmap ? win32::SelectObject(mem, g_buffer.bitmap) : nullptr;
      const POINT* p = g_buffer.points;
      for (int i = 0; i < g_buffer.lineCount; p += g_buffer.counts[i], ++i) DrawPointList(mem, p, g_buffer.counts[i]);
      if (old_pen) win32::SelectObject(mem, old_pen);
      copy_dirty(dc, mem, dx, dy, 580);
      if (old_bitmap) win32::SelectObject(mem, old_bitmap);
      RestoreDisplayPalette(mem, mem_palette);
      win32::DeleteDC(mem);
    }
    RestoreDisplayPalette(dc, old_palette);
    CheckedReleaseDC(g_buffer.window, dc);
  }
  g_buffer.lineCount = g_buffer.pointCount = 0;
  issue_scroll_notify();
  win32::GdiFlush();
  ResetDirtyRect();
  return 1;
}

Status LineBufferDiscard() {
  g_buffer.lineCount = g_buffer.pointCount = 0;
  return 1;
}

Status LineBufferFree() {
  if (g_buffer.points) MemFree(g_buffer.points);
  if (g_buffer.counts) MemFree(g_buffer.counts);
  g_buffer.points = nullptr;
  g_buffer.counts = nullptr;
  g_buffer.lineCount = g_buffer.pointCount = 0;
  return 1;
}

Status XorLineDraw(HWND window, int x0, int y0, int x1, int y1, int backing, HBITMAP bitmap) {
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 0;
  const POINT pts[2] = {{x0, y0}, {x1, y1}};
  std::int16_t old = 0;
  SetRopNot(dc, old);
  if (!win32::Polyline(dc, pts, 2)) ReportWin32Error(kUnit, 109, "Polyline", last_error());
  CheckedSetRop(dc, old);
  if (backing && bitmap) {
    int dx = 0, dy = 0;
    pan_offset(window, dx, dy);
    const POINT moved[2] = {{x0 + dx, y0 + dy}, {x1 + dx, y1 + dy}};
    HDC mem = win32::CreateCompatibleDC(dc);
    HGDIOBJ old_bitmap = win32::SelectObject(mem, bitmap);
    std::int16_t mem_old = 0;
    SetRopNot(mem, mem_old);
    if (!win32::Polyline(mem, moved, 2)) ReportWin32Error(kUnit, 131, "Polyline", last_error());
    CheckedSetRop(mem, mem_old);
    if (old_bitmap) win32::SelectObject(mem, old_bitmap);
    win32::DeleteDC(mem);
  }
  CheckedReleaseDC(window, dc);
  return 1;
}

Status SetRubberRop(HDC dc, std::int16_t& previous) {
  if (g_rubber_colour == 1) g_rubber_colour = canvas_options().crosshairColour;
  if (g_rubber_black == -1) g_rubber_black = IsCanvasBlack();
  int rop;
  if (g_rubber_black) rop = g_rubber_colour == 0 ? win32::R2_NOTXORPEN : win32::R2_XORPEN;
  else rop = g_rubber_colour == 0xFFFFFF ? win32::R2_XORPEN : win32::R2_NOTXORPEN;
  const int old = win32::SetROP2(dc, rop);
  if (old == 0) ReportWin32Error("graphics/win32/driver/sysmode", 625, "SetROP2", last_error());
  previous = static_cast<std::int16_t>(old);
  return 1;
}

int LineBufferLineCount() { return g_buffer.lineCount; }
int LineBufferPointCount() { return g_buffer.pointCount; }
std::vector<std::vector<POINT>> LineBufferLines() {
  std::vector<std::vector<POINT>> lines;
  const POINT* at = g_buffer.points;
  for (int i = 0; i < g_buffer.lineCount; ++i) {
    lines.emplace_back(at, at + g_buffer.counts[i]);
    at += g_buffer.counts[i];
  }
  return lines;
}
long LineBufferFlushCount() { return g_flushes; }
void LineResetForTest() {
  LineBufferFree();
  g_buffer = LineBuffer{};
  g_rubber_colour = 1;
  g_rubber_black = -1;
  g_scroll = {0, -500};
  ResetDirtyRect();
}

}  // namespace wsys
