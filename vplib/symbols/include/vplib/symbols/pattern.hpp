// The pattern state of the line-symbol drawers and the engine that places
// pattern breaks along a line and hands it, a whole number of pattern periods
// at a time, to the figure generator.
//
// Points are pairs of 64-bit reals (x1, y1, x2, y2, ...). A break list holds
// 1-based point indices, ascending; every entry but the last is a break (the
// start of a pattern unit); the last is a break or, negated, the index of the
// line's last point when that point is not a break.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vp {

struct Dlscmn {
  double marker_along = 0.0;   // marker displacement along the line (kind 12)
  double marker_across = 0.0;  // marker displacement across the line (kind 12)
  int kind = 13;               // figure kind 1..13
  std::array<int, 8> on{};     // units drawn in each on/off pair
  std::array<int, 8> off{};    // units left out after each on run
  int marker = 0;              // character of the marker in the marker font
  int total = 0;               // units in one pattern period
  double band_width = 0.0;     // outer width of the figure less the pen
  double inner_width = 0.0;    // inner width plus the pen
  double interval = 1.0;       // length of one unit; -1 = a break at every vertex
  double pen = 0.0;
  double offset = 0.0;  // signed distance of the figure's centre line
  double offset_style = 0.0;
  double corner_angle = 0.0;  // radians; 0 = gaps never draw across corners
  double tolerance = -1.0;    // percent; below 0 = no fitting
  int side_swap = 0;
};

// The one pattern state of the run.
extern Dlscmn dlscmn;

// COUNTS(i) = code of character i of TEXT (trailing blanks dropped, at most
// 16) minus the code of "0". The caller clears the counts.
void BRKUP(std::string_view text, std::span<int, 16> counts);
// Sets the state's on and off counts and total from a pattern text.
void set_pattern(Dlscmn& state, std::string_view text);
// Fits INTERVAL so that a whole number of periods of TOTAL units fill the
// line, when the change per period lies within TOLERANCE percent of it.
void INTADJ(double& interval, int total, double tolerance, int n, std::span<const double> xy);
// Places the breaks and drives GENOUT.
void GENLIN(int n, std::span<const double> xy);
// The rotation of the current marker symbol, which a marker line leaves as
// the marker angle when it ends; the map composition installs its query.
// Without one the marker angle found at the start is put back.
using MarkerRotationFn = float();
void set_marker_rotation(MarkerRotationFn* fn);
// Draws one chunk of a line with its breaks (the figure generator).
void GENOUT(int nb, std::span<int> ib, std::span<const double> xy);
// Draws the dash pattern along a line whose vertex map is MAP.
void DASHER(int nb, std::span<const int> ib, std::span<const double> out, std::span<const int> map);
// The two edges of a band (at OFFSET plus and minus half BAND_WIDTH) taken
// at the first NB breaks, as (x, y) pairs, NT = NB (0 when the line has
// fewer than two points).
void TRACKS(int nb, std::span<const int> ib, std::span<const double> xy, double band_width, double offset, double pen,
            int kind, double style, std::vector<double>& a, std::vector<double>& b, int& nt);
// Draws a band around a polyline as parallel lines one pen apart, its ends
// closed for figure kinds other than 1 and 3.
void DBLLER(int n, std::span<const double> xy);
// Sends a polyline of |N| points to the kernel's LINE in batches of 500.
void WRKOUT(int n, std::span<const double> xy);

}  // namespace vp
