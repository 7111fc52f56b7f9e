// Hotine oblique Mercator on the ellipsoid, the central line given by two points (form A) or by an
// azimuth through its centre (form B).
// Formulas: Map Projections: A Working Manual (1987), chapter 9.
#include <algorithm>
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class Hotine final : public Core {
 public:
  Figure f{};
  double k0 = 0, lat0 = 0, x0 = 0, y0 = 0, bl = 0, al = 0, el = 0, lon_origin = 0;
  double sin_g0 = 0, cos_g0 = 0, sin_az = 0, cos_az = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    const double dl = vm::LONRZ0(lon - lon_origin);
    const double vl = std::sin(bl * dl);
    double ul = 0.0, us = 0.0;
    if (std::fabs(std::fabs(lat) - kHalfPi) > kEps) {
      const double t = vm::TFNCZ0(f.e, lat, std::sin(lat));
      const double q = el / std::pow(t, bl);
      const double s = 0.5 * (q - 1.0 / q);
      const double tt = 0.5 * (q + 1.0 / q);
      ul = (s * sin_g0 - vl * cos_g0) / tt;
      const double con = std::cos(bl * dl);
      if (std::fabs(con) >= 1.0e-7) {
        us = al * std::atan((s * cos_g0 + vl * sin_g0) / con) / bl;
        if (con < 0.0) us += kPi * al / bl;
      } else {
        us = al * bl * dl;
      }
    } else {
      ul = SIGN(1.0, lat) * sin_g0;
      us = al * lat / bl;
    }
    if (std::fabs(std::fabs(ul) - 1.0) <= kEps) return -1;  // maps to infinity
    const double vs = 0.5 * al * std::log((1.0 - ul) / (1.0 + ul)) / bl;
    x = x0 + vs * cos_az + us * sin_az;
    y = y0 + us * cos_az - vs * sin_az;
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double dx = x - x0, dy = y - y0;
    const double vs = dx * cos_az - dy * sin_az;
    const double us = dy * cos_az + dx * sin_az;
    const double q = std::exp(-bl * vs / al);
    const double s = 0.5 * (q - 1.0 / q);
    const double t = 0.5 * (q + 1.0 / q);
    const double vl = std::sin(bl * us / al);
    const double ul = (vl * cos_g0 + s * sin_g0) / t;
    if (std::fabs(std::fabs(ul) - 1.0) < kEps) {
      lon = lon_origin;
      lat = SIGN(kHalfPi, ul);
      return 0;
    }
    const double ts = std::pow(el / std::sqrt((1.0 + ul) / (1.0 - ul)), 1.0 / bl);
    int status = 0;
    lat = vm::LATTZ0(f.e, ts, status);
    if (status != 0) return status;
    lon = vm::LONRZ0(lon_origin - std::atan2(s * cos_g0 - vl * sin_g0, std::cos(bl * us / al)) / bl);
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<Hotine>();
  if (int st = spheroid(s, p->f, 2002)) return st;
  const Figure& f = p->f;
  p->k0 = s.slot(3);
  if (int st = angle(s, 6, p->lat0)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  const double lat0 = p->lat0;
  const double sinp = std::sin(lat0), cosp = std::cos(lat0);
  const double con = 1.0 - f.es * sinp * sinp;
  const double com = std::sqrt(1.0 - f.es);
  p->bl = std::sqrt(1.0 + f.es * std::pow(cosp, 4.0) / (1.0 - f.es));
  p->al = f.a * p->k0 * p->bl * com / con;
  const double t0 = vm::TFNCZ0(f.e, lat0, sinp);
  const double d = p->bl * com / (cosp * std::sqrt(con));
  const double ff = d + SIGN(std::sqrt(std::max(d * d - 1.0, 0.0)), lat0);
  p->el = ff * std::pow(t0, p->bl);
  double gamma0 = 0.0, az = 0.0;
  // A silent failure in the forward routine, a message in the inverse one.
  const auto fail = [&s]() { return s.dir == Dir::Inverse ? improper(s, 2002) : 2002; };
  if (s.slot(13) != 0.0) {
    double alpha = 0, lonc = 0;
    if (int st = angle(s, 4, alpha)) return st;
    if (int st = angle(s, 5, lonc)) return st;
    if (std::fabs(lat0) <= kEps || std::fabs(std::fabs(lat0) - kHalfPi) <= kEps) return fail();
    const double g = 0.5 * (ff - 1.0 / ff);
    gamma0 = vm::ASNCZ0(std::sin(alpha) / d);
    p->lon_origin = lonc - vm::ASNCZ0(g * std::tan(gamma0)) / p->bl;
    az = alpha;
  } else {
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    if (int st = angle(s, 9, lon1)) return st;
    if (int st = angle(s, 10, lat1)) return st;
    if (int st = angle(s, 11, lon2)) return st;
    if (int st = angle(s, 12, lat2)) return st;
    if (std::fabs(lat1 - lat2) <= kEps || std::fabs(lat1) <= kEps || std::fabs(std::fabs(lat1) - kHalfPi) <= kEps ||
        std::fabs(std::fabs(lat0) - kHalfPi) <= kEps)
      return fail();
    const double h = std::pow(vm::TFNCZ0(f.e, lat1, std::sin(lat1)), p->bl);
    const double l = std::pow(vm::TFNCZ0(f.e, lat2, std::sin(lat2)), p->bl);
    const double fp = p->el / h;
    const double g = 0.5 * (fp - 1.0 / fp);
    const double j = (p->el * p->el - l * h) / (p->el * p->el + l * h);
    const double pp = (l - h) / (l + h);
    if (lon1 - lon2 < -kPi) lon2 -= 2.0 * kPi;
    if (lon1 - lon2 > kPi) lon2 += 2.0 * kPi;
    p->lon_origin = 0.5 * (lon1 + lon2) - std::atan(j * std::tan(0.5 * p->bl * (lon1 - lon2)) / pp) / p->bl;
    gamma0 = std::atan(std::sin(p->bl * vm::LONRZ0(lon1 - p->lon_origin)) / g);
    az = vm::ASNCZ0(d * std::sin(gamma0));
  }
  p->sin_g0 = std::sin(gamma0);
  p->cos_g0 = std::cos(gamma0);
  p->sin_az = std::sin(az);
  p->cos_az = std::cos(az);
  // A scale factor of 0 or constants that are no numbers leave no map.
  if (!(p->al != 0.0 && std::isfinite(p->al) && std::isfinite(p->el) && p->el != 0.0 && std::isfinite(p->lon_origin) &&
        std::isfinite(gamma0)))
    return fail();
  out = std::move(p);
  return 0;
}

}  // namespace

namespace {

void prompts_hotine(Prompts& r) {
  int type = 0;
  if (!r.choice_int("Projection type < 1 | 2 >", derive(r.slot(13), {{0.0, 1}, {1.0, 2}}), type)) {
    if (!r.failed()) r.error("Illegal projection type.");
    return;
  }
  if (type == 1) {
    r.slot(13) = 0.0;
    r.PRMSCL("Scale factor at center of projection", 3);
    r.PRMDMS("Latitude of origin of projection", 6);
    r.PRMDMS("Longitude of 1st point of central line ofprojection", 9);
    r.PRMDMS("Latitude of 1st point of central line ofprojection", 10);
    r.PRMDMS("Longitude of 2nd point of central line ofprojection", 11);
    r.PRMDMS("Latitude of 2nd point of central line ofprojection", 12);
    r.fe();
    r.fn();
  } else if (type == 2) {
    r.slot(13) = 1.0;
    r.PRMSCL("Scale factor at center of projection", 3);
    r.PRMDMS("Angle of azimuth east of north for centralline of projection", 4);
    r.PRMDMS("Longitude of point along central line ofprojection at which angle of azimuthis measured", 5);
    r.PRMDMS("Latitude of projection's origin", 6);
    r.fe();
    r.PRMDBL("False northing (meters)", 8);
  } else {
    r.error("Illegal projection type.");
  }
}

}  // namespace

extern const ProjectionInfo kHotine{.code = 20,
                                    .keyword = "",
                                    .title = "Hotine oblique Mercator",
                                    .slots = slot_bits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
                                    .make = &make,
                                    .period_forward = true,
                                    .period_inverse = true,
                                    .prompts = &prompts_hotine,
                                    .forward = &vm::PF20Z0,
                                    .inverse = &vm::PI20Z0};

}  // namespace gctp

void vm::PF20Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(20, "PF20Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI20Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(20, "PI20Z0", sw, zone, parm, xy, lonlat, status);
}
