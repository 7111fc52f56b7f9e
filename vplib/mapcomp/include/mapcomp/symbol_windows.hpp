// Symbol windows: page canvases of class 2 that show the line, marker, shade
// or text symbols of a list as a column of sample cells, for the symbol list
// and symbol pick controls of the forms. A list window scrolls and marks the
// picked symbol with a selection box; a pick window shows one symbol.
#pragma once

#include <array>
#include <string_view>

namespace mc {

inline constexpr int kSymbolWindows = 20;
inline constexpr int kWindowSymbols = 1036;  // symbols 0 .. 1035; 0 is "None"

// Cell positions: -10 not in the window, 0 in it and not laid out, -1 in it
// but the symbol does not exist, else the page y of the cell's reference
// line.
struct SymbolWindow {
  int window_id = -1;  // -1: the slot is free
  int kind = 0;        // 1 line, 2 marker, 3 shade, 4 text; plus 10 for a pick window
  int numbering = 0;   // 1: every cell shows its number
  int current = -1;
  int redraw = 0;
  float height = 0.0f;  // of the laid-out column of cells
  float width = 0.0f;   // page width at the last drawing
  std::array<float, kWindowSymbols> position{};
  std::array<int, kWindowSymbols> drawn{};
};
struct SymCmn {
  std::array<SymbolWindow, kSymbolWindows + 1> slot{};  // 1 .. 20
  int guard = 0;
};
extern SymCmn symcmn;

void SYWINI();
// MODE 1 list, 2 pick. The list names symbols and ranges: "1,5-10,20".
void SYWOPN(int kind, std::string_view list, int mode, int numbering, int window_id, int& status);
void SYWSET(int kind, std::string_view list, int mode, int numbering, int window_id, int& status);
void SYWCLS(int window_id, int& status);
void SYWDRW(int window_id);
void SYWDRP(double ylo, double yhi, int window_id);
void SYWCEL(float width, double ylo, double yhi, int slot);
void SYWLAY(int slot, int& status);
void SYWRDR(int kind);
void SYWMRK(int kind, int symbol);
void SYWKUR(int window_id, int& symbol);
void SYWSEL(int window_id, int symbol, int& status);
void SYWBOX(int window_id, int symbol, int& status);
void SYWPCK(int window_id, double x, double y, int& symbol);
void SYWEXI(int kind, int symbol, int& exists);

// The window system's side (least forms while it is not running: the
// heights and the box are kept and recorded, the first drawing of a list
// draws all of it).
void SETCANVASHEIGHT(int window_id, float height);
void SETWINDOWHEIGHT(int window_id, float height);
void SETSYMBOLBOX(int flag, int window_id, const std::array<float, 4>& box);
void SCROLLFIRSTDRAW(int window_id);
// Makes the window system's symbol-window calls reach these routines.
void install_symbol_window_callbacks();

}  // namespace mc
