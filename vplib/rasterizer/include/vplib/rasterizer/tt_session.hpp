// A TrueType scaler over a font file's image with memory blocks of its own,
// outside the font front: for tools and tests that look at the scaler's
// glyphs directly; and an interpreter machine outside any font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vplib/rasterizer/truetype.hpp"
#include "vplib/rasterizer/tt_glyph.hpp"
#include "vplib/rasterizer/tt_scaler.hpp"

namespace vp::fr {

struct TtSession {
  OpenFont font;
  TtFontFile file;
  TtClientRecord client;
  TtScalerReport report;
  std::vector<std::uint64_t> blocks[5];
  std::int32_t matrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};

  TtSession() = default;
  TtSession(const TtSession&) = delete;
  TtSession& operator=(const TtSession&) = delete;
  ~TtSession();

  // Reads the font file's image: false when it cannot be read.
  bool read(const char* path);
  // Opens the font in the scaler (the cmap subtable of platform and
  // encoding): 0 or the scaler's status.
  int open(int platform = 3, int encoding = 1);
  // Sets the transformation (a b / c d, 16.16; the size travels in it).
  int size(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
  TtScalerKey& key() { return *static_cast<TtScalerKey*>(client.blocks[0]); }
  void* block(int i, std::uint32_t size);

  // Maps and builds the glyph of a code: 0, 64 when the code has no glyph,
  // or the scaler's status.
  int build(std::uint32_t code, bool hinting);
  // The built glyph of a code as "glyph C adv A contours N" and a line
  // "c x,y,on ..." per contour (26.6, phantom points left out; A is the
  // advance phantom's x minus the origin phantom's); "" when the code has
  // no glyph or the build fails.
  std::string points(std::uint32_t code, bool hinting);
  // The same text of the glyph built last.
  std::string text(std::uint32_t code);
};

// A zone of n points with arrays of its own.
struct TtZone {
  std::vector<std::int32_t> ux, uy, ox, oy, x, y;
  std::vector<std::uint8_t> touch, on;
  std::vector<std::uint16_t> starts, ends;
  std::vector<std::uint8_t> orientation;
  TtElement el;
  explicit TtZone(std::uint32_t n, std::uint32_t contours = 1)
      : ux(n),
        uy(n),
        ox(n),
        oy(n),
        x(n),
        y(n),
        touch(n),
        on(n, 1),
        starts(contours),
        ends(contours),
        orientation(contours) {
    el.ox_unscaled = ux.data(), el.oy_unscaled = uy.data(), el.ox = ox.data(), el.oy = oy.data();
    el.x = x.data(), el.y = y.data(), el.touch = touch.data(), el.on_curve = on.data();
    el.starts = starts.data(), el.ends = ends.data(), el.orientation = orientation.data();
    el.points = el.point_capacity = n;
    el.contours = static_cast<std::int32_t>(contours);
    el.contour_capacity = contours;
    ends[0] = static_cast<std::uint16_t>(n >= 5 ? n - 5 : 0);
  }
  // Point i at (px, py) font units, scaled at 1 pixel per 64 units (26.6 =
  // font units).
  void set(std::uint32_t i, std::int32_t px, std::int32_t py) {
    ux[i] = px, uy[i] = py;
    ox[i] = x[i] = px;
    oy[i] = y[i] = py;
  }
};

// A TrueType interpreter's machine of its own, outside any font: 64 stack
// entries, 8 storage and control values, 4 functions and 2 instructions,
// a twilight zone of 4 points and a glyph of 5 outline points and its 4
// phantoms, 12 pixels an em of 64 units at 1 pixel (26.6 values are font
// units). For tools and tests that run instructions directly.
struct TtMachine {
  std::vector<std::int32_t> stack = std::vector<std::int32_t>(64), storage = std::vector<std::int32_t>(8),
                            cvt = std::vector<std::int32_t>(8);
  TtDefinition functions[4], instructions[2];
  std::vector<std::uint8_t> interp = std::vector<std::uint8_t>(kTtInterpBlockSize);
  TtZone twilight{4}, glyph{9};  // the glyph: 5 outline points and 4 phantoms
  TtElement zones[2];
  TtGlobalState gs;
  std::vector<std::uint8_t> fpgm, prep;

  TtMachine();
  // Runs `code` as a glyph program (or as the font program): 0 or the
  // interpreter's status.
  int run(const std::vector<std::uint8_t>& code, bool font_program = false);
};

}  // namespace vp::fr
