// Miller cylindrical on the sphere.
// Formulas: Map Projections: A Working Manual (1987), chapter 11.
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class Miller final : public Core {
 public:
  double r = 0, lon0 = 0, x0 = 0, y0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    x = x0 + r * vm::LONRZ0(lon - lon0);
    y = y0 + 1.25 * r * std::log(std::tan(0.25 * kPi + lat / 2.5));
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    lon = vm::LONRZ0(lon0 + (x - x0) / r);
    lat = 2.5 * std::atan(std::exp((y - y0) / r / 1.25)) - 2.5 * 0.25 * kPi;
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Miller>();
  p->r = sphere_radius(s);
  if (int st = angle(s, 5, p->lon0)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  out = std::move(p);
  return 0;
}

}  // namespace

extern const ProjectionInfo kMiller{.code = 18,
                                    .keyword = "MILLER",
                                    .title = "Miller cylindrical",
                                    .slots = slot_bits({1, 5, 7, 8}),
                                    .make = &make,
                                    .period_forward = true,
                                    .period_inverse = true,
                                    .prompts = &prompts::world,
                                    .forward = &vm::PF18Z0,
                                    .inverse = &vm::PI18Z0};

}  // namespace gctp

void vm::PF18Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(18, "PF18Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI18Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(18, "PI18Z0", sw, zone, parm, xy, lonlat, status);
}
