#include "vplib/ldrsys/leader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "mapcomp/mapcomp.hpp"
#include "vmfeat/geometry.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/leaders.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symdraw/route_class.hpp"
#include "vplib/uio/uio.hpp"

namespace vp {

namespace {

constexpr int kArrowShade = 1001;

// The head at tip point TIP (0-based) with the other point taken from
// STEP (-1 towards the start, +1 towards the end) on.
void arrow_head(int n, std::span<const double> xy, int tip, int step, float length, float angle, int style, int fill) {
  const double tx = xy[static_cast<std::size_t>(2 * tip)], ty = xy[static_cast<std::size_t>(2 * tip + 1)];
  int other = tip + step;
  double dx = 0, dy = 0, d = 0;
  for (; other >= 0 && other < n; other += step) {
    dx = xy[static_cast<std::size_t>(2 * other)] - tx;
    dy = xy[static_cast<std::size_t>(2 * other + 1)] - ty;
    d = std::hypot(dx, dy);
    if (d >= 1.0e-8) break;
  }
  if (other < 0 || other >= n) return;
  const double side = TRNDIS2(length, tx, ty);
  const double ux = dx / d * side, uy = dy / d * side;
  const double a = angle * std::numbers::pi / 180.0;
  const double s = std::sin(a), c = std::cos(a);
  const double b1x = tx + (ux * c + uy * s), b1y = ty + (uy * c - ux * s);
  const double b2x = tx + (ux * c - uy * s), b2y = ty + (uy * c + ux * s);
  if (style == 1) {
    if (fill == 0) {
      mc::CMOVE(b1x, b1y);
      CDRAW(tx, ty);
    } else {
      const double x[4] = {b1x, tx, (b1x + b2x) / 2, b1x}, y[4] = {b1y, ty, (b1y + b2y) / 2, b1y};
      CPOLY(4, x, y);
    }
  } else if (fill == 0) {
    mc::CMOVE(b1x, b1y);
    CDRAW(tx, ty);
    CDRAW(b2x, b2y);
  } else {
    const double x[4] = {b1x, tx, b2x, b1x}, y[4] = {b1y, ty, b2y, b1y};
    CPOLY(4, x, y);
  }
}

}  // namespace

void DRWARW(int n, std::span<const double> xy, float length, float angle, int style, int fill, int position) {
  n = std::min<int>(n, static_cast<int>(xy.size() / 2));
  if (n < 1) return;
  const int shade = static_cast<int>(VALCSH(1));
  Colour colour{};
  CLNGCL(colour);
  CSHSYM(kArrowShade);
  int index = 0, st = 0;
  CLRHDW(colour, index, st);
  if (st == 0) {
    CSHTYP(1);
    CSHPAT(index);
  } else {
    CSHTYP(8);
    CSHTRU(colour);
  }
  if (position == 2 || position == 0) arrow_head(n, xy, n - 1, -1, length, angle, style, fill);
  if (position == 2 || position == 1) arrow_head(n, xy, 0, 1, length, angle, style, fill);
  CSHSYM(shade);
}

void LDRLIN(int n, std::span<double> xy, int& status) {
  const LdrCmn& l = ldrcmn;
  n = std::min<int>(n, static_cast<int>(xy.size() / 2));
  if (n < 2) {
    status = -1;
    return;
  }
  if (l.on == 0) return;
  double length = 0;
  for (int i = 1; i < n; ++i)
    length += std::hypot(xy[static_cast<std::size_t>(2 * i)] - xy[static_cast<std::size_t>(2 * i - 2)],
                         xy[static_cast<std::size_t>(2 * i + 1)] - xy[static_cast<std::size_t>(2 * i - 1)]);
  if (mc::TRNDIS(l.minimum_length) > length) return;
  const int previous = static_cast<int>(VALCLN(3));
  CLNSYM(l.symbol);
  if (l.arrow_position >= 0 && l.arrows != 0) {
    DRWARW(n, xy, l.arrow_length, l.arrow_angle, l.arrow_style, l.arrow_fill, l.arrow_position);
    // Pulled back so that a wide leader does not show through the head.
    const double a = l.arrow_angle != 0 ? l.arrow_angle * std::numbers::pi / 180.0 : 1.0e-5;
    double back = std::cos(a) * l.arrow_length;
    const double half_width = VALCLN(5) / 2.0 / std::tan(a);
    if (half_width < back) back = half_width;
    const auto last = static_cast<std::size_t>(2 * n - 2);
    double dx = xy[last] - xy[last - 2];
    const double dy = xy[last + 1] - xy[last - 1];
    if (dx == 0) dx = 0.0001;
    double t = std::atan(dy / dx);
    if (dx < 0) t += std::numbers::pi;
    xy[last] += back * std::cos(t + std::numbers::pi);
    xy[last + 1] += back * std::sin(t + std::numbers::pi);
  }
  CLINE(n, xy.first(static_cast<std::size_t>(2 * n)), status);
  CLNSYM(previous);
}

void LDRPOL(double x, double y, int count, std::span<const double> xs, std::span<const double> ys) {
  if (ldrcmn.on == 0 || count < 1) return;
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
  std::array<double, 4> line{ax, ay, x, y};
  int status = 0;
  LDRLIN(2, line, status);
}

void install_leader_drawing() { set_leader_line(&LDRLIN); }

}  // namespace vp
