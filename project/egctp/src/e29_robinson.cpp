// Robinson by Stirling's interpolation in the tables of the parallels'
// lengths and distances, every 5 degrees; the inverse corrects the latitude
// until the map's y agrees within a metre.
// Formulas: An Album of Map Projections (1989), the Robinson projection.
#include <array>

#include "extended.hpp"

namespace egctp {
namespace {

constexpr double kFive = 0.08726646259971647;  // 5 degrees in radians
// Latitudes -5, 0, 5, ..., 90 degrees.
constexpr std::array<double, 20> kX{0.9844, 0.9858, 0.9844, 0.9813, 0.9759, 0.9682, 0.9591, 0.9463, 0.9293, 0.9085,
                                    0.8835, 0.8556, 0.8231, 0.7872, 0.7489, 0.7084, 0.6636, 0.6125, 0.5641, 0.5246};
constexpr std::array<double, 20> kY{-0.062, 0.0,    0.062,  0.124,  0.186,  0.248,  0.31,   0.372,  0.434,  0.4958,
                                    0.5571, 0.6176, 0.6769, 0.7346, 0.7903, 0.8435, 0.8936, 0.9394, 0.9761, 1.0};

// Interpolates a table at interval i (entries i, i+1, i+2 at indexes i-1..i+1
// of the 0-based table, i counted from 0 at the equator) with fraction u.
double stirling(const std::array<double, 20>& t, int i, double u) {
  const double fm = t[static_cast<std::size_t>(i)], f0 = t[static_cast<std::size_t>(i + 1)];
  // At 90 degrees the next entry does not exist; u is 0 there.
  const double fp = i + 2 < 20 ? t[static_cast<std::size_t>(i + 2)] : f0;
  return f0 + u * (fp - fm) / 2.0 + u * u * (fp - 2.0 * f0 + fm) / 2.0;
}

void interpolate(double lat, double& xx, double& yy) {
  const double p = std::fabs(lat) / kFive;
  int i = static_cast<int>(p);
  if (i > 18) i = 18;
  const double u = p - i;
  xx = stirling(kX, i, u);
  yy = stirling(kY, i, u);
  if (lat < 0.0) yy = -yy;
}

}  // namespace
}  // namespace egctp

namespace vm {

int IROBIN(const gctp::Setup& setup, egctp::Centre& rec) {
  const gctp::Parms p = setup.parm;
  rec.lon0 = p[2];
  egctp::Compro& c = egctp::compro;
  c.false_easting = p[9];
  c.false_northing = p[10];
  return 1;
}

int FROBIN(const egctp::Centre& rec, const double& lon, const double& lat, double& x, double& y) {
  using namespace egctp;
  const Compro& c = compro;
  const double dl = REDANG(lon - rec.lon0);
  double xx = 0, yy = 0;
  interpolate(lat, xx, yy);
  x = c.false_easting + c.a * xx * dl;
  y = c.false_northing + c.a * kHalfPi * yy;
  return 1;
}

int RROBIN(const egctp::Centre& rec, const double& x, const double& y, double& lon, double& lat) {
  using namespace egctp;
  const Compro& c = compro;
  const double scale = c.a * kHalfPi;
  const double yt = y - c.false_northing;
  double v = yt / scale;
  if (std::fabs(v) >= 0.9999999) v = std::copysign(0.9999999, v);
  const double av = std::fabs(v);
  int i = static_cast<int>(90.0 * av / 5.0);
  if (i > 18) i = 18;
  double u = 0;
  for (;;) {
    const double ym = kY[static_cast<std::size_t>(i)], y0 = kY[static_cast<std::size_t>(i + 1)];
    const double yp = i + 2 < 20 ? kY[static_cast<std::size_t>(i + 2)] : y0;
    double diff = yp - ym;
    if (std::fabs(diff) < 1.0e-6) diff = std::copysign(1.0e-6, diff);
    const double g = 2.0 * (av - y0) / diff;
    const double h = g * (yp - 2.0 * y0 + ym) / diff;
    u = g * (1.0 - h * (1.0 - 2.0 * h));
    if (u >= 0.0 || i <= 1) break;
    --i;
  }
  double deg = 5.0 * i + u;
  if (v < 0.0) deg = -deg;
  for (int count = 0;; ++count) {
    double xx = 0, yy = 0;
    interpolate(deg / 57.29577951308232, xx, yy);
    const double computed = scale * yy;
    if (std::fabs(computed - yt) <= 1.0) break;
    if (count >= 40) return 0;
    deg -= (computed - yt) * 90.0 / scale;
  }
  lat = deg / 57.29577951308232;
  double xx = 0, yy = 0;
  interpolate(lat, xx, yy);
  lon = rec.lon0 + (x - c.false_easting) / (c.a * xx);
  return 1;
}

}  // namespace vm

namespace egctp {
namespace {

void prompts_robinson(gctp::Prompts& r) {
  r.PRMDMS("Longitude of central meridian", 3);
  r.fe(10);
  r.fn(11);
  r.meridian(3);
}

const Extended kRoutines{&Record<Centre, &vm::IROBIN, &vm::FROBIN, &vm::RROBIN>::make};
}  // namespace

extern const gctp::ProjectionInfo kRobinson{.code = 29,
                                            .keyword = "ROBINSON",
                                            .title = "Robinson",
                                            .slots = gctp::slot_bits({1, 2, 3, 10, 11}),
                                            .prompts = &prompts_robinson,
                                            .extended = &kRoutines};
}  // namespace egctp
