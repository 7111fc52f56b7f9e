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
  for (const plx::pal_entry& e : pal.arcs) {
    if (e.arc == 0 || e.poly == polygon) continue;
    if (vm::arcrdrC(arc_channel, e.arc < 0 ? -e.arc : e.arc, arc.get()) != 0) return -1;
    double s = 0;
    for (int k = 1; k < arc->n; ++k)
      s += arc->xy[2 * (k - 1)] * arc->xy[2 * k + 1] - arc->xy[2 * k] * arc->xy[2 * (k - 1) + 1];
    twice += e.arc < 0 ? -s : s;
  }
  // The polygon lies on the right of its boundary: clockwise, a negative sum.
  return -twice / 2.0;
}

}  // namespace primfix
