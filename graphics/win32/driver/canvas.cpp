#include "driver/canvas.hpp"

#include <cstring>
#include <new>

#include "driver/callbacks.hpp"
#include "driver/entry.hpp"
#include "driver/line.hpp"
#include "driver/rubber.hpp"
#include "xlib/bitmap.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/canvas";
constexpr std::int32_t kCapFlat = 512, kJoinMiter = 8192;

int g_batch_open = 0;
std::int16_t g_main_canvas = -1;

// The standard search of the table: the first record from the front for
// which `match` holds.
template <class Match>
Status find(Match match, CanvasRecord*& out) {
  if (KeyedListFirst(kCanvasList) != 1) return 0;
  while (void* p = KeyedListCurrent(kCanvasList)) {
    auto* r = static_cast<CanvasRecord*>(p);
    if (match(*r)) {
      if (r->marker != kCanvasMarker) return kCanvasMarker;
      out = r;
      return 1;
    }
    if (KeyedListStep(kCanvasList, 0) == 2) break;
  }
  return 0;
}

template <class Fn>
void for_each_canvas(Fn fn) {
  if (KeyedListFirst(kCanvasList) != 1) return;
  while (void* p = KeyedListCurrent(kCanvasList)) {
    auto* r = static_cast<CanvasRecord*>(p);
    if (r->marker == kCanvasMarker) fn(*r);
    if (KeyedListStep(kCanvasList, 0) == 2) break;
  }
}

CanvasRecord* current_record() {
  CanvasRecord* r = nullptr;
  if (!canvas_options().current) return nullptr;
  return CanvasFindByWindow(canvas_options().current, r) == 1 ? r : nullptr;
}

void client_metrics(CanvasRecord& r) {
  RECT rc{};
  win32::GetClientRect(r.window, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  r.scale = static_cast<float>(w < h ? w : h) / 100.0f;
  r.clientHeight = static_cast<std::int16_t>(h);
}

// Unlinks this very record: two records may share a window.
Status remove_record(const CanvasRecord* record) {
  if (KeyedListFirst(kCanvasList) != 1) return 0;
  while (void* p = KeyedListCurrent(kCanvasList)) {
    if (p == record) return KeyedListDeleteCurrent(kCanvasList);
    if (KeyedListStep(kCanvasList, 0) == 2) break;
  }
  return 0;
}

void free_record(CanvasRecord* r) {
  r->marker = 0;
  r->~CanvasRecord();
  MemFree(r);
}

}  // namespace

CanvasOptions& canvas_options() {
  static CanvasOptions o;
  return o;
}
int IsCanvasBlack() { return canvas_options().blackBackground; }
int GetDisplayDepth() { return canvas_options().displayDepth; }
void SetDisplayDepth(int depth) { canvas_options().displayDepth = depth; }

int CanvasWindowNumber(const CanvasRecord& r) { return r.id == g_main_canvas ? 9999 : r.id; }
void SetMainCanvasId(std::int16_t id) { g_main_canvas = id; }

HBITMAP CanvasMakeBackingBitmap(const CanvasRecord& r) {
  RECT rc{};
  win32::GetClientRect(r.window, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (canvas_options().dynamicPanning) {
    w *= 3;
    h *= 3;
  }
  if (w <= 0 || h <= 0) return nullptr;
  HDC dc = nullptr;
  CheckedGetDC(r.window, dc);
  if (!dc) return nullptr;
  HBITMAP b = nullptr;
  HDC mem = nullptr;
  CheckedCreateCompatibleDC(dc, mem);
  if (CheckedCreateCompatibleBitmap(w, h, dc, b) == 1 && mem) {
    HGDIOBJ old = win32::SelectObject(mem, b);
    win32::PatBlt(mem, 0, 0, w, h, IsCanvasBlack() ? win32::BLACKNESS : win32::WHITENESS);
    if (old) win32::SelectObject(mem, old);
  }
  if (mem) CheckedDeleteDC(mem);
  CheckedReleaseDC(r.window, dc);
  return b;
}

Status CanvasCreate(HWND window, std::int16_t id, std::int32_t canvasKind, std::int32_t coordMode) {
  if (KeyedListFirst(kCanvasList) != 1) {
    const Status st = KeyedList(kCanvasList);
    if (st != 1) return st;
  }
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(CanvasRecord)) != 1) return 999;
  auto* r = new (block) CanvasRecord();
  const CanvasOptions& o = canvas_options();
  r->lineCap = o.geometricPens ? kCapFlat : 0;
  r->lineJoin = o.geometricPens ? kJoinMiter : 0;
  r->coordMode = coordMode;
  r->window = window;
  client_metrics(*r);
  r->redrawCallback = REDRAW;
  WNDPROC previous = CheckedSetWindowProc(window, CanvasSubclassProc);
  if (!previous) {
    free_record(r);
    return 0;
  }
  r->id = id;
  r->canvasKind = canvasKind;
  r->marker = kCanvasMarker;
  r->backingStore = o.backingStore;
  r->backingBitmap = CanvasMakeBackingBitmap(*r);
  r->prevWndProc = previous;
  const Status st = KeyedListAdd(kCanvasList, 0, r);
  if (st != 1) {
    win32::SetWindowLong(window, win32::GWL_WNDPROC, reinterpret_cast<win32::LONG_PTR>(previous));
    if (r->backingBitmap) win32::DeleteObject(r->backingBitmap);
    free_record(r);
    return st;
  }
  return 1;
}

Status CanvasOpen(HWND window, std::int16_t id, std::int32_t canvasKind, std::int32_t coordMode) {
  return CanvasCreate(window, id, canvasKind, coordMode) == 1 ? 1 : 0;
}

Status CanvasDestroy(CanvasRecord* r) {
  if (!r) return 0;
  if (r->marker != kCanvasMarker) return kCanvasMarker;
  int id = r->id;
  cb_canclr(id);
  if (r->prevWndProc) {
    if (!CheckedSetWindowProc(r->window, r->prevWndProc)) return 0;
  }
  if (r->pen) win32::DeleteObject(r->pen);
  if (r->fillBrush) win32::DeleteObject(r->fillBrush);
  if (r->patternBrush) win32::DeleteObject(r->patternBrush);
  if (r->backingBitmap) win32::DeleteObject(r->backingBitmap);
  r->pen = nullptr;
  r->fillBrush = r->patternBrush = nullptr;
  r->backingBitmap = nullptr;
  const Status st = remove_record(r);
  if (st != 1) return st;
  free_record(r);
  return 1;
}

Status CanvasDestroyByWindow(HWND window) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindByWindow(window, r);
  if (st != 1) return st;
  return CanvasDestroy(r);
}

Status CanvasClose(HWND window) { return CanvasDestroyByWindow(window) == 1 ? 1 : 0; }

Status CanvasFindByWindow(HWND window, CanvasRecord*& record) {
  return find([&](const CanvasRecord& r) { return r.window == window; }, record);
}

Status CanvasFindById(std::int16_t id, CanvasRecord*& record) {
  return find([&](const CanvasRecord& r) { return r.id == id; }, record);
}

std::vector<CanvasRecord*> CanvasRecordsFromFront() {
  std::vector<CanvasRecord*> all;
  for_each_canvas([&](CanvasRecord& r) { all.push_back(&r); });
  return all;
}

Status CanvasRemove(HWND window) {
  if (KeyedListFirst(kCanvasList) != 1) return 0;
  while (void* p = KeyedListCurrent(kCanvasList)) {
    if (static_cast<CanvasRecord*>(p)->window == window) return KeyedListDeleteCurrent(kCanvasList);
    if (KeyedListStep(kCanvasList, 0) == 2) break;
  }
  return 0;
}

Status CanvasGetCurrent(HWND& window) {
  window = canvas_options().current;
  return 1;
}

Status CanvasSelect(std::int16_t id) {
  CanvasRecord* r = nullptr;
  if (CanvasFindById(id, r) != 1) return 0;
  LineBufferFlush();
  canvas_options().current = r->window;
  RECT rc{};
  CheckedGetClientRect(r->window, rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return 1;
  int number = CanvasWindowNumber(*r);
  cb_iglresize(w, h, number);
  cb_cmap();
  return 1;
}

Status CanvasRedraw(std::int16_t id) {
  CanvasRecord* r = nullptr;
  if (CanvasFindById(id, r) != 1) return 0;
  int number = CanvasWindowNumber(*r);
  const RedrawCallback redraw = r->redrawCallback;
  // The bands are taken off while the graphics code draws and armed again
  // as they were; they come back at the next update. The query gives one
  // size, the fixed circle's radius before a box's ratio, so with both
  // active the box is armed again with its own ratio.
  std::int16_t kinds = 0;
  double size = 0;
  RubberBandQuery(id, kinds, size);
  const double ratio = r->boxBand.ratio;
  RubberBandSuspend(kBandCrosshair);
  if (redraw) redraw(number);
  if ((kinds & kBandRatioBox) && (kinds & kBandFixedCircle)) {
    RubberBandArm(static_cast<std::int16_t>(kinds & ~kBandFixedCircle), ratio);
    RubberBandArm(kBandFixedCircle, size);
  } else {
    RubberBandArm(kinds, size);
  }
  return 1;
}

Status CanvasGetCurrentId(std::int16_t& id) {
  CanvasRecord* r = current_record();
  if (!r) return 0;
  id = r->id;
  return 1;
}

Status CanvasGetWindow(std::int16_t id, HWND& window) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindById(id, r);
  if (st == 1) window = r->window;
  return st;
}

Status CanvasGetBitmap(HWND window, HBITMAP& bitmap) {
  CanvasRecord* r = nullptr;
  const Status st = CanvasFindByWindow(window, r);
  if (st == 1) bitmap = r->backingBitmap;
  return st;
}

Status CanvasGetCurrentBitmap(HBITMAP& bitmap) { return CanvasGetBitmap(canvas_options().current, bitmap); }

WNDPROC CanvasGetPrevProc(HWND window) {
  CanvasRecord* r = nullptr;
  return CanvasFindByWindow(window, r) == 1 ? r->prevWndProc : nullptr;
}

Status CanvasSetReadoutCallback(HWND window, ReadoutCallback procedure) {
  CanvasRecord* r = nullptr;
  if (!procedure || CanvasFindByWindow(window, r) != 1) return 0;
  r->readoutCallback = procedure;
  return 1;
}

Status CanvasSetMotionCallback(HWND window, AnchorCallback procedure) {
  CanvasRecord* r = nullptr;
  if (!procedure || CanvasFindByWindow(window, r) != 1) return 0;
  r->anchorCallback = procedure;
  return 1;
}

Status CanvasSetCursorCallback(HWND window, CursorCallback procedure) {
  CanvasRecord* r = nullptr;
  if (!procedure || CanvasFindByWindow(window, r) != 1) return 0;
  r->cursorCallback = procedure;
  return 1;
}

Status CanvasSetRedrawCallback(std::int16_t id, RedrawCallback procedure) {
  CanvasRecord* r = nullptr;
  if (!procedure || CanvasFindById(id, r) != 1) return 0;
  r->redrawCallback = procedure;
  return 1;
}

RedrawCallback CanvasGetRedrawCallback(std::int16_t id) {
  CanvasRecord* r = nullptr;
  return CanvasFindById(id, r) == 1 ? r->redrawCallback : nullptr;
}

Status CanvasSetKernelTransform(const float matrix[6], const float inverse[6]) {
  CanvasRecord* r = current_record();
  if (!r) return 0;
  // Column by column: m0, m3, m1, m4, m2, m5.
  static constexpr int order[6] = {0, 3, 1, 4, 2, 5};
  for (int k = 0; k < 6; ++k) {
    r->kernelMatrix[order[k]] = matrix[k];
    r->kernelInverse[order[k]] = inverse[k];
  }
  return 1;
}

Status CanvasSetMapTransform(const double matrix[6], const double inverse[6]) {
  CanvasRecord* r = current_record();
  if (!r) return 0;
  std::memcpy(r->mapMatrix, matrix, sizeof r->mapMatrix);
  std::memcpy(r->mapInverse, inverse, sizeof r->mapInverse);
  return 1;
}

Status CanvasMakePen(CanvasRecord& r) {
  win32::LOGBRUSH brush{};
  brush.lbStyle = win32::BS_SOLID;
  brush.lbColor = r.lineColor;
  brush.lbHatch = 0;
  win32::HPEN pen = win32::ExtCreatePen(static_cast<win32::DWORD>(r.lineCap | r.lineJoin | win32::PS_GEOMETRIC),
                                        static_cast<win32::DWORD>(r.lineWidth), &brush, 0, nullptr);
  if (!pen) return 0;
  if (r.pen) win32::DeleteObject(r.pen);
  r.pen = pen;
  return 1;
}

Status CanvasMakeFillBrush(CanvasRecord& r) {
  HBRUSH b = win32::CreateSolidBrush(r.fillColor);
  if (!b) return 0;
  if (r.fillBrush) win32::DeleteObject(r.fillBrush);
  r.fillBrush = b;
  return 1;
}

Status CanvasMakePatternBrush(CanvasRecord& r, HBITMAP pattern) {
  HBRUSH b = win32::CreatePatternBrush(pattern);
  if (!b) return 0;
  if (r.patternBrush) win32::DeleteObject(r.patternBrush);
  r.patternBrush = b;
  return 1;
}

namespace {
// Closes an open batch around a change of the pen or the fill brush and
// opens it again on the current canvas afterwards.
template <class Fn>
Status around_batch(Fn fn) {
  LineBufferFlush();
  const int was_open = g_batch_open;
  if (was_open) CanvasEndBatch();
  const Status st = fn();
  if (was_open) CanvasBeginBatch();
  return st;
}
}  // namespace

Status CanvasSetLineColor(COLORREF colour) {
  return around_batch([&] {
    Status st = 1;
    for_each_canvas([&](CanvasRecord& r) {
      r.lineColor = colour;
      if (CanvasMakePen(r) != 1) st = 0;
    });
    return st;
  });
}

Status CanvasSetFillColor(COLORREF colour) {
  return around_batch([&] {
    Status st = 1;
    for_each_canvas([&](CanvasRecord& r) {
      r.fillColor = colour;
      if (CanvasMakeFillBrush(r) != 1) st = 0;
    });
    return st;
  });
}

Status CanvasSetTileColors(COLORREF text, COLORREF back) {
  LineBufferFlush();
  for_each_canvas([&](CanvasRecord& r) {
    r.tileTextColor = text;
    r.tileBackColor = back;
  });
  return 1;
}

Status CanvasSetTilePattern(HBITMAP pattern) {
  LineBufferFlush();
  Status st = 1;
  for_each_canvas([&](CanvasRecord& r) {
    if (CanvasMakePatternBrush(r, pattern) != 1) st = 0;
  });
  return st;
}

Status CanvasSetLineWidth(std::int16_t width) {
  CanvasRecord* r = current_record();
  if (!r) return 0;
  if (r->lineWidth == width) return 1;
  return around_batch([&] {
    r->lineWidth = width;
    return CanvasMakePen(*r);
  });
}

namespace {
Status set_pen_style(std::int32_t CanvasRecord::*field, std::int32_t style) {
  if (!canvas_options().geometricPens) return 1;
  LineBufferFlush();
  CanvasRecord* r = current_record();
  if (!r) return 0;
  if (r->*field == style) return 1;
  r->*field = style;
  return CanvasMakePen(*r);
}
}  // namespace

Status CanvasSetLineCap(std::int32_t style) { return set_pen_style(&CanvasRecord::lineCap, style); }
Status CanvasSetLineJoin(std::int32_t style) { return set_pen_style(&CanvasRecord::lineJoin, style); }

namespace {
template <class T, class Get>
Status get_field(std::int16_t id, T& out, Get get) {
  CanvasRecord* r = nullptr;
  if (CanvasFindById(id, r) != 1) {
    out = T{};
    return 0;
  }
  out = get(*r);
  return 1;
}
}  // namespace

Status CanvasGetLineColor(std::int16_t id, COLORREF& c) {
  return get_field(id, c, [](const CanvasRecord& r) { return r.lineColor; });
}
Status CanvasGetFillColor(std::int16_t id, COLORREF& c) {
  return get_field(id, c, [](const CanvasRecord& r) { return r.fillColor; });
}
Status CanvasGetLineWidth(std::int16_t id, std::int16_t& w) {
  return get_field(id, w, [](const CanvasRecord& r) { return r.lineWidth; });
}
Status CanvasGetLineCap(std::int16_t id, std::int32_t& s) {
  return get_field(id, s, [](const CanvasRecord& r) { return r.lineCap; });
}
Status CanvasGetLineJoin(std::int16_t id, std::int32_t& s) {
  return get_field(id, s, [](const CanvasRecord& r) { return r.lineJoin; });
}

Status CanvasGetScale(float& scale) {
  CanvasRecord* r = current_record();
  if (!r) return 0;
  scale = r->scale;
  return 1;
}

Status CanvasHeightToPixels(std::int16_t id, float height, std::int16_t& pixels) {
  CanvasRecord* r = nullptr;
  if (CanvasFindById(id, r) != 1) return 0;
  RECT rc{};
  win32::GetClientRect(r->window, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  const float side = static_cast<float>(w < h ? w : h);
  pixels =
      static_cast<std::int16_t>(static_cast<int>((r->kernelMatrix[4] * height + r->kernelMatrix[5]) * (side / 100.0f)));
  return 1;
}

Status CanvasSetWindowHeight(std::int16_t id, int pixels) {
  CanvasRecord* r = nullptr;
  if (CanvasFindById(id, r) != 1) return 0;
  RECT rc{};
  if (CheckedGetWindowRect(r->window, rc) != 1) return 0;
  HWND parent = win32::GetParent(r->window);
  if (parent) {
    POINT a{rc.left, rc.top}, b{rc.right, rc.bottom};
    win32::ScreenToClient(parent, &a);
    win32::ScreenToClient(parent, &b);
    rc = RECT{a.x, a.y, b.x, b.y};
  }
  rc.bottom = rc.top + pixels;
  return CheckedMoveWindow(r->window, rc);
}

Status CanvasEnableAll(int flag) {
  for_each_canvas([&](CanvasRecord& r) { win32::EnableWindow(r.window, flag); });
  return 1;
}

Status CanvasFindByTitle(const char* title, std::int16_t& id) {
  if (!title) return 0;
  const std::size_t n = std::strlen(title);
  CanvasRecord* found = nullptr;
  const Status st = find(
      [&](const CanvasRecord& r) {
        HWND frame = win32::GetParent(r.window);
        char buffer[1024] = {};
        win32::GetWindowText(frame ? frame : r.window, buffer, sizeof buffer);
        return std::strlen(buffer) == n && std::memcmp(buffer, title, n) == 0;
      },
      found);
  if (st != 1) return 0;
  id = found->id;
  return 1;
}

Status CanvasSetClassMode(std::int32_t coordMode, std::int32_t canvasKind) {
  for_each_canvas([&](CanvasRecord& r) {
    if (r.canvasKind == canvasKind) r.coordMode = coordMode;
  });
  return 1;
}

Status CanvasBeginBatch() {
  CanvasRecord* r = current_record();
  if (!r) return 0;
  const Status st = BeginDrawBatch(r->window, r->pen, r->backingStore, r->backingBitmap, r->fillBrush);
  if (st == 1) g_batch_open = 1;
  return st;
}
Status CanvasEndBatch() {
  g_batch_open = 0;
  return EndDrawBatch();
}
int CanvasBatchOpen() { return g_batch_open && IsDrawBatchActive(); }

void CanvasResetForTest() {
  LineResetForTest();
  RubberResetForTest();
  XorDrawingFlag() = 0;
  while (KeyedListFirst(kCanvasList) == 1) {
    void* p = KeyedListCurrent(kCanvasList);
    if (!p) break;
    auto* r = static_cast<CanvasRecord*>(p);
    KeyedListDeleteCurrent(kCanvasList);
    if (r->backingBitmap) win32::DeleteObject(r->backingBitmap);
    free_record(r);
  }
  canvas_options() = CanvasOptions{};
  if (g_batch_open) EndDrawBatch();
  g_batch_open = 0;
  g_main_canvas = -1;
}

}  // namespace wsys
