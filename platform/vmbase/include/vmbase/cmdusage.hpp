// Base routines used by the command usage files and command arguments: the
// delimiters of a usage line spread apart, quotes removed, the reduced form of
// a command name, integers read from text, the display catching up, and the
// macro language's file units as the base library exports them.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Puts a blank before and after every one of the characters [ ] < > { } ( ) |
// / & of the first `length` characters of `text`, in place; `length` becomes
// the new significant length. Characters that no longer fit the field are
// dropped and `status` is -1, else 0.
void CHREXP(FStr text, int& length, int& status);

// The text without its enclosing quotes (an apostrophe or a double quote at
// both ends; a doubled quote inside stands for one). A text that is not
// quoted is copied as it is. `length` is the result's length.
void CHRUNQ(CFStr text, FStr result, int& length);

// The reduced form of a command name: the capital letters of a name written
// in mixed case ("BuildCover" gives "BC"); blank for a name in one case.
void CHRUPO(CFStr name, FStr reduced);

// Reads the whole text (without surrounding blanks) as an integer: an optional
// sign and digits. Status 0; 1 when it is not an integer; 2 when it lies
// outside the 32-bit range.
void DECINT(CFStr text, int& value, int& status);

// Lets the display catch up while a device is waited for. There is no display
// in this build, so it returns at once.
void UPDDISP();

// The macro language's file units as the base library offers them to other
// programs: each forwards through its base call slot to the routine the
// macro language put there. With an empty slot ZEPCOP fails with status -1;
// ZEPCRD and ZEPCCL end the program, as on a unit that is not open.
using ZepcopFn = void(int& unit, CFStr name, int& status);
using ZepcrdFn = void(const int& unit, FStr text, int& length, int& status);
using ZepcclFn = void(const int& unit);
inline constexpr int kZepcopSlot = 67;
inline constexpr int kZepcrdSlot = 68;
inline constexpr int kZepcclSlot = 69;

void ZEPCOP(int& unit, CFStr name, int& status);
void ZEPCRD(const int& unit, FStr text, int& length, int& status);
void ZEPCCL(const int& unit);

}  // namespace vm
