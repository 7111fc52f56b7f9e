// Listing a table's records: a header of the listed items' names and one
// line a record of their values, each in its item's output width, through
// the base library's report output.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// The items listed are the first COUNT blank-separated names of ITEMS, or
// every item of the table when COUNT is 0 or less. CHOICE is accepted as
// the listers pass it. STATUS 0; -1 for a name the table lacks (reported)
// or a table that is not open.
void MERHDR(const int& ch, CFStr items, const int& count, const int& choice, int& status);
// Record REC: its number and the items' values. STOP is non-zero when the
// reader asked to end the listing; STATUS as MERHDR's, -2 for a record
// that cannot be read.
void MERDSP(const int& ch, const int& rec, CFStr items, const int& count, const int& choice, int& stop, int& status);

}  // namespace vm
