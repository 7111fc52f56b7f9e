// Equirectangular with a latitude of true scale, on the sphere.
// Formulas: Map Projections: A Working Manual (1987), chapter 12.
#include <algorithm>
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class Equirectangular final : public Core {
 public:
  double r = 0, lon0 = 0, lat1 = 0, cos1 = 0, x0 = 0, y0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    x = x0 + r * vm::LONRZ0(lon - lon0) * cos1;
    y = y0 + r * lat;
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    // The pole itself may come back a rounding above pi/2: it is the pole.
    double phi = (y - y0) / r;
    if (std::fabs(phi) > kHalfPi + kEps) return 1701;
    phi = std::clamp(phi, -kHalfPi, kHalfPi);
    lat = phi;
    lon = vm::LONRZ0(lon0 + (x - x0) / (r * cos1));
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Equirectangular>();
  p->r = sphere_radius(s);
  if (int st = angle(s, 5, p->lon0)) return st;
  if (int st = angle(s, 6, p->lat1)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  p->cos1 = std::cos(p->lat1);
  // True scale at a pole gives a map of no width.
  if (!(p->cos1 > kEps)) return improper(s, 1701);
  out = std::move(p);
  return 0;
}

}  // namespace

namespace {

void prompts_equirectangular(Prompts& r) {
  r.radius("radius of the sphere of reference", 1);
  r.PRMDMS("longitude of central meridian", 5);
  r.PRMDMS("latitude of standard parallel", 6);
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

}  // namespace

extern const ProjectionInfo kEquirectangular{.code = 17,
                                             .keyword = "EQUIRECTANGULAR",
                                             .title = "Equirectangular",
                                             .slots = slot_bits({1, 5, 6, 7, 8}),
                                             .make = &make,
                                             .period_forward = true,
                                             .period_inverse = true,
                                             .prompts = &prompts_equirectangular,
                                             .forward = &vm::PF17Z0,
                                             .inverse = &vm::PI17Z0};

}  // namespace gctp

void vm::PF17Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(17, "PF17Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI17Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(17, "PI17Z0", sw, zone, parm, xy, lonlat, status);
}
