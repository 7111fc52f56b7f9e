// Lambert azimuthal equal-area on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the Lambert azimuthal equal-area chapter (sphere).
#include <cmath>

#include "azimuthal.hpp"

namespace gctp {
namespace {

struct LambertAzimuthal {
  static constexpr int kCode = 11;
  static bool scale(double g, double& k) {
    if (g == -1.0) return false;  // the antipode of the centre
    k = std::sqrt(2.0 / (1.0 + g));
    return true;
  }
  // Beyond the limiting circle the point maps to the antipode.
  static double distance(double rho, double r) { return 2.0 * vm::ASNCZ0(rho / (2.0 * r)); }
};

int make(const Setup& s, std::unique_ptr<Core>& out) { return make_azimuthal<LambertAzimuthal>(s, out, false); }

}  // namespace

extern const ProjectionInfo kLambertAzimuthal{.code = 11,
                                              .keyword = "LAMBERT_AZIMUTHAL",
                                              .title = "Lambert azimuthal equal-area",
                                              .slots = slot_bits({1, 5, 6, 7, 8}),
                                              .make = &make,
                                              .period_forward = true,
                                              .period_inverse = true,
                                              .prompts = &prompts::azimuthal,
                                              .forward = &vm::PF11Z0,
                                              .inverse = &vm::PI11Z0};

}  // namespace gctp

void vm::PF11Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(11, "PF11Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI11Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(11, "PI11Z0", sw, zone, parm, xy, lonlat, status);
}
