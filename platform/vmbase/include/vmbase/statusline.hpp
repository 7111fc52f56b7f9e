// The status line and the message values that decide whether it is used.
// Message value 9 is -1 when the program has a status line to write on and
// message value 4 the level to which messages are switched off (0 when they
// are on). A batch program has no status line: value 9 is 0 until set.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// The message value of a code (1 to 16); 0 for any other code.
void VALMES(const int& code, int& value);
// Sets a message value (the program's start-up, and tests).
void SETMES(const int& code, const int& value);
// Shows a text on the status line without ending the line.
void MESSTR(CFStr text, const int& length);
// Takes back the last `length` characters shown on the status line.
void MESBAK(const int& length);

}  // namespace vm
