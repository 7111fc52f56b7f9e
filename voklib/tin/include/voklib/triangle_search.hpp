// Triangle search on the current TIN: a node-triangle index, the search of
// the triangle that holds a point from its nearest node, the listing of the
// triangles around a node and the side tests behind them. Segment clipping
// to a box.
#pragma once

#include <vector>

namespace vok {

void TRIINI();
void TRIEND();
void TRIFND(const double& x, const double& y, int& triangle, int& node, int& flag);
// The triangles around the node starting with the given one. The list grows
// as the fan needs; capacity is kept for callers that give one (0: none).
void LSTTRI(const int& node, const int& triangle, const int& capacity, std::vector<int>& list, int& count);
void TRIPIN(const double& x, const double& y, const int& node, const int& triangle, int& result);
void TRINXT(const double& x, const double& y, const int& triangle, const int& node, int& result, int& next);
bool TRIINS(const double& x, const double& y, const int& triangle, const double& tolerance);
double TRISID(const double& x, const double& y, const double& x1, const double& y1, const double& x2, const double& y2,
              const double& tolerance);

// Clips the segment p1-p2 to box (xmin, ymin, xmax, ymax).
void CLPSEG(double (&p1)[2], double (&p2)[2], const double (&box)[4], int (&moved)[2], int& whole, int (&side)[2],
            int (&onbox)[2]);

}  // namespace vok
