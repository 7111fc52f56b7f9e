// Reading a date written in a date format (the counterpart of DTECHR), and
// the code-set class in force.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Reads the three numbers of `text` in the order the format's letters give
// (any run of non-digits separates them); a year below 100 is a year of the
// 1900s. Status 0 and the date number yyyymmdd, or -1 and 0 when the text is
// no valid date.
void DTENUM(CFStr text, CFStr format, double& date, int& status);
// NUL-terminated forms: 0 or -1.
int dtenumC(const char* text, const char* format, double* date);
int dtechrC(double date, const char* format, char* text, int width);
int mesrdfC(char* format);  // 6 characters and a NUL

// The class of the code set in force; this system runs single-byte code sets
// only (class 0).
int ceucchk();

}  // namespace vm
