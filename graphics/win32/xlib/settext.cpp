#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/settext";
}

void CheckedSetDlgItemText(HWND dialog, std::int16_t item, const char* text) {
  if (!win32::SetDlgItemText(dialog, item, text))
    ReportWin32Error(kUnit, __LINE__ - 1, "SetDlgItemText", static_cast<int>(win32::GetLastError()));
}

Status CheckedSetWindowText(HWND window, const char* text) {
  if (win32::SetWindowText(window, text)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "SetWindowText", static_cast<int>(win32::GetLastError()));
  return 0;
}

LRESULT LimitEditText(HWND edit, std::int16_t count) {
  return win32::SendMessage(edit, win32::EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
}

}  // namespace wsys
