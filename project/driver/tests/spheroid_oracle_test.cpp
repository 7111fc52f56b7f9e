// Every spheroid keyword through a projection beside PROJ's cs2cs on the
// same figure: the keyword read by the definition parser, a point projected
// through the pair (transverse Mercator of UTM zone 17), and each code of the
// extended projections' axes table through their ellipsoidal stereographic.
// Agreement within 1 mm says the tables hold the figures the keywords name.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "prj_test_util.hpp"
#include "driver/driver.hpp"
#include "egctp/egctp.hpp"
#include "gctp/gctp.hpp"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

bool have_cs2cs() { return std::system("command -v cs2cs >/dev/null 2>&1") == 0; }

// The points (longitude, latitude in degrees) through cs2cs from geographic
// degrees to DEFINITION, their longitudes moved by SHIFT first; empty when
// cs2cs fails.
std::vector<std::array<double, 2>> cs2cs(const std::string& dir, const std::string& figure,
                                         const std::string& definition,
                                         const std::vector<std::array<double, 2>>& points, double shift = 0) {
  const std::string in = dir + "/points.txt";
  {
    std::ofstream f(in);
    f.precision(17);
    for (const auto& p : points) f << p[0] + shift << " " << p[1] << "\n";
  }
  const std::string cmd =
      "cs2cs -f %.6f +proj=longlat " + figure + " +no_defs +to " + definition + " " + figure + " +no_defs < " + in;
  std::vector<std::array<double, 2>> out;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return out;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream s(line);
    std::array<double, 2> xy{};
    if (s >> xy[0] >> xy[1]) out.push_back(xy);
  }
  if (::pclose(pipe) != 0) out.clear();
  return out;
}

// A keyword of the SPHEROID statement and its figure for PROJ: PROJ's own
// ellipsoid where the table's axes are that figure (to 0.1 mm), the table's
// axes where the table keeps a rounded or a figure of its own.
struct Keyword {
  const char* word;
  const char* figure;
};

// Every word that selects a row of the spheroid table (codes 0 to 27), and
// the table's own names where they are longer than a word.
const Keyword kKeywords[] = {
    {"CLARKE1866", "+ellps=clrk66"},
    {"CLARKE1880", "+a=6378249.145 +b=6356514.86955"},  // PROJ's clrk80 is the modified figure
    {"BESSEL", "+ellps=bessel"},
    {"INT1967", "+ellps=new_intl"},
    {"INTERNATIONAL196", "+ellps=new_intl"},
    {"INTERNATIONAL1967", "+ellps=new_intl"},  // cut to its first 16 characters
    {"HAYFORD", "+ellps=intl"},
    {"HAYFORD1909", "+ellps=intl"},
    {"INT1909", "+ellps=intl"},
    {"INT1924", "+ellps=intl"},
    {"INTERNATIONAL190", "+ellps=intl"},
    {"INTERNATIONAL1909", "+ellps=intl"},
    {"WGS1972", "+ellps=WGS72"},
    {"WGS72", "+ellps=WGS72"},
    {"EVEREST", "+a=6377276.3452 +b=6356075.4133"},
    {"WGS1966", "+ellps=WGS66"},
    {"WGS66", "+ellps=WGS66"},
    {"GRS1980", "+ellps=GRS80"},
    {"GRS80", "+ellps=GRS80"},
    {"NAD83", "+ellps=GRS80"},
    {"AIRY", "+a=6377563.396 +b=6356256.91"},  // the table's b, rounded
    {"MODEVEREST", "+ellps=evrst48"},
    {"MODIFIEDEVEREST", "+ellps=evrst48"},
    {"MODAIRY", "+a=6377340.189 +b=6356034.44793853"},
    {"MODIFIEDAIRY", "+a=6377340.189 +b=6356034.44793853"},
    {"WALBECK", "+ellps=walbeck"},
    {"SEASIA", "+ellps=SEasia"},
    {"SOUTHEASTASIA", "+ellps=SEasia"},
    {"AUSTRALIAN", "+ellps=aust_SA"},
    {"AUSTRALIANNATION", "+ellps=aust_SA"},
    {"AUSTRALIANNATIONAL", "+ellps=aust_SA"},
    {"KRASOVSKY", "+ellps=krass"},
    {"KRASSOVSKY", "+ellps=krass"},
    {"HOUGH", "+ellps=hough"},
    {"MERCURY1960", "+ellps=fschr60"},
    {"MERCURY60", "+ellps=fschr60"},
    {"MERCURY1968", "+ellps=fschr68"},
    {"MERCURY68", "+ellps=fschr68"},
    {"SPHERE", "+R=6370997"},
    {"SPHERE=VOLUME", "+ellps=clrk66"},  // the table repeats the Clarke 1866 axes
    {"SPHERE=RADIUS", "+ellps=clrk66"},
    {"FISCHER1960", "+a=6378166 +b=6356784.28"},
    {"FISCHER1968", "+a=6378150 +b=6356768.33"},
    {"HELMERT1906", "+a=6378200 +b=6356818.17"},
    {"MODFISCHER1960", "+ellps=fschr60m"},
    {"MODIFIEDFISCHER1", "+ellps=fschr60m"},
    {"MODIFIEDFISCHER1960", "+ellps=fschr60m"},
    {"SAMERICAN1969", "+a=6378160 +b=6356774.72"},
    {"SOUTHAMERICAN196", "+a=6378160 +b=6356774.72"},
    {"SOUTHAMERICAN1969", "+a=6378160 +b=6356774.72"},
    {"WGS84", "+a=6378137 +b=6356753.39"},  // the table's own b, not a (1 - f)
};

const std::vector<std::array<double, 2>> kPoints{{-80.5, 35.25}, {-83.9, 0.5}, {-78.2, 64.0}, {-81.0, -42.0}};

// A SPHEROID statement rewrites the package's default figure: it is put
// back for the tests that follow.
class SpheroidOracle : public prjtest::PrjTest {
 protected:
  void TearDown() override {
    gctp::reset_default_figure();
    prjtest::PrjTest::TearDown();
  }
};

TEST_F(SpheroidOracle, EveryKeywordProjectsAsPROJOnTheSameFigure) {
  if (!have_cs2cs()) GTEST_SKIP() << "PROJ's cs2cs is not installed: no outside comparison";
  // Zone 17's transverse Mercator about meridian 0 with the longitudes moved
  // by 81 degrees: PROJ takes the zone's own definition for its UTM, which
  // refuses a sphere.
  const std::string tm = "+proj=tmerc +lat_0=0 +lon_0=0 +k_0=0.9996 +x_0=500000 +y_0=0";
  for (const Keyword& k : kKeywords) {
    SCOPED_TRACE(k.word);
    prj::reset_pair();
    const std::string sph = std::string("SPHEROID ") + k.word + "\n";
    pair("PROJECTION GEOGRAPHIC\nUNITS DD\n" + sph + "PARAMETERS\n",
         "PROJECTION UTM\nZONE 17\nUNITS METERS\n" + sph + "PARAMETERS\n");
    const auto want = cs2cs(dir_, k.figure, tm, kPoints, 81);
    ASSERT_EQ(want.size(), kPoints.size()) << "cs2cs failed";
    for (std::size_t i = 0; i < kPoints.size(); ++i) {
      std::array<double, 2> p = kPoints[i];
      int st = 0;
      prj::PRJPNT(p, st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(p[0], want[i][0], 1e-3) << kPoints[i][0] << " " << kPoints[i][1];
      EXPECT_NEAR(p[1], want[i][1], 1e-3) << kPoints[i][0] << " " << kPoints[i][1];
    }
  }
}

// The extended projections keep their own axes table, codes 0 to 27 in the
// order of the keyword table above (the Modified Airy row has its own axes).
TEST_F(SpheroidOracle, EveryCodeOfTheExtendedAxesTableAsPROJ) {
  if (!have_cs2cs()) GTEST_SKIP() << "PROJ's cs2cs is not installed: no outside comparison";
  const char* figures[28] = {"+ellps=clrk66",
                             "+a=6378249.145 +b=6356514.86955",
                             "+ellps=bessel",
                             "+ellps=new_intl",
                             "+ellps=intl",
                             "+ellps=WGS72",
                             "+a=6377276.3452 +b=6356075.4133",
                             "+ellps=WGS66",
                             "+ellps=GRS80",
                             "+ellps=airy",
                             "+ellps=evrst48",
                             "+a=6377341.89 +b=6356036.143",
                             "+ellps=walbeck",
                             "+ellps=SEasia",
                             "+ellps=aust_SA",
                             "+ellps=krass",
                             "+ellps=hough",
                             "+ellps=fschr60",
                             "+ellps=fschr68",
                             "+R=6370997",
                             "+ellps=clrk66",
                             "+ellps=clrk66",
                             "+a=6378166 +b=6356784.28",
                             "+a=6378150 +b=6356768.33",
                             "+ellps=helmert",
                             "+ellps=fschr60m",
                             "+ellps=aust_SA",
                             "+a=6378137 +b=6356753.39"};
  const std::vector<std::array<double, 2>> points{{10, 50}, {-5, 62}, {30, 41}};
  for (int code = 0; code < 28; ++code) {
    SCOPED_TRACE(code);
    const auto want = cs2cs(dir_, figures[code], "+proj=stere +lat_0=50 +lon_0=10 +k_0=0.9999", points);
    ASSERT_EQ(want.size(), points.size()) << "cs2cs failed";
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::array<double, 15> parm{0, 0, 10 * kDeg, 50 * kDeg, 0, 0, 0.9999}, geo{};
      std::array<double, 2> in{points[i][0] * kDeg, points[i][1] * kDeg}, out{};
      int sw = 0, status = 0;
      vm::EGTRAN(sw, in, 21, 61, geo, 0, code, out, 32, 62, parm, 2, code, status);
      ASSERT_TRUE(status == 0 || status == 50) << status;
      EXPECT_NEAR(out[0], want[i][0], 1e-3) << points[i][0] << " " << points[i][1];
      EXPECT_NEAR(out[1], want[i][1], 1e-3) << points[i][0] << " " << points[i][1];
    }
  }
}

}  // namespace
