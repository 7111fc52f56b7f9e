// The area of an imported polygon from its PAL record and the coverage's
// arcs: each entry's arc, reversed for a negative number, adds its part of
// the boundary's area; arcs with the polygon on both sides add nothing.
#pragma once

#include <memory>

#include "plexmor/pal_record.hpp"
#include "vmfeat/coverage.hpp"

namespace primfix {

inline double pal_area(const plx::pal_rec& pal, int polygon, int arc_channel) {
  auto arc = std::make_unique<vm::ArcRecord>();
  double twice = 0;
  // Coordinates taken from a point near the polygon keep the products small.
  bool have_origin = false;
  double ox = 0, oy = 0;
  for (const plx::pal_entry& e : pal.arcs) {
    if (e.arc == 0 || e.poly == polygon) continue;
    if (vm::arcrdrC(arc_channel, e.arc < 0 ? -e.arc : e.arc, arc.get()) != 0) return -1;
    if (!have_origin && arc->n > 0) {
      ox = arc->xy[0];
      oy = arc->xy[1];
      have_origin = true;
    }
    double s = 0;
    for (int k = 1; k < arc->n; ++k)
      s += (arc->xy[2 * (k - 1)] - ox) * (arc->xy[2 * k + 1] - oy) -
           (arc->xy[2 * k] - ox) * (arc->xy[2 * (k - 1) + 1] - oy);
    twice += e.arc < 0 ? -s : s;
  }
  // The polygon lies on the right of its boundary: clockwise, a negative sum.
  return -twice / 2.0;
}

}  // namespace primfix
