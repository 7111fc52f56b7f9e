// Bit-map aids of the selection routines.
#pragma once

#include "vmbase/bitmap.hpp"

namespace sel::detail {

// A complemented map is walked only up to the largest number it was told
// about: tell it the class's total, keeping that bit as it is.
inline void reach(int map, int total) {
  if (map > 0 && total > 0) vm::BITSET(total, vm::BITGET(total, map), map);
}

}  // namespace sel::detail
