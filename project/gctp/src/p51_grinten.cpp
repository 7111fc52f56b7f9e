// Van der Grinten I on the sphere with the closed-form inverse.
// Formulas: Map Projections: A Working Manual (1987), the Van der Grinten chapter.
#include <algorithm>

#include "further_scheme.hpp"

namespace gctp {
namespace {

constexpr double kTol = 1.4901161193847656e-08;

double once_into_turn(double dl) {
  if (dl > kPi) return dl - 2.0 * kPi;
  if (dl < -kPi) return dl + 2.0 * kPi;
  return dl;
}

}  // namespace
}  // namespace gctp

namespace gctp {
namespace {

// The constants of a call: the sphere's radius and the central meridian.
class Grinten final : public Core {
 public:
  double r = 0, lon0 = 0;

  int forward(double lon, double phi, double& x, double& y) const override {
    const double dl = once_into_turn(lon - lon0);
    const double s = std::min(std::fabs(2.0 * phi / kPi), 1.0);
    const double c = std::sqrt(1.0 - s * s);
    x = 0;
    y = 0;
    if (std::fabs(phi) < kTol) {
      x = r * dl;
    } else if (std::fabs(dl) < kTol) {
      y = SIGN(kPi * r * s / (1.0 + c), phi);
    } else if (std::fabs(std::fabs(phi) - kHalfPi) < kTol) {
      y = SIGN(kPi * r, phi);
    } else {
      const double aa = std::fabs(kPi / dl - dl / kPi) / 2.0;
      const double g = c / (s + c - 1.0);
      const double p = g * (2.0 / s - 1.0);
      const double q = aa * aa + g;
      const double p2 = p * p, a2 = aa * aa;
      x = SIGN(kPi * r *
                   (aa * (g - p2) + std::sqrt(std::max(a2 * (g - p2) * (g - p2) - (p2 + a2) * (g * g - p2), 0.0))) /
                   (p2 + a2),
               dl);
      y = SIGN(kPi * r * (p * q - aa * std::sqrt(std::max((a2 + 1.0) * (p2 + a2) - q * q, 0.0))) / (p2 + a2), phi);
    }
    return 0;
  }

  int inverse(double x, double y, double& lon_out, double& lat_out) const override {
    if (std::fabs(x) < kTol && std::fabs(y) < kTol) {
      lon_out = lon0;
      lat_out = 0.0;
      return 0;
    }
    const double xx = x / (kPi * r), yy = y / (kPi * r);
    const double x2 = xx * xx, y2 = yy * yy, r2 = x2 + y2;
    const double c1 = -std::fabs(yy) * (1.0 + r2);
    const double c2 = c1 - 2.0 * y2 + x2;
    const double c3 = -2.0 * c1 + 1.0 + 2.0 * y2 + r2 * r2;
    const double d = y2 / c3 + (2.0 * c2 * c2 * c2 / (c3 * c3 * c3) - 9.0 * c1 * c2 / (c3 * c3)) / 27.0;
    const double a1 = (c1 - c2 * c2 / (3.0 * c3)) / c3;
    const double m1 = 2.0 * std::sqrt(std::max(-a1 / 3.0, 0.0));
    // Where a1 m1 vanishes the cosine term vanishes with m1: take its angle 0.
    const double theta1 = a1 * m1 == 0.0 ? 0.0 : std::acos(std::clamp(3.0 * d / (a1 * m1), -1.0, 1.0)) / 3.0;
    const double lon =
        std::fabs(xx) < kTol ? lon0 : lon0 + kPi * (r2 - 1.0 + std::sqrt(1.0 + 2.0 * (x2 - y2) + r2 * r2)) / (2.0 * xx);
    const double lat =
        std::fabs(yy) < kTol ? 0.0 : SIGN(kPi * (-m1 * std::cos(theta1 + 1.0471975511965976) - c2 / (3.0 * c3)), yy);
    if (!(std::fabs(lat) <= kHalfPi + kEps)) return further::kNoPoint;
    lon_out = once_into_turn(lon);
    lat_out = lat;
    return 0;
  }
};

int setup(const Setup& s, Grinten& g) {
  g.r = s.slot(1);
  g.lon0 = s.slot(5);
  if (!(std::isfinite(g.r) && g.r > 0.0)) return further::improper(s.routine, 51);
  return 0;
}

}  // namespace
}  // namespace gctp

void vm::PRJVG1(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  Grinten g;
  if ((status = setup(Setup{parm, flag == 0 ? Dir::Forward : Dir::Inverse, "PRJVG1"}, g)) != 0) return;
  status = further::run(g, flag, in, out);
}

namespace gctp {
namespace {

void prompts_grinten(Prompts& r) {
  r.radius("Radius of the Reference Sphere (Meters)", 1, 6370997.2);
  r.PRMDMS("Longitude of Central Meridian (D M S)", 5);
  r.PRMDBL("False Easting  (Meters)", 10);
  r.PRMDBL("False Northing (Meters)", 11);
  r.meridian_mode1(5, true);
}

}  // namespace

extern const ProjectionInfo kGrinten{.code = 51,
                                     .keyword = "GRINTEN",
                                     .title = "Van der Grinten I",
                                     // Slots 10 and 11 (the false origin) are asked for and kept in
                                     // the definition; the routine does not apply them.
                                     .slots = slot_bits({1, 5, 10, 11}),
                                     .prompts = &prompts_grinten,
                                     .further = &vm::PRJVG1};

}  // namespace gctp
