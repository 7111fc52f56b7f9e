// The further projections' special points, kept records, refusals and the
// known differences from PROJ.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "gctp/further.hpp"
#include "oracle.hpp"
#include "vmbase/msg.hpp"

namespace {

using Parm = std::array<double, 15>;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;
constexpr double kPi = std::numbers::pi, kDeg = kPi / 180.0, kR = 6370997.0;
constexpr double kClarkeA = 6378206.4, kClarkeB = 6356583.8, kWgsA = 6378137.0, kWgsEs = 0.00669437999014;

// One call of a code's routine; returns the status (started at `status`).
int call(int code, int& sw, int flag, const Parm& p, double a, double b, double& c, double& d, int status = 0) {
  std::array<double, 2> in{a, b}, out{c, d};
  gctp::further_routine(code)(sw, flag, gctp::Parms(p), in, out, status);
  c = out[0];
  d = out[1];
  return status;
}
int fwd(int code, const Parm& p, double lon, double lat, double& x, double& y) {
  int sw = 0;
  return call(code, sw, 0, p, lon, lat, x, y);
}
int inv(int code, const Parm& p, double x, double y, double& lon, double& lat, int flag = 1) {
  int sw = 0;
  return call(code, sw, flag, p, x, y, lon, lat);
}

TEST(Further, LongitudeNormaliser) {
  EXPECT_NEAR(vm::PRJLON(1.5 * kPi), -0.5 * kPi, 1e-15);
  EXPECT_EQ(vm::PRJLON(-kPi), -kPi);
  EXPECT_EQ(vm::PRJLON(kPi), kPi);
  EXPECT_NEAR(vm::PRJLON(1e6 + 0.25), std::remainder(1e6 + 0.25, 2 * kPi), 1e-9);
  EXPECT_TRUE(std::isnan(vm::PRJLON(NAN)));
  EXPECT_TRUE(vm::NEAREQ(0.0, 0.0));
  EXPECT_FALSE(vm::NEAREQ(1e-300, 0.0));
}

// Points whose image the routines fix exactly.
TEST(Further, SpecialPoints) {
  struct Case {
    const char* what;
    int code;
    Parm p;
    bool forward;
    double in0, in1, out0, out1, tol;
  };
  const double nz_lon = 173.0 / 57.295779515, nz_lat = -41.0 / 57.295779515;
  const Parm eqc{kClarkeA, kClarkeB, -1.0, 0.4, 0.5, 0.7, 100, 200, 0, 0, 0, 0, 0, 0, 1};
  // clang-format off
  const Case cases[] = {
      {"conic origin", 55, eqc, true, -1.0, 0.4, 100, 200, 1e-9},
      {"cassini origin", 46, {kClarkeA, kClarkeB, 0.3, 0.5, 0, 0, 0, 0, 0, 1000, 2000}, true, 0.3, 0.5, 1000, 2000, 1e-9},
      {"bonne pole", 41, {0, 0, 0.3, 0.6, 0, 0, 0, 0, 0, 10, 20}, true, 1.0, kPi / 2, 10, NAN, 1e-9},
      {"alaska conic 150 W", 48, {}, true, -150 * kDeg, 0.9, 0, NAN, 1e-9},
      {"hammer centre", 52, {kR, 0, 0, 0, 0.5}, true, 0.5, 0, 0, 0, 1e-9},
      {"hammer centre back", 52, {kR, 0, 0, 0, 0.5}, false, 0, 0, 0.5, 0, 0},
      {"hammer 3 pi/2 is -pi/2", 52, {kR, 0, 0, 0, 0}, true, 1.5 * kPi, 0, -2 * std::sqrt(2.0) * kR * std::sin(kPi / 4) / std::sqrt(1 + std::cos(kPi / 4)), 0, 1e-6},
      {"grinten equator", 51, {kR, 0, 0, 0, 0.2, 0, 0, 0, 0, 500, 600}, true, 1.2, 0, kR, 0, 1e-6},
      {"grinten pole", 51, {kR, 0, 0, 0, 0.2}, true, 0.2, kPi / 2, 0, kPi * kR, 1e-6},
      {"grinten pole back", 51, {kR, 0, 0, 0, 0.2}, false, 0, kPi * kR, 0.2, kPi / 2, 1e-12},
      {"times origin", 40, {0, 0, 0.4, 0, 0, 0, 0, 0, 0, 50, 60}, true, 0.4, 0, 50, 60, 1e-9},
      {"nzmg origin", 42, {}, true, nz_lon, nz_lat, 2510000.0, 6023150.0, 0},
      {"nzmg origin back", 42, {}, false, 2510000.0, 6023150.0, nz_lon, nz_lat, 0},
      {"alaska grid centre", 44, {kClarkeA, kClarkeB}, true, -152 * kDeg, 64 * kDeg, 0, 0, 1e-6},
      {"alaska grid centre back", 44, {kClarkeA, kClarkeB}, false, 0, 0, -2.652900463031381, 1.117010721276371, 0},
      {"local origin", 50, {kWgsA, kWgsEs, 0, 0, 0, 0, 0, 0.3, 0.8}, true, 0.3, 0.8, 0, 0, 1e-9},
      {"local origin back", 50, {kWgsA, kWgsEs, 0, 0, 0, 0, 0, 0.3, 0.8}, false, 0, 0, 0.3, 0.8, 1e-15},
  };
  // clang-format on
  for (const Case& c : cases) {
    double a = 0, b = 0;
    const int st = c.forward ? fwd(c.code, c.p, c.in0, c.in1, a, b) : inv(c.code, c.p, c.in0, c.in1, a, b);
    ASSERT_EQ(st, 0) << c.what;
    if (!std::isnan(c.out0)) {
      EXPECT_NEAR(a, c.out0, c.tol) << c.what;
    }
    if (!std::isnan(c.out1)) {
      EXPECT_NEAR(b, c.out1, c.tol) << c.what;
    }
  }
}

TEST(Further, ConicCodesAndOneParallel) {
  // Codes 54 and 55 are one projection; with one parallel slot 6 is unused.
  Parm one{kWgsA, kWgsEs, 0.2, 0.5, 0.6, 0.9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Parm other = one;
  other[5] = -0.3;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(fwd(54, one, 0.5, 0.7, x1, y1), 0);
  ASSERT_EQ(fwd(55, other, 0.5, 0.7, x2, y2), 0);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(y1, y2);
  // A direction flag of 2 is the inverse.
  double lon = 0, lat = 0;
  ASSERT_EQ(inv(54, one, x1, y1, lon, lat, 2), 0);
  EXPECT_NEAR(lon, 0.5, 1e-10);
  EXPECT_NEAR(lat, 0.7, 1e-10);
}

TEST(Further, AlaskaConicRoundTrip) {
  for (double lat : {52.0, 58.0, 64.0, 71.0})
    for (double lon : {-175.0, -150.0, -130.0}) {
      double x = 0, y = 0, lo = 0, la = 0;
      ASSERT_EQ(fwd(48, {}, lon * kDeg, lat * kDeg, x, y), 0);
      ASSERT_EQ(inv(48, {}, x, y, lo, la), 0);
      EXPECT_NEAR(la, lat * kDeg, 1e-12) << lat;
      EXPECT_NEAR(lo, lon * kDeg, 1e-12) << lon;
    }
}

// Two sides that are both Bonne, or both RSO, with different parameters:
// each side's points use that side's own constants although the routine
// keeps one record.
TEST(Further, PairSidesKeepTheirOwnConstants) {
  const Parm a{0, 0, 0.2, 0.7, 0, 0, 0, 0, 0, 100, 0};
  const Parm b{kWgsA, kWgsEs, -1.0, -0.4, 0, 0, 0, 0, 0, 0, 5000};
  int swa = 0, swb = 0;
  double xa = 0, ya = 0, xb = 0, yb = 0, x = 0, y = 0;
  ASSERT_EQ(call(41, swa, 0, a, 0.5, 0.6, xa, ya), 0);
  EXPECT_EQ(swa, 1);
  ASSERT_EQ(call(41, swb, 0, b, 0.5, 0.6, xb, yb), 0);
  ASSERT_EQ(call(41, swa, 0, a, 0.5, 0.6, x, y), 0);
  EXPECT_EQ(x, xa);
  EXPECT_EQ(y, ya);
  double lon = 0, lat = 0;
  ASSERT_EQ(call(41, swb, 1, b, xb, yb, lon, lat), 0);
  EXPECT_NEAR(lon, 0.5, 1e-9);
  EXPECT_NEAR(lat, 0.6, 1e-9);

  Parm brunei{}, malaysia{};
  brunei[14] = 1;
  malaysia[14] = 2;
  int sw1 = 0, sw2 = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(call(47, sw1, 0, brunei, 115 * kDeg, 5 * kDeg, x1, y1), 0);
  ASSERT_EQ(call(47, sw2, 0, malaysia, 102 * kDeg, 4 * kDeg, x2, y2), 0);
  ASSERT_EQ(call(47, sw1, 1, brunei, x1, y1, lon, lat), 0);
  EXPECT_NEAR(lon, 115 * kDeg, 1e-9);
  EXPECT_NEAR(lat, 5 * kDeg, 1e-9);
}

TEST(Further, RsoUndefinedAreaEndsTheProgram) {
  MessageCapture cap;
  ExitTrap trap;
  Parm p{};
  p[14] = 3.0;
  double x = 0, y = 0;
  EXPECT_THROW(fwd(47, p, 1.9, 0.07, x, y), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Undefined Area PPARM(15) in PRJRSO"));
  // Malaysia adds its false easting to x.
  p[14] = 2.0;
  double xm = 0, ym = 0, lon = 0, lat = 0;
  ASSERT_EQ(fwd(47, p, 102 * kDeg, 4 * kDeg, xm, ym), 0);
  ASSERT_EQ(inv(47, p, xm - 804670.24, ym, lon, lat), 0);
  EXPECT_GT(std::fabs(lon - 102 * kDeg), 1e-3);
}

// The origin of the local plane follows the parameters: a second definition
// with another origin maps that origin to (0, 0).
TEST(Further, LocalOriginFollowsItsParameters) {
  for (const auto& [lon, lat] : {std::pair{0.1, 0.7}, std::pair{-1.2, -0.4}, std::pair{0.1, 0.7}}) {
    const Parm p{kWgsA, kWgsEs, 0, 0, 0, 0, 0, lon, lat};
    double x = 1, y = 1, lo = 0, la = 0;
    ASSERT_EQ(fwd(50, p, lon, lat, x, y), 0);
    EXPECT_NEAR(x, 0.0, 1e-8);
    EXPECT_NEAR(y, 0.0, 1e-8);
    ASSERT_EQ(inv(50, p, 0, 0, lo, la), 0);
    EXPECT_NEAR(lo, lon, 1e-15);
    EXPECT_NEAR(la, lat, 1e-15);
  }
}

TEST(Further, GeocentricPair) {
  const Parm p{1000, 0};
  std::array<double, 2> in{0, 0}, out{};
  int sw = 0, status = 5;
  vm::PRJGCN(sw, 0, gctp::Parms(p), in, out, status);
  ASSERT_EQ(status, 0);
  float x = 0, y = 0, z = 0;
  gctp::unpack_geocentric(out, x, y, z);
  EXPECT_EQ(x, 1000.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(z, 0.0f);
  std::array<double, 2> ll{};
  vm::PRJGCN(sw, 1, gctp::Parms(p), out, ll, status);
  EXPECT_EQ(ll[0], 0.0);
  EXPECT_EQ(ll[1], 0.0);
  gctp::pack_geocentric(out, 0.0f, 0.0f, 900.0f);
  vm::PRJGCN(sw, 1, gctp::Parms(p), out, ll, status);
  EXPECT_EQ(ll[0], 0.0);
  EXPECT_DOUBLE_EQ(ll[1], kPi / 2);
}

TEST(Further, TimesKeepsTheStatusAndTakesTheDefaultRadius) {
  double x = 0, y = 0;
  int sw = 0;
  const Parm p{0, 0, 0.1};
  EXPECT_EQ(call(40, sw, 0, p, 0.1, 0.5, x, y, 77), 77);
  const double k = 1.0 + std::sin(45.0 * 3.1415926535898 / 180.0);
  EXPECT_NEAR(y, kR * k * std::tan(0.25), 1e-6);
  EXPECT_EQ(call(40, sw, 0, p, NAN, 0.5, x, y, 77), -1);
}

TEST(Further, SpaceObliqueMercatorOrbits) {
  Parm l5{kWgsA, kWgsEs, 5, 30};
  Parm l3{kWgsA, kWgsEs, 3, 30};
  double x5 = 0, y5 = 0, x3 = 0, y3 = 0, x = 0, y = 0;
  ASSERT_EQ(fwd(39, l5, -80 * kDeg, 40 * kDeg, x5, y5), 0);
  ASSERT_EQ(fwd(39, l3, -80 * kDeg, 40 * kDeg, x3, y3), 0);
  EXPECT_GT(std::hypot(x5 - x3, y5 - y3), 1000.0);
  // No memory of the previous call.
  ASSERT_EQ(fwd(39, l5, -80 * kDeg, 40 * kDeg, x, y), 0);
  EXPECT_EQ(x, x5);
  EXPECT_EQ(y, y5);
}

// Parameters that define no projection are refused with a message; points
// outside the domain or that are no numbers fail without one.
TEST(Further, RefusesDegenerateParametersAndPoints) {
  struct Case {
    const char* what;
    int code;
    Parm p;
    double a, b;
    int status;
  };
  const Parm nan_parm{NAN, 0};
  // clang-format off
  const Case cases[] = {
      {"conic equal parallels", 55, {kWgsA, kWgsEs, 0, 0.5, 0.6, 0.6, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 0.5, 5401},
      {"conic symmetric parallels", 55, {kWgsA, kWgsEs, 0, 0.5, 0.6, -0.6, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 0.5, 5401},
      {"conic one parallel on the equator", 54, {kWgsA, kWgsEs, 0, 0.5, 0, 0.6}, 0, 0.5, 5401},
      {"conic without an axis", 54, {0, 0, 0, 0.5, 0.6}, 0, 0.5, 5401},
      {"bonne parallel at the pole", 41, {0, 0, 0, kPi / 2}, 0, 0.5, 4101},
      {"cassini without an axis", 46, {-1, 0}, 0, 0.5, 4601},
      {"hammer radius 0", 52, {0, 0}, 0, 0.5, 5201},
      {"grinten radius 0", 51, {0, 0}, 0, 0.5, 5101},
      {"oblique Mercator centre at a pole", 53, {kWgsA, kWgsEs, 1, 30, 0, kPi / 2, 0, 0, 0, 0, 0, 0, 1}, 0, 0.5, 5301},
      {"oblique Mercator one parallel", 53, {kWgsA, kWgsEs, 1, 0, 0, 0.5, 0, 0, 0.1, 0.5, 0.4, 0.5, 0}, 0, 0.5, 5301},
      {"oblique Mercator scale 0", 53, {kWgsA, kWgsEs, 0, 30, 0, 0.5, 0, 0, 0, 0, 0, 0, 1}, 0, 0.5, 5301},
      {"geocentric without an axis", 49, nan_parm, 0, 0.5, 4901},
      {"local without an axis", 50, {0, 0}, 0, 0.5, 5001},
      {"alaska grid negative eccentricity", 44, {kWgsA, -0.1}, 0, 0.5, 4401},
      {"som without an axis", 39, {0, 0, 5, 30}, 0, 0.5, 3901},
      {"conic latitude no number", 55, {kWgsA, kWgsEs, 0, 0.5, 0.6, 0.8, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, NAN, -1},
      {"bonne latitude beyond the pole", 41, {0, 0, 0, 0.5}, 0, 2.0, -1},
      {"cassini longitude no number", 46, {kWgsA, kWgsEs}, NAN, 0.5, -1},
      {"hammer no number", 52, {kR, 0}, NAN, 0.5, -1},
      {"nzmg no number", 42, {}, NAN, 0.5, -1},
      // Longitudes that are no numbers or infinite are no points, though the
      // longitude reduction would fold an infinite one into a turn.
      {"bonne infinite longitude", 41, {0, 0, 0, 0.5}, INFINITY, 0.5, -1},
      {"alaska conic infinite longitude", 48, {}, INFINITY, 1.0, -1},
      {"nzmg infinite longitude", 42, {}, -INFINITY, -0.7, -1},
      {"rso infinite longitude", 47, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, INFINITY, 0.1, -1},
      {"som infinite longitude", 39, {kWgsA, kWgsEs, 5, 30}, INFINITY, 0.7, -1},
      {"rso at the pole", 47, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, kPi / 2, -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    MessageCapture cap;
    double x = 7, y = 7;
    EXPECT_EQ(fwd(c.code, c.p, c.a, c.b, x, y), c.status) << c.what;
    EXPECT_EQ(x, 7) << c.what << ": the output must stay unwritten";
    EXPECT_EQ(cap.contains("Improper parameter."), c.status > 0) << c.what;
  }
}

// Times: y agrees with PROJ to 2e-6 relative; x is 0.32 to 0.37 % smaller
// (0.39 % at 80 degrees; the projection's published constants against
// PROJ's): asserted as such.
TEST(FurtherAgainstProjDifferences, TimesX) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed";
  oracle::Proj proj("+proj=times +R=6370997");
  const Parm p{kR};
  for (double lat : {-70.0, -30.0, 0.0, 20.0, 55.0, 80.0})
    for (double lon : {-170.0, -45.0, 30.0, 150.0}) {
      double x = 0, y = 0, px = 0, py = 0;
      ASSERT_EQ(fwd(40, p, lon * kDeg, lat * kDeg, x, y), 0);
      ASSERT_TRUE(proj.forward(lon * kDeg, lat * kDeg, px, py));
      EXPECT_NEAR(y, py, 2e-6 * std::fabs(py) + 1e-3) << lon << " " << lat;
      const double shrink = 1.0 - x / px;
      EXPECT_GT(shrink, 0.0030) << lon << " " << lat;
      EXPECT_LT(shrink, 0.0040) << lon << " " << lat;
    }
}

// The geocentric triple against PROJ's cartesian conversion, within the
// single-precision storage (1 m).
TEST(FurtherAgainstProjDifferences, GeocentricInSinglePrecision) {
#if VOK_HAVE_PROJ
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* cart = proj_create(ctx, "+proj=cart +a=6378137 +rf=298.257223563");
  ASSERT_NE(cart, nullptr);
  const double es = 1.0 - std::pow(1.0 - 1.0 / 298.257223563, 2.0);
  const Parm p{kWgsA, es};
  for (double lat : {-89.0, -45.0, 0.0, 30.0, 60.0, 90.0})
    for (double lon : {-179.0, -90.0, 0.0, 45.0, 170.0}) {
      std::array<double, 2> in{lon * kDeg, lat * kDeg}, out{}, back{};
      int sw = 0, status = 0;
      vm::PRJGCN(sw, 0, gctp::Parms(p), in, out, status);
      ASSERT_EQ(status, 0);
      float x = 0, y = 0, z = 0;
      gctp::unpack_geocentric(out, x, y, z);
      const PJ_COORD c = proj_trans(cart, PJ_FWD, proj_coord(lon * kDeg, lat * kDeg, 0, 0));
      EXPECT_NEAR(x, c.xyz.x, 1.0) << lon << " " << lat;
      EXPECT_NEAR(y, c.xyz.y, 1.0) << lon << " " << lat;
      EXPECT_NEAR(z, c.xyz.z, 1.0) << lon << " " << lat;
      vm::PRJGCN(sw, 1, gctp::Parms(p), out, back, status);
      ASSERT_EQ(status, 0);
      EXPECT_NEAR(back[1], lat * kDeg, 2e-7);
      if (std::fabs(lat) < 89.5) {
        EXPECT_NEAR(std::remainder(back[0] - lon * kDeg, 2 * kPi), 0.0, 2e-7);
      }
    }
  proj_destroy(cart);
  proj_context_destroy(ctx);
#else
  GTEST_SKIP() << "PROJ is not installed";
#endif
}

// Space oblique Mercator against PROJ over points near the ground track,
// found from PROJ's own inverse of a band of map points.
TEST(FurtherAgainstProjDifferences, SpaceObliqueMercator) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed";
  for (int sat : {3, 5}) {
    const std::string def = "+proj=lsat +lsat=" + std::to_string(sat) + " +path=30 +a=6378137 +es=0.00669437999014";
    oracle::Proj proj(def);
    ASSERT_TRUE(proj.ok()) << def;
    const Parm p{kWgsA, kWgsEs, static_cast<double>(sat), 30};
    int compared = 0;
    for (double mx = 2.0e6; mx <= 1.6e7; mx += 1.5e6)
      for (double my = -2.0e5; my <= 2.0e5; my += 1.0e5) {
        double lon = 0, lat = 0;
        if (!proj.inverse(mx, my, lon, lat)) continue;
        double px = 0, py = 0, x = 0, y = 0, lo = 0, la = 0;
        ASSERT_TRUE(proj.forward(lon, lat, px, py));
        ASSERT_EQ(fwd(39, p, lon, lat, x, y), 0) << lon / kDeg << " " << lat / kDeg;
        EXPECT_NEAR(x, px, 1.0) << sat << " " << lon / kDeg << " " << lat / kDeg;
        EXPECT_NEAR(y, py, 1.0) << sat << " " << lon / kDeg << " " << lat / kDeg;
        ASSERT_EQ(inv(39, p, x, y, lo, la), 0);
        EXPECT_NEAR(la, lat, 1e-6);
        EXPECT_NEAR(std::remainder(lo - lon, 2 * kPi), 0.0, 1e-6);
        ++compared;
      }
    EXPECT_GE(compared, 30);
  }
}

}  // namespace
