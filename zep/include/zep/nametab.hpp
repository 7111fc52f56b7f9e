// The directive and function name tables.
#pragma once

#include "vmbase/ftext.hpp"
#include "zep/records.hpp"

namespace zep {

inline constexpr int kDirEntries = 85;
inline constexpr int kDirWidth = 18;
inline constexpr int kFunEntries = 99;
inline constexpr int kFunWidth = 12;
inline constexpr int kFunCodes = 100;

struct Zepdir {
  char names[kDirEntries][kDirWidth];  // upper case
  word codes[kDirEntries];
  char display[kDirEntries][kDirWidth];  // full names as written, short forms blank
  word count;
};

struct Zepfun {
  char names[kFunEntries][kFunWidth];
  word codes[kFunEntries];
  word positions[kFunCodes + 1];  // by code; 0 when the code has no entry
};

extern Zepdir zepdir;
extern Zepfun zepfun;

// The position of a directive word in the table (FNDLST): above 0 found,
// 0 none, -1 several.
int dirpos(vm::CFStr word);
// The directive code of a word: the code, or the search result when below 1.
int dircod(vm::CFStr word);
// The full name of a directive code, as in the upper-case table; "" when none.
const char* dirnam(int code);

// The function code of NAME, or the search result itself when below 1.
int FUNFND(vm::CFStr name);
// NAME := the 12-character name of function CODE, blank for a code not in the table.
void FUNNAM(const int& code, vm::FStr name);

}  // namespace zep
