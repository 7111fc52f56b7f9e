// Base routines used by the macro language kernel: word-list search, text
// replacement and quoted strings, name patterns, numbers as text, clocks,
// usage reports, message set-up and the watch file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {

// Looks `word` up in `count` entries of `width` characters laid end to end in
// `list`, without regard to case and trailing blanks. A word equal to an
// entry matches that entry alone; otherwise a word that begins exactly one
// entry matches it. Position from 1; 0 when nothing matches (or the word is
// blank), -1 when the word begins several entries.
int FNDLST(CFStr word, CFStr list, const int& width, const int& count);

// The quoted string of `line` (its first `length` characters) that starts at
// or after position `start` (from 1). A string starts with an apostrophe and
// ends at the next apostrophe that is not doubled. Status 0 with the positions
// of both apostrophes; 1 when there is none; -1 when it is not closed (first
// is then the opening one, last the line's length).
void LOCQOT(CFStr line, const int& length, const int& start, int& first, int& last, int& status);

// Replaces the characters first..last (from 1) of `line`, whose significant
// length is `length`, by `text` (all its characters). The line is blank-padded
// behind the new end and `length` updated. Status 0, or -1 (nothing changed)
// when the result would not fit the line's width or the range is outside it.
void RPLSTR(FStr line, int& length, const int& first, const int& last, CFStr text, int& status);

// Name patterns: "*" stands for any run of characters, "?" for one.
// chrvwdC: 1 when the text holds pattern characters, 0 for a plain name.
int chrvwdC(const char* text);
// chrmwdC: 0 when `name` matches `pattern` (without regard to case), 1 when not.
int chrmwdC(const char* name, const char* pattern);

// A number as text with `ndec` decimals (0 to 30), left-justified; `length`
// is the number of characters written (the text is cut to the field).
void CHRNUM(const double& value, const int& ndec, FStr text, int& length);

// The date and time: `text` gets "YYYYMMDDHHMMSShh" (blank-padded), values
// 1 year, 2 month, 3 day, 4 hour, 5 minute, 6 second, 7 hundredths,
// 8 time of day in hundredths of a second, 9 weekday (1 Monday to 7 Sunday),
// 10 day of the year.
void OSTIME(FStr text, std::span<int, 10> values);
// CPU seconds used by the process.
void OSCPU(double& seconds);
// Input and output operations of the process so far; `ndec` is the number of
// decimals in which the count is shown (0).
void OSDIO(double& count, int& ndec);

// Usage report: MESCMD names the command, USAGE gives the first usage line
// ("Usage: COMMAND LINE"), USAGEC each further line, indented under it.
void MESCMD(CFStr command);
void USAGE(CFStr line);
void USAGEC(CFStr line);

// Restarts the message settings: everything on, no condition.
void MESINI();
// Ends the message system: pending output is written out.
void MESQIT();
// Ends the report output at the end of the run.
void P23QIT();

// The watch file, a copy of every message shown: code 1 closes it, 2 creates
// it under `name`, 3 appends to it. Status 0 on success; 1 when the file cannot
// be opened.
void MESWAT(const int& code, CFStr name, int& status);
// Records a line of the macro language's echo: the first `count` characters
// of `text` (the text without trailing blanks when `count` is below 1) are
// shown as an information message, so an open watch file receives them too.
// The text is taken as it is, never as a template.
void ECHLIN(CFStr text, const int& count);
// Takes the record the last ECHLIN wrote back out of the open watch file
// (what was written after it stays), so that a line that the macro language
// replaces by another record is not replayed twice. Once per record; nothing
// when no record is left to take back or no watch file is open.
void ECHBAK();
// Writes a line of the macro language's output (&TYPE): the first `length`
// characters of `text` (the text without trailing blanks when `length` is
// below 1) as an information message, taken as it is, never as a template;
// an empty text gives an empty line.
void MERZEP(CFStr text, const int& length);
// The command channel, the output of the command being run: CMOPEN opens it
// for the next command; CMCLOS closes it, writing out what is pending on the
// command line and in the watch file, so that a window or a prompt shown
// next follows it.
void CMOPEN();
void CMCLOS();
bool command_channel_open();
// A timed wait of the base library: the text (none when blank) is shown as
// an information message, then the program waits `seconds` seconds (none
// when 0 or less). cmdtimC takes a NUL-terminated text and its length.
void CMDTIM(CFStr text, const int& seconds);
void cmdtimC(const char* text, int length, int seconds);
// True while a watch file is open.
bool meswat_open();
// The open watch file's name, empty when none is open.
std::string meswat_name();

}  // namespace vm
