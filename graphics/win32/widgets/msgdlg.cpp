#include "widgets/msgdlg.hpp"

#include <type_traits>
#include <cstring>
#include <new>

#include "vmbase/baseops.hpp"
#include "vmbase/datenum.hpp"
#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "widgets/formloop.hpp"
#include "widgets/listwalk.hpp"
#include "xlib/units.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr int kMessageTemplate = 1000, kPopupTemplate = 1100;
constexpr std::int16_t kContinue = 1003, kPause = 1002, kQuit = 1004, kLines = 1001;
constexpr std::int16_t kOk = 1102, kCancel = 1103, kEntries = 1101;
constexpr std::int16_t kStopLine = 36;
constexpr int kMessageDomain = 3;

struct State {
  HWND message = nullptr;
  std::int16_t lines = 0;
  HFONT messageFont = nullptr;
  HWND popup = nullptr;
  std::int32_t popupId = 0;
  HFONT popupFont = nullptr;
};
State& state() {
  static State s;
  return s;
}

bool japanese() { return vm::ceucchk() == 22; }

// A fixed face for the list: Courier, or for the Japanese code set the
// gothic face of its own encoding.
HFONT list_font() {
  win32::LOGFONTA lf{};
  if (japanese()) {
    static const char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
    lf.lfHeight = 12;
    lf.lfCharSet = 1;
    std::memcpy(lf.lfFaceName, kGothic, sizeof kGothic);
  } else {
    lf.lfHeight = 8;
    std::memcpy(lf.lfFaceName, "Courier", 8);
  }
  return win32::CreateFontIndirect(&lf);
}

void set_caption(HWND dialog, std::int16_t id, const char* text, HFONT font) {
  if (japanese()) SendFontToWindow(win32::GetDlgItem(dialog, id), font);
  CheckedSetDlgItemText(dialog, id, vm::i18nsubC(vm::i18ndomC(kMessageDomain), text));
}

void toggle_topmost(HWND dialog) {
  HMENU system = win32::GetSystemMenu(dialog, FALSE);
  const bool checked = win32::GetMenuState(system, kAlwaysOnTopCommand, win32::MF_BYCOMMAND) == win32::MF_CHECKED;
  win32::CheckMenuItem(system, kAlwaysOnTopCommand,
                       win32::MF_BYCOMMAND | (checked ? win32::MF_UNCHECKED : win32::MF_CHECKED));
  SetWindowTopmost(dialog, checked ? 0 : 1);
}

void always_on_top(HWND dialog) {
  HMENU system = win32::GetSystemMenu(dialog, FALSE);
  win32::AppendMenu(system, win32::MF_SEPARATOR, 0, nullptr);
  win32::AppendMenu(system, win32::MF_STRING | win32::MF_CHECKED, kAlwaysOnTopCommand, "Always On &Top");
  SetWindowTopmost(dialog, 1);
}

// A dialog of the resources registered as the loop's modeless dialog; null
// (and nothing left of it) when another one is registered.
HWND open_modeless(int template_id, DLGPROC procedure, HFONT& font) {
  const HFONT before = font;
  HWND dialog = CreateResourceDialog(nullptr, template_id, procedure);
  if (!dialog) return nullptr;
  if (FormSetModeless(dialog) != 1) {
    if (font && font != before) DeleteFontHandle(font);
    font = before;
    win32::DestroyWindow(dialog);
    return nullptr;
  }
  always_on_top(dialog);
  return dialog;
}

std::int32_t loop_state() {
  std::int32_t window = 0;
  std::int16_t control = 0, st = 0;
  FormMessageLoop(window, control, st);
  return st;
}

void free_entries() {
  for (PopupEntry* e : ListRecords<PopupEntry>(kPopupEntryList)) {
    ListUnlink(kPopupEntryList, e);
    if (e->text) MemFree(e->text);
    e->marker = 0;
    MemFree(e);
  }
}

void close_popup(std::int16_t result, std::int32_t entry) {
  State& s = state();
  if (s.popupFont) DeleteFontHandle(s.popupFont);
  s.popupFont = nullptr;
  CloseDialog(s.popup, result);
  s.popup = nullptr;
  FormClearModeless();
  FormEndLoop(s.popupId, entry, 0);
}

void popup_ok() {
  const LRESULT selected = ListBoxGetSelection(state().popup, kEntries);
  close_popup(kOk, selected >= 0 ? static_cast<std::int32_t>(selected) + 1 : -99);
}
}  // namespace

HWND MessageDialogWindow() { return state().message; }
HWND PopupListWindow() { return state().popup; }

void MessageDialogsResetForTest() {
  free_entries();
  state() = State{};
}

Status MessageDialogOpen() {
  State& s = state();
  s.lines = 0;
  HWND dialog = open_modeless(kMessageTemplate, MessageDialogProc, s.messageFont);
  if (!dialog) return 0;
  s.message = dialog;
  win32::ShowWindow(dialog, win32::SW_SHOW);
  return 1;
}

std::int32_t MessageDialogAddLine(const char* text) {
  State& s = state();
  if (!s.message) return -2;
  ListBoxAddString(s.message, kLines, text ? text : "");
  s.lines = static_cast<std::int16_t>(s.lines + 1);
  if (s.lines == kStopLine) {
    EnableDlgItem(s.message, kContinue, 1);
    EnableDlgItem(s.message, kPause, 0);
    return loop_state() == kQuit ? -2 : 1;
  }
  win32::MSG msg{};
  if (win32::PeekMessage(&msg, s.message, 0, 0, win32::PM_REMOVE)) {
    win32::TranslateMessage(&msg);
    win32::DispatchMessage(&msg);
  }
  return 1;
}

std::int32_t MessageDialogWait() {
  State& s = state();
  if (!s.message) return 0;
  EnableDlgItem(s.message, kContinue, 0);
  EnableDlgItem(s.message, kPause, 0);
  return loop_state() == kQuit ? -2 : 1;
}

win32::INT_PTR MessageDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  State& s = state();
  switch (message) {
    case win32::WM_INITDIALOG:
      s.messageFont = list_font();
      SendFontToWindow(win32::GetDlgItem(dialog, kLines), s.messageFont);
      set_caption(dialog, kContinue, "&Continue", s.messageFont);
      set_caption(dialog, kPause, "&Pause", s.messageFont);
      set_caption(dialog, kQuit, "&Quit", s.messageFont);
      EnableDlgItem(dialog, kContinue, 0);
      EnableDlgItem(dialog, kPause, 0);
      EnableDlgItem(dialog, kQuit, 1);
      return 1;
    case win32::WM_CLOSE: win32::SendMessage(dialog, win32::WM_COMMAND, kQuit, 0); return 1;
    case win32::WM_COMMAND:
      switch (win32::LOWORD(wparam)) {
        case kContinue:
          EnableDlgItem(dialog, kContinue, 0);
          EnableDlgItem(dialog, kPause, 1);
          FormEndLoop(0, 0, 0);
          return 1;
        case kPause:
          EnableDlgItem(dialog, kContinue, 1);
          EnableDlgItem(dialog, kPause, 0);
          loop_state();
          return 1;
        case kQuit:
          if (s.messageFont) DeleteFontHandle(s.messageFont);
          s.messageFont = nullptr;
          CloseDialog(dialog, kQuit);
          FormClearModeless();
          s.message = nullptr;
          FormEndLoop(0, 0, kQuit);
          return 1;
        default: return 0;
      }
    case win32::WM_SYSCOMMAND:
      if (win32::LOWORD(wparam) != kAlwaysOnTopCommand) return 0;
      toggle_topmost(dialog);
      return 1;
    default: return 0;
  }
}

Status PopupListAddItem(const char* text) {
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(PopupEntry)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<PopupEntry>, "a record in a memory block is never destroyed");
  auto* e = new (block) PopupEntry();
  const char* t = text ? text : "";
  const std::size_t n = std::strlen(t);
  void* copy = nullptr;
  if (MemAlloc(&copy, n + 1) != 1) {
    MemFree(e);
    return 999;
  }
  std::memcpy(copy, t, n + 1);
  e->text = static_cast<char*>(copy);
  if (const Status st = ListAppend(kPopupEntryList, e); st != 1) {
    MemFree(e->text);
    MemFree(e);
    return st;
  }
  return 1;
}

Status PopupListOpen(std::int32_t window_id, const char* title, std::int32_t x, std::int32_t y) {
  State& s = state();
  HWND dialog = open_modeless(kPopupTemplate, PopupListDlgProc, s.popupFont);
  if (!dialog) return 0;
  s.popup = dialog;
  s.popupId = window_id;
  if (x > 0 || y > 0) {
    RECT r{};
    CheckedGetWindowRect(dialog, r);
    CheckedMoveWindow(dialog, RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)});
  } else {
    CentreWindow(dialog);
  }
  if (title) CheckedSetWindowText(dialog, title);
  win32::ShowWindow(dialog, win32::SW_SHOW);
  for (PopupEntry* e : ListRecords<PopupEntry>(kPopupEntryList)) ListBoxAddString(dialog, kEntries, e->text);
  free_entries();
  // The list is still empty when the dialog initialises: the first entry is
  // selected once the entries are in, so OK at once picks it.
  ListBoxSetSelection(dialog, kEntries, 0);
  return 1;
}

Status PopupListSelect(std::int32_t index) {
  State& s = state();
  if (!s.popup) return 0;
  ListBoxSetSelection(s.popup, kEntries, static_cast<std::int16_t>(index));
  return 1;
}

Status PopupListRun() {
  State& s = state();
  if (s.popup) close_popup(kCancel, -99);
  else FormEndLoop(s.popupId, -99, 0);
  return 1;
}

win32::INT_PTR PopupListDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  State& s = state();
  switch (message) {
    case win32::WM_INITDIALOG:
      s.popupFont = list_font();
      SendFontToWindow(win32::GetDlgItem(dialog, kEntries), s.popupFont);
      set_caption(dialog, kOk, "&OK", s.popupFont);
      set_caption(dialog, kCancel, "&Cancel", s.popupFont);
      FocusDlgItem(dialog, kEntries);
      ListBoxSetSelection(dialog, kEntries, 0);
      return 0;
    case win32::WM_CLOSE: win32::SendMessage(dialog, win32::WM_COMMAND, kCancel, 0); return 1;
    case win32::WM_COMMAND: {
      const int id = win32::LOWORD(wparam);
      if (dialog != s.popup) return 0;
      if ((id == kEntries && win32::HIWORD(wparam) == win32::LBN_DBLCLK) || id == kOk) {
        popup_ok();
        return 1;
      }
      if (id == kCancel) {
        close_popup(kCancel, -99);
        return 1;
      }
      return 0;
    }
    case win32::WM_SYSCOMMAND:
      if (win32::LOWORD(wparam) != kAlwaysOnTopCommand) return 0;
      toggle_topmost(dialog);
      return 1;
    default: return 0;
  }
}

}  // namespace wsys
