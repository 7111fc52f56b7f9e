// Gnomonic on the sphere, oblique.
// Formulas: Map Projections: A Working Manual (1987), the gnomonic chapter.
#include "extended.hpp"

namespace egctp {
namespace {}  // namespace
}  // namespace egctp

namespace vm {

int IGNOMO(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  rec.lat1 = p[3];
  return 1;
}

int FGNOMO(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro.a, dl = lon - rec.lon0;
  double cosc = std::sin(rec.lat1) * std::sin(lat) + std::cos(rec.lat1) * std::cos(lat) * std::cos(dl);
  if (cosc > 1.0) {
    if (cosc - 1.0 >= 1.0e-6) return 0;
    cosc = 1.0;
  }
  if (cosc < -1.0) {
    if (-1.0 - cosc >= 1.0e-6) return 0;
    cosc = -1.0;
  }
  if (cosc <= 0.0) return 0;
  const double k = a / cosc;
  x = k * std::cos(lat) * std::sin(dl);
  y = k * (std::cos(rec.lat1) * std::sin(lat) - std::sin(rec.lat1) * std::cos(lat) * std::cos(dl));
  return 1;
}

int RGNOMO(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro.a;
  if (x * x + y * y < 10.0) {
    lon = rec.lon0;
    lat = rec.lat1;
    return 1;
  }
  const double rho = std::sqrt(x * x + y * y), c = std::atan(rho / a);
  double s = std::cos(c) * std::sin(rec.lat1) + y * std::sin(c) * std::cos(rec.lat1) / rho;
  if (std::fabs(s) > 0.9999999) s = std::copysign(0.9999999, s);
  lat = std::asin(s);
  lon = rec.lon0 +
        std::atan2(x * std::sin(c), rho * std::cos(rec.lat1) * std::cos(c) - y * std::sin(rec.lat1) * std::sin(c));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&Record<Centre, &vm::IGNOMO, &vm::FGNOMO, &vm::RGNOMO>::make};
}  // namespace

extern const gctp::ProjectionInfo kGnomonic{.code = 27,
                                            .keyword = "",
                                            .title = "Gnomonic",
                                            .slots = gctp::slot_bits({1, 2, 3, 4}),
                                            .prompts = &gctp::prompts::none,
                                            .extended = &kRoutines};
}  // namespace egctp
