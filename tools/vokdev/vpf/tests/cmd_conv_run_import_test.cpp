// "vokdev conv run": the item definitions an import takes from its
// conversion statements, and the set-up files of an imported coverage, by
// their names.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// The road line feature table of the sample database (id I, f_code T 5,
// nam T *, edg_id I) with the import statements of a control file: IGNORE
// names a column; the ADDITEM's defaults (floating: three times the width,
// 3 decimals); COLUMNBECOMES of a variable text asking 400 characters gets
// 320 with the change message, and a floating width 6 becomes 8 with
// output 24; without a statement the variable text is one character wide;
// a binary width of 5 falls to 4. An empty conversion map after its
// freeing.
TEST(ConvRunImport, ItemDefinitionsFromConversionStatements) {
  testkit::TempDir dir("conv-import-");
  ASSERT_EQ(testkit::run_program({testkit::vokdev(), "vpf", "sample", dir / "db"}, dir).code, 0);
  testkit::spit(dir / "a.ccf",
                "IMPORT\nCOLUMNBECOMES nam NAME C 400\nCOLUMNBECOMES f_code CODE F 6\nADDITEM EXTRA F 8\n"
                "IGNORE edg_id\nEND\n");
  const testkit::Outcome r = conv_run(dir,
                                      "ConvCtrl \"a.ccf\" @cc\n"
                                      "vpf_open_table \"db/samplib/trans/roadl.lft\" \"rb\" \"\" @t\n"
                                      "is_ignored_column -99 \"\" @cc \"EDG_ID\"\n"
                                      "is_ignored_column -99 \"\" @cc \"NAM\"\n"
                                      "count_additems -99 @cc\n"
                                      "get_additem @cc 3\n"
                                      "additem_values @cc 3\n"
                                      "get_additem @cc 1\n"
                                      "find_columnbecomes -99 \"\" @cc \"nam\"\n"
                                      "edit_itemdef @cc 1 @t 2\n"
                                      "edit_itemdef @cc 2 @t 1\n"
                                      "edit_itemdef 0 0 @t 2\n"
                                      "get_colbecome @t 1 @cc 2 2\n"
                                      "chk_itemdef @t 2 5 5 -9 -9\n"
                                      "init_convmap @t @map\n"
                                      "free_convmap @map\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "is_ignored_column 1\nis_ignored_column 0\ncount_additems 1")) << r.out;
  EXPECT_TRUE(has(r.out, "get_additem 0 \"EXTRA\" 8 24 3 6\nadditem_values 0 \"EXTRA\" 6 8 24 3")) << r.out;
  EXPECT_TRUE(has(r.out, " get_additem: Invalid ADDITEM statement.\nget_additem -1 \"\" 0 0 0 0")) << r.out;
  EXPECT_TRUE(has(r.out, "find_columnbecomes 1 \"NAM\" \"NAME\" \"C\" \"400\"")) << r.out;
  EXPECT_TRUE(
      has(r.out, " Change ColumnBecomes NAM NAME C 400  ==> C 320 320 -1\nedit_itemdef 0 \"NAME\" 2 320 320 -1"))
      << r.out;
  EXPECT_TRUE(has(r.out, " Change ColumnBecomes F_CODE CODE F 6  ==> F 8 24 3\nedit_itemdef 0 \"CODE\" 6 8 24 3"))
      << r.out;
  EXPECT_TRUE(has(r.out, "edit_itemdef 0 \"nam\" 2 1 1 -1")) << r.out;
  EXPECT_TRUE(has(r.out, "get_colbecome 0 \"CODE\" 6 8 24 3")) << r.out;
  EXPECT_TRUE(has(r.out, "chk_itemdef 0 4 12 -1 1\ninit_convmap @3\nfree_convmap 0")) << r.out;
}

// The set-up files of a coverage from the sample library: its extent as
// the boundary, four tics counter-clockwise from the lower left, a
// geographic projection file (the sample's GRT names no projection code),
// ten tolerances of status 2; a coverage without a data quality table
// gets no log; the sample is no DCW edition.
TEST(ConvRunImport, SetUpFilesOfAnImportedCoverage) {
  testkit::TempDir dir("conv-import-");
  ASSERT_EQ(testkit::run_program({testkit::vokdev(), "vpf", "sample", dir / "db"}, dir).code, 0);
  testkit::spit(dir / "fixture.txt", "workspace ws\ncoverage ws/net precision=double\n  bnd 0 0 1 1\n");
  const testkit::Outcome built =
      testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir);
  ASSERT_EQ(built.code, 0) << built.out << built.err;
  const testkit::Outcome r = conv_run(dir,
                                      "import_bnd \"db/samplib\" \"\" \"ws/net\"\n"
                                      "import_tic \"ws/net\"\n"
                                      "prjregC\n"
                                      "import_grt \"db/samplib\" \"ws/net\"\n"
                                      "is_dcw_edition \"db\"\n"
                                      "import_tol \"db/samplib\" \"trans\" \"ws/net\"\n"
                                      "implog \"db/samplib/trans\" \"ws/net\"\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "import_bnd 0\nimport_tic 0\nprjregC 0")) << r.out;
  EXPECT_TRUE(has(r.out,
                  " WARNING: No projection code for specified coverage.\n"
                  "          Setting vok projection to GEOGRAPHIC."))
      << r.out;
  EXPECT_TRUE(has(r.out, "import_grt 0\nis_dcw_edition 0\nimport_tol 0\nimplog -2")) << r.out;
  const testkit::Outcome dumped = testkit::run_program({testkit::built("vmdump"), dir / "ws"}, dir);
  EXPECT_TRUE(has(dumped.out, "  tic 1 10 50\n  tic 2 11 50\n  tic 3 11 51\n  tic 4 10 51\n  bnd 10 50 11 51"))
      << dumped.out;
  EXPECT_TRUE(has(dumped.out, "  tol 1 2 0")) << dumped.out;
  EXPECT_TRUE(has(dumped.out, "  tol 10 2 0")) << dumped.out;
  EXPECT_NE(testkit::slurp(dir / "ws/net/prj.adf").find("Projection    GEOGRAPHIC"), std::string::npos);
}
