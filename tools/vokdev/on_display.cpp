// What a command shows on an X display stays until the user closes it.
#include "vokdev.hpp"
#include "win32/display.hpp"
#include "win32/user.hpp"

namespace vokdev {

void stay_on_display() {
  if (!win32::display::live()) return;
  auto shown = [] {
    for (win32::HWND h = win32::GetWindow(win32::GetDesktopWindow(), win32::GW_CHILD); h;
         h = win32::GetWindow(h, win32::GW_HWNDNEXT))
      if (win32::IsWindowVisible(h)) return true;
    return false;
  };
  win32::MSG m;
  while (shown() && win32::GetMessageA(&m, nullptr, 0, 0) > 0) {
    win32::TranslateMessage(&m);
    win32::DispatchMessageA(&m);
  }
}

}  // namespace vokdev
