// Eckert VI on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the Eckert IV and VI chapter.
#include "extended.hpp"

namespace egctp {
namespace {
constexpr double kC = 2.5707963, kD = 2.267508;
}  // namespace
}  // namespace egctp

namespace vm {

int IECKE6(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  return 1;
}

int FECKE6(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro.a, dl = REDANG(lon - rec.lon0);
  const double phi = std::fabs(lat) > 1.5707962267948965 ? std::copysign(1.5707962267948965, lat) : lat;
  double theta = phi, tol = 1.0e-6;
  bool done = false;
  for (int step = 1; step <= 26 * 40; ++step) {
    const double d = -(theta + std::sin(theta) - kC * std::sin(phi)) / (1.0 + std::cos(theta));
    if (!std::isfinite(d)) return 0;
    theta += d;
    if (std::fabs(d) <= tol) {
      done = true;
      break;
    }
    if (step % 26 == 0) tol = 2.0 * tol + 1.0e-6;
  }
  if (!done) return 0;
  x = (a / kD) * dl * (1.0 + std::cos(theta));
  y = (2.0 * a / kD) * theta;
  return 1;
}

int RECKE6(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro.a;
  const double theta = y / (2.0 * a / kD);
  double w = (theta + std::sin(theta)) / kC;
  if (std::fabs(w) > 1.0) {
    if (std::fabs(w) - 1.0 > 0.0001) return 0;
    lat = std::copysign(kHalfPi, y);
  } else {
    if (std::fabs(w) > 0.999999) w = std::copysign(0.999999, w);
    lat = std::asin(w);
  }
  lon = rec.lon0 + x / ((a / kD) * (1.0 + std::cos(theta)));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Centre, &vm::IECKE6, &vm::FECKE6, &vm::RECKE6>::make};
}  // namespace

extern const gctp::ProjectionInfo kEckert6{.code = 31,
                                           .keyword = "ECKERT6",
                                           .title = "Eckert VI",
                                           .slots = gctp::slot_bits({1, 2, 3}),
                                           .prompts = &gctp::prompts::extended_world,
                                           .extended = &kRoutines};
}  // namespace egctp
