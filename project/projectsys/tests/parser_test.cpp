#include <gmock/gmock.h>

#include <cmath>

#include "prj_test_util.hpp"

namespace {

using prj::ProjectionDefinition;
using prjtest::PrjTest;

class ParserTest : public PrjTest {};

struct Good {
  const char* lines;
  void (*check)(const ProjectionDefinition&);
};

TEST_F(ParserTest, DefinitionsParseToTheirValues) {
  const Good cases[] = {
      {"PROJECTION LAMBERT\nUNITS FEET\nPARAMETERS\n33 0 0\n45 0 0\n-96 0 0\n23 0 0\n0\n0\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Sys, 4);
         EXPECT_EQ(d.Iunit, 1);
         EXPECT_EQ(d.Pparm[2], 330000.0);
         EXPECT_EQ(d.Pparm[3], 450000.0);
         EXPECT_EQ(d.Pparm[4], -960000.0);
         EXPECT_EQ(d.Pparm[5], 230000.0);
         EXPECT_EQ(d.flip, 2);
         EXPECT_EQ(d.Quadrant, 1);
       }},
      {"PROJECTION STATEPLANE\nFIPSZONE 3301\nDATUM NAD83\nUNITS FEET\nPARAMETERS\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Sys, 2);
         EXPECT_EQ(d.Zone, 13301);
         EXPECT_EQ(d.Idat, 2);
         EXPECT_EQ(d.Sphere, -8);
       }},
      {"PROJECTION STATEPLANE\nZONE 3301\nUNITS METERS\nPARAMETERS\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Zone, 3301);
         EXPECT_EQ(d.Idat, 1);  // state plane without datum means NAD27
       }},
      {"proj geog\nunits dd\nspheroid grs80\nparameters\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Sys, 0);
         EXPECT_EQ(d.Iunit, 4);
         EXPECT_EQ(d.Sphere, -8);
       }},
      {"PROJECTION UTM\nZONE 11\nUNITS 3.28083333\nZUNITS FEET\nXSHIFT 100\nYSHIFT -5.5\nQUADRANT SW\n"
       "FLIP YES\nDENSIFY 10\nGENERALIZE NO\nFORMAT '(2F12.3)'\nPARAMETERS\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Iunit, 7);
         EXPECT_EQ(d.Runit, 3.28083333);
         EXPECT_EQ(d.Izunit, 1);
         EXPECT_EQ(d.Xshift, 100.0);
         EXPECT_EQ(d.Yshift, -5.5);
         EXPECT_EQ(d.Quadrant, 3);
         EXPECT_EQ(d.flip, 1);
         EXPECT_EQ(d.Ideni, 1);
         EXPECT_EQ(d.Densif, 10.0);
         EXPECT_EQ(d.Igener, 0);
         EXPECT_EQ(d.Format, "(2F12.3)");
       }},
      {"PROJECTION UTM\nZONE 11\nZUNITS Fathoms\nPARAMETERS\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Izunit, 9);
         EXPECT_EQ(d.Czunit, "Fathoms");  // as typed
       }},
      {"PROJECTION MERCATOR\nPARAMETERS 6378137 6356752.314\n0 0 0\n0 0 0\n500000\n0\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Pparm[0], 6378137.0);
         EXPECT_EQ(d.Pparm[1], 6356752.314);
         EXPECT_EQ(d.Pparm[6], 500000.0);
         EXPECT_EQ(prj::datcmn.spheroid[1][1], 6356752.314);
       }},
      {"PROJECTION ROBINSON\nPARAMETERS\n-100 0 0\n0\n0\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Sys, 29);
         EXPECT_EQ(d.Sphere, 19);  // the extended projections take the sphere
         EXPECT_DOUBLE_EQ(d.Pparm[2], -100 * 0.017453292519943);
       }},
      {"PROJECTION GREATBRITAIN_GRID\nPARAMETERS\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Sys, 43);
         EXPECT_EQ(d.Sphere, 9);
         EXPECT_EQ(d.Pparm[2], 0.9996012449264526);
         EXPECT_EQ(d.Pparm[4], -20000.0);
       }},
      {"PROJECTION UTM\nZONE 31\nDATUM USER_DEFINED 1 2 3\nSPHEROID WGS84\nPARAMETERS\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Idat, -9999);
         EXPECT_EQ(d.Sphere, -27);
         EXPECT_EQ(prj::datcmn.params[1], (std::array<double, 7>{1, 2, 3, 0, 0, 0, 0}));
         EXPECT_EQ(prj::datcmn.spheroid[1][0], 6378137.0);
       }},
      {"PROJECTION UTM\nZONE 31\nDATUM USER_DEFINED 1 2 3 0.1 0.2 0.3 4\nPARAMETERS 6378137 6356752\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Idat, -9999);
         EXPECT_EQ(prj::datcmn.params[1], (std::array<double, 7>{1, 2, 3, 0.1, 0.2, 0.3, 4}));
       }},
      {"PROJECTION UTM\nZONE 31\nDATUM NAD27 CNT\nPARAMETERS\n",
       [](const ProjectionDefinition& d) { EXPECT_EQ(d.Idat, 11); }},
      {"PROJECTION UTM\nZONE 31\nDATUM NAD83 NADCON\nPARAMETERS\n",
       [](const ProjectionDefinition& d) { EXPECT_EQ(d.Idat, 2); }},
      {"PROJECTION UTM\nZONE 4\nDATUM OLD_ISLAND\nPARAMETERS\n",
       [](const ProjectionDefinition& d) { EXPECT_EQ(d.Idat, 5); }},
      {"PROJECTION UTM\nZONE 4\nDATUM NONE\nPARAMETERS\n",
       [](const ProjectionDefinition& d) { EXPECT_EQ(d.Idat, -10); }},
      {"* a comment\nFILE made by hand\n\nPROJECTION ALBERS\nPARAMETERS\n29 30 0\n45 30 0\n-96 0 0\n23 0 0\n0\n0\n",
       [](const ProjectionDefinition& d) {
         EXPECT_EQ(d.Sys, 3);
         EXPECT_EQ(d.Pparm[2], 293000.0);
       }},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.lines);
    prj::reset_pair();
    ProjectionDefinition d;
    EXPECT_EQ(parse(c.lines, d), 0) << messages_.text();
    c.check(d);
  }
}

TEST_F(ParserTest, NamedDatumsComeFromTheDatumFile) {
  struct Case {
    const char* line;
    int sphere;
    std::array<double, 7> params;
  } cases[] = {
      {"DATUM WGS84", 27, {0, 0, 0, 0, 0, 0, 0}},
      {"DATUM wgs72", 5, {0, 0, 4.5, 0, 0, 0.554, 0.2263}},
      {"DATUM AUA", 14, {-133, -48, 148, 0, 0, 0, 0}},
      {"DATUM OSGB36 THREE", 9, {446.448, -125.157, 542.060, 0, 0, 0, 0}},
      {"DATUM OSGB36 SEVEN", 9, {446.448, -125.157, 542.060, 0.150, 0.247, 0.842, -20.489}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProjectionDefinition d;
    ASSERT_EQ(parse(std::string("PROJECTION UTM\nZONE 30\n") + c.line + "\nPARAMETERS\n", d), 0) << messages_.text();
    EXPECT_EQ(d.Idat, -8888);
    EXPECT_EQ(d.Sphere, c.sphere);
    EXPECT_EQ(prj::datcmn.params[1], c.params);
  }
  EXPECT_EQ(prj::datcmn.name, "OSGB36");
}

TEST_F(ParserTest, TheCommandSideReceivesTheAxes) {
  vm::PRJ_SET_CMD1(2);
  ProjectionDefinition d;
  ASSERT_EQ(parse("PROJECTION UTM\nZONE 30\nSPHEROID AIRY\nPARAMETERS\n", d), 0);
  EXPECT_EQ(prj::datcmn.spheroid[2][0], 6377563.396);
  EXPECT_EQ(prj::datcmn.spheroid[1][0], 0.0);
}

struct Bad {
  const char* lines;
  const char* message;
};

TEST_F(ParserTest, EveryErrorGivesItsMessage) {
  const Bad cases[] = {
      {"PROJECTION FOO\n", "Incorrect PROJECTION option"},
      {"PROJECTION FOO\n", "Usage: PROJECTION < UNKNOWN | ALASKA_E | ALASKA_GRID | ALBERS |"},
      {"FLIP MAYBE\n", "Incorrect FLIP option"},
      {"FLIP\n", "Usage: FLIP <NO | YES>"},
      {"XSHIFT east\n", "Usage: XSHIFT <distance>"},
      {"QUADRANT XX\n", "Incorrect QUADRANT option"},
      {"DENSIFY -1\n", "DENSIFY units must NOT be less then 0.0"},
      {"DENSIFY FOO\n", "INcorrect DENSIFY option"},
      {"GENERALIZE -2\n", "GENERALIZE units must NOT be less then 0.0"},
      {"GENERALIZE YES\n", "Incorrect GENERALIZE option"},
      {"ZONE X\n", "Usage: ZONE <zone number>"},
      {"FIPSZONE\n", "Usage: FIPSZONE <zone_number>"},
      {"UNITS 0\n", "Incorrect UNITS option"},
      {"UNITS FURLONGS\n", "Usage: UNITS <DD | RADIANS | FEET | METERS | DS | DM |"},
      {"ZUNITS -3\n", "Incorrect ZUNITS option"},
      {"SPHEROID FOO\n", "incorrect SPHEROID option"},
      {"SPHEROID CNT\n", "incorrect SPHEROID option"},
      {"DATUM NAD27\nSPHEROID GRS80\n", "CLARKE1866 spheroid is required for NAD27 datum"},
      {"DATUM NAD83\nSPHEROID AIRY\n", "GRS1980 spheroid is required for NAD83 datum"},
      {"PROJECTION GREATBRITAIN_GRID\nSPHEROID GRS80\n", "AIRY spheroid is required for GREATBRITAIN_GRID"},
      {"PROJECTION NEWZEALAND_GRID\nSPHEROID AIRY\n", "INT1909 spheroid is required for NEWZEALAND_GRID"},
      {"DATUM\n", "Usage: DATUM <name> {method}"},
      {"DATUM NOSUCH\n", "Invalid <name>."},
      {"DATUM WGS84 NINE\n", "Invalid <method>."},
      {"DATUM NAD27 SEVEN\n", "Usage: DATUM USER_DEFINED <dx dy dz> {rx ry rz ds}"},
      {"DATUM USER_DEFINED 1 x 3\n", "Invalid DATUM syntax."},
      {"DATUM USER_DEFINED 1 2 3 4 x\n", "Incorrect DATUM syntax."},
      {"DATUM USER_DEFINED 1 2 3\nPROJECTION UTM\nZONE 1\nPARAMETERS\n",
       "Spheroid parameters must be specified for the USER_DEFINED datum."},
      {"FORMAT\n", "Usage: FORMAT <Fortran format>"},
      {"SHOW NOTHING\n", "Usage: SHOW <PROJECTION | UNITS"},
      {"INPUT\n", "PROJECT ERROR : Line 1 - Unrecognized keyword"},
      {"\n\nOUTPUT\n", "PROJECT ERROR : Line 3 - Unrecognized keyword"},
      {"PROJECTION GEOGRAPHIC\nUNITS FEET\nPARAMETERS\n", "Invalid UNITS-PROJECTION combination"},
      {"PROJECTION UTM\nUNITS DMS\nPARAMETERS\n", "Invalid UNITS-PROJECTION combination"},
      {"PROJECTION UTM\nPARAMETERS -5 3\n", "Usage: PARAMETERS {semi-major axis} {semi-minor axis}"},
      {"PROJECTION UTM\nZONE 0\nPARAMETERS\n10 30\n", "Error parsing seconds of degree"},
      {"12\n", "Literal token expected."},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.lines);
    messages_.clear();
    prj::reset_pair();
    ProjectionDefinition d;
    EXPECT_EQ(parse(c.lines, d), -1);
    EXPECT_TRUE(messages_.contains(c.message)) << messages_.text();
  }
}

TEST_F(ParserTest, QuitEndAndTheEndOfInputAbandonTheDefinition) {
  for (int mode : {0, 1, 2}) {
    for (const char* lines :
         {"PROJECTION UTM\nQUIT\nPARAMETERS\n", "PROJECTION UTM\nEND\nPARAMETERS\n", "PROJECTION UTM\nZONE 11\n", ""}) {
      SCOPED_TRACE(std::string(lines) + " mode " + std::to_string(mode));
      ProjectionDefinition d;
      EXPECT_EQ(parse(lines, d, mode), -1);
      EXPECT_EQ(vok::CURVOC(), 1);  // the input mode is restored
    }
  }
}

TEST_F(ParserTest, InteractiveModesGoOnAfterAFailingStatement) {
  ProjectionDefinition d;
  EXPECT_EQ(parse("FLIP MAYBE\nPROJECTION UTM\nBOGUS\nZONE 10\nPARAMETERS\n", d, 0), 0);
  EXPECT_EQ(d.Sys, 1);
  EXPECT_EQ(d.Zone, 10);
  // Mode 1 stops at the first failure.
  EXPECT_EQ(parse("FLIP MAYBE\nPROJECTION UTM\nZONE 10\nPARAMETERS\n", d, 1), -1);
  EXPECT_EQ(d.Sys, 45);
}

TEST_F(ParserTest, ModeTwoKeepsTheDefinitionPassedIn) {
  ProjectionDefinition d;
  ASSERT_EQ(parse("PROJECTION LAMBERT\nPARAMETERS\n33 0 0\n45 0 0\n-96 0 0\n23 0 0\n0\n0\n", d), 0);
  // Empty answers keep every parameter; only the units change.
  EXPECT_EQ(parse("UNITS FEET\nPARAMETERS\n\n\n\n\n\n\n", d, 2), 0);
  EXPECT_EQ(d.Sys, 4);
  EXPECT_EQ(d.Iunit, 1);
  EXPECT_EQ(d.Pparm[4], -960000.0);
  // A second PROJECTION statement of the same code in one run keeps the
  // parameters; the first clears them.
  EXPECT_EQ(parse("PROJECTION LAMBERT\nPROJECTION LAMBERT\nPARAMETERS\n\n\n\n\n\n\n", d, 2), 0);
  EXPECT_EQ(d.Pparm[4], 0.0);
  EXPECT_EQ(d.Pparm[2], 1.0);
}

TEST_F(ParserTest, ModeTwoOnASideThatIsOff) {
  ProjectionDefinition d;
  d.Sys = -1;
  EXPECT_EQ(parse("UNITS METERS\nPARAMETERS\n", d, 2), 0);
  EXPECT_TRUE(messages_.contains("The PROJECTION is not defined"));
  EXPECT_EQ(vok::CURVOC(), 1);
}

TEST_F(ParserTest, EachGoodStatementIsInstalledIntoTheSide) {
  ProjectionDefinition d;
  EXPECT_EQ(parse("PROJECTION UTM\nZONE 17\nFLIP MAYBE\n", d, 1), -1);
  EXPECT_EQ(prj::prjcmn.Sys[1], 1);
  EXPECT_EQ(prj::prjcmn.Zone[1], 17);
  prj::prjcmn.Flip = 2;
  EXPECT_EQ(parse("PROJECTION MERCATOR\nBOGUS\n", d, 1), -1);
  EXPECT_EQ(prj::prjcmn.Sys[2], 5);
  EXPECT_EQ(prj::prjcmn.Sys[1], 1);
}

TEST_F(ParserTest, ShowReportsTheSettingBeingDefined) {
  ProjectionDefinition d;
  EXPECT_EQ(parse("PROJECTION STATEPLANE\nFIPSZONE 3301\nSHOW PROJECTION\nSHOW FIPS\nSHOW DATUM\nPARAMETERS\n", d, 0),
            0);
  EXPECT_TRUE(messages_.contains("STATEPLANE"));
  EXPECT_TRUE(messages_.contains("3301"));
  EXPECT_TRUE(messages_.contains("NAD27"));
}

TEST(UnitsCheck, UnitsAgainstProjection) {
  vm::base::testing::MessageCapture cap;
  struct Case {
    int sys, iunit, status;
  } cases[] = {{45, 12, 0}, {0, 0, 0}, {0, 4, 0}, {0, 6, 0},  {0, 2, -1},
               {0, 7, -1},  {1, 1, 0}, {1, 7, 0}, {1, 4, -1}, {1, 0, -1}};
  for (const Case& c : cases) {
    int st = 99;
    prj::PRJUCK(c.sys, c.iunit, 0, st);
    EXPECT_EQ(st, c.status) << c.sys << " " << c.iunit;
  }
  EXPECT_TRUE(cap.contains("Invalid UNITS-PROJECTION combination"));
  // A units code outside the table ends the program.
  vm::base::testing::ExitTrap trap;
  for (const int iunit : {12, -1}) {
    cap.clear();
    int st = 99;
    EXPECT_THROW(prj::PRJUCK(1, iunit, 0, st), vm::base::ProcessExit) << iunit;
    EXPECT_EQ(st, -2);
    EXPECT_TRUE(cap.contains("Invalid units option (PRJGET)")) << cap.text();
  }
}

TEST(Keywords, TextsByKind) {
  struct Case {
    int code, kind;
    const char* text;
    int status;
  } cases[] = {
      {4, 1, "LAMBERT", 0},     {55, 1, "EQUIDISTANT_CONIC", 0},
      {8, 1, "EQUIDISTANT", 0}, {20, 1, "unchanged", -1},
      {56, 1, "unchanged", -1}, {-8, 3, "GRS1980", 0},
      {28, 3, "unchanged", -1}, {38, 3, "EVEREST_SS", 0},
      {6, 2, "DMS", 0},         {3, 4, "SW", 0},
      {5, 4, "BAD QUADNO", -1}, {9, 5, "UNKNOWN", 0},
      {7, 5, "unchanged", 0},   {3, 5, "BAD Z-UNITS", -1},
      {10, 6, "NONE", 0},       {4, 6, "BAD DATUM", -1},
      {2, 7, "NO", 0},          {0, 7, "BAD FLIP", -1},
      {1, 8, "unchanged", -1},
  };
  for (const Case& c : cases) {
    std::string text = "unchanged";
    int st = 99;
    prj::PRJKWD(c.code, vm::FStr(text, 20), c.kind, st);
    EXPECT_EQ(vm::CFStr(text).str(), c.text) << c.code << " kind " << c.kind;
    EXPECT_EQ(st, c.status) << c.code << " kind " << c.kind;
  }
}

TEST(Dbleql, ApproximateEquality) {
  EXPECT_TRUE(prj::DBLEQL(0.0, 0.0));
  EXPECT_TRUE(prj::DBLEQL(1.0, std::nextafter(1.0, 2.0)));
  EXPECT_FALSE(prj::DBLEQL(1.0, 1.0 + 1e-12));
  EXPECT_FALSE(prj::DBLEQL(-0.0, 1e-300));
  EXPECT_TRUE(prj::DBLEQL(-2.0, std::nextafter(-2.0, 0.0)));
  EXPECT_FALSE(prj::DBLEQL(1e-300, -1e-300));
}

}  // namespace

namespace {

class DatumFileTest : public prjtest::PrjTest {
 protected:
  void SetUp() override {
    PrjTest::SetUp();
    const char* h = std::getenv("VOKHOME");
    saved_ = h ? h : "";
    ::setenv("VOKHOME", dir_.c_str(), 1);  // an installation without a datum file
  }
  void TearDown() override {
    ::setenv("VOKHOME", saved_.c_str(), 1);
    PrjTest::TearDown();
  }
  std::string saved_;
};

TEST_F(DatumFileTest, WorldDatumsReadWithoutTheDatumFile) {
  prj::ProjectionDefinition d;
  EXPECT_EQ(parse("PROJECTION UTM\nZONE 30\nDATUM WGS84\nPARAMETERS\n", d), 0) << messages_.text();
  EXPECT_EQ(d.Idat, 8400);
  EXPECT_EQ(parse("PROJECTION UTM\nZONE 30\nDATUM WGS72\nPARAMETERS\n", d), 0);
  EXPECT_EQ(d.Idat, 7200);
  EXPECT_EQ(parse("PROJECTION UTM\nZONE 30\nDATUM OSGB36\nPARAMETERS\n", d), -1);
  EXPECT_TRUE(messages_.contains("Cannot open file " + dir_ + "/lib/prj/datums.par."));
}

}  // namespace
