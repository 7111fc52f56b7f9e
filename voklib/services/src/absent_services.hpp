// Answers of services whose own libraries are not part of these programs
// yet: the TIN library, and the grid library.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vok::absent {

// The TIN slots' existence test, answered as 1 or 0.
void TINEXI(vm::CFStr name, int& exists);
// Grids and stacks as the grid library lays them out: a grid is a
// directory with hdr.adf, a stack a directory with stk.adf.
bool cell_layer_exists(const std::string& path);
bool stack_exists(const std::string& path);
bool gen_stack_exists(const std::string& path);
// The grid side of a workspace conversion (flag 1 to the new format, 0 to
// the pre-7.0 one): these grids keep one layout in both formats. 0.
int stawsconvC(const char* workspace, int flag);

}  // namespace vok::absent
