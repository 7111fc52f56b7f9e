#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/cursor";
int last_error() { return static_cast<int>(win32::GetLastError()); }

HCURSOR set_system_cursor(win32::LPCSTR which, int line) {
  HCURSOR c = win32::LoadCursor(nullptr, which);
  if (!c) ReportWin32Error(kUnit, line, "LoadCursor", last_error());
  return win32::SetCursor(c);
}
}  // namespace

HCURSOR SetArrowCursor() { return set_system_cursor(win32::IDC_ARROW, __LINE__); }
HCURSOR SetWaitCursor() { return set_system_cursor(win32::IDC_WAIT, __LINE__); }

Status LoadResourceCursor(int cursor_id, HCURSOR& cursor) {
  cursor = win32::LoadCursor(ResourceModule(), win32::MAKEINTRESOURCE(cursor_id));
  if (!cursor) ReportWin32Error(kUnit, __LINE__ - 1, "LoadCursor", last_error());
  return 1;
}

Status SetCursorIfAny(HCURSOR cursor) {
  if (!cursor) return 0;
  win32::SetCursor(cursor);
  return 1;
}

Status CheckedGetCursorPos(POINT& point) {
  if (win32::GetCursorPos(&point)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "GetCursorPos", last_error());
  return 0;
}

Status CheckedSetCursorPos(std::int16_t x, std::int16_t y) {
  if (win32::SetCursorPos(x, y)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "SetCursorPos", last_error());
  return 0;
}

}  // namespace wsys
