// Edge fitting of resident characters: the edges of each dimension are
// fitted in design units (alignment zones, hint tables, slant, corners)
// before the points are mapped through them.
#pragma once

#include <cstdint>

namespace vp::fr {

struct HintEdge {
  std::int16_t original = 0;
  std::int16_t working = 0;
  std::int16_t fitted = 0;
  std::int16_t unslanted = 0;
  std::uint8_t bias = 0;
};

// Edge fitting on (the default) or off.
extern bool fs_hints_enabled;

// Fits the part's edges (y first, then x): 0, 611 or 612.
int fs_hint_fit(HintEdge* x, int x_count, HintEdge* y, int y_count);

}  // namespace vp::fr
