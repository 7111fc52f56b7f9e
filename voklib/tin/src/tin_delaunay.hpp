// The circle and convexity tests of a side between two triangles, on the
// coordinates alone: both the edge cursor's test and the swap pass of the
// insertion use them, so that both decide alike.
#pragma once

namespace vok::detail {

// Whether side A-B between the triangles (A, C, B) and (B, D, A) stays: D
// lies outside the circle through A, B and C, measured about the middle of
// A-B, and the other diagonal C-D does not do better.
inline bool delaunay_keeps(double ax, double ay, double bx, double by, double cx, double cy, double dx_, double dy_) {
  const double dx = ax - bx, dy = ay - by;
  const double mx = (ax + bx) / 2, my = (ay + by) / 2;
  const double h = (dx * dx + dy * dy) / 2;
  const double r = h * h;
  const double pcx = cx - mx, pcy = cy - my, pdx = dx_ - mx, pdy = dy_ - my;
  const double uC = dx * pcx + dy * pcy, vC = dx * pcy - dy * pcx;
  const double uD = dx * pdx + dy * pdy, vD = dx * pdy - dy * pdx;
  bool keep = !((uC * uC + vC * vC - r) * vD < (uD * uD + vD * vD - r) * vC);
  if (!keep) {
    const double ex = dx_ - cx, ey = dy_ - cy;
    const double nx = (cx + dx_) / 2, ny = (cy + dy_) / 2;
    const double h2 = (ex * ex + ey * ey) / 2;
    const double r2 = h2 * h2;
    const double pax = ax - nx, pay = ay - ny, pbx = bx - nx, pby = by - ny;
    const double wA = ex * pay - ey * pax, uA = ex * pax + ey * pay;
    const double wB = ex * pby - ey * pbx, uB = ex * pbx + ey * pby;
    if (wA >= 0) keep = true;
    else if (wB <= 0) keep = true;
    else keep = !((uA * uA + wA * wA - r2) * wB > (uB * uB + wB * wB - r2) * wA);
  }
  return keep;
}

// Whether the quadrilateral A, C, B, D is convex at A and B, so that C-D can
// replace A-B.
inline bool diagonal_swappable(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const double ux = dx - cx, uy = dy - cy;
  const double pax = ax - cx, pay = ay - cy;
  const double pbx = bx - cx, pby = by - cy;
  return (pax * uy - pay * ux) > 0 && (ux * pby - uy * pbx) > 0;
}

}  // namespace vok::detail
