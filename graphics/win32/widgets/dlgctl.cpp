#include "widgets/dlgctl.hpp"

#include <type_traits>
#include <cstring>
#include <new>
#include <vector>

#include "driver/bmscroll.hpp"
#include "widgets/bridge.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/fit.hpp"
#include "widgets/formloop.hpp"
#include "widgets/iconbtn.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {

constexpr ControlClassInfo kClasses[kControlClassCount] = {
    {"PUSHBUTTON", "button", 0x50010000, 80, 16}, {"DEFPUSHBUTTON", "button", 0x50030001, 80, 16},
    {"Check", "button", 0x50010003, 40, 14},      {"RADIOBUTTON", "button", 0x50000009, 39, 14},
    {"GROUPBOX", "button", 0x50020007, 48, 40},   {"OWNERDRAW", "button", 0x5001000B, 40, 14},
    {"TEXT", "static", 0x50020000, 40, 14},       {nullptr, "edit", 0x50810080, 40, 16},
    {nullptr, "listbox", 0x50A10001, 48, 40},     {nullptr, "scrollbar", 0x50000001, 0, 40},
    {nullptr, "scrollbar", 0x50000000, 48, 0},    {nullptr, "listbox", 0x50A10000, 0, 0},
    {nullptr, "listbox", 0x50810000, 0, 0},
};
constexpr std::uint32_t kGroupStyle = win32::WS_GROUP;

HWND& last_pressed() {
  static HWND window = nullptr;
  return window;
}

struct GridEntry {
  char* label = nullptr;
  std::int16_t marker = kGridEntryMarker;
};

std::vector<ControlRecord*> all_controls(std::int16_t list) {
  std::vector<ControlRecord*> out;
  if (KeyedListFirst(list) != 1) return out;
  while (void* p = KeyedListCurrent(list)) {
    out.push_back(static_cast<ControlRecord*>(p));
    if (KeyedListStep(list, 0) == 2) break;
  }
  return out;
}

template <class Match>
Status find(std::int16_t list, Match match, ControlRecord*& out) {
  for (ControlRecord* r : all_controls(list)) {
    if (!match(*r)) continue;
    if (r->marker != kControlRecordMarker) return kControlRecordMarker;
    if (!r->layout) return 0;
    if (r->layout->marker != kControlLayoutMarker) return kControlLayoutMarker;
    out = r;
    return 1;
  }
  return 0;
}

Status unlink(std::int16_t list, const void* payload) {
  if (KeyedListFirst(list) != 1) return 0;
  while (void* p = KeyedListCurrent(list)) {
    if (p == payload) return KeyedListDeleteCurrent(list);
    if (KeyedListStep(list, 0) == 2) break;
  }
  return 0;
}

void free_record(ControlRecord* r) {
  if (r->layout) {
    r->layout->marker = 0;
    MemFree(r->layout);
  }
  r->marker = 0;
  MemFree(r);
}

Status dialog_units(std::int32_t dialog_id, std::int16_t& bx, std::int16_t& by) {
  HFONT font = nullptr;
  return DlgGetFontUnits(dialog_id, font, bx, by);
}

bool begins_group(const ControlRecord& r) { return (r.layout->style & kGroupStyle) != 0; }

// The arrow keys move the focus round the dialog's controls within the
// control's group.
void navigate(ControlRecord& self, bool forward) {
  const std::vector<ControlRecord*> ring = all_controls(self.controlList);
  const int n = static_cast<int>(ring.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (ring[i] == &self) at = i;
  if (at < 0 || n == 0) return;
  auto wrap = [n](int i) { return ((i % n) + n) % n; };
  int target = at;
  if (forward) {
    const int next = wrap(at + 1);
    if (begins_group(*ring[next])) {
      target = at;
      while (!begins_group(*ring[target])) {
        target = wrap(target - 1);
        if (target == at) break;
      }
    } else {
      target = next;
    }
  } else if (begins_group(self)) {
    int i = wrap(at + 1);
    while (i != at && !begins_group(*ring[i])) i = wrap(i + 1);
    target = i == at ? at : wrap(i - 1);
  } else {
    target = wrap(at - 1);
  }
  ControlRecord& t = *ring[target];
  HWND had_focus = win32::GetFocus();
  win32::SetFocus(t.window);
  if (t.layout->classIndex == kRadioButton) {
    if (had_focus) SetButtonCheck(had_focus, 0);
    SetButtonCheck(t.window, 1);
  }
}

void pick_by_key(ControlRecord& r, WPARAM key) {
  if (r.layout->classIndex == kEditControl) {
    FormEndLoop(r.dialogId, r.id, 1000);
    return;
  }
  for (ControlRecord* c : all_controls(r.controlList)) {
    if (c->marker == kControlRecordMarker && c->layout && c->layout->classIndex == kDefPushButton) {
      PostControlCommand(r.dialog, c->id);
      return;
    }
  }
  // A dialog without a default push button: a push button that has the
  // focus is pressed by Enter, and Tab (Shift+Tab) hands the focus on to the
  // next (previous) control that takes it, as in any dialog.
  if (r.layout->classIndex != kPushButton) return;
  if (key == 13) {
    PostControlCommand(r.dialog, r.id);
  } else if (HWND next = win32::GetNextDlgTabItem(r.dialog, r.window, win32::GetKeyState(win32::VK_SHIFT) < 0)) {
    win32::SetFocus(next);
  }
}

void store_pixels(ControlRecord& r, const RECT& px) {
  std::int16_t bx = 0, by = 0;
  if (dialog_units(r.dialogId, bx, by) != 1 || bx == 0 || by == 0) return;
  r.layout->rect = PixelsToDlgUnits(bx, by, px);
}

RECT to_pixels(const ControlRecord& r) {
  std::int16_t bx = 0, by = 0;
  dialog_units(r.dialogId, bx, by);
  return DlgUnitsToPixels(bx, by, r.layout->rect);
}
}  // namespace

const ControlClassInfo& ControlClassAt(int index) { return kClasses[index]; }

void DialogControlsResetForTest() { last_pressed() = nullptr; }

RECT PixelsToDlgUnits(std::int16_t bx, std::int16_t by, const RECT& p) {
  if (bx == 0 || by == 0) return RECT{};
  return RECT{win32::MulDiv(p.left, 4, bx), win32::MulDiv(p.top, 8, by), win32::MulDiv(p.right, 4, bx),
              win32::MulDiv(p.bottom, 8, by)};
}

RECT DlgUnitsToPixels(std::int16_t bx, std::int16_t by, const RECT& u) {
  return RECT{win32::MulDiv(u.left, bx, 4), win32::MulDiv(u.top, by, 8), win32::MulDiv(u.right, bx, 4),
              win32::MulDiv(u.bottom, by, 8)};
}

void SendFontToWindow(HWND window, HFONT font) {
  win32::SendMessage(window, win32::WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

void DeleteFontHandle(HFONT font) { win32::DeleteObject(font); }

Status ControlFind(std::int16_t list, std::int16_t id, ControlRecord*& record) {
  return find(
      list, [id](const ControlRecord& r) { return r.id == id; }, record);
}

Status ControlFindByWindow(std::int16_t list, HWND window, ControlRecord*& record) {
  if (!window) return 0;
  return find(
      list, [window](const ControlRecord& r) { return r.window == window; }, record);
}

Status DlgCreateControl(std::int32_t class_index, std::int32_t dialog_id, std::int16_t id, const char* text,
                        std::uint32_t style, const RECT& rect) {
  if (class_index < 0 || class_index >= kControlClassCount) return 0;
  HWND dialog = nullptr;
  std::int16_t list = 0;
  if (const Status st = DlgGetWindowAndList(dialog_id, dialog, list); st != 1) return st;
  std::int16_t bx = 0, by = 0;
  if (const Status st = dialog_units(dialog_id, bx, by); st != 1) return st;
  if (KeyedListFirst(list) != 1) {
    if (const Status st = KeyedList(list); st != 1) return st;
  }
  ControlRecord* existing = nullptr;
  if (ControlFind(list, id, existing) != 0) return 0;

  const ControlClassInfo& info = kClasses[class_index];
  void* rb = nullptr;
  void* lb = nullptr;
  if (MemAlloc(&rb, sizeof(ControlRecord)) != 1) return 999;
  if (MemAlloc(&lb, sizeof(ControlLayout)) != 1) {
    MemFree(rb);
    return 999;
  }
  static_assert(std::is_trivially_destructible_v<ControlRecord>, "a record in a memory block is never destroyed");
  auto* r = new (rb) ControlRecord();
  static_assert(std::is_trivially_destructible_v<ControlLayout>, "a record in a memory block is never destroyed");
  r->layout = new (lb) ControlLayout();
  r->id = id;
  r->dialogId = dialog_id;
  r->dialog = dialog;
  r->controlList = list;
  r->layout->classIndex = class_index;
  r->layout->style = info.style | style;
  RECT u = rect;
  if (u.left < 0) u.left = 0;
  if (u.top < 0) u.top = 0;
  if (u.right < 0) u.right = u.left + info.width;
  if (u.bottom < 0) u.bottom = u.top + info.height;
  r->layout->rect = u;
  if (const Status st = KeyedListAdd(list, 1, r); st != 1) {
    free_record(r);
    return st == 0 ? 999 : st;
  }
  auto drop = [&]() {
    unlink(list, r);
    free_record(r);
  };

  RECT px = DlgUnitsToPixels(bx, by, u);
  CheckedAdjustWindowRect(px, r->layout->style);
  r->layout->rect = PixelsToDlgUnits(bx, by, px);

  HWND window = nullptr;
  if (class_index == kBitmapScroll || class_index == kScrollCanvas) {
    window = BmScrollCreate(dialog, id, px, class_index == kBitmapScroll ? 1 : 0);
  } else {
    window = CheckedCreateWindow(info.windowClass, text, r->layout->style, px, dialog,
                                 reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)));
  }
  if (!window) {
    drop();
    return 0;
  }
  if (text && *text) {
    HDC dc = win32::GetDC(window);
    if (dc) {
      win32::SIZE size{};
      win32::GetTextExtentPoint(dc, text, static_cast<int>(std::strlen(text)), &size);
      win32::ReleaseDC(window, dc);
      if (px.right - px.left < size.cx) {
        px.right = px.left + size.cx + 2;
        CheckedMoveWindow(window, px);
      }
    }
    r->layout->rect = PixelsToDlgUnits(bx, by, px);
  }
  r->window = window;
  r->previous = CheckedSetWindowProc(window, ControlSubclassProc);
  if (!r->previous) {
    drop();
    return 0;
  }
  HFONT font = nullptr;
  DlgGetFontUnits(dialog_id, font, bx, by);
  SendFontToWindow(window, font);
  return 1;
}

Status DlgControlHwnd(std::int32_t dialog_id, std::int16_t id, HWND& window) {
  HWND dialog = nullptr;
  std::int16_t list = 0;
  if (const Status st = DlgGetWindowAndList(dialog_id, dialog, list); st != 1) return st;
  ControlRecord* r = nullptr;
  if (const Status st = ControlFind(list, id, r); st != 1) return st;
  window = r->window;
  return 1;
}

Status DlgControlIdOfWindow(std::int32_t dialog_id, HWND window, std::int16_t& id) {
  HWND dialog = nullptr;
  std::int16_t list = 0;
  if (const Status st = DlgGetWindowAndList(dialog_id, dialog, list); st != 1) return st;
  ControlRecord* r = nullptr;
  if (const Status st = ControlFindByWindow(list, window, r); st != 1) return st;
  id = r->id;
  return 1;
}

std::int32_t DlgControlKind(std::int32_t dialog_id, std::int16_t id) {
  HWND dialog = nullptr;
  std::int16_t list = 0;
  if (DlgGetWindowAndList(dialog_id, dialog, list) != 1) return -1;
  ControlRecord* r = nullptr;
  if (ControlFind(list, id, r) != 1) return -1;
  return r->layout->classIndex;
}

Status DlgControlEnabledFlag(std::int32_t dialog_id, std::int16_t id, std::int32_t& flag) {
  HWND dialog = nullptr;
  std::int16_t list = 0;
  if (const Status st = DlgGetWindowAndList(dialog_id, dialog, list); st != 1) return st;
  ControlRecord* r = nullptr;
  if (const Status st = ControlFind(list, id, r); st != 1) return st;
  flag = r->enabled;
  return 1;
}

Status DlgEnableControl(std::int32_t dialog_id, std::int16_t id, std::int32_t flag) {
  HWND dialog = nullptr;
  std::int16_t list = 0;
  if (const Status st = DlgGetWindowAndList(dialog_id, dialog, list); st != 1) return st;
  ControlRecord* r = nullptr;
  if (const Status st = ControlFind(list, id, r); st != 1) return st;
  win32::EnableWindow(r->window, flag ? TRUE : FALSE);
  r->enabled = flag;
  return 1;
}

Status DlgEnableControls(std::int32_t dialog_id, std::int32_t flag) {
  HWND dialog = nullptr;
  std::int16_t list = 0;
  if (const Status st = DlgGetWindowAndList(dialog_id, dialog, list); st != 1) return st;
  EnableCloseCommand(dialog, flag);
  for (ControlRecord* r : all_controls(list)) {
    if (r->marker != kControlRecordMarker || !r->layout) continue;
    const std::int32_t kind = r->layout->classIndex;
    if (kind == kTextControl || kind == kScrollCanvas) continue;
    if (!flag) {
      r->enabled = win32::IsWindowEnabled(r->window) ? 1 : 0;
      win32::EnableWindow(r->window, FALSE);
    } else if (r->enabled == 1) {
      win32::EnableWindow(r->window, TRUE);
    }
  }
  return 1;
}

Status DlgControlsExtent(std::int16_t list, RECT& rect) {
  rect = RECT{};
  for (ControlRecord* r : all_controls(list)) {
    if (r->marker != kControlRecordMarker || !r->layout) return kControlRecordMarker;
    if (r->layout->rect.right > rect.right) rect.right = r->layout->rect.right;
    if (r->layout->rect.bottom > rect.bottom) rect.bottom = r->layout->rect.bottom;
  }
  return 1;
}

Status DlgSetControlsFont(std::int16_t list, HFONT font, std::int16_t bx, std::int16_t by) {
  for (ControlRecord* r : all_controls(list)) {
    if (r->marker != kControlRecordMarker || !r->layout) return kControlRecordMarker;
    SendFontToWindow(r->window, font);
    CheckedMoveWindow(r->window, DlgUnitsToPixels(bx, by, r->layout->rect));
  }
  return 1;
}

Status ControlRecordDestroy(std::int16_t list, std::int16_t id) {
  ControlRecord* r = nullptr;
  if (const Status st = ControlFind(list, id, r); st != 1) return st;
  if (r->previous) {
    if (!CheckedSetWindowProc(r->window, r->previous)) return 0;
  }
  if (const Status st = unlink(list, r); st != 1) return st;
  if (last_pressed() == r->window) last_pressed() = nullptr;
  free_record(r);
  return 1;
}

Status DlgDestroyControls(std::int16_t list) {
  for (;;) {
    if (KeyedListFirst(list) != 1) return 1;
    auto* r = static_cast<ControlRecord*>(KeyedListCurrent(list));
    if (!r) return 1;
    if (r->marker != kControlRecordMarker) return kControlRecordMarker;
    if (const Status st = ControlRecordDestroy(list, r->id); st != 1) return st;
  }
}

LRESULT ControlSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  std::int16_t list = 0;
  ControlRecord* r = nullptr;
  HWND parent = win32::GetParent(window);
  if (DlgControlListOfWindow(parent, list) != 1 || ControlFindByWindow(list, window, r) != 1) {
    // A control whose dialog record is gone (its window is being destroyed).
    if (message == win32::WM_ERASEBKGND) return 0;
    return win32::DefWindowProc(window, message, wparam, lparam);
  }
  const WNDPROC previous = r->previous;
  switch (message) {
    case win32::WM_MOVE: {
      RECT px = to_pixels(*r);
      const int w = px.right - px.left, h = px.bottom - px.top;
      px.left = static_cast<std::int16_t>(win32::LOWORD(static_cast<std::uintptr_t>(lparam)));
      px.top = static_cast<std::int16_t>(win32::HIWORD(static_cast<std::uintptr_t>(lparam)));
      px.right = px.left + w;
      px.bottom = px.top + h;
      store_pixels(*r, px);
      IconCtlRelocate(r->dialogId, r->id);
      break;
    }
    case win32::WM_SIZE:
      if (wparam != win32::SIZE_MINIMIZED) {
        RECT px = to_pixels(*r);
        px.right = px.left + win32::LOWORD(static_cast<std::uintptr_t>(lparam));
        px.bottom = px.top + win32::HIWORD(static_cast<std::uintptr_t>(lparam));
        store_pixels(*r, px);
        IconCtlRelocate(r->dialogId, r->id);
      }
      break;
    case win32::WM_ERASEBKGND: {
      std::int32_t icon = 0;
      IconCtlGetState(r->dialogId, r->id, icon);
      if (icon) return 0;
      break;
    }
    case win32::WM_CONTEXTMENU: return 0;
    case win32::WM_KEYDOWN:
      if (wparam == 9 || wparam == 13) {
        pick_by_key(*r, wparam);
      } else if (wparam >= 37 && wparam <= 40 &&
                 (r->layout->classIndex < kEditControl || r->layout->classIndex > kScrollCanvas)) {
        navigate(*r, wparam == 39 || wparam == 40);
      }
      break;
    case win32::WM_CHAR:
      if (wparam == 9 || wparam == 13) return 0;
      break;
    case win32::WM_LBUTTONDOWN:
      if (last_pressed() != window) {
        last_pressed() = window;
        if (r->layout->classIndex == kEditControl) PostControlCommand(r->dialog, r->id);
      }
      break;
    case win32::WM_RBUTTONDOWN: FormEndLoop(r->dialogId, r->id, 1002); break;
    default: break;
  }
  return win32::CallWindowProc(previous, window, message, wparam, lparam);
}

// ---- button grid of matrix menus ----

namespace {
std::vector<GridEntry*> grid_entries() {
  std::vector<GridEntry*> out;
  if (KeyedListFirst(kButtonGridLabelList) != 1) return out;
  while (void* p = KeyedListCurrent(kButtonGridLabelList)) {
    out.push_back(static_cast<GridEntry*>(p));
    if (KeyedListStep(kButtonGridLabelList, 0) == 2) break;
  }
  return out;
}
}  // namespace

Status ButtonGridAddItem(const char* label) {
  if (KeyedListFirst(kButtonGridLabelList) != 1) {
    if (const Status st = KeyedList(kButtonGridLabelList); st != 1) return st;
  }
  const char* text = label ? label : "";
  const std::size_t n = std::strlen(text);
  void* eb = nullptr;
  void* tb = nullptr;
  if (MemAlloc(&eb, sizeof(GridEntry)) != 1) return 999;
  if (MemAlloc(&tb, n + 1) != 1) {
    MemFree(eb);
    return 999;
  }
  static_assert(std::is_trivially_destructible_v<GridEntry>, "a record in a memory block is never destroyed");
  auto* e = new (eb) GridEntry();
  e->label = static_cast<char*>(tb);
  std::memcpy(e->label, text, n + 1);
  if (const Status st = KeyedListAdd(kButtonGridLabelList, 1, e); st != 1) {
    MemFree(e->label);
    MemFree(e);
    return st;
  }
  return 1;
}

Status ButtonGridMeasure(std::int16_t& longest, std::int16_t& total) {
  longest = 0;
  total = 0;
  for (GridEntry* e : grid_entries()) {
    if (e->marker != kGridEntryMarker) return kGridEntryMarker;
    const auto n = static_cast<std::int16_t>(std::strlen(e->label));
    if (n > longest) longest = n;
    total = static_cast<std::int16_t>(total + n);
  }
  return 1;
}

Status ButtonGridClear() {
  while (KeyedListFirst(kButtonGridLabelList) == 1) {
    auto* e = static_cast<GridEntry*>(KeyedListCurrent(kButtonGridLabelList));
    if (!e) break;
    if (e->marker != kGridEntryMarker) return kGridEntryMarker;
    KeyedListDeleteCurrent(kButtonGridLabelList);
    MemFree(e->label);
    e->marker = 0;
    MemFree(e);
  }
  return 1;
}

Status ButtonGridCreate(std::int32_t dialog_id, std::int32_t orientation, const char* title) {
  std::int16_t longest = 0, total = 0;
  if (const Status st = ButtonGridMeasure(longest, total); st != 1) return st;
  std::int32_t row = 1, column = 1;
  HFONT font = nullptr;
  std::int16_t bx = 0, by = 0;
  if (const Status st = DlgGetFontUnits(dialog_id, font, bx, by); st != 1) return st;
  if (title && *title) {
    const auto len = static_cast<std::int16_t>(std::strlen(title));
    DlgCreateControl(kTextControl, dialog_id, 1000, title, 0, RECT{0, 0, 0, 0});
    HWND text = nullptr;
    if (DlgControlHwnd(dialog_id, 1000, text) == 1) {
      FitTextControl(1, 1, len, title, text, bx, by);
      FitRegister(text, 1, 1000, 1000);
    }
    row = 2;
  }
  std::int16_t id = 1;
  std::int32_t previous_width = 0;
  for (GridEntry* e : grid_entries()) {
    if (e->marker != kGridEntryMarker) return kGridEntryMarker;
    if (orientation == 1) ++row;
    else column += previous_width;
    RECT cell{};
    bridge().gridButtonRect(dialog_id, column, row, longest, 1, cell);
    DlgCreateControl(kPushButton, dialog_id, id, e->label, 0, cell);
    HWND button = nullptr;
    if (DlgControlHwnd(dialog_id, id, button) == 1) FitRegister(button, 2, id, id);
    previous_width = longest;
    ++id;
  }
  return ButtonGridClear();
}

}  // namespace wsys
