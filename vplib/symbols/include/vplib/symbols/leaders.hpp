// The leader settings: the line that ties a label to the feature it names
// and its arrow head (the drawing is vplib/ldrsys). Every field starts at 0,
// so leaders are off until the settings are given.
#pragma once

#include <span>

namespace vp {

struct LdrCmn {
  float minimum_length = 0;  // page units: shorter leaders are not drawn
  float arrow_length = 0;    // page units: the arrow head's sides
  float arrow_angle = 0;     // degrees: half the head's angle
  int symbol = 0;            // line symbol of the leader
  int arrow_style = 0;       // 1 half arrow (one side), else full
  int arrow_position = 0;    // 0 last point, 1 first, 2 both; negative none
  int on = 0;                // 0: no leaders
  int arrows = 0;            // 0: no arrow heads
  int arrow_fill = 0;        // 0 open (lines), else filled
};
extern LdrCmn ldrcmn;

// The routine that draws a leader through n points of xy (page units). The
// leader library installs its LDRLIN here (vp::install_leader_drawing); the
// libraries below it reach leaders through this, and until it is installed a
// leader asked for is not drawn.
using LeaderLineRoutine = void (*)(int n, std::span<double> xy, int& status);
void set_leader_line(LeaderLineRoutine routine);
LeaderLineRoutine leader_line();

}  // namespace vp
