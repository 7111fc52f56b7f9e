// Routines of the macro language's menu and form side that the widgets call
// back. Its bridge installs its own; until then stand-ins with the same
// contracts answer.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

struct WidgetBridge {
  // Cell (column, row) of a button grid, `width` characters by `lines`
  // lines, in the dialog's units.
  Status (*gridButtonRect)(std::int32_t dialog_id, std::int32_t column, std::int32_t row, std::int32_t width,
                           std::int32_t lines, RECT& rect);
  // Frees the show buffer after a choice or list was made from it.
  void (*shwfre)();
};

WidgetBridge& bridge();
// The stand-ins.
WidgetBridge DefaultWidgetBridge();

}  // namespace wsys
