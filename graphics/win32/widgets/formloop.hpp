// The pick that ends the widget message loop: the window (dialog) id, the
// control id and a state. One running flag serves the whole program.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

struct FormPick {
  std::int16_t running = 0;
  std::int32_t window = 0;
  std::int32_t control = 0;
  std::int32_t state = 0;
};
FormPick& form_pick();

// Records the pick and clears the running flag; returns the state.
std::int32_t FormEndLoop(std::int32_t window, std::int32_t control, std::int32_t state);
// Waits for the next pick (dispatching messages, the canvas accelerators,
// the modeless dialog's keys, and polling the inter-application link while
// it is active) and hands it back; the state is the answer. A control id
// above 600 is a choice field's further radio button and is reported as the
// field (0 when no choice owns it).
std::int16_t FormMessageLoop(std::int32_t& window, std::int16_t& control, std::int16_t& state);
// The message dialog or popup list while one is open: 0 when one already is.
Status FormSetModeless(HWND window);
Status FormClearModeless();
HWND FormModeless();
// Posts the control's id to the dialog as a command (notification 1), which
// the dialog reports like a click.
Status PostControlCommand(HWND dialog, std::int16_t control);
}  // namespace wsys
