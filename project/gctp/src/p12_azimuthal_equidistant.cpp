// Azimuthal equidistant on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the azimuthal equidistant chapter (sphere).
#include <cmath>

#include "azimuthal.hpp"

namespace gctp {
namespace {

struct AzimuthalEquidistant {
  static constexpr int kCode = 12;
  static bool scale(double g, double& k) {
    if (std::fabs(std::fabs(g) - 1.0) <= kEps) {
      if (g < 0.0) return false;  // the antipode of the centre
      k = 1.0;
      return true;
    }
    const double z = std::acos(g);
    k = z / std::sin(z);
    return true;
  }
  static double distance(double rho, double r) { return std::fmin(rho, kPi * r) / r; }
};

int make(const Setup& s, std::unique_ptr<Core>& out) { return make_azimuthal<AzimuthalEquidistant>(s, out, false); }

}  // namespace

extern const ProjectionInfo kAzimuthalEquidistant{.code = 12,
                                                  .keyword = "AZIMUTHAL",
                                                  .title = "Azimuthal equidistant",
                                                  .slots = slot_bits({1, 5, 6, 7, 8}),
                                                  .make = &make,
                                                  .period_forward = true,
                                                  .period_inverse = true,
                                                  .prompts = &prompts::azimuthal,
                                                  .forward = &vm::PF12Z0,
                                                  .inverse = &vm::PI12Z0};

}  // namespace gctp

void vm::PF12Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(12, "PF12Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI12Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(12, "PI12Z0", sw, zone, parm, xy, lonlat, status);
}
