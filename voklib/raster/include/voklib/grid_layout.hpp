// Grids and stacks as the grid library lays them out, for the image and
// dataset tests while that library is not part of these programs: a grid is
// a directory with hdr.adf, a stack a directory with stk.adf.
#pragma once

#include <string>

namespace vok::absent {

bool cell_layer_exists(const std::string& path);
bool stack_exists(const std::string& path);
bool gen_stack_exists(const std::string& path);

}  // namespace vok::absent
