// The layer's screen on an X server (not Windows calls).
//
// With no input script (VMW32_INPUT unset) and VMW32_DISPLAY or DISPLAY
// naming an X server, the first wait for input opens one window of the
// screen's size on it: what is drawn shows there, the pointer, buttons,
// wheel and keys in it are the program's input, and the clock is the real
// one. The window manager's close request closes the active window (or,
// when that cannot be closed, posts WM_QUIT). A lost connection ends the
// program through its fatal path.
#pragma once

namespace win32::display {

// True when the screen is shown on an X server (opens it on the first call).
bool live();
// Sends what changed on the screen since the last time to the window and
// returns when the server has it.
void flush();

}  // namespace win32::display
