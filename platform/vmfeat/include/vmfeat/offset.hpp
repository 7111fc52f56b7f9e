// Offset lines, arcs through three points and the distance of a point from
// a line. Points are (x, y) pairs of 64-bit reals.
#pragma once

namespace vm {

// The line of n points offset by DISTANCE (positive to the left of the
// direction of travel). A vertex whose corner would put its mitre farther
// than twice the distance from it is replaced by two points, one on each
// offset segment. OUT has room for ROOM points (2 n is always enough);
// NOUT is the number written. MAP (room for n) gives for each vertex the
// 1-based index of its point, or minus the index of the first of the two
// points that replace it. Points closer than PEN / 100 to the line are the
// line itself (a distance that small gives a copy). STYLE is kept for
// callers that pass one; this generator has a single style. STATUS is 0,
// or 1 when ROOM was too small (NOUT points were written, MAP entries of the
// vertices left out are 0).
void OFFGEN(const int& n, const double* xy, const double& style, const double& distance, const double& pen, double* out,
            const int& room, int& nout, int* map, int& status);

// The arc from (x1, y1) through (x2, y2) to (x3, y3) as points no farther
// apart than STEP along the arc (STEP 0 or less: one point every 5
// degrees), at most MAXPTS of them, into OUT (room for MAXPTS points), the
// end points exact. STATUS 0 when the arc was built; 1 when the three
// points lie on one line or two of them coincide; 2 when the arc needs more
// than MAXPTS points at that step.
void A3PNT(const double& x1, const double& y1, const double& x2, const double& y2, const double& x3, const double& y3,
           const double& step, const int& maxpts, int& nout, double* out, int& status);

// The distance of (x2, y2) from the line through (x1, y1) and (x3, y3);
// DX, DY are x3 - x1 and y3 - y1. When points 1 and 3 coincide, the
// distance between points 1 and 2. The last word is not used.
double SDIST(const double& x1, const double& y1, const double& x3, const double& y3, const double& x2, const double& y2,
             const double& dx, const double& dy, const int& unused);

}  // namespace vm
