// Stereographic on the sphere.
// Formulas: Map Projections: A Working Manual (1987), the stereographic projection's chapter (sphere).
#include <cmath>

#include "azimuthal.hpp"

namespace gctp {
namespace {

struct Stereographic {
  static constexpr int kCode = 10;
  static bool scale(double g, double& k) {
    if (std::fabs(1.0 + g) <= kEps) return false;  // the antipode of the centre
    k = 2.0 / (1.0 + g);
    return true;
  }
  static double distance(double rho, double r) { return 2.0 * std::atan(rho / (2.0 * r)); }
};

int make(const Setup& s, std::unique_ptr<Core>& out) { return make_azimuthal<Stereographic>(s, out, true); }

}  // namespace

// Codes 10 and 32 are asked for together: the projection type chooses the
// code, 1 this one on the sphere, 2 the extended one with its views.
void prompts::stereographic(Prompts& r) {
  int type = 0;
  const int derived = r.sys == 10 ? 1 : 2;
  if (!r.choice_int("Projection type < 1 | 2 >", derived, type)) return;
  if (type == 1) {
    r.sys = 10;
    r.radius("radius of the sphere of reference", 1);
    r.PRMDMS("longitude of center of projection", 5);
    r.PRMDMS("latitude of center of projection", 6);
    r.fe();
    r.fn();
    r.meridian(5);
  } else if (type == 2) {
    r.sys = 32;
    r.PRMDMS("Longitude of central meridian", 3);
    r.PRMDMS("Latitude of projection's center", 4);
    int view = 0;
    const int d5 = derive(r.slot(5), {{1.0, 3114}, {0.0, 3116}, {-1.0, 3115}});
    const char* dt = d5 == 3114 ? "NORTHPOLE" : d5 == 3116 ? "EQUATORIAL" : "SOUTHPOLE";
    if (!r.choice_word("View <EQUATORIAL | NORTHPOLE | SOUTHPOLE>", dt, d5, view)) {
      if (!r.failed()) r.error("Bad projection type.");
      return;
    }
    if (view == 3114) r.slot(5) = 1.0;
    if (view == 3116) r.slot(5) = 0.0;
    if (view == 3115) r.slot(5) = -1.0;
    if (view == 3116) {
      r.slot(6) = r.slot(4);
      if (r.mode == 1) r.slot(7) = 1.0;
      r.PRMSCL("Scale factor", 7);
    } else {
      r.PRMDMS("Latitude of standard parallel", 6);
      r.slot(7) = 1.0;
    }
    r.meridian(3);
  } else {
    r.error("Bad projection type.");
  }
}

extern const ProjectionInfo kStereographic{.code = 10,
                                           .keyword = "STEREOGRAPHIC",
                                           .title = "Stereographic",
                                           .slots = slot_bits({1, 5, 6, 7, 8}),
                                           .make = &make,
                                           .period_forward = false,
                                           .period_inverse = false,
                                           .prompts = &prompts::stereographic,
                                           .forward = &vm::PF10Z0,
                                           .inverse = &vm::PI10Z0};

}  // namespace gctp

void vm::PF10Z0(int& sw, int& zone, gctp::Parms parm, gctp::OutPair xy, gctp::InPair lonlat, int& status) {
  gctp::run_forward(10, "PF10Z0", sw, zone, parm, xy, lonlat, status);
}
void vm::PI10Z0(int& sw, int& zone, gctp::Parms parm, gctp::InPair xy, gctp::OutPair lonlat, int& status) {
  gctp::run_inverse(10, "PI10Z0", sw, zone, parm, xy, lonlat, status);
}
