// The CGM metafile driver of hardcopy device types 4 (character encoding),
// 5 (clear text) and 6 (binary). Device units are 1/400 inch, written as
// integer VDC.
#pragma once

#include <span>
#include <string_view>

#include "vmbase/ftext.hpp"
#include "vplib/hardcopy/metafile.hpp"

namespace vp {

void cgm_open(int type, vm::CFStr name);
void cgm_begin(DeviceValues& values);
void cgm_end();
void cgm_colour_table(int index, const Colour& colour);
void cgm_polyline(int n, Vertices xy);
void cgm_line_colour(const Colour& colour);
void cgm_line_width(int width);
void cgm_polygon(int n, Vertices xy);
void cgm_panel_begin(int value);
void cgm_fill_colour(const Colour& colour);
void cgm_fill_pattern(int pattern);
void cgm_load_tile(int tile, int width, int height, std::span<const std::uint8_t> bits);
void cgm_select_tile(int tile, int width, int height, const Colour& line, const Colour& fill);
void cgm_text(std::string_view text, int count, int spacing, float size, float height, float rotation, float slant,
              float ratio, const Colour& colour, int x, int y);
int cgm_font(int font);
void cgm_marker(int x, int y, int marker);
void cgm_marker_colour(const Colour& colour);
void cgm_clip_rect(int x1, int y1, int x2, int y2);
void cgm_clip_indicator(int value);
void cgm_image(int x0, int y0, int width, int height, int columns, int rows, std::span<const std::uint32_t> pixels);
void cgm_escape(int id, std::string_view text);

// The steps that begin the metafile, which every element-writing entry takes
// first: cgm_ensure_open does nothing once the metafile is begun, otherwise
// takes the page's VDC extent in direct mode and writes the prologue and the
// pending colour table; cgm_prologue writes the descriptor, the picture's
// begin and its first attributes (a metafile that cannot be opened ends the
// run with exit code 1).
void cgm_ensure_open();
void cgm_prologue();

}  // namespace vp
