// Preparing the lines and polygons of a coverage for a TIN: weeding vertices
// closer than a tolerance, densifying lines at a fixed spacing, assembling a
// polygon's boundary from its arcs into rings, and the test of a TIN
// triangle against a box. Vertex arrays hold x then y of each vertex.
#pragma once

#include <span>

namespace vok {

// Weeds n vertices in place; n0 is the count on entry, whose z the last
// vertex takes.
void WEDLIN(int& n, const int& n0, std::span<double> xy, std::span<float> z, const double& tolerance);
void WEDXY(int& n, const int& n0, std::span<double> xy, const double& tolerance);
// Densifies n vertices into xyout; max gives its capacity in points and
// comes back as the number of points output. Status -1 when it is full.
void FILPNT(std::span<const double> xyin, const int& n, std::span<double> xyout, int& max, const double& step,
            int& status);
// The boundary of polygon `poly` as rings; ringend has room for maxpts / 5.
void PALPLY(const int& polyChannel, const int& arcChannel, const int& poly, std::span<double> xy, int& npts, int& nring,
            std::span<int> ringend, const int& maxpts, const double& tolerance, int& nweed, int& status);
// True when triangle t of the current TIN lies wholly outside the box.
bool TRIBOX(const int& triangle, const double (&box)[4]);

}  // namespace vok
