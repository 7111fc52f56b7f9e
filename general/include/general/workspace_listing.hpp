// The listing of what a workspace or directory holds, through the report
// output: coverages, TINs, grids, grid stacks or images in four columns, the
// tables of a MERO directory, the feature classes of one coverage, or the
// databases, libraries and layers of the spatial database add-on; and the
// lister of grid stacks.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kListingBatch = 200;

// Kinds: 1 coverages, 2 TINs, 3 grids, 4 MERO tables, 5 feature classes of a
// coverage, 6 grid stacks, 7 images, 8 add-on databases, 9 libraries of a
// database, 10 layers of a library. A name ending in "*" lists its
// directory part with its last component as the pattern. Status 0, or -1
// when the workspace or directory does not exist; other kinds leave it.
void DIRFEA(vm::CFStr name, const int& kind, int& status);
void DRFEA2(vm::CFStr name);
// The grid stacks of a workspace, as the other dataset listers page.
void WRKSTK(vm::CFStr workspace, const int& maximum, int& position, char* names, const int& width, int& count,
            int& status);

}  // namespace vok
