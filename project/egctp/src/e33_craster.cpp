// Craster parabolic on the sphere.
#include "extended.hpp"

namespace egctp {
namespace {
double g_lon0 = 0;
}  // namespace
}  // namespace egctp

namespace vm {

int ICRAST(const int&, const int&, gctp::Parms p) {
  egctp::g_lon0 = p[2];
  return 1;
}

int FCRAST(const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro().a, dl = REDANG(lon - g_lon0);
  x = 0.9772049 * a * dl * (2.0 * std::cos(0.666666666666667 * lat) - 1.0);
  y = 3.06998 * a * std::sin(0.333333333333333 * lat);
  return 1;
}

int RCRAST(const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro().a;
  lat = ASINCL(y / (3.06998 * a)) / 0.333333333333333;
  lon = g_lon0 + x / (0.9772049 * a * (2.0 * std::cos(0.666666666666667 * lat) - 1.0));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&vm::ICRAST, &vm::FCRAST, &vm::RCRAST};
}  // namespace

extern const gctp::ProjectionInfo kCraster{.code = 33,
                                     .keyword = "CRASTER_PARABOLIC",
                                     .title = "Craster parabolic",
                                     .slots = gctp::slot_bits({1, 2, 3}),
                                     .prompts = &gctp::prompts::extended_world,
                                     .extended = &kRoutines};
}
