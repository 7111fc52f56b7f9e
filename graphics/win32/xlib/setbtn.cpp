#include "xlib/wrappers.hpp"

namespace wsys {

void CheckedCheckDlgButton(HWND dialog, std::int16_t item, int state) {
  if (!win32::CheckDlgButton(dialog, item, static_cast<UINT>(state)))
    ReportWin32Error("graphics/win32/xlib/setbtn", __LINE__ - 1, "CheckDlgButton",
                     static_cast<int>(win32::GetLastError()));
}

LRESULT SetButtonCheck(HWND button, int state) {
  return win32::SendMessage(button, win32::BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

int IsDlgButtonOn(HWND dialog, std::int16_t item) { return static_cast<int>(win32::IsDlgButtonChecked(dialog, item)); }

}  // namespace wsys
