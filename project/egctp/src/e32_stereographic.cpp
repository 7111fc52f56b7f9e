// Stereographic on the ellipsoid, oblique by the conformal sphere and polar.
// Formulas: Map Projections: A Working Manual (1987), the stereographic projection's chapter.
#include <algorithm>

#include "extended.hpp"

namespace egctp {
namespace {

enum class Kind { Oblique, North, South };

struct Cstero {
  Kind kind = Kind::Oblique;
  double lon0 = 0, phi1 = 0, sin_chi1 = 0, cos_chi1 = 0, akm = 0, constant = 0;
};

constexpr int kMaxSteps = 50;

double chi_of(double e, double phi) {
  const double s = std::sin(phi);
  return 2.0 * std::atan(std::sqrt(((1.0 + s) / (1.0 - s)) * std::pow((1.0 - e * s) / (1.0 + e * s), e))) - kHalfPi;
}

double t_of(double e, double phi) {
  const double s = std::sin(phi);
  return std::sqrt(((1.0 - s) / (1.0 + s)) * std::pow((1.0 + e * s) / (1.0 - e * s), e));
}

}  // namespace
}  // namespace egctp

namespace vm {

int ISTERO(const gctp::Setup& setup, egctp::Cstero& rec) {
  const gctp::Parms p = setup.parm;
  using namespace egctp;
  const Compro& c = compro;
  const double e = c.e, es = c.es, a = c.a, k0 = p[6];
  Cstero r;
  r.lon0 = p[2];
  r.phi1 = p[3];
  if (p[4] == 0.0) {
    r.kind = Kind::Oblique;
    const double s1 = std::sin(r.phi1);
    const double m1 = std::cos(r.phi1) / std::sqrt(1.0 - es * s1 * s1);
    const double chi1 = chi_of(e, r.phi1);
    r.sin_chi1 = std::sin(chi1);
    r.cos_chi1 = std::cos(chi1);
    r.akm = 2.0 * a * k0 * m1;
  } else {
    r.kind = p[4] > 0.0 ? Kind::North : Kind::South;
    double phic = p[5];
    if (r.kind == Kind::South) {
      phic = -phic;
      r.lon0 = -r.lon0;
      r.phi1 = -r.phi1;
    }
    if (r.phi1 != phic) {
      const double sc = std::sin(phic);
      const double mc = std::cos(phic) / std::sqrt(1.0 - es * sc * sc);
      r.constant = a * mc / t_of(e, phic);
    } else {
      r.constant = 2.0 * a * k0 / std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
    }
  }
  if (!(std::isfinite(r.akm) && std::isfinite(r.constant) &&
        (r.kind == Kind::Oblique ? r.akm > 0.0 : r.constant > 0.0)))
    return fail_init("ISTERO", "Improper parameter.");
  rec = r;
  return 1;
}

int FSTERO(const egctp::Cstero& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const Cstero& r = rec;
  const double e = compro.e;
  if (r.kind == Kind::Oblique) {
    const double dl = lon - r.lon0;
    const double chi = chi_of(e, lat);
    const double big_a =
        r.akm / (r.cos_chi1 * (1.0 + r.sin_chi1 * std::sin(chi) + r.cos_chi1 * std::cos(chi) * std::cos(dl)));
    x = big_a * std::cos(chi) * std::sin(dl);
    y = big_a * (r.cos_chi1 * std::sin(chi) - r.sin_chi1 * std::cos(chi) * std::cos(dl));
    return 1;
  }
  const bool south = r.kind == Kind::South;
  const double l = south ? -lon : lon, phi = south ? -lat : lat;
  const double dl = l - r.lon0;
  const double rho = r.constant * t_of(e, phi);
  x = rho * std::sin(dl);
  y = -rho * std::cos(dl);
  if (south) {
    x = -x;
    y = -y;
  }
  return 1;
}

int RSTERO(const egctp::Cstero& rec, const double& xin, const double& yin, double& lon, double& lat) {
  using namespace egctp;
  const Cstero& r = rec;
  const double e = compro.e;
  const bool south = r.kind == Kind::South;
  const double x = south ? -xin : xin, y = south ? -yin : yin;
  const double rho = std::sqrt(x * x + y * y);
  if (rho < 0.01) {
    lon = south ? -r.lon0 : r.lon0;
    lat = south ? -r.phi1 : r.phi1;
    if (r.kind != Kind::Oblique) lat = south ? -kHalfPi : kHalfPi;
    return 1;
  }
  if (r.kind == Kind::Oblique) {
    const double ce = 2.0 * std::atan(rho * r.cos_chi1 / r.akm);
    const double chi =
        std::asin(std::clamp(std::cos(ce) * r.sin_chi1 + yin * std::sin(ce) * r.cos_chi1 / rho, -1.0, 1.0));
    double phi = chi;
    bool done = false;
    for (int step = 0; step < kMaxSteps; ++step) {
      const double s = std::sin(phi);
      const double next =
          2.0 * std::atan(std::pow((1.0 + e * s) / (1.0 - e * s), e / 2.0) * std::tan(kPi / 4.0 + chi / 2.0)) - kHalfPi;
      const double change = std::fabs(next - phi);
      phi = next;
      if (change < 1.0e-9) {
        done = true;
        break;
      }
    }
    if (!done) return 0;
    lat = phi;
    lon = r.lon0 + std::atan2(xin * std::sin(ce), rho * r.cos_chi1 * std::cos(ce) - yin * r.sin_chi1 * std::sin(ce));
    return 1;
  }
  const double t = rho / r.constant;
  double phi = kHalfPi - 2.0 * std::atan(t);
  bool done = false;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double s = std::sin(phi);
    const double next = kHalfPi - 2.0 * std::atan(t * std::pow((1.0 - e * s) / (1.0 + e * s), e / 2.0));
    const double change = std::fabs(next - phi);
    phi = next;
    if (change < 1.0e-9) {
      done = true;
      break;
    }
  }
  if (!done) return 0;
  double l = r.lon0 + std::atan2(x, -y);
  l = REDANG(l);
  lon = south ? -l : l;
  lat = south ? -phi : phi;
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Cstero, &vm::ISTERO, &vm::FSTERO, &vm::RSTERO>::make};
}  // namespace

extern const gctp::ProjectionInfo kStereographic{.code = 32,
                                                 .keyword = "STEREOGRAPHIC",
                                                 .title = "Stereographic",
                                                 .slots = gctp::slot_bits({1, 2, 3, 4, 5, 6, 7}),
                                                 .prompts = &gctp::prompts::stereographic,
                                                 .extended = &kRoutines};
}  // namespace egctp
