// What route drawing asks of the line symbol subsystem: the weeding of point
// lists. The line symbol subsystem owns the switch and the tolerance; until
// it sets them, weeding is off.
#pragma once

#include <span>

namespace vok {

struct WeedState {
  int on = 0;              // 1 while line weeding is on
  double tolerance = 0.0;  // the current weed tolerance
};
extern WeedState wedcmn;

// Weeds n points (x, y pairs) in place when weeding is on, with the feature
// library's REDUCE at the current tolerance; else leaves them.
void WEDPTS(std::span<double> points, int& n);

}  // namespace vok
