// What the kernel needs of the directive handlers, the function library and
// the menus.
#pragma once

#include <string_view>

#include "vmbase/ftext.hpp"

namespace zep {

// ---- directives ----------------------------------------------------------

// The describe server: the value of a describe variable of the last
// &DESCRIBE; bit 0 of FOUND is set when NAME is one of them.
void ZEPGCM(vm::CFStr name, vm::FStr value, const int& buffer_length, int& length, int& found);
// zepgcmC: the same for NUL-terminated texts; VALUE holds BUFFER_LENGTH
// bytes and receives at most BUFFER_LENGTH - 1 characters and the NUL.
int zepgcmC(const char* name, char* value, int buffer_length, int& length);

// A directive handler: STATUS 0 done, -1 error already reported.
using DirectiveHandler = void (*)(int& status);
// The handler of directive CODE (1 to 67) without a mode argument; nullptr
// for the codes whose handler takes a mode (14-16, 60, 34, 46, 54) or none.
DirectiveHandler directive_handler(int code);

void ADABBR(int& status);
void ADARGS(int& status);
void ADCALL(int& status);
void ADTEST(int& status);
void ADDO(int& status);
void ADECHO(int& status);
void ADELSE(int& status);
void ADEND(int& status);
void ADPAUS(int& status);
void ADGOTO(int& status);
void ADIF(int& status);
void ADLABE(int& status);
void ADLSTV(const int& mode, int& status);
void ADMESS(int& status);
void ADRETU(int& status);
void ADPT(int& status);
void ADROUT(int& status);
void ADRUN(int& status);
void ADRUNW(int& status);
void ADSELE(int& status);
void ADGETL(int& status);
void ADSET(int& status);
void ADWORK(int& status);
void ADSTOP(int& status);
void ADSYST(int& status);
void ADTB(int& status);
void ADTTY(int& status);
void ADWATC(int& status);
void ADCWTZ(int& status);
void ADTYPE(int& status);
void ADPATH(const int& mode, int& status);
void ADWHEN(int& status);
void ADOTHE(int& status);
void ADDATA(int& status);
void ADMENU(int& status);
void ADTERM(int& status);
void ADDESC(int& status);
void ADGETP(int& status);
void ADPUSH(int& status);
void ADSEVE(int& status);
void ADLSTF(int& status);
void ADSETC(int& status);
void ADDALI(int& status);
void ADFULL(int& status);
void ADLSTC(int& status);
void ADSHOW(int& status);
void ADFMT(int& status);
void ADSTAT(int& status);
void ADFLUS(int& status);
void ADUSAG(int& status);
void ADCOMM(int& status);
void ADDFMT(int& status);
void ADDELV(int& status);
void ADPOPU(int& status);
void ADTHRD(int& status);
void ADENCO(int& status);
void ADTRAN(int& status);
void ADIACRET(int& status);
void ADSETCPG(int& status);
void ADENABLE(int& status);
// The file-caching directive: caching off when WORD is 0, on otherwise.
void KSET(const int& word);

// ---- function library ----------------------------------------------------

// Keeps copies of the function delimiters (at most 15 characters each) and
// whether they are "[" and "]".
void zep_set_brackets(vm::CFStr open, const int& open_length, vm::CFStr close, const int& close_length);
struct Brackets {
  char open[16];
  char close[16];
  int open_length;
  int close_length;
  int flag;  // 0 exactly when the delimiters are "[" and "]"
};
const Brackets& zep_brackets();

// Closes every open user file (units 1 to 20).
void ZEPUCA();

// The next word of LINE(1:LENGTH) from POSITION (1 the first), which moves
// past it: blank and comma runs are skipped; a quoted string keeps its
// apostrophes. KIND 1 at the end of the line, 5 when the token is longer
// than TOKEN (TOKEN_LENGTH is then TOKEN's width), else 2.
void zep_next_token(vm::CFStr line, const int& length, int& position, vm::FStr token, int& token_length, int& kind);
// Expands the bracketed functions of LINE (LENGTH characters of a field of
// MAXIMUM) in place, innermost calls first. STATUS 0 (or the status of
// putting quoted strings back), 2 after a reported error (LENGTH 0).
void zep_expand_line(int& status, vm::FStr line, int& length, const int& maximum);
// Removes the macro language's quoting from TEXT: STATUS -1 when the result
// is longer than RESULT.
void FUNUNQ(vm::CFStr text, const int& length, vm::FStr result, int& result_length, int& status);

// ---- menus ---------------------------------------------------------------

void SM2INI();
void PDINI();
void MXINI();
void KYINI();
void FMINI();
void SM2END(const int& display_class);
void PDQIT();
void MXQIT();
void KYQIT();
void FMQIT();

}  // namespace zep

// ---- function library: dates and file kinds -------------------------------

namespace zep {

// The current date and time as text. Format 5 gives the day, month, year,
// time and day of the week ("21 Dec 2026 17:30:05 Monday"); the other formats
// come with the function library (status -1).
void FUNDAT(const int& format, vm::FStr text, const int& text_length, int& length, int& status);
// The extension of a file kind: -2 ".emf", -1 ".eaf", 1 ".zep", 2 ".menu",
// 3 ".exe", 4 ".wat", 5 ".icon"; another kind is fatal.
void ZEPREX(vm::FStr ext, int& length, const int& kind);
// Appends the extension of file kind KIND after NAME's last non-blank.
void ZEPEXT(vm::FStr name, const int& declared, const int& kind);

}  // namespace zep

// ---- block structure, dispatch and screen menus used by the sources -------

namespace zep {

// Saves the directive context on the current source's directive stack and
// clears its statement-done flag; ZEPDPP restores the enclosing one.
void ZEPDPS();
void ZEPDPP();
// Ends a &DATA block being collected; MODE 0 aborts it.
void ZEPDTX(const int& mode);

// Screen menus: end (FLAG passed on), place again, find or read a menu file,
// store and show it (its identifier out), ask whether it is on the screen,
// synchronise; wait for a pick among COUNT listed menus (the picked menu, its
// action and the action's length; status 0, -99 a listed window closed, -1
// nothing to wait on).
void SMGMNE(const int& menuid, const int& flag);
void SMGMNA(const int* posary, const int* sizary, vm::CFStr stripe, int& status);
void SMGMNI(int& menuid, vm::CFStr file, vm::CFStr thread_name, const int& kind, int& status);
void SMGMNG(const int& count, const int* ids, int& picked, vm::FStr action, int& length, int& status);
bool SMGQON(const int& menuid);
// Called after a menu could not be read: nothing is left to clean up, on a
// terminal or (SM2MCL) on a screen.
void SMGMCL(const int& menuid);
void SMGSYN(const int& menuid);

}  // namespace zep
