// The neatline: the rectangle that bounds a map's content, as a densified
// polygon in page units for overposting.
#pragma once

#include <array>
#include <span>
#include <string>

namespace vp {

// The neatline settings, one record for the whole run.
struct NtlCmn {
  std::array<double, 4> box{};                     // xmin, ymin, xmax, ymax
  int mode = -1;                                   // -1 none; 0 the map's extent; other: the box
  std::string projection = std::string(128, ' ');  // blank: map coordinates
};
extern NtlCmn ntlcmn;

inline constexpr int kNeatlinePoints = 489;

// VALUE moved by DIRECTION (-1 or +1) units of its seventh significant
// digit.
double NTLNUD(const double& value, const int& direction);
// Status 0, or -1 without a neatline; mode 0 takes the map's extent.
void NTLSET(int& status);
// The neatline rectangle (widened by a unit of the seventh digit for OFFSET
// exactly 1, shrunk by |OFFSET| below 0) as COUNT points (x, y pairs; room
// for 489) with a side code each: 4 bottom and the closing corner, 1 left,
// 3 top, 2 right. STATUS is not set.
void NTLBLD(const float& offset, int& count, std::span<double> points, std::span<int> sides, int& status);
// The neatline polygon in page units (room for 489 points), closed.
void NTLPOL(int& count, std::span<float> x, std::span<float> y, int& status);
// Makes NTLPOL the neatline polygon of map composition's overposting
// template.
void install_neatline_polygon();

}  // namespace vp
