// The command line and its token scanner. LINTRP owns the current command
// line: it fetches a line when a new command starts (from an open command
// file, else from the macro language's line reader, or a line handed over by
// LINPUT), joins continuation lines and returns one token per call. DINTOK is
// a second scanner over a string set by DINSTR; it never reads a line.
#pragma once

#include <algorithm>

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kLineLen = 1024;

// Token kinds. Any other kind is the code of a vocabulary word.
namespace tok {
inline constexpr int kEndOfLine = 9999;
inline constexpr int kEndOfInput = 10001;
inline constexpr int kEmpty = -1;
inline constexpr int kAmbiguous = -2;
inline constexpr int kUnknown = 0;
inline constexpr int kString = 1000;
inline constexpr int kInteger = 1001;
inline constexpr int kReal = 1002;
inline constexpr int kDefault = 1003;  // "#"
inline constexpr int kAngleWord = 1004;
inline constexpr int kNumberWord = 1005;
inline constexpr int kPointWord = 1006;
}  // namespace tok

// The current command line. Positions count from 1.
struct Lntcmn {
  char line[kLineLen];
  int position = 0;     // next character to scan; 0 no line; 1025 handed out
  int token_start = 0;  // first character of the last token
  int last = 0;         // last non-blank character
  int given = 0;        // 1 while a LINPUT line waits to be scanned
  constexpr Lntcmn() { std::fill(line, line + kLineLen, ' '); }
};
extern Lntcmn lntcmn;

// The end-of-line flag shared with the peeking parsers.
struct Prslok {
  int end_of_line = 0;
};
extern Prslok prslok;

// The string scanner's state.
struct Dntcmn {
  char string[kLineLen];
  int position = 1;
  int last = 0;
  constexpr Dntcmn() { std::fill(string, string + kLineLen, ' '); }
};
extern Dntcmn dntcmn;

// Scans the next token. A mode whose last digit is 1 continues on the current
// line; any other starts a new command. Modes 10 to 19 let only command
// keywords match.
void LINTRP(const int& mode, int& kind, vm::FStr text, int& length, int& ivalue, double& rvalue);
// Hands over a command line for the next scan.
void LINPUT(vm::CFStr line);
// Stores a line and marks the command line as used up.
void LINLST(vm::CFStr line);

// Sets the string scanner's string; returns its non-blank length.
int DINSTR(vm::CFStr string);
void DINTOK(int& kind, vm::FStr text, int& length, int& ivalue, double& rvalue);
// The rest of the string: status 0 with its non-blank length, 1 when nothing
// is left.
void DINRST(vm::FStr text, int& length, int& status);

int linputC(const char* line);
int linlstC(const char* line);

// Resets the command line, the string scanner and the end-of-line flag (for
// tests and a fresh run).
void reset_command_line();

}  // namespace vok
