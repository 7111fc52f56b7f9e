// Simple (equidistant) conic on the sphere with one or two standard parallels, for one hemisphere.
// Formulas: Map Projections: A Working Manual (1987), chapter 16 (the equidistant, or simple, conic).
#include "extended.hpp"

namespace egctp {
namespace {
struct Csconi {
  double lon0 = 0, phi1 = 0, n = 0, g = 0, cot1 = 0;
  bool south = false, one = false;
};
}  // namespace
}  // namespace egctp

namespace vm {

int ISCONI(const gctp::Setup& setup, egctp::Csconi& rec) {
  const gctp::Parms p = setup.parm;
  using namespace egctp;
  Csconi r;
  r.lon0 = p[2];
  r.south = !(p[3] > 0.0);
  r.one = p[14] > 0.0;
  r.phi1 = std::fabs(p[3]);
  if (r.one) {
    r.n = std::sin(r.phi1);
    if (std::fabs(std::cos(r.phi1)) > 1000000.0 * std::fabs(std::sin(r.phi1)))
      return fail_init("ISCONI", "A standard parallel is on the equator.");
    r.cot1 = std::cos(r.phi1) / std::sin(r.phi1);
  } else {
    const double phi2 = std::fabs(p[5]);
    r.g = (phi2 - r.phi1) / (1.0 - std::cos(phi2) / std::cos(r.phi1));
    r.n = std::cos(r.phi1) / r.g;
    // Equal parallels, or both on the equator, make no cone.
    if (!(std::isfinite(r.g) && std::isfinite(r.n) && std::fabs(r.n) > 1.0e-10))
      return fail_init("ISCONI", "A standard parallel is on the equator.");
  }
  rec = r;
  return 1;
}

int FSCONI(const egctp::Csconi& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const Csconi& r = rec;
  const double a = compro.a;
  if ((!r.south && lat < 0.0) || (r.south && lat > 0.0)) return 0;
  const double phi = std::fabs(lat), theta = r.n * (lon - r.lon0);
  if (r.one) {
    const double rr = r.cot1 - (phi - r.phi1);
    x = a * rr * std::sin(theta);
    y = a * (r.cot1 - rr * std::cos(theta));
  } else {
    const double rr = r.g - phi + r.phi1;
    x = a * rr * std::sin(theta);
    y = a * (r.g - rr * std::cos(theta));
  }
  if (r.south) y = -y;
  return 1;
}

int RSCONI(const egctp::Csconi& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const Csconi& r = rec;
  const double a = compro.a;
  const double yp = r.south ? -y : y;
  const double k = r.one ? r.cot1 : r.g;
  lat = k + r.phi1 - std::sqrt(x * x + (a * k - yp) * (a * k - yp)) / a;
  lon = r.lon0 + std::atan2(x, a * k - yp) / r.n;
  if (r.south) lat = -lat;
  if (!(std::fabs(lat) <= kHalfPi + 1.0e-10)) return 0;
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {

void prompts_simple_conic(gctp::Prompts& r) {
  if (r.slot(15) == 0.0) r.slot(15) = 1.0;
  int n = 0;
  if (!r.choice_int("Number of standard parallels < 1 | 2 >", gctp::derive(r.slot(15), {{1.0, 1}, {-1.0, 2}}), n)) {
    if (!r.failed()) r.error("Illegal number of parallels.");
    return;
  }
  if (n == 1) {
    r.slot(15) = 1.0;
    r.PRMDMS("Longitude of projection center", 3);
    r.PRMDMS("Latitude of standard parallel", 4);
  } else if (n == 2) {
    r.slot(15) = -1.0;
    r.PRMDMS("Longitude of projection center", 3);
    r.PRMDMS("Latitude of 1st standard parallel", 4);
    r.PRMDMS("Latitude of 2nd standard parallel", 6);
  } else {
    r.error("Illegal number of parallels.");
    return;
  }
  r.meridian(3);
}

const Extended kRoutines{&Record<Csconi, &vm::ISCONI, &vm::FSCONI, &vm::RSCONI>::make};
}  // namespace

extern const gctp::ProjectionInfo kSimpleConic{.code = 36,
                                               .keyword = "OLD___SIMPLE_CONIC",
                                               .title = "Simple conic",
                                               .slots = gctp::slot_bits({1, 2, 3, 4, 6, 15}),
                                               .prompts = &prompts_simple_conic,
                                               .extended = &kRoutines};
}  // namespace egctp
