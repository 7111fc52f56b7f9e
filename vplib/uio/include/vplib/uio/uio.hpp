// Small drawing services beside the text code: replaceable access to the
// base library's bit maps, a line step with the current line symbol, and the
// current map's rotation. (The terminal display check and the registration
// of the kernel's call slots, UIOSUP and UIOREG, are the kernel's.)
#pragma once

#include <cstddef>

namespace vp {

using BitGetHook = int (*)(int map, int bit);
using BitSetHook = void (*)(int map, int bit, int value);
using BitNotHook = void (*)(int map);

// A routine for one of the three hook slots: 1 get a bit, 2 set bits,
// 3 invert a map.
struct BitHook {
  int kind = 0;
  BitGetHook get = nullptr;
  BitSetHook set = nullptr;
  BitNotHook invert = nullptr;
  BitHook(BitGetHook g) : kind(1), get(g) {}
  BitHook(BitSetHook s) : kind(2), set(s) {}
  BitHook(BitNotHook n) : kind(3), invert(n) {}
  // No routine: the slot of that kind goes back to the base library's.
  BitHook(int empty_kind, std::nullptr_t) : kind(empty_kind) {}
};

// Stores the routine in slot KIND (1..3) when it is a routine of that slot;
// other kinds change nothing.
void bithook_set(int kind, BitHook routine);
int bitget_hook(int map, int bit);
void bitset_hook(int map, int bit, int value);
void bitnot_hook(int map);

// Draws a two-point line with the current line symbol from the remembered
// line position (the last CMOVE or CDRAW) to (X, Y), then remembers (X, Y).
void CDRAW(double x, double y);
// Makes ANGLE (degrees) the current map's rotation, recomputes the page and
// map transformations and passes the change to the canvases that show it.
void MAPANG(double angle);

}  // namespace vp
