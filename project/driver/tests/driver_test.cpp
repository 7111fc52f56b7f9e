// The transformation driver and the seven-parameter datum shift, against
// PROJ where it has the same operation, and the driver's own rules: codes,
// zones, the units-only shortcut, the seam and the horizon flag.
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "oracle.hpp"
#include "prj_test_util.hpp"
#include "driver/driver.hpp"
#include "gctp/gctp.hpp"

namespace prj::detail {
void set_prompt(std::string_view text);
}

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

class DriverTest : public prjtest::PrjTest {
 protected:
  // One point through the pair.
  int point(double x, double y, double& xo, double& yo) {
    std::array<double, 2> p{x, y};
    int st = 0;
    prj::PRJPNT(p, st);
    xo = p[0];
    yo = p[1];
    return st;
  }
};

const std::string kGeoDegrees = "PROJECTION GEOGRAPHIC\nUNITS DD\nDATUM NAD27\nPARAMETERS\n";

TEST_F(DriverTest, GeographicNad27ToUtmZone11) {
  pair(kGeoDegrees, "PROJECTION UTM\nZONE 11\nUNITS METERS\nDATUM NAD27\nPARAMETERS\n");
  double x = 0, y = 0;
  ASSERT_EQ(point(-117, 34, x, y), 0);
  EXPECT_NEAR(x, 500000.000, 5e-4);
  EXPECT_NEAR(y, 3761961.527, 5e-4);
  // And back.
  prj::PRJDIR(2);
  ASSERT_EQ(point(x, y, x, y), 0);
  EXPECT_NEAR(x, -117, 1e-9);
  EXPECT_NEAR(y, 34, 1e-9);
}

// Pairs of systems on one figure, a grid of points through the driver and
// through a PROJ pipeline of the same two systems.
TEST_F(DriverTest, PairsAgreeWithProjWithinAMillimetre) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not available";
  struct Case {
    std::string from, to;
    std::string proj_from, proj_to;  // PROJ strings; "" for geographic degrees
    double lon0, lon1, lat0, lat1;   // the area of the grid, degrees
  };
  const std::string utm11 = "PROJECTION UTM\nZONE 11\nPARAMETERS\n";
  const std::string utm12 = "PROJECTION UTM\nZONE 12\nPARAMETERS\n";
  const std::string lcc_feet = "PROJECTION LAMBERT\nUNITS FEET\nPARAMETERS\n33 0 0\n45 0 0\n-96 0 0\n23 0 0\n0\n0\n";
  const std::string albers = "PROJECTION ALBERS\nPARAMETERS\n29 30 0\n45 30 0\n-96 0 0\n23 0 0\n0\n0\n";
  const std::string polyconic = "PROJECTION POLYCONIC\nPARAMETERS\n-100 0 0\n40 0 0\n200000\n100000\n";
  const std::string utm11_p = "+proj=utm +approx +zone=11 +ellps=clrk66";
  const std::string utm12_p = "+proj=utm +approx +zone=12 +ellps=clrk66";
  const std::string lcc_p = "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +ellps=clrk66 +units=us-ft";
  const std::string aea_p = "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +ellps=clrk66";
  const std::string poly_p = "+proj=poly +lat_0=40 +lon_0=-100 +x_0=200000 +y_0=100000 +ellps=clrk66";
  const std::vector<Case> cases{
      {"PROJECTION GEOGRAPHIC\nUNITS DD\nPARAMETERS\n", utm11, "", utm11_p, -119.5, -115, 20, 60},
      {utm11, utm12, utm11_p, utm12_p, -115.5, -114, 25, 50},
      {lcc_feet, albers, lcc_p, aea_p, -110, -80, 25, 50},
      {albers, polyconic, aea_p, poly_p, -105, -95, 30, 48},
      {utm12, "PROJECTION GEOGRAPHIC\nUNITS DD\nPARAMETERS\n", utm12_p, "", -112, -110, 10, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    prj::reset_pair();
    pair(c.from, c.to);
    std::string pipeline = "+proj=pipeline";
    if (c.proj_from.empty()) pipeline += " +step +proj=unitconvert +xy_in=deg +xy_out=rad";
    else pipeline += " +step +inv " + c.proj_from;
    if (c.proj_to.empty()) pipeline += " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
    else pipeline += " +step " + c.proj_to;
    const oracle::Proj proj(pipeline);
    ASSERT_TRUE(proj.ok()) << pipeline;
    // Source coordinates of the grid: geographic degrees, or projected by PROJ.
    const oracle::Proj source(c.proj_from.empty() ? "+proj=noop" : c.proj_from);
    const double tol = c.proj_to.empty() ? 1e-8 : 1e-3;
    for (int i = 0; i <= 6; ++i) {
      for (int j = 0; j <= 6; ++j) {
        const double lon = c.lon0 + (c.lon1 - c.lon0) * i / 6, lat = c.lat0 + (c.lat1 - c.lat0) * j / 6;
        double sx = lon, sy = lat;
        if (!c.proj_from.empty()) {
          ASSERT_TRUE(source.forward(lon * kDeg, lat * kDeg, sx, sy));
        }
        double ex = 0, ey = 0, x = 0, y = 0;
        ASSERT_TRUE(proj.forward(sx, sy, ex, ey));
        ASSERT_EQ(point(sx, sy, x, y), 0) << lon << " " << lat;
        EXPECT_NEAR(x, ex, tol) << lon << " " << lat;
        EXPECT_NEAR(y, ey, tol) << lon << " " << lat;
      }
    }
  }
}

// Two user datums on two figures: the shift through earth-centred
// coordinates with the source values and the negated target values.
TEST_F(DriverTest, SevenParameterShiftAgreesWithAHelmertPipeline) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not available";
  pair(
      "PROJECTION GEOGRAPHIC\nUNITS DD\nDATUM USER_DEFINED -8 160 176 0.3 -0.2 0.5 1.5\nSPHEROID CLARKE1866\n"
      "PARAMETERS\n",
      "PROJECTION GEOGRAPHIC\nUNITS DD\nDATUM USER_DEFINED 1.2 -2 3 -0.1 0.05 -0.6 -0.4\nSPHEROID WGS84\n"
      "PARAMETERS\n");
  const prj::Datcmn& d = prj::datcmn;
  ASSERT_EQ(prj::prjcmn.Idat[1], -9999);
  ASSERT_EQ(prj::prjcmn.Idat[2], -9999);
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=cart +a=%.17g +b=%.17g "
                "+step +proj=helmert +x=%.17g +y=%.17g +z=%.17g +rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g "
                "+convention=coordinate_frame "
                "+step +proj=helmert +x=%.17g +y=%.17g +z=%.17g +rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g "
                "+convention=coordinate_frame "
                "+step +inv +proj=cart +a=%.17g +b=%.17g +step +proj=unitconvert +xy_in=rad +xy_out=deg",
                d.spheroid[1][0], d.spheroid[1][1], d.params[1][0], d.params[1][1], d.params[1][2], d.params[1][3],
                d.params[1][4], d.params[1][5], d.params[1][6], -d.params[2][0], -d.params[2][1], -d.params[2][2],
                -d.params[2][3], -d.params[2][4], -d.params[2][5], -d.params[2][6], d.spheroid[2][0], d.spheroid[2][1]);
  const oracle::Proj proj(buf);
  ASSERT_TRUE(proj.ok()) << buf;
  double moved = 0;
  for (double lon : {-179.0, -120.0, -3.0, 0.0, 45.5, 151.0}) {
    for (double lat : {-80.0, -33.3, 0.0, 12.0, 51.5, 85.0}) {
      double ex = 0, ey = 0, x = 0, y = 0;
      ASSERT_TRUE(proj.forward(lon, lat, ex, ey));
      ASSERT_EQ(point(lon, lat, x, y), 0);
      EXPECT_NEAR(x, ex, 1e-9) << lon << " " << lat;
      EXPECT_NEAR(y, ey, 1e-9) << lon << " " << lat;
      moved = std::max(moved, std::abs(y - lat));
    }
  }
  EXPECT_GT(moved, 1e-4);  // the shift is not an identity
}

TEST_F(DriverTest, EqualSevenParameterDatumsAndNoShiftLeaveThePoint) {
  struct Case {
    int source, target;
    bool equal_values;
  };
  const std::vector<Case> cases{{-9999, -9999, true}, {-9999, -10, false}, {-10, -8888, false}, {1, 1, false}};
  for (const Case& c : cases) {
    prj::reset_pair();
    prj::Datcmn& d = prj::datcmn;
    d.spheroid[1] = {6378206.4, 6356583.8};
    d.spheroid[2] = c.equal_values ? d.spheroid[1] : std::array<double, 2>{6378137.0, 6356752.314};
    d.params[1] = {10, 20, 30, 1, 2, 3, 4};
    d.params[2] = c.equal_values ? d.params[1] : std::array<double, 7>{};
    std::array<double, 2> p{-1.2, 0.7};
    int st = 1;
    prj::DATSHT(c.source, c.target, p, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(p, (std::array<double, 2>{-1.2, 0.7})) << c.source << " " << c.target;
  }
  // One value apart by more than the last place: the point moves.
  prj::Datcmn& d = prj::datcmn;
  d.params[2] = d.params[1];
  d.params[2][6] = std::nextafter(std::nextafter(4.0, 5.0), 5.0);
  std::array<double, 2> p{-1.2, 0.7};
  int st = 0;
  prj::DATSHT(-9999, -9999, p, st);
  EXPECT_NE(p, (std::array<double, 2>{-1.2, 0.7}));
}

TEST_F(DriverTest, DatumsWithoutACommonMethodEndTheRunOnlyWhileDefining) {
  std::array<double, 2> p{-1.2, 0.7};
  int st = 0;
  prj::DATSHT(4, 3, p, st);  // island datum to HPGN: no rule
  EXPECT_EQ(st, 0);
  EXPECT_EQ(p, (std::array<double, 2>{-1.2, 0.7}));
  vm::base::testing::ExitTrap trap;
  prj::detail::set_prompt("Project");
  EXPECT_THROW(prj::DATSHT(4, 3, p, st), vm::base::ProcessExit);
  prj::detail::set_prompt("");
  EXPECT_THAT(messages_.text(), ::testing::HasSubstr("Input and output datums do not share a common transformation"));
}

// Codes, units and zones that the driver refuses, each with its status and
// message; and the zones it takes.
TEST_F(DriverTest, RefusedCodesUnitsAndZones) {
  struct Case {
    int insys, inzone, inunit, iosys, iozone, iounit;
    int status;
    const char* message;
  };
  const std::vector<Case> cases{
      {57, 61, 2, 0, 61, 0, 1, "Illegal source reference code: 57."},
      {0, 61, 0, -1, 61, 0, 2, "Illegal target reference system code: -1."},
      {0, 61, 8, 0, 61, 0, 3, "Illegal source unit code: 8."},
      {0, 61, 0, 0, 61, -2, 4, "Illegal target unit code: -2."},
      {4, 0, 2, 0, 61, 0, 7, "Illegal source zone number: 0."},
      {0, 61, 0, 4, 12, 2, 8, "Illegal target zone number: 12."},
      {0, 61, 1, 0, 61, 0, 12, "Inconsistant unit codes."},  // feet for a geographic system
  };
  for (const Case& c : cases) {
    messages_.clear();
    std::array<double, 15> pin{}, pio{};
    pin[2] = pio[2] = 330000;  // a Lambert with standard parallels
    pin[3] = pio[3] = 450000;
    std::array<double, 2> in{0.1, 0.2}, out{};
    int st = 0;
    prj::GTRNZ0(in, c.insys, c.inzone, pin, c.inunit, 0, 0, out, c.iosys, c.iozone, pio, c.iounit, 0, 0, 0, 0, st);
    EXPECT_EQ(st, c.status) << c.message;
    EXPECT_THAT(messages_.text(), ::testing::HasSubstr(c.message));
  }
  // UTM with zone 0 takes the zone from the longitude in slot 3.
  std::array<double, 15> pin{}, pio{};
  pio[2] = -1170000;
  std::array<double, 2> in{-117 * kDeg, 34 * kDeg}, out{};
  int st = 0;
  prj::GTRNZ0(in, 0, 61, pin, 0, 0, 0, out, 1, 0, pio, 2, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(out[0], 500000.0, 1e-3);
}

TEST_F(DriverTest, SameSystemZoneAndDatumOnlyConvertsUnits) {
  std::array<double, 15> pin{}, pio{};
  // A Lambert in feet to the same Lambert in meters: the parameters would
  // make no projection at all, so any routine call would fail.
  std::array<double, 2> in{1000.0, -2000.0}, out{};
  prj::crschk.Crsnow = 1;
  int st = 0;
  prj::GTRNZ0(in, 4, 62, pin, 1, 0, 0, out, 4, 62, pio, 2, 0, 0, 2, 2, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(out[0], 1000.0 * 0.30480060960121919);
  EXPECT_DOUBLE_EQ(out[1], -2000.0 * 0.30480060960121919);
  EXPECT_EQ(prj::crschk.Crsnow, 0);
  // With zone 0 (UTM, the zone from slot 3) the full road is taken, and
  // back to the same coordinates.
  pin[2] = pio[2] = -1170000;
  std::array<double, 2> utm{500000.0, 3761961.527};
  prj::GTRNZ0(utm, 1, 0, pin, 2, 0, 0, out, 1, 0, pio, 2, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(out[0], 500000.0, 1e-3);
  EXPECT_NEAR(out[1], 3761961.527, 1e-3);
}

// The target longitude is kept within one turn around the central meridian,
// and a wrap marks a horizon crossing.
TEST_F(DriverTest, SeamWrapsTheLongitudeAndMarksTheCrossing) {
  std::array<double, 15> pin{}, pio{};
  struct Case {
    double cm, lon;  // radians
    double expect;
    int crossed;
  };
  const double pi = std::numbers::pi;
  const std::vector<Case> cases{
      {0.0, pi + 0.1, -pi + 0.1, 1},
      {0.5, 0.5 + pi + 0.1, 0.5 - pi + 0.1, 1},
      {0.0, -pi - 0.2, pi - 0.2, 1},
      {0.0, 3.0, 3.0, 0},
  };
  for (const Case& c : cases) {
    prj::prjcmn.Cenmer = c.cm;
    // Geographic radians to an equirectangular map on a sphere of radius 1:
    // x is the longitude itself.
    pio.fill(0);
    pio[0] = 1.0;
    std::array<double, 2> in{c.lon, 0.1}, out{};
    int st = 0;
    prj::GTRNZ0(in, 0, 61, pin, 0, 0, 0, out, 17, 62, pio, 2, 0, 19, 0, 0, st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(out[0], c.expect - 0.0, 1e-12) << c.lon;
    EXPECT_EQ(prj::crschk.Crsnow, c.crossed) << c.lon;
  }
  prj::prjcmn.Cenmer = 0;
  // A geographic target: a longitude at the seam is held just inside it, on
  // the side of the source point, and marks the crossing.
  std::array<double, 2> in{3.14159, 0.2}, out{};
  int st = 0;
  pio.fill(0);
  prj::GTRNZ0(in, 0, 61, pin, 0, 0, 0, out, 0, 61, pio, 0, 0, 0, 0, 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(out[0], pi - 1e-5);
  EXPECT_EQ(prj::crschk.Crsnow, 1);
}

// The further projections: codes 38 and 43 are the polar stereographic and
// transverse Mercator routines with their own parameters; 37 and below are
// no further projection, and 45 (UNKNOWN) writes nothing.
TEST_F(DriverTest, FurtherProjectionDispatch) {
  std::array<double, 15> p{};
  p[0] = 6377563.396;
  p[1] = 0.00667054;
  p[2] = 0.9996012449264526;
  p[4] = -20000;
  p[5] = 490000;
  p[6] = 400000;
  p[7] = -100000;
  const std::array<double, 2> ll{-1 * kDeg, 52 * kDeg};
  std::array<double, 2> direct{}, via{};
  int sw = 0, zone = 62, st = 0;
  gctp::forward(9, sw, zone, p, direct, ll, 0, st);
  ASSERT_EQ(st, 0);
  sw = 0;
  prj::ADDPRF(sw, ll, 43, 62, 2, 9, p, via, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(via, direct);
  std::array<double, 2> back{};
  sw = 0;  // the inverse routine has its own constants
  prj::ADDPRI(sw, via, 43, 62, 2, 9, p, back, st);
  EXPECT_NEAR(back[0], ll[0], 1e-12);
  std::array<double, 2> untouched{7, 7};
  prj::ADDPRF(sw, ll, 45, 62, 2, 9, p, untouched, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(untouched, (std::array<double, 2>{7, 7}));
  prj::ADDPRF(sw, ll, 37, 62, 2, 9, p, untouched, st);
  EXPECT_EQ(st, -1);
  EXPECT_THAT(messages_.text(), ::testing::HasSubstr("Projection flag out ot range."));
}

// The extended (21 to 37) and further (39 to 55) projections join the
// driver when their packages are in the library.
TEST_F(DriverTest, ExtendedAndFurtherCodesRunThroughTheDriver) {
#if __has_include("egctp/egctp.hpp") && __has_include("gctp/further.hpp")
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not available";
  struct Case {
    int code;
    const char* proj;
  };
  for (const Case& c : {Case{52, "+proj=hammer +R=6370997"}, Case{28, "+proj=moll +R=6370997"}}) {
    SCOPED_TRACE(c.code);
    const oracle::Proj proj(c.proj);
    for (const auto& ll : std::vector<std::array<double, 2>>{{-120, 40}, {10, -30}, {170, 75}}) {
      std::array<double, 15> geo{}, parm{};
      std::array<double, 2> in{ll[0] * kDeg, ll[1] * kDeg}, xy{}, back{};
      int st = 0;
      prj::reset_pair();
      prj::GTRNZ0(in, 0, 61, geo, 0, 0, 19, xy, c.code, 62, parm, 2, 0, 19, 0, 0, st);
      ASSERT_EQ(st, 0);
      double ex = 0, ey = 0;
      ASSERT_TRUE(proj.forward(in[0], in[1], ex, ey));
      // The package's constants agree with PROJ's to about 1e-7 relative.
      EXPECT_NEAR(xy[0], ex, 1e-3 + 2e-7 * std::abs(ex));
      EXPECT_NEAR(xy[1], ey, 1e-3 + 2e-7 * std::abs(ey));
      prj::reset_pair();
      prj::GTRNZ0(xy, c.code, 62, parm, 2, 0, 19, back, 0, 61, geo, 0, 0, 19, 0, 0, st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(back[0], in[0], 1e-9);
      EXPECT_NEAR(back[1], in[1], 1e-9);
    }
  }
#else
  GTEST_SKIP() << "the extended and further projections are not part of this library";
#endif
}

TEST_F(DriverTest, SpheroidSettingFillsTheFigure) {
  // Code 36 is beyond the table: Clarke 1866, and the default figure too.
  std::array<double, 15> p{};
  int code = 36;
  vm::SPHDZ0(code, 0, p);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(p[0], 6378206.4);
  EXPECT_EQ(gctp::default_figure().a, 6378206.4);
  // A negative code fills a and e^2 even when slot 1 is set.
  p[0] = 1.0;
  code = -8;
  vm::SPHDZ0(code, 0, p);
  EXPECT_EQ(p[0], 6378137.0);
  EXPECT_NEAR(p[1], 0.00669438, 1e-8);
  gctp::reset_default_figure();
}

}  // namespace
