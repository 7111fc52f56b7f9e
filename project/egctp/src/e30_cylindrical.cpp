// Cylindrical equal-area in the normal, transverse and oblique aspects, on the sphere and the
// ellipsoid. Aspect type (slot 15): 0 normal, 1 oblique through two points, -1 transverse when the
// azimuth in slot 12 is 0, else oblique through the centre in slots 8 and 9 with that azimuth.
// Formulas: Map Projections: A Working Manual (1987), chapter 10.
#include <array>

#include <algorithm>

#include "extended.hpp"

namespace egctp {
namespace {

enum class Aspect { Normal, Oblique, Transverse };

// The series of the central line's length on the authalic sphere, c0 to
// c11, for Clarke 1866 and for the International ellipsoid of 1909.
constexpr std::array<std::array<double, 12>, 2> kSets{{
    {0.9991507126, -0.0008471537, 2.1283e-06, -5.4e-09, -0.000141209, -0.0001411258, 8.39e-08, 6e-10, -4.35e-08,
     -5.79e-08, -1.44e-08, 0},
    {0.9991565046, -0.0008413907, 2.0994e-06, -5.3e-09, -0.0001402483, -0.0001401661, 8.27e-08, 6e-10, -4.29e-08,
     -5.71e-08, -1.42e-08, 0},
}};
constexpr double kClarke1866Es = (6378206.4 * 6378206.4 - 6356583.8 * 6356583.8) / (6378206.4 * 6378206.4);
constexpr double kInternationalEs = (6378388.0 * 6378388.0 - 6356911.94613 * 6356911.94613) / (6378388.0 * 6378388.0);
constexpr int kMaxSteps = 50;

struct Ccylin {
  Aspect aspect = Aspect::Normal;
  bool ellipsoid = false;
  double lon0 = 0, phi0 = 0, cos_s = 1, k0 = 1, ka = 0, a_k = 0, sinp = 0, cosp = 0, tanp = 0, qp = 0;
  // The ellipsoid's oblique system: the pole's authalic latitude and
  // longitude, the series, and for the transverse aspect the along-line
  // value of the origin.
  double lonp = 0, sin_bp = 0, cos_bp = 0, s0 = 1, s2 = 0, s4 = 0, origin = 0;
};

double along(const Ccylin& r, double w) { return r.s0 * w + r.s2 * std::sin(2.0 * w) + r.s4 * std::sin(4.0 * w); }
double along_rate(const Ccylin& r, double w) {
  return r.s0 + 2.0 * r.s2 * std::cos(2.0 * w) + 4.0 * r.s4 * std::cos(4.0 * w);
}

// The oblique system on the authalic sphere: the point's oblique longitude w
// and the sine of its oblique latitude.
void to_oblique(const Ccylin& r, double lon, double lat, double& w, double& sb) {
  const double beta = vm::COMBET(r.qp, lat), dl = lon - r.lonp;
  w = std::atan2(r.cos_bp * std::sin(beta) - r.sin_bp * std::cos(beta) * std::cos(dl), std::sin(dl) * std::cos(beta));
  sb = r.cos_bp * std::cos(beta) * std::cos(dl) + r.sin_bp * std::sin(beta);
}

bool from_oblique(const Ccylin& r, double w, double sb, double& lon, double& lat) {
  if (!(std::fabs(sb) <= 1.0 + 1.0e-12)) return false;
  const double bq = vm::ASINCL(sb), cq = std::cos(bq);
  const double beta = vm::ASINCL(r.sin_bp * sb + r.cos_bp * cq * std::sin(w));
  lon = r.lonp + std::atan2(cq * std::cos(w), r.cos_bp * sb - r.sin_bp * cq * std::sin(w));
  lat = vm::PHIAUT(beta);
  return true;
}

// Solves the series for the oblique longitude of an along-line value.
bool solve_along(const Ccylin& r, double value, double& w) {
  w = value / r.s0;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double d = (along(r, w) - value) / along_rate(r, w);
    w -= d;
    if (std::fabs(d) < 1.0e-10) return true;
  }
  return false;
}

double into_turn(double v) {
  if (v > 2.0 * kPi) v -= 2.0 * kPi;
  if (v > kPi) v -= 2.0 * kPi;
  return v;
}

}  // namespace
}  // namespace egctp

namespace vm {

int ICYLIN(const gctp::Setup& setup, egctp::Ccylin& rec) {
  const gctp::Parms p = setup.parm;
  using namespace egctp;
  Compro& c = compro;
  const double type = p[14];
  if (type != 0.0 && type != 1.0 && type != -1.0) return fail_init("ICYLIN", "Incorrect aspect or type.");
  if (type == 1.0 && c.spheroid == 21) return fail_init("ICYLIN", "Incorrect spheriod code.");
  Ccylin r;
  r.ellipsoid = c.ellipsoid == 1 && c.e > 0.0;
  const double a = c.a;
  r.k0 = p[6];
  if (type == 0.0) {
    r.aspect = Aspect::Normal;
    r.lon0 = p[2];
    const double phis = p[3];
    r.cos_s = std::cos(phis);
    if (r.ellipsoid) {
      r.k0 = std::cos(phis) / std::sqrt(1.0 - c.es * std::sin(phis) * std::sin(phis));
      r.qp = QAUTHL(kHalfPi);
    }
    if (!(std::fabs(r.cos_s) > 1.0e-10)) return fail_init("ICYLIN", "Incorrect aspect or type.");
  } else {
    if (!(std::isfinite(r.k0) && r.k0 > 0.0)) return fail_init("ICYLIN", "Incorrect aspect or type.");
    if (r.ellipsoid) {
      const std::array<double, 12>* set = nullptr;
      if (std::fabs(c.es - kClarke1866Es) < 1.0e-9) set = &kSets[0];
      if (std::fabs(c.es - kInternationalEs) < 1.0e-9) set = &kSets[1];
      if (set == nullptr) return fail_init("ICYLIN", "Spheroid selected cannot be used withthis projection.");
      r.qp = QAUTHL(kHalfPi);
      double lonp = 0, bp = 0;
      if (type == -1.0 && p[11] == 0.0) {
        // The central meridian is the central line; the pole lies on the
        // equator a quarter turn west of it.
        r.aspect = Aspect::Transverse;
        r.lon0 = p[7];
        lonp = p[7] - kHalfPi;
      } else {
        r.aspect = Aspect::Oblique;
        if (type == 1.0) {
          const double lon1 = p[2], b1 = COMBET(r.qp, p[3]), lon2 = p[4], b2 = COMBET(r.qp, p[5]);
          lonp =
              std::atan2(std::cos(b1) * std::sin(b2) * std::cos(lon1) - std::sin(b1) * std::cos(b2) * std::cos(lon2),
                         std::sin(b1) * std::cos(b2) * std::sin(lon2) - std::cos(b1) * std::sin(b2) * std::sin(lon1));
          bp = std::atan(-std::cos(lonp - lon1) / std::tan(b1));
        } else {
          const double bc = COMBET(r.qp, p[8]), alpha = p[11];
          bp = ASINCL(std::cos(bc) * std::sin(alpha));
          lonp = p[7] + std::atan2(-std::cos(alpha), -std::sin(alpha) * std::sin(bc));
        }
      }
      const double php = PHIAUT(bp);
      const auto& k = *set;
      r.s0 = k[0] + k[1] * std::cos(2.0 * php) + k[2] * std::cos(4.0 * php) + k[3] * std::cos(6.0 * php);
      r.s2 = k[4] + k[5] * std::cos(2.0 * php) + k[6] * std::cos(4.0 * php) + k[7] * std::cos(6.0 * php);
      r.s4 = k[8] + k[9] * std::cos(2.0 * php) + k[10] * std::cos(4.0 * php) + k[11] * std::cos(6.0 * php);
      r.lonp = lonp;
      r.sin_bp = std::sin(bp);
      r.cos_bp = std::cos(bp);
      r.ka = r.k0 * a;
      r.a_k = a / r.k0;
      if (r.aspect == Aspect::Transverse) {
        double w = 0, sb = 0;
        to_oblique(r, r.lon0, p[8], w, sb);
        r.origin = along(r, w);
      }
      if (!(std::isfinite(r.lonp) && std::isfinite(bp) && std::isfinite(r.s0) && r.s0 > 0.0))
        return fail_init("ICYLIN", "Incorrect aspect or type.");
      c.k0 = r.k0;
      rec = r;
      return 1;
    }
    if (type == -1.0 && p[11] == 0.0) {
      r.aspect = Aspect::Transverse;
      r.lon0 = p[7];
      r.phi0 = p[8];
    } else {
      r.aspect = Aspect::Oblique;
      double lonp = 0, phip = 0;
      if (type == 1.0) {
        const double lon1 = p[2], phi1 = p[3], lon2 = p[4], phi2 = p[5];
        lonp = std::atan2(
            std::cos(phi1) * std::sin(phi2) * std::cos(lon1) - std::sin(phi1) * std::cos(phi2) * std::cos(lon2),
            std::sin(phi1) * std::cos(phi2) * std::sin(lon2) - std::cos(phi1) * std::sin(phi2) * std::sin(lon1));
        phip = std::atan(-std::cos(lonp - lon1) / std::tan(phi1));
      } else {
        const double lonc = p[7], phic = p[8], alpha = p[11];
        phip = ASINCL(std::cos(phic) * std::sin(alpha));
        lonp = lonc + std::atan2(-std::cos(alpha), -std::sin(alpha) * std::sin(phic));
      }
      r.lon0 = into_turn(lonp + kHalfPi);
      if (phip < 0.0) {
        phip = -phip;
        r.lon0 = into_turn(r.lon0 + kPi);
      }
      r.phi0 = phip;
      r.sinp = std::sin(phip);
      r.cosp = std::cos(phip);
      r.tanp = std::tan(phip);
      if (!(std::isfinite(r.lon0) && std::isfinite(phip))) return fail_init("ICYLIN", "Incorrect aspect or type.");
    }
  }
  r.ka = r.k0 * a;
  r.a_k = a / r.k0;
  if (!(std::isfinite(r.ka) && r.ka > 0.0)) return fail_init("ICYLIN", "Incorrect aspect or type.");
  c.k0 = r.k0;
  rec = r;
  return 1;
}

int FCYLIN(const egctp::Ccylin& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const Ccylin& r = rec;
  const double a = compro.a, dl = REDANG(lon - r.lon0);
  switch (r.aspect) {
    case Aspect::Normal:
      if (r.ellipsoid) {
        x = r.ka * dl;
        y = a * QAUTHL(lat) / (2.0 * r.k0);
      } else {
        x = a * r.cos_s * dl;
        y = a * std::sin(lat) / r.cos_s;
      }
      return 1;
    case Aspect::Oblique:
      if (r.ellipsoid) {
        double w = 0, sb = 0;
        to_oblique(r, lon, lat, w, sb);
        x = r.ka * along(r, w);
        y = sb * r.qp * a / (2.0 * r.k0) / along_rate(r, w);
        return 1;
      }
      x = r.ka * std::atan2(std::tan(lat) * r.cosp + r.sinp * std::sin(dl), std::cos(dl));
      y = r.a_k * (r.sinp * std::sin(lat) - r.cosp * std::cos(lat) * std::sin(dl));
      return 1;
    case Aspect::Transverse:
      if (r.ellipsoid) {
        double w = 0, sb = 0;
        to_oblique(r, lon, lat, w, sb);
        x = -sb * r.qp * a / (2.0 * r.k0) / along_rate(r, w);
        y = r.ka * (along(r, w) - r.origin);
        return 1;
      }
      x = r.a_k * std::cos(lat) * std::sin(dl);
      y = r.ka * (std::atan2(std::tan(lat), std::cos(dl)) - r.phi0);
      return 1;
  }
  return 0;
}

int RCYLIN(const egctp::Ccylin& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const Ccylin& r = rec;
  const double a = compro.a;
  switch (r.aspect) {
    case Aspect::Normal:
      if (r.ellipsoid) {
        lat = PHIAUT(ASINCL(2.0 * r.k0 * y / (a * r.qp)));
        lon = r.lon0 + x / r.ka;
      } else {
        lat = ASINCL(y * r.cos_s / a);
        lon = r.lon0 + x / (a * r.cos_s);
      }
      return 1;
    case Aspect::Oblique: {
      if (r.ellipsoid) {
        double w = 0;
        if (!solve_along(r, x / r.ka, w)) return 0;
        return from_oblique(r, w, y * 2.0 * r.k0 * along_rate(r, w) / (r.qp * a), lon, lat) ? 1 : 0;
      }
      const double s = y * r.k0 / a, rr = std::sqrt(std::max(1.0 - s * s, 0.0)), t = x / r.ka;
      lat = ASINCL(r.cosp * std::sin(t) * rr + r.sinp * s);
      lon = r.lon0 + std::atan2(r.sinp * std::sin(t) * rr - r.cosp * s, std::cos(t) * rr);
      return 1;
    }
    case Aspect::Transverse: {
      if (r.ellipsoid) {
        double w = 0;
        if (!solve_along(r, y / r.ka + r.origin, w)) return 0;
        return from_oblique(r, w, -x * 2.0 * r.k0 * along_rate(r, w) / (r.qp * a), lon, lat) ? 1 : 0;
      }
      const double d = y / r.ka + r.phi0, s = x * r.k0 / a, rr = std::sqrt(std::max(1.0 - s * s, 0.0));
      lat = ASINCL(std::sin(d) * rr);
      lon = r.lon0 + std::atan2(s, std::cos(d) * rr);
      return 1;
    }
  }
  return 0;
}

}  // namespace vm

namespace egctp {
namespace {

void prompts_cylindrical(gctp::Prompts& r) {
  if (r.slot(7) == 0.0) r.slot(7) = 1.0;
  int derived = -1;
  if (r.slot(7) == 1.0 && r.slot(15) == 0.0) derived = 1;
  else if (r.slot(15) == 1.0) derived = 2;
  else if (r.slot(15) == -1.0) derived = 3;
  int type = 0;
  if (!r.choice_int("Projection type < 1 | 2 | 3 >", derived, type)) {
    if (!r.failed()) r.error("Bad projection type.");
    return;
  }
  if (type == 1) {
    r.slot(7) = 1.0;
    r.slot(15) = 0.0;
    r.PRMDMS("Longitude of central meridian", 3);
    r.PRMDMS("Latitude of standard parallel", 4);
    r.meridian(3);
  } else if (type == 2) {
    r.slot(15) = 1.0;
    r.PRMDMS("Longitude of 1st point", 3);
    r.PRMDMS("Latitude of 1st point", 4);
    r.PRMDMS("Longitude of 2nd point", 5);
    r.PRMDMS("Latitude of 2nd point", 6);
    r.PRMSCL("Scale factor", 7);
  } else if (type == 3) {
    r.slot(15) = -1.0;
    r.PRMDMS("Longitude of the center of projection", 8);
    r.PRMDMS("Latitude of the center of projection", 9);
    r.PRMDBL("Azimuth", 12);
    r.PRMSCL("Scale factor", 7);
    r.meridian(8);
  } else {
    r.error("Bad projection type.");
  }
}

const Extended kRoutines{&Record<Ccylin, &vm::ICYLIN, &vm::FCYLIN, &vm::RCYLIN>::make};
}  // namespace

extern const gctp::ProjectionInfo kCylindrical{.code = 30,
                                               .keyword = "CYLINDRICAL",
                                               .title = "Cylindrical equal-area",
                                               .slots = gctp::slot_bits({1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15}),
                                               .prompts = &prompts_cylindrical,
                                               .extended = &kRoutines};
}  // namespace egctp
