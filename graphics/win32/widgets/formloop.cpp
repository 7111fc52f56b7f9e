#include "widgets/formloop.hpp"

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

Status PostControlCommand(HWND dialog, std::int16_t control) {
  CheckedPostMessage(dialog, win32::WM_COMMAND, win32::MAKEWPARAM(static_cast<std::uint16_t>(control), 1), 0);
  return 1;
}

}  // namespace wsys
