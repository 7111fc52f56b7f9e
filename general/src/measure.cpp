#include "general/measure.hpp"

#include <cmath>

#include "vmbase/msg.hpp"

namespace gen {

// The trapezoid sums of the area under each segment and of its first
// moments (the shoelace formula written against the x axis).
void MEASUR(const int& npnts, const double* p, double& area, double& perimeter, double& sx, double& sy,
            double (&box)[4]) {
  if (npnts < 1) {
    vm::MESRTN("MEASUR");
    vm::FATAL("NPNTS LESS THAN 1 (MEASUR)");
  }
  box[0] = box[2] = p[0];
  box[1] = box[3] = p[1];
  area = perimeter = sx = sy = 0.0;
  if (npnts == 1) {
    sx = p[0];
    sy = p[1];
    return;
  }
  for (int i = 0; i + 1 < npnts; ++i) {
    const double x1 = p[2 * i], y1 = p[2 * i + 1], x2 = p[2 * i + 2], y2 = p[2 * i + 3];
    const double dx = x2 - x1, dy = y2 - y1;
    area += (y2 + y1) * dx;
    perimeter += std::sqrt(dy * dy + dx * dx);
    sx += -((x2 + x1) * x1 + x2 * x2) * dy;
    sy += ((y2 + y1) * y1 + y2 * y2) * dx;
    if (box[0] > x2) box[0] = x2;
    if (box[1] > y2) box[1] = y2;
    if (box[2] < x2) box[2] = x2;
    if (box[3] < y2) box[3] = y2;
  }
  area /= 2.0;
}

}  // namespace gen
