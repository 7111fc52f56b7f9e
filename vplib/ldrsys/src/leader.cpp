#include "vplib/ldrsys/leader.hpp"

#include <algorithm>
#include <array>

#include "vmfeat/geometry.hpp"
#include "vplib/symbols/leaders.hpp"

namespace vp {

void LDRPOL(double x, double y, int count, std::span<const double> xs, std::span<const double> ys) {
  if (ldrcmn().on == 0 || count < 1) return;
  const int n = static_cast<int>(std::min({static_cast<std::size_t>(count), xs.size(), ys.size()}));
  if (n < 1) return;
  double box[4];
  vm::BOXFND(xs.data(), ys.data(), n, box);
  if (vm::INBOX(x, y, box) != 0) return;
  const double xmin = box[0], ymin = box[1], xmax = box[2], ymax = box[3];
  const double xm = xmin + (xmax - xmin) / 2, ym = ymin + (ymax - ymin) / 2;
  const double ax = x < xmin ? xmin : (x > xmax ? xmax : xm);
  double ay = ym;
  if (y > ymax) ay = ymax;
  else if (y < ymin) ay = ymin;
  else if (x >= xmin && x <= xmax) return;  // between the limits: no leader
  const std::array<double, 4> line{ax, ay, x, y};
  int status = 0;
  LDRLIN(2, line, status);
}

}  // namespace vp
