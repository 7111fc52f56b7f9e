// Rounding of 26.6 distances by the interpreter's rounding modes, with the
// engine compensation added to the magnitude first, and the decoding of
// the super-rounding byte (the published TrueType instruction set's
// RTHG, RTG, RTDG, RDTG, RUTG, ROFF, SROUND and S45ROUND).
#pragma once

#include <cstdint>

#include "vplib/rasterizer/tt_scaler.hpp"

namespace vp::fr {

enum TtRoundMode : std::uint8_t {
  kTtRoundHalfGrid,
  kTtRoundGrid,
  kTtRoundDoubleGrid,
  kTtRoundDownToGrid,
  kTtRoundUpToGrid,
  kTtRoundOff,
  kTtRoundSuper,
  kTtRoundSuper45,
};

// v rounded by the state's mode; c >= 0 is the compensation.
std::int32_t fs_tt_round(const TtGraphicsState& gs, std::int32_t v, std::int32_t c);
// Period, phase and threshold from the SROUND (or S45ROUND) byte; the mode
// becomes super (or super 45) rounding.
void fs_tt_set_super_round(TtGraphicsState& gs, std::uint32_t n, bool diagonal);

}  // namespace vp::fr
