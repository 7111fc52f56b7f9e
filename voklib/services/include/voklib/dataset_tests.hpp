// Existence tests of datasets whose libraries are not all in these programs:
// a TIN (by its component files), a grid and a grid stack (as the grid
// library lays them out).
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

// Non-zero when the TIN's component file of kind 75, or else of kind 88,
// exists.
void TINEXI(vm::CFStr name, int& exists);
// Non-zero when the name is a grid, a grid stack.
int CLYEXI(vm::CFStr name);
int STKEXI(vm::CFStr name);

}  // namespace vok
