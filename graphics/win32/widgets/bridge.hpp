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
  // Entry `number` of a menu store's header or choice table (the number is
  // advanced): its code, label (blank-padded, `length` used) and state.
  // Headers end with code -5; a pulldown's choices with -4, -3 is a
  // separator and -2 a choice whose own choices follow.
  using MenuEntryGet = void (*)(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length,
                                std::int32_t& state, std::int32_t size);
  MenuEntryGet pdHeaderGet, pdChoiceGet, npHeaderGet, npChoiceGet;
  // Symbol windows drawn on a canvas: opened (kind 1 line .. 4 text, mode 1
  // list or 2 pick list), a symbol made current and boxed, and the picked
  // symbol of a pick list set; the status is 0 on success.
  std::int32_t (*sywopn)(std::int32_t kind, const char* text, std::int32_t mode, std::int32_t keep,
                         std::int32_t canvas);
  void (*drawSymbol)(std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status);
  void (*drawSymbolSet)(std::int32_t& canvas, std::int32_t& symbol, std::int32_t& status);
  // What an open symbol window shows set again (or the window opened):
  // the same arguments as sywopn.
  std::int32_t (*sywset)(std::int32_t kind, const char* text, std::int32_t mode, std::int32_t keep,
                         std::int32_t canvas);
};

WidgetBridge& bridge();
// The stand-ins.
WidgetBridge DefaultWidgetBridge();

}  // namespace wsys
