// The worker routines of the function library: dataset existence, numbers,
// dates, prompts and texts, files and paths, and the macro file units.
//
// Every worker computes its value as text into RESULT, whose width is the
// room the caller gives (the evaluator gives 1,025 characters), sets LENGTH
// to the value's significant characters and returns a status: 0 delivered,
// -1 longer than the room, 1 to 4 that argument is invalid, -2 or 5 a wrong
// number of arguments, 98 already reported, 99 everything reported.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace zep {

// ---- dataset kinds and existence ------------------------------------------

// Splits TEXT (a leading period dropped, at most 128 characters) at its first
// period into a name and a second part, when that period is neither the
// first nor the last character; otherwise all of it is the name.
void FUNNSP(vm::CFStr text, std::string& name, std::string& second);
// 0 when SUBCLASS is allowed for the dataset kind (KIND, SUB), else -1.
void FUNSCK(int kind, int sub, vm::CFStr subclass, int& status);
// The argument parser of EXISTS: status 0 with the name, the second name and
// the kind code; 2 or 3 an invalid argument, -2 a wrong count.
void FUNAEX(std::span<const std::string> args, std::string& name, std::string& second, int& kind, int& sub,
            int& status);
// 1 when the dataset exists, else 0.
void FUNEXI(vm::CFStr name, vm::CFStr second, const int& kind, const int& sub, int& exists);
// The 39 option words of the dataset functions and their kind codes.
int dataset_word(std::string_view word, int& kind, int& sub);

// ---- numbers -------------------------------------------------------------

void FUNCLC(vm::CFStr expr, vm::FStr result, int& length, int& status);
void FUNMOD(vm::CFStr a, vm::CFStr b, vm::FStr result, int& length, int& status);
void FUNRND(vm::CFStr a, vm::FStr result, int& length, int& status);
void FUNTRU(vm::CFStr a, vm::FStr result, int& length, int& status);
// CODE 1 ATAN2, 2 MIN, 3 MAX.
void FUNMT2(const int& code, vm::CFStr a, vm::CFStr b, vm::FStr result, int& length, int& status);
void FUNANR(vm::CFStr a, vm::FStr result, int& length, int& status);
// CODE 1 INVDISTANCE, 2 INVANGLE; one, two or four arguments.
void FUNXY2(const int& code, std::span<const std::string> args, vm::FStr result, int& length, int& status);
void FUNTYP(vm::CFStr a, vm::FStr result, int& length, int& status);

// ---- dates, prompts and texts ----------------------------------------------

// The clock fields DATE writes from.
struct DateClock {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 1;  // 1 Monday to 7 Sunday
};
// The date text of FORMAT (1 to 20) for CLOCK: status 0, 1 for a format
// outside 1 to 20.
int zep_date_text(int format, const DateClock& clock, std::string& text);
// PROMPT answered with DEFAULT when the reply is empty; ECHO 0 reads
// silently.
void FUNRSP(vm::CFStr prompt, vm::CFStr dflt, const int& echo, vm::FStr result, int& length, int& status);
void FUNGCH(vm::CFStr prompt, vm::CFStr dflt, vm::FStr result, int& length, int& status);
// SIDE 1 both, 2 left, 3 right; TEXT's length as passed (trailing blanks
// count).
void FUNTRM(vm::CFStr text, const int& side, vm::CFStr ch, vm::FStr result, int& length, int& status);
void FUNLOC(vm::CFStr text, vm::FStr result, int& length, int& status);
void FUNUPC(vm::CFStr text, vm::FStr result, int& length, int& status);
// The unquoting worker: TEXT without the language's quoting.
std::string FUNUQC(std::string_view text);

// ---- files and paths -------------------------------------------------------

// COUNT is the number of arguments given (the options after the name).
void FUNENT(vm::CFStr name, const int& count, vm::CFStr opt1, vm::CFStr opt2, vm::FStr result, int& length,
            int& status);
void FUNPTH(vm::CFStr name, const int& count, vm::CFStr opt, vm::FStr result, int& length, int& status);
void FUNJOIN(vm::CFStr first, vm::CFStr second, const int& count, vm::CFStr opt, vm::FStr result, int& length,
             int& status);
void FUNDIR(vm::CFStr name, vm::FStr result, int& length, int& status);
void FUNCOP(vm::CFStr from, vm::CFStr to, const int& count, vm::CFStr opt, vm::FStr result, int& length, int& status);
void FUNREN(vm::CFStr from, vm::CFStr to, const int& count, vm::CFStr opt, vm::FStr result, int& length, int& status);
void FUNSCR(std::span<const std::string> args, vm::FStr result, int& length, int& status);
// Status 1 the program failed or gave no answer, 2 it was not found.
void FUNTSK(vm::CFStr program, vm::CFStr text, vm::FStr result, int& length, int& status);
// MODE 1 read, 2 write, 3 append: status 0, or 100 to 103 with the value "0".
void ZEPUOP(vm::CFStr file, const int& mode, vm::FStr result, int& length, int& status);

// ---- the macro file units ----------------------------------------------------

void ZEPUCL(vm::CFStr unit, vm::FStr result, int& length, int& status);
// Closes the files of every unit and sets all twenty units back to closed.
void ZEPUFL();
void ZEPURD(vm::CFStr unit, vm::FStr result, int& length, int& status);
void ZEPUWR(vm::CFStr unit, vm::CFStr line, vm::FStr result, int& length, int& status);
// Opens the file of a unit again in this process (after a hand-over).
void zep_unit_reopen(const int& unit, int& status);

// The file channels beneath the units (20 in the process).
int zepcex(vm::CFStr path);
void zepcop(int& channel, vm::CFStr path, int& status);
void zepccr(int& channel, vm::CFStr path, int& status);
void zepcap(int& channel, vm::CFStr path, int& status);
void zepccl(const int& channel);
// Reads one line of at most 1,024 characters: status 0, -1 error, -2 end.
void zepcrd(const int& channel, vm::FStr line, int& length, int& status);
// Writes TEXT(1:LENGTH) and a line feed: status 0 or -1.
void zepcwr(const int& channel, vm::CFStr text, const int& length, int& status);
// Sets back the no-terminal flag of the input sources.
void ClearNoTty();
// Closes every channel (for tests and the end of a run).
void zep_channels_reset();

}  // namespace zep
