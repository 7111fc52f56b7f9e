// Drawing one annotation record: its leader, with an arrowhead when the
// record asks for one, and the text of each piece along the piece's line,
// on every canvas that shows the map, rotated with the map.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "vmfeat/coverage.hpp"

namespace vp {

using AnnColour = std::array<std::int32_t, 3>;

// MODE 1 draws, 2 erases, any other value erases and then draws. LENGTH is
// the record's length in words (nothing is drawn below 1). With COLOUR_FLAG
// non-zero the text and leader take COLOUR. The record is not changed.
void ANNPLT(const int& mode, const vm::AnnoRecord& rec, const int& length, const int& colour_flag,
            const AnnColour& colour);
// ANNPLT for text that reads at READING degrees: a line that runs against
// that direction is laid backwards.
void SANPLT(const int& mode, const vm::AnnoRecord& rec, const int& length, const float& reading, const int& colour_flag,
            const AnnColour& colour);

// Whether a line of N points (x, y pairs) runs against the reading angle
// READING (degrees): more of its segments against it than with it.
bool runs_against(int n, std::span<const double> points, double reading);

// The arrowhead's barbs at the leader's tip: the last of the N points and
// the nearest earlier point at least 1e-8 away give the direction; LENGTH
// the barbs' length. False (no arrowhead) when no such point exists.
bool arrow_barbs(int n, std::span<const double> points, double length, std::array<double, 4>& barbs);

// The text routines each piece's line is handed to: text from the line's
// first point and text laid backwards along it; TXTPLT and BTXPLT unless
// others are set (an empty set goes back to them).
using TextAlongRoutine = void (*)(std::string_view text, int length, int npts, std::span<const double> points);
struct TextAlong {
  TextAlongRoutine forward = nullptr;
  TextAlongRoutine backward = nullptr;
};
void set_text_along(const TextAlong& routines);

}  // namespace vp
