// Command files and the rest of the command line. While a command file is
// open, the token scanner takes its new command lines from it instead of the
// macro language's line reader. LINRST hands out the unscanned rest of the
// current command line as one string.
#pragma once

#include <algorithm>

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kCmdFileNameLen = 128;

struct Filtrp {
  int unit = 0;
  char name[kCmdFileNameLen];
  int open = 0;       // 1 while a command file is open
  int from_file = 0;  // 1 while the scanner reads from it
  constexpr Filtrp() { std::fill(name, name + kCmdFileNameLen, ' '); }
};
extern Filtrp filtrp;

// Opens a command file (closing an open one first). Status 0 on success,
// -1 with the message "Unable to open command file.".
void LINOPN(vm::CFStr name, int& status);
// The next record of the command file. At its end the line becomes "END".
// Status 0, or 1 on a read error.
void LINRDF(vm::FStr line, int& status);
// The open flag and name; sets the read-from-file flag to the open flag.
void LINCFQ(int& open, vm::FStr name);
void LINSRC(const int& flag);
void LINCLS();
// Forget the file without closing it (its unit stays with its owner).
void LINOFF();
void LINFGT();
// The rest of the command line: mode 1 from the current position, mode 2
// from the start of the last token, mode 0 a whole new line. Status 0, or 1
// when the rest was already handed out.
void LINRST(const int& mode, vm::FStr text, int& length, int& status);

// Closes a unit that LINOFF or LINFGT left open.
void cmdfile_close_unit(int unit);

}  // namespace vok
