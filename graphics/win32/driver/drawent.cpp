// The drawing entry points: primitives, attributes, transformations, the
// tile pattern, the feature capture that records lines and polygons instead
// of drawing them, and the drawing batch that keeps the current canvas's
// device contexts open.
#include <cmath>
#include <cstring>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/entry.hpp"
#include "driver/input.hpp"
#include "driver/line.hpp"
#include "driver/pump.hpp"
#include "xlib/bitmap.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/drawent";
constexpr int kMaxPolyline = 510;
constexpr int kMaxPolygon = 5010;

struct Batch {
  int active = 0;
  DrawBatchState state;
};
Batch& batch() {
  static Batch b;
  return b;
}

void capture_off() { drawing_state().capture = 0; }

int simple(int code, int value) {
  auto& f = graphics_callbacks().capture_simple;
  return f && f(code, value) == 1 ? 1 : 0;
}

// The attributes a new feature needs before its first line or polygon;
// 0 when one could not be recorded (capture is then off).
int capture_header(int polygon) {
  DrawingState& d = drawing_state();
  if (!d.newFeature) return 1;
  std::int16_t id = -1;
  if (CanvasGetCurrentId(id) != 1) return 1;
  if (polygon) {
    COLORREF fill = 0;
    if (CanvasGetFillColor(id, fill) == 1 && !simple(3, static_cast<int>(fill))) return capture_off(), 0;
  } else {
    COLORREF colour = 0;
    std::int16_t width = 0;
    std::int32_t cap = 0, join = 0;
    if (CanvasGetLineColor(id, colour) == 1 && !simple(1, static_cast<int>(colour))) return capture_off(), 0;
    if (CanvasGetLineWidth(id, width) == 1 && !simple(4, width)) return capture_off(), 0;
    if (CanvasGetLineCap(id, cap) == 1 && !simple(8, cap)) return capture_off(), 0;
    if (CanvasGetLineJoin(id, join) == 1 && !simple(9, join)) return capture_off(), 0;
  }
  d.newFeature = 0;
  return 1;
}

void capture_points(int code, int n, const float* xy, double scale, int room) {
  if (!capture_header(code == 10)) return;
  const int count = n < room ? n : room;
  std::vector<std::int32_t> points(2 * static_cast<std::size_t>(count > 0 ? count : 0));
  for (int k = 0; k < count; ++k) {
    points[2 * k] = static_cast<std::int32_t>(std::trunc(xy[2 * k] * scale));
    points[2 * k + 1] = static_cast<std::int32_t>(std::trunc(xy[2 * k + 1] * scale));
  }
  auto& f = graphics_callbacks().capture_multi_point;
  if (!f || f(code, count, points.data()) != 1) capture_off();
}

void capture_attribute(int code, int value) {
  if (drawing_state().capture && !simple(code, value)) capture_off();
}

}  // namespace

DrawingState& drawing_state() {
  static DrawingState s;
  return s;
}

void CaptureLine(int x1, int y1, int x2, int y2) {
  if (!capture_header(0)) return;
  auto& f = graphics_callbacks().capture_two_point;
  if (!f || f(6, x1, y1, x2, y2) != 1) capture_off();
}

void CapturePolyline(int n, const float* xy) {
  const DrawingState& d = drawing_state();
  const int side = d.extentWidth < d.extentHeight ? d.extentWidth : d.extentHeight;
  capture_points(7, n, xy, side / 100.0, kMaxPolyline);
}

void CapturePolygon(int n, const float* xy) { capture_points(10, n, xy, 1.0, kMaxPolygon); }

// ---- transformations, lines and areas ----

void IGLTRANS(float* forward, float* inverse) {
  TraceEntry("IGLTRANS", kUnit, __LINE__);
  CanvasSetKernelTransform(forward, inverse);
}

void MAPTRANS(double& f11, double& f12, double& f13, double& f21, double& f22, double& f23, double& i11, double& i12,
              double& i13, double& i21, double& i22, double& i23) {
  TraceEntry("MAPTRANS", kUnit, __LINE__);
  const double forward[6] = {f11, f12, f13, f21, f22, f23}, inverse[6] = {i11, i12, i13, i21, i22, i23};
  CanvasSetMapTransform(forward, inverse);
}

void DRAWLINE(int& x1, int& y1, int& x2, int& y2) {
  TraceEntry("DRAWLINE", kUnit, __LINE__);
  if (drawing_state().capture) {
    CaptureLine(x1, y1, x2, y2);
    return;
  }
  const float xy[4] = {float(x1), float(y1), float(x2), float(y2)};
  CanvasPolyline(2, xy, 1);
}

void DRAWLINES(int& n, float* xy) {
  TraceEntry("DRAWLINES", kUnit, __LINE__);
  if (n > kMaxPolyline) AssertFailed(kUnit, __LINE__);
  if (drawing_state().capture) {
    CapturePolyline(n, xy);
    return;
  }
  CanvasPolyline(n, xy, 0);
}

void FILLPOLYGON(int& n, float* xy) {
  TraceEntry("FILLPOLYGON", kUnit, __LINE__);
  if (n > kMaxPolygon) AssertFailed(kUnit, __LINE__);
  if (drawing_state().capture) {
    CapturePolygon(n, xy);
    return;
  }
  CanvasPolygon(n, xy, 0);
}

void TILEPOLYGON(int& n, float* xy) {
  TraceEntry("TILEPOLYGON", kUnit, __LINE__);
  if (n > kMaxPolygon) AssertFailed(kUnit, __LINE__);
  CanvasPolygon(n, xy, drawing_state().tileMode ? 2 : 1);
}

void DRAWBOX(int& x1, int& y1, int& x2, int& y2) {
  TraceEntry("DRAWBOX", kUnit, __LINE__);
  CanvasBox(float(x1), float(y1), float(x2), float(y2));
}

void DRAWDOT(int& x, int& y, int& size, std::int32_t* colour) {
  TraceEntry("DRAWDOT", kUnit, __LINE__);
  CanvasSetLineColor(ColorWordToDevice(colour));
  CanvasDot(float(x), float(y), static_cast<std::int16_t>(size));
}

void SETCLIPEDGE(int& xmin, int& xmax, int& ymin, int& ymax) {
  TraceEntry("SETCLIPEDGE", kUnit, __LINE__);
  CanvasSetClipRect(RECT{xmin, ymin, xmax, ymax});
}

void CLEARVIEW() {
  TraceEntry("CLEARVIEW", kUnit, __LINE__);
  CanvasClear();
}

// ---- attributes ----

void SETLINECOLOR(std::int32_t* colour) {
  TraceEntry("SETLINECOLOR", kUnit, __LINE__);
  const COLORREF c = ColorWordToDevice(colour);
  capture_attribute(1, static_cast<int>(c));
  CanvasSetLineColor(c);
}

void SETFILLCOLOR(std::int32_t* colour) {
  TraceEntry("SETFILLCOLOR", kUnit, __LINE__);
  const COLORREF c = ColorWordToDevice(colour);
  capture_attribute(2, static_cast<int>(c));
  canvas_options().restoreFillColour = c;
  CanvasSetFillColor(c);
}

void SETFILLPIXEL(int& pixel) {
  TraceEntry("SETFILLPIXEL", kUnit, __LINE__);
  CanvasSetFillColor(static_cast<COLORREF>(pixel));
}

void RESETFILLPIXEL() {
  TraceEntry("RESETFILLPIXEL", kUnit, __LINE__);
  CanvasSetFillColor(canvas_options().restoreFillColour);
}

void SETFILLPAT(int& index) {
  TraceEntry("SETFILLPAT", kUnit, __LINE__);
  const std::int16_t fields[6] = {static_cast<std::int16_t>(index & 0xFFFF), 0, 0, 0, 0, 0};
  COLORREF c = 0;
  ConvertColorWord(fields, c);
  capture_attribute(3, static_cast<int>(c));
  CanvasSetFillColor(c);
}

void SETLINEWIDTH(int& width) {
  TraceEntry("SETLINEWIDTH", kUnit, __LINE__);
  capture_attribute(4, width);
  CanvasSetLineWidth(static_cast<std::int16_t>(width == 0 ? 1 : width));
}

void SETVMLINECAP(int& cap) {
  TraceEntry("SETVMLINECAP", kUnit, __LINE__);
  const int style = cap == 1 ? 0 : cap == 2 ? 256 : 512;
  capture_attribute(8, style);
  CanvasSetLineCap(style);
}

void SETVMLINEJOIN(int& join) {
  TraceEntry("SETVMLINEJOIN", kUnit, __LINE__);
  const int style = join == 1 ? 0 : join == 2 ? 4096 : 8192;
  capture_attribute(9, style);
  CanvasSetLineJoin(style);
}

void SETTILEPAT(int& pattern, int& rows, int& columns) {
  TraceEntry("SETTILEPAT", kUnit, __LINE__);
  DrawingState& d = drawing_state();
  if (pattern == d.tilePattern && rows == d.tileRows && columns == d.tileColumns) return;
  d.tilePattern = pattern, d.tileRows = rows, d.tileColumns = columns;
  int nrows = rows & 0xFFFF, ncols = columns & 0xFFFF;
  if (nrows > 256) nrows = 256;
  if (ncols > 256) ncols = 256;
  int number = static_cast<std::int16_t>(pattern & 0xFFFF);
  if (number < 0) number = -number;
  if (number > 10000) number -= 10000;
  std::vector<unsigned char> buffer(kPatternBufferBytes);
  auto& get = graphics_callbacks().patbm_get;
  if (!get || get(number, 0, ncols, nrows, buffer.data()) != 0) return;
  if (ncols <= 0 || nrows <= 0 || ncols > 256 || nrows > 256) return;
  const int bytes = (ncols + 7) / 8;
  if (bytes % 4 != 0) {
    const int from = (bytes + 3) / 4 * 4, to = (bytes + 1) / 2 * 2;
    std::vector<unsigned char> packed(static_cast<std::size_t>(to) * nrows);
    for (int r = 0; r < nrows; ++r)
      std::memcpy(&packed[static_cast<std::size_t>(r) * to], &buffer[static_cast<std::size_t>(r) * from],
                  static_cast<std::size_t>(to));
    std::memcpy(buffer.data(), packed.data(), packed.size());
  }
  HBITMAP bitmap = win32::CreateBitmap(ncols, nrows, 1, 1, buffer.data());
  if (!bitmap) {
    ReportWin32Error(kUnit, __LINE__ - 2, "CreateBitmap", static_cast<int>(win32::GetLastError()));
    return;
  }
  CanvasSetTilePattern(bitmap);
  win32::DeleteObject(bitmap);
  d.tileMode = pattern < 0 ? 1 : 0;
}

void SETTILEFILLLCOLOR(std::int32_t* set_colour, std::int32_t* clear_colour) {
  TraceEntry("SETTILEFILLLCOLOR", kUnit, __LINE__);
  const COLORREF clear = ColorWordToDevice(clear_colour);
  const COLORREF set = ColorWordToDevice(set_colour);
  CanvasSetTileColors(clear, set);
}

void GRACONTEXTRESET() {
  TraceEntry("GRACONTEXTRESET", kUnit, __LINE__);
  DrawingState& d = drawing_state();
  d.tilePattern = d.tileRows = d.tileColumns = 0;
}

void SETBRUSHCOLOR(std::int32_t* colour) {
  TraceEntry("SETBRUSHCOLOR", kUnit, __LINE__);
  input_state().brushColour = ColorWordToDevice(colour);
}

void GETBWID(double& width, int& status) {
  TraceEntry("GETBWID", kUnit, __LINE__);
  input_state().brushWidth = static_cast<std::int16_t>(width);
  status = 0;
}

// ---- modes and synchronisation ----

void DRAGMODE(int& on) {
  TraceEntry("DRAGMODE", kUnit, __LINE__);
  XorDrawingFlag() = on;
}
void GETDRAGMODE(int& on) {
  TraceEntry("GETDRAGMODE", kUnit, __LINE__);
  on = XorDrawingFlag();
}
void PANMODE(int&) { TraceEntry("PANMODE", kUnit, __LINE__); }

void DRAWBATCHING(int& on) {
  TraceEntry("DRAWBATCHING", kUnit, __LINE__);
  if (on) {
    if (!IsDrawBatchActive()) CanvasBeginBatch();
  } else {
    CanvasEndBatch();
  }
}

void MAKECURRENT() {
  TraceEntry("MAKECURRENT", kUnit, __LINE__);
  PumpMessages();
  LineBufferFlush();
}

void GETDYNPAN(int& on) {
  TraceEntry("GETDYNPAN", kUnit, __LINE__);
  on = canvas_options().dynamicPanning;
}

int RASINI(int&) {
  TraceEntry("RASINI", kUnit, __LINE__);
  return 1;
}

// ---- routines called with plain values ----

void WINDOWWAIT(int enable) { CanvasEnableAll(enable); }

void setxorline(int mode, int width) {
  XorDrawingFlag() = mode ? 1 : 0;
  if (mode == 2) CanvasSetLineWidth(static_cast<std::int16_t>(width == 0 ? 1 : width));
}

int GetXKeyStroke(int& key, int& flag) {
  const std::int16_t k = TakeLastKey();
  if (k == 0) return 0;
  key = k + 48;
  flag = 0;
  return 1;
}

int rasdsp(const std::uint16_t* bits, int width, int height, const std::int16_t* colour, int x, int y, int) {
  COLORREF c = 0;
  ConvertColorWord(colour, c);
  CanvasDrawMonoBitmap(bits, width, height, x, y, c);
  return 1;
}

void SetCaptureMode(int on) { drawing_state().capture = on; }
void SetCaptureFeature(int on) { drawing_state().newFeature = on; }
void SetCaptureExtent(int width, int height) {
  drawing_state().extentWidth = width;
  drawing_state().extentHeight = height;
}

int SaveAreaUnderBox(const double* box, int* size) {
  int w = 0, h = 0;
  CanvasSaveRegion(box[0], box[1], box[2], box[3], w, h);
  size[0] = w, size[1] = h;
  return 1;
}

int RestoreAreaAtPoint(const double* point) {
  CanvasRestoreRegion(point[0], point[1]);
  return 1;
}

int PointToPixelsAndRoom(const double* point, int& x, int& y, int& right, int& below) {
  CanvasPointToPixels(point[0], point[1], x, y, right, below);
  return 1;
}

COLORREF CanvasBackgroundRGB() { return IsCanvasBlack() ? 0 : 0xFFFFFF; }

// ---- the drawing batch ----

Status BeginDrawBatch(HWND window, HPEN pen, int backing_store, win32::HBITMAP bitmap, HBRUSH brush) {
  Batch& b = batch();
  if (b.active) return 0;
  DrawBatchState s;
  s.window = window;
  s.backingStore = backing_store;
  s.bitmap = bitmap;
  s.xorAtStart = XorDrawingFlag();
  if (CheckedGetDC(window, s.windowDC) != 1 || !s.windowDC) return 0;
  SelectDisplayPalette(s.windowDC, s.windowPalette);
  if (pen) CheckedSelectPen(s.windowDC, pen, s.windowPen);
  if (brush) CheckedSelectBrush(s.windowDC, brush, s.windowBrush);
  if (s.xorAtStart == 1) SetRopNot(s.windowDC, s.rop);
  if (backing_store == 1) {
    if (CheckedCreateCompatibleDC(s.windowDC, s.memoryDC) == 1 && s.memoryDC) {
      SelectDisplayPalette(s.memoryDC, s.memoryPalette);
      if (pen) CheckedSelectPen(s.memoryDC, pen, s.memoryPen);
      if (brush) CheckedSelectBrush(s.memoryDC, brush, s.memoryBrush);
      if (s.xorAtStart == 1) SetRopNot(s.memoryDC, s.rop);
      if (bitmap) s.memoryBitmap = win32::SelectObject(s.memoryDC, bitmap);
    }
  }
  b.state = s;
  b.active = 1;
  return 1;
}

Status EndDrawBatch() {
  Batch& b = batch();
  if (!b.active) return 0;
  DrawBatchState& s = b.state;
  if (s.windowPen) CheckedRestorePen(s.windowDC, s.windowPen);
  if (s.windowBrush) CheckedRestoreBrush(s.windowDC, s.windowBrush);
  if (s.xorAtStart == 1) CheckedSetRop(s.windowDC, s.rop);
  if (s.backingStore == 1 && s.memoryDC) {
    if (s.memoryPen) CheckedRestorePen(s.memoryDC, s.memoryPen);
    if (s.memoryBrush) CheckedRestoreBrush(s.memoryDC, s.memoryBrush);
    if (s.xorAtStart == 1) CheckedSetRop(s.memoryDC, s.rop);
    if (s.memoryBitmap) win32::SelectObject(s.memoryDC, s.memoryBitmap);
    RestoreDisplayPalette(s.memoryDC, s.memoryPalette);
    CheckedDeleteDC(s.memoryDC);
  }
  RestoreDisplayPalette(s.windowDC, s.windowPalette);
  CheckedReleaseDC(s.window, s.windowDC);
  b = Batch{};
  return 1;
}

Status GetDrawBatch(DrawBatchState& state) {
  if (!batch().active) return 0;
  state = batch().state;
  return 1;
}

int IsDrawBatchActive() { return batch().active; }

}  // namespace wsys
