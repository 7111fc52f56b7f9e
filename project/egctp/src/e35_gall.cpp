// Gall stereographic cylindrical on the sphere.
// Formulas: An Album of Map Projections (1989), the Gall projection.
#include "extended.hpp"

namespace egctp {
namespace {}  // namespace
}  // namespace egctp

namespace vm {

int IGALLS(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  return 1;
}

int FGALLS(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro.a;
  x = a * REDANG(lon - rec.lon0) / 1.414213562373095;
  y = 1.7071067811865475 * a * std::tan(lat / 2.0);
  return 1;
}

int RGALLS(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro.a;
  lat = 2.0 * std::atan(y / (1.7071067811865475 * a));
  lon = rec.lon0 + 1.414213562373095 * x / a;
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Centre, &vm::IGALLS, &vm::FGALLS, &vm::RGALLS>::make};
}  // namespace

extern const gctp::ProjectionInfo kGall{.code = 35,
                                        .keyword = "GALL_STEREOGRAPHIC",
                                        .title = "Gall stereographic",
                                        .slots = gctp::slot_bits({1, 2, 3}),
                                        .prompts = &gctp::prompts::extended_world,
                                        .extended = &kRoutines};
}  // namespace egctp
