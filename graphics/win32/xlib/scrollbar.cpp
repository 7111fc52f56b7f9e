#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/scrollbar";
}

Status CheckedSetScrollBarRange(HWND bar, int minimum, int maximum) {
  if (win32::SetScrollRange(bar, win32::SB_CTL, minimum, maximum, TRUE)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "SetScrollRange", static_cast<int>(win32::GetLastError()));
  return 0;
}

Status SetScrollBarPos(HWND bar, int position) {
  win32::SetScrollPos(bar, win32::SB_CTL, position, TRUE);
  return 1;
}

int EnableScrollBarArrows(HWND bar, int flag) {
  return CheckedPostMessage(bar, win32::SBM_ENABLE_ARROWS, flag == 1 ? win32::ESB_ENABLE_BOTH : win32::ESB_DISABLE_BOTH,
                            0);
}

Status SetWindowScrollRange(HWND window, int vertical, std::int16_t minimum, std::int16_t maximum) {
  if (!win32::SetScrollRange(window, vertical == 1 ? win32::SB_VERT : win32::SB_HORZ, minimum, maximum, TRUE))
    ReportWin32Error(kUnit, __LINE__ - 1, "SetScrollRange", static_cast<int>(win32::GetLastError()));
  return 1;
}

Status SetWindowScrollPos(HWND window, int vertical, std::int16_t position) {
  win32::SetScrollPos(window, vertical == 1 ? win32::SB_VERT : win32::SB_HORZ, position, TRUE);
  return 1;
}

}  // namespace wsys
