#include "xlib/error.hpp"

#include <cstdio>
#include <cstring>

#include "vmbase/msg.hpp"

namespace wsys {

namespace {
constexpr const char* kUnit = "graphics/win32/xlib/error";
constexpr std::size_t kBoxText = 1024;

void append(char* buffer, const char* text) {
  const std::size_t used = std::strlen(buffer);
  if (used + 1 >= kBoxText) return;
  std::snprintf(buffer + used, kBoxText - used, "%s", text);
}
}  // namespace

int ReportWin32Error(const char* unit, int line, const char* call, std::int32_t code) {
  char buffer[kBoxText];
  std::snprintf(buffer, sizeof buffer, "%s: Error %d from %s on line %d:\n", unit ? unit : "", code, call ? call : "",
                line);
  char* text = nullptr;
  const int format_line = __LINE__ + 1;
  const win32::DWORD n = win32::FormatMessage(0x1128, nullptr, static_cast<win32::DWORD>(code), 0x0400,
                                              reinterpret_cast<char*>(&text), 512, nullptr);
  if (n != 0 && text) {
    append(buffer, text);
  } else {
    char tail[kBoxText];
    std::snprintf(tail, sizeof tail, "Unable to obtain error message text! \n%s: Error %d from %s on line %d", kUnit,
                  static_cast<int>(win32::GetLastError()), "FormatMessage", format_line);
    append(buffer, tail);
  }
  append(buffer, "\n\nContinue execution?");
  win32::MessageBeep(win32::MB_ICONEXCLAMATION);
  const int answer = win32::MessageBox(nullptr, buffer, "Windows API Error", 0x10034);
  if (text) win32::LocalFree(text);
  // The user chose to stop: the program ends at once with exit code 1,
  // without the exit handler (no status file, so a parent program learns
  // that the run failed); the clean-up of a run's partial work still runs.
  if (answer == win32::IDNO) vm::EXIT(1);
  return 1;
}

}  // namespace wsys
