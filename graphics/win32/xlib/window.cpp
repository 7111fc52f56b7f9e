// Checked calls on windows.
#include "xlib/error.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/window";
int last_error() { return static_cast<int>(win32::GetLastError()); }
}  // namespace

Status RegisterControlClass(const char* name, win32::WNDPROC procedure, HBRUSH background, const char* unit, int line) {
  win32::HINSTANCE module = win32::GetModuleHandle(nullptr);
  win32::WNDCLASSA known{};
  if (win32::GetClassInfo(module, name, &known)) return 1;
  win32::WNDCLASSA wc{};
  wc.style = win32::CS_GLOBALCLASS | win32::CS_DBLCLKS | win32::CS_HREDRAW | win32::CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.hInstance = module;
  wc.hCursor = win32::LoadCursor(nullptr, win32::IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  if (!win32::RegisterClass(&wc))
    ReportWin32Error(unit, line, "RegisterClass", static_cast<std::int32_t>(win32::GetLastError()));
  return 1;
}

HWND CheckedCreateWindow(const char* class_name, const char* title, std::uint32_t style, const RECT& rect, HWND parent,
                         HMENU menu_or_id) {
  win32::HINSTANCE module = win32::GetModuleHandle(nullptr);
  if (!module) {
    ReportWin32Error(kUnit, __LINE__, "GetModuleHandle", last_error());
    return nullptr;
  }
  HWND w = win32::CreateWindowEx(0, class_name, title, style, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, parent, menu_or_id, module, nullptr);
  if (!w) ReportWin32Error(kUnit, __LINE__ - 2, "CreateWindow", last_error());
  return w;
}

Status CheckedAdjustWindowRect(RECT& rect, std::uint32_t style) {
  if (win32::AdjustWindowRect(&rect, style, FALSE)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "AdjustWindowRect", last_error());
  return 0;
}

Status CheckedMoveWindow(HWND window, const RECT& rect) {
  if (win32::MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "SetWindowPos", last_error());
  return 0;
}

Status CheckedGetWindowRect(HWND window, RECT& rect) {
  if (win32::GetWindowRect(window, &rect)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "GetWindowRect", last_error());
  return 0;
}

Status CheckedGetClientRect(HWND window, RECT& rect) {
  if (win32::GetClientRect(window, &rect)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "GetClientRect", last_error());
  return 0;
}

Status CheckedScreenToClient(HWND window, POINT& point) {
  if (win32::ScreenToClient(window, &point)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "ScreenToClient", last_error());
  return 0;
}

Status CheckedClientToScreen(HWND window, POINT& point) {
  if (win32::ClientToScreen(window, &point)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "ClientToScreen", last_error());
  return 0;
}

int InvalidateWindow(HWND window) { return win32::InvalidateRect(window, nullptr, TRUE); }
int UpdateWindowNow(HWND window) { return win32::UpdateWindow(window); }

}  // namespace wsys
