// TrueType glyph building in the scaler: the mapped glyph unpacked, scaled,
// aligned to the grid when hinting, its parts placed, transformed and
// published in the report record; and the metrics of the built glyph.
#pragma once

#include "vplib/rasterizer/tt_scaler.hpp"

namespace vp::fr {

int fs_tt_build_glyph(TtClientRecord* client, TtScalerReport* report, bool hinting);
// Needs the caller's box (26.6) in the report record.
int fs_tt_glyph_metrics(TtClientRecord* client, TtScalerReport* report);

}  // namespace vp::fr
