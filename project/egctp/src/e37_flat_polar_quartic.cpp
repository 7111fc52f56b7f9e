// McBryde-Thomas flat-polar quartic on the sphere.
// Formulas: An Album of Map Projections (1989), the McBryde-Thomas flat-polar quartic projection.
#include "extended.hpp"

namespace egctp {
namespace {
constexpr double kC = 1.7071067, kXd = 3.2004124, kYf = 1.8747583;
}  // namespace
}  // namespace egctp

namespace vm {

int IFPQUA(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  return 1;
}

int FFPQUA(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro.a, dl = REDANG(lon - rec.lon0);
  double theta = lat;
  bool done = false;
  for (int step = 0; step < 100; ++step) {
    const double d = (kC * std::sin(lat) - std::sin(theta / 2.0) - std::sin(theta)) /
                     (std::cos(theta / 2.0) / 2.0 + std::cos(theta));
    if (!std::isfinite(d)) return 0;
    // The small last step is taken too, for the full accuracy of the angle.
    theta += d;
    if (std::fabs(d) <= 1.0e-6) {
      done = true;
      break;
    }
  }
  if (!done) return 0;
  x = (a / kXd) * dl * (1.0 + 2.0 * std::cos(theta) / std::cos(theta / 2.0));
  y = kYf * a * std::sin(theta / 2.0);
  return 1;
}

int RFPQUA(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro.a;
  const double half = ASINCL(y / (kYf * a)), theta = 2.0 * half;
  lat = ASINCL((std::sin(theta) + std::sin(half)) / kC);
  lon = rec.lon0 + x / ((a / kXd) * (1.0 + 2.0 * std::cos(theta) / std::cos(half)));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Centre, &vm::IFPQUA, &vm::FFPQUA, &vm::RFPQUA>::make};
}  // namespace

extern const gctp::ProjectionInfo kFlatPolarQuartic{.code = 37,
                                                    .keyword = "FLAT_POLAR_QUARTIC",
                                                    .title = "McBryde-Thomas flat-polar quartic",
                                                    .slots = gctp::slot_bits({1, 2, 3}),
                                                    .prompts = &gctp::prompts::extended_world,
                                                    .extended = &kRoutines};
}  // namespace egctp
