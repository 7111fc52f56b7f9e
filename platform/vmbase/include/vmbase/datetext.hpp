// Dates as texts: the date format of the messages and the writing of a date
// value (a number yyyymmdd) in a format.
//
// A format is 6 characters: the order of year, month and day as the letters
// Y, M and D (positions 1 to 3), the separator after the first and after the
// second field (positions 4 and 5) and an option character (position 6,
// unused in writing dates). The messages start with "MDY// ".
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// The message date format (6 characters) and its change. MESSDF takes a
// format only when its first three characters are Y, M and D in some order.
void MESRDF(FStr format);
void MESSDF(CFStr format, int& status);

// Checks a format as a user writes it: at most 6 characters (-2), a Y, M, D
// order (-3), the option Y or N (military time) or none (-4); 0 accepts it.
void DTECHK(CFStr format, int& status);
// Puts the characters of a checked CHANGE over the 6-character FORMAT.
void DTEUPD(FStr format, CFStr change);

// Writes the date left-justified into `text`, in at most `width` characters
// (0 or less: the text's field width). The year takes four digits when the
// fields and separators fit in the width with them, else two; a value of 0
// gives a blank text; a value that is no date, or a date that does not fit
// even with a two-digit year, gives asterisks.
void DTECHR(const double& date, CFStr format, const int& width, FStr text);

}  // namespace vm
