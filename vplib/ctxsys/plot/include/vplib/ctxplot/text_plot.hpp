// Text drawn with the current text symbol: along lines and smoothed curves
// character by character, forwards and laid backwards so that it reads
// upright, stacked or upright characters along a fixed direction, strings
// that mark their box for overposting, and the text-symbol plotting of a
// string at the current position.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vp {

// The first LENGTH characters of TEXT (trailing blanks dropped, at most
// 320) along the NPTS points of POINTS (x, y pairs, map units) from the
// first point, on every canvas that shows the current map; the text is
// handed to the annotation writer once. A line of more than two points is
// smoothed and the characters follow it one by one.
void TXTPLT(std::string_view text, int length, int npts, std::span<const double> points);
// The same for a line that runs against the reading direction: the text is
// laid from the line's first point backwards, so that it reads upright.
void BTXPLT(std::string_view text, int length, int npts, std::span<const double> points);

// Characters FIRST..LAST (from 1) of CODES drawn from (X, Y) along ANGLE
// (degrees), each turned a quarter turn from it (UPRIGHT 0) or upright and
// set round the line point (UPRIGHT 1); (X, Y) is left after the last one.
void CTXPLTV(int first, int last, std::span<const std::int32_t> codes, double angle, double& x, double& y, int upright);
// The same for text laid backwards: ALONG 1 upright characters, 0 stacked.
void BTXPLTV(int first, int last, std::span<const std::int32_t> codes, double angle, double& x, double& y, int along);

// COUNT characters of TEXT at the current position; while an overposting
// class is active the text's box is marked as occupied.
void OVTEXT(int count, std::string_view text);

// COUNT characters of TEXT with the current text symbol at the current
// position: in the map's units, placed by the symbol's position code,
// offsets and line justification, moved or refused by overposting (with a
// leader to a moved text), line by line into every canvas that shows the
// map, and written as annotation once.
void CTXPLT(int count, std::string_view text);
// Makes CTXPLT the text plotting that the text symbols reach (CTEXT), in
// place of map composition's least form.
void install_text_plotting();

}  // namespace vp
