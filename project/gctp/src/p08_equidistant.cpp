// Equidistant conic with one or two standard parallels, ellipsoid and sphere.
// Formulas: Map Projections: A Working Manual (1987), chapter 16.
#include <cmath>

#include "scheme.hpp"
#include "vmbase/msg.hpp"

namespace gctp {
namespace {

class EquidistantConic final : public Core {
 public:
  Figure f{};
  double lon0 = 0, x0 = 0, y0 = 0, n = 0, g = 0, rho0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    const double rho = f.a * (g - vm::MDISZ0(f.e0, f.e1, f.e2, f.e3, lat));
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
    int status = 0;
    lat = vm::LATMZ0(g - rho / f.a, f.e0, f.e1, f.e2, f.e3, status);
    if (status != 0) return status;
    lon = vm::LONRZ0(lon0 + theta / n);
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<EquidistantConic>();
  if (int st = spheroid(s, p->f, 801)) return st;
  ConicParameters c;
  if (int st = conic_parameters(s, 801, c)) return st;
  const double lat1 = c.lat1, lat2 = c.lat2, lat0 = c.lat0;
  p->lon0 = c.lon0;
  p->x0 = c.x0;
  p->y0 = c.y0;
  const Figure& f = p->f;
  const double m1 = vm::MFNCZ0(f.e, std::sin(lat1), std::cos(lat1));
  const double ml1 = vm::MDISZ0(f.e0, f.e1, f.e2, f.e3, lat1);
  if (s.slot(9) == 0.0) {
    p->n = std::sin(lat1);
  } else {
    const double m2 = vm::MFNCZ0(f.e, std::sin(lat2), std::cos(lat2));
    const double ml2 = vm::MDISZ0(f.e0, f.e1, f.e2, f.e3, lat2);
    p->n = std::fabs(lat1 - lat2) < kEps ? std::sin(lat1) : (m1 - m2) / (ml2 - ml1);
  }
  p->g = m1 / p->n + ml1;
  p->rho0 = f.a * (p->g - vm::MDISZ0(f.e0, f.e1, f.e2, f.e3, lat0));
  // One standard parallel on the equator leaves no cone.
  if (!(p->n != 0.0 && std::isfinite(p->g))) return improper(s, 801);
  out = std::move(p);
  return 0;
}

}  // namespace

namespace {

void prompts_equidistant(Prompts& r) {
  int n = 0;
  if (!r.choice_int("Number of standard Parallels (1 | 2)", derive(r.slot(9), {{0.0, 1}, {1.0, 2}}), n)) {
    if (!r.failed()) r.error("Illegal number of parallels");
    return;
  }
  if (n == 1) {
    r.slot(9) = 0.0;
    r.PRMDMS("Latitude of standard parallel", 3);
    r.PRMDMS("Central meridian", 5);
    r.PRMDMS("Latitude of projection's origin", 6);
  } else if (n == 2) {
    r.slot(9) = 1.0;
    r.PRMDMS("1st standard parallel", 3);
    r.PRMDMS("2nd standard parallel", 4);
    r.PRMDMS("central meridian", 5);
    r.PRMDMS("latitude of projection's origin", 6);
  } else {
    r.error("Illegal number of parallels");
    return;
  }
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

}  // namespace

extern const ProjectionInfo kEquidistantConic{.code = 8,
                                              .keyword = "EQUIDISTANT",
                                              .title = "Equidistant conic",
                                              .slots = slot_bits({1, 2, 3, 4, 5, 6, 7, 8, 9}),
                                              .make = &make,
                                              .period_forward = true,
                                              .period_inverse = true,
                                              .prompts = &prompts_equidistant,
                                              .forward = &vm::PF08Z0,
                                              .inverse = &vm::PI08Z0};

}  // namespace gctp

void vm::PF08Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(8, "PF08Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI08Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(8, "PI08Z0", sw, zone, parm, xy, lonlat, status);
}
