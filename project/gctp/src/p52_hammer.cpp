// Hammer equal-area world map on the sphere.
// Formulas: An Album of Map Projections (1989), the Hammer projection.
#include <algorithm>

#include "further_scheme.hpp"

namespace gctp {
namespace {

double once_into_turn(double dl) {
  if (dl > kPi) return dl - 2.0 * kPi;
  if (dl < -kPi) return dl + 2.0 * kPi;
  return dl;
}

}  // namespace
}  // namespace gctp

void vm::PRJHA(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  const double r = parm[0], lon0 = parm[4];
  if (!(std::isfinite(r) && r > 0.0)) {
    status = further::improper("PRJHA", 52);
    return;
  }
  if (flag == 0) {
    const double dl = once_into_turn(in[0] - lon0), phi = in[1];
    const double d = std::sqrt(2.0 / (1.0 + std::cos(phi) * std::cos(dl / 2.0)));
    status = further::put(out, 2.0 * r * d * std::cos(phi) * std::sin(dl / 2.0), r * d * std::sin(phi));
    return;
  }
  const double x = in[0], y = in[1];
  const double rho = std::sqrt((x / 2.0) * (x / 2.0) + y * y);
  if (rho * 2.220446049250313e-16 >= rho) {
    status = further::put(out, lon0, 0.0);
    return;
  }
  const double z = 2.0 * std::asin(std::clamp(rho / (2.0 * r), -1.0, 1.0));
  const double lon = once_into_turn(lon0 + 2.0 * std::atan2((x / 2.0) * std::sin(z), rho * std::cos(z)));
  status = further::put(out, lon, std::asin(std::clamp(std::sin(z) * y / rho, -1.0, 1.0)));
}

namespace gctp {
namespace {

void prompts_hammer(Prompts& r) {
  r.PRMDMS("Longitude of Central Meridian (D M S)", 5);
  r.meridian_mode1(5, true);
}

}  // namespace

extern const ProjectionInfo kHammerAitoff{.code = 52,
                                .keyword = "HAMMER-AITOFF",
                                .title = "Hammer",
                                .slots = slot_bits({1, 5}),
                                .prompts = &prompts_hammer,
                                .further = &vm::PRJHA};

}  // namespace gctp
