// Polar stereographic, ellipsoid and sphere.
// Formulas: Map Projections: A Working Manual (1987), the stereographic chapter (polar aspect).
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class Polar final : public Core {
 public:
  Figure f{};
  double fac = 0;  // pole sign: +1 north, -1 south
  double lon_down = 0, x0 = 0, y0 = 0, polar = 0, mcs = 0, tcs = 0;
  bool true_scale = false;

  int forward(double lon, double lat, double& x, double& y) const override {
    const double c1 = fac * vm::LONRZ0(lon - lon_down);
    const double c2 = fac * lat;
    const double t = vm::TFNCZ0(f.e, c2, std::sin(c2));
    const double rho = true_scale ? f.a * mcs * t / tcs : 2.0 * f.a * t / polar;
    x = x0 + fac * rho * std::sin(c1);
    y = y0 - fac * rho * std::cos(c1);
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double xp = (x - x0) * fac, yp = (y - y0) * fac;
    const double rho = std::sqrt(xp * xp + yp * yp);
    const double t = true_scale ? rho * tcs / (f.a * mcs) : rho * polar / (2.0 * f.a);
    int status = 0;
    const double phi = vm::LATTZ0(f.e, t, status);
    if (status != 0) return status;
    lat = fac * phi;
    lon = rho == 0.0 ? fac * lon_down : vm::LONRZ0(fac * std::atan2(xp, -yp) + lon_down);
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Polar>();
  if (int st = spheroid(s, p->f, 601)) return st;
  p->polar = vm::ECFRZ0(p->f.e);
  double lat_ts = 0;
  if (int st = angle(s, 5, p->lon_down)) return st;
  if (int st = angle(s, 6, lat_ts)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  p->fac = s.slot(6) < 0.0 ? -1.0 : 1.0;
  p->true_scale = std::fabs(s.slot(6)) != 900000.0;
  if (p->true_scale) {
    const double phi = p->fac * lat_ts;
    p->mcs = vm::MFNCZ0(p->f.e, std::sin(phi), std::cos(phi));
    p->tcs = vm::TFNCZ0(p->f.e, phi, std::sin(phi));
    // A latitude of true scale at the other pole, or within rounding of
    // this one, leaves no scale to take.
    if (!(p->tcs > 0.0 && p->mcs > 0.0 && std::isfinite(p->tcs))) return improper(s, 601);
  }
  out = std::move(p);
  return 0;
}

}  // namespace

extern const ProjectionInfo kPolar{.code = 6,
                                   .keyword = "POLAR",
                                   .title = "Polar stereographic",
                                   .slots = slot_bits({1, 2, 5, 6, 7, 8}),
                                   .make = &make,
                                   .period_forward = true,
                                   .period_inverse = true,
                                   .prompts = &prompts::true_scale,
                                   .forward = &vm::PF06Z0,
                                   .inverse = &vm::PI06Z0};

}  // namespace gctp

void vm::PF06Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(6, "PF06Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI06Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(6, "PI06Z0", sw, zone, parm, xy, lonlat, status);
}
