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

namespace gctp {
namespace {

// The constants of a call: the sphere's radius and the central meridian.
class Hammer final : public Core {
 public:
  double r = 0, lon0 = 0;

  int forward(double lon, double phi, double& x, double& y) const override {
    const double dl = once_into_turn(lon - lon0);
    const double d = std::sqrt(2.0 / (1.0 + std::cos(phi) * std::cos(dl / 2.0)));
    x = 2.0 * r * d * std::cos(phi) * std::sin(dl / 2.0);
    y = r * d * std::sin(phi);
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double rho = std::sqrt((x / 2.0) * (x / 2.0) + y * y);
    if (rho * 2.220446049250313e-16 >= rho) {
      lon = lon0;
      lat = 0.0;
      return 0;
    }
    const double z = 2.0 * std::asin(std::clamp(rho / (2.0 * r), -1.0, 1.0));
    lon = once_into_turn(lon0 + 2.0 * std::atan2((x / 2.0) * std::sin(z), rho * std::cos(z)));
    lat = std::asin(std::clamp(std::sin(z) * y / rho, -1.0, 1.0));
    return 0;
  }
};

int setup(const Setup& s, Hammer& h) {
  h.r = s.slot(1);
  h.lon0 = s.slot(5);
  if (!(std::isfinite(h.r) && h.r > 0.0)) return further::improper(s.routine, 52);
  return 0;
}

}  // namespace
}  // namespace gctp

void vm::PRJHA(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  Hammer h;
  if ((status = setup(Setup{parm, flag == 0 ? Dir::Forward : Dir::Inverse, "PRJHA"}, h)) != 0) return;
  status = further::run(h, flag, in, out);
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
