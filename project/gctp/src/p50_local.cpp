// Coordinates on the tangent plane of a local origin: east and north of the
// earth-centred difference from the origin, the up component dropped.
//
// The origin's earth-centred position is kept between calls and derived
// again whenever the figure or the origin in the parameters changes, so that
// a new definition is never transformed with an earlier origin.
#include <algorithm>
#include <array>

#include "further_scheme.hpp"

namespace gctp {
namespace {

// The origin kept between calls, behind the package's record interface.
struct Origin final : Core {
  std::array<double, 4> key{};  // a, e^2, longitude, latitude
  bool valid = false;
  double x0 = 0, y0 = 0, z0 = 0, sinl = 0, cosl = 0, sinp = 0, cosp = 0;

  int forward(double lon, double lat, double& e, double& n) const override;
  int inverse(double e, double n, double& lon, double& lat) const override;
};

const Origin& origin_of(Parms p) {
  static Origin o;
  const std::array<double, 4> key{p[0], p[1], p[7], p[8]};
  if (!o.valid || o.key != key) {
    Origin fresh;
    fresh.key = key;
    double lon = p[7], lat = p[8];
    vm::GEOCEN(0, lon, lat, fresh.x0, fresh.y0, fresh.z0, p[0], p[1]);
    fresh.sinl = std::sin(lon);
    fresh.cosl = std::cos(lon);
    fresh.sinp = std::sin(lat);
    fresh.cosp = std::cos(lat);
    fresh.valid = true;
    o = fresh;
  }
  return o;
}

}  // namespace
}  // namespace gctp

bool vm::NEAREQ(const double& p, const double& q) {
  return std::fabs(p - q) <= std::max(std::fabs(p), std::fabs(q)) * 1.4901161193847656e-08;
}

void vm::GEOCEN(const int& flag, double& lon, double& lat, double& x, double& y, double& z, const double& a,
                const double& es) {
  if (flag == 0) {
    const double n = a / std::sqrt(1.0 - es * std::sin(lat) * std::sin(lat));
    x = n * std::cos(lat) * std::cos(lon);
    y = n * std::cos(lat) * std::sin(lon);
    z = (1.0 - es) * n * std::sin(lat);
    return;
  }
  const double p = std::sqrt(x * x + y * y);
  lon = NEAREQ(p, 0.0) ? 0.0 : std::atan2(y, x);
  const double theta = std::atan2(a * z, a * std::sqrt(1.0 - es) * p);
  const double st = std::sin(theta), ct = std::cos(theta);
  lat = std::atan2(z + es * a / std::sqrt(1.0 - es) * st * st * st, p - es * a * ct * ct * ct);
}

void vm::PRJLOC(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  const further::Ellipse f = further::eccentricity_rule(parm);
  if (!(further::usable(f) && std::isfinite(parm[7]) && std::fabs(parm[8]) <= kHalfPi)) {
    status = further::improper("PRJLOC", 50);
    return;
  }
  status = further::run(origin_of(parm), flag, in, out);
}

namespace gctp {
namespace {

// The figure is the key's: slot 1 the semi-major axis, slot 2 e^2.
int Origin::forward(double lon, double lat, double& e, double& n) const {
  const Origin& o = *this;
  double x = 0, y = 0, z = 0;
  vm::GEOCEN(0, lon, lat, x, y, z, key[0], key[1]);
  const double dx = x - o.x0, dy = y - o.y0, dz = z - o.z0;
  e = -o.sinl * dx + o.cosl * dy;
  n = -o.sinp * o.cosl * dx - o.sinp * o.sinl * dy + o.cosp * dz;
  return 0;
}

int Origin::inverse(double e, double n, double& lon, double& lat) const {
  const Origin& o = *this;
  double x = o.x0 - e * o.sinl - n * o.sinp * o.cosl;
  double y = o.y0 + e * o.cosl - n * o.sinp * o.sinl;
  double z = o.z0 + n * o.cosp;
  lon = 0;
  lat = 0;
  vm::GEOCEN(1, lon, lat, x, y, z, key[0], key[1]);
  return 0;
}

}  // namespace
}  // namespace gctp

namespace gctp {
namespace {

void prompts_local(Prompts& r) {
  r.PRMDMS("Longitude of the Origin (D M S)", 8);
  r.PRMDMS("Latitude  of the Origin (D M S)", 9);
}

}  // namespace

extern const ProjectionInfo kLocal{.code = 50,
                                   .keyword = "LOCAL",
                                   .title = "Local tangent plane",
                                   .slots = slot_bits({1, 2, 8, 9}),
                                   .prompts = &prompts_local,
                                   .further = &vm::PRJLOC};

}  // namespace gctp
