// The settings of the text context that the item channels read: the
// number-to-text precision, and the query of the context's settings. The
// text and font subsystem keeps the other settings; until it does, they
// read as 0.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kFullPrecision = 99;

// Sets the number-to-text precision: 99 full double precision, else a
// count of decimal places.
void CTXPRE(const int& precision);
// Writes the value at the precision set by CTXPRE, left-justified.
void CTXNUM(const double& value, vm::FStr text);
// The value of text-context setting `query` (1 to 30); query 15 is the
// precision. Another query ends the program with "BAD ITYPE".
double VALCTX(const int& query);

}  // namespace vok
