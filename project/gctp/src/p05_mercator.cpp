// Mercator with a latitude of true scale, ellipsoid and sphere.
// Formulas: Map Projections: A Working Manual (1987), chapter 7.
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class Mercator final : public Core {
 public:
  Figure f{};
  double lon0 = 0, x0 = 0, y0 = 0, m1 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    if (std::fabs(std::fabs(lat) - kHalfPi) <= kEps) return -1;
    const double t = vm::TFNCZ0(f.e, lat, std::sin(lat));
    x = x0 + f.a * m1 * vm::LONRZ0(lon - lon0);
    y = y0 - f.a * m1 * std::log(t);
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double t = std::exp(-(y - y0) / (f.a * m1));
    int status = 0;
    lat = vm::LATTZ0(f.e, t, status);
    if (status != 0) return status;
    lon = vm::LONRZ0(lon0 + (x - x0) / (f.a * m1));
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Mercator>();
  if (int st = spheroid(s, p->f, 501)) return st;
  double lat1 = 0;
  if (int st = angle(s, 5, p->lon0)) return st;
  if (int st = angle(s, 6, lat1)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  const double sinphi = std::sin(lat1);
  p->m1 = std::cos(lat1) / std::sqrt(1.0 - p->f.es * sinphi * sinphi);
  // True scale at a pole leaves a map of no width.
  if (!(p->m1 > 1.0e-10)) return improper(s, 501);
  out = std::move(p);
  return 0;
}

}  // namespace

extern const ProjectionInfo kMercator{.code = 5,
                                      .keyword = "MERCATOR",
                                      .title = "Mercator",
                                      .slots = slot_bits({1, 2, 5, 6, 7, 8}),
                                      .make = &make,
                                      .period_forward = true,
                                      .period_inverse = true,
                                      .prompts = &prompts::true_scale,
                                      .forward = &vm::PF05Z0,
                                      .inverse = &vm::PI05Z0};

}  // namespace gctp

void vm::PF05Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(5, "PF05Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI05Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(5, "PI05Z0", sw, zone, parm, xy, lonlat, status);
}
