// Orthographic on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the orthographic chapter.
#include <cmath>

#include "azimuthal.hpp"

namespace gctp {
namespace {

struct Orthographic {
  static constexpr int kCode = 14;
  static bool scale(double g, double& k) {
    if (g < -kEps) return false;  // the far side
    k = 1.0;
    return true;
  }
  // Beyond the disc the point maps to 90 degrees from the centre.
  static double distance(double rho, double r) { return vm::ASNCZ0(rho / r); }
};

int make(const Setup& s, std::unique_ptr<Core>& out) { return make_azimuthal<Orthographic>(s, out, false); }

}  // namespace

extern const ProjectionInfo kOrthographic{.code = 14,
                                          .keyword = "ORTHOGRAPHIC",
                                          .title = "Orthographic",
                                          .slots = slot_bits({1, 5, 6, 7, 8}),
                                          .make = &make,
                                          .period_forward = true,
                                          .period_inverse = true,
                                          .prompts = &prompts::azimuthal,
                                          .forward = &vm::PF14Z0,
                                          .inverse = &vm::PI14Z0};

}  // namespace gctp

void vm::PF14Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(14, "PF14Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI14Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(14, "PI14Z0", sw, zone, parm, xy, lonlat, status);
}
