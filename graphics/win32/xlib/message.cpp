// Posting and sending messages, window texts, focus and enabling.
#include "xlib/error.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/message";
}

int CheckedPostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const int r = win32::PostMessage(window, message, wparam, lparam);
  if (r == 0) ReportWin32Error(kUnit, __LINE__ - 1, "PostMessage", static_cast<int>(win32::GetLastError()));
  return r;
}

LRESULT SendWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return win32::SendMessage(window, message, wparam, lparam);
}

int SetWindowEnabled(HWND window, int flag) { return win32::EnableWindow(window, flag); }
int EnableDlgItem(HWND dialog, std::int16_t item, int flag) {
  return win32::EnableWindow(win32::GetDlgItem(dialog, item), flag);
}
int GetWindowString(HWND window, char* buffer, std::int16_t maximum) {
  return win32::GetWindowText(window, buffer, maximum);
}
int GetDlgItemString(HWND dialog, std::int16_t item, char* buffer, std::int16_t maximum) {
  return static_cast<int>(win32::GetDlgItemText(dialog, item, buffer, maximum));
}
HWND FocusWindow(HWND window) { return win32::SetFocus(window); }
void FocusDlgItem(HWND dialog, std::int16_t item) { win32::SetFocus(win32::GetDlgItem(dialog, item)); }
Status GetFocusHwnd(HWND& window) {
  window = win32::GetFocus();
  return 1;
}
Status GetActiveHwnd(HWND& window) {
  window = win32::GetActiveWindow();
  return 1;
}

}  // namespace wsys
