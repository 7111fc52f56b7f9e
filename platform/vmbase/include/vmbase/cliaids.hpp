// Base routines used by the command-line interpreter: quote tracking, number
// and angle reading, case folding, word patterns, the prompt text and the
// report output.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {

// Quote tracking over a line, one character at a time. Mode 0 resets (result
// 0). Mode 1 feeds `ch`: 0 the character lies outside any string, 1 inside a
// string, 2 a quote character that opens, closes or reopens a string. Mode 9
// returns 1 while a string is open, else 0. The apostrophe and the double
// quote open strings; a string ends at the quote character that opened it.
int AQUOTE(const int& mode, char ch = ' ');

// Reads the whole text (without trailing blanks) as a number: an optional
// sign, digits with an optional decimal point, an optional exponent (E or D).
// Status 0 on success, 1 when the text is not a finite number.
void DECSTR(CFStr text, double& value, int& status);

// 1 when the character at `pos` (from 1) of `text` is `ch`. Characters are
// single bytes here, so no position lies inside a wider character.
int WCHK(CFStr text, const int& pos, char ch);

// Folds the text to upper case in place.
void CHRFCS(FStr text);

// Degrees, minutes and seconds written with colons: "[-]D:M" or "[-]D:M:S"
// (minutes and seconds below 60). Value in degrees; status 0 on success.
void CHRSDI(CFStr text, double& degrees, int& status);

// An angle: a number followed by one unit letter, D degrees, R radians or
// G grads (in either case), or a text that CHRSDI reads. Value in degrees;
// status 0 on success.
void CHRSAN(CFStr text, double& degrees, int& status);

// 0 when `name` matches `pattern` without regard to case; "*" stands for any
// run of characters, "?" for one. Trailing blanks of both are ignored.
int CHRMWD(CFStr name, CFStr pattern);
// 0 when `text` holds a wildcard character ("*" or "?"), else 1.
int CHRVWD(CFStr text);

// Sets the prompt of the next terminal read to the first `count` characters
// of `text` (none when count is 0 or less). It is shown only when both
// standard input and standard output are terminals.
void PRMSTR(CFStr text, const int& count);
// Writes `text` as it stands (its own line ends included) to the terminal
// line and hands it, without a final line end, to the message sinks as an
// informational report. `flag` is accepted as the callers pass it (0).
void prmstrC(const char* text, int flag);

// Report output: P23INI opens it, P23WRT writes one line of `length`
// characters (stop becomes non-zero when the reader asked to end the
// listing), P23END closes it.
void P23INI();
void P23WRT(CFStr line, const int& length, int& stop);
void P23END();

namespace base {

// The prompt last set by PRMSTR.
std::string current_prompt();

// Where report lines go (standard output by default). The sink returns the
// stop flag. Returns the previous sink; an empty function restores the
// default.
using ReportSink = std::function<int(std::string_view line)>;
ReportSink set_report_sink(ReportSink sink);

}  // namespace base
}  // namespace vm
