// Small routines of route-system and classed-feature drawing: measure
// ranges clamped to the strip map, weeding of route pieces, class breaks and
// the half-length point of a line.
#pragma once

#include <span>

namespace vp {

// The strip map's measure range and the section drawing's weeding.
struct StripMapState {
  double low = 0.0, high = 0.0;
  int weed = 0;
  double tolerance = 0.0;
};
extern StripMapState sgcmn;

// The class-break table: up to 999 ascending breaks; none means values are
// their own classes.
struct ClassBreaks {
  static constexpr int kMax = 999;
  float breaks[kMax] = {};
  int count = 0;
};
extern ClassBreaks clacmn;

void SEGCLP(float from, float to, float& cfrom, float& cto);
// Weeds the n points (x, y pairs) when weeding is on; n becomes the count
// kept.
void WEDPTS(std::span<double> xy, int& n);
void CLAGET(double value, int& cls);
// The point at half the length of the n points (at most 500) and the number
// of the segment holding it; a line of length 0 gives segment 0 and its last
// point.
// A page distance in map units at the map point (X, Y): divided by the
// map's scale factor in map units (code 3) and, in projected map units
// (code 2), also by the inverse projection's scale factor at the point;
// page units keep it.
double TRNDIS2(double distance, double x, double y);
void AMIDPT(int n, std::span<const double> xy, int& segment, double& x, double& y);

}  // namespace vp
