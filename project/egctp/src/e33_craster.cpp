// Craster parabolic on the sphere.
// Formulas: An Album of Map Projections (1989), the Craster parabolic projection.
#include "extended.hpp"

namespace egctp {
namespace {}  // namespace
}  // namespace egctp

namespace vm {

int ICRAST(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  return 1;
}

int FCRAST(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro.a, dl = REDANG(lon - rec.lon0);
  x = 0.9772049 * a * dl * (2.0 * std::cos(0.666666666666667 * lat) - 1.0);
  y = 3.06998 * a * std::sin(0.333333333333333 * lat);
  return 1;
}

int RCRAST(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro.a;
  lat = ASINCL(y / (3.06998 * a)) / 0.333333333333333;
  lon = rec.lon0 + x / (0.9772049 * a * (2.0 * std::cos(0.666666666666667 * lat) - 1.0));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Centre, &vm::ICRAST, &vm::FCRAST, &vm::RCRAST>::make};
}  // namespace

extern const gctp::ProjectionInfo kCraster{.code = 33,
                                           .keyword = "CRASTER_PARABOLIC",
                                           .title = "Craster parabolic",
                                           .slots = gctp::slot_bits({1, 2, 3}),
                                           .prompts = &gctp::prompts::extended_world,
                                           .extended = &kRoutines};
}  // namespace egctp
