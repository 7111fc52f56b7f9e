// Text helpers of the base library: case, justification, tokens, and the
// packing of texts into 4-byte words used by the SFILE.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {

// Upper-cases (CHRCAS) or lower-cases (CHRLOW) a field in place.
void CHRCAS(FStr text);
void CHRLOW(FStr text);
// Justifies a field in place: 0 centre, 1 left, 2 right.
void CHRJST(FStr text, const int& mode);
// Squeezes every run of blanks to one blank and left-justifies.
void CHRPAK(FStr text);
// A double as text, left-justified: a whole number without a fraction, any
// other in the fewest digits that read back as the same value. A text that
// does not fit the field is all asterisks.
void CHRDBL(const double& value, FStr text);
// The same text in a field of size - 1 characters, NUL-terminated without
// trailing blanks; the result is the number of characters. The text of a
// value that does not fit is all asterisks.
int chrdblC(double value, char* text, int size);
// A single real as text, left-justified: a whole number without a fraction,
// any other in the fewest digits that read back as the same single real; all
// asterisks when it does not fit the field.
void CHRREL(const float& value, FStr text);
// An integer in decimal, left-justified and blank-filled; all asterisks when
// it does not fit the field.
void CHRINT(const int& value, FStr text);
// Folds the letters of a field to upper case in place (the 8-bit form of
// CHRCAS: the same folding).
void CHRFCS8(FStr text);
// Folds the letters of a field to lower case in place (the 8-bit form of
// CHRLOW).
void CHRFLW8(FStr text);
// Splits a text into at most `max` blank-separated words; starts and ends are
// 1-based positions. Status 0, or -1 when there were more words than `max`.
void CHRTKN(CFStr text, const int& max, int* starts, int* ends, int& count, int& status);
// The same split in which a word beginning with an apostrophe is a quoted
// string running to its closing apostrophe (a doubled apostrophe stands for
// one), blanks included; commas are ordinary characters. The first `max`
// words are kept. Status 0; -1 when more words followed; -2 when a quoted
// string was not closed (it runs to the end of the text).
void CHRTKN_NOCOMMA(CFStr text, const int& max, int* starts, int* ends, int& count, int& status);

// Packs a text into words, four characters a word in order; `nchar` gets the
// number of characters packed (the text without trailing blanks, at most
// 4 * maxwords). The unused bytes of the last word are blanks.
void CHRSTR(CFStr text, int* words, const int& maxwords, int& nchar);
// Unpacks `nchar` characters from words into a field, blank-padded or cut.
void STRCH(const int* words, const int& nchar, FStr text);

// Edits a command line: `text` holds the command in its first `length`
// characters, `edit` is one editing operation (its first character names it,
// in either case):
//   C/old/new/[G]  change the first "old" into "new" (every one with G); any
//                  character after the C may stand for the "/"
//   M/old/new/[G]  modify, the same as C
//   A string       append the string (the text after the A, as it stands)
//   O string       overlay the start of the command with the string
//   R string       replace the command by the string
// (one blank after O or R is skipped). Status 0 with the edited command in
// `text`, blank-padded, and `length` its new length; -1, with `text` and
// `length` unchanged, for an unknown operation, a missing separator, an
// empty or absent "old", or a result wider than `text`.
void CHREDT(FStr text, int& length, CFStr edit, int& status);

namespace base {
// The text CHRDBL writes, without a field.
std::string number_text(double value);
// The text CHRREL writes, without a field.
std::string single_text(float value);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// The text without any of `chars` at its end, or at its start.
std::string trim_end(std::string_view s, std::string_view chars = " ");
std::string trim_start(std::string_view s, std::string_view chars = " ");
// The text without any of `chars` at either end.
std::string trim(std::string_view s, std::string_view chars = " ");
// The same three cuts as views into the text, without a copy.
std::string_view trim_end_view(std::string_view s, std::string_view chars = " ");
std::string_view trim_start_view(std::string_view s, std::string_view chars = " ");
std::string_view trim_view(std::string_view s, std::string_view chars = " ");
// Blanks, tabs and line ends.
inline constexpr std::string_view kWhite = " \t\n\r";
// The white space of the C library (blank, tab, line feed, vertical tab,
// form feed, carriage return).
inline constexpr std::string_view kSpace = " \t\n\v\f\r";
// Blanks and NULs, the padding of fixed-length fields.
inline constexpr std::string_view kFieldPad{" \0", 2};
// A field's text: without its padding at the end and without blanks at the
// start.
std::string trim_field(std::string_view s);
// Blank-separated words of a text.
std::vector<std::string> words(std::string_view s);
// True when a and b are equal but for the case of their letters (the
// letters of the C locale, in which the programs run).
bool iequal(std::string_view a, std::string_view b);
// Whether letters of a pattern match letters of the other case.
enum class LetterCase { ignore, exact };
// True when `name` matches `pattern`, in which '*' stands for any run of
// characters (none included) and '?' for any one character. Linear in
// practice: one back-tracking point per star, never exponential.
bool wild_match(std::string_view name, std::string_view pattern, LetterCase letters = LetterCase::ignore);
// True when a and b are equal, taking the same time for every pair of texts
// of the same lengths.
bool equal_constant_time(std::string_view a, std::string_view b);
}  // namespace base

}  // namespace vm
