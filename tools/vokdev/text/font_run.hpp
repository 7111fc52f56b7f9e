// What the tables of "vokdev font run" share: a font request read from a
// script line.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gk_script.hpp"
#include "vplib/rasterizer/front.hpp"

namespace vokdev {

// A font request: TYPEFACE VSIZE HSIZE XRES YRES.
inline vp::fr::FontRequest font_request(gkscript::Call& c) {
  vp::fr::FontRequest r;
  r.typeface = c.integer();
  r.vsize = static_cast<std::int16_t>(c.integer());
  r.hsize = static_cast<std::int16_t>(c.integer());
  r.xres = static_cast<std::uint32_t>(std::max(c.integer(), 0));
  r.yres = static_cast<std::uint32_t>(std::max(c.integer(), 0));
  return r;
}

// The rasterizer entry's and front's routines (cmd_font_front.cpp).
const gkscript::Table& font_front_routines();
// The outline font scaling engine's routines (cmd_font_scaler.cpp).
const gkscript::Table& font_scaler_routines();

}  // namespace vokdev
