// Entries of the macro language that the base library offers the rest of the
// system. The base library does not implement them: each forwards through
// its base call slot to the routine the macro language registered there.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Slot types. A routine registered in one of these slots must have exactly
// this type.
using RdlineFn = void(FStr line, int& status);        // slots 16 and 77
using ZepprmFn = void(CFStr prompt);                  // slot 17
using ZeplatFn = void(CFStr prefix, const int& n);    // slot 29
using ZepeofFn = void(CFStr text);                    // slot 32
using ZepchsFn = void(const int& number, FStr text);  // slot 35
using ZepsndFn = void(const int& force);              // slot 36
using ZeprcvFn = void();                              // slot 37
using SmgrstFn = int();                               // slot 42

using VoidFn = void();                              // slots 21-26, 31, 37, 39, 40, 45, 51, 52, 56-58, 61, 66, 74
using TextFn = void(CFStr text);                    // slots 18, 19, 27, 30, 43, 44, 64
using ZepatlFn = void(CFStr command, int& status);  // slot 20
using ZepgprFn = void(FStr name);                   // slot 28
using SrcfnsFn = void(CFStr name, const int& kind, FStr result);  // slot 33
using ThrsmgFn = void(CFStr name, int& menuid);                   // slot 34
using PrjcreFn = void(CFStr file, int& status);                   // slot 38 before the projection block
// Slot 38: reads the projection of a described dataset (name, kind) into the
// macro language's projection block.
using RppgetFn = void(CFStr name, const int& kind, int& status);
using LevelFn = void(const int& level);                      // slot 41
using TextStatusFn = void(CFStr text, int& status);          // slot 44
using SmgweeFn = void(const int& ignored, int& lines);       // slot 46
using SmgbigFn = void(int& lines);                           // slot 47
using SmgtxiFn = void(const int (&values)[5], int& status);  // slot 48
using ValsmgFn = int(const int& code);                       // slots 49, 53, 54
using SmgchkFn = void(const int& lines, const int& width, const int& row, const int& column, int& status);  // 50
using FunqryFn = void(CFStr prompt, CFStr dflt, FStr answer, int& length, int& status);                     // slot 55
using ZepfilFn = void(CFStr file, CFStr args, int& status);                                                 // slot 59
using StrlistFn = void(char* dest, const int& index, int& length);                                          // slot 60
using PauseFn = void(CFStr message, const int& seconds);                                                    // slot 62
using IntFn = int();                                                                 // slots 73, 75
using SmgfilFn = void(CFStr file, const int& unit, const int& window, int& status);  // slot 43

inline constexpr int kRdlineSlot = 16;
inline constexpr int kZepstuSlot = 18;
inline constexpr int kZeplinSlot = 19;
inline constexpr int kZepatlSlot = 20;
inline constexpr int kZepchkSlot = 21;
inline constexpr int kZepttdSlot = 22;
inline constexpr int kZepttxSlot = 23;
inline constexpr int kZepnttSlot = 24;
inline constexpr int kZepqitSlot = 25;
inline constexpr int kZepiniSlot = 26;
inline constexpr int kZepprgSlot = 27;
inline constexpr int kZepgprSlot = 28;
inline constexpr int kZepsprSlot = 30;
inline constexpr int kZeprprSlot = 31;
inline constexpr int kSrcfnsSlot = 33;
inline constexpr int kThrsmgSlot = 34;
inline constexpr int kPrjcreSlot = 38;
inline constexpr int kRppgetSlot = 38;
inline constexpr int kZeprstSlot = 39;
inline constexpr int kZepmooSlot = 40;
inline constexpr int kZepmofSlot = 41;
inline constexpr int kSmgfilSlot = 43;
inline constexpr int kSmgtxtSlot = 44;
inline constexpr int kSmgtxeSlot = 45;
inline constexpr int kSmgweeSlot = 46;
inline constexpr int kSmgbigSlot = 47;
inline constexpr int kSmgtxiSlot = 48;
inline constexpr int kValsmgSlot = 49;
inline constexpr int kSmgchkSlot = 50;
inline constexpr int kZependSlot = 51;
inline constexpr int kZepttySlot = 52;
inline constexpr int kZepintSlot = 53;
inline constexpr int kZeplogSlot = 54;
inline constexpr int kFunqrySlot = 55;
inline constexpr int kZepdprSlot = 56;
inline constexpr int kSmghihSlot = 57;
inline constexpr int kSmglowSlot = 58;
inline constexpr int kZepfilSlot = 59;
inline constexpr int kStrlistSlot = 60;
inline constexpr int kStrfreeSlot = 61;
inline constexpr int kPauseSlot = 62;
inline constexpr int kZepwtxSlot = 64;
inline constexpr int kPumpSlot = 66;
inline constexpr int kLinkedSlot = 73;
inline constexpr int kUnlinkSlot = 74;
inline constexpr int kKeystrokeSlot = 75;
inline constexpr int kZepprmSlot = 17;
inline constexpr int kZeplatSlot = 29;
inline constexpr int kZepeofSlot = 32;
inline constexpr int kZepchsSlot = 35;
inline constexpr int kZepsndSlot = 36;
inline constexpr int kZeprcvSlot = 37;
inline constexpr int kSmgrstSlot = 42;
inline constexpr int kRdline2Slot = 77;

// The next command line of the macro language, blank-padded to the line's
// width; status 0 on success.
void RDLINE(FStr line, int& status);
// The second form of the line reader.
void RDLINE2(FStr line, int& status);
// Sets the prompt.
void ZEPPRM(CFStr prompt);
// Lists the tools whose names match the prefix (its first n characters).
void ZEPLAT(CFStr prefix, const int& n);
// Sets the end-of-input text.
void ZEPEOF(CFStr text);
// A text value of the macro language by number.
void ZEPCHS(const int& number, FStr text);
// The macro-language state to and from the open SFILE.
void ZEPSND(const int& force);
void ZEPRCV();
// True when no terminal device is set.
int SMGRST();
// The other named entries, each through its slot.
void ZEPSTU(CFStr file);
void ZEPLIN(CFStr line);
void ZEPATL(CFStr command, int& status);
void ZEPTTD();
void ZEPTTX();
void ZEPNTT();
void ZEPQIT();
void ZEPINI();
void ZEPPRG(CFStr name);
void ZEPGPR(FStr name);
void ZEPSPR(CFStr prompt);
void ZEPRPR();
void SRCFNS(CFStr name, const int& kind, FStr result);
void ZEPRST();
void SMGFIL(CFStr file, const int& unit, const int& window, int& status);
int VALSMG(const int& code);
void SMGCHK(const int& lines, const int& width, const int& row, const int& column, int& status);
void ZEPEND();
void ZEPTTY();
int ZEPINT(const int& number);
void FUNQRY(CFStr prompt, CFStr dflt, FStr answer, int& length, int& status);
void ZEPDPR();
void ZEPFIL(CFStr file, CFStr args, int& status);
// The projection of a dataset of a kind (1 coverage, 2 TIN, 3 grid, 6 image,
// 7 grid stack) into the macro language's projection block; status 0, and
// -1 when no macro language is in the program.
void RPTPRJ(CFStr name, const int& kind, int& status);

}  // namespace vm
