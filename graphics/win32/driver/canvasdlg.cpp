#include "driver/canvasdlg.hpp"

#include <type_traits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>
#include <unordered_set>

#include "driver/callbacks.hpp"
#include "driver/bmscroll.hpp"
#include "driver/canvas.hpp"
#include "driver/colour.hpp"
#include "driver/entry.hpp"
#include "driver/input.hpp"
#include "driver/line.hpp"
#include "driver/pump.hpp"
#include "driver/rubber.hpp"
#include "driver/statline2.hpp"
#include "vmbase/baseops.hpp"
#include "widgets/mdidlg.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/driver/canvasdlg";
constexpr const char* kDialogClass = "CanvasDialogClass";
constexpr const char* kAreaClass = "CanvasClass";
constexpr int kPanZoomMenu = 0x66;
constexpr UINT kOnTopCommand = 9999;
constexpr int kQuitCommand = 1012;

struct MenuItem {
  UINT id;
  const char* text;
};
constexpr MenuItem kPanZoomItems[] = {
    {1001, "&Create\tCtrl+w"},         {1002, "&Pan\tCtrl+a"},
    {1003, "Zoom &In\tCtrl+v"},        {1004, "Zoom &out\tCtrl+x"},
    {1005, "Zoom I&n Center\tCtrl+i"}, {1006, "Zoom O&ut Center\tCtrl+o"},
    {1007, "&Extent\tCtrl+e"},         {1008, "&Get Extent\tCtrl+g"},
    {1009, "&Fullview\tCtrl+f"},       {1010, "&Scale 1:1\tCtrl+t"},
    {1011, "&Redisplay\tCtrl+r"},      {1012, "&Quit\tCtrl+d"},
};

struct ModuleState {
  std::int16_t counter = -1;
  int nextOnTop = 0;
  HWND active = nullptr;
  int inSizeMove = 0;
  std::int16_t cursorId = 0;
  std::int16_t mainCanvas = -1;
};
ModuleState& module_state() {
  static ModuleState s;
  return s;
}

int last_error() { return static_cast<int>(win32::GetLastError()); }

template <class Match>
Status find(Match match, CanvasWindowRecord*& out) {
  if (KeyedListFirst(kCanvasWindowList) != 1) return 0;
  while (void* p = KeyedListCurrent(kCanvasWindowList)) {
    auto* r = static_cast<CanvasWindowRecord*>(p);
    if (match(*r)) {
      if (r->marker != kCanvasWindowMarker) return kCanvasWindowMarker;
      out = r;
      return 1;
    }
    if (KeyedListStep(kCanvasWindowList, 0) == 2) break;
  }
  return 0;
}

template <class Fn>
void for_each_window(Fn fn) {
  std::vector<CanvasWindowRecord*> all;
  if (KeyedListFirst(kCanvasWindowList) == 1) {
    while (void* p = KeyedListCurrent(kCanvasWindowList)) {
      auto* r = static_cast<CanvasWindowRecord*>(p);
      if (r->marker == kCanvasWindowMarker) all.push_back(r);
      if (KeyedListStep(kCanvasWindowList, 0) == 2) break;
    }
  }
  for (CanvasWindowRecord* r : all) fn(*r);
}

LRESULT default_processing(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (GetMdiClient()) return win32::DefMDIChildProc(window, message, wparam, lparam);
  return win32::DefWindowProc(window, message, wparam, lparam);
}

std::int16_t status_line_height(HWND frame) {
  std::int16_t h = 0;
  DrawingStatusLineHeight(frame, h);
  return h;
}

HBRUSH background_brush() {
  return static_cast<HBRUSH>(win32::GetStockObject(IsCanvasBlack() ? win32::BLACK_BRUSH : win32::WHITE_BRUSH));
}

Status register_class(const char* name, UINT style, win32::HICON icon, const char* menu, int report_line) {
  win32::HINSTANCE module = win32::GetModuleHandle(nullptr);
  win32::WNDCLASSA known{};
  if (win32::GetClassInfo(module, name, &known)) return 1;
  win32::WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = CanvasWndProc;
  wc.hInstance = module;
  wc.hIcon = icon;
  wc.hCursor = win32::LoadCursor(nullptr, win32::IDC_ARROW);
  wc.hbrBackground = background_brush();
  wc.lpszMenuName = menu;
  wc.lpszClassName = name;
  if (!win32::RegisterClass(&wc)) ReportWin32Error(kUnit, report_line, "RegisterClass", last_error());
  return 1;
}

void set_on_top_item(HWND frame, int on) {
  win32::CheckMenuItem(win32::GetSystemMenu(frame, FALSE), kOnTopCommand,
                       win32::MF_BYCOMMAND | (on ? win32::MF_CHECKED : win32::MF_UNCHECKED));
  SetWindowTopmost(frame, on);
}
}  // namespace

namespace {
int option_on(const char* name) {
  const char* v = vm::QORA_getenv(name);
  // the leading word in any case: OFF and Offline are off too
  return v && strncasecmp(v, "off", 3) == 0 ? 0 : 1;
}
}  // namespace

int WindowStatsOn() { return option_on("VOKWINDOWSTATS"); }
int PanZoomOn() { return option_on("VOKPANZOOM"); }

MeasureState& measure_state() {
  static MeasureState m;
  return m;
}

std::int16_t GetMainCanvas() { return module_state().mainCanvas; }
void SetMainCanvas(std::int16_t id) {
  module_state().mainCanvas = id;
  SetMainCanvasId(id);
}

// ---- registry ----

Status ResetCanvasIds() {
  module_state().counter = -1;
  return 1;
}

std::int16_t NextCanvasId() {
  ModuleState& s = module_state();
  std::unordered_set<int> held;
  for_each_window([&](const CanvasWindowRecord& r) { held.insert(r.id); });
  // The scroll canvases of bitmap-scroll controls hold ids of their own.
  for (int id : BmScrollCanvasIds()) held.insert(id);
  for (int tries = 0; tries < 99; ++tries) {
    s.counter = static_cast<std::int16_t>(s.counter + 1 > 98 ? 0 : s.counter + 1);
    if (!held.count(s.counter)) return s.counter;
  }
  return -1;
}

Status SetNextCanvasOnTop(int flag) {
  module_state().nextOnTop = flag;
  return 1;
}

Status RegisterCanvasWindow(HWND frame, HWND area, std::int32_t classCode, std::int16_t& id) {
  if (KeyedListFirst(kCanvasWindowList) != 1) {
    if (const Status st = KeyedList(kCanvasWindowList); st != 1) return st;
  }
  const std::int16_t next = NextCanvasId();
  if (next < 0) {
    id = -1;
    return 0;
  }
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(CanvasWindowRecord)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<CanvasWindowRecord>, "a record in a memory block is never destroyed");
  auto* r = new (block) CanvasWindowRecord();
  r->frame = frame;
  r->area = area;
  r->classCode = classCode;
  r->id = next;
  if (const Status st = KeyedListAdd(kCanvasWindowList, 0, r); st != 1) {
    MemFree(r);
    return st;
  }
  id = next;
  return 1;
}

Status FindCanvasWindowByFrame(HWND frame, CanvasWindowRecord*& record) {
  return find([frame](const CanvasWindowRecord& r) { return r.frame == frame; }, record);
}

Status FindCanvasWindowById(std::int16_t id, CanvasWindowRecord*& record) {
  return find([id](const CanvasWindowRecord& r) { return r.id == id; }, record);
}

Status FreeCanvasWindowRecord(CanvasWindowRecord* record) {
  if (!record) return 0;
  if (record->marker != kCanvasWindowMarker) return kCanvasWindowMarker;
  if (KeyedListFirst(kCanvasWindowList) != 1) return 0;
  while (void* p = KeyedListCurrent(kCanvasWindowList)) {
    if (p == record) {
      KeyedListDeleteCurrent(kCanvasWindowList);
      record->marker = 0;
      MemFree(record);
      return 1;
    }
    if (KeyedListStep(kCanvasWindowList, 0) == 2) break;
  }
  return 0;
}

// ---- windows ----

Status RegisterCanvasDialogClass() {
  char program[1024] = {};
  vm::meswhoC(program, sizeof program);
  const int icon_id = std::strcmp(program, "VOKEDIT") == 0 ? 0x67 : 0x66;
  return register_class(kDialogClass, 0, win32::LoadIcon(ResourceModule(), win32::MAKEINTRESOURCE(icon_id)), "MainMenu",
                        596);
}

Status RegisterCanvasClass() {
  return register_class(kAreaClass, win32::CS_GLOBALCLASS | win32::CS_DBLCLKS | win32::CS_HREDRAW | win32::CS_VREDRAW,
                        nullptr, nullptr, 1434);
}

Status CreateCanvasWindow(HWND parent, const RECT& rect, HWND& frame, HWND& area) {
  if (const Status st = RegisterCanvasDialogClass(); st != 1) return st;
  HMENU menu = win32::LoadMenu(ResourceModule(), win32::MAKEINTRESOURCE(kPanZoomMenu));
  std::uint32_t style = win32::WS_OVERLAPPEDWINDOW;
  if (HWND client = GetMdiClient()) {
    style |= win32::WS_CHILD;
    frame = win32::CreateMDIWindow(kDialogClass, "Vok", style, rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top, client, win32::GetModuleHandle(nullptr), 0);
    if (!frame) ReportWin32Error(kUnit, __LINE__ - 2, "CreateMDIWindow", last_error());
    if (menu) win32::DestroyMenu(menu);
  } else {
    frame = CheckedCreateWindow(kDialogClass, "Vok", style, rect, parent, menu);
  }
  if (!frame) return 0;
  BuildPanZoomMenu(frame);
  if (WindowStatsOn()) DrawingStatusLineCreate(frame, 2, "Courier New", 10, "");
  const std::int16_t line = status_line_height(frame);
  if (const Status st = RegisterCanvasClass(); st != 1) return st;
  RECT client{};
  CheckedGetClientRect(frame, client);
  client.bottom -= line;
  area = CheckedCreateWindow(kAreaClass, "", win32::WS_CHILD | win32::WS_VISIBLE, client, frame,
                             reinterpret_cast<HMENU>(std::intptr_t{1}));
  if (!area) return 0;
  return 1;
}

Status OpenCanvas(const char* title, const RECT& rect, std::int32_t classCode, std::int32_t coordMode, int panZoom,
                  std::int16_t& id) {
  HWND frame = nullptr, area = nullptr;
  id = -1;
  if (const Status st = CreateCanvasWindow(nullptr, rect, frame, area); st != 1) {
    if (frame) win32::DestroyWindow(frame);
    return st;
  }
  std::int16_t new_id = -1;
  if (const Status st = RegisterCanvasWindow(frame, area, classCode, new_id); st != 1) {
    // no id left: the window is not opened
    DrawingStatusLineClose(frame);
    win32::DestroyWindow(frame);
    return st == 1 ? 0 : st;
  }
  if (title && *title) {
    CheckedSetWindowText(frame, title);
  } else {
    char made[30];
    std::snprintf(made, sizeof made, "View %d", new_id);
    CheckedSetWindowText(frame, made);
  }
  SetPanZoomMenuState(frame, panZoom);
  CanvasOpen(area, new_id, classCode, coordMode);
  if (WindowStatsOn()) CanvasSetReadoutCallback(area, ShowMeasure);
  CanvasSetMotionCallback(area, MeasureAnchorCallback);
  CanvasSetCursorCallback(area, CanvasCursorCallback);
  ActivateCanvasWindow(frame);
  HMENU system = win32::GetSystemMenu(frame, FALSE);
  win32::AppendMenu(system, win32::MF_SEPARATOR, 0, nullptr);
  win32::AppendMenu(system, win32::MF_STRING, kOnTopCommand, "Always On &Top");
  if (module_state().nextOnTop) {
    set_on_top_item(frame, 1);
    module_state().nextOnTop = 0;
  }
  id = new_id;
  return 1;
}

Status BuildPanZoomMenu(HWND frame) {
  if (GetMdiClient()) return 1;
  HMENU popup = win32::CreatePopupMenu();
  HMENU bar = win32::CreateMenu();
  if (!popup || !bar) return 0;
  char text[1024];
  for (const MenuItem& item : kPanZoomItems) {
    std::snprintf(text, sizeof text, "%s", vm::i18nsubC("3", item.text));
    win32::AppendMenu(popup, win32::MF_STRING, item.id, text);
  }
  win32::AppendMenu(bar, win32::MF_POPUP, reinterpret_cast<win32::UINT_PTR>(popup), vm::i18nsubC("3", "&Pan/Zoom"));
  HMENU previous = win32::GetMenu(frame);
  CheckedSetMenu(frame, nullptr);
  CheckedSetMenu(frame, bar);
  if (previous) CheckedDestroyMenu(previous);
  win32::DrawMenuBar(frame);
  return 1;
}

Status SetPanZoomMenuState(HWND frame, int enable) {
  HMENU menu = win32::GetMenu(frame);
  if (PanZoomOn()) {
    if (!menu) return 1;
    for (const MenuItem& item : kPanZoomItems)
      win32::EnableMenuItem(menu, item.id, win32::MF_BYCOMMAND | (enable == 1 ? win32::MF_ENABLED : win32::MF_GRAYED));
    for (UINT always : {1001u, 1008u, 1012u})
      win32::EnableMenuItem(menu, always, win32::MF_BYCOMMAND | win32::MF_ENABLED);
  } else if (menu) {
    CheckedSetMenu(frame, nullptr);
  }
  win32::DrawMenuBar(frame);
  return 1;
}

Status SetPanZoomMenuByClass(std::int32_t classCode, int enable) {
  for_each_window([&](const CanvasWindowRecord& r) {
    if (r.classCode == classCode) SetPanZoomMenuState(r.frame, enable);
  });
  return 1;
}

Status EnablePanZoomPopupByClass(std::int32_t classCode, int enable) {
  for_each_window([&](const CanvasWindowRecord& r) {
    if (r.classCode != classCode) return;
    if (HMENU menu = win32::GetMenu(r.frame))
      win32::EnableMenuItem(menu, 0, win32::MF_BYPOSITION | (enable ? win32::MF_ENABLED : win32::MF_GRAYED));
    win32::DrawMenuBar(r.frame);
  });
  return 1;
}

Status LayoutCanvasWindow(HWND frame) {
  LineBufferDiscard();
  DrawingStatusLinePlace(frame);
  CanvasWindowRecord* r = nullptr;
  if (FindCanvasWindowByFrame(frame, r) != 1) return 0;
  RECT client{};
  if (CheckedGetClientRect(frame, client) != 1) return 0;
  client.bottom -= status_line_height(frame);
  return CheckedMoveWindow(r->area, client);
}

Status ActivateCanvasWindow(HWND frame) {
  CanvasWindowRecord* r = nullptr;
  if (const Status st = FindCanvasWindowByFrame(frame, r); st != 1) return st;
  CanvasOnSetFocus(r->area);
  module_state().active = frame;
  return 1;
}

Status DeactivateCanvasWindow(HWND frame) {
  CanvasWindowRecord* r = nullptr;
  if (const Status st = FindCanvasWindowByFrame(frame, r); st != 1) return st;
  CanvasOnKillFocus(r->area);
  module_state().active = nullptr;
  return 1;
}

HWND GetActiveCanvasWindow() { return module_state().active; }

InteractionSave BeginMenuInteraction(const CanvasWindowRecord& r) {
  InteractionSave s;
  EnablePanZoomPopupByClass(r.classCode, 0);
  s.cursor = GetCanvasCursorId();
  RubberBandQuery(r.id, s.bands, s.size);
  s.drag = input_state().dragMode;
  s.pan = input_state().panMode;
  s.brush = input_state().brushMode;
  RubberBandLastAnchor(s.anchorX, s.anchorY);
  input_state().dragMode = input_state().panMode = input_state().brushMode = 0;
  RubberBandSuspend(kBandAll);
  return s;
}

void EndMenuInteraction(const CanvasWindowRecord& r, const InteractionSave& s) {
  RubberBandSuspend(kBandAll);
  SetCanvasCursorId(s.cursor);
  if (s.bands) RubberBandArm(s.bands, s.size);
  input_state().dragMode = s.drag;
  input_state().panMode = s.pan;
  input_state().brushMode = s.brush;
  EnablePanZoomPopupByClass(r.classCode, 1);
  CanvasPositionCursor(r.id, s.anchorX, s.anchorY, 0);
  CanvasResendMouse(r.area);
  TakeLastKey();
  RubberBandReproject();
}

void WaitForCanvasPick(int& canvas, int& code, double& x, double& y) {
  std::int16_t id = 0, button = 0, px = 0, py = 0;
  DriverMessageLoop(id, button, px, py);
  RubberBandLastAnchor(x, y);
  canvas = WindowNumberOfCanvas(id);
  code = button;
}

namespace {

// Cross-hair for P1 and, with `box`, a box band from P1 for P2; 0 when the
// pick is cancelled (code 9) or the window went meanwhile.
int pick_points(HWND frame, int box, double& x1, double& y1, double& x2, double& y2) {
  CanvasWindowRecord* r = nullptr;
  if (FindCanvasWindowByFrame(frame, r) != 1) return 0;
  const HWND area = r->area;
  const std::int16_t id = r->id;
  RubberBandArm(kBandCrosshair, 0);
  CanvasResendMouse(area);
  int canvas = 0, first = 0, second = 0;
  WaitForCanvasPick(canvas, first, x1, y1);
  RubberBandSuspend(kBandCrosshair);
  if (first == 9) return 0;
  if (!box) return 1;
  RubberBandArm(kBandBox, 0);
  CanvasResendMouse(area);
  CanvasPositionCursor(id, x1, y1, 1);
  WaitForCanvasPick(canvas, second, x2, y2);
  RubberBandSuspend(kBandBox);
  return second == 9 ? 0 : 1;
}

// The graphics code's class of a canvas window's class code.
int class_of(std::int32_t code) {
  int canvas_class = 0;
  CanvasKindToClass(code, canvas_class);
  return canvas_class;
}

}  // namespace

Status HandleCanvasCommand(HWND frame, WPARAM command) {
  const UINT id = win32::LOWORD(command);
  if (id < 1001 || id > 1012) return 0;
  CanvasWindowRecord* r = nullptr;
  if (FindCanvasWindowByFrame(frame, r) != 1) return 1;
  const CanvasWindowRecord rec = *r;
  int canvas = rec.id;
  int number = WindowNumberOfCanvas(rec.id);
  // Commands that take points: cursor and whether a box follows.
  struct Interactive {
    UINT id;
    std::int16_t cursor;
    int box;
  };
  static constexpr Interactive kPoints[] = {{1001, 2, 1}, {1002, 5, 0},  {1003, 6, 0},
                                            {1004, 7, 0}, {1007, 10, 1}, {1010, 13, 0}};
  for (const Interactive& c : kPoints) {
    if (c.id != id) continue;
    const InteractionSave saved = BeginMenuInteraction(rec);
    SetCanvasCursorId(c.cursor);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const int picked = pick_points(frame, c.box, x1, y1, x2, y2);
    if (picked) {
      int mode = 0, flag = 0;
      switch (id) {
        case 1001: {
          int place[7] = {-99999, 0, 0, 0, 0, 0, 0}, size[3] = {0, 0, 0}, status = -1;
          if (auto& f = graphics_callbacks().cansp2)
            f("", place, size, x1, y1, x2, y2, class_of(rec.classCode), CanvasGetRedrawCallback(rec.id), status);
          break;
        }
        case 1002: cb_canpn2(canvas, x1, y1); break;
        case 1003:
          mode = 1;
          cb_canzm2(canvas, mode, x1, y1, x2, y2);
          break;
        case 1004:
          mode = 2;
          cb_canzm2(canvas, mode, x1, y1, x2, y2);
          break;
        case 1007:
          mode = 3;
          cb_canzm2(canvas, mode, x1, y1, x2, y2);
          break;
        case 1010: cb_cans12(canvas, flag, x1, y1); break;
        default: break;
      }
    }
    EndMenuInteraction(rec, saved);
    return 1;
  }
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int mode = 0;
  switch (id) {
    case 1005:
      mode = 4;
      cb_canzm2(number, mode, x1, y1, x2, y2);
      break;
    case 1006:
      mode = 5;
      cb_canzm2(number, mode, x1, y1, x2, y2);
      break;
    case 1008: {
      char title[1024] = {};
      win32::GetWindowText(frame, title, static_cast<int>(sizeof title));
      if (auto& f = graphics_callbacks().caninf) f(number, title);
      break;
    }
    case 1009: {
      int cls = class_of(rec.classCode);
      cb_gtobnd(cls, x1, y1, x2, y2);
      if (x2 >= x1 && y2 >= y1) {
        mode = 3;
        cb_canzm2(number, mode, x1, y1, x2, y2);
      }
      break;
    }
    case 1011: CanvasRedraw(rec.id); break;
    case 1012: CloseCanvasWindow(frame); break;
    default: break;
  }
  return 1;
}

LRESULT CanvasWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ModuleState& s = module_state();
  switch (message) {
    case win32::WM_SIZE:
      if (!s.inSizeMove && wparam != win32::SIZE_MINIMIZED) LayoutCanvasWindow(window);
      break;
    case win32::WM_ENTERSIZEMOVE: s.inSizeMove = 1; break;
    case win32::WM_EXITSIZEMOVE:
      s.inSizeMove = 0;
      LayoutCanvasWindow(window);
      break;
    case win32::WM_SETFOCUS: ActivateCanvasWindow(window); break;
    case win32::WM_KILLFOCUS: DeactivateCanvasWindow(window); break;
    case win32::WM_CLOSE: CloseCanvasWindow(window); return 0;
    case win32::WM_COMMAND:
      if (HandleCanvasCommand(window, wparam)) return 0;
      break;
    case win32::WM_SYSCOMMAND:
      if (wparam == kOnTopCommand) {
        const UINT state = win32::GetMenuState(win32::GetSystemMenu(window, FALSE), kOnTopCommand, win32::MF_BYCOMMAND);
        set_on_top_item(window, state == win32::MF_CHECKED ? 0 : 1);
      }
      break;
    default: break;
  }
  return default_processing(window, message, wparam, lparam);
}

// ---- closing ----

Status CloseCanvasWindow(HWND frame) {
  CanvasWindowRecord* r = nullptr;
  if (const Status st = FindCanvasWindowByFrame(frame, r); st != 1) return st;
  if (r->id == module_state().mainCanvas) return 0;
  int id = r->id;
  if (const Status st = CanvasClose(r->area); st != 1) return st;
  if (WindowStatsOn()) {
    if (const Status st = DrawingStatusLineClose(frame); st != 1) return st;
  }
  if (const Status st = CheckedDestroyWindow(frame); st != 1) return st;
  if (module_state().active == frame) module_state().active = nullptr;
  if (const Status st = FreeCanvasWindowRecord(r); st != 1) return st;
  if (const Status st = LineBufferFree(); st != 1) return st;
  cb_canclr(id);
  return 1;
}

Status CloseAllCanvasWindows() {
  if (KeyedListFirst(kCanvasWindowList) != 1) return KeyedListFirst(kCanvasWindowList);
  // A window whose close fails is tried once, then passed over.
  std::unordered_set<const CanvasWindowRecord*> failed;
  for (;;) {
    CanvasWindowRecord* next = nullptr;
    for_each_window([&](CanvasWindowRecord& r) {
      if (!next && !failed.count(&r)) next = &r;
    });
    if (!next) break;
    if (CloseCanvasWindow(next->frame) != 1) failed.insert(next);
  }
  return 1;
}

// ---- showing and raising ----

Status RaiseCanvasWindow(std::int16_t id) {
  CanvasWindowRecord* r = nullptr;
  if (const Status st = FindCanvasWindowById(id, r); st != 1) return st;
  // The display colours come from the window being raised.
  SetupDisplayPalette(r->frame);
  const bool checked = win32::GetMenuState(win32::GetSystemMenu(r->frame, FALSE), kOnTopCommand, win32::MF_BYCOMMAND) ==
                       win32::MF_CHECKED;
  if (!checked) SetWindowTopmost(r->frame, 1);
  win32::SetActiveWindow(r->frame);
  win32::SetForegroundWindow(r->frame);
  win32::SetFocus(r->frame);
  if (!checked) SetWindowTopmost(r->frame, 0);
  return 1;
}

Status ProtectMainCanvasWindow(std::int16_t id) {
  if (GetMdiClient()) return 1;
  CanvasWindowRecord* r = nullptr;
  if (const Status st = FindCanvasWindowById(id, r); st != 1) return st;
  if (win32::GetMenu(r->frame)) CheckedDeleteMenu(r->frame, kQuitCommand);
  win32::EnableMenuItem(win32::GetSystemMenu(r->frame, FALSE), win32::SC_CLOSE, win32::MF_BYCOMMAND | win32::MF_GRAYED);
  win32::DrawMenuBar(r->frame);
  return 1;
}

Status ShowCanvasWindow(std::int16_t id, int show) {
  CanvasWindowRecord* r = nullptr;
  if (const Status st = FindCanvasWindowById(id, r); st != 1) return st;
  win32::ShowWindow(r->frame, show == 1 ? win32::SW_SHOW : win32::SW_HIDE);
  return 1;
}

Status SetCanvasWindowHeight(std::int16_t id, std::int16_t height) {
  CanvasWindowRecord* r = nullptr;
  if (const Status st = FindCanvasWindowById(id, r); st != 1) return st;
  RECT rect{};
  if (GetWindowRectInParent(r->frame, rect) != 1) return 0;
  rect.bottom = rect.top + height;
  return CheckedMoveWindow(r->frame, rect);
}

Status GetCanvasFrameWindow(std::int16_t id, HWND& frame) {
  CanvasWindowRecord* r = nullptr;
  if (const Status st = FindCanvasWindowById(id, r); st != 1) return st;
  frame = r->frame;
  return 1;
}

// ---- cursor ----

int CanvasCursorResource(std::int16_t id) {
  switch (id) {
    case 1: return 114;
    case 2: return 106;
    case 3: return 107;
    case 4: return 111;
    case 5: return 113;
    case 6: return 108;
    case 7: return 109;
    case 10: return 106;
    case 13: return 110;
    case 15: return 112;
    case 16: return 200;
    default: return 0;
  }
}

Status SetCanvasCursorId(std::int16_t id) {
  module_state().cursorId = id;
  return 1;
}
std::int16_t GetCanvasCursorId() { return module_state().cursorId; }

int CanvasCursorCallback(HWND area) {
  RECT client{};
  if (const Status st = CheckedGetClientRect(area, client); st != 1) return st;
  POINT p{};
  if (const Status st = CheckedGetCursorPos(p); st != 1) return st;
  if (const Status st = CheckedScreenToClient(area, p); st != 1) return st;
  if (p.x < client.left || p.x > client.right || p.y < client.top || p.y > client.bottom) return 0;
  const int resource = CanvasCursorResource(module_state().cursorId);
  if (!resource) return 0;
  win32::HCURSOR cursor = nullptr;
  LoadResourceCursor(resource, cursor);
  SetCursorIfAny(cursor);
  return 1;
}

// ---- measure read-out ----

void GetMeasureAnchor(float& x, float& y) {
  x = measure_state().anchorX;
  y = measure_state().anchorY;
}

void SetPolygonMeasure(int flag) {
  MeasureState& m = measure_state();
  m.polygon = flag;
  if (!flag) {
    m.count = 0;
    m.skip = 0;
  }
}

void RecordMeasureVertex(float x, float y) {
  MeasureState& m = measure_state();
  if (m.count == 0) {
    float fx = 0, fy = 0;
    CanvasPolygonStart(fx, fy);
    m.x[0] = fx;
    m.y[0] = fy;
    m.x[1] = x;
    m.y[1] = y;
    m.count = 2;
    m.skip = 1;
    return;
  }
  if (m.skip < 3) {
    ++m.skip;
    return;
  }
  m.skip = 0;
  if (m.count >= kMeasureVertices) return;  // the list is full: later vertices are not kept
  m.x[m.count] = x;
  m.y[m.count] = y;
  ++m.count;
}

int MeasurePolygonArea(float x, float y) {
  MeasureState& m = measure_state();
  if (m.count < 1) return 0;
  double sum = 0;
  for (int i = 0; i + 1 < m.count; ++i) sum += (m.x[i + 1] * m.y[i] - m.y[i + 1] * m.x[i]) / 2.0;
  sum += (m.y[m.count - 1] * x - m.x[m.count - 1] * y) / 2.0;
  sum += (m.x[0] * y - m.y[0] * x) / 2.0;
  m.area = static_cast<float>(std::fabs(sum));
  return 1;
}

void ShowMeasure(HWND area, float x, float y, int type) {
  MeasureState& m = measure_state();
  float ax = 0, ay = 0;
  GetMeasureAnchor(ax, ay);
  m.dx = x - ax;
  m.dy = y - ay;
  m.distance = std::sqrt(m.dy * m.dy + m.dx * m.dx);
  SetPolygonMeasure(type == 3 ? 1 : 0);
  if (type == 1 || type == 3) {
    if (type == 1) m.area = std::fabs(m.dy * m.dx);
    else MeasurePolygonArea(x, y);
    std::snprintf(m.text, sizeof m.text, "X:%.5f Y:%.5f dx:%.5f dy:%.5f Dist %.5f Area %.5f", x, y, m.dx, m.dy,
                  m.distance, m.area);
  } else if (type == 2) {
    m.radius = m.distance;
    std::snprintf(m.text, sizeof m.text, "X:%.5f Y:%.5f dx:%.5f dy:%.5f Dist %.5f Radius %.5f", x, y, m.dx, m.dy,
                  m.distance, m.radius);
  } else {
    std::snprintf(m.text, sizeof m.text, "X:%.5f Y:%.5f dx:%.5f dy:%.5f Dist %.5f", x, y, m.dx, m.dy, m.distance);
  }
  DrawingStatusLineSetText(win32::GetParent(area), m.text);
}

void MeasureAnchorCallback(float x, float y) {
  MeasureState& m = measure_state();
  if (m.polygon) RecordMeasureVertex(x, y);
  m.anchorX = x;
  m.anchorY = y;
}

void CanvasWindowResetForTest() {
  module_state() = ModuleState{};
  measure_state() = MeasureState{};
}

}  // namespace wsys
