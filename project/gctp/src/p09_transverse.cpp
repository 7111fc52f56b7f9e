// Transverse Mercator: the ellipsoidal series of the published formulas and the spherical forms
// when the eccentricity is below 1e-5.
// Formulas: Map Projections: A Working Manual (1987), chapter 8.
#include <cmath>

#include "scheme.hpp"

namespace gctp {
namespace {

class TransverseMercator final : public Core {
 public:
  Figure f{};
  double k0 = 0, lon0 = 0, lat0 = 0, x0 = 0, y0 = 0, ml0 = 0, esp = 0;
  bool sphere = false;
  // The footpoint series' coefficients of sin 2mu .. sin 8mu, in the third
  // flattening n = (1 - sqrt(1 - e^2)) / (1 + sqrt(1 - e^2)).
  double fp2 = 0, fp4 = 0, fp6 = 0, fp8 = 0;

  // The footpoint latitude of the rectifying value ml (the meridian distance
  // over a): the series of Snyder, Map Projections - A Working Manual,
  // equations 3-26 and 7-19, as the first guess, then Newton's method on
  // e0 phi - e1 sin 2phi + e2 sin 4phi - e3 sin 6phi = ml until a step is
  // no larger than 1e-11, the tolerance of the fixed-point iteration.
  // Status 23 when it does not converge. Its sine and cosine come along,
  // moved by the last step to first order (the step is below 1e-11).
  int footpoint(double ml, double& phi, double& sinphi, double& cosphi) const {
    const double mu = ml / f.e0;
    if (!std::isfinite(mu)) return 23;
    const double s2 = std::sin(2.0 * mu), c2 = std::cos(2.0 * mu);
    const double s4 = 2.0 * s2 * c2, c4 = 1.0 - 2.0 * s2 * s2;
    const double s6 = s4 * c2 + c4 * s2;
    const double s8 = 2.0 * s4 * c4;
    phi = mu + fp2 * s2 + fp4 * s4 + fp6 * s6 + fp8 * s8;
    for (int pass = 0; pass < 15; ++pass) {
      const double sp = std::sin(phi), cp = std::cos(phi);
      const double sn2 = 2.0 * sp * cp, cs2 = 1.0 - 2.0 * sp * sp;
      const double sn4 = 2.0 * sn2 * cs2, cs4 = 1.0 - 2.0 * sn2 * sn2;
      const double sn6 = sn4 * cs2 + cs4 * sn2, cs6 = cs4 * cs2 - sn4 * sn2;
      const double g = f.e0 * phi - f.e1 * sn2 + f.e2 * sn4 - f.e3 * sn6 - ml;
      const double dg = f.e0 - 2.0 * f.e1 * cs2 + 4.0 * f.e2 * cs4 - 6.0 * f.e3 * cs6;
      const double dphi = -g / dg;
      if (!std::isfinite(dphi)) break;
      phi += dphi;
      if (std::fabs(dphi) <= 1.0e-11) {
        sinphi = sp + cp * dphi;
        cosphi = cp - sp * dphi;
        return 0;
      }
    }
    phi = 0.0;
    return 23;
  }

  int forward(double lon, double lat, double& x, double& y) const override {
    const double dl = lon - lon0;
    const double d = std::fabs(dl) <= kPi ? dl : vm::LONRZ0(dl);  // LONRZ0 keeps such a value as it is
    const double sinphi = std::sin(lat), cosphi = std::cos(lat);
    if (sphere) {
      const double b = cosphi * std::sin(d);
      if (std::fabs(std::fabs(b) - 1.0) <= kEps) return -1;
      x = x0 + 0.5 * f.a * k0 * std::log((1.0 + b) / (1.0 - b));
      // w = acos(cos(lat) cos(d) / sqrt(1 - B^2)), taken as the angle of
      // (|sin lat|, cos lat cos d): the same value, without the arc cosine's
      // loss of precision next to the equator.
      double w = std::atan2(std::fabs(sinphi), cosphi * std::cos(d));
      if (lat < 0.0) w = -w;
      y = y0 + f.a * k0 * (w - lat0);
      return 0;
    }
    const double al = cosphi * d;
    const double als = al * al;
    const double c = esp * cosphi * cosphi;
    // tan phi and a / sqrt(1 - e^2 sin^2 phi): the two divisions and the
    // square root do not wait for one another.
    const double con = 1.0 - f.es * sinphi * sinphi;
    const double root = std::sqrt(con);
    const double tq = sinphi / cosphi;
    const double t = tq * tq;
    const double n = f.a * root / con;
    // The meridian distance e0 phi - e1 sin 2phi + e2 sin 4phi - e3 sin 6phi,
    // its multiple angles from sin and cos of phi.
    const double sin2 = 2.0 * sinphi * cosphi, cos2 = 1.0 - 2.0 * sinphi * sinphi;
    const double sin4 = 2.0 * sin2 * cos2, cos4 = 2.0 * cos2 * cos2 - 1.0;
    const double sin6 = sin4 * cos2 + cos4 * sin2;
    const double ml = f.a * (f.e0 * lat - f.e1 * sin2 + f.e2 * sin4 - f.e3 * sin6);
    x = x0 + k0 * n * al *
                 (1.0 + als * (1.0 / 6.0) *
                            (1.0 - t + c + als * (1.0 / 20.0) * (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * esp)));
    y = y0 + k0 * (ml - ml0 +
                   n * tq *
                       (als * (0.5 + als * (1.0 / 24.0) *
                                         (5.0 - t + 9.0 * c + 4.0 * c * c +
                                          als * (1.0 / 30.0) * (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * esp)))));
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double xp = x - x0, yp = y - y0;
    if (sphere) {
      const double fe = std::exp(xp / (f.a * k0));
      const double g = 0.5 * (fe - 1.0 / fe);
      const double temp = lat0 + yp / (f.a * k0);
      const double h = std::cos(temp);
      const double con = std::sqrt((1.0 - h * h) / (1.0 + g * g));
      lat = vm::ASNCZ0(con);
      if (temp < 0.0) lat = -lat;
      lon = (g == 0.0 && h == 0.0) ? lon0 : vm::LONRZ0(std::atan2(g, h) + lon0);
      return 0;
    }
    double phi1 = 0.0, sinphi = 0.0, cosphi = 0.0;
    if (int status = footpoint((ml0 + yp / k0) / f.a, phi1, sinphi, cosphi); status != 0) return status;
    if (std::fabs(phi1) >= kHalfPi) {
      lat = SIGN(kHalfPi, yp);
      lon = lon0;
      return 0;
    }
    const double tanphi = sinphi / cosphi;
    const double c = esp * cosphi * cosphi;
    const double cs = c * c;
    const double t = tanphi * tanphi;
    const double ts = t * t;
    const double con = 1.0 - f.es * sinphi * sinphi;
    const double n = f.a / std::sqrt(con);
    const double r = n * (1.0 - f.es) / con;
    const double d = xp / (n * k0);
    const double ds = d * d;
    lat =
        phi1 - (n * tanphi * ds / r) *
                   (0.5 - ds * (1.0 / 24.0) *
                              (5.0 + 3.0 * t + 10.0 * c - 4.0 * cs - 9.0 * esp -
                               ds * (1.0 / 30.0) * (61.0 + 90.0 * t + 298.0 * c + 45.0 * ts - 252.0 * esp - 3.0 * cs)));
    lon = vm::LONRZ0(lon0 +
                     (d *
                      (1.0 - ds * (1.0 / 6.0) *
                                 (1.0 + 2.0 * t + c -
                                  ds * (1.0 / 20.0) * (5.0 - 2.0 * c + 28.0 * t - 3.0 * cs + 8.0 * esp + 24.0 * ts))) /
                      cosphi));
    return 0;
  }
};

int make(const Setup& s, std::unique_ptr<Core>& out) {
  auto p = std::make_unique<TransverseMercator>();
  if (int st = spheroid(s, p->f, 901)) return st;
  p->k0 = s.slot(3);
  if (int st = angle(s, 5, p->lon0)) return st;
  if (int st = angle(s, 6, p->lat0)) return st;
  p->x0 = s.slot(7);
  p->y0 = s.slot(8);
  p->ml0 = p->f.a * vm::MDISZ0(p->f.e0, p->f.e1, p->f.e2, p->f.e3, p->lat0);
  p->sphere = p->f.e < 1.0e-5;
  if (!p->sphere) {
    p->esp = p->f.es / (1.0 - p->f.es);
    const double r = std::sqrt(1.0 - p->f.es);
    const double n = (1.0 - r) / (1.0 + r);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    p->fp2 = 1.5 * n - 27.0 / 32.0 * n3;
    p->fp4 = 21.0 / 16.0 * n2 - 55.0 / 32.0 * n4;
    p->fp6 = 151.0 / 96.0 * n3;
    p->fp8 = 1097.0 / 512.0 * n4;
  }
  // A scale factor of 0 (or none) divides every inverse by zero.
  if (!(std::isfinite(p->k0) && p->k0 > 0.0)) return improper(s, 901);
  out = std::move(p);
  return 0;
}

}  // namespace

namespace {

void prompts_transverse(Prompts& r) {
  if (r.mode == 1) r.slot(3) = 1.0;
  r.PRMSCL("scale factor at central meridian", 3);
  r.PRMDMS("longitude of central meridian", 5);
  r.PRMDMS("latitude of origin", 6);
  r.fe();
  r.fn();
  r.meridian_mode1(5);
}

}  // namespace

extern const ProjectionInfo kTransverseMercator{.code = 9,
                                                .keyword = "TRANSVERSE",
                                                .title = "Transverse Mercator",
                                                .slots = slot_bits({1, 2, 3, 5, 6, 7, 8}),
                                                .make = &make,
                                                .period_forward = true,
                                                .period_inverse = true,
                                                .prompts = &prompts_transverse,
                                                .forward = &vm::PF09Z0,
                                                .inverse = &vm::PI09Z0};

}  // namespace gctp

void vm::PF09Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(9, "PF09Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI09Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(9, "PI09Z0", sw, zone, parm, xy, lonlat, status);
}
