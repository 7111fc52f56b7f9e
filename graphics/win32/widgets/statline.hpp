// The status line of a form dialog: a one-line strip of text along the
// bottom of the dialog's client area, in the window class "StatusLine",
// at most one per dialog.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {
using win32::HFONT;

constexpr std::int16_t kStatusLineMarker = 93;

struct StatusLineRecord {
  std::int32_t dialogId = 0;
  std::int16_t controlId = 0;
  HWND parent = nullptr;
  HWND window = nullptr;
  HFONT font = nullptr;
  std::int16_t charWidth = 0, charHeight = 0;
  std::int16_t marker = kStatusLineMarker;
};

// A null face (or a size of 0) keeps the default font.
Status StatusLineCreate(std::int32_t dialog, std::int16_t control, const char* face, std::int32_t point_size,
                        const char* text);
Status StatusLineSetFont(std::int32_t dialog, const char* face, std::int32_t point_size);
Status StatusLinePlace(std::int32_t dialog);
Status StatusLineSetText(std::int32_t dialog, const char* text);
Status StatusLineHeight(std::int32_t dialog, std::int16_t& height);
Status StatusLineControlId(std::int32_t dialog, std::int16_t& id);
Status StatusLineDestroy(std::int32_t dialog);
Status StatusLineFind(std::int32_t dialog, StatusLineRecord*& record);
Status StatusLineRegister();
LRESULT StatusLineWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace wsys
