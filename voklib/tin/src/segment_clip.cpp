/*
 * Clips a segment to a rectangle by moving one outside end at a time onto a box line, until both
 * ends are inside or the segment proves to miss the box. The work is done on a copy, so a miss
 * leaves p1 and p2 unchanged. Ends that never moved are then snapped to a box line closer than
 * 1e-7.
 */
#include <cmath>

#include "voklib/triangle_search.hpp"

namespace vok {

namespace {
// Adds 1 or 2 for left or right and 4 or 8 for below or above: for box 0,0,10,10 the point (-1,
// 12) gives 9.
int outcode(const double* p, const double (&box)[4]) {
  int c = p[0] < box[0] ? 1 : p[0] > box[2] ? 2 : 0;
  c += p[1] < box[1] ? 4 : p[1] > box[3] ? 8 : 0;
  return c;
}
}  // namespace

void CLPSEG(double (&p1)[2], double (&p2)[2], const double (&box)[4], int (&moved)[2], int& whole, int (&side)[2],
            int (&onbox)[2]) {
  moved[0] = moved[1] = 0;
  side[0] = side[1] = 0;
  onbox[0] = onbox[1] = 0;
  whole = 0;
  double e[2][2] = {{p1[0], p1[1]}, {p2[0], p2[1]}};
  // Each pass puts one end on a box line; four passes per end at most.
  for (int pass = 0;; ++pass) {
    const int c0 = outcode(e[0], box), c1 = outcode(e[1], box);
    if (c0 == 0 && c1 == 0) break;
    // A shared bit puts both ends beyond the same box line.
    if ((c0 & c1) != 0 || pass > 16) {
      moved[0] = moved[1] = 0;
      side[0] = side[1] = 0;
      return;
    }
    const int k = c0 != 0 ? 0 : 1;
    const int c = k == 0 ? c0 : c1;
    double* p = e[k];
    const double* o = e[1 - k];
    int s = 0;
    if (c & 1) {
      // Uses the old p[0], so it must precede the assignment below.
      p[1] += (box[0] - p[0]) * (o[1] - p[1]) / (o[0] - p[0]);
      p[0] = box[0];
      s = 1;
    } else if (c & 2) {
      p[1] += (box[2] - p[0]) * (o[1] - p[1]) / (o[0] - p[0]);
      p[0] = box[2];
      s = 2;
    } else if (c & 4) {
      p[0] += (box[1] - p[1]) * (o[0] - p[0]) / (o[1] - p[1]);
      p[1] = box[1];
      s = 3;
    } else {
      p[0] += (box[3] - p[1]) * (o[0] - p[0]) / (o[1] - p[1]);
      p[1] = box[3];
      s = 4;
    }
    moved[k] = 1;
    side[k] = s;
    onbox[k] = 1;
  }
  whole = moved[0] == 0 && moved[1] == 0 ? 1 : 0;
  const double eps = static_cast<double>(1.0E-7f);
  for (int k = 0; k < 2; ++k) {
    if (moved[k] != 0) continue;
    double* p = e[k];
    side[k] = 0;
    if (std::fabs(p[0] - box[0]) < eps) {
      p[0] = box[0];
      side[k] = 1;
      onbox[k] = 1;
    } else if (std::fabs(p[0] - box[2]) < eps) {
      p[0] = box[2];
      side[k] = 2;
      onbox[k] = 1;
    }
    // Tested after x, so a corner reports side 3 or 4.
    if (std::fabs(p[1] - box[1]) < eps) {
      p[1] = box[1];
      side[k] = 3;
      onbox[k] = 1;
    } else if (std::fabs(p[1] - box[3]) < eps) {
      p[1] = box[3];
      side[k] = 4;
      onbox[k] = 1;
    }
  }
  p1[0] = e[0][0];
  p1[1] = e[0][1];
  p2[0] = e[1][0];
  p2[1] = e[1][1];
}

}  // namespace vok
