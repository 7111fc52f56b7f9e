// Equidistant conic on the ellipsoid, codes 54 and 55 alike, with one or two standard parallels.
// The constants are derived at every call.
// Formulas: Map Projections: A Working Manual (1987), chapter 16.
#include "further_scheme.hpp"

namespace gctp {
namespace {

using further::Ellipse;

// The constants of a call: the figure, the cone's constant n, g and the
// origin's radius.
class Conic final : public Core {
 public:
  Ellipse f;
  double lon0 = 0, x0 = 0, y0 = 0, n = 0, g = 0, rho0 = 0;

  int forward(double lon, double lat, double& x, double& y) const override {
    const double a = f.a, es = f.es;
    const double theta = n * vm::PRJLON(lon - lon0);
    const double rho = a * (g - further::mlf(es, lat));
    x = x0 + rho * std::sin(theta);
    y = y0 + rho0 - rho * std::cos(theta);
    return 0;
  }

  int inverse(double x, double y, double& lon, double& lat) const override {
    const double a = f.a, es = f.es;
    const double dx = x - x0, dy = y - y0;
    const double theta = n >= 0.0 ? std::atan2(dx, rho0 - dy) : std::atan2(-dx, dy - rho0);
    const double rho = SIGN(std::sqrt(dx * dx + (rho0 - dy) * (rho0 - dy)), n);
    const double mu = (g - rho / a) / further::mlf_factor(es);
    const double phi = further::footpoint(es, mu);
    if (!(std::fabs(phi) <= kHalfPi + kEps)) return further::kNoPoint;
    lon = vm::PRJLON(theta / n + lon0);
    lat = phi;
    return 0;
  }
};

int setup(const Setup& s, Conic& c) {
  const Parms p = s.parm;
  c.f = further::semi_minor_rule(p);
  if (!further::usable(c.f)) return further::improper("PRJEQC", 54);
  const double es = c.f.es, a = c.f.a;
  c.lon0 = p[2];
  const double lat0 = p[3], lat1 = p[4], lat2 = p[5];
  c.x0 = p[6];
  c.y0 = p[7];
  const auto m = [es](double phi) { return std::cos(phi) / std::sqrt(1.0 - es * std::sin(phi) * std::sin(phi)); };
  const double ml1 = further::mlf(es, lat1), m1 = m(lat1);
  if (p[14] != 0.0) {
    const double ml2 = further::mlf(es, lat2);
    c.n = (m1 - m(lat2)) / (ml2 - ml1);
  } else {
    c.n = std::sin(lat1);
  }
  // Equal parallels, parallels symmetric about the equator or a single
  // parallel on it make a cylinder, not a cone.
  if (!(std::isfinite(c.n) && std::fabs(c.n) > 1.0e-10 && std::fabs(lat1) <= kHalfPi && std::fabs(lat2) <= kHalfPi))
    return further::improper("PRJEQC", 54);
  c.g = m1 / c.n + ml1;
  c.rho0 = a * (c.g - further::mlf(es, lat0));
  if (!std::isfinite(c.rho0)) return further::improper("PRJEQC", 54);
  return 0;
}

}  // namespace
}  // namespace gctp

void vm::PRJEQC(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  Conic c;
  if ((status = setup(Setup{parm, flag == 0 ? Dir::Forward : Dir::Inverse, "PRJEQC"}, c)) != 0) return;
  status = further::run(c, flag, in, out);
}

namespace gctp {
namespace {

// The prompts' test of the standard parallels: one parallel off the equator
// and short of a pole, or two short of the poles and apart in magnitude.
bool parallels_ok(double p1, double p2, bool two) {
  constexpr double kTiny = 0x1p-52;
  if (!two) return std::fabs(p1) > kTiny && std::fabs(p1) < kHalfPi;
  return std::fabs(p1) < kHalfPi && std::fabs(p2) < kHalfPi && std::fabs(std::fabs(p1) - std::fabs(p2)) > kTiny;
}

void conic_choice(Prompts& r, const char* label, int& n) {
  const int derived = derive(r.slot(15), {{0.0, 1}, {1.0, 2}});
  if (!r.choice_int(label, derived, n)) {
    if (!r.failed()) r.error("Invalid number of standard parallels.", true);
    return;
  }
  if (n == 1) r.slot(15) = 0.0;
  else if (n == 2) r.slot(15) = 1.0;
  else r.error("Invalid number of standard parallels.", true);
}

void prompts_simple_conic(Prompts& r) {
  int n = 0;
  conic_choice(r, "Number of standard parallels < 1 | 2 >", n);
  r.PRMDMS("Longitude of the central meridian (DMS)", 3);
  r.PRMDMS("Latitude  of the origin (DMS)", 4);
  if (n == 1) {
    r.PRMDMS("Latitude  of the standard parallel (DMS)", 5);
  } else {
    r.PRMDMS("Latitude  of the 1st standard parallel (DMS)", 5);
    r.PRMDMS("Latitude  of the 2nd standard parallel (DMS)", 6);
  }
  if (!r.failed() && !parallels_ok(r.slot(5), r.slot(6), n == 2)) r.error("Invalid standard parallel(s).", true);
  r.meridian(3);
}

void prompts_equidistant_conic(Prompts& r) {
  int n = 0;
  conic_choice(r, "Number of standard parallels < 1 | 2 >", n);
  if (n == 1) {
    r.PRMDMS("Latitude  of the standard parallel (DMS)", 5);
  } else {
    r.PRMDMS("Latitude  of the 1st standard parallel (DMS)", 5);
    r.PRMDMS("Latitude  of the 2nd standard parallel (DMS)", 6);
  }
  if (!r.failed() && r.mode == 1 && !parallels_ok(r.slot(5), r.slot(6), n == 2))
    r.error("Invalid standard parallel(s).", true);
  r.PRMDMS("Longitude of the central meridian (DMS)", 3);
  r.PRMDMS("Latitude  of the origin (DMS)", 4);
  r.PRMDBL("False easting  (meters)", 7);
  r.PRMDBL("False northing (meters)", 8);
  r.meridian(3);
}

}  // namespace

extern const ProjectionInfo kFurtherSimpleConic{.code = 54,
                                                .keyword = "SIMPLE_CONIC",
                                                .title = "Equidistant conic, one or two standard parallels",
                                                .slots = slot_bits({1, 2, 3, 4, 5, 6, 7, 8, 15}),
                                                .prompts = &prompts_simple_conic,
                                                .further = &vm::PRJEQC};
extern const ProjectionInfo kFurtherEquidistantConic{.code = 55,
                                                     .keyword = "EQUIDISTANT_CONIC",
                                                     .title = "Equidistant conic, one or two standard parallels",
                                                     .slots = slot_bits({1, 2, 3, 4, 5, 6, 7, 8, 15}),
                                                     .prompts = &prompts_equidistant_conic,
                                                     .further = &vm::PRJEQC};

}  // namespace gctp
