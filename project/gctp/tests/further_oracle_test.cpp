// The further projections (codes 39 to 55) against PROJ over a grid of points
// in their valid areas: forward within 1 mm unless a case says otherwise,
// inverse against PROJ's, and the round trip.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "compare.hpp"
#include "gctp/further.hpp"
#include "oracle.hpp"

namespace {

using gctptest::Box;
using gctptest::kDeg;
using gctptest::Parm;

// A further code's routine with the switch word of each direction.
struct Further {
  int code;
  Parm parm;
  int swf = 0, swi = 0;
  int forward(double lon, double lat, double& x, double& y) {
    std::array<double, 2> in{lon, lat}, out{};
    int status = 0;
    gctp::further_routine(code)(swf, 0, gctp::Parms(parm), in, out, status);
    x = out[0];
    y = out[1];
    return status;
  }
  int inverse(double x, double y, double& lon, double& lat) {
    std::array<double, 2> in{x, y}, out{};
    int status = 0;
    gctp::further_routine(code)(swi, 1, gctp::Parms(parm), in, out, status);
    lon = out[0];
    lat = out[1];
    return status;
  }
};

struct Case {
  const char* name;
  int code;
  Parm parm;
  const char* proj;
  Box box;
  double tol_m = 1e-3;
  double tol_deg = 1e-9;
  // PROJ's grid differs from ours by a shift of the origin only.
  bool shifted_origin = false;
};

constexpr double kClarkeA = 6378206.4, kClarkeB = 6356583.8;
constexpr double kWgsA = 6378137.0, kWgsEs = 0.00669437999014;
// The meridian series to e^6 of codes 41 and 54/55 against PROJ's longer
// one: 1 mm forward (Bonne 1.1 mm at 60 degrees south), the inverse within
// 1e-8 degrees; Bonne's inverse takes the footpoint series, whose round trip
// holds to 1e-7 degrees (1 cm) at 85 degrees.
constexpr double kSeriesDeg = 1e-8, kBonneM = 1.5e-3, kBonneDeg = 1e-7;

// Code 47's latitude iteration stops at 2e-10 rad.
constexpr double kRsoDeg = 2e-8;
// Code 50 drops the height above the tangent plane: within 6 km of the
// origin the round trip holds to 5e-8 degrees.
constexpr double kLocalDeg = 5e-8;

// clang-format off
const Case kCases[] = {
    {"equidistant_conic_two", 55,
     {kClarkeA, kClarkeB, -96 * kDeg, 23 * kDeg, 33 * kDeg, 45 * kDeg, 100, 200, 0, 0, 0, 0, 0, 0, 1},
     "+proj=eqdc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +x_0=100 +y_0=200 +a=6378206.4 +b=6356583.8",
     {-125, -65, 10, 60}, 1e-3, kSeriesDeg},
    {"equidistant_conic_one_simple", 54,
     {kWgsA, kWgsEs, 10 * kDeg, 30 * kDeg, 40 * kDeg, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "+proj=eqdc +lat_1=40 +lat_2=40 +lat_0=30 +lon_0=10 +a=6378137 +es=0.00669437999014", {-20, 40, 0, 70}, 1e-3,
     kSeriesDeg},
    {"equidistant_conic_south", 55,
     {6370997, 0, 130 * kDeg, -30 * kDeg, -20 * kDeg, -40 * kDeg, 0, 0, 0, 0, 0, 0, 0, 0, 1},
     "+proj=eqdc +lat_1=-20 +lat_2=-40 +lat_0=-30 +lon_0=130 +R=6370997", {100, 160, -60, -5}},
    {"bonne", 41, {kClarkeA, 0.006768657997291094, 20 * kDeg, 45 * kDeg, 0, 0, 0, 0, 0, 1000, 2000},
     "+proj=bonne +lat_1=45 +lon_0=20 +x_0=1000 +y_0=2000 +ellps=clrk66", {-40, 80, -60, 85}, kBonneM, kBonneDeg},
    {"bonne_sphere", 41, {6370997, 0, -60 * kDeg, 60 * kDeg}, "+proj=bonne +lat_1=60 +lon_0=-60 +R=6370997",
     {-170, 50, -85, 85}},
    {"bonne_sinusoidal", 41, {kWgsA, kWgsEs, 0, 0}, "+proj=sinu +a=6378137 +es=0.00669437999014",
     {-170, 170, -80, 80}, 1e-3, kBonneDeg},
    // Within 3 degrees of the central meridian, where the series hold: the
    // inverse's series lose 1.5 cm (1.5e-7 degrees) there.
    {"cassini", 46, {kClarkeA, kClarkeB, -2 * kDeg, 49.5 * kDeg, 0, 0, 0, 0, 0, 400000, 100000},
     "+proj=cass +lat_0=49.5 +lon_0=-2 +x_0=400000 +y_0=100000 +a=6378206.4 +b=6356583.8", {-5, 1, 40, 60}, 1e-3,
     2e-7},
    {"cassini_sphere", 46, {6370997, 0, 10 * kDeg, 20 * kDeg}, "+proj=cass +lat_0=20 +lon_0=10 +R=6370997",
     {-20, 40, -70, 70}},
    {"hammer", 52, {6370997, 0, 0, 0, 30 * kDeg}, "+proj=hammer +lon_0=30 +R=6370997", {-149, 209, -89, 89}},
    {"grinten", 51, {6370997, 0, 0, 0, -90 * kDeg, 0, 0, 0, 0, 777, 888}, "+proj=vandg +lon_0=-90 +R=6370997",
     {-269, 89, -85, 85}},
    {"oblique_mercator_azimuth", 53,
     {kClarkeA, kClarkeB, 0.9999, -36.86989764584402, -133.6666666666667 * kDeg, 57 * kDeg, 5000000, -5000000, 0, 0, 0, 0, 1},
     "+proj=omerc +no_uoff +k_0=0.9999 +alpha=-36.86989764584402 +lonc=-133.6666666666667 +lat_0=57 "
     "+x_0=5000000 +y_0=-5000000 +a=6378206.4 +b=6356583.8",
     {-141, -129, 54, 60}},
    {"oblique_mercator_two_points", 53,
     {kWgsA, kWgsEs, 0.9996, 0, 0, 42 * kDeg, 100, 200, -100 * kDeg, 40 * kDeg, -80 * kDeg, 45 * kDeg, 0},
     "+proj=omerc +no_uoff +k_0=0.9996 +lat_0=42 +lon_1=-100 +lat_1=40 +lon_2=-80 +lat_2=45 +x_0=100 +y_0=200 "
     "+a=6378137 +es=0.00669437999014",
     {-105, -75, 35, 50}, 1e-3, 1e-9, true},
    {"rso_malaysia", 47, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
     "+proj=omerc +no_uoff +lat_0=4 +lonc=102.25 +alpha=323.0257905 +gamma=323.130102361111 +k=0.99984 "
     "+x_0=804670.24 +ellps=evrst69",
     {99.5, 104.5, 1.2, 6.8}, 1e-3, kRsoDeg},
    {"rso_brunei", 47, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
     "+proj=omerc +no_uoff +lat_0=4 +lonc=115 +alpha=53.3158204722222 +gamma=53.1301023611111 +k=0.99984 +x_0=0 "
     "+y_0=0 +ellps=evrstSS",
     {113.5, 117, 3.5, 7.5}, 1e-3, kRsoDeg},
    // The published inverse (two Newton steps and a series) holds to 1e-8
    // degrees.
    {"new_zealand_grid", 42, {}, "+proj=nzmg +ellps=intl", {166, 179, -47.5, -34}, 1e-3, 1e-8},
    // The projection's coefficients are single-precision values.
    {"alaska_grid", 44, {kClarkeA, kClarkeB}, "+proj=alsk +ellps=clrk66", {-170, -135, 54, 71}, 1.0, 1e-5},
    {"local_tangent_plane", 50, {kWgsA, kWgsEs, 0, 0, 0, 0, 0, 5 * kDeg, 52 * kDeg},
     "+proj=pipeline +step +proj=cart +a=6378137 +es=0.00669437999014 +step +proj=topocentric +lon_0=5 +lat_0=52 "
     "+a=6378137 +es=0.00669437999014",
     {4.95, 5.05, 51.95, 52.05}, 1e-3, kLocalDeg},
};
// clang-format on

class FurtherAgainstProj : public ::testing::TestWithParam<Case> {};

TEST_P(FurtherAgainstProj, ForwardInverseAndRoundTrip) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed: no outside comparison";
  const Case& c = GetParam();
  oracle::Proj proj(c.proj);
  ASSERT_TRUE(proj.ok()) << c.proj;
  Further run{c.code, c.parm};
  const int n = gctptest::compare(run, proj, c.box, c.tol_m, c.tol_deg, c.name, 9, c.shifted_origin);
  EXPECT_GE(n, 40) << "too few points inside the area";
}

INSTANTIATE_TEST_SUITE_P(Codes, FurtherAgainstProj, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Every further code with a counterpart in PROJ has a comparison above; 39,
// 40 and 49 have theirs with the routines' tests, 48 has none.
TEST(FurtherAgainstProj, EveryCodeIsCompared) {
  for (int code : {41, 42, 44, 46, 47, 50, 51, 52, 53, 54, 55}) {
    bool found = false;
    for (const Case& c : kCases) found = found || c.code == code;
    EXPECT_TRUE(found) << code;
  }
}

}  // namespace
