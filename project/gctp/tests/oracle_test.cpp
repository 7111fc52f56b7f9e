// Every projection code against PROJ over a grid of points in its valid area:
// forward within 1 mm, inverse within 1e-9 degrees, and the round trip.
// The transverse Mercator series (codes 1, 9 and the transverse Mercator
// zones) is held to 2 mm and 1e-8 degrees within 3 degrees of its central
// meridian. Every known difference is asserted as such.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "gctp/gctp.hpp"
#include "compare.hpp"
#include "oracle.hpp"
#include "vmbase/msg.hpp"

namespace {

using gctptest::Box;
using gctptest::kDeg;
using gctptest::Parm;

struct Case {
  const char* name;
  int code;
  int zone;
  Parm parm;
  const char* proj;
  Box box;
  double tol_m = 1e-3;
  double tol_deg = 1e-9;
  // PROJ's grid differs from ours by a shift of the origin only.
  bool shifted_origin = false;
};

constexpr double kTmTolM = 2e-3, kTmTolDeg = 1e-8;
// Codes 7 and 8 take the meridian distance from its series to e^6, PROJ from
// a longer one: the forward agrees within 1 mm, the inverse within 1e-8
// degrees (half a millimetre) at the higher latitudes.
constexpr double kMeridianTolDeg = 1e-8;

// Slots: 1 axis/radius, 2 e^2 or b, 3.., packed angles; see the routines.
// clang-format off
const Case kCases[] = {
    {"utm32_clarke", 1, 32, {}, "+proj=utm +zone=32 +ellps=clrk66", {6, 12, 0, 80}, kTmTolM, kTmTolDeg},
    {"utm19_south_wgs84", 1, 19, {6378137.0, 0.00669437999014, 0, -1}, "+proj=utm +zone=19 +south +a=6378137 +es=0.00669437999014",
     {-72, -66, -80, 0}, kTmTolM, kTmTolDeg},
    {"utm_zone_from_longitude", 1, 0, {0, 0, 30000.0, 0}, "+proj=utm +zone=31 +ellps=clrk66", {0, 6, 0, 60}, kTmTolM,
     kTmTolDeg},
    {"albers_conus", 3, 62, {0, 0, 293000, 453000, -960000, 230000, 1000000, 200000},
     "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +x_0=1000000 +y_0=200000 +ellps=clrk66",
     {-125, -65, 20, 55}},
    {"albers_sphere_south", 3, 62, {6370997, 0, -200000, -500000, 1350000, -300000},
     "+proj=aea +lat_1=-20 +lat_2=-50 +lat_0=-30 +lon_0=135 +R=6370997", {110, 160, -45, -10}},
    {"albers_one_parallel", 3, 62, {0, 0, 450000, 450000, 100000, 400000}, "+proj=aea +lat_1=45 +lat_2=45 +lat_0=40 +lon_0=10 +ellps=clrk66",
     {-10, 30, 30, 60}},
    {"lambert_conus", 4, 62, {0, 0, 330000, 450000, -960000, 230000},
     "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +ellps=clrk66", {-125, -65, 20, 55}},
    {"lambert_south_grs80", 4, 62, {6378137, 6356752.314140356, -180000, -360000, 1320000, -320000, 500000, 10000000},
     "+proj=lcc +lat_1=-18 +lat_2=-36 +lat_0=-32 +lon_0=132 +x_0=500000 +y_0=10000000 +ellps=GRS80",
     {110, 155, -45, -10}},
    {"lambert_one_parallel", 4, 62, {0, 0, 450000, 450000, 0, 450000}, "+proj=lcc +lat_1=45 +lat_0=45 +lon_0=0 +ellps=clrk66",
     {-20, 20, 30, 70}},
    {"mercator_true_scale_30", 5, 62, {0, 0, 0, 0, -1000000, 300000, 100, 200},
     "+proj=merc +lat_ts=30 +lon_0=-100 +x_0=100 +y_0=200 +ellps=clrk66", {-180, 180, -85, 85}},
    {"mercator_sphere", 5, 62, {6370997, 0, 0, 0, 0, 0}, "+proj=merc +R=6370997", {-170, 170, -80, 80}},
    {"polar_north_ts70", 6, 62, {0, 0, 0, 0, -450000, 700000, 2000000, 2000000},
     "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +x_0=2000000 +y_0=2000000 +ellps=clrk66", {-180, 180, 50, 90}},
    {"polar_south_ts71", 6, 62, {6378137, 0.00669437999014, 0, 0, 0, -710000},
     "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0 +a=6378137 +es=0.00669437999014", {-180, 180, -90, -50}},
    {"polar_north_at_pole", 6, 62, {0, 0, 0, 0, 1000000, 900000}, "+proj=stere +lat_0=90 +lat_ts=90 +lon_0=100 +ellps=clrk66",
     {-180, 180, 60, 90}},
    {"polyconic", 7, 62, {0, 0, 0, 0, -960000, 300000, 50000, 60000},
     "+proj=poly +lon_0=-96 +lat_0=30 +x_0=50000 +y_0=60000 +ellps=clrk66", {-110, -82, 10, 60}, 1e-3, kMeridianTolDeg},
    {"polyconic_sphere", 7, 62, {6370997, 0, 0, 0, 200000, 0}, "+proj=poly +lon_0=20 +R=6370997", {0, 40, -60, 60}},
    {"equidistant_two", 8, 62, {0, 0, 330000, 450000, -960000, 230000, 0, 0, 1},
     "+proj=eqdc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +ellps=clrk66", {-125, -65, 10, 60}, 1e-3, kMeridianTolDeg},
    {"equidistant_one", 8, 62, {0, 0, 400000, -300000, 50000, 300000, 10, 20, 0},
     "+proj=eqdc +lat_1=40 +lat_2=40 +lat_0=30 +lon_0=5 +x_0=10 +y_0=20 +ellps=clrk66", {-25, 35, 0, 70}, 1e-3,
     kMeridianTolDeg},
    {"transverse_mercator", 9, 62, {0, 0, 0.9996, 0, -750000, 300000, 500000, 100000},
     "+proj=tmerc +k_0=0.9996 +lon_0=-75 +lat_0=30 +x_0=500000 +y_0=100000 +ellps=clrk66", {-78, -72, 0, 80}, kTmTolM,
     kTmTolDeg},
    {"transverse_mercator_sphere", 9, 62, {6370997, 0, 1.0, 0, 100000, -100000},
     "+proj=tmerc +k_0=1 +lon_0=10 +lat_0=-10 +R=6370997", {-30, 50, -70, 74}},  // the equator: see the routines' tests
    {"stereographic", 10, 62, {6370997, 0, 0, 0, -1.7453292519943295, 0.7853981633974483, 100, 200},
     "+proj=stere +lat_0=45 +lon_0=-100 +x_0=100 +y_0=200 +R=6370997", {-160, -40, -10, 90}},
    {"lambert_azimuthal", 11, 62, {6370997, 0, 0, 0, -1000000, 450000}, "+proj=laea +lat_0=45 +lon_0=-100 +R=6370997",
     {-170, -30, -20, 90}},
    {"azimuthal_equidistant", 12, 62, {6370997, 0, 0, 0, -1000000, 450000},
     "+proj=aeqd +lat_0=45 +lon_0=-100 +R=6370997", {-180, 180, -40, 90}},
    {"gnomonic", 13, 62, {6370997, 0, 0, 0, -1000000, 450000}, "+proj=gnom +lat_0=45 +lon_0=-100 +R=6370997",
     {-140, -60, 20, 80}},
    {"orthographic", 14, 62, {6370997, 0, 0, 0, -1000000, 450000}, "+proj=ortho +lat_0=45 +lon_0=-100 +R=6370997",
     {-150, -50, 0, 85}},
    {"perspective", 15, 62, {6370997, 0, 3000000, 0, -1000000, 450000, 10, 20},
     "+proj=nsper +h=3000000 +lat_0=45 +lon_0=-100 +x_0=10 +y_0=20 +R=6370997", {-125, -75, 25, 65}},
    {"sinusoidal", 16, 62, {6370997, 0, 0, 0, -1000000, 0, 1000, 2000},
     "+proj=sinu +lon_0=-100 +x_0=1000 +y_0=2000 +R=6370997", {-180, 180, -85, 85}},
    {"equirectangular", 17, 62, {6370997, 0, 0, 0, -1000000, 300000}, "+proj=eqc +lat_ts=30 +lon_0=-100 +R=6370997",
     {-180, 180, -90, 90}},
    {"miller", 18, 62, {6370997, 0, 0, 0, -1000000, 0}, "+proj=mill +lon_0=-100 +R=6370997", {-180, 180, -89, 89}},
    // Away from the equator; there the formula is asserted on its own.
    {"van_der_grinten", 19, 62, {6370997, 0, 0, 0, -1000000, 0, 10, 20},
     "+proj=vandg +lon_0=-100 +x_0=10 +y_0=20 +R=6370997", {-180, 180, 10, 85}},
    {"van_der_grinten_low", 19, 62, {6370997, 0, 0, 0, -1000000}, "+proj=vandg +lon_0=-100 +R=6370997",
     {-170, 170, 0.5, 10}},
    // Inside the bounding circle: on it PROJ's closed-form inverse loses 1e-6 degrees.
    {"van_der_grinten_south", 19, 62, {6370997, 0, 0, 0, 300000}, "+proj=vandg +lon_0=30 +R=6370997",
     {-145, 205, -85, -10}},
    {"hotine_azimuth", 20, 62,
     {0, 0, 0.9999, -365211.6315, -1334000, 570000, 5000000, -5000000, 0, 0, 0, 0, 1},
     "+proj=omerc +no_uoff +k_0=0.9999 +alpha=-36d52'11.6315 +lonc=-133d40 +lat_0=57 +x_0=5000000 +y_0=-5000000 "
     "+ellps=clrk66",
     {-141, -129, 54, 60}},
    {"hotine_two_points", 20, 62,
     {6378137, 0.00669437999014, 0.9996, 0, 0, 420000, 100, 200, -1000000, 400000, -800000, 450000, 0},
     "+proj=omerc +no_uoff +k_0=0.9996 +lat_0=42 +lon_1=-100 +lat_1=40 +lon_2=-80 +lat_2=45 +x_0=100 +y_0=200 "
     "+a=6378137 +es=0.00669437999014",
     {-105, -75, 35, 50}, 1e-3, 1e-9, true},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AgainstProj : public ::testing::TestWithParam<Case> {};

TEST_P(AgainstProj, ForwardInverseAndRoundTrip) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed: no outside comparison";
  const Case& c = GetParam();
  oracle::Proj proj(c.proj);
  ASSERT_TRUE(proj.ok()) << c.proj;
  gctptest::Routines run(c.code, c.zone, c.parm);
  const int n = gctptest::compare(run, proj, c.box, c.tol_m, c.tol_deg, c.name, 9, c.shifted_origin);
  EXPECT_GE(n, 40) << "too few points inside the area";
}

INSTANTIATE_TEST_SUITE_P(Codes, AgainstProj, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Every code of the package has a comparison above.
TEST(AgainstProj, EveryCodeIsCompared) {
  for (int code = 1; code <= 20; ++code) {
    if (code == 2) continue;  // the zones have their own comparison
    bool found = false;
    for (const Case& c : kCases) found = found || c.code == code;
    EXPECT_TRUE(found) << code;
  }
}

}  // namespace
