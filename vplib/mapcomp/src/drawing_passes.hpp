// The canvas passes of the symbol back ends.
#pragma once

#include <string>

#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "vplib/kernel.hpp"

namespace mc {

// The canvases a drawing goes to: every class-1 canvas while canvases are
// linked and more than one is in use, else the current one (pass 0). PASS
// gets each pass number; returns the last.
template <class Pass>
inline int each_canvas(bool loop, Pass pass) {
  if (!loop) {
    pass(0);
    return 0;
  }
  const int remembered = vp::VALCAN(2);
  int last = 0;
  for (int c = 1; c <= vp::VALCAN(1); ++c) {
    int status = 0;
    CANKUR(c, status);
    if (status != 0 || vp::VALCAN(6) != 1) continue;
    record_call("CANVAS " + std::to_string(c));
    last = c;
    if (!pass(c)) break;
  }
  int status = 0;
  CANKUR(remembered, status);
  return last;
}

}  // namespace mc
