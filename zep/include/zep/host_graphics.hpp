// What the macro language asks of the program's graphics kernel: the model
// of the current graphics device (9999 the window display), which decides
// where menus go and how forms show symbols.
#pragma once

#include <string_view>

namespace zep {

using GraphicsDeviceFn = int (*)();
// The program's start-up installs the kernel's inquiry; without it there is
// no graphics device (0).
void set_graphics_device_query(GraphicsDeviceFn fn);
int graphics_device();

// Whether symbol SYMBOL of a kind (1 line, 2 marker, 3 shade, 4 text) is
// defined on the current graphics device. Installed with the device inquiry;
// without it every symbol counts as defined.
using SymbolExistsFn = bool (*)(int kind, int symbol);
void set_symbol_exists_query(SymbolExistsFn fn);
bool symbol_exists(int kind, int symbol);

// Draws again the symbol windows of the forms that are marked for redraw,
// of one symbol kind or, with 0, of every kind. Installed with the device
// inquiry; without it there are no symbol windows to draw.
using SymbolWindowsRedrawFn = void (*)(int kind);
void set_symbol_windows_redraw(SymbolWindowsRedrawFn fn);
void symbol_windows_redraw(int kind);

// The window id of the canvas window titled TITLE (quotes removed; 9999 the
// main display window), 0 or less when there is none. Installed with the
// device inquiry; without it there is no canvas.
using CanvasFindFn = int (*)(std::string_view title);
void set_canvas_find_query(CanvasFindFn fn);
int find_canvas(std::string_view title);

}  // namespace zep
