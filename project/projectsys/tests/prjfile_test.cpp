#include <gmock/gmock.h>

#include "prj_test_util.hpp"
#include "vmbase/import_batch.hpp"

namespace {

using prj::ProjectionDefinition;
using prjtest::PrjTest;

class FileTest : public PrjTest {
 protected:
  void SetUp() override {
    PrjTest::SetUp();
    int st = 1;
    prj::PRJREG(st);
    ASSERT_EQ(st, 0);
  }

  ProjectionDefinition read(const std::string& file, int& status) {
    ProjectionDefinition d;
    prj::CALLPRJGET(file, 5, d, status);
    return d;
  }
  int write(const std::string& file, const ProjectionDefinition& d) {
    int st = 0;
    prj::CALLPRJCRE(file, 5, d, st);
    return st;
  }
  ProjectionDefinition defined(const std::string& lines) {
    ProjectionDefinition d;
    EXPECT_EQ(parse(lines, d), 0) << messages_.text();
    return d;
  }
};

std::string pad(const std::string& s, std::size_t n) { return vm::padded(s, n) + "\n"; }

TEST_F(FileTest, WrittenLinesFollowTheFileLayout) {
  const ProjectionDefinition d =
      defined("PROJECTION LAMBERT\nUNITS FEET\nPARAMETERS\n33 0 0\n45 0 0\n-96 0 0\n23 0 0\n0\n0\n");
  ASSERT_EQ(write(path("a.prj"), d), 0);
  const std::string expected =
      pad("Projection    LAMBERT", 80) + pad("Zunits        NO", 80) + pad("Units         FEET", 80) +
      pad("Spheroid      CLARKE1866", 80) + pad("Xshift        0.0000000000", 80) +
      pad("Yshift        0.0000000000", 80) + pad("Parameters", 80) + pad(" 33 0  0.000 /* 1st standard parallel", 80) +
      pad(" 45 0  0.000 /* 2nd standard parallel", 80) + pad("-96 0  0.000 /* central meridian", 80) +
      pad(" 23 0  0.000 /* latitude of projection's origin", 80) + pad("0.00000 /* false easting (meters)", 72) +
      pad("0.00000 /* false northing (meters)", 72);
  EXPECT_EQ(slurp(path("a.prj")), expected);
}

TEST_F(FileTest, OptionalStatementsAndTheirForms) {
  ProjectionDefinition d = defined(
      "PROJECTION STATEPLANE\nFIPSZONE 3301\nDATUM NAD83 CNT\nUNITS 3.2808333333\nZUNITS 0.5\nXSHIFT 10\n"
      "YSHIFT 20\nDENSIFY 5\nGENERALIZE 2\nQUADRANT NW\nFORMAT '(2F12.3, 1X)'\nFLIP YES\n"
      "PARAMETERS 6378137 6356752.3141\n");
  ASSERT_EQ(write(path("b.prj"), d), 0);
  const std::string text = slurp(path("b.prj"));
  for (const char* line :
       {"Projection    STATEPLANE", "Fipszone      3301", "Datum         NAD83   CNT", "Zunits        0.5000000000",
        "Units         3.2808333333", "Xshift        10.0000000000", "Densify       5.0000000000",
        "Generalize    2.0000000000", "Quadrant      NW", "Format        \"(2F12.3, 1X)\"", "Flip          YES",
        "Parameters 6378137.0000000000  6356752.3141000001"}) {
    EXPECT_THAT(text, ::testing::HasSubstr(line));
  }
  EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Spheroid")));  // axes given
  int st = 1;
  const ProjectionDefinition back = read(path("b.prj"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(back, d);
}

TEST_F(FileTest, DefinitionsReadBackAsWritten) {
  const char* defs[] = {
      "PROJECTION UTM\nZONE 11\nDATUM NAD27\nPARAMETERS\n",
      "PROJECTION UTM\nZONE 12\nZUNITS FEET\nPARAMETERS\n",
      "PROJECTION GEOGRAPHIC\nUNITS DMS\nSPHEROID WGS84\nPARAMETERS\n",
      "PROJECTION TRANSVERSE\nUNITS METERS\nSPHEROID INT1909\nPARAMETERS\n0.9996\n9 0 0\n0 0 0\n500000\n0\n",
      "PROJECTION POLAR\nPARAMETERS\n-45 0 0\n-71 0 0\n0\n0\n",
      "PROJECTION ROBINSON\nPARAMETERS\n-100 30 15.5\n0\n0\n",
      "PROJECTION SPACE_OBLIQUE_ME\nPARAMETERS\n5\n120\n",
      "PROJECTION RSO\nPARAMETERS\n2\n",
      "PROJECTION UPS\nPARAMETERS\nSOUTHPOLE\n",
      "PROJECTION CYLINDRICAL\nPARAMETERS\n3\n10 0 0\n20 0 0\n45.5\n0.99\n",
      "PROJECTION OBLIQUE_MERCATOR\nPARAMETERS\n2\n0.9996\n-100 0 0\n40 0 0\n30\n0\n0\n",
      "PROJECTION EQUIDISTANT_CONIC\nPARAMETERS\n2\n30 0 0\n40 0 0\n-90 0 0\n0 0 0\n0\n0\n",
      "PROJECTION HOTINE\nPARAMETERS\n1\n0.9996\n40 0 0\n-100 0 0\n30 0 0\n-90 0 0\n50 0 0\n0\n0\n",
      "PROJECTION STEREOGRAPHIC\nPARAMETERS\n2\n10 0 0\n90 0 0\nNORTHPOLE\n71 0 0\n",
      "PROJECTION SIMPLE_CONIC\nPARAMETERS\n1\n-90 0 0\n20 0 0\n30 0 0\n",
      "PROJECTION GEOGRAPHIC\nUNITS DD\nDATUM USER_DEFINED 1 -2 3 0.1 0.2 0.3 1.5\nPARAMETERS 6378137 6356752\n",
      "PROJECTION UTM\nZONE 30\nDATUM OSGB36\nPARAMETERS\n",
  };
  for (const char* lines : defs) {
    SCOPED_TRACE(lines);
    prj::reset_pair();
    vm::PRJ_SET_CMD1(2);  // user-defined datums are written from side 2
    const ProjectionDefinition d = defined(lines);
    vm::PRJ_SET_CMD1(1);
    ASSERT_EQ(write(path("c.prj"), d), 0);
    int st = 1;
    ProjectionDefinition back = read(path("c.prj"), st);
    EXPECT_EQ(st, 0) << messages_.text() << slurp(path("c.prj"));
    if (d.Sphere > 0 && back.Sphere < 0) back.Sphere = -back.Sphere;  // a derived spheroid comes back given
    for (std::size_t k = 0; k < 15; ++k) EXPECT_NEAR(back.Pparm[k], d.Pparm[k], 1e-8) << "slot " << k + 1;
    back.Pparm = d.Pparm;
    EXPECT_EQ(back, d) << slurp(path("c.prj"));
  }
}

TEST_F(FileTest, KnownDifferencesOnReadingBack) {
  // EQUIDISTANT (8) comes back as EQUIDISTANT_CONIC (55).
  ProjectionDefinition d = defined("PROJECTION OLD___EQUIDISTAN\nPARAMETERS\n1\n30 0 0\n-90 0 0\n0 0 0\n0\n0\n");
  ASSERT_EQ(d.Sys, 8);
  ASSERT_EQ(write(path("e.prj"), d), 0);
  int st = 1;
  EXPECT_EQ(read(path("e.prj"), st).Sys, 55);
  EXPECT_EQ(st, 0);
  // A zone of a projection other than UTM and STATEPLANE is not written.
  d = defined("PROJECTION MERCATOR\nZONE 7\nPARAMETERS\n0 0 0\n0 0 0\n0\n0\n");
  ASSERT_EQ(write(path("m.prj"), d), 0);
  EXPECT_EQ(read(path("m.prj"), st).Zone, 0);
  // WGS84 as a datum code is written by name and found in the datum file.
  d = defined("PROJECTION UTM\nZONE 30\nPARAMETERS\n");
  d.Idat = 8400;
  ASSERT_EQ(write(path("w.prj"), d), 0);
  EXPECT_EQ(read(path("w.prj"), st).Idat, -8888);
  EXPECT_EQ(st, 0);
}

TEST_F(FileTest, MissingAndBrokenFiles) {
  int st = 1;
  ProjectionDefinition d = read(path("none.prj"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d, prj::unknown_definition());
  EXPECT_TRUE(messages_.messages().empty());

  for (const char* text :
       {"Projection UTM\nZone 11\n", "Projection UTM\nBogus\nParameters\n",
        "Projection GEOGRAPHIC\nUnits FEET\nParameters\n", "Projection LAMBERT\nParameters\n33 0 0\n",
        "Projection UTM\nZunits\nParameters\n", "Projection UTM\nQuit\n"}) {
    SCOPED_TRACE(text);
    messages_.clear();
    write_file(path("bad.prj"), text);
    d = read(path("bad.prj"), st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(d, prj::unknown_definition());
    EXPECT_TRUE(messages_.contains("PROJECT error for " + path("bad.prj") + " defaulting to Projection UNKNOWN"))
        << messages_.text();
  }
}

TEST_F(FileTest, ReaderAcceptsCommasAbbreviationsAndComments) {
  write_file(path("f.prj"),
             "* made by hand\n\nproj lambert\nUNITS feet\nFILE note\nparam\n33,0,0\n45 0 0 /* label\n-96 0 0\n"
             "23 0 0\n100\n200\n");
  int st = 1;
  const ProjectionDefinition d = read(path("f.prj"), st);
  EXPECT_EQ(st, 0) << messages_.text();
  EXPECT_EQ(d.Sys, 4);
  EXPECT_EQ(d.Iunit, 1);
  EXPECT_EQ(d.Pparm[2], 330000.0);
  EXPECT_EQ(d.Pparm[7], 200.0);
}

TEST_F(FileTest, AFailedWriteLeavesTheOldFile) {
  const ProjectionDefinition good = defined("PROJECTION UTM\nZONE 11\nPARAMETERS\n");
  ASSERT_EQ(write(path("g.prj"), good), 0);
  const std::string before = slurp(path("g.prj"));
  struct Case {
    const char* what;
    void (*spoil)(ProjectionDefinition&);
  } cases[] = {
      {"unknown z units", [](ProjectionDefinition& d) { d.Izunit = 5; }},
      {"z unit name with a blank", [](ProjectionDefinition& d) { d.Izunit = 9, d.Czunit = "two words"; }},
      {"empty z unit name", [](ProjectionDefinition& d) { d.Izunit = 9, d.Czunit.clear(); }},
      {"spheroid without keyword", [](ProjectionDefinition& d) { d.Sphere = 28; }},
      {"projection without keyword", [](ProjectionDefinition& d) { d.Sys = 21; }},
      {"bad quadrant", [](ProjectionDefinition& d) { d.Quadrant = 7; }},
      {"units against projection", [](ProjectionDefinition& d) { d.Iunit = 4; }},
      {"parameters that cannot be written", [](ProjectionDefinition& d) { d.Sys = 36, d.Pparm[14] = 0.5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectionDefinition d = good;
    c.spoil(d);
    EXPECT_EQ(write(path("g.prj"), d), -1);
    EXPECT_EQ(slurp(path("g.prj")), before);
  }
  // Nothing but the file itself is left in the directory.
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++n;
  EXPECT_EQ(n, 1);
  EXPECT_EQ(write(dir_ + "/no/such/dir/x.prj", good), -1);
  // A units code outside the table ends the program before anything is
  // written.
  vm::base::testing::ExitTrap trap;
  ProjectionDefinition d = good;
  d.Iunit = 12;
  EXPECT_THROW(write(path("g.prj"), d), vm::base::ProcessExit);
  EXPECT_EQ(slurp(path("g.prj")), before);
}

// Inside an import batch a new projection file is the batch's: flushed with
// the rest of what the batch wrote at its end. One that was there before the
// batch keeps its own flush.
TEST_F(FileTest, ANewFileInsideAnImportBatchIsTheBatchs) {
  const ProjectionDefinition d = defined("PROJECTION UTM\nZONE 11\nPARAMETERS\n");
  ASSERT_EQ(write(path("old.prj"), d), 0);
  {
    vm::base::ImportBatch batch(dir_);
    ASSERT_EQ(write(path("new.prj"), d), 0);
    ASSERT_EQ(write(path("old.prj"), d), 0);
    EXPECT_TRUE(vm::base::batch::owns(path("new.prj")));
    EXPECT_FALSE(vm::base::batch::owns(path("old.prj")));
    // Written again inside the batch it stays the batch's.
    ASSERT_EQ(write(path("new.prj"), d), 0);
    EXPECT_TRUE(vm::base::batch::owns(path("new.prj")));
    EXPECT_TRUE(batch.commit());
  }
  EXPECT_EQ(slurp(path("new.prj")), slurp(path("old.prj")));
  EXPECT_FALSE(vm::base::batch::owns(path("new.prj")));
}

TEST_F(FileTest, CallTableSlots) {
  vm::PROJECT_Call().clear_all();
  ProjectionDefinition d;
  d.Sys = 3;
  int st = 7;
  prj::CALLPRJGET(path("x.prj"), 5, d, st);
  EXPECT_EQ(d.Sys, 45);
  EXPECT_EQ(st, 0);
  prj::CALLPRJCRE(path("x.prj"), 5, d, st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(std::filesystem::exists(path("x.prj")));
  double pparm[15] = {};
  int flip = 0, quad = 0, sys = 0, zone = 0, iunit = 0, izunit = 0, sphere = 0, ideni = 0, igener = 0, idat = 0;
  double xs = 0, ys = 0, ru = 0, rz = 0, dens = 0, gen = 0;
  char cz[41], fmt[81];
  EXPECT_EQ(prj::prjgetC(path("x.prj").c_str(), 5, &flip, &xs, &ys, &quad, &sys, &zone, &iunit, &ru, &izunit, &rz, cz,
                         &sphere, pparm, fmt, &ideni, &dens, &igener, &gen, &idat),
            0);
  EXPECT_EQ(sys, 45);
  const prj::ProjectionRead unregistered = prj::prjget(path("x.prj"), 5);
  EXPECT_EQ(unregistered.status, 0);
  EXPECT_EQ(unregistered.def, ProjectionDefinition{});
  EXPECT_EQ(unregistered.def.Sys, 45);
  EXPECT_EQ(prj::prjcreC(path("x.prj").c_str(), 5, 2, 0, 0, 1, 1, 11, 2, 0, 0, 0, "", 0, pparm, "", 0, 0, 0, 0, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(path("x.prj")));

  prj::PRJREG(st);
  double p3[15] = {};
  EXPECT_EQ(
      prj::prjcreC(path("x.prj").c_str(), 5, 1, 5.5, 0, 1, 1, 11, 2, 0, 9, 0, "Fathoms", 0, p3, "F8.2", 0, 0, 0, 0, 0),
      0);
  EXPECT_EQ(prj::prjgetC(path("x.prj").c_str(), 5, &flip, &xs, &ys, &quad, &sys, &zone, &iunit, &ru, &izunit, &rz, cz,
                         &sphere, pparm, fmt, &ideni, &dens, &igener, &gen, &idat),
            0);
  EXPECT_EQ(std::string(cz), "Fathoms");
  EXPECT_EQ(std::string(fmt), "F8.2");
  EXPECT_EQ(flip, 1);
  EXPECT_EQ(xs, 5.5);
  EXPECT_EQ(sys, 1);
  ProjectionDefinition through_slot0;
  prj::CALLPRJGET(path("x.prj"), 5, through_slot0, st);
  EXPECT_EQ(through_slot0.Czunit, "Fathoms");
  EXPECT_EQ(through_slot0.Zone, zone);
  // The record gives what the reader read, as the C form does field by field.
  const prj::ProjectionRead read = prj::prjget(path("x.prj"), 5);
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.def, through_slot0);
  EXPECT_EQ(read.def.Izunit, izunit);
  EXPECT_EQ(read.def.Format, fmt);
  // A definition the reader refuses comes with its status and UNKNOWN.
  write_file(path("bad.prj"), "Projection UTM\nZone\n");
  const prj::ProjectionRead bad = prj::prjget(path("bad.prj"), 5);
  EXPECT_EQ(bad.status, -1);
  EXPECT_EQ(bad.def, prj::unknown_definition());
}

}  // namespace

namespace {

using prjtest::PrjTest;

class NestedSourceTest : public PrjTest {};

TEST_F(NestedSourceTest, ReadingAProjectionFileKeepsTheCallersCommandLine) {
  int st = 1;
  prj::PRJREG(st);
  write_file(path("u.prj"), "Projection UTM\nZone 17\nParameters\n");
  write_file(path("cmd.txt"), "PROJECTION LAMBERT UTM\nZONE 5\n");
  vok::LNTVOC(2);
  vok::LINOPN(path("cmd.txt"), st);
  ASSERT_EQ(st, 0);
  int code = 0;
  vok::PRSTOK(0, code, st);
  EXPECT_EQ(code, 715);
  prj::ProjectionDefinition d;
  prj::CALLPRJGET(path("u.prj"), 5, d, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d.Zone, 17);
  EXPECT_EQ(vok::CURVOC(), 2);
  // The rest of the caller's line and its next line come as before.
  vok::PRSTOK(1, code, st);
  EXPECT_EQ(code, 3224);
  vok::PRSTOK(1, code, st);
  EXPECT_EQ(code, 3221);
  vok::PRSTOK(0, code, st);
  EXPECT_EQ(code, 3007);
  vok::LINCLS();
}

}  // namespace
