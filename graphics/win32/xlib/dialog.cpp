#include "vmvokres/vokres.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/dialog";
}

win32::HMODULE ResourceModule() {
  win32::HMODULE module = win32::GetModuleHandle("vmvokres");
  if (!module) {
    vm::VM_DLL_LINK("vmvokres");
    module = win32::GetModuleHandle("vmvokres");
  }
  return module;
}

INT_PTR CheckedDialogBox(HWND owner, int template_id, DLGPROC procedure) {
  const INT_PTR r = win32::DialogBoxParam(ResourceModule(), win32::MAKEINTRESOURCE(template_id), owner, procedure, 0);
  if (r == -1) ReportWin32Error(kUnit, __LINE__ - 1, "DialogBox", static_cast<int>(win32::GetLastError()));
  return r;
}

HWND CreateResourceDialog(HWND owner, int template_id, DLGPROC procedure) {
  return win32::CreateDialogParam(ResourceModule(), win32::MAKEINTRESOURCE(template_id), owner, procedure, 0);
}

int CloseDialog(HWND dialog, std::int16_t result) { return win32::EndDialog(dialog, result); }

Status CheckedDestroyWindow(HWND window) {
  if (win32::DestroyWindow(window)) return 1;
  ReportWin32Error(kUnit, __LINE__ - 1, "DestroyWindow", static_cast<int>(win32::GetLastError()));
  return 0;
}

int ShowOrHideWindow(HWND window, int flag) {
  return win32::ShowWindow(window, flag == 1 ? win32::SW_SHOW : win32::SW_HIDE);
}

}  // namespace wsys
