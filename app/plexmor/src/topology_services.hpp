// What the converter uses of the coverage topology library: topology and
// spatial bin index building and the node-arc tables.
#pragma once

#include <cstdint>

#include "vmbase/ftext.hpp"

namespace plx {

void BUILD(vm::CFStr coverage, vm::CFStr feature_class, int& status);
// 0 built or nothing to index, -1 the index could not be made (reported).
int bincov_made(const char* coverage, int kind);
int build_node_arc_tables(const char* coverage, const char* text);
int ndagetC(int node, std::int32_t* entry);

}  // namespace plx
