// The start and close of the window system, the display options, the two
// numberings of canvases, and the canvas-management entry points.
#include "driver/entry.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/colour.hpp"
#include "driver/entry_text.hpp"
#include "driver/input.hpp"
#include "driver/line.hpp"
#include "driver/placement.hpp"
#include "driver/pump.hpp"
#include "driver/rubber.hpp"
#include "vmbase/baseops.hpp"
#include "widgets/mdidlg.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {

constexpr const char* kUnit = "graphics/win32/driver/entry";

struct EntryState {
  int started = 0;  // between VMWININIT and a closing VMWINCLOSE
  int visible = 1;
  int embeddedColour = 1;
};
EntryState& entry_state() {
  static EntryState s;
  return s;
}

// 1 when the variable's value begins with `word`, in any case.
int begins_with(const char* name, const char* word) {
  const char* v = vm::QORA_getenv(name);
  if (!v) return 0;
  for (; *word; ++word, ++v)
    if (std::tolower(static_cast<unsigned char>(*v)) != *word) return 0;
  return 1;
}

int leading_number(const char* name, int fallback) {
  const char* v = vm::QORA_getenv(name);
  if (!v) return fallback;
  long n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*v)) && n < 100000000; ++v) n = n * 10 + (*v - '0');
  return static_cast<int>(n);
}

std::string program_name() {
  char name[1024] = {};
  vm::meswhoC(name, static_cast<int>(sizeof name));
  return name;
}

WindowPlacement placement_of(const int (&p)[7]) { return WindowPlacement{p[0], p[1], p[2], p[3], p[4], p[5], p[6]}; }

// The frame window of the canvas a window number names; null when none.
HWND frame_of(int winno) {
  HWND frame = nullptr;
  const int id = CanvasIdOfWindowNumber(winno);
  if (id < 0) return nullptr;
  GetCanvasFrameWindow(static_cast<std::int16_t>(id), frame);
  return frame;
}

void open_canvas(const char* title, int (&place)[7], int (&size)[3], int kind, int coord, int zoom, int show,
                 CanvasRedrawRoutine callback, int& winno, int& status) {
  WindowSize ws{size[0], size[1], size[2]};
  RECT rect{};
  PlaceWindowRect(placement_of(place), ws, rect);
  size[0] = ws.kind, size[1] = ws.width, size[2] = ws.height;
  std::int16_t id = -1;
  OpenCanvas(title, rect, kind, coord, zoom, id);
  if (id >= 0) {
    ShowCanvasWindow(id, show);
    if (callback) CanvasSetRedrawCallback(id, callback);
  }
  winno = id;
  // A canvas that got no id was not opened, which the status says.
  status = id >= 0 ? 0 : -1;
}

}  // namespace

// ---- numbering and classes ----

int WindowNumberOfCanvas(int id) { return id == GetMainCanvas() ? 9999 : id; }
int CanvasIdOfWindowNumber(int number) { return number == 9999 ? GetMainCanvas() : number; }

int ClassToCanvasKind(int canvas_class, int& kind) {
  switch (canvas_class) {
    case 1: kind = 0; return 1;
    case 2: kind = 1; return 1;
    case 9: kind = 9; return 1;
    default: kind = canvas_class; return 0;
  }
}
int CanvasKindToClass(int kind, int& canvas_class) {
  switch (kind) {
    case 0: canvas_class = 1; return 1;
    case 1: canvas_class = 2; return 1;
    case 9: canvas_class = 9; return 1;
    default: canvas_class = kind; return 0;
  }
}
int CoordModeToFlag(int setting, int& flag) {
  switch (setting) {
    case 1: flag = 0; return 1;
    case 2: flag = 1; return 1;
    default: flag = setting; return 0;
  }
}

// ---- options ----

int GetCanvasColorOption() {
  if (vm::bAm_I_ZUB()) return entry_state().embeddedColour;
  return begins_with("CANVASCOLOR", "white") ? 0 : 1;
}
int GetBackingStoreOption() { return begins_with("USEBACKINGSTORE", "off") ? 0 : 1; }
int GetDrawBufferOption() { return begins_with("VOKUSEDRAWBUFFER", "off") ? 0 : 1; }
int GetMaxBufPointsOption() { return leading_number("VOKMAXBUFPOINTS", 12000); }
int GetMaxBufArcsOption() { return leading_number("VOKMAXBUFARCS", 1500); }
int GetMdiAppOption() { return begins_with("VOKMDIAPP", "on"); }
int GetPenOption() { return begins_with("VMPEN", "off") ? 0 : 1; }
int GetDynamicPanOption() { return begins_with("VOKDYNAMICPAN", "on") && program_name() == "VOKEDIT" ? 1 : 0; }
COLORREF GetCrosshairColorOption() {
  const char* name = vm::QORA_getenv("CROSSHAIRCOLOR");
  if (!name) return 0xFFFFFF;
  std::int16_t fields[6] = {};
  auto& lookup = graphics_callbacks().clrfile_cmyk_by_name;
  // A name the colour file cannot give keeps the cross-hair white.
  if (!lookup || lookup(name, 0.0, fields) != 0) return 0xFFFFFF;
  std::int32_t word[3];
  std::memcpy(word, fields, sizeof word);
  return ColorWordToDevice(word);
}
int GetPanZoomOption() { return PanZoomOn(); }
int GetWindowStatsOption() { return WindowStatsOn(); }
void SetEmbeddedCanvasColor(int colour) { entry_state().embeddedColour = colour; }
int GetVisibleDisplay() { return entry_state().visible; }

// ---- start-up and close ----

void VMWININIT(int& kind, int& status) {
  TraceEntry("VMWININIT", kUnit, __LINE__);
  CanvasOptions& o = canvas_options();
  o.blackBackground = GetCanvasColorOption();
  o.backingStore = GetBackingStoreOption();
  o.drawBuffer = GetDrawBufferOption();
  o.bufferPoints = GetMaxBufPointsOption();
  o.bufferPolylines = GetMaxBufArcsOption();
  o.mdiApplication = GetMdiAppOption();
  o.geometricPens = GetPenOption();
  o.dynamicPanning = GetDynamicPanOption();
  o.crosshairColour = GetCrosshairColorOption();
  CreateMdiFrame();
  status = 0;
  entry_state().started = 1;
  if (vm::bAm_I_ZUB() || kind == 0) return;
  if (GetMainCanvas() >= 0) return;
  int cls = 1, zoom = 0, setting = 0;
  cb_cangzm(cls, zoom);
  cb_cangui(cls, setting);
  int canvas_kind = 0, coord = 0;
  ClassToCanvasKind(1, canvas_kind);
  CoordModeToFlag(setting, coord);
  int size[3] = {1, 0, 0}, count = 0, place[7] = {-99999, 0, 0, 0, 0, 0, 0};
  cb_dvisiz(size, count);
  cb_dvipos(place);
  if (size[1] <= 0 || size[2] <= 0) {
    WindowSize ws{size[0], size[1], size[2]};
    if (DefaultWindowRect(kind, ws) == 1) size[0] = ws.kind, size[1] = ws.width, size[2] = ws.height;
  }
  if (place[0] == -99999) place[0] = place[1] = place[2] = 0;
  WindowSize ws{size[0], size[1], size[2]};
  RECT rect{};
  PlaceWindowRect(placement_of(place), ws, rect);
  const std::string title = program_name();
  ResetCanvasIds();
  std::int16_t id = -1;
  OpenCanvas(title.c_str(), rect, canvas_kind, coord, zoom, id);
  if (id < 0) return;
  ShowCanvasWindow(id, entry_state().visible);
  RaiseCanvasWindow(id);
  ProtectMainCanvasWindow(id);
  SetMainCanvas(id);
  CanvasSelect(id);
}

void VMWINCLOSE(int& flag) {
  TraceEntry("VMWINCLOSE", kUnit, __LINE__);
  if (!flag) return;
  SetMainCanvas(-1);
  CloseAllCanvasWindows();
  entry_state().started = 0;
}

int WindowSystemStarted() { return entry_state().started; }

void VMWINSTATS(int&, int&) { TraceEntry("VMWINSTATS", kUnit, __LINE__); }
void set_visible_display(int& show) {
  TraceEntry("set_visible_display", kUnit, __LINE__);
  entry_state().visible = show;
}
void SETALWAYSONTOP(int& flag) {
  TraceEntry("SETALWAYSONTOP", kUnit, __LINE__);
  SetNextCanvasOnTop(flag);
}

// ---- opening and closing ----

void CREATECANVAS(char* title, int title_length, int& reserved, int (&place)[7], int (&size)[3], int& canvas_class,
                  int& mode, CanvasRedrawRoutine callback, int& winno, int& status) {
  TraceEntry("CREATECANVAS", kUnit, __LINE__);
  int kind = 0;
  ClassToCanvasKind(canvas_class, kind);
  if (kind == 9) {
    CREATEPIXMAP(title, title_length, reserved, place, size, canvas_class, mode, callback, winno, status);
    return;
  }
  EntryText text(title, title_length);
  int coord = 0, zoom = 0;
  CoordModeToFlag(mode, coord);
  cb_cangzm(canvas_class, zoom);
  open_canvas(text.c_str(), place, size, kind, coord, zoom, entry_state().visible, callback, winno, status);
}

void CREATEPIXMAP(char* title, int title_length, int&, int (&place)[7], int (&size)[3], int& canvas_class, int& mode,
                  CanvasRedrawRoutine callback, int& winno, int& status) {
  TraceEntry("CREATEPIXMAP", kUnit, __LINE__);
  EntryText text(title, title_length);
  int kind = 0, coord = 0;
  ClassToCanvasKind(canvas_class, kind);
  CoordModeToFlag(mode, coord);
  open_canvas(nullptr, place, size, kind, coord, 0, 0, callback, winno, status);
}

void DISABLEZOOM(int& canvas_class, int& flag) {
  TraceEntry("DISABLEZOOM", kUnit, __LINE__);
  int kind = 0;
  ClassToCanvasKind(canvas_class, kind);
  EnablePanZoomPopupByClass(kind, flag);
}

void ZOOMMENU(int& canvas_class, int& flag) {
  TraceEntry("ZOOMMENU", kUnit, __LINE__);
  int kind = 0;
  ClassToCanvasKind(canvas_class, kind);
  SetPanZoomMenuByClass(kind, flag ? 1 : 0);
}

void DESTROYCANVAS(int& winno, int& status) {
  TraceEntry("DESTROYCANVAS", kUnit, __LINE__);
  const int id = CanvasIdOfWindowNumber(winno);
  if (id >= 0 && id == GetMainCanvas()) {
    status = -1;
    return;
  }
  HWND frame = nullptr;
  if (id < 0 || GetCanvasFrameWindow(static_cast<std::int16_t>(id), frame) != 1 || !frame) {
    status = -2;
    return;
  }
  status = CloseCanvasWindow(frame) == 1 ? 0 : -3;
}

void SELECTCANVAS(int& winno, int& status) {
  TraceEntry("SELECTCANVAS", kUnit, __LINE__);
  const int id = CanvasIdOfWindowNumber(winno);
  if (id >= 0) CanvasSelect(static_cast<std::int16_t>(id));
  status = 0;
}

void SETCALLBACK(int& winno, int&, CanvasRedrawRoutine callback, int& status) {
  TraceEntry("SETCALLBACK", kUnit, __LINE__);
  const int id = CanvasIdOfWindowNumber(winno);
  if (id >= 0 && callback) CanvasSetRedrawCallback(static_cast<std::int16_t>(id), callback);
  status = 0;
}

void REDRAWCANVAS(int& winno) {
  TraceEntry("REDRAWCANVAS", kUnit, __LINE__);
  const int id = CanvasIdOfWindowNumber(winno);
  if (id >= 0) CanvasRedraw(static_cast<std::int16_t>(id));
}

namespace {
void set_height(int winno, float height) {
  const int id = CanvasIdOfWindowNumber(winno);
  if (id < 0) return;
  std::int16_t pixels = 0;
  if (CanvasHeightToPixels(static_cast<std::int16_t>(id), height, pixels) != 1) return;
  CanvasSetWindowHeight(static_cast<std::int16_t>(id), pixels);
  CanvasSelect(static_cast<std::int16_t>(id));
}
}  // namespace

void SETWINDOWHEIGHT(int& winno, float& height) {
  TraceEntry("SETWINDOWHEIGHT", kUnit, __LINE__);
  set_height(winno, height);
}
void SETCANVASHEIGHT(int& winno, float& height) {
  TraceEntry("SETCANVASHEIGHT", kUnit, __LINE__);
  set_height(winno, height);
}

void WINDOWUNITS(int& canvas_class, int& mode) {
  TraceEntry("WINDOWUNITS", kUnit, __LINE__);
  int flag = 0, kind = 0;
  CoordModeToFlag(mode, flag);
  ClassToCanvasKind(canvas_class, kind);
  CanvasSetClassMode(flag, kind);
}

// ---- questions ----

void GETWINLABEL(int& winno, char* label, int label_length) {
  TraceEntry("GETWINLABEL", kUnit, __LINE__);
  EntryText text(label, label_length);
  HWND frame = frame_of(winno);
  if (frame && label_length > 0) win32::GetWindowText(frame, text.c_str(), label_length);
}

void GETFRAME4LABEL(char* label, int label_length, int&, int& winno) {
  TraceEntry("GETFRAME4LABEL", kUnit, __LINE__);
  EntryText text(label, label_length);
  winno = -1;
  std::int16_t id = -1;
  if (CanvasFindByTitle(text.c_str(), id) == 1 && id >= 0) winno = WindowNumberOfCanvas(id);
}

void GETXWINID(int& winno, char* out, int out_length) {
  TraceEntry("GETXWINID", kUnit, __LINE__);
  EntryText text(out, out_length);
  HWND area = nullptr;
  const int id = CanvasIdOfWindowNumber(winno);
  if (id >= 0) CanvasGetWindow(static_cast<std::int16_t>(id), area);
  std::snprintf(text.c_str(), static_cast<std::size_t>(text.room()), "0x%x",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(area)));
}

void GETWINSIZE(int& winno, int& width, int& height) {
  TraceEntry("GETWINSIZE", kUnit, __LINE__);
  HWND frame = frame_of(winno);
  RECT rc{};
  if (!frame || CheckedGetWindowRect(frame, rc) != 1) return;
  width = rc.right - rc.left;
  height = rc.bottom - rc.top;
}

void GETWINPOS(int& winno, int& x, int& y) {
  TraceEntry("GETWINPOS", kUnit, __LINE__);
  HWND frame = frame_of(winno);
  RECT rc{};
  if (!frame || CheckedGetWindowRect(frame, rc) != 1) return;
  x = rc.left;
  y = rc.top;
}

void GETTITLEBAR(int& height) {
  TraceEntry("GETTITLEBAR", kUnit, __LINE__);
  height = win32::GetSystemMetrics(win32::SM_CYCAPTION);
}
void GETBORDERWIDTH(int& width) {
  TraceEntry("GETBORDERWIDTH", kUnit, __LINE__);
  width = win32::GetSystemMetrics(win32::SM_CXDLGFRAME);
}
void SCRSIZ(int& width, int& height) {
  TraceEntry("SCRSIZ", kUnit, __LINE__);
  width = win32::GetSystemMetrics(win32::SM_CXSCREEN);
  height = win32::GetSystemMetrics(win32::SM_CYSCREEN);
}

void GETGFAC(float& gfac) {
  TraceEntry("GETGFAC", kUnit, __LINE__);
  float scale = 0;
  if (CanvasGetScale(scale) == 1) gfac = scale;
}

void GETZRAST(int& winno, float& zoom) {
  TraceEntry("GETZRAST", kUnit, __LINE__);
  HWND area = nullptr;
  const int id = CanvasIdOfWindowNumber(winno);
  if (id < 0 || CanvasGetWindow(static_cast<std::int16_t>(id), area) != 1 || !area) return;
  RECT rc{};
  win32::GetClientRect(area, &rc);
  zoom = static_cast<float>(rc.right < rc.bottom ? rc.right : rc.bottom);
}

void GEVTHN(int& winno) {
  TraceEntry("GEVTHN", kUnit, __LINE__);
  std::int16_t id = 0;
  winno = CanvasGetCurrentId(id) == 1 ? id : 0;
}

// ---- positions, rubber bands and picks ----

Status StartRubberBand(std::int16_t kinds) {
  RubberBandArm(kinds, 0);
  double x = 0, y = 0;
  RubberBandLastAnchor(x, y);
  CanvasPositionCursor(GetMainCanvas(), x, y, 1);
  return 1;
}

std::int16_t WindowCursorId(int shape) {
  static constexpr std::int16_t kIds[] = {1, 5, 2, 6, 7, 13, 3, 4};
  return shape >= 1 && shape <= 8 ? kIds[shape - 1] : 0;
}

void STARTPOSITION(double& x, double& y) {
  TraceEntry("STARTPOSITION", kUnit, __LINE__);
  PumpMessages();
  SetCanvasCursorId(1);
  StartRubberBand(kBandCrosshair);
  CanvasPositionCursor(GetMainCanvas(), x, y, 0);
}

void UPDATEPOSITION(double& x, double& y) {
  TraceEntry("UPDATEPOSITION", kUnit, __LINE__);
  PumpMessages();
  CanvasPositionCursor(GetMainCanvas(), x, y, 0);
}

void ENDPOSITION() {
  TraceEntry("ENDPOSITION", kUnit, __LINE__);
  RubberBandCancel(kBandAll);
  SetCanvasCursorId(0);
  double x = 0, y = 0;
  RubberBandLastUpdate(x, y);
  CanvasPositionCursor(GetMainCanvas(), x, y, 1);
}

void CURSORCIRCLE(int& mode, double& radius) {
  TraceEntry("CURSORCIRCLE", kUnit, __LINE__);
  if (mode == 1) RubberBandArm(kBandFixedCircle, radius);
  else RubberBandCancel(kBandFixedCircle);
}

void WINDOWBEGIN(double& x, double& y) {
  TraceEntry("WINDOWBEGIN", kUnit, __LINE__);
  CanvasPositionCursor(GetMainCanvas(), x, y, 1);
}
void WINDOWDONE() {
  TraceEntry("WINDOWDONE", kUnit, __LINE__);
  RubberBandCancel(kBandAll);
}
void WINDOWCIRCLE() {
  TraceEntry("WINDOWCIRCLE", kUnit, __LINE__);
  StartRubberBand(kBandCircle);
}
void WINDOWBOXES() {
  TraceEntry("WINDOWBOXES", kUnit, __LINE__);
  StartRubberBand(kBandBox);
}
void WINDOWLINES() {
  TraceEntry("WINDOWLINES", kUnit, __LINE__);
  StartRubberBand(kBandLine);
}

namespace {
void arm_two_points(std::int16_t kind, double x1, double y1, double x2, double y2) {
  RubberBandArm(kind, 0);
  CanvasPositionCursor(GetMainCanvas(), x1, y1, 1);
  CanvasPositionCursor(GetMainCanvas(), x2, y2, 1);
}
}  // namespace

void WINDOWPOLY(double& x1, double& y1, double& x2, double& y2) {
  TraceEntry("WINDOWPOLY", kUnit, __LINE__);
  arm_two_points(kBandPolygon, x1, y1, x2, y2);
}
void WINDOWPARA(double& x1, double& y1, double& x2, double& y2) {
  TraceEntry("WINDOWPARA", kUnit, __LINE__);
  arm_two_points(kBandParallel, x1, y1, x2, y2);
}
void WINDOWRATIO(double& x, double& y, double& ratio) {
  TraceEntry("WINDOWRATIO", kUnit, __LINE__);
  RubberBandArm(kBandRatioBox, ratio);
  CanvasPositionCursor(GetMainCanvas(), x, y, 1);
}
void WINDOWLINE(double& x1, double& y1, double& x2, double& y2) {
  TraceEntry("WINDOWLINE", kUnit, __LINE__);
  CanvasXorLine(x1, y1, x2, y2);
}
void WINDOWCURSOR(int& shape) {
  TraceEntry("WINDOWCURSOR", kUnit, __LINE__);
  SetCanvasCursorId(WindowCursorId(shape));
  CanvasEraseXorLinesAll();
}

void SETSYMBOLBOX(int& flag, int& winno, float& x1, float& y1, float& x2, float& y2) {
  TraceEntry("SETSYMBOLBOX", kUnit, __LINE__);
  CanvasXorBox(static_cast<std::int16_t>(winno), flag > 0 ? 1 : 0, x1, y1, x2, y2);
}

void GETPICKLOCATION(int& button, float& x, float& y, int& winno) {
  TraceEntry("GETPICKLOCATION", kUnit, __LINE__);
  const int tracking = TrackModeFlag();
  LineBufferFlush();
  SetCanvasCursorId(1);
  if (!tracking) StartRubberBand(kBandCrosshair);
  std::int16_t canvas = 0, b = 0, px = 0, py = 0;
  DriverMessageLoop(canvas, b, px, py);
  SetCanvasCursorId(0);
  RubberBandCancel(kBandAll);
  winno = WindowNumberOfCanvas(canvas);
  x = px;
  y = py;
  button = b;
}

void FLUSHPOINTSBUFFER() {
  TraceEntry("FLUSHPOINTSBUFFER", kUnit, __LINE__);
  DiscardMouseMessages();
}
void DISPLAYSYNC() {
  TraceEntry("DISPLAYSYNC", kUnit, __LINE__);
  PumpMessages();
}

void SCROLLFIRSTDRAW(int& winno) {
  TraceEntry("SCROLLFIRSTDRAW", kUnit, __LINE__);
  HWND area = nullptr;
  if (CanvasGetWindow(static_cast<std::int16_t>(winno), area) != 1 || !area) return;
  double x = 0, y = 0;
  if (CanvasPixelsToInput(area, 0, 0, x, y) != 1) return;
  cb_sywdrp(x, y, winno);
}

// ---- input modes ----

void TRACKVE(int& on) {
  TraceEntry("TRACKVE", kUnit, __LINE__);
  TrackModeFlag() = on == 1 ? 1 : 0;
}
void DRAGVE() {
  TraceEntry("DRAGVE", kUnit, __LINE__);
  if (input_state().dragMode) return;
  SetDragMode(1);
  SetCanvasCursorId(3);
}
void PANVE() {
  TraceEntry("PANVE", kUnit, __LINE__);
  if (input_state().panMode) return;
  SetPanMode(1);
  SetCanvasCursorId(16);
}
void SETBRUSH() {
  TraceEntry("SETBRUSH", kUnit, __LINE__);
  if (input_state().brushMode) return;
  SetBrushMode(1);
  SetCanvasCursorId(1);
}

void DOBRUSH(int& maximum, int& count, double* xs, double* ys, int& button) {
  TraceEntry("DOBRUSH", kUnit, __LINE__);
  if (!input_state().brushMode) return;
  SetBrushBuffer(static_cast<std::int16_t>(maximum), &count, xs, ys);
  count = 0;
  std::int16_t canvas = 0, b = 0, px = 0, py = 0;
  DriverMessageLoop(canvas, b, px, py);
  button = b;
  SetCanvasCursorId(0);
}

void EntryResetForTest() {
  entry_state() = EntryState{};
  drawing_state() = DrawingState{};
  EndDrawBatch();
}

}  // namespace wsys
