// Measuring one polyline: its signed area against the x axis, its length,
// six times its first moments of area and its box.
#pragma once

namespace gen {

// A closed ring traversed clockwise measures positive. NPNTS below 1 ends
// the run ("NPNTS LESS THAN 1 (MEASUR)").
void MEASUR(const int& npnts, const double* points, double& area, double& perimeter, double& sx, double& sy,
            double (&box)[4]);

}  // namespace gen
