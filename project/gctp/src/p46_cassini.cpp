// Cassini-Soldner on the sphere and the ellipsoid.
// Formulas: Map Projections: A Working Manual (1987), chapter 13.
#include <algorithm>
#include <array>

#include "further_scheme.hpp"

namespace gctp {
namespace {

constexpr double kNearPole = 1.5707963110869332;  // pi/2 less 1e-8 of itself

struct Arc {
  double a, n;
  double operator()(double phi) const {
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
    return a * ((1.0 - n + 1.25 * (n2 - n3) + 1.265625 * (n4 - n5)) * phi -
                1.5 * (n - n2 + 0.875 * (n3 - n4) + 0.859375 * n5) * std::sin(2.0 * phi) +
                0.9375 * (n2 - n3 + 0.75 * (n4 - n5)) * std::sin(4.0 * phi) -
                0.7291666666666666 * (n3 - n4 + 0.6875 * n5) * std::sin(6.0 * phi) +
                0.615234375 * (n4 - n5) * std::sin(8.0 * phi));
  }
  double foot(double mu) const {
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    return mu + (1.5 * n - 0.84375 * n3) * std::sin(2.0 * mu) + (1.3125 * n2 - 1.71875 * n4) * std::sin(4.0 * mu) +
           1.5729166666666667 * n3 * std::sin(6.0 * mu) + 2.142578125 * n4 * std::sin(8.0 * mu);
  }
};

}  // namespace
}  // namespace gctp

void vm::CASCOR(const int& mode, std::span<const double, 2> figure, std::span<const double, 15> local, gctp::InPair in,
                gctp::OutPair out, int& status) {
  using namespace gctp;
  status = 0;
  if (mode != 1 && mode != 2) return;
  const double a = figure[0], es = figure[1];
  const double fe = local[0], fn = local[1], lon0 = local[2], lat0 = local[5];
  const double r = std::sqrt(1.0 - es);
  const Arc arc{a, (1.0 - r) / (1.0 + r)};
  const auto big_n = [&](double phi) { return a / std::sqrt(1.0 - es * std::sin(phi) * std::sin(phi)); };
  double x = 0, y = 0;
  if (mode == 1) {
    double phi = in[1];
    if (std::fabs(std::cos(phi)) < 1.0e-8) phi = SIGN(kNearPole, phi);
    const double dl = PRJLON(in[0] - lon0);
    if (es == 0.0) {
      const double b = std::cos(phi) * std::sin(dl);
      x = std::fabs((1.0 + b) * (1.0 - b)) < 1.0e-8 ? a * SIGN(kNearPole, b) : a * std::asin(b);
      y = a * (std::atan2(std::tan(phi), std::cos(dl)) - lat0);
    } else {
      const double t = std::tan(phi) * std::tan(phi);
      const double q = es / (1.0 - es) * std::cos(phi) * std::cos(phi);
      const double aa = dl * std::cos(phi);
      const double n = big_n(phi);
      const double a2 = aa * aa, a3 = a2 * aa, a4 = a3 * aa, a5 = a4 * aa;
      x = n * (aa - t * a3 / 6.0 - (8.0 - t + 8.0 * q) * t * a5 / 120.0);
      y = arc(phi) - arc(lat0) + n * std::tan(phi) * (a2 / 2.0 + (5.0 - t + 6.0 * q) * a4 / 24.0);
    }
    status = further::put(out, x + fe, y + fn);
    return;
  }
  const double dx = in[0] - fe, dy = in[1] - fn;
  double lon = 0, lat = 0;
  if (es == 0.0) {
    const double d = dy / a + lat0;
    lon = PRJLON(lon0 + std::atan2(std::tan(dx / a), std::cos(d)));
    lat = std::asin(std::clamp(std::sin(d) * std::cos(dx / a), -1.0, 1.0));
  } else {
    const double mu = kPi * (arc(lat0) + dy) / (2.0 * arc(kHalfPi));
    double phi1 = arc.foot(mu);
    if (std::fabs(std::cos(phi1)) < 1.0e-8) phi1 = SIGN(kNearPole, phi1);
    const double n1 = big_n(phi1);
    const double r1 = a * (1.0 - es) / std::pow(1.0 - es * std::sin(phi1) * std::sin(phi1), 1.5);
    const double d = dx / n1;
    const double t1 = std::tan(phi1) * std::tan(phi1);
    const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d;
    lon = PRJLON(lon0 + (d - t1 * d3 / 3.0 + (1.0 + 3.0 * t1) * t1 * d5 / 15.0) / std::cos(phi1));
    lat = phi1 - (n1 * std::tan(phi1) / r1) * (d2 / 2.0 - (1.0 + 3.0 * t1) * d4 / 24.0);
  }
  if (!(std::fabs(lat) <= kHalfPi + kEps)) {
    status = further::kNoPoint;
    return;
  }
  status = further::put(out, lon, lat);
}

void vm::PRJCAS(int&, const int& flag, gctp::Parms parm, gctp::InPair in, gctp::OutPair out, int& status) {
  using namespace gctp;
  const further::Ellipse f = further::semi_minor_rule(parm);
  if (!further::usable(f)) {
    status = further::improper("PRJCAS", 46);
    return;
  }
  std::array<double, 15> local{};
  local[0] = parm[9];
  local[1] = parm[10];
  local[2] = parm[2];
  local[5] = parm[3];
  const std::array<double, 2> figure{f.a, f.es};
  CASCOR(flag == 0 ? 1 : 2, figure, local, in, out, status);
}

namespace gctp {
extern const ProjectionInfo kCassini{.code = 46,
                                     .keyword = "CASSINI",
                                     .title = "Cassini-Soldner",
                                     .slots = slot_bits({1, 2, 3, 4, 10, 11}),
                                     .prompts = &prompts::further_centre,
                                     .further = &vm::PRJCAS};

}  // namespace gctp
