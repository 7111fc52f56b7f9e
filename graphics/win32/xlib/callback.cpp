// Subclassing a window by replacing its window procedure.
#include "xlib/error.hpp"

namespace wsys {

WNDPROC CheckedSetWindowProc(HWND window, WNDPROC procedure) {
  const auto old = win32::SetWindowLong(window, win32::GWL_WNDPROC, reinterpret_cast<win32::LONG_PTR>(procedure));
  if (old == 0)
    ReportWin32Error("graphics/win32/xlib/callback", __LINE__ - 2, "SetWindowLong",
                     static_cast<int>(win32::GetLastError()));
  return reinterpret_cast<WNDPROC>(old);
}

}  // namespace wsys
