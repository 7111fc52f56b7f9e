// Albers conical equal-area, ellipsoid and sphere.
// Formulas: Map Projections: A Working Manual (1987), chapter 14.
#include <cmath>

#include "scheme.hpp"
#include "vmbase/msg.hpp"

namespace gctp {
namespace {

class Albers final : public Core {
 public:
  Figure f{};
  double lon0 = 0, x0 = 0, y0 = 0, n = 0, c = 0, rho0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    const double sinphi = std::sin(lat), cosphi = std::cos(lat);
    const double q = vm::QFNCZ0(f.e, sinphi, cosphi);
    const double rho = f.a * std::sqrt(c - n * q) / n;
    const double theta = n * vm::LONRZ0(lon - lon0);
    x = x0 + rho * std::sin(theta);
    y = y0 + rho0 - rho * std::cos(theta);
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double xp = x - x0, yp = rho0 - y + y0;
    const double s = n >= 0.0 ? 1.0 : -1.0;
    const double rho = s * std::sqrt(xp * xp + yp * yp);
    const double theta = rho != 0.0 ? std::atan2(s * xp, s * yp) : 0.0;
    const double con = rho * n / f.a;
    const double q = (c - con * con) / n;
    int status = 0;
    if (f.e >= 1.0e-7) {
      const double qp = 1.0 - (1.0 - f.es) / (2.0 * f.e) * std::log((1.0 - f.e) / (1.0 + f.e));
      if (std::fabs(qp) - std::fabs(q) <= 1.0e-7) {
        lat = SIGN(kHalfPi, q);
      } else {
        lat = vm::LATQZ0(f.e, q, status);
        if (status != 0) return status;
      }
    } else {
      lat = vm::LATQZ0(f.e, q, status);
      if (status != 0) return status;
    }
    lon = vm::LONRZ0(theta / n + lon0);
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Albers>();
  if (int st = spheroid(s, p->f, 301)) return st;
  ConicParameters c;
  if (int st = conic_parameters(s, 301, c)) return st;
  const double lat1 = c.lat1, lat2 = c.lat2, lat0 = c.lat0;
  p->lon0 = c.lon0;
  p->x0 = c.x0;
  p->y0 = c.y0;
  const Figure& f = p->f;
  const double m1 = vm::MFNCZ0(f.e, std::sin(lat1), std::cos(lat1));
  const double q1 = vm::QFNCZ0(f.e, std::sin(lat1), std::cos(lat1));
  const double m2 = vm::MFNCZ0(f.e, std::sin(lat2), std::cos(lat2));
  const double q2 = vm::QFNCZ0(f.e, std::sin(lat2), std::cos(lat2));
  const double q0 = vm::QFNCZ0(f.e, std::sin(lat0), std::cos(lat0));
  p->n = std::fabs(lat1 - lat2) < kEps ? std::sin(lat1) : (m1 * m1 - m2 * m2) / (q2 - q1);
  p->c = m1 * m1 + p->n * q1;
  p->rho0 = f.a * std::sqrt(p->c - p->n * q0) / p->n;
  // A cone of no opening (n = 0) or an origin the cone cannot reach.
  if (!(p->n != 0.0 && std::isfinite(p->rho0))) return improper(s, 301);
  out = std::move(p);
  return 0;
}

}  // namespace

extern const ProjectionInfo kAlbers{.code = 3,
                                    .keyword = "ALBERS",
                                    .title = "Albers conical equal-area",
                                    .slots = slot_bits({1, 2, 3, 4, 5, 6, 7, 8}),
                                    .make = &make,
                                    .period_forward = false,
                                    .period_inverse = false,
                                    .prompts = &prompts::two_parallel_conic,
                                    .forward = &vm::PF03Z0,
                                    .inverse = &vm::PI03Z0};

}  // namespace gctp

void vm::PF03Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(3, "PF03Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI03Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(3, "PI03Z0", sw, zone, parm, xy, lonlat, status);
}
