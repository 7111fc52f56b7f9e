// Leader lines: the leader settings and the drawing of a leader.
#pragma once

#include <span>

namespace vp {

// The leader settings: the switch that LDRPOL reads (0 = no leaders).
struct LdrCmn {
  int on = 0;
};
LdrCmn& ldrcmn();

// Draws a leader through COUNT points (x, y pairs, map coordinates) with the
// current line symbol. This least form draws the line without an arrow;
// STATUS is CLINE's.
void LDRLIN(int count, std::span<const double> xy, int& status);

}  // namespace vp
