// General vertical near-side perspective on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the general perspective chapter.
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class Perspective final : public Core {
 public:
  double r = 0, p = 0, lon_c = 0, lat_c = 0, sin_c = 0, cos_c = 0, x0 = 0, y0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    const double d = vm::LONRZ0(lon - lon_c);
    const double sinphi = std::sin(lat), cosphi = std::cos(lat), cosd = std::cos(d);
    const double g = sin_c * sinphi + cos_c * cosphi * cosd;
    if (1.0 / p > g) return -1;  // beyond the horizon
    const double k = (p - 1.0) / (p - g);
    x = x0 + r * k * cosphi * std::sin(d);
    y = y0 + r * k * (cos_c * sinphi - sin_c * cosphi * cosd);
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double dx = x - x0, dy = y - y0;
    const double rho = std::sqrt(dx * dx + dy * dy);
    const double rr = rho / r;
    if (std::sqrt((p - 1.0) / (p + 1.0)) < rr) return 1502;  // outside the visible disc
    // The angular distance z from the centre, from its sine.
    const double z =
        vm::ASNCZ0((p - std::sqrt(1.0 - rr * rr * (p + 1.0) / (p - 1.0))) / ((p - 1.0) / rr + rr / (p - 1.0)));
    const double sz = std::sin(z), cz = std::cos(z);
    lon = lon_c;
    if (std::fabs(rho) <= kEps) {
      lat = lat_c;
      return 0;
    }
    lat = vm::ASNCZ0(cz * sin_c + dy * sz * cos_c / rho);
    if (std::fabs(std::fabs(lat_c) - kHalfPi) <= kEps) {
      lon = lat_c >= 0.0 ? vm::LONRZ0(lon_c + std::atan2(dx, -dy)) : vm::LONRZ0(lon_c - std::atan2(-dx, dy));
      return 0;
    }
    const double c = cz - sin_c * std::sin(lat);
    if (std::fabs(c) > kEps || std::fabs(dx) > kEps) lon = vm::LONRZ0(lon_c + std::atan2(dx * sz * cos_c, c * rho));
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto q = std::make_unique<Perspective>();
  q->r = sphere_radius(s);
  q->p = s.slot(3) / q->r + 1.0;
  if (int st = angle(s, 5, q->lon_c)) return st;
  if (int st = angle(s, 6, q->lat_c)) return st;
  q->x0 = s.slot(7);
  q->y0 = s.slot(8);
  q->sin_c = std::sin(q->lat_c);
  q->cos_c = std::cos(q->lat_c);
  // A perspective point on or below the surface sees nothing.
  if (!(std::isfinite(q->p) && q->p > 1.0)) return improper(s, 1501);
  out = std::move(q);
  return 0;
}

}  // namespace

namespace {

void prompts_perspective(Prompts& r) {
  r.radius("radius of the sphere of reference", 1);
  r.PRMDBL("height of perspective point above sphere", 3);
  r.PRMDMS("longitude of center of projection", 5);
  r.PRMDMS("latitude of center of projection", 6);
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

}  // namespace

extern const ProjectionInfo kPerspective{.code = 15,
                                         .keyword = "PERSPECTIVE",
                                         .title = "General vertical near-side perspective",
                                         .slots = slot_bits({1, 3, 5, 6, 7, 8}),
                                         .make = &make,
                                         .period_forward = true,
                                         .period_inverse = true,
                                         .prompts = &prompts_perspective,
                                         .forward = &vm::PF15Z0,
                                         .inverse = &vm::PI15Z0};

}  // namespace gctp

void vm::PF15Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(15, "PF15Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI15Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(15, "PI15Z0", sw, zone, parm, xy, lonlat, status);
}
