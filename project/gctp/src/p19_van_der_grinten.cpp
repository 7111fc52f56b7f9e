// Van der Grinten I on the sphere: the forward of the published formulas, the inverse by iteration:
// near the equator on the residual of x^2 + y^2, towards the poles on y itself.
// Formulas: Map Projections: A Working Manual (1987), the Van der Grinten chapter.
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

constexpr int kMaxSteps = 35;

class VanDerGrinten final : public Core {
 public:
  double r = 0, lon0 = 0, x0 = 0, y0 = 0;

  // |x| / (pi R) of a point off the equator and the central meridian, from
  // A = 0.5 |pi/dl - dl/pi| and theta = arcsin |phi / (pi/2)|.
  static double c_of(double a, double theta) {
    const double g = std::cos(theta) / (std::sin(theta) + std::cos(theta) - 1.0);
    const double m = g * (2.0 / std::sin(theta) - 1.0);
    const double m2 = m * m;
    const double con = a * (g - m2);
    return (con + std::sqrt(a * a * (g - m2) * (g - m2) - (m2 + a * a) * (g * g - m2))) / (m2 + a * a);
  }

  int forward(double lon, double lat, double& x, double& y) const override {
    const double dl = vm::LONRZ0(lon - lon0);
    if (std::fabs(lat) <= kEps) {
      x = x0 + r * dl;
      y = y0;
      return 0;
    }
    const double theta = vm::ASNCZ0(std::fabs(lat / kHalfPi));
    if (std::fabs(dl) <= kEps || std::fabs(std::fabs(lat) - kHalfPi) <= kEps) {
      x = x0;
      y = y0 + kPi * r * SIGN(std::tan(0.5 * theta), lat);
      return 0;
    }
    const double a = 0.5 * std::fabs(kPi / dl - dl / kPi);
    const double c = kPi * r * c_of(a, theta);
    const double cc = std::fabs(c) / (kPi * r);
    const double rad = 1.0 - cc * cc - 2.0 * a * cc;
    if (rad < 0.0) return -1;
    x = x0 + SIGN(c, dl);
    y = y0 + SIGN(kPi * r * std::sqrt(rad), lat);
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double dx = x - x0, dy = y - y0;
    const double yy0 = std::fabs(dy / (kPi * r));
    const double theta0 = 2.0 * std::atan(yy0);
    if (std::fabs(dx) <= kEps) {
      lon = lon0;
      lat = kHalfPi * SIGN(std::sin(theta0), dy);
      return 0;
    }
    if (std::fabs(dy) <= kEps) {
      lon = vm::LONRZ0(lon0 + dx / r);
      lat = 0.0;
      return 0;
    }
    if (std::sqrt(dx * dx + dy * dy) > kPi * r) return 1901;
    const double xx = std::fabs(dx / (kPi * r));
    const double aa = (1.0 - xx * xx - yy0 * yy0) / (2.0 * xx);
    const double lambda = vm::LONRZ0(lon0 + SIGN(kPi * (std::sqrt(aa * aa + 1.0) - aa), dx));
    double phi = theta0;
    if (yy0 <= 0.7) {
      // The first step is the Newton step of the residual below; its
      // derivative is only approximate, so the later steps are secant steps
      // through the last two iterates, which converge in a few steps where
      // the repeated Newton step would still oscillate at the step limit.
      double prev_phi = 0.0, prev_num = 0.0;
      for (int step = 0; step < kMaxSteps; ++step) {
        const double theta = vm::ASNCZ0(phi / kHalfPi);
        const double st = std::sin(theta), ct = std::cos(theta);
        const double g = ct / (st + ct - 1.0);
        const double m = yy0 / st - 1.0 / (1.0 + ct);
        const double s = 2.0 - st;
        const double t = std::tan(0.5 * theta);
        const double num = kPi * ct * (xx * xx + yy0 * yy0 - 2.0 * m * s * g - t * t);
        double d = 0.0;
        if (step == 0) {
          const double den = 4.0 * (m * g * ((2.0 * ct * ct + 1.0) / ct + (ct - st) * s / (st + ct - 1.0)) +
                                    g * s * (yy0 * ct / (1.0 - ct) + t) / (1.0 + ct) - t * (1.0 + t * t));
          d = num / den;
        } else {
          d = num * (phi - prev_phi) / (num - prev_num);
        }
        if (!std::isfinite(d)) return -1;
        prev_phi = phi;
        prev_num = num;
        phi -= d;
        if (std::fabs(d) < kEps) {
          lon = lambda;
          lat = SIGN(phi, dy);
          return 0;
        }
      }
      return -1;
    }
    // Secant steps on y(phi) = |dy|, the first from the pole (phi = pi/2,
    // y = pi R), each later one through the last two iterates: a step that
    // keeps the pole as its far end converges too slowly near the pole to
    // finish within the step limit.
    const double dl = vm::LONRZ0(lambda - lon0);
    double prev_phi = kHalfPi, prev_yy = kPi * r;
    for (int step = 0; step < kMaxSteps; ++step) {
      double yy = 0.0;
      if (std::fabs(phi) > kEps) {
        const double theta = vm::ASNCZ0(std::fabs(phi / kHalfPi));
        if (std::fabs(dl) <= kEps) {
          yy = kPi * r * std::tan(0.5 * theta);
        } else {
          const double a = 0.5 * std::fabs(kPi / dl - dl / kPi);
          const double c = std::fabs(c_of(a, theta));
          const double rad = 1.0 - c * c - 2.0 * a * c;
          // A negative radicand ends the iteration: no latitude reaches the point.
          if (!(rad >= 0.0)) return -1;
          yy = SIGN(kPi * r * std::sqrt(rad), phi);
        }
      }
      const double d = (prev_phi - phi) * (std::fabs(dy) - yy) / (prev_yy - yy);
      if (!std::isfinite(d)) return -1;
      prev_phi = phi;
      prev_yy = yy;
      phi += d;
      if (std::fabs(d) < kEps) {
        lon = lambda;
        lat = SIGN(phi, dy);
        return 0;
      }
    }
    return -1;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<VanDerGrinten>();
  p->r = sphere_radius(s);
  if (int st = angle(s, 5, p->lon0)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  out = std::move(p);
  return 0;
}

}  // namespace

extern const ProjectionInfo kVanDerGrinten{.code = 19,
                                           .keyword = "OLD___GRINTEN",
                                           .title = "Van der Grinten I",
                                           .slots = slot_bits({1, 5, 7, 8}),
                                           .make = &make,
                                           .period_forward = true,
                                           .period_inverse = false,
                                           .prompts = &prompts::world,
                                           .forward = &vm::PF19Z0,
                                           .inverse = &vm::PI19Z0};

}  // namespace gctp

void vm::PF19Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(19, "PF19Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI19Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(19, "PI19Z0", sw, zone, parm, xy, lonlat, status);
}
