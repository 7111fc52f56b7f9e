// The function library of the macro language: the evaluator that expands the
// bracketed functions of a line, the function table's dispatch, the
// functions themselves, the string-list store and the entries the base
// library reaches through its call table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"
#include "zep/scratch.hpp"

namespace zep {

// ---- tokens ---------------------------------------------------------------

// Token kinds, as bits so that a set of kinds is a mask.
enum TokenKind : int {
  TK_BLANK = 1,
  TK_WORD = 2,
  TK_COMMA = 4,
  TK_OPEN = 8,
  TK_CLOSE = 16,
  TK_END = 32,
};

// Evaluator errors.
enum EvalError : int {
  EVAL_FUNCTION_FAILED = -100,
  EVAL_BAD_TOKEN = -102,
  EVAL_UNEXPECTED = -103,
  EVAL_NO_MEMORY = -104,
  EVAL_TRUNCATED = -105,
};

// Marker bytes that stand for the bracket strings inside the evaluator.
inline constexpr char kOpenMarker = '\x01';
inline constexpr char kCloseMarker = '\x02';

struct ZepToken {
  int kind = TK_END;
  std::string text;
  int quote_mode = 1;  // 1 apostrophes delimit strings, 2 they are ordinary
  int position = 0;    // next character of the scanned text (from 0)
  int error = 0;
};

enum class Quotes { keep, strip };
enum class Extent { single, whole };

// Scans the next token of TEXT from TOKEN.position (or, with the whole
// extent, everything up to the end as one token). False when the token
// cannot be scanned (TOKEN.error is then EVAL_BAD_TOKEN).
bool zep_scan_token(std::string_view text, ZepToken& token, Quotes quotes, Extent extent);

// TEXT without the macro language's quoting: the whole-text strip scan.
std::string zep_unquote(std::string_view text);

// Replaces the bracket strings of LINE by marker bytes: 0 none found, -1 the
// counts of opening and closing brackets differ, else 1.
int zep_mark_brackets(std::string& line);

// ---- levels ---------------------------------------------------------------

// The deepest nesting of expansions; a deeper one is refused.
inline constexpr int kMaxLevels = 20;
// The number of levels open now.
int zep_level_depth();
// The scratch list of the innermost level (a list of its own outside any
// expansion).
ScratchList& zep_level_blocks();

// One level of nested expansion: its scratch blocks, its current token and
// the line it expands (in the marked form).
struct ZepLevel {
  ScratchList blocks;
  ZepToken token;
  std::string line;
};
// What an error of the evaluator carries back to the return point of the
// innermost level (the expansion that opened it catches it).
struct ZepUnwind {
  int error;
};
// Opens the next level, its blocks freed and its token and line cleared;
// none when kMaxLevels are open already.
ZepLevel* zep_push_level();
// Frees the innermost level's blocks and steps back to the level before it.
void zep_pop_level();
// Unwinds to the innermost level's return point with ERROR.
[[noreturn]] void zep_level_jump(int error);
// A copy of TEXT in a scratch block of LEVEL; a block that cannot be had
// unwinds with EVAL_NO_MEMORY.
const char* zep_eval_check(ZepLevel& level, std::string_view text);
// The current token's kind must be one of MASK (else EVAL_UNEXPECTED); then
// the next token of the level's line is read (quotes kept, single extent).
void zep_accept(ZepLevel& level, int mask);

// ---- the function table's dispatch ------------------------------------------

// An argument token handed to a function: its text and kind.
struct ZepNode {
  const char* text;
  int kind;
};

enum class ArgForm { whole, blanks, list };
ArgForm zep_arg_form(int code);
// The arguments of a call by the form's rule.
std::vector<std::string> zep_split_args(const std::vector<ZepNode>& tokens, ArgForm form);

// ---- parsing at a level ------------------------------------------------------

// The tokens of LEVEL's line up to a token of kind TERMINATOR (not consumed),
// each bracketed call replaced by the tokens of its result.
void zep_parse_sequence(ZepLevel& level, int terminator, std::vector<ZepNode>& out);
// The call that opens at the current token (TK_OPEN) up to its TK_CLOSE:
// the function runs on its arguments and its result's tokens go into OUT.
void zep_parse_call(ZepLevel& level, std::vector<ZepNode>& out);

// Runs function CODE on ARGS. On success STATUS is 0 and the result is
// returned; otherwise STATUS says why (the dispatcher's status codes).
std::string zep_dispatch(int code, std::vector<std::string>& args, int& status);

// Calls NAME with its argument tokens: true with RESULT, or false after the
// failure has been reported.
bool zep_call_function(std::string_view name, const std::vector<ZepNode>& tokens, std::string& result);

// The functions whose result the dispatcher computes itself (LENGTH ..
// FORMATDATE): false when CODE is none of them.
bool zep_dispatcher_function(int code, std::vector<std::string>& args, std::string& result, int& status);
// The codes and names of the functions that the dispatcher hands to
// workers, as its table of them holds them.
std::vector<std::pair<int, std::string>> zep_worker_function_names();
// A text result finished for splicing: quoted when it holds a blank
// character, "' '" when empty. The quoting status.
int zep_finish_text(std::string& text);
// True when TEXT has the form of a reserved-string token ("$$$" and five
// digits), which is no variable name.
bool zep_reserved_form(std::string_view text);
// Reports "Function NAME is not available yet" for a function whose worker
// is not in this program: status 99.
int zep_not_available(int code);

// Quotes TEXT: apostrophes around it, inner apostrophes doubled. CAPACITY
// is the result's room: 2 or less gives status -2; too little room gives -1
// and as much of the text as fits.
std::string zep_quote(std::string_view text, int capacity, int& status);

// True when TEXT holds a tab, carriage return, line feed, backspace or blank;
// zep_blank: TEXT is made only of them (an empty text is blank).
bool zep_has_blank(std::string_view text);
bool zep_blank(std::string_view text);

// Test aid: a handler put here runs in place of function CODE's own.
using FunctionHandler = std::string (*)(std::vector<std::string>& args, int& status);
void set_function_handler(int code, FunctionHandler handler);
void clear_function_handlers();

// ---- functions of the second stage ------------------------------------------

// TRIM, DATE, QUERY, RESPONSE, GETCHAR, OPEN, MENU, RADANG, DELETE and the
// choosers. RESULT holds the result on status 0.
void EVLHLP(int code, std::vector<std::string>& args, std::string& result, int& status);

// ---- list, string and math functions ----------------------------------------

void zep_token_list(const std::vector<std::string>& args, std::string& result, int& status);
int zep_random(int count, std::string_view first, std::string_view second, std::string_view third, std::string& result);
bool zep_quote_exists(std::string_view text, int& status);
void zep_access(const std::vector<std::string>& args, std::string& result, int& status);
// Kind 1 to 11: SIN COS TAN ASIN ACOS ATAN SQRT ABS EXP LOG LOG10.
int zep_math1(int kind, std::string_view text, std::string& result, int capacity);

// Characters of multi-byte code pages; T is the code-set indicator.
int zep_mb_charlen(std::string_view text, std::size_t at, int t);
int zep_mb_length(std::string_view text, int t);
int zep_mb_index(std::string_view text, std::string_view pattern, int t);
int zep_mb_search(std::string_view text, std::string_view set, int t);
std::string zep_mb_substr(std::string_view text, int start, int count, int t);
void zep_mb_charcount(vm::CFStr text, int width, int t, int& count);
void zep_mb_bytecount(vm::CFStr text, int width, int& length);
void zep_mb_indexF(vm::CFStr text, int text_width, vm::CFStr pattern, int pattern_width, int t, int& position);
// The code-set indicator of the current code page: 0 single-byte.
int zep_codeset();

// The [SHOW &OS] text, blank-filled to the field.
void zep_show_os(vm::FStr result);
// The extremes of the tablet or digitizer menu area last digitized.
void zep_menu_extremes(float& xmin, float& ymin, float& xmax, float& ymax);

// The random generator's state: the stored state with status 0, or the
// clock default with status 1 when none is stored.
void zep_random_seed_get(std::uint32_t& state, int& status);
void zep_random_seed_set(std::uint32_t state);

// ---- the string-list store and the base library's entries -------------------

void zep_strlist_get(vm::FStr buffer, int entry);
void zep_strlist_put(vm::CFStr text, int entry);
void zep_strlist_putC(const char* text, int entry, int length);
void zep_strlist_getC(char* buffer, const int& entry, int& length);
void zep_strlist_clear();
int zep_strlist_count();
// Appends one entry per drive of the machine: the root "/" here.
void zep_strlist_drives(int& count);
// Shows MESSAGE (at most 83 characters) and waits SECONDS.
void zep_timed_pause(vm::CFStr message, const int& seconds);
// The yes/no question of QUERY.
void FUNQRY(vm::CFStr prompt, vm::CFStr dflt, vm::FStr result, int& length, int& status);

}  // namespace zep
