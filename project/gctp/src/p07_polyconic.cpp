// Polyconic, ellipsoid and sphere.
// Formulas: Map Projections: A Working Manual (1987), chapter 18.
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class Polyconic final : public Core {
 public:
  Figure f{};
  double lon0 = 0, x0 = 0, y0 = 0, ml0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    const double d = vm::LONRZ0(lon - lon0);
    if (std::fabs(lat) <= 1.0e-7) {
      x = x0 + f.a * d;
      y = y0 - f.a * ml0;
      return 0;
    }
    const double sinphi = std::sin(lat), cosphi = std::cos(lat);
    const double ml = vm::MDISZ0(f.e0, f.e1, f.e2, f.e3, lat);
    const double ms = vm::MFNCZ0(f.e, sinphi, cosphi);
    const double w = d * sinphi;
    x = x0 + f.a * ms * std::sin(w) / sinphi;
    y = y0 + f.a * (ml - ml0 + ms * (1.0 - std::cos(w)) / sinphi);
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double xp = x - x0, yp = y - y0;
    const double al = ml0 + yp / f.a;
    if (std::fabs(al) <= 1.0e-7) {
      lat = 0.0;
      lon = xp / f.a + lon0;  // not reduced, as the package has it
      return 0;
    }
    const double b = al * al + (xp / f.a) * (xp / f.a);
    double c = 0.0;
    int status = 0;
    lat = vm::LATPZ0(f.es, f.e0, f.e1, f.e2, f.e3, al, b, c, status);
    if (status != 0) return status;
    lon = vm::LONRZ0(vm::ASNCZ0(xp * c / f.a) / std::sin(lat) + lon0);
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Polyconic>();
  if (int st = spheroid(s, p->f, 701)) return st;
  double lat0 = 0;
  if (int st = angle(s, 5, p->lon0)) return st;
  if (int st = angle(s, 6, lat0)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  p->ml0 = vm::MDISZ0(p->f.e0, p->f.e1, p->f.e2, p->f.e3, lat0);
  out = std::move(p);
  return 0;
}

}  // namespace

namespace {

void prompts_polyconic(Prompts& r) {
  r.PRMDMS("longitude of central meridian", 5);
  r.PRMDMS("latitude of projection's origin", 6);
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

}  // namespace

extern const ProjectionInfo kPolyconic{.code = 7,
                                       .keyword = "POLYCONIC",
                                       .title = "Polyconic",
                                       .slots = slot_bits({1, 2, 5, 6, 7, 8}),
                                       .make = &make,
                                       .period_forward = true,
                                       .period_inverse = false,
                                       .prompts = &prompts_polyconic,
                                       .forward = &vm::PF07Z0,
                                       .inverse = &vm::PI07Z0};

}  // namespace gctp

void vm::PF07Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(7, "PF07Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI07Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(7, "PI07Z0", sw, zone, parm, xy, lonlat, status);
}
