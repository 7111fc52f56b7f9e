#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/menu";
int last_error() { return static_cast<int>(win32::GetLastError()); }
}  // namespace

int CheckMenuCommand(HWND window, std::int16_t command, int flag) {
  return static_cast<int>(win32::CheckMenuItem(win32::GetMenu(window), static_cast<UINT>(command),
                                               win32::MF_BYCOMMAND | (flag ? win32::MF_CHECKED : win32::MF_UNCHECKED)));
}

void EnableMenuCommand(HWND window, std::int16_t command, int flag) {
  HMENU menu = win32::GetMenu(window);
  if (menu)
    win32::EnableMenuItem(menu, static_cast<UINT>(command),
                          win32::MF_BYCOMMAND | (flag ? win32::MF_ENABLED : win32::MF_GRAYED));
}

void EnableMenuPosition(HWND window, int position, int flag) {
  HMENU menu = win32::GetMenu(window);
  if (menu)
    win32::EnableMenuItem(menu, static_cast<UINT>(position),
                          win32::MF_BYPOSITION | (flag ? win32::MF_ENABLED : win32::MF_GRAYED));
}

void RenameMenuCommand(HWND window, std::int16_t command, const char* text) {
  if (!win32::ModifyMenu(win32::GetMenu(window), static_cast<UINT>(command), win32::MF_BYCOMMAND | win32::MF_STRING,
                         static_cast<win32::UINT_PTR>(command), text))
    ReportWin32Error(kUnit, __LINE__ - 2, "ModifyMenu", last_error());
}

void RenameMenuPosition(HWND window, int position, const char* text) {
  HMENU menu = win32::GetMenu(window);
  if (!menu) return;
  if (!win32::ModifyMenu(menu, static_cast<UINT>(position), win32::MF_BYPOSITION | win32::MF_STRING, 0, text))
    ReportWin32Error(kUnit, __LINE__ - 1, "ModifyMenu", last_error());
}

int IsMenuCommandChecked(HWND window, std::int16_t command) {
  const UINT state = win32::GetMenuState(win32::GetMenu(window), static_cast<UINT>(command), win32::MF_BYCOMMAND);
  return state == win32::MF_CHECKED ? 1 : 0;
}

Status CheckedSetMenu(HWND window, HMENU menu) {
  if (win32::SetMenu(window, menu)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "SetMenu", last_error());
  return 0;
}

int CheckedDestroyMenu(HMENU menu) {
  if (!menu) return 0;
  const int r = win32::DestroyMenu(menu);
  if (r == 0) ReportWin32Error(kUnit, __LINE__ - 1, "DestroyMenu", last_error());
  return r;
}

Status CheckedDeleteMenu(HWND window, std::int16_t command) {
  HMENU menu = win32::GetMenu(window);
  if (!menu) return 0;
  if (win32::DeleteMenu(menu, static_cast<UINT>(command), win32::MF_BYCOMMAND)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "DeleteMenu", last_error());
  return 0;
}

int EnableCloseCommand(HWND window, int flag) {
  win32::EnableMenuItem(win32::GetSystemMenu(window, FALSE), win32::SC_CLOSE,
                        win32::MF_BYCOMMAND | (flag ? win32::MF_ENABLED : win32::MF_GRAYED));
  return 1;
}

}  // namespace wsys
