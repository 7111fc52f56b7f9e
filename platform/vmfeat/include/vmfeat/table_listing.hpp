// The listing of the registered tables of a MERO directory whose names match
// a pattern, through the report output.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

// Writes " Tables in <dir>:" and each matching table name on a line of its
// own; "*" and "?" as in CHRMWD. Status 0, or -1 when the directory holds no
// MERO directory; a stop asked by the report output ends the listing.
void DIRMAT(CFStr dir, CFStr user, CFStr pattern, int& status);

}  // namespace vm
