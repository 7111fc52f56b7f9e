// The bipolar oblique conic conformal (code 24) beside PROJ's bipc, and the
// map's own properties along the seam between its two cones.
//
// PROJ's "+proj=bipc +ns" has our axes. Away from the seam the two agree
// within about 100 m: our constants (n, F, T, rho_c, the azimuths) have five
// to seven digits, PROJ derives its own.
//
// Near the seam they differ by up to 420 km. Both cones are joined by
// straightening each cone's circles within an angle alpha of the arc between
// the poles: rho' = rho / cos(alpha - theta), where
// cos alpha = (tan^n(z/2) + tan^n((z_AB - z)/2)) / T. With F T = 2 rho_c
// this puts a point of the arc at the same place from either cone, so the
// map is continuous across the arc. PROJ's correction matches the same form
// with the tangent of the second term left out,
// cos alpha = (tan^n(z/2) + ((z_AB - z)/2)^n) / T: its alpha is up to 21
// degrees larger than ours near pole B (where z_AB - z is largest), its
// correction reaches some 15 degrees of arc to either side of the seam, and
// its two cones no longer meet: its map jumps by hundreds of kilometres
// across the arc. The same missing tangent makes PROJ refuse the points
// farther than z_AB from pole B on that pole's side, where the second term
// has a negative base; there no correction applies (the point is not between
// the poles) and we project the plain cone, so that our map steps by up to
// rho (1/cos alpha - 1), 1260 km at pole A, where that circle z = z_AB meets
// the band of the correction west of pole A.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "oracle.hpp"
#include "egctp/egctp.hpp"

namespace {

using Parm = std::array<double, 15>;
constexpr double kPi = std::numbers::pi, kDeg = kPi / 180.0, kR = 6370997.0;

// The projection's own constants.
constexpr double kN = 0.63056, kF = 1.89725, kT = 1.27247, kRhoC = 1.20709, kZab = 1.8151424, kAzBA = 1.8226183,
                 kAzC = 0.7997093, kLonB = -0.3489494, kLatB = kPi / 4, kLonA = -1.9198621, kLatA = -0.3490658;

const Parm kParm{kR};

int fwd(double lon, double lat, double& x, double& y) {
  static int sw = 0;
  std::array<double, 2> in{lon, lat}, out{NAN, NAN};
  const Parm geo{};
  int status = -9;
  vm::EGTRAN(sw, in, 21, 61, geo, 0, 19, out, 24, 62, kParm, 2, 19, status);
  x = out[0];
  y = out[1];
  return status;
}

int inv(double x, double y, double& lon, double& lat) {
  static int sw = 0;
  std::array<double, 2> in{x, y}, out{NAN, NAN};
  const Parm geo{};
  int status = -9;
  vm::EGTRAN(sw, in, 24, 62, kParm, 2, 19, out, 21, 61, geo, 0, 19, status);
  lon = out[0];
  lat = out[1];
  return status;
}

// The point at distance z from pole B in the direction az, measured from
// north towards the west as the projection measures it.
void from_b(double z, double az, double& lon, double& lat) {
  lat = std::asin(std::sin(kLatB) * std::cos(z) + std::cos(kLatB) * std::sin(z) * std::cos(az));
  lon = kLonB - std::atan2(std::sin(az) * std::sin(z) * std::cos(kLatB), std::cos(z) - std::sin(kLatB) * std::sin(lat));
}

// Angular distance of a point from the great circle through the poles.
double off_arc(double lon, double lat) {
  auto unit = [](double lo, double la) {
    return std::array<double, 3>{std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
  };
  const auto a = unit(kLonA, kLatA), b = unit(kLonB, kLatB), p = unit(lon, lat);
  const std::array<double, 3> c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double len = std::hypot(c[0], c[1], c[2]);
  return std::fabs(std::asin((c[0] * p[0] + c[1] * p[1] + c[2] * p[2]) / len));
}

// Scale along the meridian over scale along the parallel, and the angle
// between their images, by central differences.
struct Distortion {
  double hk, angle;
};
template <class Forward>
Distortion distortion(Forward f, double lon, double lat) {
  const double h = 1e-6;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
  f(lon, lat + h, x1, y1);
  f(lon, lat - h, x2, y2);
  f(lon + h, lat, x3, y3);
  f(lon - h, lat, x4, y4);
  const double mx = x1 - x2, my = y1 - y2, px = (x3 - x4) / std::cos(lat), py = (y3 - y4) / std::cos(lat);
  const double m = std::hypot(mx, my), p = std::hypot(px, py);
  return {m / p, std::acos((mx * px + my * py) / (m * p))};
}

TEST(BipolarAgainstProj, AgreesAwayFromTheSeam) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed";
  oracle::Proj proj("+proj=bipc +ns +R=6370997");
  ASSERT_TRUE(proj.ok());
  int compared = 0;
  // Longitudes off -110: due south of pole A the cone's azimuth is at its
  // +-180 degree cut, and PROJ's pole lies 4e-8 rad from ours.
  for (double lon = -165; lon <= -15; lon += 10)
    for (double lat = -55; lat <= 75; lat += 10) {
      if (off_arc(lon * kDeg, lat * kDeg) < 17 * kDeg) continue;
      double px = 0, py = 0, x = 0, y = 0;
      if (!proj.forward(lon * kDeg, lat * kDeg, px, py)) continue;
      const std::string at = std::to_string(lon) + " " + std::to_string(lat);
      ASSERT_EQ(fwd(lon * kDeg, lat * kDeg, x, y), 0) << at;
      EXPECT_NEAR(x, px, 120.0) << at;
      EXPECT_NEAR(y, py, 120.0) << at;
      ++compared;
    }
  EXPECT_GE(compared, 100);
}

// Along the arc from pole B to pole A: our map is continuous across the
// arc (the 90 m are F T against 2 rho_c in the constants' digits); PROJ's
// tears, and its stretch of the arc's points is T over tan^n(z/2) plus
// ((z_AB - z)/2)^n where ours has tan^n((z_AB - z)/2).
TEST(BipolarAgainstProj, SeamAlongTheArc) {
  oracle::Proj skewed("+proj=bipc +R=6370997");
  oracle::Proj proj("+proj=bipc +ns +R=6370997");
  for (double zd : {8.0, 20.0, 36.0, 52.0, 68.0, 84.0, 96.0}) {
    // Two points 1e-7 rad of azimuth to either side of the arc (about a
    // metre apart), and two 1e-5 rad to either side, past PROJ's own switch
    // between the cones.
    const double z = zd * kDeg;
    double lon_nw = 0, lat_nw = 0, lon_se = 0, lat_se = 0;
    from_b(z, kAzBA - 1e-7, lon_nw, lat_nw);
    from_b(z, kAzBA + 1e-7, lon_se, lat_se);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_EQ(fwd(lon_nw, lat_nw, x1, y1), 0) << zd;
    ASSERT_EQ(fwd(lon_se, lat_se, x2, y2), 0) << zd;
    EXPECT_LT(std::hypot(x1 - x2, y1 - y2), 95.0) << zd;
    // Our stretch of the arc's point on pole B's side.
    const double t1 = std::pow(std::tan(z / 2), kN), rho = kR * kF * t1;
    const double xp = -x1 * std::cos(kAzC) + y1 * std::sin(kAzC), yp = -x1 * std::sin(kAzC) - y1 * std::cos(kAzC);
    EXPECT_NEAR(std::hypot(xp, yp + kR * kRhoC) / rho, kT / (t1 + std::pow(std::tan((kZab - z) / 2), kN)), 1e-5) << zd;
    // Our inverse finds both points again.
    double lon = 0, lat = 0;
    ASSERT_EQ(inv(x1, y1, lon, lat), 0) << zd;
    EXPECT_NEAR(lon, lon_nw, 1e-5) << zd;
    EXPECT_NEAR(lat, lat_nw, 1e-5) << zd;
    if (!oracle::kAvailable) continue;
    from_b(z, kAzBA - 1e-5, lon_nw, lat_nw);
    from_b(z, kAzBA + 1e-5, lon_se, lat_se);
    double p1 = 0, q1 = 0, p2 = 0, q2 = 0;
    ASSERT_TRUE(proj.forward(lon_nw, lat_nw, p1, q1));
    ASSERT_TRUE(proj.forward(lon_se, lat_se, p2, q2));
    EXPECT_GT(std::hypot(p1 - p2, q1 - q2), 3e5) << zd;
    ASSERT_TRUE(skewed.forward(lon_nw, lat_nw, p1, q1));
    EXPECT_NEAR(std::hypot(p1, q1 + kR * kRhoC) / rho, kT / (t1 + std::pow((kZab - z) / 2, kN)), 1e-4) << zd;
  }
}

// Conformal wherever no correction applies; inside the band of the
// correction (alpha is 1.9 degrees at the middle of the arc) the method's
// deviation stays within 2.5 percent there, where PROJ's exceeds 20.
TEST(BipolarAgainstProj, ConformalAroundTheSeam) {
  const auto ours = [](double lon, double lat, double& x, double& y) { fwd(lon, lat, x, y); };
  for (const auto& p :
       std::array<std::array<double, 2>, 6>{{{-90, 40}, {-60, 30}, {-60, 20}, {-70, -30}, {-50, 40}, {-130, 50}}}) {
    const Distortion d = distortion(ours, p[0] * kDeg, p[1] * kDeg);
    EXPECT_NEAR(d.hk, 1.0, 1e-6) << p[0] << " " << p[1];
    EXPECT_NEAR(d.angle, kPi / 2, 1e-6) << p[0] << " " << p[1];
  }
  oracle::Proj proj("+proj=bipc +ns +R=6370997");
  const auto theirs = [&proj](double lon, double lat, double& x, double& y) { proj.forward(lon, lat, x, y); };
  for (const auto& p : std::array<std::array<double, 2>, 2>{{{-80, 10}, {-75, 14.2}}}) {
    const Distortion d = distortion(ours, p[0] * kDeg, p[1] * kDeg);
    EXPECT_NEAR(d.hk, 1.0, 0.025) << p[0] << " " << p[1];
    EXPECT_NEAR(d.angle, kPi / 2, 0.1 * kDeg) << p[0] << " " << p[1];
    if (oracle::kAvailable) {
      EXPECT_GT(distortion(theirs, p[0] * kDeg, p[1] * kDeg).hk, 1.2) << p[0] << " " << p[1];
    }
  }
}

// West of pole A, farther than z_AB from pole B on its own side: PROJ
// refuses these points; ours takes the plain cone there, and its inverse
// returns them.
TEST(BipolarAgainstProj, BeyondZabFromPoleB) {
  oracle::Proj proj("+proj=bipc +ns +R=6370997");
  for (const auto& p : std::array<std::array<double, 2>, 3>{{{-130, -20}, {-140, 0}, {-150, -30}}}) {
    double x = 0, y = 0, lon = 0, lat = 0;
    if (oracle::kAvailable) {
      EXPECT_FALSE(proj.forward(p[0] * kDeg, p[1] * kDeg, x, y)) << p[0] << " " << p[1];
    }
    ASSERT_EQ(fwd(p[0] * kDeg, p[1] * kDeg, x, y), 0) << p[0] << " " << p[1];
    ASSERT_EQ(inv(x, y, lon, lat), 0) << p[0] << " " << p[1];
    EXPECT_NEAR(lon, p[0] * kDeg, 1e-7) << p[0] << " " << p[1];
    EXPECT_NEAR(lat, p[1] * kDeg, 1e-7) << p[0] << " " << p[1];
  }
}

// Near a pole on the other cone's side (here a few degrees south of pole B,
// mapped from pole A with z_A just under z_AB) the inverse's iteration
// starts beyond z_AB and used to settle on a point 2900 km off; the inverse
// now finds the point itself. PROJ's own inverse misses these too.
TEST(BipolarInverse, NearAPoleOnTheOtherConesSide) {
  for (const auto& p : std::array<std::array<double, 2>, 4>{{{-20, 40}, {-22, 42}, {-25, 40}, {-110, -15}}}) {
    double x = 0, y = 0, lon = 0, lat = 0;
    ASSERT_EQ(fwd(p[0] * kDeg, p[1] * kDeg, x, y), 0) << p[0] << " " << p[1];
    ASSERT_EQ(inv(x, y, lon, lat), 0) << p[0] << " " << p[1];
    EXPECT_NEAR(lon, p[0] * kDeg, 1e-5) << p[0] << " " << p[1];
    EXPECT_NEAR(lat, p[1] * kDeg, 1e-5) << p[0] << " " << p[1];
  }
}

// South-west of pole A (azimuths from A between due south and the arc's
// continuation) the cone's azimuth passes its +-180 degree cut: those points
// land beside pole B's cone and share their map place with points of it,
// as in PROJ. The inverse returns the other point, which maps to the same
// place.
TEST(BipolarInverse, FoldSouthWestOfPoleA) {
  double x = 0, y = 0, lon = 0, lat = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(fwd(-130 * kDeg, -40 * kDeg, x, y), 0);
  ASSERT_EQ(inv(x, y, lon, lat), 0);
  EXPECT_NEAR(lon / kDeg, -140.2365, 1e-3);
  EXPECT_NEAR(lat / kDeg, -20.0027, 1e-3);
  ASSERT_EQ(fwd(lon, lat, x2, y2), 0);
  EXPECT_NEAR(x2, x, 1.0);
  EXPECT_NEAR(y2, y, 1.0);
}

}  // namespace
