// Gnomonic on the sphere, oblique.
#include "extended.hpp"

namespace egctp {
namespace {
double g_lon0 = 0, g_lat1 = 0;
}  // namespace
}  // namespace egctp

namespace vm {

int IGNOMO(const int&, const int&, gctp::Parms p) {
  egctp::g_lon0 = p[2];
  egctp::g_lat1 = p[3];
  return 1;
}

int FGNOMO(const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const double a = compro().a, dl = lon - g_lon0;
  double cosc = std::sin(g_lat1) * std::sin(lat) + std::cos(g_lat1) * std::cos(lat) * std::cos(dl);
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
  y = k * (std::cos(g_lat1) * std::sin(lat) - std::sin(g_lat1) * std::cos(lat) * std::cos(dl));
  return 1;
}

int RGNOMO(const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const double a = compro().a;
  if (x * x + y * y < 10.0) {
    lon = g_lon0;
    lat = g_lat1;
    return 1;
  }
  const double rho = std::sqrt(x * x + y * y), c = std::atan(rho / a);
  double s = std::cos(c) * std::sin(g_lat1) + y * std::sin(c) * std::cos(g_lat1) / rho;
  if (std::fabs(s) > 0.9999999) s = std::copysign(0.9999999, s);
  lat = std::asin(s);
  lon = g_lon0 + std::atan2(x * std::sin(c), rho * std::cos(g_lat1) * std::cos(c) - y * std::sin(g_lat1) * std::sin(c));
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {
const Extended kRoutines{&vm::IGNOMO, &vm::FGNOMO, &vm::RGNOMO};
}  // namespace

extern const gctp::ProjectionInfo kGnomonic{.code = 27,
                                     .keyword = "",
                                     .title = "Gnomonic",
                                     .slots = gctp::slot_bits({1, 2, 3, 4}),
                                     .prompts = &gctp::prompts::none,
                                     .extended = &kRoutines};
}
