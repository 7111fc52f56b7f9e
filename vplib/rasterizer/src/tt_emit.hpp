// A built TrueType glyph's contours through the engine's outline sink.
#pragma once

#include <cstdint>

#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/tt_scaler.hpp"

namespace vp::fr {

inline constexpr int kTtOutlineMode = 953;  // an outline asked for in mode 2

// The report record's contours (one-point contours left out), every point
// offset by (a, b): 0, 953, or the first failing status of the sink.
int fs_tt_emit_contours(const TtScalerReport& report, const CharRequest& request, std::int32_t a, std::int32_t b);

}  // namespace vp::fr
