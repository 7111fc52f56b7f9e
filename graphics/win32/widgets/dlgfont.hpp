// Dialog fonts: a bold font of a face and point size, and the dialog base
// units (average character width, character height) a font gives a window.
#pragma once
#include <cstdint>
#include "xlib/error.hpp"

namespace wsys {
using win32::HFONT;

// Null when the system does not have the face.
HFONT CreateDialogFont(HWND window, const char* face, int point_size);
// A null font measures the drawing context's own font.
Status GetDlgBaseUnits(HWND window, HFONT font, std::int16_t& base_x, std::int16_t& base_y);
}  // namespace wsys
