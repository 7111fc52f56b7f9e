// Selection by logical expression, joins of the sets of two option values,
// and the one-line message that reports a set's counts.
#pragma once

#include "vmbase/ftext.hpp"

namespace sel {

// Modes: 1 add the records that match (a blank expression selects all), 2
// keep the selected that match (blank: none), 3 invert (the expression is
// not used), 4 unselect the selected that match (blank: none). Status 0; -1
// a file or table cannot be opened; -2 the expression cannot be applied; -3
// an error in the expression.
void SELSEL(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr expr, int& nsel, int& ntot,
            int& status);
// Replaces the set of option value `target` by the sets of options a and b
// combined: 1 and, 2 or, 3 exclusive or, 4 a and not b.
void SELJOIN(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& op, const int& option_a,
             const int& option_b, const int& target, int& status);
// Words the counts of a set into `line` (80 characters).
void SELMSG(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& nsel, const int& ntot, vm::FStr line);
// SELMSG reported (INFORM) while selection messages are on.
void SELRPT(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& nsel, const int& ntot);

}  // namespace sel
