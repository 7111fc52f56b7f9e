// TrueType font files in `vokdev font`.
#pragma once

#include <string>
#include <vector>

namespace vokdev_font {

// font points FONT PPEM hint|nohint CODE...: the scaler's built glyph
// points (26.6, phantom points left out): "glyph C adv A contours N", then
// "c x,y,on ..." per contour. Codes without a glyph are left out.
int truetype_points(const std::vector<std::string>& a);

}  // namespace vokdev_font
