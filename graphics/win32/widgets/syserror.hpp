// The "System Error" boxes, for errors that have no better channel.
#pragma once
#include "win32/user.hpp"

namespace wsys {

int ShowSystemError(win32::HWND owner, const char* text);
// "Error: TEXT\nIn file: SOURCE on line: LINE" in a box without owner.
int ShowSystemErrorAt(const char* text, const char* source, int line);

}  // namespace wsys
