// The fixed conic of Alaska: cone constant, radii and origin are constants of
// the projection, rho counted in units of 2500 km, longitudes from 150 W.
#include "further_scheme.hpp"

namespace gctp {
namespace {

constexpr double kDegRad = 0.017453292519943295, kRadDeg = 57.29577951308232;
constexpr double kUnit = 2500000.0, kN = 0.8625111, kR0 = 4.1320402, kR1 = 2.5449221084930462, kR2 = 0.0064816,
                 kY0 = 1.561664;

}  // namespace
}  // namespace gctp

void vm::PRJAKE(int&, const int& flag, gctp::Parms, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  if (!further::finite(in[0], in[1])) {
    status = further::kNoPoint;
    return;
  }
  if (flag == 0) {
    const double l = LONRZ0((in[0] * kRadDeg + 150.0) * kDegRad);
    const double theta = kN * l, phi = in[1];
    const double rho = kR0 - kR1 * phi + kR2 * std::sin(2.0 * phi);
    status = further::put(out, kUnit * rho * std::sin(theta), kUnit * (kY0 - rho * std::cos(theta)));
    return;
  }
  const double x = in[0] / kUnit, y = in[1] / kUnit;
  const double rho = std::sqrt(x * x + (kY0 - y) * (kY0 - y));
  const double lon = std::atan2(x, kY0 - y) * kRadDeg / kN - 150.0;
  double lat = 60.0;
  bool converged = false;
  for (int pass = 0; pass < 50 && std::isfinite(lat); ++pass) {
    const double next = (kR0 + kR2 * std::sin(lat * 0.03490658503988659) - rho) / 0.04441727;
    if (std::fabs(lat - next) < 3.9968028886505635e-14) {
      converged = true;
      break;
    }
    lat = next;
  }
  if (!converged) {
    status = further::unconverged_status(48);
    return;
  }
  status = further::put(out, LONRZ0(lon * kDegRad), lat * kDegRad);
}

namespace gctp {
namespace {

void prompts_alaska_conic(Prompts& r) {
  if (r.mode == 1) r.central_meridian(-2.6179938779914944);
}

}  // namespace

extern const ProjectionInfo kAlaskaConic{.code = 48,
                                         .keyword = "ALASKA_E",
                                         .title = "Fixed conic of Alaska",
                                         .slots = 0,
                                         .prompts = &prompts_alaska_conic,
                                         .keeps_rest = true,
                                         .further = &vm::PRJAKE};

}  // namespace gctp
