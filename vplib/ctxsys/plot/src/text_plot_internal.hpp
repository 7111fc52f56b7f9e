// What the text routines of this library share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vp::plot_detail {

inline constexpr double kDegrees = 57.29578;
// The work string of a text, and the most points of a smoothed line.
inline constexpr int kWorkText = 320;
inline constexpr int kSmoothLimit = 500;

// The angle of the vector (DX, DY) in degrees, 0 up to 360; 0 for (0, 0).
double vector_angle(double dx, double dy);
// The map scale for map types 2 and 3, else 1.
double map_scale();
// Whether the font index defines the current symbol's font.
bool indexed_font();

// Width and height of a text with the current symbol, map units.
struct Extent {
  double w = 0, h = 0;
};
Extent measure(std::string_view text);

std::string text_of(std::span<const std::int32_t> codes);
std::vector<std::int32_t> codes_of(std::string_view text);
// A piece of text written at the current position: draped, or marked for
// overposting.
void draw_text(std::string_view text);

// Where an upright character of W by H goes round the line point (X, Y)
// for the direction A: by the rules of text along a line, or of characters
// along a vector.
enum class UprightRules { kAlong, kVector };
void upright_point(UprightRules rules, bool indexed, double a, double X, double Y, double w, double h, double& x,
                   double& y);

}  // namespace vp::plot_detail
