// Gnomonic on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the gnomonic chapter.
#include <cmath>

#include "azimuthal.hpp"

namespace gctp {
namespace {

struct Gnomonic {
  static constexpr int kCode = 13;
  static bool scale(double g, double& k) {
    if (g <= kEps) return false;  // 90 degrees or more from the centre
    k = 1.0 / g;
    return true;
  }
  static double distance(double rho, double r) { return std::atan(rho / r); }
};

int make(const Setup& s, std::unique_ptr<Core>& out) { return make_azimuthal<Gnomonic>(s, out, false); }

}  // namespace

extern const ProjectionInfo kGnomonic{.code = 13,
                                      .keyword = "GNOMONIC",
                                      .title = "Gnomonic",
                                      .slots = slot_bits({1, 5, 6, 7, 8}),
                                      .make = &make,
                                      .period_forward = true,
                                      .period_inverse = true,
                                      .prompts = &prompts::azimuthal,
                                      .forward = &vm::PF13Z0,
                                      .inverse = &vm::PI13Z0};

}  // namespace gctp

void vm::PF13Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(13, "PF13Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI13Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(13, "PI13Z0", sw, zone, parm, xy, lonlat, status);
}
