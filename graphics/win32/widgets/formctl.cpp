#include "widgets/formctl.hpp"

#include <new>
#include <vector>

#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/mdidlg.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {

std::int16_t& button_counter() {
  static std::int16_t counter = 600;
  return counter;
}

std::vector<ChoiceButtonRecord*> all_buttons() {
  std::vector<ChoiceButtonRecord*> out;
  if (KeyedListFirst(kFormControlList) != 1) return out;
  while (void* p = KeyedListCurrent(kFormControlList)) {
    out.push_back(static_cast<ChoiceButtonRecord*>(p));
    if (KeyedListStep(kFormControlList, 0) == 2) break;
  }
  return out;
}

Status window_of(std::int32_t dialog, std::int16_t control, HWND& window) {
  return DlgControlHwnd(dialog, control, window);
}

HWND dialog_window(std::int32_t dialog) {
  HWND w = nullptr;
  DlgGetHwnd(dialog, w);
  return w;
}

Status set_text(std::int32_t dialog, std::int16_t control, const char* text) {
  HWND w = nullptr;
  if (const Status st = window_of(dialog, control, w); st != 1) return st;
  return CheckedSetWindowText(w, text);
}

Status get_text(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size) {
  HWND w = nullptr;
  if (const Status st = window_of(dialog, control, w); st != 1) return st;
  GetWindowString(w, buffer, size);
  return 1;
}
}  // namespace

std::int16_t NextChoiceButtonId() {
  std::int16_t& c = button_counter();
  ++c;
  if (c >= 32000) c = 600;
  return c;
}

void ResetChoiceButtonIds() { button_counter() = 600; }

Status ChoiceButtonAdd(std::int32_t dialog, std::int16_t field, std::int16_t index, std::int16_t& button) {
  if (KeyedListFirst(kFormControlList) != 1) {
    if (const Status st = KeyedList(kFormControlList); st != 1) return st;
  }
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(ChoiceButtonRecord)) != 1) return 999;
  auto* r = new (block) ChoiceButtonRecord();
  r->dialogId = dialog;
  r->field = field;
  r->button = NextChoiceButtonId();
  r->index = index;
  if (const Status st = KeyedListAdd(kFormControlList, 1, r); st != 1) {
    MemFree(r);
    return st;
  }
  button = r->button;
  return 1;
}

Status ChoiceGroupOfButton(std::int32_t dialog, std::int16_t button, std::int16_t& field) {
  for (ChoiceButtonRecord* r : all_buttons()) {
    if (r->dialogId != dialog || r->button != button) continue;
    if (r->marker != kChoiceButtonMarker) return kChoiceButtonMarker;
    field = r->field;
    return 1;
  }
  return 0;
}

Status ChoiceButtonRange(std::int32_t dialog, std::int16_t field, std::int16_t& first, std::int16_t& last) {
  bool found = false;
  for (ChoiceButtonRecord* r : all_buttons()) {
    if (r->dialogId != dialog || r->field != field) continue;
    if (r->marker != kChoiceButtonMarker) return kChoiceButtonMarker;
    if (!found) first = r->button;
    last = r->button;
    found = true;
  }
  return found ? 1 : 0;
}

Status ChoiceButtonsRelease(std::int32_t dialog) {
  if (KeyedListFirst(kFormControlList) != 1) return 1;
  for (;;) {
    auto* r = static_cast<ChoiceButtonRecord*>(KeyedListCurrent(kFormControlList));
    if (!r) return 1;
    if (r->marker != kChoiceButtonMarker) return kChoiceButtonMarker;
    if (r->dialogId == dialog) {
      if (const Status st = KeyedListDeleteCurrent(kFormControlList); st != 1) return st;
      r->marker = 0;
      MemFree(r);
      // the successor is current; the list goes with its last node
      if (KeyedListCurrent(kFormControlList) == nullptr) return 1;
      continue;
    }
    if (KeyedListStep(kFormControlList, 0) == 2) return 1;
  }
}

Status FormSetChoice(std::int32_t dialog, std::int16_t field, std::int16_t index) {
  HWND own = nullptr;
  if (const Status st = window_of(dialog, field, own); st != 1) return st;
  HWND target = own;
  if (index != 1) {
    target = nullptr;
    for (ChoiceButtonRecord* r : all_buttons()) {
      if (r->dialogId == dialog && r->field == field && r->index == index) {
        if (r->marker != kChoiceButtonMarker) return kChoiceButtonMarker;
        if (const Status st = window_of(dialog, r->button, target); st != 1) return st;
        break;
      }
    }
    if (!target) return 0;
  }
  HWND parent = dialog_window(dialog);
  SetButtonCheck(own, 0);
  std::int16_t first = 0, last = -1;
  if (ChoiceButtonRange(dialog, field, first, last) == 1) {
    // ids wrap from 31999 to 600: walk the range as the counter ran
    for (std::int16_t id = first;; id = static_cast<std::int16_t>(id >= 31999 ? 600 : id + 1)) {
      CheckedCheckDlgButton(parent, id, 0);
      if (id == last) break;
    }
  }
  SetButtonCheck(target, 1);
  return 1;
}

Status FormGetChoice(std::int32_t dialog, std::int16_t field, std::int16_t& index) {
  HWND own = nullptr;
  if (const Status st = window_of(dialog, field, own); st != 1) return st;
  HWND parent = dialog_window(dialog);
  if (IsDlgButtonOn(parent, field)) {
    index = 1;
    return 1;
  }
  for (ChoiceButtonRecord* r : all_buttons()) {
    if (r->dialogId == dialog && r->field == field && IsDlgButtonOn(parent, r->button)) {
      index = r->index;
      return 1;
    }
  }
  return 0;
}

Status FormSetInputText(std::int32_t d, std::int16_t c, const char* t) { return set_text(d, c, t); }
Status FormSetDisplayText(std::int32_t d, std::int16_t c, const char* t) { return set_text(d, c, t); }
Status FormGetInputText(std::int32_t d, std::int16_t c, char* b, std::int16_t n) { return get_text(d, c, b, n); }
Status FormGetDisplayText(std::int32_t d, std::int16_t c, char* b, std::int16_t n) { return get_text(d, c, b, n); }

Status FormSetCheckBox(std::int32_t dialog, std::int16_t control, std::int32_t state) {
  HWND w = nullptr;
  if (const Status st = window_of(dialog, control, w); st != 1) return st;
  SetButtonCheck(w, state);
  return 1;
}

Status FormGetCheckBox(std::int32_t dialog, std::int16_t control, std::int32_t& state) {
  HWND w = nullptr;
  if (const Status st = window_of(dialog, control, w); st != 1) return st;
  state = IsDlgButtonOn(dialog_window(dialog), control);
  return 1;
}

Status FormSetList(std::int32_t dialog, std::int16_t control, const char* text) {
  HWND w = nullptr;
  if (const Status st = window_of(dialog, control, w); st != 1) return st;
  return ListBoxSelectString(dialog_window(dialog), control, text);
}

Status FormGetList(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size) {
  HWND w = nullptr;
  if (const Status st = window_of(dialog, control, w); st != 1) return st;
  ListBoxGetCaretText(dialog_window(dialog), control, buffer, size);
  return 1;
}

Status FormListCount(std::int32_t dialog, std::int16_t control, std::int16_t& index) {
  HWND w = nullptr;
  if (const Status st = window_of(dialog, control, w); st != 1) return st;
  const LRESULT sel = ListBoxGetSelection(dialog_window(dialog), control);
  if (sel < 0) return 0;
  index = static_cast<std::int16_t>(sel);
  return 1;
}

Status FormSetFocus(std::int32_t dialog, std::int16_t control) {
  if (const Status st = DlgSetFocusControl(dialog, control); st != 1) return st;
  HWND w = nullptr;
  window_of(dialog, control, w);
  FocusWindow(w);
  return 1;
}

Status FormCloseWindow(std::int32_t dialog) {
  if (GetFrameMenuOwner() == dialog && GetMdiFrame()) return RestoreFrameMenu();
  HWND w = nullptr;
  if (const Status st = DlgGetHwnd(dialog, w); st != 1) return st;
  win32::SendMessage(w, win32::WM_CLOSE, 0, 0);
  return 1;
}

Status FormShowWindow(std::int32_t dialog, std::int32_t flag) {
  HWND w = nullptr;
  if (const Status st = DlgGetHwnd(dialog, w); st != 1) return st;
  ShowOrHideWindow(w, flag == 1 ? 1 : 0);
  return 1;
}

Status FormSetWindowFocus(std::int32_t dialog) {
  HWND w = nullptr;
  if (const Status st = DlgGetHwnd(dialog, w); st != 1) return st;
  win32::SetFocus(w);
  return 1;
}

Status FormEnableWindow(std::int32_t dialog, std::int32_t flag) { return DlgEnable(dialog, flag); }
Status FormEnableAllWindows(std::int32_t flag) { return DlgEnableAll(flag); }
Status FormGetWindowRect(std::int32_t dialog, RECT& rect) { return DlgGetRect(dialog, rect); }

Status FormScreenRect(RECT& rect) {
  rect = RECT{0, 0, win32::GetSystemMetrics(win32::SM_CXSCREEN), win32::GetSystemMetrics(win32::SM_CYSCREEN)};
  return 1;
}

Status FormClientSize(std::int32_t dialog, RECT& rect) {
  std::int16_t w = 0, h = 0;
  if (const Status st = DlgScreenSizeInUnits(dialog, w, h); st != 1) return st;
  rect = RECT{0, 0, w, h};
  return 1;
}

Status FormEnableControls(std::int32_t dialog, std::int16_t control, std::int32_t flag) {
  std::int16_t first = 0, last = 0;
  if (ChoiceButtonRange(dialog, control, first, last) == 1) {
    for (std::int16_t id = first;; id = static_cast<std::int16_t>(id >= 31999 ? 600 : id + 1)) {
      DlgEnableControl(dialog, id, flag);
      if (id == last) break;
    }
  }
  DlgEnableControl(dialog, control, flag);
  return 1;
}

}  // namespace wsys
