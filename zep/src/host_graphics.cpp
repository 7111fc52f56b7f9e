#include "zep/host_graphics.hpp"

namespace zep {
namespace {

GraphicsDeviceFn& query() {
  static GraphicsDeviceFn fn = nullptr;
  return fn;
}

SymbolExistsFn& symbol_query() {
  static SymbolExistsFn fn = nullptr;
  return fn;
}

SymbolWindowsRedrawFn& redraw_hook() {
  static SymbolWindowsRedrawFn fn = nullptr;
  return fn;
}

CanvasFindFn& canvas_query() {
  static CanvasFindFn fn = nullptr;
  return fn;
}

}  // namespace

void set_graphics_device_query(GraphicsDeviceFn fn) { query() = fn; }

int graphics_device() { return query() ? query()() : 0; }

void set_symbol_exists_query(SymbolExistsFn fn) { symbol_query() = fn; }

bool symbol_exists(int kind, int symbol) { return symbol_query() ? symbol_query()(kind, symbol) : true; }

void set_symbol_windows_redraw(SymbolWindowsRedrawFn fn) { redraw_hook() = fn; }

void symbol_windows_redraw(int kind) {
  if (redraw_hook()) redraw_hook()(kind);
}

void set_canvas_find_query(CanvasFindFn fn) { canvas_query() = fn; }

int find_canvas(std::string_view title) { return canvas_query() ? canvas_query()(title) : 0; }

}  // namespace zep
