// Eckert IV on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the Eckert IV and VI chapter.
#include "extended.hpp"

namespace egctp {
namespace {
constexpr double kC = 3.5707963;  // 2 + pi/2
}  // namespace
}  // namespace egctp

namespace vm {

int IECKE4(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  return 1;
}

int FECKE4(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro.a;
  const double dl = REDANG(lon - rec.lon0);
  const double phi = std::fabs(lat) > 1.5707962267948965 ? std::copysign(1.5707962267948965, lat) : lat;
  double theta = phi / 2.0, tol = 6.0e-5;
  bool done = false;
  for (int step = 1; step <= 26 * 40; ++step) {
    const double d = -(theta + std::sin(theta) * std::cos(theta) + 2.0 * std::sin(theta) - kC * std::sin(phi)) /
                     (2.0 * std::cos(theta) * (1.0 + std::cos(theta)));
    // The small last step is taken too: leaving it out would cost up to
    // 6e-5 rad of the angle (hundreds of metres).
    theta += d;
    if (std::fabs(d) <= tol) {
      done = true;
      break;
    }
    if (step % 26 == 0) tol += 1.0e-5;
  }
  if (!done) return 0;
  x = 0.4222382 * a * dl * (1.0 + std::cos(theta));
  y = 1.3265004 * a * std::sin(theta);
  return 1;
}

int RECKE4(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro.a;
  const double theta = std::asin(below_one(y / (1.3265004 * a)));
  const double w = below_one(((std::cos(theta) + 2.0) * std::sin(theta) + theta) / kC);
  lat = std::asin(w);
  lon = rec.lon0 + x / (0.4222382 * a * (1.0 + std::cos(theta)));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Centre, &vm::IECKE4, &vm::FECKE4, &vm::RECKE4>::make};
}  // namespace

extern const gctp::ProjectionInfo kEckert4{.code = 26,
                                           .keyword = "ECKERT4",
                                           .title = "Eckert IV",
                                           .slots = gctp::slot_bits({1, 2, 3}),
                                           .prompts = &gctp::prompts::extended_world,
                                           .extended = &kRoutines};
}  // namespace egctp
