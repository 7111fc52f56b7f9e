// The dispatcher's statuses, figure setup and re-initialisation, the known
// differences from PROJ, and the failures of the extended projections.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "oracle.hpp"
#include "egctp/egctp.hpp"
#include "gctp/further.hpp"
#include "vmbase/msg.hpp"

#if VOK_HAVE_PROJ
#include <geodesic.h>
#endif

namespace {

using Parm = std::array<double, 15>;
using vm::base::testing::MessageCapture;
constexpr double kPi = std::numbers::pi, kDeg = kPi / 180.0, kR = 6370997.0;

// Forward from code 21 into `code`, and back.
int fwd(int code, const Parm& p, double lon, double lat, double& x, double& y, int sph = 19, int zone = 62,
        int unit = 2) {
  static int sw = 0;
  std::array<double, 2> in{lon, lat}, out{NAN, NAN};
  const Parm geo{};
  int status = -9;
  vm::EGTRAN(sw, in, 21, 61, geo, 0, sph, out, code, zone, p, unit, sph, status);
  x = out[0];
  y = out[1];
  return status;
}
int inv(int code, const Parm& p, double x, double y, double& lon, double& lat, int sph = 19, int zone = 62) {
  static int sw = 0;
  std::array<double, 2> in{x, y}, out{NAN, NAN};
  const Parm geo{};
  int status = -9;
  vm::EGTRAN(sw, in, code, zone, p, 2, sph, out, 21, 61, geo, 0, sph, status);
  lon = out[0];
  lat = out[1];
  return status;
}

TEST(Egtran, ChecksCodesAndUnits) {
  struct Case {
    int incode, inunit, iocode, iounit, status;
  };
  const Case cases[] = {{21, 0, 21, 0, 0}, {21, 4, 21, 0, 3}, {21, 0, 21, 4, 4}, {21, 4, 26, 4, 4},
                        {26, 4, 21, 0, 3}, {21, 0, 38, 2, 2}, {20, 2, 21, 0, 1}, {21, 0, 26, 7, 0}};
  for (const Case& c : cases) EXPECT_EQ(vm::ECHKSU(c.incode, c.inunit, c.iocode, c.iounit), c.status) << c.incode;
  int sw = 0, status = -1;
  const Parm p{};
  std::array<double, 2> in{0.3, 0.4}, out{};
  vm::EGTRAN(sw, in, 21, 61, p, 0, 19, out, 21, 61, p, 0, 19, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, in);
}

TEST(Egtran, FigureSetup) {
  struct Case {
    int code;
    double p1, p2, a, es;
    int ellipsoid;
  };
  const double b84 = 6356753.39;  // the table's own WGS84, not a (1 - f)
  // clang-format off
  const Case cases[] = {
      {19, 7000000, 0, kR, 0, 0},
      {0, 7000000, 0, 7000000, 0, 1},
      {0, 6378137, 0.006694, 6378137, 0.006694, 1},
      {0, 6378137, 6356752.3, 6378137, 1 - (6356752.3 / 6378137) * (6356752.3 / 6378137), 1},
      {27, 0, 0, 6378137, (6378137.0 * 6378137.0 - b84 * b84) / (6378137.0 * 6378137.0), 1},
      {-4, 0, 0, 6378388.0, 1 - (6356911.94613 / 6378388.0) * (6356911.94613 / 6378388.0), 1},
      // No real figure in the slots, or no row: the code's row or Clarke 1866.
      {0, 6378137, -0.1, 6378206.4, 1 - (6356583.8 / 6378206.4) * (6356583.8 / 6378206.4), 1},
      {40, 0, 0, 6378206.4, 1 - (6356583.8 / 6378206.4) * (6356583.8 / 6378206.4), 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    Parm p{};
    p[0] = c.p1;
    p[1] = c.p2;
    EXPECT_EQ(vm::ESPHER(c.code, p), 1);
    const egctp::Compro& f = egctp::compro;
    EXPECT_DOUBLE_EQ(f.a, c.a) << c.code;
    EXPECT_NEAR(f.es, c.es, 1e-15) << c.code;
    EXPECT_EQ(f.ellipsoid, c.ellipsoid) << c.code;
  }
}

TEST(Egtran, ReducesTheInverseLongitude) {
  EXPECT_NEAR(vm::REDANG(3.5), 3.5 - 2 * kPi, 1e-15);
  EXPECT_EQ(vm::REDANG(-kPi), -kPi);
  // Gall's inverse at x beyond the map's edge gives 3.5 rad: the dispatcher
  // brings it back.
  const Parm p{kR};
  double lon = 0, lat = 0;
  ASSERT_EQ(inv(35, p, 3.5 * kR / 1.414213562373095, 0, lon, lat), 0);
  EXPECT_NEAR(lon, 3.5 - 2 * kPi, 1e-12);
}

// Two sides with the same extended code and different parameters each get
// their own constants, though the record is shared.
TEST(Egtran, SidesOfOneCodeKeepTheirOwnConstants) {
  const Parm a{kR, 0, 0}, b{kR, 0, 90 * kDeg};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, lon = 0, lat = 0;
  ASSERT_EQ(fwd(28, a, 0.5, 0.5, x1, y1, 19, 61), 0);
  ASSERT_EQ(fwd(28, b, 0.5, 0.5, x2, y2, 19, 62), 0);
  EXPECT_NE(x1, x2);
  ASSERT_EQ(inv(28, a, x1, y1, lon, lat, 19, 61), 0);
  EXPECT_NEAR(lon, 0.5, 1e-9);
  ASSERT_EQ(inv(28, b, x2, y2, lon, lat, 19, 62), 0);
  EXPECT_NEAR(lon, 0.5, 1e-9);
}

TEST(Egtran, InitialisationFailuresAndPointFailures) {
  struct Case {
    const char* what;
    int code;
    Parm p;
    int sph;
    double lon, lat;
    int status;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"aspect type 2", 30, {kR, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2}, 19, 0, 0, 12, "Incorrect aspect or type."},
      {"oblique on sphere code 21", 30, {0, 0, 0, 0.5, 1, 0.6, 1, 0, 0, 0, 0, 0, 0, 0, 1}, 21, 0, 0, 12,
       "Incorrect spheriod code."},
      {"parallel on the equator", 36, {kR, 0, 0, 1e-8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 19, 0, 0.5, 12,
       "A standard parallel is on the equator."},
      {"other hemisphere", 36, {kR, 0, 0, 0.7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 19, 0, -0.1, 11, ""},
      {"gnomonic 90 degrees away", 27, {kR, 0, 0, 0}, 19, kPi / 2 + 1e-9, 0, 11, ""},
      {"oblique Mercator centre at a pole", 22, {0, 0, 0, 0, 0, 0, 1, 0, kPi / 2 - 5e-8}, 0, 0, 0, 12,
       "Central point P0 at a pole."},
      {"oblique Mercator centre on the equator", 22, {0, 0, 0, 0, 0, 0, 1, 0, 0}, 0, 0, 0, 12,
       "Central point P0 at the equator."},
      {"oblique Mercator P1 on the equator", 22, {0, 0, 0, 0, 1, 0.5, 1, 0, 0.3, 0, 0, 0, 0, 0, 1}, 0, 0, 0, 12,
       "Base point P1 at a pole"},
      {"oblique Mercator P2 at a pole", 22, {0, 0, 0, 0.4, 1, kPi / 2, 1, 0, 0.3, 0, 0, 0, 0, 0, 1}, 0, 0, 0, 12,
       "Base point P2 at a pole."},
      {"oblique Mercator one parallel", 22, {0, 0, 0, 0.5, 1, 0.5 + 5e-8, 1, 0, 0.3, 0, 0, 0, 0, 0, 1}, 0, 0, 0, 12,
       "Base point P1 and P2 on the same parallel."},
      {"two-point A east of B", 25, {kR, 0, 0.5, 0.5, 0.5, 0.2}, 19, 0, 0, 12,
       "Base point A must be west of basepoint B"},
      {"bipolar at a pole", 24, {kR}, 19, 0, kPi / 2, 11, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    MessageCapture cap;
    double x = 0, y = 0;
    EXPECT_EQ(fwd(c.code, c.p, c.lon, c.lat, x, y, c.sph), c.status) << c.what;
    if (*c.message) {
      EXPECT_TRUE(cap.contains(c.message)) << c.what;
    }
  }
}

TEST(Extended, SpecialPoints) {
  double x = 0, y = 0, lon = 0, lat = 0;
  // Mollweide: the antimeridian on the equator, and the inverse just beyond
  // the top edge (the pole) and farther (no point).
  const Parm moll{kR, 0, 0.2};
  ASSERT_EQ(fwd(28, moll, 0.2 + kPi, 0, x, y), 0);
  EXPECT_NEAR(std::fabs(x), 0.9003163 * kR * kPi, 1e-6);
  const double top = 1.414213562373095 * kR;
  ASSERT_EQ(inv(28, moll, 0, top * 1.000005, lon, lat), 0);
  EXPECT_DOUBLE_EQ(lat, kPi / 2);
  EXPECT_EQ(inv(28, moll, 0, top * 1.0001, lon, lat), 11);
  // Eckert IV and VI at the poles: the top and bottom edges.
  for (int code : {26, 31}) {
    const Parm p{kR};
    ASSERT_EQ(fwd(code, p, 0.3, kPi / 2, x, y), 0);
    EXPECT_GT(y, 0.0);
    ASSERT_EQ(fwd(code, p, 0.3, -kPi / 2, x, y), 0);
    EXPECT_LT(y, 0.0);
  }
  // Robinson: 90 degrees is the last entry.
  const Parm rob{kR, 0, 0, 0, 0, 0, 0, 0, 0, 100, 200};
  ASSERT_EQ(fwd(29, rob, 0, kPi / 2, x, y), 0);
  EXPECT_NEAR(y, kR * kPi / 2 + 200, 1e-6);
  // Hammer and gnomonic inverses at the centre.
  const Parm ham{kR, 0, 0.4};
  ASSERT_EQ(inv(34, ham, 0, 0, lon, lat), 0);
  EXPECT_DOUBLE_EQ(lon, 0.4);
  EXPECT_EQ(lat, 0.0);
  EXPECT_EQ(inv(34, ham, 2.1 * kR, 2.1 * kR, lon, lat), 11);
  const Parm gno{kR, 0, 0.4, 0.6};
  ASSERT_EQ(inv(27, gno, 1, 1, lon, lat), 0);
  EXPECT_DOUBLE_EQ(lon, 0.4);
  EXPECT_DOUBLE_EQ(lat, 0.6);
  // Two-point: base point A, and a point on the far arc of the base circle.
  const Parm tp{kR, 0, -0.5, 0, 0.5, 0};
  ASSERT_EQ(fwd(25, tp, -0.5, 0, x, y), 0);
  EXPECT_NEAR(x, -kR * 1.0 / 2, 1e-6);
  EXPECT_NEAR(y, 0.0, 1e-6);
  EXPECT_EQ(fwd(25, tp, kPi, 0, x, y), 50);
}

TEST(Extended, RoundTrips) {
  struct Case {
    const char* what;
    int code;
    Parm p;
    int sph;
    double lon, lat, tol;
  };
  // clang-format off
  const Case cases[] = {
      {"bipolar", 24, {kR}, 19, -100 * kDeg, 30 * kDeg, 1e-6},
      {"bipolar far south", 24, {kR}, 19, -70 * kDeg, -10 * kDeg, 1e-6},
      {"bipolar 90 degrees from its pole", 24, {kR}, 19, -110 * kDeg, 0.0, 1e-6},
      {"cylindrical oblique two points", 30, {kR, 0, 0.2, 0.5, 1.0, 0.7, 1, 0, 0, 0, 0, 0, 0, 0, 1}, 19, 0.6, 0.3,
       1e-9},
      {"cylindrical oblique azimuth", 30, {kR, 0, 0, 0, 0, 0, 1, 0.3, 0.4, 0, 0, 0.5, 0, 0, -1}, 19, 0.5, 0.6, 1e-9},
      {"cylindrical transverse", 30, {kR, 0, 0, 0, 0, 0, 1, 0.2, 0.3, 0, 0, 0, 0, 0, -1}, 19, 0.4, 0.7, 1e-9},
      {"simple conic south", 36, {kR, 0, 1.0, -0.6, 0, -0.9}, 19, 1.2, -0.7, 1e-9},
      {"robinson", 29, {kR, 0, 0.1}, 19, 0.7, 0.8, 2e-7},
      {"two-point", 25, {kR, 0, -80 * kDeg, 40 * kDeg, -10 * kDeg, 55 * kDeg}, 19, -30 * kDeg, 60 * kDeg, 1e-7},
  };
  // clang-format on
  for (const Case& c : cases) {
    double x = 0, y = 0, lon = 0, lat = 0;
    ASSERT_EQ(fwd(c.code, c.p, c.lon, c.lat, x, y, c.sph), 0) << c.what;
    ASSERT_EQ(inv(c.code, c.p, x, y, lon, lat, c.sph), 0) << c.what;
    EXPECT_NEAR(lon, c.lon, c.tol) << c.what;
    EXPECT_NEAR(lat, c.lat, c.tol) << c.what;
  }
}

// Known differences from PROJ: Robinson is PROJ's scaled by 1.16157, and
// Chamberlin's map is PROJ's up to its placement (a rotation and a shift):
// distances between mapped points agree.
TEST(ExtendedAgainstProjDifferences, RobinsonScale) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed";
  oracle::Proj proj("+proj=robin +R=6370997");
  const Parm p{kR};
  for (double lat : {-75.0, -45.0, -12.0, 0.0, 17.0, 33.0, 62.0, 75.0})
    for (double lon : {-170.0, -60.0, 10.0, 120.0}) {
      double x = 0, y = 0, px = 0, py = 0;
      ASSERT_EQ(fwd(29, p, lon * kDeg, lat * kDeg, x, y), 0);
      ASSERT_TRUE(proj.forward(lon * kDeg, lat * kDeg, px, py));
      EXPECT_NEAR(x / 1.16157, px, 1.5e-4 * std::fabs(px) + 1.0) << lon << " " << lat;
      EXPECT_NEAR(y / 1.16157, py, 1.5e-4 * std::fabs(py) + 1.0) << lon << " " << lat;
    }
}

TEST(ExtendedAgainstProjDifferences, ChamberlinDistances) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed";
  oracle::Proj proj("+proj=chamb +lat_1=22 +lon_1=0 +lat_2=22 +lon_2=45 +lat_3=22.5 +lon_3=22.5 +R=6370997");
  ASSERT_TRUE(proj.ok());
  const Parm p{kR, 0, 0, 22 * kDeg, 45 * kDeg, 22 * kDeg, 0, 22.5 * kDeg, 22.5 * kDeg};
  const std::array<std::array<double, 2>, 5> pts{{{5, 10}, {30, 40}, {20, -5}, {-10, 30}, {40, 25}}};
  std::array<std::array<double, 2>, 5> ours{}, theirs{};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    ASSERT_EQ(fwd(23, p, pts[i][0] * kDeg, pts[i][1] * kDeg, ours[i][0], ours[i][1]), 0);
    ASSERT_TRUE(proj.forward(pts[i][0] * kDeg, pts[i][1] * kDeg, theirs[i][0], theirs[i][1]));
  }
  for (std::size_t i = 0; i < pts.size(); ++i)
    for (std::size_t j = i + 1; j < pts.size(); ++j) {
      const double d1 = std::hypot(ours[i][0] - ours[j][0], ours[i][1] - ours[j][1]);
      const double d2 = std::hypot(theirs[i][0] - theirs[j][0], theirs[i][1] - theirs[j][1]);
      EXPECT_NEAR(d1, d2, 1e-3) << i << " " << j;
    }
  // The inverse returns the point within its iteration's 3e-6 rad.
  double lon = 0, lat = 0;
  Parm src = p;
  double bx = 0, by = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const double blon = p[k == 2 ? 7 : 2 + 2 * k], blat = p[k == 2 ? 8 : 3 + 2 * k];
    ASSERT_EQ(fwd(23, p, blon, blat, bx, by), 0);
    src[9 + 2 * k] = bx;
    src[10 + 2 * k] = by;
  }
  double x = 0, y = 0;
  ASSERT_EQ(fwd(23, p, 20 * kDeg, 30 * kDeg, x, y), 0);
  testing::internal::CaptureStdout();
  const int st = inv(23, src, x, y, lon, lat);
  const std::string report = testing::internal::GetCapturedStdout();
  ASSERT_EQ(st, 0);
  EXPECT_NE(report.find(" .ICHAMB.Discrepancies between map and points on sphere in metres:"), std::string::npos);
  EXPECT_NE(report.find(" Point #1 : "), std::string::npos);
  EXPECT_NEAR(lon, 20 * kDeg, 1e-5);
  EXPECT_NEAR(lat, 30 * kDeg, 1e-5);
}

}  // namespace

namespace {

// Bipolar oblique conic: distances between mapped points of the northern
// cone away from the seam along the arc between the poles, where the
// constants of five to six digits keep them within 6e-6 relative. (PROJ's
// default output is the map before its final turn; "+ns" gives our axes,
// compared point by point, with the seam, in bipolar_test.cpp.)
TEST(ExtendedAgainstProjDifferences, BipolarDistances) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed";
  oracle::Proj proj("+proj=bipc +R=6370997");
  ASSERT_TRUE(proj.ok());
  const Parm p{kR};
  const std::array<std::array<double, 2>, 6> pts{{{-90, 40}, {-130, 20}, {-100, 40}, {-60, 50}, {-120, 55}, {-80, 60}}};
  std::array<std::array<double, 2>, 6> ours{}, theirs{};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    ASSERT_EQ(fwd(24, p, pts[i][0] * kDeg, pts[i][1] * kDeg, ours[i][0], ours[i][1]), 0);
    ASSERT_TRUE(proj.forward(pts[i][0] * kDeg, pts[i][1] * kDeg, theirs[i][0], theirs[i][1]));
  }
  for (std::size_t i = 0; i < pts.size(); ++i)
    for (std::size_t j = i + 1; j < pts.size(); ++j) {
      const double d1 = std::hypot(ours[i][0] - ours[j][0], ours[i][1] - ours[j][1]);
      const double d2 = std::hypot(theirs[i][0] - theirs[j][0], theirs[i][1] - theirs[j][1]);
      EXPECT_NEAR(d1, d2, 6e-6 * d2) << i << " " << j;
    }
}

}  // namespace

namespace {

// Code 23 as the source reports its discrepancies at every initialisation:
// the report counts them.
int reports(const std::string& out) {
  int n = 0;
  for (std::size_t at = out.find(".ICHAMB."); at != std::string::npos; at = out.find(".ICHAMB.", at + 1)) ++n;
  return n;
}

TEST(Egtran, InitialisesOncePerCodeZoneAndFigure) {
  const Parm p{kR, 0, 0, 22 * kDeg, 45 * kDeg, 22 * kDeg, 0, 22.5 * kDeg, 22.5 * kDeg, 0, 0, 4e6, 0, 2e6, 3e6};
  const Parm geo{};
  int sw = 0, status = 0;
  std::array<double, 2> in{1e6, 1e6}, out{};
  testing::internal::CaptureStdout();
  vm::EGTRAN(sw, in, 23, 70, p, 2, 19, out, 21, 61, geo, 0, 19, status);
  vm::EGTRAN(sw, in, 23, 70, p, 2, 19, out, 21, 61, geo, 0, 19, status);
  EXPECT_EQ(reports(testing::internal::GetCapturedStdout()), 1);
  EXPECT_EQ(sw, 70);
  sw = 0;
  testing::internal::CaptureStdout();
  vm::EGTRAN(sw, in, 23, 70, p, 2, 19, out, 21, 61, geo, 0, 19, status);
  // The geographic side's spheroid does not matter to an inverse; another
  // figure of the projection does.
  vm::EGTRAN(sw, in, 23, 70, p, 2, 19, out, 21, 61, geo, 0, 0, status);
  Parm other = p;
  other[0] = 7000000.0;
  vm::EGTRAN(sw, in, 23, 70, other, 2, 0, out, 21, 61, geo, 0, 19, status);
  EXPECT_EQ(reports(testing::internal::GetCapturedStdout()), 2);
}

TEST(Extended, ChamberlinBasePointsAndFarSide) {
  // A base point maps onto its own map position; the other points average
  // the pairs that do not touch it.
  const Parm p{kR, 0, 2.0, 0.3, -2.5, 0.5, 0, 3.0, -0.2};
  double x = 0, y = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(fwd(23, p, -3.0, 0.1, x, y), 0);
  ASSERT_EQ(fwd(23, p, -3.0 + 2 * kPi, 0.1, x2, y2), 0);
  EXPECT_NEAR(x, x2, 1e-6);
  EXPECT_NEAR(y, y2, 1e-6);
  ASSERT_EQ(fwd(23, p, 2.0, 0.3, x, y), 0);
  double bx = 0, by = 0;
  // Just beyond the distance at which a point is the base point itself
  // (2e-7 rad, 1.3 m) the full average takes over without a jump.
  ASSERT_EQ(fwd(23, p, 2.0 + 3e-7 / std::cos(0.3), 0.3, bx, by), 0);
  EXPECT_NEAR(x, bx, 3.0);
  EXPECT_NEAR(y, by, 3.0);
}

TEST(Extended, ObliqueMercatorAcrossTheAntimeridian) {
  const Parm p{0, 0, 3.0, 0.5, -3.0, 0.8, 1, 0, 0.6, 0, 0, 0, 0, 0, 1};
  double x = 0, y = 0, lon = 0, lat = 0;
  ASSERT_EQ(fwd(22, p, kPi - 0.05, 0.65, x, y, 0), 0);
  ASSERT_EQ(inv(22, p, x, y, lon, lat, 0), 0);
  EXPECT_NEAR(lon, kPi - 0.05, 1e-8);
  EXPECT_NEAR(lat, 0.65, 1e-8);
  // At the pole and just below it the map is continuous.
  double px = 0, py = 0;
  ASSERT_EQ(fwd(22, p, 0.3, kPi / 2, px, py, 0), 0);
  ASSERT_EQ(fwd(22, p, 0.3, kPi / 2 - 1e-6, x, y, 0), 0);
  EXPECT_NEAR(x, px, 50.0);
  EXPECT_NEAR(y, py, 50.0);
}

}  // namespace

namespace {

// The oblique and transverse cylindrical equal-area: equal area
// everywhere, true scale along the central line (against PROJ's geodesics),
// and the round trip; spheroids that no series serves are refused.
TEST(Extended, CylindricalEqualAreaObliqueAndTransverse) {
  struct Case {
    const char* what;
    Parm p;
    int sph;
  };
  // clang-format off
  const Case cases[] = {
      {"oblique through two points, Clarke 1866", {0, 0, -0.5, 0.6, 0.3, 0.9, 1, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
      {"oblique through a centre, International", {0, 0, 0, 0, 0, 0, 1, 0.4, 0.7, 0, 0, 0.6, 0, 0, -1}, 4},
      {"transverse, Clarke 1866", {0, 0, 0, 0, 0, 0, 1, 0.2, 0.5, 0, 0, 0, 0, 0, -1}, 0},
      {"oblique through two points, sphere", {kR, 0, -0.5, 0.6, 0.3, 0.9, 1, 0, 0, 0, 0, 0, 0, 0, 1}, 19},
      {"oblique through a centre, sphere", {kR, 0, 0, 0, 0, 0, 1, 0.4, 0.7, 0, 0, 0.6, 0, 0, -1}, 19},
      {"transverse, sphere", {kR, 0, 0, 0, 0, 0, 1, 0.2, 0.5, 0, 0, 0, 0, 0, -1}, 19},
  };
  // clang-format on
  for (const Case& c : cases) {
    double x = 0, y = 0, lon = 0, lat = 0;
    for (double la : {-0.8, 0.1, 0.6, 1.2})
      for (double lo : {-1.0, 0.2, 0.9}) {
        ASSERT_EQ(fwd(30, c.p, lo, la, x, y, c.sph), 0) << c.what;
        ASSERT_EQ(inv(30, c.p, x, y, lon, lat, c.sph), 0) << c.what;
        EXPECT_NEAR(lon, lo, 1e-9) << c.what;
        EXPECT_NEAR(lat, la, 1e-9) << c.what;
        // Area: the map's Jacobian against the ellipsoid's area element.
        const egctp::Compro& f = egctp::compro;
        const double h = 1e-6;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_EQ(fwd(30, c.p, lo + h, la, x1, y1, c.sph), 0);
        ASSERT_EQ(fwd(30, c.p, lo, la + h, x2, y2, c.sph), 0);
        const double jac = std::fabs((x1 - x) * (y2 - y) - (x2 - x) * (y1 - y)) / (h * h);
        const double s = std::sin(la);
        const double element = f.a * f.a * (1 - f.es) * std::cos(la) / std::pow(1 - f.es * s * s, 2);
        EXPECT_NEAR(jac / element, 1.0, 1e-5) << c.what;
      }
#if VOK_HAVE_PROJ
    // Along the central line (y = 0, or x = 0 in the transverse aspect) map
    // distances are geodesic distances.
    const egctp::Compro& f = egctp::compro;
    geod_geodesic g{};
    const double b = f.a * std::sqrt(1 - f.es);
    geod_init(&g, f.a, 1 - b / f.a);
    const bool transverse = c.p[14] == -1 && c.p[11] == 0;
    for (double t = -3e6; t <= 3e6; t += 1e6) {
      double lo1 = 0, la1 = 0, lo2 = 0, la2 = 0, s12 = 0;
      const double step = 1000.0;
      ASSERT_EQ(inv(30, c.p, transverse ? 0 : t, transverse ? t : 0, lo1, la1, c.sph), 0);
      ASSERT_EQ(inv(30, c.p, transverse ? 0 : t + step, transverse ? t + step : 0, lo2, la2, c.sph), 0);
      geod_inverse(&g, la1 / kDeg, lo1 / kDeg, la2 / kDeg, lo2 / kDeg, &s12, nullptr, nullptr);
      EXPECT_NEAR(step / s12, 1.0, 1e-7) << c.what << " at " << t;
    }
#endif
  }
  MessageCapture cap;
  double x = 0, y = 0;
  const Parm wgs{6378137.0, 0.00669437999014, 0, 0, 0, 0, 1, 0.4, 0.7, 0, 0, 0.6, 0, 0, -1};
  EXPECT_EQ(fwd(30, wgs, 0.1, 0.2, x, y, 27), 12);
  EXPECT_TRUE(cap.contains("Spheroid selected cannot be used withthis projection."));
}

}  // namespace

namespace {

// Code 22 always adds the root of D^2 - 1: for a southern centre it is not
// PROJ's oblique Mercator (which takes the root with the latitude's sign, as
// code 53 does), for a northern one it is.
TEST(ExtendedAgainstProjDifferences, ObliqueMercatorSouthernCentre) {
  if (!oracle::kAvailable) GTEST_SKIP() << "PROJ is not installed";
  for (double lat0 : {40.0, -40.0}) {
    const std::string def =
        "+proj=omerc +no_uoff +k_0=0.9996 +alpha=30 +lonc=20 +lat_0=" + std::to_string(lat0) + " +ellps=clrk66";
    oracle::Proj proj(def);
    ASSERT_TRUE(proj.ok()) << def;
    const Parm p22{0, 0, 0, 0, 0, 0, 0.9996, 20 * kDeg, lat0 * kDeg, 0, 0, 30 * kDeg};
    const Parm p53{6378206.4, 6356583.8, 0.9996, 30.0, 20 * kDeg, lat0 * kDeg, 0, 0, 0, 0, 0, 0, 1};
    const double lon = 22 * kDeg, lat = (lat0 + 2) * kDeg;
    double px = 0, py = 0, x22 = 0, y22 = 0;
    ASSERT_TRUE(proj.forward(lon, lat, px, py));
    ASSERT_EQ(fwd(22, p22, lon, lat, x22, y22, 0), 0);
    std::array<double, 2> in{lon, lat}, out{};
    int sw = 0, status = 0;
    vm::PRJHOT(sw, 0, gctp::Parms(p53), in, out, status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(out[0], px, 1e-3) << lat0;
    EXPECT_NEAR(out[1], py, 1e-3) << lat0;
    if (lat0 > 0) {
      EXPECT_NEAR(x22, px, 1e-3);
      EXPECT_NEAR(y22, py, 1e-3);
    } else {
      EXPECT_GT(std::hypot(x22 - px, y22 - py), 1000.0);
    }
  }
}

}  // namespace
