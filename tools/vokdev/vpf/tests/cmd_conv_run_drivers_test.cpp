// "vokdev conv run": the MERO table export, the feature class schema table
// and the import drivers, by their names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

#include "conv_run_script.hpp"

namespace {

using convtest::conv_run;
using convtest::has;

}  // namespace

// A MERO table of two records exported as a VPF table; a schema row
// registered twice is one row, and a second relation is added through the
// open table; a complex class of a coverage without schema table fails; the
// sample's transport coverage asks for its edges and line features only; a
// VPF table that is not there is no import.
TEST(ConvRunDrivers, MeroExportSchemaRowsAndImportDrivers) {
  testkit::TempDir dir("conv-drivers-");
  testkit::spit(dir / "fixture.txt",
                "workspace ws\ntable ws!T\n  item NAME C 10 10 -1\n  item AREA B 4 12 -1\n"
                "  rec NAME=\"a\" AREA=1\n  rec NAME=\"b\" AREA=2\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir).code, 0);
  ASSERT_EQ(testkit::run_program({testkit::vokdev(), "vpf", "sample", dir / "db"}, dir).code, 0);
  ::mkdir((dir / "vpf").c_str(), 0755);
  ::mkdir((dir / "vpf/cov").c_str(), 0755);
  const testkit::Outcome r =
      conv_run(dir,
               "open_mero \"ws/T\" @m\n"
               "export_mero @m \"ws/T\" \"vpf/t\" 0\n"
               "register_fcs_row \"vpf/cov\" \"roads\" \"roads.lft\" \"edg_id\" \"edg\" \"id\" 0\n"
               "register_fcs_row \"vpf/cov\" \"roads\" \"roads.lft\" \"edg_id\" \"edg\" \"id\" 0\n"
               "open_fcs \"vpf/cov\" 0 @f\n"
               "add_fcs_row @f \"roads\" \"edg\" \"id\" \"roads.lft\" \"edg_id\"\n"
               "vpf_close_table @f\n"
               "update_complex_fcs \"vpf/none\" \"c\" \"roads\"\n"
               "import_selection \"db/samplib/trans\" \"\" 0\n"
               "vimero \"vpf/none\" \"ws!U\" \"\" 0\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "export_mero 0 2")) << r.out;
  EXPECT_TRUE(has(r.out, "register_fcs_row 0\nregister_fcs_row 0\nopen_fcs @2 0\nadd_fcs_row 0")) << r.out;
  EXPECT_TRUE(has(r.out, "update_complex_fcs -1")) << r.out;
  EXPECT_TRUE(has(r.out, "import_selection 0 [1 1 1 0 1 1 0 1]")) << r.out;
  EXPECT_TRUE(has(r.out, "vimero -2")) << r.out;
  const testkit::Outcome fcs = testkit::run_program({testkit::vokdev(), "vpf", "dump", dir / "vpf/cov/fcs"}, dir);
  EXPECT_TRUE(has(fcs.out, "rows: 2")) << fcs.out;
  EXPECT_TRUE(has(fcs.out, "2: 2 | roads | edg | id | roads.lft | edg_id")) << fcs.out;
  const testkit::Outcome t = testkit::run_program({testkit::vokdev(), "vpf", "dump", dir / "vpf/t"}, dir);
  EXPECT_TRUE(has(t.out, "1: 1 | a | 1\n2: 2 | b | 2")) << t.out;
}

// Without node-arc tables a node has no arc list; a coverage without arcs
// gives no edge table and no failure.
TEST(ConvRunDrivers, EdgeTableAndWingedEdges) {
  testkit::TempDir dir("conv-drivers-");
  testkit::spit(dir / "fixture.txt", "workspace ws\ncoverage ws/net precision=double\n  bnd 0 0 1 1\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir).code, 0);
  ::mkdir((dir / "out").c_str(), 0755);
  const testkit::Outcome r = conv_run(dir,
                                      "natlstC 3\n"
                                      "export_edge \"ws/net\" \"out\" \"\" 1 0\n"
                                      "winged_edge 0 1 1 0 0\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, " Node ID too large.\nnatlstC -1 []")) << r.out;
  EXPECT_TRUE(has(r.out, "  No arc file in coverage ws/net.\nexport_edge 0")) << r.out;
  EXPECT_TRUE(has(r.out, " Failed to create arc list for node 1.\nwinged_edge 0 0")) << r.out;
  EXPECT_NE(::access((dir / "out/edg").c_str(), F_OK), 0);
}
