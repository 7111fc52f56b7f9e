// "vokdev conv run": feature tables to the attribute tables of an imported
// coverage, by their names.
#include <gtest/gtest.h>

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

// The sample's road line features and edges make the arc attribute table of
// a coverage: its own items, then the feature table's columns; the feature
// table's ID feeds the cover id item (NET-ID, the seventh) and the edge
// table's ID and topology columns feed nothing. A coverage without arcs,
// polygons or labels has no such files to open, and a primitive type that
// is none is refused.
TEST(ConvRunFeatures, AttributeTableOfAnImportedCoverage) {
  testkit::TempDir dir("conv-features-");
  ASSERT_EQ(testkit::run_program({testkit::vokdev(), "vpf", "sample", dir / "db"}, dir).code, 0);
  testkit::spit(dir / "fixture.txt", "workspace ws\ncoverage ws/net precision=double\n  bnd 0 0 1 1\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir).code, 0);
  const testkit::Outcome r = conv_run(dir,
                                      "is_primitive_column \"start_node\" 2\n"
                                      "is_primitive_column \"RING_PTR\" 2\n"
                                      "cover_id_item 2\n"
                                      "init_item_record\n"
                                      "copy_item_values \"ELEV\" 6 8 24 3\n"
                                      "vpf_open_table \"db/samplib/trans/roadl.lft\" \"rb\" \"\" @ft\n"
                                      "vpf_open_table \"db/samplib/trans/edg\" \"rb\" \"\" @pt\n"
                                      "init_convmap @ft @fm\n"
                                      "init_convmap @pt @pm\n"
                                      "create_attribute_table @ft @pt \"ws/net\" \"\" \"\" 2 @fm @pm 0 @m\n"
                                      "dump_convmap @fm 4\n"
                                      "dump_convmap @pm 2\n"
                                      "init_arc_file \"ws/net\"\n"
                                      "init_pal_file \"ws/net\"\n"
                                      "update_lab_cover_ids \"ws/net\"\n"
                                      "import_one2one_ftrtbl \"db/samplib/trans\" \"\" \"\" \"ws/net\" \"\" 9 0 0 0\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "is_primitive_column 1\nis_primitive_column 0\ncover_id_item 7")) << r.out;
  EXPECT_TRUE(has(r.out, "init_item_record \"\" 0 0 0 -1 4 -1 -1 -1")) << r.out;
  EXPECT_TRUE(has(r.out, "copy_item_values \"ELEV\" 8 6 24 3 4 -1 -1 -1")) << r.out;
  EXPECT_TRUE(has(r.out, " Creating NET.AAT...\ncreate_attribute_table @5 0")) << r.out;
  EXPECT_TRUE(has(r.out, "  0 id                6 NET-ID            1  0")) << r.out;
  EXPECT_TRUE(has(r.out, "  3 edg_id            9 EDG_ID            1  0")) << r.out;
  EXPECT_TRUE(
      has(r.out, "  0 id               -1                   0  1\n  1 start_node       -1                   0  1"))
      << r.out;
  EXPECT_TRUE(has(r.out, " init_arc_file::Coverage <ws/net> does not have arc file.\ninit_arc_file -1")) << r.out;
  EXPECT_TRUE(has(r.out, " init_pal_file::Coverage <ws/net> does not have pal file.\ninit_pal_file -1")) << r.out;
  EXPECT_TRUE(has(r.out, " update_lab_cover_ids::Error opening lab file for <ws/net>.\nupdate_lab_cover_ids -1"))
      << r.out;
  EXPECT_TRUE(has(r.out, " import_one2one_ftrtbl:Invalid primitive type <9>.\nimport_one2one_ftrtbl -1")) << r.out;
  const testkit::Outcome dumped = testkit::run_program({testkit::built("vmdump"), dir / "ws"}, dir);
  EXPECT_TRUE(has(dumped.out, "    item NET-ID B 4 12 -1\n    item F_CODE C 5 5 -1\n    item NAM C 9 9 -1"))
      << dumped.out;
}

// The edge table's header without and with a control file: the class's
// default feature key, or the key of the ARC block's table; a right_edge
// that cannot be left out at level 3 stays, with its report; the level
// rules of the markers; a column renamed by ITEMBECOMES to another name is
// left out; the growing header string.
TEST(ConvRunFeatures, PrimitiveTableDefinitions) {
  testkit::TempDir dir("conv-features-");
  testkit::spit(dir / "fixture.txt", "workspace ws\ncoverage ws/net precision=double\n  bnd 0 0 1 1\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir).code, 0);
  testkit::spit(dir / "p.ccf",
                "EXPORT\nFEATURECLASS ARC roads.lft \"Roads\"\nPRIMITIVECLASS EDG\nIGNORE right_edge\n"
                "ITEMBECOMES left_face other K 1 N \"Left\"\nEND\nSTOP\n");
  const testkit::Outcome r =
      conv_run(dir,
               "ConvCtrl \"p.ccf\" @cc\n"
               "primitive_needed 2 @cc \"ws/net\" \"\" 1\n"
               "build_defstr 2 0 0 \"ws/net\" 3 \"\"\n"
               "build_defstr 2 @cc 0 \"ws/net\" 3 \"\"\n"
               "column_can_be_ignored 0 \"\" \"M1\"\n"
               "column_can_be_ignored 1 \"\" \"M1\"\n"
               "column_can_be_ignored 1 \"\" \"MT\"\n"
               "primitive_header_start \"edg\" \"Edge Primitive Table\" 0\n"
               "feature_key_columns 0 2 0 3 \"\" \"edg\" \"OF\" \"line.lft_id\" \"I\" \"1\" \"N\" \"Line id\"\n"
               "feature_key_columns 0 2 0 3 \"\" \"edg\" 0\n"
               "add_to_defstr \"abc\" 3 \"defg\"\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "primitive_needed 0")) << r.out;  // a coverage without arcs
  EXPECT_NE(r.out.find("build_defstr \";Edge Primitive Table;-;id=I,1,P,Edge primary key,-,-,-,:"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("coordinates=B,*,N,Edge coordinates,-,-,-,:line.lft_id=I,1,N,Line feature table id,-,-,-,:;\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Primitive column right_edge can not be ignored"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Can't ITEMBECOMES primitive column LEFT_FACE into OTHER"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(":right_edge=K,1,N,Right edge from end node,-,-,-,:left_edge="), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(":roads.lft_id=I,1,N,Feature table foreign key,-,-,-,:;\""), std::string::npos) << r.out;
  EXPECT_TRUE(has(r.out, "column_can_be_ignored 1\ncolumn_can_be_ignored 0\ncolumn_can_be_ignored 1")) << r.out;
  EXPECT_TRUE(has(r.out, "primitive_header_start \";Edge Primitive Table;-;\"")) << r.out;
  EXPECT_TRUE(has(r.out, "feature_key_columns \"line.lft_id=I,1,N,Line id,-,-,-,:\"\nfeature_key_columns \"\""))
      << r.out;
  EXPECT_TRUE(has(r.out, "add_to_defstr \"abcdefg\" 58")) << r.out;
}

// A join table of a text feature class: its two items and one record per
// feature and primitive; a many-to-many import of a primitive type that is
// none is refused; a library without complex feature tables imports none.
TEST(ConvRunFeatures, JoinTablesAndComplexFeatures) {
  testkit::TempDir dir("conv-features-");
  ASSERT_EQ(testkit::run_program({testkit::vokdev(), "vpf", "sample", dir / "db"}, dir).code, 0);
  testkit::spit(dir / "fixture.txt", "workspace ws\ncoverage ws/net precision=double\n  bnd 0 0 1 1\n");
  ASSERT_EQ(testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir).code, 0);
  const testkit::Outcome r =
      conv_run(dir,
               "create_join_table \"ws/net\" \"bus\" 3 @j\n"
               "update_mero_join_table 1 7 1 @j\n"
               "update_mero_join_table 2 9 2 @j\n"
               "import_many2many_ftrtbl \"db/samplib/trans\" \"\" \"roadl.lft\" \"ws/net\" \"roadl\" 2 9 0 0\n"
               "import_cft \"db/samplib\" \"\" \"db/samplib/trans\" \"ws/net\" 0 0 [0 0 0 0 0]\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "create_join_table @1 0")) << r.out;
  EXPECT_TRUE(
      has(r.out, " import_many2many_ftrtbl::Invalid primitive type <9>.\nimport_many2many_ftrtbl -1\nimport_cft 0"))
      << r.out;
  const testkit::Outcome dumped = testkit::run_program({testkit::built("vmdump"), dir / "ws"}, dir);
  EXPECT_TRUE(has(dumped.out,
                  "  table own BUS.TJOIN\n    item BUS_ID B 4 12 -1\n    item TAT_ID B 4 12 -1\n"
                  "    rec BUS_ID=1 TAT_ID=7\n    rec BUS_ID=2 TAT_ID=9"))
      << dumped.out;
}
