// What the routines of the further projections share: the figure rules of
// their parameter slots, the failure statuses and the finish of a point.
#pragma once

#include <cmath>
#include <string_view>

#include "gctp/further.hpp"
#include "scheme.hpp"

namespace gctp::further {

inline constexpr int kNoPoint = -1;
inline constexpr int improper_status(int code) { return code * 100 + 1; }
inline constexpr int unconverged_status(int code) { return code * 100 + 2; }

// Slot 1 the semi-major axis; slot 2 at least 1 the semi-minor axis, below 1
// the squared eccentricity (0 a sphere).
struct Ellipse {
  double a = 0, es = 0;
};
inline Ellipse semi_minor_rule(Parms p) {
  const double a = p[0], s2 = p[1];
  return {a, s2 >= 1.0 ? ((a + s2) / a) * ((a - s2) / a) : s2};
}
// Slot 1 the semi-major axis, slot 2 the squared eccentricity.
inline Ellipse eccentricity_rule(Parms p) { return {p[0], p[1]}; }
inline bool usable(const Ellipse& f) {
  return std::isfinite(f.a) && f.a > 0.0 && std::isfinite(f.es) && f.es >= 0.0 && f.es < 1.0;
}

// Reports "Improper parameter." for the routine and returns the code's status.
int improper(std::string_view routine, int code);

inline bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Writes the pair when both values are numbers; returns 0 or kNoPoint.
inline int put(OutPair out, double a, double b) {
  if (!finite(a, b)) return kNoPoint;
  out[0] = a;
  out[1] = b;
  return 0;
}

// One point through a further projection's record: flag 0 the forward, any
// other value the inverse. Returns 0 or the status; the pair is written
// only when both values are numbers.
inline int run(const Core& record, int flag, InPair in, OutPair out) {
  double a = 0, b = 0;
  const int st = flag == 0 ? record.forward(in[0], in[1], a, b) : record.inverse(in[0], in[1], a, b);
  if (st != 0) return st;
  return put(out, a, b);
}

// The meridian distance series of the equidistant conic and of Bonne's
// inverse: mlf(phi) (to be multiplied by a), its leading factor, and the
// rectifying-latitude series back to the latitude.
double mlf(double es, double phi);
inline double mlf_factor(double es) { return 1.0 - es / 4.0 - 3.0 * es * es / 64.0 - 5.0 * es * es * es / 256.0; }
double footpoint(double es, double mu);

}  // namespace gctp::further
