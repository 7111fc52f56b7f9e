// Messages and severities.
//
// A report is a template with placeholders "%1%" (values in the order they
// were set), "%1,12%" (right-justified in 12 columns), "%2,-18%" (left-justified
// in 18) and "/&" (a line break). Values are set first (MESCHR, MESINT, ...),
// MESRTN names the reporting routine, then one of the severities reports:
// INFORM, WARN (condition 1), NONFTL (condition 2), ERROR and FATAL. ERROR and
// FATAL end the program through the exit handler in base call slot 65.
#pragma once

#include <array>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {

// Placeholder values of the next report. A count of -1 or 0 takes the whole
// text without trailing blanks.
void MESCHR(CFStr text, int count = -1);
void MESINT(const int& value);
void MESDBL(const double& value, const int& ndec = -1);
void MESRL(const float& value, const int& ndec = -1);
// The number of decimal places of numbers that MESDBL is given without their
// own (negative: as many as they need); mesndc() reads it back.
void MESNDC(const int& ndec);
int mesndc();
void MESLOG(const int& value);
void MESRTN(CFStr routine);

void INFORM(CFStr tmpl, int count = -1);
void WARN(CFStr tmpl, int count = -1);
void NONFTL(CFStr tmpl, int count = -1);
[[noreturn]] void ERROR(CFStr tmpl, int count = -1);
[[noreturn]] void FATAL(CFStr tmpl, int count = -1);

// NUL-terminated forms.
void meschrC(const char* text);
void mesintC(int value);
void mesdblC(double value, int ndec);
void mesrtnC(const char* routine);
void informC(const char* tmpl);
void warnC(const char* tmpl);
void nonftlC(const char* tmpl);
[[noreturn]] void errorC(const char* tmpl);
[[noreturn]] void fatalC(const char* tmpl);

// Expands a template with the pending values into `out` (blank-padded) instead
// of reporting it; the values are used up as by a report.
void MESSUB(CFStr tmpl, FStr out);
// The NUL-terminated form: the text, as expanded, in `out` of `size` bytes
// (cut to size - 1 characters); the result is the length of the whole text,
// so a result of `size` or more tells that it was cut.
int messubC(const char* tmpl, char* out, int size);
// The same, with the number of characters of the text in `length` (the text
// is cut to the field when longer).
void MESFUL(CFStr tmpl, FStr out, int& length);

// The condition: 0 none, 1 a warning was given, 2 an error.
void MESSEV(int& condition);
void MESSET(const int& condition);

// Switches: MESOFF(1) silences INFORM, WARN and NONFTL, MESOFF(0) only INFORM;
// MESOFF(2) collects them instead of showing them (MESLST gives them back);
// MESON turns everything back on. ERROR and FATAL always print.
void MESON();
void MESOFF(const int& level);
// Where reports are shown. Code 0: on the command line (standard output).
// Code 1: in a popup at x, y of width w and height h (all four 0: the popup
// last given); the popup is the program's message window, whose line
// routine sits in base call slot 44. ERROR and FATAL reports, which end the
// program, and a report that arrives while that routine runs still go to
// the command line. Message value 3 (VALMES) is 1 while
// reports go to the popup. Status 0; -1 (nothing changed) for code 1 when
// the program has no message window, and for any other code.
void MESPOP(const int& code, const int& x, const int& y, const int& w, const int& h, int& status);
// The popup's place as MESPOP last took it: x, y, w, h.
std::array<int, 4> mespop_place();
// Empties the list of collected reports.
void MESCLR();
// The collected reports, one a line, cut to the field; `length` is the number
// of characters stored.
void MESLST(FStr text, int& length);
// Shows the first `length` characters of `line` as a message line, as it is.
void MESLIN(CFStr line, const int& length);

// The program's name, as used in messages and by the sub-program runner.
void MESIAM(CFStr name);
void MESWHO(FStr name);
std::string meswho();

void MESBEL();

// Ends the program's run with the given end code through base call slot 65
// (the exit handler); the code is 1 normal end, 2 error, 3 fatal.
void AEXEND(const int& code);
// Ends the process.
[[noreturn]] void EXIT(const int& code);
void TRACEBACK();

// Base call slot 65 holds the exit handler.
using ExitHandler = void(int);
inline constexpr int kExitSlot = 65;

namespace base {

// For a platform routine that no part of the system has needed yet: reports
// "Not implemented in platform layer: NAME" as a non-fatal error and returns -1.
int not_implemented(std::string_view name);

enum class Severity { Inform, Warn, Nonftl, Error, Fatal };

struct Message {
  Severity severity;
  std::string routine;  // as named by MESRTN, may be empty
  std::string text;     // the expanded text; lines separated by '\n'
};

// Expands `tmpl` with the pending values and clears them.
std::string expand(std::string_view tmpl);

// Where reports go. The default sink writes to standard output; a watch file
// or the command log adds its own. Sinks see every report that is not
// switched off.
using Sink = std::function<void(const Message&)>;
int add_sink(Sink sink);
void remove_sink(int id);
// While false, reports reach only the added sinks, not standard output.
void set_stdout_enabled(bool on);

// How EXIT ends the process: std::exit by default. Tests replace it with a
// hook that throws ProcessExit.
struct ProcessExit {
  int code;
};
using ExitHook = std::function<void(int)>;
ExitHook set_exit_hook(ExitHook hook);

// While it lives, an end of the process through EXIT (a fatal report, say)
// runs `on_exit` first and then the hook that was in place before. That
// hook is put back however the scope ends: destroyed, released, or while
// its own hook runs. Scopes nest; the innermost is the current hook.
class ExitHookScope {
 public:
  explicit ExitHookScope(std::function<void()> on_exit);
  ~ExitHookScope() { release(); }
  ExitHookScope(const ExitHookScope&) = delete;
  ExitHookScope& operator=(const ExitHookScope&) = delete;
  // Puts the previous hook back now; `on_exit` no longer runs.
  void release();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// The switches of MESON and MESOFF: whether INFORM, and whether INFORM,
// WARN and NONFTL, are shown.
bool info_enabled();
bool all_enabled();
// True while MESOFF(2) collects reports.
bool collecting();

// Clears all message state (values, condition, switches, program name, the
// ending guard). BASEINIT calls it.
void reset_messages();

namespace testing {

// Collects every report made while it lives, without printing.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  const std::vector<Message>& messages() const { return messages_; }
  // All texts, one report a line.
  std::string text() const;
  bool contains(std::string_view needle) const;
  void clear() { messages_.clear(); }

 private:
  std::vector<Message> messages_;
  int sink_;
};

// Makes EXIT throw ProcessExit instead of ending the process, and records the
// code that reached the exit handler slot.
class ExitTrap {
 public:
  ExitTrap();
  ~ExitTrap();
  ExitTrap(const ExitTrap&) = delete;
  ExitTrap& operator=(const ExitTrap&) = delete;

 private:
  ExitHook previous_;
};

}  // namespace testing
}  // namespace base
}  // namespace vm
