// Input scripts of any content drive a small window of controls until the
// script runs out; nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win32/input.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"

using namespace win32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kernel::reset_for_test();
  bool out = false;
  input::set_exhausted_handler([&](const std::string&) { out = true; });
  input::set_script(std::string_view(reinterpret_cast<const char*>(data), size));
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1, "&Open");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  WNDCLASSA wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Fuzz";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "Fuzz", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, bar,
                              nullptr, nullptr);
  CreateWindowExA(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 5, 60, 20, main,
                  reinterpret_cast<HMENU>(1), nullptr, nullptr);
  CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 5, 30, 100, 20, main,
                  reinterpret_cast<HMENU>(2), nullptr, nullptr);
  HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY, 5, 60, 100, 60, main,
                              reinterpret_cast<HMENU>(3), nullptr, nullptr);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("entry"));
  MSG m;
  for (int i = 0; i < 100000 && !out; ++i) {
    const BOOL r = GetMessageA(&m, nullptr, 0, 0);
    if (r <= 0) break;
    if (IsWindow(main) && IsDialogMessageA(main, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  kernel::reset_for_test();
  return 0;
}
