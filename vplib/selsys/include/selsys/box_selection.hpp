// Selection of the features of a class that lie in a box (xmin, ymin, xmax,
// ymax; the border is inside). Mode 1 adds, 2 reselects, 4 unselects; a
// negative mode counts a line as inside only when it lies wholly within.
#pragma once

#include "vmbase/ftext.hpp"

namespace sel {

// Label points (class 1) and arcs (class 2). Status 0; -1 the feature file
// does not open; -3 a class this selection does not handle yet.
void SELBOX(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, const double (&box)[4], int& nsel,
            int& ntot, int& status);

}  // namespace sel
