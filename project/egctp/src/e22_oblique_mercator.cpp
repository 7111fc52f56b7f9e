// Hotine oblique Mercator on the ellipsoid, through two points or through a centre with the azimuth
// of the central line; the root of D^2 - 1 is always added.
// Formulas: Map Projections: A Working Manual (1987), chapter 9.
#include "extended.hpp"

namespace egctp {
namespace {

constexpr double kTol = 1.0e-7;

struct Coblme {
  double b = 0, a = 0, e = 0, lon0 = 0, sin_g = 0, cos_g = 0, sin_ac = 0, cos_ac = 0, ab = 0, a2b = 0, inv_b = 0;
  double gamma0 = 0;
};

bool near_pole(double lat) { return kHalfPi - std::fabs(lat) < kTol; }

}  // namespace
}  // namespace egctp

namespace vm {

int IOBLME(const gctp::Setup& setup, egctp::Coblme& rec) {
  const gctp::Parms p = setup.parm;
  using namespace egctp;
  const Compro& c = compro;
  const double phi0 = p[8];
  if ((phi0 < 0.0 && std::fabs(phi0 + kHalfPi) < kTol) || (phi0 > 0.0 && std::fabs(phi0 - kHalfPi) < kTol))
    return fail_init("IOBLME", "Central point P0 at a pole.");
  const double k0 = p[6];
  const double es = c.es, a = c.a, s0 = std::sin(phi0), c0 = std::cos(phi0);
  Coblme r;
  r.b = std::sqrt(1.0 + es * std::pow(c0, 4.0) / (1.0 - es));
  r.a = a * r.b * k0 * std::sqrt(1.0 - es) / (1.0 - es * s0 * s0);
  const double t0 = vm::BT0(phi0);
  double d = r.b * std::sqrt(1.0 - es) / (c0 * std::sqrt(1.0 - es * s0 * s0));
  if (d < 1.0) d = 1.0;
  double gamma0 = 0;
  if (p[14] > 0.0) {
    const double lon1 = p[2], lat1 = p[3], lat2 = p[5];
    double lon2 = p[4];
    if (near_pole(lat1) || std::fabs(lat1) < kTol) return fail_init("IOBLME", "Base point P1 at a pole");
    if (near_pole(lat2)) return fail_init("IOBLME", "Base point P2 at a pole.");
    if (std::fabs(lat1 - lat2) < kTol) return fail_init("IOBLME", "Base point P1 and P2 on the same parallel.");
    const double t1 = vm::BT0(lat1), t2 = vm::BT0(lat2);
    r.e = (d + std::sqrt(d * d - 1.0)) * std::pow(t0, r.b);
    const double h = std::pow(t1, r.b), l = std::pow(t2, r.b);
    const double f = r.e / h;
    const double g = (f - 1.0 / f) / 2.0;
    const double j = (r.e * r.e - l * h) / (r.e * r.e + l * h);
    const double pp = (l - h) / (l + h);
    if (lon1 - lon2 < -kPi) lon2 -= 2.0 * kPi;
    else if (lon1 - lon2 > kPi) lon2 += 2.0 * kPi;
    r.lon0 = (lon1 + lon2) / 2.0 - std::atan(j * std::tan(r.b * (lon1 - lon2) / 2.0) / pp) / r.b;
    gamma0 = std::atan(std::sin(r.b * vm::REDANG(lon1 - r.lon0)) / g);
    r.sin_ac = d * std::sin(gamma0);
    if (!(std::fabs(r.sin_ac) <= 1.0)) return fail_init("IOBLME", "Base point P1 and P2 on the same parallel.");
    r.cos_ac = std::sqrt(1.0 - r.sin_ac * r.sin_ac);
  } else {
    if (std::fabs(phi0) < kTol) return fail_init("IOBLME", "Central point P0 at the equator.");
    const double f = d + std::sqrt(d * d - 1.0);
    r.e = f * std::pow(t0, r.b);
    const double g = (f - 1.0 / f) / 2.0;
    const double alphac = p[11];
    const double sg = std::sin(alphac) / d;
    // An azimuth the centre's latitude cannot carry: no central line.
    if (!(std::fabs(sg) < 1.0)) return fail_init("IOBLME", "Central point P0 at the equator.");
    gamma0 = std::atan2(sg, std::sqrt(1.0 - sg * sg));
    const double w = g * std::tan(gamma0);
    if (!(std::fabs(w) <= 1.0)) return fail_init("IOBLME", "Central point P0 at the equator.");
    r.lon0 = p[7] - std::atan2(w, std::sqrt(1.0 - w * w)) / r.b;
    r.sin_ac = std::sin(alphac);
    r.cos_ac = std::cos(alphac);
  }
  r.gamma0 = gamma0;
  r.sin_g = std::sin(gamma0);
  r.cos_g = std::cos(gamma0);
  r.ab = r.a / r.b;
  r.a2b = r.a / (2.0 * r.b);
  r.inv_b = 1.0 / r.b;
  if (!(std::isfinite(r.a) && r.a != 0.0 && std::isfinite(r.e) && r.e != 0.0 && std::isfinite(r.lon0)))
    return fail_init("IOBLME", "Central point P0 at a pole.");
  // The shared cells change only with a complete record.
  Compro& cc = compro;
  cc.k0 = k0;
  cc.false_easting = p[9];
  cc.false_northing = p[10];
  rec = r;
  return 1;
}

int FOBLME(const egctp::Coblme& rec, const double& lon, const double& phi, double& x, double& y) {
  using namespace egctp;
  const Compro& c = compro;
  const Coblme& r = rec;
  const double dl = vm::REDANG(lon - r.lon0);
  double u = 0, v = 0;
  if (kHalfPi - std::fabs(phi) > kTol) {
    const double q = r.e / std::pow(vm::BT0(phi), r.b);
    const double s = (q - 1.0 / q) / 2.0, t = (q + 1.0 / q) / 2.0;
    const double vv = std::sin(r.b * dl);
    const double uu = (-vv * r.cos_g + s * r.sin_g) / t;
    if (std::fabs(std::fabs(uu) - 1.0) < kTol) return 0;
    v = r.a2b * std::log((1.0 - uu) / (1.0 + uu));
    u = r.ab * std::atan2(s * r.cos_g + vv * r.sin_g, std::cos(r.b * dl));
  } else {
    v = phi >= 0.0 ? r.ab * std::log(std::tan(kPi / 4.0 - r.gamma0 / 2.0))
                   : r.ab * std::log(std::tan(kPi / 4.0 + r.gamma0 / 2.0));
    u = r.ab * phi;
  }
  x = v * r.cos_ac + u * r.sin_ac + c.false_easting;
  y = u * r.cos_ac - v * r.sin_ac + c.false_northing;
  return 1;
}

int ROBLME(const egctp::Coblme& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const Compro& c = compro;
  const Coblme& r = rec;
  const double xp = x - c.false_easting, yp = y - c.false_northing;
  const double v = xp * r.cos_ac - yp * r.sin_ac;
  const double u = yp * r.cos_ac + xp * r.sin_ac;
  const double q = std::exp(-v / r.ab);
  const double s = (q - 1.0 / q) / 2.0, t = (q + 1.0 / q) / 2.0;
  const double vv = std::sin(u / r.ab);
  const double uu = (vv * r.cos_g + s * r.sin_g) / t;
  if (std::fabs(std::fabs(uu) - 1.0) < kTol) {
    lat = uu < 0.0 ? -kHalfPi : kHalfPi;
    lon = r.lon0;
    return 1;
  }
  const double tt = std::pow(r.e / std::sqrt((1.0 + uu) / (1.0 - uu)), r.inv_b);
  lat = vm::PHIOFT(tt);
  lon = r.lon0 - std::atan2(s * r.cos_g - vv * r.sin_g, std::cos(u / r.ab)) / r.b;
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {

void prompts_oblique_mercator(gctp::Prompts& r) {
  if (r.slot(15) == 0.0) r.slot(15) = 1.0;
  int type = 0;
  if (!r.choice_int("Projection type < 1 | 2 >", gctp::derive(r.slot(15), {{1.0, 1}, {-1.0, 2}}), type)) {
    if (!r.failed()) r.error("Illegal projection type.");
    return;
  }
  if (type == 1) {
    r.slot(15) = 1.0;
    r.PRMSCL("Scale factor at center of projection", 7);
    r.PRMDMS("Latitude of origin of projection", 9);
    r.PRMDMS("Longitude of 1st point of central line of projection", 3);
    r.PRMDMS("Latitude of 1st point of central line of projection", 4);
    r.PRMDMS("Longitude of 2nd point of central line of projection", 5);
    r.PRMDMS("Latitude of 2nd point of central line of projection", 6);
  } else if (type == 2) {
    r.slot(15) = -1.0;
    r.PRMSCL("Scale factor at center of projection", 7);
    r.PRMDMS("Longitude of projection's origin", 8);
    r.PRMDMS("Latitude of projection's origin", 9);
    r.PRMDBL("Azimuth at center of projection", 12);
  } else {
    r.error("Illegal projection type.");
    return;
  }
  r.PRMDBL("False easting (meters)", 10);
  r.PRMDBL("False northing (meters)", 11);
}

const Extended kRoutines{&Record<Coblme, &vm::IOBLME, &vm::FOBLME, &vm::ROBLME>::make};
}  // namespace

extern const gctp::ProjectionInfo kObliqueMercator{
    .code = 22,
    .keyword = "OLD___OBLIQUE_MERCA",
    .title = "Hotine oblique Mercator",
    .slots = gctp::slot_bits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15}),
    .prompts = &prompts_oblique_mercator,
    .extended = &kRoutines};
}  // namespace egctp
