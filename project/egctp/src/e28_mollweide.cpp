// Mollweide on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the Mollweide chapter.
#include "extended.hpp"

namespace egctp {
namespace {
constexpr int kMaxSteps = 100;
}  // namespace
}  // namespace egctp

namespace vm {

int IMOLLW(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  return 1;
}

int FMOLLW(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro.a, dl = REDANG(lon - rec.lon0);
  double t = lat;
  bool done = false;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double d = -(t + std::sin(t) - kPi * std::sin(lat)) / (1.0 + std::cos(t));
    // At a pole the step divides by zero: the pole's angle is the latitude.
    if (!std::isfinite(d)) {
      t = std::copysign(kPi, lat);
      done = true;
      break;
    }
    t += d;
    if (std::fabs(d) <= 1.0e-5) {
      done = true;
      break;
    }
  }
  if (!done) return 0;
  const double theta = t / 2.0;
  x = 0.9003163 * a * dl * std::cos(theta);
  y = 1.414213562373095 * a * std::sin(theta);
  return 1;
}

int RMOLLW(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro.a;
  double s = y / (1.414213562373095 * a);
  if (std::fabs(s) >= 1.0) {
    // Just beyond the map's edge is the pole; farther is no point.
    if (std::fabs(s) - 1.0 > 1.0e-5) return 0;
    lat = std::copysign(kHalfPi, y);
    lon = rec.lon0;
    return 1;
  }
  if (std::fabs(s) > 0.999999 && std::fabs(s) < 1.000001) s = std::copysign(0.999999, s);
  const double theta = std::asin(s);
  double w = (2.0 * theta + std::sin(2.0 * theta)) / kPi;
  if (std::fabs(w) >= 1.0) {
    lat = std::copysign(kHalfPi, y);
    lon = rec.lon0;
    return 1;
  }
  if (std::fabs(w) > 0.999999 && std::fabs(w) < 1.000001) w = std::copysign(0.999999, w);
  lat = std::asin(w);
  lon = rec.lon0 + x / (0.9003163 * a * std::cos(theta));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Centre, &vm::IMOLLW, &vm::FMOLLW, &vm::RMOLLW>::make};
}  // namespace

extern const gctp::ProjectionInfo kMollweide{.code = 28,
                                             .keyword = "MOLLWEIDE",
                                             .title = "Mollweide",
                                             .slots = gctp::slot_bits({1, 2, 3}),
                                             .prompts = &gctp::prompts::extended_world,
                                             .extended = &kRoutines};
}  // namespace egctp
