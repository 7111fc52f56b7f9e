// Overposted text: text boxes marked, tested or placed in the occupancy
// grid of the overposting area they fall in, and the point-in-polygon test
// that the grids use.
#pragma once

#include "vplib/symbols/point_in_polygon.hpp"

namespace vp {

// The text polygon of COUNT points (1..5, map units) in X and Y, by the
// overposting settings: marked, tested and marked, or placed (X and Y moved
// by the shift found). STATUS 0 or the grid's status; -1 for a polygon of
// more than 5 points (nothing is done).
void OVPTXT(const int& count, double* x, double* y, int& status);
void OVPTX2(const int& count, double* x, double* y, int& status);

}  // namespace vp
