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

void vm::PRJVG1(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  const double r = parm[0], lon0 = parm[4];
  if (!(std::isfinite(r) && r > 0.0)) {
    status = further::improper("PRJVG1", 51);
    return;
  }
  if (flag == 0) {
    const double dl = once_into_turn(in[0] - lon0), phi = in[1];
    const double s = std::min(std::fabs(2.0 * phi / kPi), 1.0);
    const double c = std::sqrt(1.0 - s * s);
    double x = 0, y = 0;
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
      x = SIGN(kPi * r * (aa * (g - p2) + std::sqrt(std::max(a2 * (g - p2) * (g - p2) - (p2 + a2) * (g * g - p2), 0.0))) /
                   (p2 + a2),
               dl);
      y = SIGN(kPi * r * (p * q - aa * std::sqrt(std::max((a2 + 1.0) * (p2 + a2) - q * q, 0.0))) / (p2 + a2), phi);
    }
    status = further::put(out, x, y);
    return;
  }
  const double x = in[0], y = in[1];
  if (std::fabs(x) < kTol && std::fabs(y) < kTol) {
    status = further::put(out, lon0, 0.0);
    return;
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
  const double lon = std::fabs(xx) < kTol ? lon0
                                          : lon0 + kPi * (r2 - 1.0 + std::sqrt(1.0 + 2.0 * (x2 - y2) + r2 * r2)) / (2.0 * xx);
  const double lat = std::fabs(yy) < kTol ? 0.0
                                          : SIGN(kPi * (-m1 * std::cos(theta1 + 1.0471975511965976) - c2 / (3.0 * c3)), yy);
  if (!(std::fabs(lat) <= kHalfPi + kEps)) {
    status = further::kNoPoint;
    return;
  }
  status = further::put(out, once_into_turn(lon), lat);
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
                                .slots = slot_bits({1, 5}),
                                .prompts = &prompts_grinten,
                                .further = &vm::PRJVG1};

}  // namespace gctp
