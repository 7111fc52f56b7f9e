// Answers of services whose own libraries are not part of these programs
// yet: the TIN library, the grid library and the workspace conversion.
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
// The file-format conversion of a copied workspace: nothing to convert
// while 8.3 naming is never in force (status 0).
int convert_workspace(vm::CFStr workspace, int mode);

}  // namespace vok::absent
