// A leader from a point to the text placed away from it.
#pragma once

#include <span>

namespace vp {

// Joins (X, Y) to the box of the text's polygon (COUNT points of XS, YS, map
// coordinates) when the leader switch is on and the point lies outside the
// box: the leader starts at the box's corner or side middle facing the point.
void LDRPOL(double x, double y, int count, std::span<const double> xs, std::span<const double> ys);

}  // namespace vp
