// Placing windows: in the parent, in the topmost band, centred.
#include "xlib/units.hpp"

namespace wsys {
namespace {
constexpr const char* kWindowUnit = "graphics/win32/xlib/window";
constexpr const char* kUnit = "graphics/win32/xlib/center";
int last_error() { return static_cast<int>(win32::GetLastError()); }
}  // namespace

Status GetWindowRectInParent(HWND window, RECT& rect) {
  if (!win32::GetWindowRect(window, &rect)) {
    ReportWin32Error(kWindowUnit, __LINE__ - 1, "GetWindowRect", last_error());
    return 0;
  }
  HWND parent = win32::GetParent(window);
  POINT a{rect.left, rect.top}, b{rect.right, rect.bottom};
  win32::ScreenToClient(parent, &a);
  win32::ScreenToClient(parent, &b);
  rect = RECT{a.x, a.y, b.x, b.y};
  return 1;
}

Status SetWindowTopmost(HWND window, int flag) {
  RECT r{};
  const Status st = CheckedGetWindowRect(window, r);
  if (st != 1) return st;
  HWND after = win32::HWND_NOTOPMOST;
  if (flag == 1) {
    win32::SetForegroundWindow(window);
    after = win32::HWND_TOPMOST;
  }
  if (!win32::SetWindowPos(window, after, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           win32::SWP_FRAMECHANGED | win32::SWP_NOMOVE | win32::SWP_NOSIZE)) {
    ReportWin32Error(kWindowUnit, __LINE__ - 2, "SetWindowPos", last_error());
    return 0;
  }
  return 1;
}

void CentreWindow(HWND window) {
  const int screen_w = win32::GetSystemMetrics(win32::SM_CXSCREEN);
  const int screen_h = win32::GetSystemMetrics(win32::SM_CYSCREEN);
  HWND reference = win32::GetWindow(window, win32::GW_OWNER);
  if (!reference) reference = win32::GetDesktopWindow();
  RECT ref{};
  int ref_w = 0, ref_h = 0;
  if (reference && win32::IsWindow(reference)) {
    if (!win32::GetWindowRect(reference, &ref)) ReportWin32Error(kUnit, __LINE__, "GetWindowRect", last_error());
    ref_w = ref.right - ref.left;
    ref_h = ref.bottom - ref.top;
  }
  RECT own{};
  if (!win32::GetWindowRect(window, &own)) ReportWin32Error(kUnit, __LINE__, "GetWindowRect", last_error());
  const int w = own.right - own.left, h = own.bottom - own.top;
  int x = (ref_w - w) / 2 + ref.left;
  int y = (ref_h - h) / 2 + ref.top;
  if (x < 0 || y < 0 || x + w > screen_w || y + h > screen_h) {
    x = (screen_w - w) / 2;
    y = (screen_h - h) / 2;
  }
  if (!win32::MoveWindow(window, x, y, w, h, TRUE)) ReportWin32Error(kUnit, __LINE__, "MoveWindow", last_error());
}

}  // namespace wsys
