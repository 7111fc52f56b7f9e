// Command-line parsers: the next token of a keyword statement as an integer,
// a real, a string or a keyword code, end-of-line checks, the rest of the
// line, and peeks that look at the next token without consuming it. The last
// scanned token lives in one token state, so a peeked token is returned again
// by the next parse.
//
// Modes: 0 starts a new command, 1 continues on the current line; the value
// parsers also take 2 and 3 (an empty token then gives a default); PRSTOK and
// the peeks take 10 and 11 (only command keywords match). Statuses: 0 success,
// -1 after a message, -10001 at the end of input.
#pragma once

#include <cstdint>
#include <span>

#include "vmbase/ftext.hpp"
#include "voklib/lintrp.hpp"

namespace vok {

inline constexpr int kEndOfInputStatus = -10001;

struct Prscmn {
  int kind = 0;
  char text[kLineLen];
  int length = 0;
  int ivalue = 0;
  double rvalue = 0.0;
  int held = 0;  // 1 when the token was peeked or pushed back
  constexpr Prscmn() { std::fill(text, text + kLineLen, ' '); }
};
extern Prscmn prscmn;

// Peeks.
void PRSPEK(const int& mode, int& kind, int& status);
void PRSLOK(const int& mode, int& kind, int& status);
void PRSLKT(const int& mode, int& kind, vm::FStr text, int& length, int& status);
void PRSSKP();
void PRSBAK();

// Value parsers.
void PRSINT(const int& mode, int& value, int& status);
void PRSRL(const int& mode, float& value, int& status);
void PRSDBL(const int& mode, double& value, int& status);
void PRSSTR(const int& mode, vm::FStr text, const int& declared, int& length, int& status);
void PRSTOK(const int& mode, int& code, int& status);
void PRSEOL(int& status);
void PRSRST(const int& mode, vm::FStr text, const int& declared, int& length, int& status);

// Prompted value lists. `prompts` holds count texts of prompt_len characters
// each (a prompt beyond the given characters is blank). kinds(i) 1 reads an
// integer, anything else a single-precision real, stored in the same 32-bit
// word of values(i). Status 0 when the values were read, -1 when nothing was.
void PRSSET(const int& count, vm::CFStr prompts, const int& prompt_len, std::span<const int> kinds,
            std::span<std::int32_t> values, int& status);
// The same with kinds 1 integer, 2 real, 3 text (into strings, count texts of
// string_len characters each).
void PRSSET2(const int& count, vm::CFStr prompts, const int& prompt_len, std::span<const int> kinds,
             std::span<std::int32_t> values, vm::FStr strings, const int& string_len, int& status);

// Point input, which the macro language's point directives reach through
// the line reader: this program has no point to give. PRSLXY's third
// argument is the last point's key (9999: none), PRSLOC reads a point in
// coordinate space SPACE from DEVICE, PRSPSH pushes one (9997: no graphics).
void PRSLXY(double& x, double& y, int& status);
void PRSCLR();
void PRSPSH(const double& x, const double& y, const int& key, int& status);
void PRSLOC(const int& space, const int& device, double& x, double& y, int& key, int& status);
int VALGIN(const int& device);
void PRSNUL(const int& a, const int& b, const int& c, int& status);
int GINNUL(const int& a);
int GINECH(const int& value);

// NUL-terminated forms; each returns the parser's status.
int prsdblC(int mode, double* value);
int prsintC(int mode, int* value);
int prsrlC(int mode, float* value);
int prstokC(int mode, int* code);
int prsstrC(int mode, char* text, int size, int* length);
int prsrstC(int mode, char* text, int size, int* length);
int peektokC(int mode, int* kind, char* text, int* length);
int peekkindC(int mode, int* kind);
int prseolC();
void prsskpC();
int prssetC(int count, const char* prompt, const int* kinds, std::int32_t* values);
int prspshC(int a, int b, int c);

// Clears the token state (for tests and a fresh run).
void reset_parsers();

}  // namespace vok
