// Sinusoidal on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the sinusoidal chapter.
#include <algorithm>
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class Sinusoidal final : public Core {
 public:
  double r = 0, lon0 = 0, x0 = 0, y0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    x = x0 + r * vm::LONRZ0(lon - lon0) * std::cos(lat);
    y = y0 + r * lat;
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    // The pole itself may come back a rounding above pi/2: it is the pole.
    double phi = (y - y0) / r;
    if (std::fabs(phi) > kHalfPi + kEps) return 1601;
    phi = std::clamp(phi, -kHalfPi, kHalfPi);
    lat = phi;
    lon = std::fabs(std::fabs(phi) - kHalfPi) <= kEps ? lon0 : vm::LONRZ0(lon0 + (x - x0) / (r * std::cos(phi)));
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Sinusoidal>();
  p->r = sphere_radius(s);
  if (int st = angle(s, 5, p->lon0)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  out = std::move(p);
  return 0;
}

}  // namespace

extern const ProjectionInfo kSinusoidal{.code = 16,
                                        .keyword = "SINUSOIDAL",
                                        .title = "Sinusoidal",
                                        .slots = slot_bits({1, 5, 7, 8}),
                                        .make = &make,
                                        .period_forward = true,
                                        .period_inverse = true,
                                        .prompts = &prompts::world,
                                        .forward = &vm::PF16Z0,
                                        .inverse = &vm::PI16Z0};

}  // namespace gctp

void vm::PF16Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(16, "PF16Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI16Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(16, "PI16Z0", sw, zone, parm, xy, lonlat, status);
}
