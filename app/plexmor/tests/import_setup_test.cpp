// Boundary, tics, projection, tolerances and log of an imported coverage,
// from small library tables. Reports lose their trailing blanks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plexmor/import_setup.hpp"
#include "prim_fixture.hpp"
#include "projectsys/prjcall.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace {

using primfix::column;
using primfix::header;
using primfix::table_spec;

std::vector<std::string> texts_of(const vm::base::testing::MessageCapture& cap) {
  std::vector<std::string> out;
  for (const vm::base::Message& m : cap.messages()) out.push_back(m.text);
  return out;
}

// A database "db" holding the library "lib" (with a tile reference
// coverage of two tiles) and a new coverage.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(lib + "/tileref");
    std::filesystem::create_directories(dir / "ws");
    ASSERT_TRUE(primfix::write_table(
        db, {"lat",
             header("Library Attribute Table", {column("library_name", "T,8"), column("xmin", "F,1"),
                                                column("ymin", "F,1"), column("xmax", "F,1"), column("ymax", "F,1")}),
             {{"1", "other", "0", "0", "1", "1"}, {"2", "lib", "-98", "30", "-97", "31"}}}));
    ASSERT_TRUE(primfix::write_table(lib + "/tileref",
                                     {"tileref.aft",
                                      header("Tile Reference", {column("tile_name", "T,8"), column("fac_id", "I,1")}),
                                      {{"1", "A\\1", "3"}, {"2", "B\\2", "2"}}}));
    ASSERT_TRUE(primfix::write_table(
        lib + "/tileref", {"fcs",
                           header("Feature Class Schema", {column("feature_class", "T,8"), column("table1", "T,12"),
                                                           column("table1_key", "T,16"), column("table2", "T,12"),
                                                           column("table2_key", "T,16")}),
                           {{"1", "tileref", "tileref.aft", "fac_id", "fac", "id"}}}));
    ASSERT_TRUE(primfix::write_table(
        lib + "/tileref",
        {"fbr",
         header("Face Bounding Rectangle Table",
                {column("xmin", "F,1"), column("ymin", "F,1"), column("xmax", "F,1"), column("ymax", "F,1")}),
         {{"1", "-98", "30", "-97", "31"}, {"2", "-98", "30", "-97.5", "30.5"}, {"3", "-97.5", "30.5", "-97", "31"}}}));
    ASSERT_EQ(vm::ccreatC(cov.c_str()), 0);
    int st = 0;
    prj::PRJREG(st);
  }
  void box_is(double x0, double y0, double x1, double y1) {
    double box[4] = {};
    ASSERT_EQ(vm::boxgetC(cov.c_str(), box), 0);
    EXPECT_EQ(box[0], x0);
    EXPECT_EQ(box[1], y0);
    EXPECT_EQ(box[2], x1);
    EXPECT_EQ(box[3], y1);
  }
  testkit::TempDir dir;
  std::string db = dir / "db", lib = dir / "db/lib", cov = dir / "ws/cov";
};

TEST_F(Library, BoundaryIsTheLibraryExtentOrTheTilesFace) {
  ASSERT_EQ(plx::import_bnd(lib.c_str(), "", cov.c_str()), 0);
  box_is(-98, 30, -97, 31);
  ASSERT_EQ(plx::import_bnd(lib.c_str(), "b/2", cov.c_str()), 0);
  box_is(-98, 30, -97.5, 30.5);
  // A tile the table does not know: reported, and the first row's tile used.
  vm::base::testing::MessageCapture cap;
  ASSERT_EQ(plx::import_bnd(lib.c_str(), "c/9", cov.c_str()), 0);
  EXPECT_TRUE(cap.contains(" imp_bnd: tile <c/9> not in TILEREF coverage.")) << cap.text();
  box_is(-97.5, 30.5, -97, 31);
  // Without the tile's rectangles there is no boundary to take.
  std::filesystem::remove(lib + "/tileref/fbr");
  testing::internal::CaptureStderr();
  EXPECT_EQ(plx::import_bnd(lib.c_str(), "b/2", cov.c_str()), -1);
  testing::internal::GetCapturedStderr();
}

TEST_F(Library, FourTicsGoCounterClockwiseFromTheLowerLeftCorner) {
  ASSERT_EQ(plx::import_bnd(lib.c_str(), "a/1", cov.c_str()), 0);
  ASSERT_EQ(plx::import_tic(cov.c_str()), 0);
  const int ch = vm::ticopnC(cov.c_str(), 1, 1);
  ASSERT_GT(ch, 0);
  ASSERT_EQ(vm::TICREC(ch), 4);
  const double want[4][2] = {{-97.5, 30.5}, {-97, 30.5}, {-97, 31}, {-97.5, 31}};
  for (int i = 1; i <= 4; ++i) {
    vm::TicRecord t{};
    ASSERT_EQ(vm::ticrdrC(ch, i, &t), 0);
    EXPECT_EQ(t.id, i);
    EXPECT_EQ(t.x, want[i - 1][0]);
    EXPECT_EQ(t.y, want[i - 1][1]);
  }
  vm::ticclsC(ch);
}

TEST_F(Library, ProjectionComesFromTheGeographicReferenceTable) {
  struct Case {
    const char* name;
    std::vector<std::string> cols;
    std::vector<std::vector<std::string>> rows;
    bool dcw;
    int sys, units, sphere, datum;
    std::vector<std::string> messages;
  };
  const std::vector<std::string> geo_cols = {column("units", "T,3"), column("ellipsoid_name", "T,15"),
                                             column("geo_datum_code", "T,3")};
  // clang-format off
  const Case cases[] = {
      {"no projection code, meters",
       geo_cols, {{"1", "M", "WGE", "WGE"}}, false, 0, 4, 27, 0,
       {" WARNING: No projection code for specified coverage.", "          Setting vok projection to GEOGRAPHIC.",
        " WARNING: Incompatible units <2> for GEOGRAPHIC projection.", "          Setting units to DECIMAL DEGREES."}},
      {"two rows and an unknown ellipsoid",
       {column("ellipsoid", "T,3"), column("projection_code", "T,2"), column("units", "T,3")},
       {{"1", "XYZ", "TC", "M"}, {"2", "CLK", "AC", "FT"}}, false, 9, 2, 0, 0,
       {" **More than one record in GRT table. **", " VPF ellipsoid XYZ not supported,", "   set default CLARKE 1866."}},
      {"unknown projection named",
       {column("projection_code", "T,2"), column("projection_name", "T,20"), column("units", "T,3")},
       {{"1", "ZZ", "Nowhere Conic", "M"}}, false, 45, 2, 0, 0,
       {" VPF projection Nowhere Conic not supported,", "   set default UNKNOWN"}},
      {"feet on the 1992 edition", geo_cols, {{"1", "FT", "CLK", "NAS"}}, true, 0, 4, 0, 1,
       {" WARNING: No projection code for specified coverage.", "          Setting vok projection to GEOGRAPHIC."}},
      {"feet elsewhere", geo_cols, {{"1", "FT", "CLK", "NAS"}}, false, 0, 4, 0, 1,
       {" WARNING: No projection code for specified coverage.", "          Setting vok projection to GEOGRAPHIC.",
        " WARNING: Incompatible units <1> for GEOGRAPHIC projection.", "          Setting units to DECIMAL DEGREES."}},
      {"unknown units of a projected system",
       {column("projection_code", "T,2"), column("units", "T,3")}, {{"1", "MC", "YD"}}, false, 5, 2, 0, 0,
       {" VPF unit code YD, set default to Meters."}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(primfix::write_table(lib, {"grt", header("Geographic Reference Table", c.cols), c.rows}));
    std::filesystem::remove(db + "/dht");
    // Without a database header the edition check holds.
    ASSERT_TRUE(primfix::write_table(
        db, {"dht",
             header("Database Header Table", {column("database_name", "T,8"), column("media_standard", "T,20"),
                                              column("other_std_name", "T,50"), column("edition_date", "D,1")}),
             {{"1", c.dcw ? "dcw" : "vmap", "ISO 9660", "digest", "19920300000000.00000"}}}));
    vm::base::testing::MessageCapture cap;
    ASSERT_EQ(plx::import_grt(lib.c_str(), cov.c_str()), 0);
    EXPECT_EQ(texts_of(cap), c.messages);
    int flip, quadrant, sys, zone, iunit, izunit, sphere, ideni, igener, idat;
    double xshift, yshift, runit, rzunit, densif, gener, pparm[15];
    char czunit[41], format[81];
    ASSERT_EQ(prj::prjgetC(cov.c_str(), 1, &flip, &xshift, &yshift, &quadrant, &sys, &zone, &iunit, &runit, &izunit,
                           &rzunit, czunit, &sphere, pparm, format, &ideni, &densif, &igener, &gener, &idat),
              0);
    EXPECT_EQ(sys, c.sys);
    EXPECT_EQ(iunit, c.units);
    EXPECT_EQ(std::abs(sphere), c.sphere);  // a spheroid by code reads back negative
    EXPECT_EQ(idat, c.datum);
  }
  std::filesystem::remove(lib + "/grt");
  testing::internal::CaptureStderr();
  EXPECT_EQ(plx::import_grt(lib.c_str(), cov.c_str()), -1);
  testing::internal::GetCapturedStderr();
}

TEST_F(Library, TolerancesComeFromTheCoveragesRowsOfTheAttributeTable) {
  EXPECT_EQ(plx::import_tol(lib.c_str(), "roads", cov.c_str()), -2);
  ASSERT_TRUE(primfix::write_table(
      lib, {"cat",
            header("Coverage Attribute Table",
                   {column("coverage_name", "T,8"), column("fuzzy", "R,1"), column("fuzzy_stus", "S,1"),
                    column("dange", "R,1"), column("snap", "R,1"), column("snap_stus", "S,1")}),
            {{"1", "ROADS", "0.5", "1", "7", "1", "2"},
             {"2", "rivers", "9", "2", "9", "9", "2"},
             {"3", "roads", "0.25", "1", "8", "2", "1"}}}));
  ASSERT_EQ(plx::import_tol(lib.c_str(), "roads", cov.c_str()), 0);
  int codes[10], status[10];
  double values[10];
  for (int k = 0; k < 10; ++k) codes[k] = k + 1;
  ASSERT_EQ(vm::tolgetC(cov.c_str(), 10, codes, status, values), 0);
  // fuzzy and snap with their status, dange without one; the later row wins.
  const int want_status[10] = {1, 2, 2, 0, 2, 2, 2, 2, 2, 1};
  const double want_value[10] = {0.25, 0, 0, 8, 0, 0, 0, 0, 0, 2};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(status[k], want_status[k]) << k + 1;
    EXPECT_EQ(values[k], want_value[k]) << k + 1;
  }
}

TEST_F(Library, LogLinesComeFromTheNarrativeOfTheDataQualityTable) {
  const std::string prim = dir / "db/lib/roads";
  std::filesystem::create_directories(prim);
  const auto dqt = [&](const std::string& narrative) {
    return primfix::write_table(
        prim, {"dqt", header("Data Quality Table", {column("source", "T,8")}, narrative), {{"1", "survey"}}});
  };
  const auto narrative = [&](const std::string& name, const std::string& col) {
    return primfix::write_table(prim, {name,
                                       header("Narrative", {column(col, "T,*")}),
                                       {{"1", "first part ~"}, {"2", "second part"}, {"3", ""}, {"4", "end~"}}});
  };
  char log[130] = {};
  ASSERT_EQ(vm::anameC(cov.c_str(), log, 31), 0);
  EXPECT_EQ(plx::implog(prim.c_str(), cov.c_str()), -2);
  ASSERT_TRUE(dqt("-"));
  EXPECT_EQ(plx::implog(prim.c_str(), cov.c_str()), -3);
  ASSERT_TRUE(dqt("covnar"));
  EXPECT_EQ(plx::implog(prim.c_str(), cov.c_str()), -2);
  // A narrative name outside the directory is not followed.
  ASSERT_TRUE(narrative("covnar", "text"));
  std::filesystem::rename(prim + "/covnar", dir / "db/lib/covnar");
  ASSERT_TRUE(dqt("../covnar"));
  EXPECT_EQ(plx::implog(prim.c_str(), cov.c_str()), -2);
  EXPECT_FALSE(std::filesystem::exists(log) && !testkit::slurp(log).empty());
  ASSERT_TRUE(dqt("covnar"));
  ASSERT_TRUE(narrative("covnar", "words"));
  {
    vm::base::testing::MessageCapture cap;
    EXPECT_EQ(plx::implog(prim.c_str(), cov.c_str()), -8);
    EXPECT_EQ(texts_of(cap), std::vector<std::string>{" implog: Missing TEXT column."});
  }
  ASSERT_TRUE(narrative("covnar", "text"));
  ASSERT_EQ(plx::implog(prim.c_str(), cov.c_str()), 0);
  EXPECT_EQ(testkit::slurp(log), "first part second part\n\nend~\n");
}

}  // namespace
