// Hotine oblique Mercator on the ellipsoid, the central line through two points (form A) or through
// its centre with an azimuth in degrees (form B); u is counted from the natural origin.
// Formulas: Map Projections: A Working Manual (1987), chapter 9.
#include "further_scheme.hpp"

namespace gctp {
using vm::GEOLAT;
using vm::LONRZ0;
using vm::PRJLON;
using vm::PRJTSF;
namespace {

constexpr double kHuge = 4503599627370496.0;  // 2^52: a point at infinity

// An arcsine whose argument must lie in -1..1 for the geometry to exist.
bool strict_asin(double v, double& out) {
  if (!(std::fabs(v) <= 1.0)) return false;
  out = std::asin(v);
  return true;
}

// The constants of a call.
class Hotine final : public Core {
 public:
  double e = 0, es = 0, b = 0, big_a = 0, big_e = 0, lon0 = 0, x0 = 0, y0 = 0;
  double sin_g = 0, cos_g = 0, sin_ac = 0, cos_ac = 0;

  int forward(double lon, double phi, double& x, double& y) const override {
    const Hotine& h = *this;
    const double ab = h.big_a / h.b;
    const double dl = PRJLON(lon - h.lon0);
    double u = 0, v = 0;
    if (phi >= kHalfPi) {
      v = ab * std::log(std::tan(kPi / 4.0 - std::asin(h.sin_g) / 2.0));
      u = ab * kHalfPi;
    } else if (phi <= -kHalfPi) {
      v = ab * std::log(std::tan(kPi / 4.0 + std::asin(h.sin_g) / 2.0));
      u = -ab * kHalfPi;
    } else {
      const double q = h.big_e / std::pow(PRJTSF(h.e, phi), h.b);
      const double s = (q - 1.0 / q) / 2.0, t = (q + 1.0 / q) / 2.0;
      const double vv = std::sin(h.b * dl);
      const double uu = (s * h.sin_g - vv * h.cos_g) / t;
      if (uu >= 1.0) v = kHuge;
      else if (uu <= -1.0) v = -kHuge;
      else v = ab * std::log((1.0 - uu) / (1.0 + uu)) / 2.0;
      const double c = std::cos(h.b * dl);
      u = std::fabs(c) < 2.220446049250313e-16 ? h.big_a * h.b * dl : ab * std::atan2(s * h.cos_g + vv * h.sin_g, c);
    }
    x = h.x0 + v * h.cos_ac + u * h.sin_ac;
    y = h.y0 + u * h.cos_ac - v * h.sin_ac;
    return 0;
  }

  int inverse(double x, double y, double& lon_out, double& lat_out) const override {
    const Hotine& h = *this;
    const double dx = x - h.x0, dy = y - h.y0;
    const double v = dx * h.cos_ac - dy * h.sin_ac;
    const double u = dy * h.cos_ac + dx * h.sin_ac;
    const double q = std::exp(-h.b * v / h.big_a);
    const double s = (q - 1.0 / q) / 2.0, t = (q + 1.0 / q) / 2.0;
    const double vv = std::sin(h.b * u / h.big_a);
    const double uu = (vv * h.cos_g + s * h.sin_g) / t;
    if (uu >= 1.0 || uu <= -1.0) {
      lon_out = h.lon0;
      lat_out = uu >= 1.0 ? kHalfPi : -kHalfPi;
      return 0;
    }
    const double lon = PRJLON(h.lon0 - std::atan2(s * h.cos_g - vv * h.sin_g, std::cos(h.b * u / h.big_a)) / h.b);
    const double tt = std::pow(h.big_e / std::sqrt((1.0 + uu) / (1.0 - uu)), 1.0 / h.b);
    const double chi = kHalfPi - 2.0 * std::atan(tt);
    lon_out = lon;
    lat_out = GEOLAT(h.es, chi);
    return 0;
  }
};

int setup(Parms p, Hotine& h) {
  const further::Ellipse f = further::semi_minor_rule(p);
  const double k0 = p[2], lat0 = p[5];
  if (!(further::usable(f) && std::isfinite(k0) && k0 > 0.0 && std::fabs(lat0) < kHalfPi - kEps))
    return further::improper("PRJHOT", 53);
  h.es = f.es;
  h.e = std::sqrt(f.es);
  h.x0 = p[6];
  h.y0 = p[7];
  const double es = f.es, e = h.e, a = f.a;
  const double sin0 = std::sin(lat0), cos0 = std::cos(lat0);
  h.b = std::sqrt(1.0 + es * std::pow(cos0, 4.0) / (1.0 - es));
  h.big_a = a * k0 * h.b * std::sqrt(1.0 - es) / (1.0 - es * sin0 * sin0);
  const double t0 = PRJTSF(e, lat0);
  double d = h.b * std::sqrt(1.0 - es) / (cos0 * std::sqrt(1.0 - es * sin0 * sin0));
  if (d >= 0.0 && d < 1.0) d = 1.0;
  if (d > -1.0 && d < 0.0) d = -1.0;
  const double ff = d + SIGN(std::sqrt(d * d - 1.0), lat0);
  h.big_e = ff * std::pow(t0, h.b);
  double gamma0 = 0, alpha_c = 0;
  if (p[12] == 0.0) {
    const double lon1 = p[8], lat1 = p[9], lon2 = p[10], lat2 = p[11];
    const double hh = std::pow(PRJTSF(e, lat1), h.b);
    const double l = std::pow(PRJTSF(e, lat2), h.b);
    const double fp = h.big_e / hh;
    const double g = (fp - 1.0 / fp) / 2.0;
    const double j = (h.big_e * h.big_e - l * hh) / (h.big_e * h.big_e + l * hh);
    const double pp = (l - hh) / (l + hh);
    // Two points on one parallel or at a pole give no central line.
    if (!(std::fabs(lat1 - lat2) > kEps && std::fabs(lat1) < kHalfPi - kEps && std::fabs(lat2) < kHalfPi - kEps &&
          pp != 0.0))
      return further::improper("PRJHOT", 53);
    h.lon0 = PRJLON((lon1 + lon2) / 2.0 - std::atan(j * std::tan(h.b * PRJLON(lon1 - lon2) / 2.0) / pp) / h.b);
    gamma0 = std::atan(std::sin(h.b * PRJLON(lon1 - h.lon0)) / g);
    if (!strict_asin(d * std::sin(gamma0), alpha_c)) return further::improper("PRJHOT", 53);
  } else {
    alpha_c = p[3] * 1.5707963267948966 / 90.0;
    const double lonc = p[4];
    const double g = (ff - 1.0 / ff) / 2.0;
    double shift = 0;
    if (!strict_asin(std::sin(alpha_c) / d, gamma0) || !strict_asin(g * std::tan(gamma0), shift))
      return further::improper("PRJHOT", 53);
    h.lon0 = PRJLON(lonc - shift / h.b);
  }
  h.sin_g = std::sin(gamma0);
  h.cos_g = std::cos(gamma0);
  h.sin_ac = std::sin(alpha_c);
  h.cos_ac = std::cos(alpha_c);
  if (!(std::isfinite(h.big_a) && std::isfinite(h.big_e) && h.big_e != 0.0 && std::isfinite(h.lon0) &&
        std::isfinite(gamma0)))
    return further::improper("PRJHOT", 53);
  return 0;
}

}  // namespace
}  // namespace gctp

void vm::PRJHOT(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  Hotine h;
  if ((status = setup(parm, h)) != 0) return;
  status = further::run(h, flag, in, out);
}

namespace gctp {
namespace {

void prompts_oblique_mercator(Prompts& r) {
  int type = 0;
  if (!r.choice_int("Projection type < 1 | 2 >", derive(r.slot(13), {{0.0, 1}, {1.0, 2}}), type)) {
    if (!r.failed()) r.error("Illegal projection type.", true);
    return;
  }
  if (type == 1) {
    r.slot(13) = 0.0;
    if (r.mode == 1) r.slot(3) = 1.0;
    r.PRMSCL("Scale factor at the projection's center", 3);
    r.PRMDMS("Latitude  of the projection's center (DMS)", 6);
    r.PRMDMS("Longitude of 1st point on the central line (DMS)", 9);
    r.PRMDMS("Latitude  of 1st point on the central line (DMS)", 10);
    r.PRMDMS("Longitude of 2nd point on the central line (DMS)", 11);
    r.PRMDMS("Latitude  of 2nd point on the central line (DMS)", 12);
  } else if (type == 2) {
    r.slot(13) = 1.0;
    if (r.mode == 1) r.slot(3) = 1.0;
    r.PRMDBL("Scale factor at the projection's center", 3);
    r.PRMDMS("Longitude of the projection's center (DMS)", 5);
    r.PRMDMS("Latitude  of the projection's center (DMS)", 6);
    r.PRMDBL("Azimuth at the projection's center", 4);
  } else {
    r.error("Illegal projection type.", true);
    return;
  }
  r.PRMDBL("False easting  (meters)", 7);
  r.PRMDBL("False northing (meters)", 8);
}

}  // namespace

extern const ProjectionInfo kHotineObliqueMercator{.code = 53,
                                                   .keyword = "OBLIQUE_MERCATOR",
                                                   .title = "Hotine oblique Mercator",
                                                   .slots = slot_bits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
                                                   .prompts = &prompts_oblique_mercator,
                                                   .further = &vm::PRJHOT};

}  // namespace gctp
