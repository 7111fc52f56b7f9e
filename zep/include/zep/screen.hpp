// Screen menus and the message window, dispatched by display class: class 1
// (a terminal) does nothing, class 2 goes to the window system's message
// window and forms.
#pragma once

#include "vmbase/ftext.hpp"

// SMGMNI, SMGMNG, SMGMNE, SMGMNA, SMGQON and SMGSYN are with the menu services.
namespace zep {

int VALSMG(const int& code);
int VALSM2(const int& code);
void VALSMC(vm::FStr text, const int& code);
void SMGCHK(const int& lines, const int& width, const int& row, const int& column, int& status);
void SMGBIG(int& lines);
void SMGWEE(const int& ignored, int& lines);
void SMGHIH();
void SMGLOW();
void SMGTXI(const int (&values)[5], int& status);
void SMGTXT(vm::CFStr text, int& status);
void SMGTXE();
void SMGFIL(vm::CFStr file, const int& unit, const int& window, int& status);
// The screen's (class 2) steps of the routines above, which call them after
// the display-class check.
void SM2CHK(const int& lines, const int& width, const int& row, const int& column, int& status);
void SM2BIG(int& lines);
void SM2WEE(const int& ignored, int& lines);
void SM2HIH();
void SM2LOW();
void SM2TXI(const int (&values)[5], int& status);
void SM2TXT(vm::CFStr text, int& status);
void SM2TXE();
void SM2FIL(vm::CFStr file, const int& unit, const int& window, int& status);
// The screen's size in character cells.
void set_screen_size(int rows, int columns);

}  // namespace zep
