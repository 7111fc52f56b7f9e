#include "widgets/syserror.hpp"

#include <cstdio>

namespace wsys {

int ShowSystemError(win32::HWND owner, const char* text) {
  win32::MessageBox(owner, text ? text : "", "System Error", win32::MB_ICONERROR | win32::MB_OK);
  return 0;
}

int ShowSystemErrorAt(const char* text, const char* source, int line) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "Error: %s\nIn file: %s on line: %d", text ? text : "", source ? source : "",
                line);
  return ShowSystemError(nullptr, buffer);
}

}  // namespace wsys
