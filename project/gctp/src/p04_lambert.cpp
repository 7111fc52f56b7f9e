// Lambert conformal conic, ellipsoid and sphere.
// Formulas: Map Projections: A Working Manual (1987), chapter 15.
#include <cmath>

#include "scheme.hpp"
#include "vmbase/msg.hpp"

namespace gctp {
namespace {

class Lambert final : public Core {
 public:
  Figure f{};
  double lon0 = 0, x0 = 0, y0 = 0, n = 0, F = 0, rho0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    double rho = 0.0;
    if (std::fabs(std::fabs(lat) - kHalfPi) <= kEps) {
      if (lat * n <= 0.0) return -1;  // the pole opposite the cone's apex
    } else {
      // t^n with t = TFNCZ0(e, lat, sin lat), through its logarithm:
      // ln t = e atanh(e sin lat) - atanh(sin lat). Between the poles t is
      // positive, so the refusal of a negative t never arises here.
      const double sinphi = std::sin(lat);
      const double ln_t = f.e * std::atanh(f.e * sinphi) - std::atanh(sinphi);
      rho = f.a * F * std::exp(n * ln_t);
    }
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
    if (rho == 0.0 && n <= 0.0) {
      lat = -kHalfPi;
    } else {
      const double t = std::pow(rho / (f.a * F), 1.0 / n);
      int status = 0;
      lat = vm::LATTZ0(f.e, t, status);
      if (status != 0) return status;
    }
    lon = vm::LONRZ0(theta / n + lon0);
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Lambert>();
  if (int st = spheroid(s, p->f, 401)) return st;
  ConicParameters c;
  if (int st = conic_parameters(s, 401, c)) return st;
  const double lat1 = c.lat1, lat2 = c.lat2, lat0 = c.lat0;
  p->lon0 = c.lon0;
  p->x0 = c.x0;
  p->y0 = c.y0;
  const Figure& f = p->f;
  const double m1 = vm::MFNCZ0(f.e, std::sin(lat1), std::cos(lat1));
  const double t1 = vm::TFNCZ0(f.e, lat1, std::sin(lat1));
  const double m2 = vm::MFNCZ0(f.e, std::sin(lat2), std::cos(lat2));
  const double t2 = vm::TFNCZ0(f.e, lat2, std::sin(lat2));
  const double t0 = vm::TFNCZ0(f.e, lat0, std::sin(lat0));
  p->n = std::fabs(lat1 - lat2) < kEps ? std::sin(lat1) : std::log(m1 / m2) / std::log(t1 / t2);
  p->F = m1 / (p->n * std::pow(t1, p->n));
  p->rho0 = f.a * p->F * std::pow(t0, p->n);
  // Parallels at a pole leave no cone.
  if (!(p->n != 0.0 && std::isfinite(p->F) && p->F != 0.0 && std::isfinite(p->rho0))) return improper(s, 401);
  out = std::move(p);
  return 0;
}

}  // namespace

extern const ProjectionInfo kLambert{.code = 4,
                                     .keyword = "LAMBERT",
                                     .title = "Lambert conformal conic",
                                     .slots = slot_bits({1, 2, 3, 4, 5, 6, 7, 8}),
                                     .make = &make,
                                     .period_forward = false,
                                     .period_inverse = true,
                                     .prompts = &prompts::two_parallel_conic,
                                     .forward = &vm::PF04Z0,
                                     .inverse = &vm::PI04Z0};

}  // namespace gctp

void vm::PF04Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(4, "PF04Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI04Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(4, "PI04Z0", sw, zone, parm, xy, lonlat, status);
}
