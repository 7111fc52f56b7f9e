// The QUANDRIL program: its registration of the projection-file reader and
// writer.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace quandril {

// Registers this program's build of the projection-file reader and writer
// in the projection call table: parameter 3 stays 0.0 after the parser
// clears the parameters, and the dispatcher drops the rest of the command
// input after the parameters in every mode. Status 0.
void PRJREG(int& status);

}  // namespace quandril
