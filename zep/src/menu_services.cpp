#include "zep/services.hpp"

namespace zep {}  // namespace zep

namespace zep {

// The screen implementation comes with the menus: a batch program shows no
// menu, so there is nothing to end, place or synchronise, and a menu counts
// as shown.
void SMGMNE(const int&, const int&) {}
void SMGMNA(const int*, const int*, vm::CFStr, int& status) { status = 0; }
void SMGMNI(const int&, vm::CFStr, vm::CFStr, const int&, int& status) { status = 0; }
bool SMGQON(const int&) { return true; }
void SMGSYN(const int&) {}

}  // namespace zep
