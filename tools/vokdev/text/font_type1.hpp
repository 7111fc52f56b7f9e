// Type 1 font files in `vokdev font`.
#pragma once

#include <string>
#include <vector>

namespace vokdev_font {

// font path FONT units CODE...: the charstrings run with the identity
// transformation and no hints; outlines in font units.
int type1_units(const std::vector<std::string>& a);

}  // namespace vokdev_font
