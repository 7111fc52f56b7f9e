#include "widgets/formloop.hpp"

#include "driver/callbacks.hpp"
#include "driver/canvasdlg.hpp"
#include "widgets/formctl.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {

FormPick& form_pick() {
  static FormPick pick;
  return pick;
}

std::int32_t FormEndLoop(std::int32_t window, std::int32_t control, std::int32_t state) {
  FormPick& pick = form_pick();
  pick.running = 0;
  pick.window = window;
  pick.control = control;
  pick.state = state;
  return state;
}

namespace {
HWND& modeless() {
  static HWND window = nullptr;
  return window;
}
}  // namespace

Status FormSetModeless(HWND window) {
  if (modeless()) return 0;
  modeless() = window;
  return 1;
}

Status FormClearModeless() {
  modeless() = nullptr;
  return 1;
}

HWND FormModeless() { return modeless(); }

std::int16_t FormMessageLoop(std::int32_t& window, std::int16_t& control, std::int16_t& state) {
  FormPick& pick = form_pick();
  pick = FormPick{1, 0, 0, 0};
  GraphicsCallbacks& link = graphics_callbacks();
  if (link.poll_iac_reply) link.poll_iac_reply();
  win32::HACCEL table = win32::LoadAccelerators(ResourceModule(), win32::MAKEINTRESOURCE(0x67));
  while (pick.running == 1) {
    win32::MSG msg{};
    if (link.iac_poll_active && link.iac_poll_active() &&
        !win32::PeekMessage(&msg, nullptr, 0, 0, win32::PM_NOREMOVE)) {
      if (link.check_iac_port && link.check_iac_port()) break;
      win32::Sleep(250);
      continue;
    }
    // A failed wait (the scripted input ran out and the program goes on)
    // ends the loop with the results as they stand.
    if (win32::GetMessage(&msg, nullptr, 0, 0) == -1) break;
    HWND canvas = GetActiveCanvasWindow();
    if (canvas && table && win32::TranslateAccelerator(canvas, table, &msg)) continue;
    HWND dialog = modeless();
    if (dialog && win32::IsWindow(dialog) && win32::IsDialogMessage(dialog, &msg)) continue;
    win32::TranslateMessage(&msg);
    win32::DispatchMessage(&msg);
  }
  pick.running = 0;
  if (pick.control > 600) {
    std::int16_t field = 0;
    if (ChoiceGroupOfButton(pick.window, static_cast<std::int16_t>(pick.control), field) != 1) field = 0;
    pick.control = field;
  }
  window = pick.window;
  control = static_cast<std::int16_t>(pick.control);
  state = static_cast<std::int16_t>(pick.state);
  return state;
}

Status PostControlCommand(HWND dialog, std::int16_t control) {
  CheckedPostMessage(dialog, win32::WM_COMMAND, win32::MAKEWPARAM(static_cast<std::uint16_t>(control), 1), 0);
  return 1;
}

}  // namespace wsys
