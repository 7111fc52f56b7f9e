// Answers of services whose own libraries are not part of these programs
// yet: the TIN library, and the grid library (its layout tests are
// voklib/grid_layout.hpp).
#pragma once

#include "vmbase/ftext.hpp"
#include "voklib/grid_layout.hpp"

namespace vok::absent {

// The TIN slots' existence test, answered as 1 or 0.
void TINEXI(vm::CFStr name, int& exists);
// The grid side of a workspace conversion (flag 1 to the new format, 0 to
// the pre-7.0 one): these grids keep one layout in both formats. 0.
int stawsconvC(const char* workspace, int flag);

}  // namespace vok::absent
