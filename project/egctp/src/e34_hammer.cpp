// Hammer (Hammer-Aitoff) on the sphere.
// Formulas: An Album of Map Projections (1989), the Hammer projection.
#include <algorithm>

#include "extended.hpp"

namespace egctp {
namespace {}  // namespace
}  // namespace egctp

namespace vm {

int IHAMME(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  return 1;
}

int FHAMME(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro.a, h = REDANG(lon - rec.lon0) / 2.0;
  const double r = a * std::sqrt(2.0 / (1.0 + std::cos(lat) * std::cos(h)));
  x = 2.0 * r * std::cos(lat) * std::sin(h);
  y = r * std::sin(lat);
  return 1;
}

int RHAMME(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro.a;
  const double rho = std::sqrt(x * x / 4.0 + y * y);
  if (rho < 2.220446049250313e-16) {
    lon = rec.lon0;
    lat = 0.0;
    return 1;
  }
  // Beyond the circle of radius 2a there is no point of the sphere.
  if (rho > 2.0 * a) return 0;
  const double c = 2.0 * std::asin(std::min(rho / (2.0 * a), 1.0));
  lat = std::asin(std::clamp(std::sin(c) * y / rho, -1.0, 1.0));
  lon = rec.lon0 + 2.0 * std::atan2(std::sin(c) * x / 2.0, rho * std::cos(c));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Centre, &vm::IHAMME, &vm::FHAMME, &vm::RHAMME>::make};
}  // namespace

extern const gctp::ProjectionInfo kHammer{.code = 34,
                                          .keyword = "OLD___HAMMER-AITOFF",
                                          .title = "Hammer",
                                          .slots = gctp::slot_bits({1, 2, 3}),
                                          .prompts = &gctp::prompts::extended_world,
                                          .extended = &kRoutines};
}  // namespace egctp
