// The QUANDRIL program: its registration of the projection-file reader and
// writer, and the dispatch of an action to its conversion.
#pragma once

#include "vmbase/ftext.hpp"

namespace quandril {

// Registers this program's build of the projection-file reader and writer
// in the projection call table: parameter 3 stays 0.0 after the parser
// clears the parameters, and the dispatcher drops the rest of the command
// input after the parameters in every mode. Status 0.
void PRJREG(int& status);

// Action 1: coverages to a DFAD file (not available yet: ends with an
// error saying so).
[[noreturn]] void cover_to_dfad(vm::CFStr workspace, vm::CFStr dfad_file);

}  // namespace quandril
