#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
std::int16_t metric(int index) { return static_cast<std::int16_t>(win32::GetSystemMetrics(index)); }
}  // namespace

Status GetScreenSize(std::int16_t& width, std::int16_t& height) {
  width = metric(win32::SM_CXSCREEN);
  height = metric(win32::SM_CYSCREEN);
  return 1;
}
Status GetDlgFrameSize(std::int16_t& width, std::int16_t& height) {
  width = metric(win32::SM_CXDLGFRAME);
  height = metric(win32::SM_CYDLGFRAME);
  return 1;
}
Status GetFrameSize(std::int16_t& width, std::int16_t& height) {
  width = metric(win32::SM_CXFRAME);
  height = metric(win32::SM_CYFRAME);
  return 1;
}
Status GetCaptionHeight(std::int16_t& height) {
  height = metric(win32::SM_CYCAPTION);
  return 1;
}
Status GetMenuBarHeight(std::int16_t& height) {
  height = metric(win32::SM_CYMENU);
  return 1;
}

int HasNewShell() {
  win32::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;  // 148 bytes
  if (!win32::GetVersionEx(&info)) return 0;
  if (info.dwPlatformId == win32::VER_PLATFORM_WIN32_WINDOWS) return 1;
  return info.dwPlatformId == win32::VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 4 ? 1 : 0;
}

}  // namespace wsys
