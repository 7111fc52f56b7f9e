#include "xlib/wrappers.hpp"

namespace wsys {

HWND CheckedGetParent(HWND window) {
  HWND parent = win32::GetParent(window);
  if (!parent)
    ReportWin32Error("graphics/win32/xlib/parent", __LINE__ - 2, "GetParent", static_cast<int>(win32::GetLastError()));
  return parent;
}

}  // namespace wsys
