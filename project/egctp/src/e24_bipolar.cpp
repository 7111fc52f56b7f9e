// Bipolar oblique conic conformal on the sphere, with the fixed poles and constants of its North
// American form.
// Formulas: Map Projections: A Working Manual (1987), chapter 17.
#include "extended.hpp"

namespace egctp {
namespace {
struct Cbipol;
}
}  // namespace egctp

namespace vm {
int FBIPOL(const egctp::Cbipol& rec, const double& lon, const double& phi, double& x, double& y);
}

namespace egctp {
namespace {

constexpr double kN = 0.63056, kF = 1.89725, kT = 1.27247, kRhoC = 1.20709, kZab = 1.8151424, kAzBA = 1.8226183,
                 kAzAB = 0.8165004, kAzC = 0.7997093, kSinB = 0.7071067811865475, kCosB = 0.7071067811865475,
                 kLonB = -0.3489494, kLatA = -0.3490658, kLonAPlus = 1.9198621;
constexpr int kMaxPasses = 100;

struct Cbipol {
  double af = 0, arhoc = 0, sin_a = 0, cos_a = 0;
};

// arccos of w; false when 1 - w^2 < 0. Taken by its quadrant: a point more
// than 90 degrees from its pole has a negative cosine and its angle is above
// 90 degrees, not below 0.
bool acos_w(double w, double& out) {
  const double d = 1.0 - w * w;
  if (d < 0.0) return false;
  out = std::atan2(std::sqrt(d), w);
  return true;
}

// The point at distance z from pole B (pole_b) or A whose map direction is
// theta; false when its latitude is out of reach.
bool point_of(const Cbipol& r, bool pole_b, double z, double theta, double& lon, double& lat) {
  const double az = pole_b ? kAzBA - theta / kN : kAzAB - theta / kN;
  const double sp = pole_b ? kSinB : r.sin_a, cp = pole_b ? kCosB : r.cos_a;
  double s = sp * std::cos(z) + cp * std::sin(z) * std::cos(az);
  if (std::fabs(s) > 0.999999 && std::fabs(s) < 1.000001) s = std::copysign(0.999999, s);
  if (!(std::fabs(s) < 1.0)) return false;
  lat = std::atan(s / std::sqrt(1.0 - s * s));
  if (pole_b) lon = kLonB - std::atan2(std::sin(az), kCosB / std::tan(z) - kSinB * std::cos(az));
  else lon = std::atan2(std::sin(az), r.cos_a / std::tan(z) - r.sin_a * std::cos(az)) - kLonAPlus;
  return true;
}

// Whether the point maps back to (x, y): the inverse iterates to 10 m of
// rho, so the check allows a kilometre.
bool maps_to(const Cbipol& r, double lon, double lat, double x, double y) {
  double fx = 0, fy = 0;
  return vm::FBIPOL(r, lon, lat, fx, fy) == 1 && std::hypot(fx - x, fy - y) <= 1000.0;
}

}  // namespace
}  // namespace egctp

namespace vm {

int IBIPOL(const gctp::Setup&, egctp::Cbipol& rec) {
  using namespace egctp;
  const double a = compro.a;
  rec.af = a * kF;
  rec.arhoc = a * kRhoC;
  rec.sin_a = std::sin(kLatA);
  rec.cos_a = std::cos(kLatA);
  return 1;
}

int FBIPOL(const egctp::Cbipol& rec, const double& lon, const double& phi, double& x, double& y) {
  using namespace egctp;
  const Cbipol& r = rec;
  if (std::fabs(std::cos(phi)) < 1.0e-7) return 0;
  const double czb = std::cos(kLonB - lon) * std::cos(phi) * kCosB + std::sin(phi) * kSinB;
  const double azb = std::atan2(std::sin(kLonB - lon), kCosB * std::tan(phi) - kSinB * std::cos(kLonB - lon));
  const bool from_a = azb > kAzBA;
  double cz = czb, az = azb;
  if (from_a) {
    const double l = lon + kLonAPlus;
    cz = r.cos_a * std::cos(l) * std::cos(phi) + r.sin_a * std::sin(phi);
    az = std::atan2(std::sin(l), r.cos_a * std::tan(phi) - r.sin_a * std::cos(l));
  }
  double z = 0;
  if (!acos_w(cz, z)) return 0;
  const double tz = std::pow(std::tan(z / 2.0), kN);
  const double rho = r.af * tz;
  // A point farther than z_AB from its pole is not between the poles: the
  // second term has no real value there and no correction applies.
  double alpha = 0;
  if (z <= kZab && !acos_w((tz + std::pow(std::tan((kZab - z) / 2.0), kN)) / kT, alpha)) return 0;
  double xp = 0, yp = 0;
  if (!from_a) {
    const double theta = kN * (kAzBA - az);
    const double rp = std::fabs(theta) < alpha ? rho / std::cos(alpha - theta) : rho;
    xp = rp * std::sin(theta);
    yp = rp * std::cos(theta) - r.arhoc;
  } else {
    const double theta = kN * (kAzAB - az);
    const double rp = std::fabs(theta) < alpha ? rho / std::cos(theta + alpha) : rho;
    xp = rp * std::sin(theta);
    yp = r.arhoc - rp * std::cos(theta);
  }
  x = -xp * std::cos(kAzC) - yp * std::sin(kAzC);
  y = xp * std::sin(kAzC) - yp * std::cos(kAzC);
  return 1;
}

int RBIPOL(const egctp::Cbipol& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const Cbipol& r = rec;
  const double xp = -x * std::cos(kAzC) + y * std::sin(kAzC);
  const double yp = -x * std::sin(kAzC) - y * std::cos(kAzC);
  const bool pole_b = xp >= 0.0;
  const double rp = pole_b ? std::hypot(r.arhoc + yp, xp) : std::hypot(r.arhoc - yp, xp);
  const double theta = pole_b ? std::atan2(xp, r.arhoc + yp) : std::atan2(xp, r.arhoc - yp);
  double rho = rp, z = 0;
  bool done = false;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    z = 2.0 * std::atan(std::pow(rho / r.af, 1.0 / kN));
    if (z > kZab) {
      done = true;
      break;
    }
    double w = (std::pow(std::tan(z / 2.0), kN) + std::pow(std::tan((kZab - z) / 2.0), kN)) / kT;
    if (std::fabs(w) > 0.999999 && std::fabs(w) < 1.000001) w = std::copysign(0.999999, w);
    double alpha = 0;
    if (!acos_w(w, alpha)) return 0;
    if (!(std::fabs(theta) < alpha)) {
      done = true;
      break;
    }
    const double next = pole_b ? rp * std::cos(alpha - theta) : rp * std::cos(alpha + theta);
    const double change = std::fabs(next - rho);
    rho = next;
    if (!(change > 10.0)) {
      done = true;
      break;
    }
  }
  if (!done || !std::isfinite(z)) return 0;
  if (point_of(r, pole_b, z, theta, lon, lat) && maps_to(r, lon, lat, x, y)) return 1;
  // Near a pole on the other cone's side the iteration starts beyond z_AB,
  // where no correction applies, and settles on a point that does not map
  // back. The corrected distance is then found by bisection over the arc
  // between the poles, where rho' is continuous in z, and checked the same
  // way.
  const auto stretched = [&](double zz) {
    double a = 0;
    const double t = std::pow(std::tan(zz / 2.0), kN);
    if (!acos_w((t + std::pow(std::tan((kZab - zz) / 2.0), kN)) / kT, a) || !(std::fabs(theta) < a)) return r.af * t;
    return r.af * t / std::cos(pole_b ? a - theta : a + theta);
  };
  double lo = 1e-9, hi = kZab - 1e-9;
  if (!(stretched(lo) <= rp && rp <= stretched(hi))) return 0;
  for (int pass = 0; pass < 100 && hi - lo > 1e-13; ++pass) {
    const double mid = 0.5 * (lo + hi);
    (stretched(mid) < rp ? lo : hi) = mid;
  }
  return point_of(r, pole_b, 0.5 * (lo + hi), theta, lon, lat) && maps_to(r, lon, lat, x, y) ? 1 : 0;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Cbipol, &vm::IBIPOL, &vm::FBIPOL, &vm::RBIPOL>::make};
}  // namespace

extern const gctp::ProjectionInfo kBipolar{.code = 24,
                                           .keyword = "BIPOLAR_OBLIQUE",
                                           .title = "Bipolar oblique conic conformal",
                                           .slots = gctp::slot_bits({1, 2}),
                                           .prompts = &gctp::prompts::none,
                                           .extended = &kRoutines};
}  // namespace egctp
