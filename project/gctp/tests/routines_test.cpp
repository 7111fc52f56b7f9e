// The routines' own behaviour: statuses, messages, special points, the
// switch word and the refusal of points and parameters they cannot handle.
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "compare.hpp"
#include "gctp/gctp.hpp"
#include "vmbase/msg.hpp"
#include "../src/scheme.hpp"

namespace {

using gctptest::kDeg;
using gctptest::Parm;
using gctptest::Routines;
using vm::base::testing::MessageCapture;
constexpr double kPi = std::numbers::pi;
constexpr double kR = 6370997.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Registry, NamesAndKeywordsAreUnique) {
  std::set<int> codes;
  std::set<std::string> keywords;
  for (const gctp::ProjectionInfo* p : gctp::projections()) {
    EXPECT_TRUE(codes.insert(p->code).second) << p->code;
    if (*p->keyword) {
      EXPECT_TRUE(keywords.insert(p->keyword).second) << p->keyword;
    }
    EXPECT_EQ(p->make == nullptr, p->code <= 2) << p->code;
    EXPECT_EQ(gctp::projection_info(p->code), p);
  }
  EXPECT_EQ(codes.size(), 20u);
  EXPECT_EQ(*codes.begin(), 1);
  EXPECT_EQ(*codes.rbegin(), 20);
}

// Zone 0 leaves a routine uninitialised: status code x 100 and its message,
// with or without the period as each routine has it.
TEST(Routines, ZoneZeroIsUninitialised) {
  struct Case {
    int code;
    const char* forward;  // the message's text after the routine's name
    const char* inverse;
  };
  const char* p = "Uninitialized transformation.";
  const char* np = "Uninitialized transformation";
  const Case cases[] = {{3, np, np}, {4, np, p},   {5, p, p},  {6, p, p},  {7, p, np},  {8, p, p},
                        {9, p, p},   {10, np, np}, {11, p, p}, {12, p, p}, {13, p, p},  {14, p, p},
                        {15, p, p},  {16, p, p},   {17, p, p}, {18, p, p}, {19, p, np}, {20, p, p}};
  for (const Case& c : cases) {
    Parm parm{0, 0, 1, 0, 0, 100000, 0, 0, 0, 0, 0, 0, 1};  // form B for code 20
    if (c.code == 3 || c.code == 4 || c.code == 8) parm[2] = 300000, parm[3] = 400000;
    if (c.code == 15) parm[2] = 1000000;
    if (c.code == 20) parm[2] = 0.9996, parm[5] = 450000;
    for (bool forward : {true, false}) {
      MessageCapture cap;
      Routines run(c.code, 0, parm);
      double a = 0, b = 0;
      const int st = forward ? run.forward(0.1, 0.2, a, b) : run.inverse(100, 200, a, b);
      EXPECT_EQ(st, c.code * 100) << c.code;
      const std::string name =
          std::string(forward ? "PF" : "PI") + (c.code < 10 ? "0" : "") + std::to_string(c.code) + "Z0";
      ASSERT_EQ(cap.messages().size(), 1u) << name;
      EXPECT_EQ(cap.messages()[0].routine, name);
      EXPECT_EQ(cap.messages()[0].text, std::string(forward ? c.forward : c.inverse) + " (" + name + ")");
      EXPECT_EQ(cap.messages()[0].severity, vm::base::Severity::Nonftl);
    }
  }
}

struct Point {
  const char* what;
  int code, zone;
  Parm parm;
  bool forward;
  double in1, in2;  // degrees (forward) or meters (inverse)
  int status;
  double out1, out2;  // meters (forward) or degrees (inverse), when status is 0
  double tol;
  const char* message;  // a text that must be reported; "" for none
};

// clang-format off
const Point kPoints[] = {
    {"UTM central meridian on the equator", 1, 32, {}, true, 9, 0, 0, 500000, 0, 1e-9, ""},
    {"UTM south false northing", 1, 33, {0, 0, 0, -1}, true, 15, 0, 0, 500000, 10000000, 1e-9, ""},
    {"UTM zone 61", 1, 61, {}, true, 9, 0, 101, 0, 0, 0, "61 is an illegal zone number."},
    {"state plane without datum", 2, 10101, {}, true, -86, 31, 201, 0, 0, 0, "Output Datum not set"},
    {"Albers parallels about the equator", 3, 62, {0, 0, 300000, -300000}, true, 0, 0, 301, 0, 0, 0,
     "Equal latitudes for standard parallels on oppositesides of the equator"},
    {"Lambert parallels about the equator", 4, 62, {0, 0, 300000, -300000}, false, 0, 0, 401, 0, 0, 0,
     "Equal latitudes for standard parallels on oppositesides of the equator"},
    {"one-parallel equidistant about the equator", 8, 62, {0, 0, 300000, -300000, 0, 0, 0, 0, 0}, true, 0, 0,
     801, 0, 0, 0, "Equal latitudes for standard parallels on oppositesides of the equator"},
    {"Lambert southern cone at the north pole", 4, 62, {0, 0, -300000, -450000}, true, 0, 90, -1, 0, 0, 0, ""},
    {"Lambert southern cone at its apex", 4, 62, {0, 0, -300000, -450000, 0, -900000}, true, 10, -90, 0, 0, 0,
     0.01, ""},
    {"Mercator at the pole", 5, 62, {}, true, 0, 90, -1, 0, 0, 0, ""},
    {"Mercator inverse of the false northing", 5, 62, {0, 0, 0, 0, 0, 0, 0, 500}, false, 0, 500, 0, 0, 0,
     1e-12, ""},
    {"polar south, true scale at the pole", 6, 62, {0, 0, 0, 0, 450000, -900000, 10, 20}, false, 10, 20, 0,
     -45, -90, 1e-12, ""},
    {"polyconic inverse on the equator, unreduced", 7, 62, {kR, 0, 0, 0, 1700000, 0}, false,
     20 * kDeg * kR, 0, 0, 190, 0, 1e-9, ""},
    {"spherical TM 90 degrees out on the equator", 9, 62, {kR, 0, 1}, true, 90, 0, -1, 0, 0, 0, ""},
    {"spherical TM on the equator", 9, 62, {kR, 0, 1, 0, 100000, -100000}, true, 50, 0, 0,
     kR * std::atanh(std::sin(40 * kDeg)), 10 * kDeg * kR, 1e-6, ""},
    {"TM footpoint beyond the pole", 9, 62, {0, 0, 1, 0, -750000}, false, 1000, 10010000, 0, -75, 90, 1e-12,
     ""},
    {"Lambert azimuthal antipode", 11, 62, {kR}, true, 180, 0, -1, 0, 0, 0, ""},
    {"Lambert azimuthal beyond the circle", 11, 62, {kR}, false, 3 * kR, 0, 0, 180, 0, 1e-9, ""},
    {"azimuthal equidistant beyond pi R", 12, 62, {kR}, false, 0, -4 * kR, 0, -180, 0, 1e-9, ""},
    {"gnomonic 90 degrees out", 13, 62, {kR}, true, 90, 0, -1, 0, 0, 0, ""},
    {"orthographic 91 degrees out", 14, 62, {kR}, true, 91, 0, -1, 0, 0, 0, ""},
    {"orthographic on the limiting circle", 14, 62, {kR}, true, 90, 0, 0, kR, 0, 1e-6, ""},
    {"stereographic centre in radians", 10, 62, {kR, 0, 0, 0, 0, 0.7853981633974483}, false, 0, 0, 0, 0, 45,
     1e-12, ""},
    {"Lambert azimuthal centre packed", 11, 62, {kR, 0, 0, 0, 0, 0.7853981633974483}, false, 0, 0, 0, 0,
     0.7853981633974483 / 3600, 1e-15, ""},
    {"perspective beyond the horizon", 15, 62, {kR, 0, kR}, true, 90, 0, -1, 0, 0, 0, ""},
    {"perspective centre", 15, 62, {kR, 0, kR, 0, 0, 0, 7, 8}, true, 0, 0, 0, 7, 8, 1e-9, ""},
    {"perspective outside the disc", 15, 62, {kR, 0, kR}, false, kR * 0.578, 0, 1502, 0, 0, 0, ""},
    {"sinusoidal beyond the pole", 16, 62, {kR}, false, 0, kPi * kR / 2 + 1, 1601, 0, 0, 0, ""},
    {"sinusoidal at the pole", 16, 62, {kR, 0, 0, 0, 300000}, false, 1000, kPi * kR / 2, 0, 30, 90, 1e-12, ""},
    {"equirectangular beyond the pole", 17, 62, {kR}, false, 0, -kPi * kR / 2 - 1, 1701, 0, 0, 0, ""},
    {"plate carree", 17, 62, {kR}, true, 30, 10, 0, 30 * kDeg * kR, 10 * kDeg * kR, 1e-6, ""},
    {"Miller at the pole", 18, 62, {kR}, true, 0, 90, 0, 0, 1.25 * kR * std::log(std::tan(0.45 * kPi)), 1e-6,
     ""},
    {"Van der Grinten on the equator", 19, 62, {kR, 0, 0, 0, 0, 0, 5, 6}, true, 100, 0, 0, 5 + 100 * kDeg * kR,
     6, 1e-6, ""},
    {"Van der Grinten pole on the central meridian", 19, 62, {kR}, true, 0, 90, 0, 0, kPi * kR, 1e-6, ""},
    {"Van der Grinten inverse of the pole", 19, 62, {kR}, false, 0, kPi * kR, 0, 0, 90, 1e-12, ""},
    {"Van der Grinten outside the circle", 19, 62, {kR}, false, 3 * kR, 2 * kR, 1901, 0, 0, 0, ""},
    // Next to the equator the radicand of y rounds below zero: the point is
    // refused by the formula, where PROJ gives y = 0.
    {"Van der Grinten radicand next to the equator", 19, 62, {kR, 0, 0, 0, -1000000}, true, -50, 1e-7, -1, 0, 0,
     0, ""},
    {"Hotine at the pole of its central line", 20, 62, {kR, 0, 1, 900000, 0, 450000, 0, 0, 0, 0, 0, 0, 1}, true,
     0, -45, -1, 0, 0, 0, ""},
    {"Hotine form A with equal latitudes, forward", 20, 62,
     {0, 0, 0.9996, 0, 0, 450000, 0, 0, -1000000, 400000, -800000, 400000, 0}, true, 0, 0, 2002, 0, 0, 0, ""},
    {"Hotine form A with equal latitudes, inverse", 20, 62,
     {0, 0, 0.9996, 0, 0, 450000, 0, 0, -1000000, 400000, -800000, 400000, 0}, false, 0, 0, 2002, 0, 0, 0,
     "Improper parameter."},
    {"Hotine form B on the equator", 20, 62, {0, 0, 0.9996, 450000, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false, 0, 0,
     2002, 0, 0, 0, "Improper parameter."},
    // Degenerate parameters and points that are no numbers.
    {"Mercator true scale at the pole", 5, 62, {0, 0, 0, 0, 0, 900000}, true, 0, 0, 501, 0, 0, 0,
     "Improper parameter."},
    {"Lambert parallels at the pole", 4, 62, {0, 0, 900000, 900000}, true, 0, 0, 401, 0, 0, 0,
     "Improper parameter."},
    {"semi-minor above semi-major", 3, 62, {6378137, 7000000, 300000, 400000}, true, 0, 0, 301, 0, 0, 0,
     "Improper parameter."},
    {"perspective point on the surface", 15, 62, {kR}, true, 0, 0, 1501, 0, 0, 0, "Improper parameter."},
    {"no scale factor", 9, 62, {}, true, 0, 0, 901, 0, 0, 0, "Improper parameter."},
    {"packed angle with 61 minutes", 4, 62, {0, 0, 306100, 400000}, true, 0, 0, 10, 0, 0, 0,
     "Illegal packed DMS field: 306100.000."},
    {"latitude that is no number", 4, 62, {0, 0, 300000, 400000}, true, 0, kNaN, -1, 0, 0, 0, ""},
    {"latitude beyond the pole", 9, 62, {0, 0, 1}, true, 0, 91, -1, 0, 0, 0, ""},
    {"infinite longitude", 16, 62, {kR}, true, INFINITY, 0, -1, 0, 0, 0, ""},
    {"x that is no number", 8, 62, {0, 0, 300000, 400000, 0, 0, 0, 0, 1}, false, kNaN, 0, -1, 0, 0, 0, ""},
};
// clang-format on

TEST(Routines, SpecialPointsAndRefusals) {
  for (const Point& p : kPoints) {
    MessageCapture cap;
    Routines run(p.code, p.zone, p.parm);
    double a = 0, b = 0;
    const int st = p.forward ? run.forward(p.in1 * kDeg, p.in2 * kDeg, a, b) : run.inverse(p.in1, p.in2, a, b);
    EXPECT_EQ(st, p.status) << p.what;
    if (st == 0 && p.status == 0) {
      const double k = p.forward ? 1.0 : kDeg;
      EXPECT_NEAR(a / k, p.out1, p.tol) << p.what;
      EXPECT_NEAR(b / k, p.out2, p.tol) << p.what;
    }
    if (*p.message) {
      EXPECT_TRUE(cap.contains(p.message)) << p.what << ": " << cap.text();
    } else {
      EXPECT_EQ(cap.text(), "") << p.what;
    }
  }
}

TEST(Routines, UtmComputesItsZone) {
  struct Case {
    double slot3;
    int zone;
  };
  for (const Case c : {Case{30000.0, 31}, Case{-30000.0, 30}, Case{1790000.0, 60}, Case{1800000.0, 1},
                       Case{-1800000.0, 1}, Case{-70000.0, 29}}) {
    for (bool forward : {true, false}) {
      Routines run(1, 0, Parm{0, 0, c.slot3});
      double a = 0, b = 0;
      ASSERT_EQ(forward ? run.forward(0, 0, a, b) : run.inverse(500000, 0, a, b), 0);
      EXPECT_EQ(forward ? run.zf : run.zi, c.zone) << c.slot3;
      if (!forward) {
        EXPECT_NEAR(a / kDeg, c.zone * 6.0 - 183.0, 1e-9) << "central meridian";
      }
    }
  }
}

// The word decides: the same zone with other parameters keeps the
// constants until the caller clears its word; a failed setup keeps both the
// word and the constants.
TEST(Routines, SwitchWordKeepsTheConstants) {
  MessageCapture cap;
  std::array<double, 2> xy{}, ll{0.0, 0.0};
  Parm one{kR, 0, 0, 0, 0, 0, 1000, 0};
  Parm two{kR, 0, 0, 0, 0, 0, 2000, 0};
  int sw = 0, zone = 70, st = 0;
  vm::PF16Z0(sw, zone, one, xy, ll, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(sw, 70);
  EXPECT_DOUBLE_EQ(xy[0], 1000);
  vm::PF16Z0(sw, zone, two, xy, ll, st);
  EXPECT_DOUBLE_EQ(xy[0], 1000) << "not initialised again";
  sw = 0;
  vm::PF16Z0(sw, zone, two, xy, ll, st);
  EXPECT_DOUBLE_EQ(xy[0], 2000);
  // Another zone with a bad packed angle: the setup fails, the word stays.
  Parm bad{kR, 0, 0, 0, 3611000.0};
  int other = 71;
  vm::PF16Z0(sw, other, bad, xy, ll, st);
  EXPECT_EQ(st, 10);
  EXPECT_EQ(sw, 70);
  vm::PF16Z0(sw, zone, one, xy, ll, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(xy[0], 2000) << "the record of the last good setup";
}

// The state plane passes its own slots 1 and 2 on, and a changed datum under
// the same zone takes effect when the caller clears the word.
TEST(Routines, StatePlaneDatumAndAxes) {
  MessageCapture cap;
  const double lon = -86 * kDeg, lat = 31 * kDeg;
  Routines nad27(2, 10101, {}, 1);
  double x = 0, y = 0;
  ASSERT_EQ(nad27.forward(lon, lat, x, y), 0);
  EXPECT_NEAR(x, 136483.224, 1e-3);
  EXPECT_NEAR(y, 55440.372, 1e-3);
  nad27.datum = 2;
  double x2 = 0, y2 = 0;
  ASSERT_EQ(nad27.forward(lon, lat, x2, y2), 0);
  EXPECT_EQ(x2, x) << "the word still names the zone: the old constants";
  nad27.swf = 0;
  ASSERT_EQ(nad27.forward(lon, lat, x2, y2), 0);
  EXPECT_NEAR(x2 - x, 200000.0 - 152400.3048006096, 1.0) << "the 1983 zone once the word is cleared";
  Routines sphere(2, 10101, {kR, -1}, 1);
  ASSERT_EQ(sphere.forward(lon, lat, x2, y2), 0);
  EXPECT_GT(std::hypot(x2 - x, y2 - y), 10.0) << "slot 1 and 2 replace the zone's figure";
  Routines in(2, 10101, {}, 0);
  double a = 0, b = 0;
  EXPECT_EQ(in.inverse(x, y, a, b), 201);
  EXPECT_TRUE(cap.contains("Input Datum not set"));
  Routines missing(2, 19999, {}, 1);
  EXPECT_EQ(missing.forward(lon, lat, a, b), 201);
  EXPECT_TRUE(cap.contains("Zone 9999 was not found."));
}

}  // namespace

namespace {

// The origin of every code maps to the false easting and northing, and back.
TEST(Routines, OriginMapsToTheFalseOrigin) {
  struct Case {
    int code;
    Parm parm;
    double lon, lat;  // the origin, degrees
  };
  const double fe = 123456.5, fn = -65432.25;
  // clang-format off
  const Case cases[] = {
      {3, {0, 0, 293000, 453000, -960000, 230000, fe, fn}, -96, 23},
      {4, {0, 0, 330000, 450000, -960000, 230000, fe, fn}, -96, 23},
      {5, {0, 0, 0, 0, -960000, 300000, fe, fn}, -96, 0},
      {6, {0, 0, 0, 0, -960000, 700000, fe, fn}, -96, 90},
      {7, {0, 0, 0, 0, -960000, 300000, fe, fn}, -96, 30},
      {8, {0, 0, 330000, 450000, -960000, 230000, fe, fn, 1}, -96, 23},
      {9, {0, 0, 0.9996, 0, -960000, 300000, fe, fn}, -96, 30},
      {10, {kR, 0, 0, 0, -96 * kDeg, 30 * kDeg, fe, fn}, -96, 30},
      {11, {kR, 0, 0, 0, -960000, 300000, fe, fn}, -96, 30},
      {12, {kR, 0, 0, 0, -960000, 300000, fe, fn}, -96, 30},
      {13, {kR, 0, 0, 0, -960000, 300000, fe, fn}, -96, 30},
      {14, {kR, 0, 0, 0, -960000, 300000, fe, fn}, -96, 30},
      {15, {kR, 0, 1000000, 0, -960000, 300000, fe, fn}, -96, 30},
      {16, {kR, 0, 0, 0, -960000, 0, fe, fn}, -96, 0},
      {17, {kR, 0, 0, 0, -960000, 300000, fe, fn}, -96, 0},
      {18, {kR, 0, 0, 0, -960000, 0, fe, fn}, -96, 0},
      {19, {kR, 0, 0, 0, -960000, 0, fe, fn}, -96, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    Routines run(c.code, 62, c.parm);
    double x = 0, y = 0, lon = 0, lat = 0;
    ASSERT_EQ(run.forward(c.lon * kDeg, c.lat * kDeg, x, y), 0) << c.code;
    EXPECT_NEAR(x, fe, 1e-6) << c.code;
    EXPECT_NEAR(y, fn, 1e-6) << c.code;
    ASSERT_EQ(run.inverse(fe, fn, lon, lat), 0) << c.code;
    EXPECT_NEAR(lat / kDeg, c.lat, 1e-9) << c.code;
    if (std::fabs(c.lat) < 90) {
      EXPECT_NEAR(lon / kDeg, c.lon, 1e-9) << c.code;
    }
  }
}

}  // namespace
