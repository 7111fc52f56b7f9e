// The calling scheme that every projection routine of the package shares:
// the switch word and its initialisation rule, the private record of each
// routine, the figure and angle rules of the parameter array, and the checks
// that keep a non-finite value from passing as a result. A projection file
// holds only its own constants and formulas behind `Core`.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <string_view>

#include "gctp/gctp.hpp"
#include "gctp/projection.hpp"

namespace gctp {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2.0;
// The common tolerance of the projection formulas.
inline constexpr double kEps = 1.0e-10;

inline double SIGN(double a, double b) { return b < 0.0 ? -std::fabs(a) : std::fabs(a); }

// The figure of codes 1 to 9 and 20: a, e, e squared and the meridian
// coefficients.
struct Figure {
  double a, e, es, e0, e1, e2, e3;
};

// ---- rules shared by the setups. Each returns 0 or a status and reports
// its own messages.

// The spheroid from slots 1 and 2, or the default figure when slot 1 is 0 or
// negative. `bad` is the status of an unusable figure.
int spheroid(const Setup& s, Figure& f, int bad);
// The sphere radius from slot 1, or the default radius.
double sphere_radius(const Setup& s);
// Slot n, packed degrees-minutes-seconds, in radians.
int angle(const Setup& s, int n, double& rad);
// Reports "Improper parameter." for a degenerate setup and returns `status`.
int improper(const Setup& s, int status);

// The parameters every conic with two standard parallels reads: the
// parallels (slots 3 and 4), the central meridian (5), the latitude of the
// origin (6) and the false easting and northing (7, 8). Parallels on opposite
// sides of the equator at equal distance are refused with `bad`.
struct ConicParameters {
  double lat1 = 0, lat2 = 0, lon0 = 0, lat0 = 0, x0 = 0, y0 = 0;
};
int conic_parameters(const Setup& s, int bad, ConicParameters& c);

// ---- the scheme itself: initialise when the word asks for it, then
// transform one point.
void run_forward(int code, std::string_view routine, int& sw, int zone, Parms parm, OutPair xy, InPair lonlat,
                 int& status);
void run_inverse(int code, std::string_view routine, int& sw, int zone, Parms parm, InPair xy, OutPair lonlat,
                 int& status);

}  // namespace gctp
