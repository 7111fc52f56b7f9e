#include "widgets/createdlg.hpp"

#include <type_traits>
#include <new>
#include <vector>

#include "driver/bmscroll.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/colour.hpp"
#include "driver/placement.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/dlgfont.hpp"
#include "widgets/fit.hpp"
#include "widgets/formctl.hpp"
#include "widgets/formloop.hpp"
#include "widgets/iconbtn.hpp"
#include "widgets/mdidlg.hpp"
#include "widgets/menus.hpp"
#include "widgets/slider.hpp"
#include "widgets/statline.hpp"
#include "widgets/syserror.hpp"
#include "widgets/toolbar.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/widgets/createdlg";
constexpr const char* kClass = "DialogClass";
constexpr std::uint32_t kTopLevelStyle = 0x00CF0000;
constexpr std::uint32_t kMdiChildStyle = 0x44CF0000;

std::int32_t& topmost_flag() {
  static std::int32_t flag = 0;
  return flag;
}

// Every record of list 1, newest first; taken whole so that messages sent
// while walking (which look dialogs up themselves) cannot move the walk.
std::vector<DialogRecord*> all_dialogs() {
  std::vector<DialogRecord*> out;
  if (KeyedListFirst(kDialogList) != 1) return out;
  while (void* p = KeyedListCurrent(kDialogList)) {
    out.push_back(static_cast<DialogRecord*>(p));
    if (KeyedListStep(kDialogList, 0) == 2) break;
  }
  return out;
}

template <class Match>
Status find(Match match, DialogRecord*& out) {
  for (DialogRecord* r : all_dialogs()) {
    if (!match(*r)) continue;
    if (r->marker != kDialogRecordMarker) return kDialogRecordMarker;
    if (!r->state) return 0;
    if (r->state->marker != kDialogStateMarker) return kDialogStateMarker;
    out = r;
    return 1;
  }
  return 0;
}

Status refresh_units(DialogRecord& r) { return GetDlgBaseUnits(r.window, r.font, r.state->baseX, r.state->baseY); }

void store_window_rect(DialogRecord& r) {
  RECT px{};
  if (CheckedGetWindowRect(r.window, px) != 1) return;
  if (r.state->baseX == 0 || r.state->baseY == 0) return;
  r.state->rect = PixelsToDlgUnits(r.state->baseX, r.state->baseY, px);
}

int menu_item_count(HMENU menu) {
  const int n = win32::GetMenuItemCount(menu);
  return n < 0 ? 0 : (n < kMenuItemStates ? n : kMenuItemStates);
}

// Grays the menu bar's items when disabling (recording which were enabled)
// and enables again those recorded enabled.
void set_menu_bar(DialogRecord& r, std::int32_t flag) {
  HMENU menu = r.state->menu;
  if (!menu) return;
  const int n = menu_item_count(menu);
  for (int i = 0; i < n; ++i) {
    if (!flag) {
      const UINT st = win32::GetMenuState(menu, static_cast<UINT>(i), win32::MF_BYPOSITION);
      // a grayed item counts as disabled whichever of the two bits it carries
      r.state->itemStates[i] = (st & (win32::MF_DISABLED | win32::MF_GRAYED)) ? 0 : 1;
      MenuEnableBarItem(menu, i, 0);
    } else if (r.state->itemStates[i] == 1) {
      MenuEnableBarItem(menu, i, 1);
    }
  }
  win32::DrawMenuBar(r.window);
}

// Steps 1 to 3 of enabling: the focus saved, the controls and the flag.
void set_enabled(DialogRecord& r, std::int32_t flag) {
  if (!flag) r.state->focus = win32::GetFocus();
  DlgEnableControls(r.id, flag);
  r.state->enabled = flag;
  win32::SendMessage(r.window, win32::WM_SETCURSOR, 0, 0);
}

HWND lookup_window(std::int32_t id) {
  HWND w = nullptr;
  DlgGetHwnd(id, w);
  return w;
}

std::int32_t lookup_id(HWND window) {
  std::int32_t id = 0;
  DlgIdOfWindow(window, id);
  return id;
}

void close_dialog(HWND window) {
  DialogRecord* r = nullptr;
  if (DialogFindByWindow(window, r) != 1) {
    ShowSystemErrorAt("_sClose_Dialog", kUnit, 1104);
    return;
  }
  const std::int32_t id = r->id;
  if (DialogRecordDestroy(r) != 1) {
    ShowSystemErrorAt("_sClose_Dialog", kUnit, 1104);
    return;
  }
  FormEndLoop(id, -99, -99);
  DlgEnableAll(1);
  CheckedDestroyWindow(window);
  DlgEnableAll(0);
}

LRESULT default_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (GetMdiClient()) return win32::DefMDIChildProc(window, message, wparam, lparam);
  return win32::DefWindowProc(window, message, wparam, lparam);
}
}  // namespace

void DialogResetForTest() { topmost_flag() = 0; }

Status DlgRegisterClass() {
  win32::HINSTANCE module = win32::GetModuleHandle(nullptr);
  win32::WNDCLASSA known{};
  if (win32::GetClassInfo(module, kClass, &known)) return 1;
  SetDialogWindowLookup(lookup_window);
  SetDialogIdLookup(lookup_id);
  win32::WNDCLASSA wc{};
  wc.style = 0;
  wc.lpfnWndProc = DlgWndProc;
  wc.hInstance = module;
  wc.hIcon = win32::LoadIcon(ResourceModule(), win32::MAKEINTRESOURCE(0x65));
  wc.hCursor = win32::LoadCursor(nullptr, win32::IDC_ARROW);
  wc.hbrBackground = win32::CreateSolidBrush(win32::GetSysColor(win32::COLOR_BTNFACE));
  wc.lpszMenuName = "MainMenu";
  wc.lpszClassName = kClass;
  if (!win32::RegisterClass(&wc))
    ReportWin32Error(kUnit, 1174, "RegisterClass", static_cast<std::int32_t>(win32::GetLastError()));
  return 1;
}

Status DlgSetPlacementFlag(std::int32_t flag) {
  topmost_flag() = flag;
  return 1;
}

Status DlgCreate(std::int32_t id, const char* title, const char* face, std::int32_t point_size, std::uint32_t style,
                 const RECT& rect) {
  DlgRegisterClass();
  DialogRecord* existing = nullptr;
  if (DialogFind(id, existing) != 0) return 0;
  if (KeyedListFirst(kDialogList) != 1) {
    if (const Status st = KeyedList(kDialogList); st != 1) return st;
  }
  void* rb = nullptr;
  void* sb = nullptr;
  if (MemAlloc(&rb, sizeof(DialogRecord)) != 1) return 999;
  if (MemAlloc(&sb, sizeof(DialogWindowState)) != 1) {
    MemFree(rb);
    return 999;
  }
  static_assert(std::is_trivially_destructible_v<DialogRecord>, "a record in a memory block is never destroyed");
  auto* r = new (rb) DialogRecord();
  static_assert(std::is_trivially_destructible_v<DialogWindowState>, "a record in a memory block is never destroyed");
  r->state = new (sb) DialogWindowState();
  r->id = id;
  r->controlList = NewListId();
  HWND client = GetMdiClient();
  r->state->style = style | (client ? kMdiChildStyle : kTopLevelStyle);
  if (const Status st = KeyedListAdd(kDialogList, 0, r); st != 1) {
    MemFree(r->state);
    MemFree(r);
    return st;
  }
  const RECT& wr = r->state->rect;
  HWND window = nullptr;
  if (client) {
    window = win32::CreateMDIWindow(kClass, title, r->state->style, wr.left, wr.top, wr.right - wr.left,
                                    wr.bottom - wr.top, client, win32::GetModuleHandle(nullptr), 0);
  } else {
    window = CheckedCreateWindow(kClass, title, r->state->style, wr, nullptr, nullptr);
  }
  if (!window) {
    DialogRecordDestroy(r);
    return 0;
  }
  r->window = window;
  HMENU system = win32::GetSystemMenu(window, FALSE);
  win32::AppendMenu(system, win32::MF_SEPARATOR, 0, nullptr);
  win32::AppendMenu(system, win32::MF_STRING | win32::MF_CHECKED, kAlwaysOnTopCommand, "Always On &Top");
  if (topmost_flag()) SetWindowTopmost(window, 1);
  else win32::CheckMenuItem(system, kAlwaysOnTopCommand, win32::MF_BYCOMMAND | win32::MF_UNCHECKED);
  DlgSetFont(id, face, point_size);
  DlgSetRect(id, rect);
  win32::SetForegroundWindow(window);
  return 1;
}

Status DlgSetFont(std::int32_t id, const char* face, std::int32_t point_size) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  if (!face || (point_size & 0xFFFF) == 0) return refresh_units(*r);
  if (r->font) {
    DeleteFontHandle(r->font);
    r->font = nullptr;
  }
  r->font = CreateDialogFont(r->window, face, static_cast<std::int16_t>(point_size & 0xFFFF));
  if (!r->font) return refresh_units(*r);
  SendFontToWindow(r->window, r->font);
  if (const Status st = refresh_units(*r); st != 1) return st;
  DlgSetControlsFont(r->controlList, r->font, r->state->baseX, r->state->baseY);
  const RECT stored = r->state->rect;
  return DlgSetRect(id, stored);
}

Status DlgSetRect(std::int32_t id, const RECT& rect) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  r->state->rect = rect;
  return CheckedMoveWindow(r->window, DlgUnitsToPixels(r->state->baseX, r->state->baseY, rect));
}

Status DlgGetRect(std::int32_t id, RECT& rect) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  rect = r->state->rect;
  return 1;
}

Status DlgGetFontUnits(std::int32_t id, HFONT& font, std::int16_t& base_x, std::int16_t& base_y) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  font = r->font;
  base_x = r->state->baseX;
  base_y = r->state->baseY;
  return 1;
}

Status DlgGetHwnd(std::int32_t id, HWND& window) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  window = r->window;
  return window ? 1 : 0;
}

Status DlgGetWindowAndList(std::int32_t id, HWND& window, std::int16_t& control_list) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  window = r->window;
  control_list = r->controlList;
  return 1;
}

Status DlgIdOfWindow(HWND window, std::int32_t& id) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFindByWindow(window, r); st != 1) return st;
  id = r->id;
  return 1;
}

Status DlgControlListOfWindow(HWND window, std::int16_t& control_list) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFindByWindow(window, r); st != 1) return st;
  control_list = r->controlList;
  return 1;
}

Status DlgFitToContents(std::int32_t id) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  RECT extent{};
  if (const Status st = FitFormLayout(r->state->baseX, r->state->baseY, 1, extent); st != 1) return st;
  RECT px{};
  if (const Status st = CheckedGetWindowRect(r->window, px); st != 1) return st;
  // the bounds are measured from the client area's corner
  px.right = px.left + extent.right + 2 * win32::GetSystemMetrics(win32::SM_CXFRAME);
  px.bottom = px.top + extent.bottom + 2 * win32::GetSystemMetrics(win32::SM_CYFRAME) +
              win32::GetSystemMetrics(win32::SM_CYCAPTION);
  // A menu bar takes its height from the window too.
  if (win32::GetMenu(r->window)) px.bottom += win32::GetSystemMetrics(win32::SM_CYMENU);
  return DlgSetRect(id, PixelsToDlgUnits(r->state->baseX, r->state->baseY, px));
}

namespace {
// A built menu bar becomes the dialog's; a button column sizes the dialog
// to its controls with a margin of 0.3 of a character across and 0.63 of
// a line down.
Status attach(DialogRecord& r, std::int32_t mode, HMENU bar, Status built) {
  if (built != 1) return built;
  if (mode == 0) {
    HMENU old = r.state->menu;
    r.state->menu = bar;
    const Status st = CheckedSetMenu(r.window, bar);
    if (old && old != bar) CheckedDestroyMenu(old);
    return st;
  }
  RECT extent{};
  if (const Status st = DlgControlsExtent(r.controlList, extent); st != 1) return st;
  RECT units = r.state->rect;
  units.right = units.left + extent.right;
  units.bottom = units.top + extent.bottom;
  const std::int16_t bx = r.state->baseX, by = r.state->baseY;
  RECT px = DlgUnitsToPixels(bx, by, units);
  px.right += 2 * win32::GetSystemMetrics(win32::SM_CXFRAME) + 2 * static_cast<int>(static_cast<float>(bx) * 0.3f);
  px.bottom += static_cast<int>(static_cast<float>(by) * 0.63f) + 2 * win32::GetSystemMetrics(win32::SM_CYFRAME) +
               win32::GetSystemMetrics(win32::SM_CYCAPTION);
  return DlgSetRect(r.id, PixelsToDlgUnits(bx, by, px));
}
}  // namespace

Status DlgAttachMenu(std::int32_t id, std::int32_t mode) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  if (mode == 0) {
    HMENU bar = nullptr;
    const Status built = MenuBuildBar(0, bar);
    return attach(*r, 0, bar, built);
  }
  return attach(*r, 1, nullptr, MenuBuildButtonColumn(id));
}

Status DlgAttachNewMenu(std::int32_t id, std::int32_t mode, std::int32_t flag) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  if (mode == 0) {
    HMENU bar = nullptr;
    const Status built = MenuBuildNewPulldown(flag, bar);
    return attach(*r, 0, bar, built);
  }
  return attach(*r, 1, nullptr, MenuBuildButtonColumn(id));
}

Status DlgScreenSizeInUnits(std::int32_t id, std::int16_t& width, std::int16_t& height) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  if (const Status st = refresh_units(*r); st != 1) return st;
  const RECT screen{0, 0, win32::GetSystemMetrics(win32::SM_CXSCREEN), win32::GetSystemMetrics(win32::SM_CYSCREEN)};
  const RECT u = PixelsToDlgUnits(r->state->baseX, r->state->baseY, screen);
  width = static_cast<std::int16_t>(u.right);
  height = static_cast<std::int16_t>(u.bottom);
  return 1;
}

Status DlgWindowRectInUnits(std::int32_t id, std::int16_t canvas_id, RECT& rect) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  if (const Status st = refresh_units(*r); st != 1) return st;
  HWND frame = nullptr;
  if (const Status st = GetCanvasFrameWindow(canvas_id, frame); st != 1) return st;
  RECT px{};
  if (const Status st = CheckedGetWindowRect(frame, px); st != 1) return st;
  rect = PixelsToDlgUnits(r->state->baseX, r->state->baseY, px);
  return 1;
}

Status DlgPixelsToUnits(std::int32_t id, POINT& point) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  if (const Status st = refresh_units(*r); st != 1) return st;
  const RECT u = PixelsToDlgUnits(r->state->baseX, r->state->baseY, RECT{point.x, point.y, point.x, point.y});
  point = POINT{u.left, u.top};
  return 1;
}

Status DlgGetFocusControl(std::int32_t id, std::int16_t& control) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  HWND focus = r->state->focus ? r->state->focus : win32::GetFocus();
  return DlgControlIdOfWindow(id, focus, control);
}

Status DlgSetFocusControl(std::int32_t id, std::int16_t control) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  HWND window = nullptr;
  if (const Status st = DlgControlHwnd(id, control, window); st != 1) return st;
  r->state->focus = window;
  return 1;
}

Status DlgEnable(std::int32_t id, std::int32_t flag) {
  DialogRecord* r = nullptr;
  if (const Status st = DialogFind(id, r); st != 1) return st;
  if (flag == r->state->enabled) return 1;
  set_enabled(*r, flag);
  set_menu_bar(*r, flag);
  if (flag && win32::GetActiveWindow() == r->window && r->state->focus) win32::SetFocus(r->state->focus);
  return 1;
}

Status DlgEnableAll(std::int32_t flag) {
  for (DialogRecord* r : all_dialogs()) {
    if (r->marker != kDialogRecordMarker || !r->state || r->state->marker != kDialogStateMarker) continue;
    if (flag != r->state->enabled) set_enabled(*r, flag);
    set_menu_bar(*r, flag);
    if (flag && r->state->focus) win32::SetFocus(r->state->focus);
  }
  return 1;
}

Status DialogFind(std::int32_t id, DialogRecord*& record) {
  return find([id](const DialogRecord& r) { return r.id == id; }, record);
}

Status DialogFindByWindow(HWND window, DialogRecord*& record) {
  if (!window) return 0;
  return find([window](const DialogRecord& r) { return r.window == window; }, record);
}

Status DialogRecordDestroy(DialogRecord* record) {
  if (!record || record->marker != kDialogRecordMarker) return 0;
  if (record->state && record->state->marker != kDialogStateMarker) return 0;
  if (record->state) {
    if (record->state->menu) CheckedDestroyMenu(record->state->menu);
    record->state->marker = 0;
    MemFree(record->state);
    record->state = nullptr;
  }
  if (const Status st = DlgDestroyControls(record->controlList); st != 1) return st;
  if (record->font) {
    DeleteFontHandle(record->font);
    record->font = nullptr;
  }
  if (const Status st = IconCtlDeleteAll(record->id); st != 1) return st;
  if (const Status st = PicButtonDestroyAll(record->id); st != 1) return st;
  if (const Status st = ChoiceButtonsRelease(record->id); st != 1) return st;
  if (const Status st = SliderDestroyAll(record->id); st != 1) return st;
  StatusLineDestroy(record->id);
  if (record->window) BmScrollDestroyAll(record->window);
  ToolbarDestroy(record->id);
  MenuRemoveButtonPopups(record->id);
  if (KeyedListFirst(kDialogList) != 1) return 0;
  while (void* p = KeyedListCurrent(kDialogList)) {
    if (p == record) {
      if (const Status st = KeyedListDeleteCurrent(kDialogList); st != 1) return st;
      record->marker = 0;
      MemFree(record);
      return 1;
    }
    if (KeyedListStep(kDialogList, 0) == 2) break;
  }
  return 0;
}

Status DlgTranslateCommand(std::int32_t id, WPARAM wparam) {
  int n = static_cast<std::int16_t>(win32::LOWORD(wparam));
  if (n > 3000 && n < 25000) {
    FormEndLoop(id, n - 3000, 0);
    return 1;
  }
  if (n > 25000) n = 25000 - n;
  std::int32_t icon = 0;
  IconCtlGetState(id, static_cast<std::int16_t>(n), icon);
  if (icon) return 1;
  FormEndLoop(id, n, 1001);
  return 1;
}

LRESULT DlgWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DialogRecord* r = nullptr;
  switch (message) {
    case win32::WM_CREATE: return 0;
    case win32::WM_MOVE:
      if (DialogFindByWindow(window, r) == 1) store_window_rect(*r);
      return 0;
    case win32::WM_SIZE:
      if (DialogFindByWindow(window, r) == 1) {
        StatusLinePlace(r->id);
        ToolbarPlace(r->id);
        store_window_rect(*r);
      }
      return 0;
    case win32::WM_ACTIVATE:
      if (DialogFindByWindow(window, r) == 1) {
        if (win32::LOWORD(wparam) != 0) {
          if (r->state->focus) win32::SetFocus(r->state->focus);
          r->state->focus = nullptr;
        } else {
          r->state->focus = win32::GetFocus();
        }
      }
      return 0;
    case win32::WM_PAINT: {
      win32::PAINTSTRUCT ps{};
      HDC dc = win32::BeginPaint(window, &ps);
      IconCtlPaintAll(window, dc);
      win32::EndPaint(window, &ps);
      return 0;
    }
    case win32::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const win32::DRAWITEMSTRUCT*>(lparam);
      if (!item || item->CtlType != win32::ODT_BUTTON) return 0;
      const std::int32_t enabled = (item->itemState & win32::ODS_DISABLED) ? 0 : 1;
      const std::int32_t focused = (item->itemState & win32::ODS_FOCUS) ? 1 : 0;
      if (item->itemAction == win32::ODA_DRAWENTIRE) PicButtonDraw(item->hwndItem, enabled, focused, 0);
      else if (item->itemAction == win32::ODA_SELECT) PicButtonDraw(item->hwndItem, enabled, focused, 1);
      else if (item->itemAction == win32::ODA_FOCUS) PicButtonDrawFocus(item->hwndItem, item->hDC);
      return 0;
    }
    case win32::WM_HSCROLL:
    case win32::WM_VSCROLL:
      SliderScroll(reinterpret_cast<HWND>(lparam), win32::LOWORD(wparam),
                   static_cast<std::int16_t>(win32::HIWORD(wparam)));
      return 0;
    case win32::WM_CLOSE: close_dialog(window); return 0;
    case win32::WM_SETCURSOR: {
      const int hit = static_cast<std::int16_t>(win32::LOWORD(static_cast<std::uintptr_t>(lparam)));
      if (DialogFindByWindow(window, r) == 1 && r->state->enabled == 0 &&
          (hit == 1 || hit == 5 || hit == 19 || hit == 20)) {
        SetWaitCursor();
        return 0;
      }
      break;
    }
    case win32::WM_COMMAND: {
      const int code = win32::HIWORD(wparam);
      if (code == 0 && MenuTrackButtonPopup(reinterpret_cast<HWND>(lparam)) == 1) return 0;
      if ((code == 0 || code == 1) && DialogFindByWindow(window, r) == 1) DlgTranslateCommand(r->id, wparam);
      return 0;
    }
    case win32::WM_SYSCOMMAND:
      if (win32::LOWORD(wparam) == kAlwaysOnTopCommand) {
        HMENU system = win32::GetSystemMenu(window, FALSE);
        // Checked means exactly checked: a checked item that is also greyed
        // counts as unchecked, as for the message dialog and the popup list.
        const bool checked = win32::GetMenuState(system, kAlwaysOnTopCommand, win32::MF_BYCOMMAND) == win32::MF_CHECKED;
        win32::CheckMenuItem(system, kAlwaysOnTopCommand,
                             win32::MF_BYCOMMAND | (checked ? win32::MF_UNCHECKED : win32::MF_CHECKED));
        SetWindowTopmost(window, checked ? 0 : 1);
        win32::InvalidateRect(window, nullptr, TRUE);
        return 0;
      }
      break;
    case win32::WM_TIMER:
      if (wparam == 1) {
        FormEndLoop(0, 0, 0);
        win32::KillTimer(window, 1);
      }
      return 0;
    case win32::WM_MENUSELECT: return 0;
    case win32::WM_QUERYNEWPALETTE: return RealizeDisplayPalette(window, 0);
    case win32::WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wparam) != window) RealizeDisplayPalette(window, 1);
      return 0;
    default: break;
  }
  return default_proc(window, message, wparam, lparam);
}

}  // namespace wsys
