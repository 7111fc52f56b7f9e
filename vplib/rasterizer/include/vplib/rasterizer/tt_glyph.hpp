// TrueType glyph building in the scaler: the mapped glyph unpacked, scaled,
// aligned to the grid when hinting, its parts placed, transformed and
// published in the report record; and the metrics of the built glyph.
#pragma once

#include "vplib/rasterizer/tt_scaler.hpp"

namespace vp::fr {

int fs_tt_build_glyph(TtClientRecord* client, TtScalerReport* report, bool hinting);
// Needs the caller's box (26.6) in the report record.
int fs_tt_glyph_metrics(TtClientRecord* client, TtScalerReport* report);

// The steps of a build, each a routine of its own through the scaler's error
// exit (a status, 0 success; a size must be set). The steps that load into
// the glyph element leave it unpublished and the glyph not built, so that
// the metrics wait for the next build.
struct TtGlyphLoad {
  std::uint32_t points = 0, contours = 0;  // outline points, phantoms apart
  std::uint16_t advance = 0;               // font units
  std::int16_t lsb = 0;
  bool outline = false;             // glyph data was read
  const std::int32_t* x = nullptr;  // the element's current points,
  const std::int32_t* y = nullptr;  // phantoms at points .. points + 3
};
// The advance width and left side bearing of a glyph from hmtx.
int fs_tt_read_hmtx(TtClientRecord* client, TtScalerReport* report, std::uint32_t glyph, std::uint16_t& advance,
                    std::int16_t& lsb);
// The offset and length of a glyph's data in glyf, from loca.
int fs_tt_read_loca(TtClientRecord* client, TtScalerReport* report, std::uint32_t glyph, std::uint32_t& offset,
                    std::uint32_t& length);
// A glyph, simple or composite, loaded and finished into the glyph element.
int fs_tt_load_glyph(TtClientRecord* client, TtScalerReport* report, std::uint32_t glyph, bool hinting,
                     TtGlyphLoad& out);
// A simple (or empty) glyph unpacked and finished; a composite is 5127.
int fs_tt_load_simple(TtClientRecord* client, TtScalerReport* report, std::uint32_t glyph, bool hinting,
                      TtGlyphLoad& out);
// Finishes again, without instructions, the simple glyph whose `points`
// unscaled points start the glyph element: its phantom points from xmin,
// advance and lsb, the scaling, and the origin on the grid when hinting.
int fs_tt_finish_glyph(TtClientRecord* client, TtScalerReport* report, std::uint32_t points, std::int16_t xmin,
                       std::uint16_t advance, std::int16_t lsb, bool hinting, TtGlyphLoad& out);
// The transformation applied to the first `count` points of the element.
int fs_tt_transform_points(TtClientRecord* client, TtScalerReport* report, std::uint32_t count, TtGlyphLoad& out);

}  // namespace vp::fr
