// Scripted input of our Windows layer (not Windows calls).
//
// VMW32_INPUT names a script, one step a line, each taken when the program
// waits for input with an empty queue (GetMessage, WaitMessage, Sleep):
//
//   click|dblclick|rclick TARGET [shift] [ctrl]
//   key NAME          a character, Space, Enter, Tab, Escape, Backspace,
//                     Delete, Left, Up, Right, Down, Home, End, PageUp,
//                     PageDown, F1..F12; prefixes Ctrl+, Shift+, Alt+
//   type TEXT         the characters to the line's end
//   menu A>B          labels ("&" left out) of the active window's menu bar,
//                     or of the open popup menu
//   move X,Y          drag X1,Y1 X2,Y2
//   close TARGET      answer yes|no|ok|cancel      wait MS      snap FILE
//
// TARGET: "TEXT" (the topmost visible window, list entry or menu item of
// that text, "&" ignored), #ID (that control of the active window), #ID@X,Y
// (a point of its client area), X,Y (a screen point). Blank lines and lines
// starting with '#' are skipped.
//
// A wait with no step left moves the virtual clock to the next timer, or,
// with none, reports "no input left" and ends the program through its fatal
// path. VMW32_SNAP=DIR writes the screen as DIR/NNNN.png at every wait
// (a wait before which nothing drew on the screen adds no copy of the last).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace win32::input {

// Replaces the script with these lines (for tests); the environment is not
// read afterwards.
void set_script(std::string_view text);
// What runs out of input calls: by default the program's fatal path.
// A handler that returns makes the wait fail (GetMessage answers -1).
void set_exhausted_handler(std::function<void(const std::string& message)> handler);
// Steps not yet taken.
int steps_left();

}  // namespace win32::input
