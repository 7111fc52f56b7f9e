// The road of a command line through the macro language: raw lines from the
// current input source, variable substitution, block structure, directive
// dispatch and the line reader that hands the host program its commands.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/strpool.hpp"

namespace zep {

// ---- the line reader's own state ----------------------------------------

// What the reader keeps of the current input source beside the `source`
// record, and between calls.
struct Reader {
  // The inter-application link's command.
  word iac_flag;
  char iac_line[1024];
  word iac_len;
  word no_prompt;
  // ZEPRDL between calls.
  char saved[1024];
  word saved_len;
  word rdl_status;
  word dirline;
  word noflush;
  // Repetition list scan position and the pass-line position.
  word rep_scan;
  word pass_pos;
  // Tail buffer of &IF, &ELSE and &DO lines.
  char tail[1024];
  word tail_len;
  // ZEPECO: the last echoed header.
  word echo_slot;
  word echo_uid;
  char echo_file[128];
};
extern Reader reader;

// Fields of the innermost directive context, in the block words of zepcmn.
enum BlockWord {
  kDirtyp = 0,
  kStmtDone,
  kRtnpos,
  kThenPending,
  kElsePending,
  kCondFalse,
  kSelExpr,
  kSelLine,
  kClauseLine,
  kSelStmt,
  kClauseSel,
  kListPos,
};
// &DO words, in the loop words of zepcmn.
enum LoopWord { kDotype = 0, kQuntil, kQwhile, kIdxlen, kExp1ln };
inline word& blk(BlockWord w) { return zepcmn.m.w.block[w]; }
inline word& exp2len() { return zepcmn.m.w.dow59; }

// ---- variable substitution -----------------------------------------------

// At most this many references are replaced in one line; a value that keeps
// referring to itself ends there with the "too long" messages.
inline constexpr int kMaxSubstitutions = 1024;

void ZEPVAR(int& status);
void ZEPABB(vm::FStr line, int& length, int& status);
void ZEPGVR(vm::CFStr name, vm::FStr value, int& length);
void ZEPGT1(vm::FStr token, int& length, int& status);
void ZEPGT2(vm::FStr token1, int& length1, vm::FStr token2, int& length2, int& status);
void SCNCHR(char delimiter, vm::CFStr line, const int& length, int& position, vm::FStr token, const int& maximum,
            int& token_length, int& kind);

// ---- block structure -----------------------------------------------------

void STKPSD(int& stack, const double& value);
void STKPPD(int& stack, double& value);
void ZEPIFU();
void ZEPSLU();
void ZEPSKP();
void ZEPLOC(const int& kind, vm::CFStr name, int& status);
// Reads on in the current macro file to the next line that starts with "&"
// and leaves it as the current line: STATUS 0, -2 at the end of the file.
void ZEPLNX(int& status);

// ---- directive dispatch --------------------------------------------------

void ZEPDIR(int& status);
void DIRTRC();
void ZEPTCN(int& status);
int ZEPOKD(const int& mode, int& status);
void ADDOEX(vm::CFStr expression, const int& length, int& result, int& status);

// Runs the command of a &DATA block with FILE as its input: status 0 when it
// ran. The host program sets it; without it a block cannot run.
using DataRunnerFn = void (*)(const std::string& command, const std::string& file, int& status);
void set_data_runner(DataRunnerFn fn);

// Runs the command of &SYSTEM: STATUS 0 when it ran. The host program sets
// it; without it the command goes to /bin/sh.
using SystemRunnerFn = void (*)(const std::string& command, int& status);
void set_system_runner(SystemRunnerFn fn);

// Test aid: a handler put here runs in place of directive CODE's own.
void set_directive_handler(int code, void (*handler)(int& status));
void clear_directive_handlers();

// ---- raw lines -----------------------------------------------------------

void SRCGET(int& status);
void SRCRDL(vm::FStr line, int& length, int& status);
// How many lines the reader has cut at its 1,024 characters with more than
// blanks past the cut (the count only grows): a caller that must see every
// word of a file compares it before and after a line.
int cut_lines();
void count_cut_line();
int SRCHIS(vm::FStr line, int& length);
void MENUGT(vm::FStr line);
void SRCRDW(const int& unit, const int& coords, vm::FStr line, int& length, int& status);
void SRCUNC(vm::CFStr line, int& length);

// A digitizer or tablet menu as the menu reader fills it.
inline constexpr int kTabletCells = 1600;
struct TabletMenu {
  int columns = 0;
  int rows = 0;
  int device = 0;    // 1 digitizer, 2 tablet
  int reserved = 0;  // 0 when a cell table is read
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int types[kTabletCells] = {};
  char texts[kTabletCells][80] = {};
  int invalid = 0;
};
extern TabletMenu tablet_menu;

// The tablet point reader of the menus: status 0 with a point, else no
// point. Without a digitizer there is none.
using MenuPointFn = void (*)(float& x, float& y, int& status);
void set_menu_point_reader(MenuPointFn fn);

// The terminal: a line typed, false at its end. The standard input unless a
// reader is set.
using TerminalReadFn = bool (*)(std::string& line);
void set_terminal_reader(TerminalReadFn fn);
bool terminal_read(std::string& line);

// ---- line reader ---------------------------------------------------------

void RDLINE(vm::FStr line, int& status);
void RDLINE2(vm::FStr line, int& status);
void ZEPRDX(vm::FStr line, int& code);
void ZEPRDL();
void ZEPSEV();
void ZEPECO(vm::CFStr text);
void ZEPTST(vm::CFStr text);
void ZEPECX();
void IACLIN(vm::CFStr text, const int& length);
void ZEPWXY(const double& x, const double& y, const int& key, const int& withkey);
void ZEPWTX(vm::CFStr text);
void FLTTXT(const int& mode, vm::FStr text, int& status);
void FLTPNT(const int& mode, int& space, int& device, double& x, double& y, int& key, int& status);
void FLTKEY(const int& mode, int& keypad, int& status);

// The host program's hooks for the services of a fault: the command line's
// point services, put in place at start-up (process/joins.hpp), and the
// digitizer's type and keypad. Without hooks a point request answers "no
// digitizer" (-27) or "no graphics input" (-55), a push "non-graphic" (9997)
// and a keypad request "no digitizer" (-1).
struct FaultHooks {
  void (*locate)(int space, int device, double& x, double& y, int& key, int& status) = nullptr;
  void (*push)(double x, double y, int key, int& status) = nullptr;
  void (*clear)() = nullptr;
  void (*last)(double& x, double& y, int& key) = nullptr;
  int (*graphics_input)() = nullptr;
  // The configured digitizer's type, 0 for none.
  int (*digitizer)() = nullptr;
  void (*keypad)(int& number) = nullptr;
};
void set_fault_hooks(const FaultHooks& hooks);
const FaultHooks& fault_hooks();

// Substitutes the variables of LINE as the line reader does and prints the
// result, or nothing after a reported error.
void text_subst_print(const std::string& line);
// Substitutes the variables of LINE and expands its functions as the line
// reader does: OUT is the result without trailing blanks; false (after the
// messages) when the line is refused.
bool text_expand(const std::string& line, std::string& out);

// Records a line in the watch file while it records commands: OPEN + LINE
// + CLOSE, or EMPTY for an empty line.
void watch_record(const char* open, const char* close, const char* empty, const std::string& line);

// Special characters as texts.
std::string special_char(int slot);

}  // namespace zep
