// The number of features of a coverage class, from its feature file or
// attribute table.
#pragma once

#include "vmbase/ftext.hpp"

namespace sel::detail {

// 0 and the count; -1 the file or table does not open; -2 an arc names node
// 0 (nodes counted from the arcs). Classes 1, 2, 3, 6 read the feature file,
// 4 the node attribute table or else the arcs, 7 the route system's section
// table, 8 and 11 the subclass's attribute table, 0 the MERO table named by
// `cover`. Other classes give 0 features.
int class_count(vm::CFStr cover, int cls, vm::CFStr subclass, int& count);

}  // namespace sel::detail
