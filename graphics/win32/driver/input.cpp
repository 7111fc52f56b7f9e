#include "driver/input.hpp"

#include <cstdlib>

#include "driver/callbacks.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/geometry.hpp"
#include "driver/line.hpp"
#include "driver/pump.hpp"
#include "driver/rubber.hpp"
#include "xlib/bitmap.hpp"
#include "xlib/units.hpp"

namespace wsys {
namespace {

int client_height(HWND window) {
  RECT rc{};
  win32::GetClientRect(window, &rc);
  return rc.bottom - rc.top;
}

// Map coordinates of a pixel, whatever the canvas's coordinate mode.
Status pixel_to_map(const CanvasRecord& r, std::int16_t x, std::int16_t y, double& mx, double& my) {
  return FromPixels(r.window, 1, x, y, KernelOf(r), KernelInverseOf(r), MapOf(r.mapInverse), mx, my);
}

}  // namespace

InputState& input_state() {
  static InputState s;
  return s;
}

void SetDragMode(int flag) {
  input_state().dragMode = flag;
  input_state().dragX = input_state().dragY = 0;
}
void SetPanMode(int flag) {
  input_state().panMode = flag;
  input_state().panAnchor = POINT{};
  input_state().panPoint = POINT{};
}
void SetBrushMode(int flag) {
  InputState& s = input_state();
  s.brushMode = flag;
  if (!flag) {
    s.lastBrush = POINT{-25, -25};
    s.brush = BrushBuffer{};
    s.hasBrush = 0;
  }
}
void SetBrushBuffer(std::int16_t maximum, int* count, double* xs, double* ys) {
  input_state().brush = BrushBuffer{maximum, count, xs, ys};
  input_state().hasBrush = 1;
}

std::int16_t PickButton(UINT message, WPARAM wparam) {
  std::int16_t b = message == win32::WM_RBUTTONDOWN ? 3 : message == win32::WM_MBUTTONDOWN ? 2 : 1;
  if (wparam & win32::MK_CONTROL) b += 6;
  else if (wparam & win32::MK_SHIFT) b += 3;
  return b;
}

LRESULT CanvasOnMouseMove(HWND window, WPARAM wparam, std::int16_t x, std::int16_t y) {
  InputState& s = input_state();
  s.lastMouse = POINT{x, y};
  const bool left = (wparam & win32::MK_LBUTTON) != 0;
  if (s.dragMode && left) {
    const Status st = DragMove(window, x, y);
    if (st != 1) return st;
  }
  if (s.panMode && left) {
    const Status st = PanMove(window, x, y);
    if (st != 1) return st;
  }
  if (s.brushMode && left) {
    const Status st = BrushAddPoint(window, x, y);
    if (st != 1) return st;
  }
  CanvasTrackPixel(window, x, y);
  return 1;
}

LRESULT CanvasOnButtonDown(HWND window, UINT message, WPARAM wparam, std::int16_t x, std::int16_t y) {
  InputState& s = input_state();
  CanvasSetAnchorAtPixel(window, x, y);
  if (s.dragMode) return DragBegin(window, x, y);
  const std::int16_t button = PickButton(message, wparam);
  if (s.panMode) {
    if (button == 9) return PanEnd(window, 1);
    win32::SetCapture(window);
    s.panAnchor = POINT{x, y};
    return 1;
  }
  if (s.brushMode) {
    if (button == 9 || button == 5) {
      BrushEnd(button);
      return 1;
    }
    return BrushAddPoint(window, x, y);
  }
  s.lastKey = button;
  CanvasReportPick(window, button, x, y);
  return 1;
}

LRESULT CanvasOnButtonUp(HWND window, std::int16_t x, std::int16_t y) {
  InputState& s = input_state();
  if (s.dragMode) return DragEnd(window, x, y);
  if (s.panMode) return PanEnd(window, 0);
  if (s.brushMode) {
    BrushEnd(0);
    return 1;
  }
  return 0;
}

LRESULT CanvasOnChar(HWND window, WPARAM character) {
  if (character < '1' || character > '9') return 0;
  const std::int16_t n = static_cast<std::int16_t>(character - '0');
  InputState& s = input_state();
  if (s.panMode && n == 9) return PanEnd(window, 1);
  if (s.brushMode && (n == 9 || n == 5)) {
    BrushEnd(n);
    return 1;
  }
  CanvasRecord* r = nullptr;
  Status st = CanvasFindByWindow(window, r);
  if (st != 1) return st;
  double ux = 0, uy = 0;
  RubberBandLastUpdate(ux, uy);
  std::int16_t px = 0, py = 0;
  st = CanvasToPixel(*r, r->coordMode, ux, uy, px, py);
  if (st != 1) return st;
  CanvasSetAnchorAtPixel(window, px, py);
  s.lastKey = n;
  CanvasReportPick(window, n, px, py);
  return 1;
}

void CanvasOnSetFocus(HWND window) {
  win32::SetFocus(window);
  CanvasRecord* r = nullptr;
  int n = CanvasFindByWindow(window, r) == 1 ? CanvasWindowNumber(*r) : -1;
  cb_edthk1(n);
}

void CanvasOnKillFocus(HWND) {
  InputState& s = input_state();
  if (s.brushMode && s.hasBrush) BrushEnd(0);
  int n = -1;
  cb_edthk1(n);
}

int CanvasOnSetCursor(HWND window) {
  CanvasRecord* r = nullptr;
  if (CanvasFindByWindow(window, r) != 1 || !r->cursorCallback) return 0;
  return r->cursorCallback(window) == 1 ? 1 : 0;
}

void CanvasReportPick(HWND window, std::int16_t button, std::int16_t x, std::int16_t y) {
  CanvasRecord* r = nullptr;
  const std::int16_t id = CanvasFindByWindow(window, r) == 1 ? r->id : 0;
  EndPick(id, button, x, static_cast<std::int16_t>(client_height(window) - y));
}

void CanvasResendMouse(HWND window) {
  const POINT p = input_state().lastMouse;
  win32::SendMessage(window, win32::WM_MOUSEMOVE, 0, win32::MAKELPARAM(p.x, p.y));
  win32::SendMessage(window, win32::WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 0);
}

std::int16_t TakeLastKey() {
  const std::int16_t k = input_state().lastKey;
  input_state().lastKey = 0;
  return k;
}

Status DragBegin(HWND window, std::int16_t x, std::int16_t y) {
  double ix = 0, iy = 0;
  const Status st = CanvasPixelsToInput(window, x, y, ix, iy);
  if (st != 1) return st;
  int stage = 0;
  cb_edthk3(stage, ix, iy);
  input_state().dragX = ix, input_state().dragY = iy;
  SetCanvasCursorId(4);
  return 1;
}

Status DragMove(HWND window, std::int16_t x, std::int16_t y) {
  double ix = 0, iy = 0;
  const Status st = CanvasPixelsToInput(window, x, y, ix, iy);
  if (st != 1) return st;
  int stage = 1;
  double dx = ix - input_state().dragX, dy = iy - input_state().dragY;
  cb_edthk3(stage, dx, dy);
  return 1;
}

Status DragEnd(HWND window, std::int16_t x, std::int16_t y) {
  double ix = 0, iy = 0;
  const Status st = CanvasPixelsToInput(window, x, y, ix, iy);
  if (st != 1) return st;
  int stage = 2;
  double dx = ix - input_state().dragX, dy = iy - input_state().dragY;
  cb_edthk3(stage, dx, dy);
  SetDragMode(0);
  SetCanvasCursorId(0);
  return 1;
}

Status PanMove(HWND window, std::int16_t x, std::int16_t y) {
  InputState& s = input_state();
  s.panPoint = POINT{x, y};
  return PanShow(window, x - s.panAnchor.x, y - s.panAnchor.y);
}

Status PanShow(HWND window, int dx, int dy) {
  RubberBandErase(window);
  CanvasRecord* r = nullptr;
  if (CanvasFindByWindow(window, r) != 1 || !r->backingBitmap) return 0;
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (!dc) return 0;
  RECT client{};
  win32::GetClientRect(window, &client);
  RECT target = client;
  POINT source{0, 0};
  if (!canvas_options().dynamicPanning) {
    target.left += dx, target.right += dx, target.top += dy, target.bottom += dy;
    RECT vertical{}, horizontal{};
    ExposedStrips(client, target, vertical, horizontal);
    auto brush = static_cast<HBRUSH>(win32::GetStockObject(IsCanvasBlack() ? win32::BLACK_BRUSH : win32::WHITE_BRUSH));
    win32::FillRect(dc, &vertical, brush);
    win32::FillRect(dc, &horizontal, brush);
  } else {
    source = POINT{client.right - dx, client.bottom - dy};
  }
  DrawBitmapPart(dc, r->backingBitmap, target, source);
  CheckedReleaseDC(window, dc);
  return 1;
}

Status PanEnd(HWND window, int cancel) {
  InputState& s = input_state();
  win32::ReleaseCapture();
  CanvasRecord* r = nullptr;
  Status st = CanvasFindByWindow(window, r);
  if (st != 1) return st;
  double ax = 0, ay = 0, px = 0, py = 0;
  st = CanvasPixelsToInput(window, static_cast<std::int16_t>(s.panAnchor.x), static_cast<std::int16_t>(s.panAnchor.y),
                           ax, ay);
  if (st != 1) return st;
  st = CanvasPixelsToInput(window, static_cast<std::int16_t>(s.panPoint.x), static_cast<std::int16_t>(s.panPoint.y), px,
                           py);
  if (st != 1) return st;
  double dx = px - ax, dy = py - ay;
  const int pdx = s.panPoint.x - s.panAnchor.x, pdy = s.panPoint.y - s.panAnchor.y;
  HDC dc = nullptr;
  CheckedGetDC(window, dc);
  if (dc && !cancel && r->backingStore == 1 && r->backingBitmap) {
    RECT area{};
    win32::GetClientRect(window, &area);
    if (canvas_options().dynamicPanning) area.right *= 3, area.bottom *= 3;
    HBITMAP copy = CanvasMakeBackingBitmap(*r);
    HDC mem = win32::CreateCompatibleDC(dc), other = win32::CreateCompatibleDC(dc);
    if (copy && mem && other) {
      HGDIOBJ old_mem = win32::SelectObject(mem, r->backingBitmap);
      HGDIOBJ old_other = win32::SelectObject(other, copy);
      win32::BitBlt(other, 0, 0, area.right, area.bottom, mem, 0, 0, win32::SRCCOPY);
      RECT moved = area;
      moved.left += pdx, moved.right += pdx, moved.top += pdy, moved.bottom += pdy;
      RECT vertical{}, horizontal{};
      ExposedStrips(area, moved, vertical, horizontal);
      auto brush =
          static_cast<HBRUSH>(win32::GetStockObject(IsCanvasBlack() ? win32::BLACK_BRUSH : win32::WHITE_BRUSH));
      win32::FillRect(mem, &vertical, brush);
      win32::FillRect(mem, &horizontal, brush);
      win32::BitBlt(mem, pdx, pdy, area.right, area.bottom, other, 0, 0, win32::SRCCOPY);
      win32::SelectObject(other, old_other);
      win32::SelectObject(mem, old_mem);
    }
    if (other) win32::DeleteDC(other);
    if (mem) win32::DeleteDC(mem);
    if (copy) win32::DeleteObject(copy);
  } else if (dc && !cancel && r->backingBitmap) {
    RECT client{};
    win32::GetClientRect(window, &client);
    CopyDCToBitmap(dc, r->backingBitmap, client);
  }
  if (dc) CheckedReleaseDC(window, dc);
  int n = CanvasWindowNumber(*r);
  int result = cancel ? -9999 : 1;
  if (cancel) {
    SetPanMode(0);
    cb_edthk4(n, dx, dy, result);
    SetCanvasCursorId(0);
  } else {
    cb_edthk4(n, dx, dy, result);
  }
  return 1;
}

Status BrushAddPoint(HWND window, std::int16_t x, std::int16_t y) {
  InputState& s = input_state();
  CanvasRecord* r = nullptr;
  Status st = CanvasFindByWindow(window, r);
  if (st != 1) return st;
  double mx = 0, my = 0;
  st = pixel_to_map(*r, x, y, mx, my);
  if (st != 1) return st;
  if (!s.hasBrush || !s.brush.count || *s.brush.count >= s.brush.maximum) {
    BrushEnd(0);
    return 1;
  }
  const POINT previous = s.lastBrush;
  s.lastBrush = POINT{x, y};
  s.brush.xs[*s.brush.count] = mx;
  s.brush.ys[*s.brush.count] = my;
  ++*s.brush.count;
  if (previous.x == -25) return 1;
  HPEN pen = BrushMakePen();
  const POINT segment[2] = {previous, POINT{x, y}};
  PolylineDrawNow(window, segment, 2, pen, 0, r->backingStore, r->backingBitmap, r->canvasKind == 1 ? 1 : 0, r->id);
  if (pen) win32::DeleteObject(pen);
  return 1;
}

HPEN BrushMakePen() {
  int width = 0;
  HWND current = nullptr;
  CanvasRecord* r = nullptr;
  if (CanvasGetCurrent(current) == 1 && current && CanvasFindByWindow(current, r) == 1) {
    std::int16_t x1 = 0, y1 = 0, x0 = 0, y0 = 0;
    CanvasToPixel(*r, 1, input_state().brushWidth, 0, x1, y1);
    CanvasToPixel(*r, 1, 0, 0, x0, y0);
    width = std::abs(x1 - x0);
  }
  if (width == 0) width = 1;
  win32::LOGBRUSH lb{win32::BS_SOLID, input_state().brushColour, 0};
  return win32::ExtCreatePen(win32::PS_GEOMETRIC, static_cast<win32::DWORD>(width), &lb, 0, nullptr);
}

void BrushEnd(std::int16_t button) {
  SetBrushMode(0);
  EndPick(0, button, 0, 0);
}

LRESULT CanvasSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  InputState& s = input_state();
  const auto x = static_cast<std::int16_t>(win32::LOWORD(lparam));
  const auto y = static_cast<std::int16_t>(win32::HIWORD(lparam));
  switch (message) {
    case win32::WM_SIZE:
      if (s.sizeGuard) break;
      s.sizeGuard = 1;
      RubberBandErase(window);
      if (win32::LOWORD(lparam) < 2 || win32::HIWORD(lparam) < 2) {
        // minimised or squeezed to nothing: keep the backing bitmap
        s.sizeGuard = 0;
        return 0;
      }
      if (wparam != win32::SIZE_MINIMIZED) CanvasResize(window);
      s.sizeGuard = 0;
      break;
    case win32::WM_SETFOCUS: CanvasOnSetFocus(window); break;
    case win32::WM_PAINT:
      RubberBandErase(window);
      CanvasPaint(window);
      return 0;
    case win32::WM_SETCURSOR:
      if (CanvasOnSetCursor(window)) return 0;
      break;
    case win32::WM_CHAR: CanvasOnChar(window, wparam); break;
    case win32::WM_MOUSEMOVE: CanvasOnMouseMove(window, wparam, x, y); break;
    case win32::WM_LBUTTONDOWN:
    case win32::WM_RBUTTONDOWN:
    case win32::WM_MBUTTONDOWN: CanvasOnButtonDown(window, message, wparam, x, y); break;
    case win32::WM_LBUTTONUP: CanvasOnButtonUp(window, x, y); break;
    default: break;
  }
  WNDPROC previous = CanvasGetPrevProc(window);
  if (previous) return win32::CallWindowProc(previous, window, message, wparam, lparam);
  return win32::DefWindowProc(window, message, wparam, lparam);
}

void InputResetForTest() { input_state() = InputState{}; }

}  // namespace wsys
