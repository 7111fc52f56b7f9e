#include <cstring>

#include "widgets/syserror.hpp"
#include "xlib/wrappers.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/xlib/listbox";

LRESULT send(HWND dialog, std::int16_t item, UINT message, WPARAM w, LPARAM l) {
  return win32::SendDlgItemMessage(dialog, item, message, w, l);
}
}  // namespace

LRESULT ListBoxClear(HWND dialog, std::int16_t item) { return send(dialog, item, win32::LB_RESETCONTENT, 0, 0); }

Status ListBoxSelectString(HWND dialog, std::int16_t item, const char* text) {
  const LRESULT at =
      send(dialog, item, win32::LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (at == win32::LB_ERR) return 0;
  send(dialog, item, win32::LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  return 1;
}

LRESULT ListBoxGetSelection(HWND dialog, std::int16_t item) { return send(dialog, item, win32::LB_GETCURSEL, 0, 0); }
LRESULT ListBoxSetSelection(HWND dialog, std::int16_t item, std::int16_t index) {
  return send(dialog, item, win32::LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
LRESULT ListBoxSetExtent(HWND dialog, std::int16_t item, std::int16_t width) {
  return send(dialog, item, win32::LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
}

int ListBoxGetCaretText(HWND dialog, std::int16_t item, char* buffer, std::int16_t length) {
  const LRESULT caret = send(dialog, item, win32::LB_GETCARETINDEX, 0, 0);
  if (caret == win32::LB_ERR) return -1;
  const LRESULT size = send(dialog, item, win32::LB_GETTEXTLEN, static_cast<WPARAM>(caret), 0);
  if (size == win32::LB_ERR || size < 0) return -1;
  auto* text = static_cast<char*>(win32::LocalAlloc(win32::LMEM_FIXED, static_cast<std::size_t>(size) + 1));
  if (!text) {
    ReportWin32Error(kUnit, __LINE__ - 2, "LocalAlloc", static_cast<int>(win32::GetLastError()));
    return 0;
  }
  text[0] = '\0';
  send(dialog, item, win32::LB_GETTEXT, static_cast<WPARAM>(caret), reinterpret_cast<LPARAM>(text));
  text[size] = '\0';
  if (buffer && length >= 0) {
    std::strncpy(buffer, text, static_cast<std::size_t>(length));
    buffer[length] = '\0';
  }
  if (win32::LocalFree(text))
    ReportWin32Error(kUnit, __LINE__ - 1, "LocalFree", static_cast<int>(win32::GetLastError()));
  return 0;
}

Status ListBoxAddString(HWND dialog, std::int16_t item, const char* text) {
  const LRESULT r = send(dialog, item, win32::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (r == win32::LB_ERR || r == win32::LB_ERRSPACE) {
    ShowSystemErrorAt("Error Putting String In List Box.", kUnit, __LINE__ - 2);
    return 0;
  }
  return 1;
}

}  // namespace wsys
