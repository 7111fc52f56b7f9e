// The extended projections (codes 22 to 37) through their dispatcher against
// PROJ over a grid of points: forward within 1 mm unless a case says
// otherwise, inverse against PROJ's, and the round trip. Known differences
// are asserted as such.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "compare.hpp"
#include "oracle.hpp"
#include "egctp/egctp.hpp"

namespace {

using gctptest::Box;
using gctptest::kDeg;
using gctptest::Parm;

// One extended code through EGTRAN, geographic side code 21 in radians, the
// projected side in metres; zone 62 with its own switch word per direction.
struct Extended {
  int code;
  Parm parm;
  int sph = 19;
  int swf = 0, swi = 0;
  Parm geo{};
  int forward(double lon, double lat, double& x, double& y) {
    std::array<double, 2> in{lon, lat}, out{};
    int status = 0;
    vm::EGTRAN(swf, in, 21, 61, geo, 0, sph, out, code, 62, parm, 2, sph, status);
    x = out[0];
    y = out[1];
    return status == 50 ? 0 : status;
  }
  int inverse(double x, double y, double& lon, double& lat) {
    std::array<double, 2> in{x, y}, out{};
    int status = 0;
    vm::EGTRAN(swi, in, code, 62, parm, 2, sph, out, 21, 61, geo, 0, sph, status);
    lon = out[0];
    lat = out[1];
    return status;
  }
};

struct Case {
  const char* name;
  int code;
  Parm parm;
  int sph;
  const char* proj;
  Box box;
  double tol_m = 1e-3;
  double tol_deg = 1e-9;
};

constexpr double kR = 6370997.0;
// The constants of the pseudocylindricals are written to 7 or 8 digits
// (about 1e-7 relative): up to 4 m apart from PROJ at the map's edge, and
// PROJ's points back to 1e-4 degrees at 80 degrees of latitude, where the
// meridians close up.
constexpr double kWorldM = 4.0, kWorldDeg = 1e-4;

// clang-format off
const Case kCases[] = {
    {"oblique_mercator_azimuth", 22,
     {0, 0, 0, 0, 0, 0, 0.9999, -133.6666666666667 * kDeg, 57 * kDeg, 5000000, -5000000, -36.86989764584402 * kDeg},
     0,
     "+proj=omerc +no_uoff +k_0=0.9999 +alpha=-36.86989764584402 +lonc=-133.6666666666667 +lat_0=57 "
     "+x_0=5000000 +y_0=-5000000 +ellps=clrk66",
     {-141, -129, 54, 60}, 1e-3, 1e-8},
    // The inverse takes the angle at B from the routine's full turn 6.2831852,
    // 1.07e-7 short of 2 pi: its points are some 1e-5 degrees from PROJ's.
    {"two_point", 25, {kR, 0, -80 * kDeg, 40 * kDeg, -10 * kDeg, 55 * kDeg}, 19,
     "+proj=tpeqd +lon_1=-80 +lat_1=40 +lon_2=-10 +lat_2=55 +R=6370997", {-100, 10, 0, 70}, 1e-3, 2e-5},
    {"eckert4", 26, {kR, 0, 20 * kDeg}, 19, "+proj=eck4 +lon_0=20 +R=6370997", {-159, 199, -80, 80}, kWorldM,
     kWorldDeg},
    {"gnomonic", 27, {kR, 0, -100 * kDeg, 45 * kDeg}, 19, "+proj=gnom +lat_0=45 +lon_0=-100 +R=6370997",
     {-140, -60, 20, 80}},
    {"mollweide", 28, {kR, 0, -30 * kDeg}, 19, "+proj=moll +lon_0=-30 +R=6370997", {-209, 149, -80, 80}, kWorldM,
     kWorldDeg},
    {"cylindrical_normal", 30, {kR, 0, 10 * kDeg, 30 * kDeg, 0, 0, 1}, 19,
     "+proj=cea +lat_ts=30 +lon_0=10 +R=6370997", {-169, 189, -89, 89}},
    {"cylindrical_normal_ellipsoid", 30, {0, 0, 10 * kDeg, 30 * kDeg, 0, 0, 1}, 0,
     "+proj=cea +lat_ts=30 +lon_0=10 +ellps=clrk66", {-169, 189, -85, 85}, 1e-3, 1e-7},
    {"cylindrical_transverse", 30, {kR, 0, 0, 0, 0, 0, 1.0, 20 * kDeg, 0.3, 0, 0, 0, 0, 0, -1}, 19,
     "+proj=tcea +lon_0=20 +lat_0=17.188733853924695 +k_0=1 +R=6370997", {-40, 80, -80, 80}},
    {"eckert6", 31, {kR, 0, 0}, 19, "+proj=eck6 +R=6370997", {-179, 179, -80, 80}, kWorldM, kWorldDeg},
    {"stereographic_oblique", 32, {0, 0, 10 * kDeg, 50 * kDeg, 0, 0, 0.9999}, 0,
     "+proj=stere +lat_0=50 +lon_0=10 +k_0=0.9999 +ellps=clrk66", {-20, 40, 20, 80}},
    {"stereographic_north", 32, {0, 0, -45 * kDeg, 90 * kDeg, 1, 70 * kDeg, 1}, 0,
     "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +ellps=clrk66", {-180, 180, 40, 89.9}},
    {"stereographic_south_k0", 32, {0, 0, 30 * kDeg, -90 * kDeg, -1, -90 * kDeg, 0.994}, 0,
     "+proj=stere +lat_0=-90 +lon_0=30 +k_0=0.994 +ellps=clrk66", {-180, 180, -89.9, -40}},
    {"craster", 33, {kR, 0, 0}, 19, "+proj=crast +R=6370997", {-179, 179, -80, 80}, kWorldM, kWorldDeg},
    {"hammer", 34, {kR, 0, 40 * kDeg}, 19, "+proj=hammer +lon_0=40 +R=6370997", {-139, 219, -89, 89}},
    {"gall", 35, {kR, 0, 0}, 19, "+proj=gall +R=6370997", {-179, 179, -89, 89}},
    {"simple_conic_two", 36, {kR, 0, -96 * kDeg, 33 * kDeg, 0, 45 * kDeg}, 19,
     "+proj=eqdc +lat_1=33 +lat_2=45 +lat_0=33 +lon_0=-96 +R=6370997", {-130, -60, 0, 80}},
    {"simple_conic_one", 36, {kR, 0, 10 * kDeg, 40 * kDeg, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 19,
     "+proj=eqdc +lat_1=40 +lat_2=40 +lat_0=40 +lon_0=10 +R=6370997", {-30, 50, 0, 80}},
    {"flat_polar_quartic", 37, {kR, 0, 0}, 19, "+proj=mbtfpq +R=6370997", {-179, 179, -80, 80}, kWorldM,
     kWorldDeg},
};
// clang-format on

class ExtendedAgainstProj : public ::testing::TestWithParam<Case> {};

TEST_P(ExtendedAgainstProj, ForwardInverseAndRoundTrip) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed: no outside comparison";
  const Case& c = GetParam();
  oracle::Proj proj(c.proj);
  ASSERT_TRUE(proj.ok()) << c.proj;
  Extended run{c.code, c.parm, c.sph};
  const int n = gctptest::compare(run, proj, c.box, c.tol_m, c.tol_deg, c.name);
  EXPECT_GE(n, 40) << "too few points inside the area";
}

INSTANTIATE_TEST_SUITE_P(Codes, ExtendedAgainstProj, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Every extended code has a comparison above, except those whose known
// differences are asserted with the dispatcher's tests (23 Chamberlin's
// placement, 29 Robinson's scale) or in bipolar_test.cpp (24, the seam
// between its cones).
TEST(ExtendedAgainstProj, EveryCodeIsCompared) {
  for (int code = 22; code <= 37; ++code) {
    if (code == 23 || code == 24 || code == 29) continue;
    bool found = false;
    for (const Case& c : kCases) found = found || c.code == code;
    EXPECT_TRUE(found) << code;
  }
}

}  // namespace
