// Units, packed angles and the shared series of the transformation package.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "gctp/gctp.hpp"
#include "vmbase/msg.hpp"

namespace {

using vm::base::testing::MessageCapture;
constexpr double kPi = std::numbers::pi;

TEST(PackedDms, UnpacksAndChecksFields) {
  struct Case {
    double packed;
    double seconds;
    int status;
  };
  const Case cases[] = {
      {-453015.5, -163815.5, 0},
      {900000.0, 324000.0, 0},
      {456000.0, 165600.0, 0},  // 60 minutes pass: 46 degrees
      {455960.0, 165600.0, 0},  // 60 seconds pass
      {3600000.0, 1296000.0, 0},
      {3611000.0, 0.0, 10},  // 361 degrees
      {456100.0, 0.0, 10},   // 61 minutes
      {455961.0, 0.0, 10},   // 61 seconds
      {NAN, 0.0, 10},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    int status = -5;
    const double s = vm::PAKSZ0(c.packed, status);
    EXPECT_EQ(status, c.status) << c.packed;
    EXPECT_DOUBLE_EQ(s, c.seconds) << c.packed;
    EXPECT_EQ(cap.contains("Illegal packed DMS field"), c.status == 10) << c.packed;
  }
}

TEST(PackedDms, PacksSeconds) {
  MessageCapture cap;
  int status = -5;
  EXPECT_DOUBLE_EQ(vm::SPAKZ0(1299599.0, status), 3605959.0);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(vm::SPAKZ0(-163815.5, status), -453015.5);
  EXPECT_EQ(vm::SPAKZ0(1299600.0, status), 0.0);
  EXPECT_EQ(status, 13);
  EXPECT_TRUE(cap.contains("Angle value of 1299600.000 is greater than 360 degrees."));
}

TEST(Units, ConvertsBetweenCodes) {
  struct Case {
    double value;
    int in;
    double infac;
    int out;
    double outfac;
    double expect;
    int status;
  };
  const Case cases[] = {
      {900000.0, 5, 0, 0, 0, kPi / 2, 0}, {1200.0, 2, 0, 1, 0, 3937.0, 0},
      {3937.0, 1, 0, 2, 0, 1200.0, 0},    {1500.0, 2, 0, 7, 0.001, 1.5, 0},  // kilometres by factor
      {1.5, 7, 0.001, 2, 0, 1500.0, 0},   {1.5, 7, 0.001, 7, 0.01, 15.0, 0},
      {1.0, 4, 0, 5, 0, 10000.0, 0},  // to packed DMS
      {kPi, 0, 0, 4, 0, 180.0, 0},        {3600.0, 3, 0, 4, 0, 1.0, 0},
      {1.0, 0, 0, 2, 0, 0.0, 12},    // angle to length
      {1.0, 6, 0, 2, 0, 0.0, 11},    // no such code
      {1.0, 7, 0.0, 2, 0, 0.0, 11},  // factor unit without a factor
      {1.0, 4, 0, 7, 0.001, 0.0, 12},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    double out = -1.0;
    int status = -5;
    vm::CNVUZ0(c.value, c.in, c.infac, out, c.out, c.outfac, status);
    EXPECT_EQ(status, c.status) << c.in << " -> " << c.out;
    if (c.status == 0) {
      EXPECT_NEAR(out, c.expect, 1e-9 * std::fabs(c.expect)) << c.in << " -> " << c.out;
    }
  }
}

TEST(Units, ReportsTheCodes) {
  MessageCapture cap;
  double f = 0;
  int status = 0;
  vm::UNTFZ0(6, 0.0, 2, 0.0, f, status);
  EXPECT_EQ(status, 11);
  EXPECT_EQ(cap.text(),
            "Illegal source or target unit codes. (UNTFZ0)\nSource unit code: 6. (UNTFZ0)\n"
            "Target unit code: 2. (UNTFZ0)\n");
  ASSERT_EQ(cap.messages().size(), 3u);
  EXPECT_EQ(cap.messages()[2].severity, vm::base::Severity::Nonftl);
  EXPECT_EQ(cap.messages()[2].routine, "UNTFZ0");
  cap.clear();
  vm::UNTFZ0(0, 0.0, 2, 0.0, f, status);
  EXPECT_EQ(status, 12);
  EXPECT_EQ(cap.text(), "Inconsistant unit codes. (UNTFZ0)\nSource code: 0. (UNTFZ0)\nTarget code: 2. (UNTFZ0)\n");
}

TEST(AngleText, FormatsSixteenCharacters) {
  struct Case {
    double angle;
    int unit;
    const char* text;
  };
  const Case cases[] = {
      {-45.5, 4, " -045 30 00.0000"},
      {10.25, 4, "  010 15 00.0000"},
      {-453015.5, 5, " -045 30 15.5000"},
      {0.0, 4, "  000 00 00.0000"},
  };
  for (const Case& c : cases) {
    std::string text;
    int status = -5;
    vm::DMSTZ0(c.angle, c.unit, vm::FStr(text, 16), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, c.text);
  }
}

TEST(Longitude, ReducesToHalfTurn) {
  EXPECT_NEAR(vm::LONRZ0(3 * kPi / 2), -kPi / 2, 1e-15);
  EXPECT_NEAR(vm::LONRZ0(-3 * kPi / 2), kPi / 2, 1e-15);
  EXPECT_DOUBLE_EQ(vm::LONRZ0(kPi), kPi);
  EXPECT_NEAR(vm::LONRZ0(7 * kPi), kPi, 1e-14);
  EXPECT_DOUBLE_EQ(vm::LONRZ0(40.0), 2 * kPi);  // beyond 31.4: not reduced
  EXPECT_TRUE(std::isnan(vm::LONRZ0(NAN)));     // and no endless loop
  EXPECT_DOUBLE_EQ(vm::ASNCZ0(1.5), kPi / 2);
  EXPECT_DOUBLE_EQ(vm::ASNCZ0(-1.0000001), -kPi / 2);
}

TEST(Series, DefaultFigureMatchesItsCoefficients) {
  const gctp::DefaultFigure& f = gctp::default_figure();
  EXPECT_NEAR(vm::MDC0Z0(f.es), f.e0, 1e-15);
  EXPECT_NEAR(vm::MDC1Z0(f.es), f.e1, 1e-15);
  EXPECT_NEAR(vm::MDC2Z0(f.es), f.e2, 1e-17);
  EXPECT_NEAR(vm::MDC3Z0(f.es), f.e3, 1e-19);
  EXPECT_NEAR(f.e * f.e, f.es, 1e-17);
}

// Each latitude iteration inverts its function and fails by status, with the
// value the package fixes, when it cannot.
TEST(Series, LatitudeIterationsInvertTheirFunctions) {
  const double e = gctp::default_figure().e, es = gctp::default_figure().es;
  const double e0 = vm::MDC0Z0(es), e1 = vm::MDC1Z0(es), e2 = vm::MDC2Z0(es), e3 = vm::MDC3Z0(es);
  for (double deg : {-89.0, -45.0, -1.0, 0.0, 12.5, 60.0, 89.9}) {
    const double phi = deg * kPi / 180;
    int st = -5;
    EXPECT_NEAR(vm::LATTZ0(e, vm::TFNCZ0(e, phi, std::sin(phi)), st), phi, 1e-11) << deg;
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(vm::LATQZ0(e, vm::QFNCZ0(e, std::sin(phi), std::cos(phi)), st), phi, 1e-9) << deg;
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(vm::LATMZ0(vm::MDISZ0(e0, e1, e2, e3, phi), e0, e1, e2, e3, st), phi, 1e-12) << deg;
    EXPECT_EQ(st, 0);
  }
  int st = 0;
  EXPECT_EQ(vm::LATTZ0(e, NAN, st), 0.0);
  EXPECT_EQ(st, 22);
  EXPECT_EQ(vm::LATMZ0(NAN, e0, e1, e2, e3, st), 0.0);
  EXPECT_EQ(st, 23);
  double c = 0;
  EXPECT_EQ(vm::LATPZ0(es, e0, e1, e2, e3, NAN, 1.0, c, st), 0.0);
  EXPECT_EQ(st, 24);
  EXPECT_TRUE(std::isnan(vm::LATQZ0(e, NAN, st)));  // the start value
  EXPECT_EQ(st, 21);
}

}  // namespace

namespace {

// The driver's spheroid setting completes slots 1 and 2 and, for codes 0 and
// below, rewrites the default figure that routines read at initialisation.
TEST(Spheroids, CompleteTheParametersAndTheDefaultFigure) {
  std::array<double, 15> parm{};
  int code = 8, sys = 1;
  vm::SPHDZ0(code, sys, parm);
  EXPECT_DOUBLE_EQ(parm[0], 6378137.0);
  EXPECT_NEAR(parm[1], 0.00669438002290, 1e-12);
  EXPECT_DOUBLE_EQ(gctp::default_figure().a, 6378206.4) << "a positive code leaves the default";
  parm[0] = 7000000.0;
  vm::SPHDZ0(code, sys, parm);
  EXPECT_DOUBLE_EQ(parm[0], 7000000.0) << "a set axis is kept";
  code = -19;
  vm::SPHDZ0(code, sys, parm);
  EXPECT_EQ(gctp::default_figure().es, 0.0);
  EXPECT_DOUBLE_EQ(gctp::default_figure().radius, 6370997.0);
  code = 40;  // beyond the table: Clarke 1866
  parm[0] = 0;
  vm::SPHDZ0(code, sys, parm);
  EXPECT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(gctp::default_figure().a, 6378206.4);
  EXPECT_NEAR(gctp::default_figure().es, 0.006768657997291094, 1e-15);
  EXPECT_NEAR(gctp::default_figure().e0, 0.998305681878434, 1e-15);
  gctp::reset_default_figure();
}

}  // namespace
