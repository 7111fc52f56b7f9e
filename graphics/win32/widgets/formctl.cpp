#include "widgets/formctl.hpp"

#include <type_traits>
#include <new>
#include <string>
#include <vector>

#include "vmbase/baseops.hpp"
#include "vmbase/datenum.hpp"
#include "vmbase/showbuf.hpp"
#include "widgets/bridge.hpp"
#include "widgets/createdlg.hpp"
#include "driver/bmscroll.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/fit.hpp"
#include "widgets/iconbtn.hpp"
#include "widgets/mdidlg.hpp"
#include "widgets/menus.hpp"
#include "widgets/slider.hpp"
#include "widgets/statline.hpp"
#include "xlib/keyedlist.hpp"
#include "xlib/units.hpp"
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
struct Field {
  HWND window = nullptr;
  std::int16_t cw = 0, ch = 0;
};

// Steps 1 and 3 of making a field: the control at (0, 0, 0, 0), then the
// dialog's units and the control's window.
Status make_field(std::int32_t kind, std::int32_t dialog, std::int16_t control, const char* text, std::uint32_t style,
                  Field& field) {
  if (const Status st = DlgCreateControl(kind, dialog, control, text, style, RECT{0, 0, 0, 0}); st != 1) return st;
  HFONT font = nullptr;
  if (const Status st = DlgGetFontUnits(dialog, font, field.cw, field.ch); st != 1) return st;
  return DlgControlHwnd(dialog, control, field.window);
}

std::string show_line(int number) {
  char line[1024] = {};
  vm::shwrdrC(number, line, sizeof line);
  std::string text = line;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Status make_input(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t maximum, std::int16_t row,
                  std::int16_t column, std::int16_t width, std::uint32_t style) {
  Field f;
  if (const Status st = make_field(kEditControl, dialog, control, text, style, f); st != 1) return st;
  LimitEditText(f.window, maximum);
  if (const Status st = FitInputControl(row, column, width, f.window, f.cw, f.ch); st != 1) return st;
  return FitRegister(f.window, 0, control, control);
}
}  // namespace

bool MultibyteWidthOn() {
  const char* v = vm::QORA_getenv("VM_MULTIBYTEWIDTH");
  return v && (v[0] == 'o' || v[0] == 'O') && (v[1] == 'n' || v[1] == 'N');
}

Status FormCreateInput(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t maximum,
                       std::int16_t row, std::int16_t column, std::int16_t width) {
  if (vm::ceucchk() > 0 && MultibyteWidthOn()) width = static_cast<std::int16_t>(width * 2);
  return make_input(dialog, control, text, maximum, row, column, width, 0);
}

Status FormCreatePasswordInput(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t maximum,
                               std::int16_t row, std::int16_t column, std::int16_t width) {
  return make_input(dialog, control, text, maximum, row, column, width, win32::ES_PASSWORD);
}

Status FormCreateDisplay(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t row,
                         std::int16_t column, std::int16_t width) {
  Field f;
  if (const Status st = make_field(kTextControl, dialog, control, text, 0, f); st != 1) return st;
  if (const Status st = FitTextControl(row, column, width, text, f.window, f.cw, f.ch); st != 1) return st;
  return FitRegister(f.window, 1, control, control);
}

Status FormCreateButton(std::int32_t dialog, std::int16_t control, const char* label, std::int16_t row,
                        std::int16_t column, std::int16_t width) {
  Field f;
  if (const Status st = make_field(kPushButton, dialog, control, label, 0, f); st != 1) return st;
  if (const Status st = FitButtonControl(row, column, width, label, f.window, f.cw, f.ch); st != 1) return st;
  return FitRegister(f.window, 2, control, control);
}

Status FormCreateChoice(std::int32_t dialog, std::int16_t control, std::int16_t count, std::int16_t row,
                        std::int16_t column) {
  std::string label = show_line(1);
  Field f;
  if (const Status st = make_field(kRadioButton, dialog, control, label.c_str(), win32::WS_GROUP, f); st != 1)
    return st;
  auto width = static_cast<std::int16_t>(label.size());
  if (const Status st = FitChoiceControl(row, column, width, label.c_str(), f.window, f.cw, f.ch); st != 1) return st;
  if (const Status st = FitRegister(f.window, 6, control, control); st != 1) return st;
  for (int i = 2; i <= count; ++i) {
    const std::string next = show_line(i);
    std::int16_t id = 0;
    if (const Status st = ChoiceButtonAdd(dialog, control, static_cast<std::int16_t>(i), id); st != 1) return st;
    Field b;
    if (const Status st = make_field(kRadioButton, dialog, id, next.c_str(), 0, b); st != 1) return st;
    column = static_cast<std::int16_t>(column + label.size() + 3);
    width = static_cast<std::int16_t>(next.size());
    if (const Status st = FitChoiceControl(row, column, width, next.c_str(), b.window, b.cw, b.ch); st != 1) return st;
    if (const Status st = FitRegister(b.window, 6, id, control); st != 1) return st;
    label = next;
  }
  bridge().shwfre();
  return 1;
}

Status FormCreateList(std::int32_t dialog, std::int16_t control, const char* text, std::int16_t row,
                      std::int16_t column, std::int16_t width, std::int16_t height) {
  Field f;
  if (const Status st = make_field(kListBoxControl, dialog, control, text, win32::WS_HSCROLL, f); st != 1) return st;
  ListBoxSetExtent(dialog_window(dialog), control, 1000);
  if (const Status st = FitListControl(row, column, width, height, f.window, f.cw, f.ch); st != 1) return st;
  return FitRegister(f.window, 8, control, control);
}

Status FormFillList(std::int32_t dialog, std::int16_t control, std::int16_t count) {
  HWND w = nullptr;
  if (const Status st = window_of(dialog, control, w); st != 1) return st;
  HWND parent = dialog_window(dialog);
  ListBoxClear(parent, control);
  if (count <= 0) return 1;
  for (int i = 1; i <= count; ++i) ListBoxAddString(parent, control, show_line(i).c_str());
  bridge().shwfre();
  ListBoxSetSelection(parent, control, 0);
  return 1;
}

Status FormCreateCheckBox(std::int32_t dialog, std::int16_t control, std::int16_t row, std::int16_t column) {
  Field f;
  if (const Status st = make_field(kCheckBox, dialog, control, nullptr, 0, f); st != 1) return st;
  if (const Status st = FitCheckBox(row, column, f.window, f.cw, f.ch); st != 1) return st;
  return FitRegister(f.window, 10, control, control);
}

Status FormCreatePictureButton(std::int32_t dialog, std::int16_t control, const char* file, std::int16_t row,
                               std::int16_t column, std::int16_t width, std::int16_t height) {
  Field f;
  if (const Status st = make_field(kOwnerDrawButton, dialog, control, nullptr, 0, f); st != 1) return st;
  // placed on its cells first: the picture then sizes the button from there
  if (const Status st = FitBlockControl(row, column, width, height, f.window, f.cw, f.ch); st != 1) return st;
  if (const Status st = PicButtonCreate(dialog, control, file, 1); st != 1) return st;
  return FitRegister(f.window, 7, control, control);
}

Status FormCreateSlider(std::int32_t dialog, std::int16_t control, float minimum, float maximum, float step,
                        std::int32_t integer, std::int16_t width, std::int16_t row, std::int16_t column) {
  if (const Status st = DlgCreateControl(kHScrollBar, dialog, control, nullptr, 0, RECT{0, 0, 0, 0}); st != 1)
    return st;
  if (const Status st = SliderCreate(dialog, control, integer, minimum, maximum, step, minimum); st != 1) return st;
  std::int16_t low = 0, high = 0;
  if (const Status st = ChoiceButtonAdd(dialog, control, 2, low); st != 1) return st;
  if (const Status st = ChoiceButtonAdd(dialog, control, 3, high); st != 1) return st;
  return SliderAddLabels(dialog, low, high, control, row, column, width);
}

Status FormSetSlider(std::int32_t dialog, std::int16_t control, float value) {
  return SliderSetValue(dialog, control, value);
}

Status FormGetSlider(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size) {
  return SliderGetText(dialog, control, buffer, size > 0 ? static_cast<std::size_t>(size) : 0);
}

Status FormCreateIconButton(std::int32_t dialog, std::int16_t control, const char* file, std::int16_t row,
                            std::int16_t column, std::int16_t width, std::int16_t height) {
  Field f;
  if (const Status st = make_field(kOwnerDrawButton, dialog, control, nullptr, 0, f); st != 1) return st;
  if (const Status st = FitBlockControl(row, column, width, height, f.window, f.cw, f.ch); st != 1) return st;
  if (const Status st = FitRegister(f.window, 9, control, control); st != 1) return st;
  RECT at{};
  if (const Status st = GetWindowRectInParent(f.window, at); st != 1) return st;
  return IconCtlCreate(dialog, control, kXbmPicture, file, at);
}

Status FormSetIconButton(std::int32_t dialog, std::int16_t control, const char* file) {
  return IconCtlSetPicture(dialog, control, file);
}

namespace {
Status symbol_canvas(std::int32_t dialog, std::int16_t control, std::int32_t& canvas) {
  std::int16_t id = 0;
  if (const Status st = BmScrollCanvasId(dialog_window(dialog), control, id); st != 1) return st;
  canvas = id;
  return 1;
}
}  // namespace

Status FormCreateSymbolList(std::int32_t dialog, std::int16_t control, const char* text, std::int32_t kind,
                            std::int16_t row, std::int16_t column, std::int16_t width, std::int16_t height) {
  Field f;
  if (const Status st = make_field(kBitmapScroll, dialog, control, nullptr, 0, f); st != 1) return st;
  std::int32_t canvas = 0;
  if (const Status st = symbol_canvas(dialog, control, canvas); st != 1) return st;
  bridge().sywopn(kind, text ? text : "", 1, 2, canvas);
  if (const Status st = FitListControl(row, column, width, height, f.window, f.cw, f.ch); st != 1) return st;
  BmScrollFitCanvas(f.window);
  return FitRegister(f.window, 12, control, control);
}

Status FormCreateSymbolPick(std::int32_t dialog, std::int16_t control, const char* text, std::int32_t kind,
                            std::int16_t row, std::int16_t column, std::int16_t width) {
  Field f;
  if (const Status st = make_field(kScrollCanvas, dialog, control, nullptr, 0, f); st != 1) return st;
  std::int32_t canvas = 0;
  if (const Status st = symbol_canvas(dialog, control, canvas); st != 1) return st;
  bridge().sywopn(kind, text ? text : "", 2, 2, canvas);
  if (const Status st = FitRowControl(row, column, width, f.window, f.cw, f.ch); st != 1) return st;
  return FitRegister(f.window, 13, control, control);
}

Status FormGetSymbolList(std::int32_t dialog, std::int16_t control, char* buffer, std::int16_t size) {
  return BmScrollSymbolText(dialog_window(dialog), control, buffer, size);
}

Status FormSetSymbolList(std::int32_t dialog, std::int16_t control, std::int32_t symbol) {
  std::int32_t canvas = 0, status = 0;
  if (const Status st = symbol_canvas(dialog, control, canvas); st != 1) return st;
  bridge().drawSymbol(canvas, symbol, status);
  return status == 0 ? 1 : 0;
}

Status FormSetSymbolPick(std::int32_t dialog, std::int16_t control, std::int32_t symbol) {
  std::int32_t canvas = 0, status = 0;
  if (const Status st = symbol_canvas(dialog, control, canvas); st != 1) return st;
  bridge().drawSymbolSet(canvas, symbol, status);
  return status == 0 ? 1 : 0;
}

Status FormCreateStatusLine(std::int32_t dialog, std::int16_t control, const char* text) {
  return StatusLineCreate(dialog, control, nullptr, -1, text);
}

Status FormSetStatusText(std::int32_t dialog, const char* text) { return StatusLineSetText(dialog, text); }

namespace {
HMENU dialog_menu(std::int32_t dialog) {
  DialogRecord* r = nullptr;
  if (DialogFind(dialog, r) != 1) return nullptr;
  return r->state->menu ? r->state->menu : win32::GetMenu(r->window);
}
}  // namespace

Status FormEnableMenuItem(std::int32_t dialog, std::int32_t number, std::int32_t flag) {
  if (HMENU bar = dialog_menu(dialog)) MenuEnableChoice(bar, number, flag);
  return 1;
}

Status FormEnableMenuBarItem(std::int32_t dialog, std::int32_t position, std::int32_t flag) {
  HMENU bar = dialog_menu(dialog);
  if (!bar) return 1;
  // A dialog disabled as a whole gives its bar entries back as it recorded
  // them when it is enabled again: there the recorded state is changed, and
  // the entry stays grey until then.
  DialogRecord* r = nullptr;
  if (DialogFind(dialog, r) == 1 && r->state->menu == bar && !r->state->enabled) {
    if (position >= 0 && position < kMenuItemStates && position < win32::GetMenuItemCount(bar))
      r->state->itemStates[position] = flag == 1 ? 1 : 0;
    return 1;
  }
  MenuEnableBarItem(bar, position, flag);
  win32::DrawMenuBar(dialog_window(dialog));
  return 1;
}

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
  static_assert(std::is_trivially_destructible_v<ChoiceButtonRecord>, "a record in a memory block is never destroyed");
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
