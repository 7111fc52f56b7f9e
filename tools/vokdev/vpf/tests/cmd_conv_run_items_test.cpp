// "vokdev conv run": the items an import makes from a VPF table's columns,
// called by their names.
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
// nam T *, edg_id I) becomes four items at running positions: the fixed
// text as wide as its count, the variable text as its longest value
// ("Main Road", 9). A COLUMNBECOMES statement renames and retypes a
// column. Items made a second time are each reported on the error stream
// and the run goes on. Without an extra table every lookup says so.
TEST(ConvRunItems, ColumnsBecomeItemsOfTheNewTable) {
  testkit::TempDir dir("conv-items-");
  const testkit::Outcome s = testkit::run_program({testkit::vokdev(), "vpf", "sample", dir / "db"}, dir);
  ASSERT_EQ(s.code, 0) << s.err;
  testkit::spit(dir / "a.ccf", "IMPORT\nCOLUMNBECOMES edg_id EDGE I 6\nEND\nSTOP\n");
  ::mkdir((dir / "ws").c_str(), 0755);
  const testkit::Outcome r = conv_run(dir,
                                      "ConvCtrl \"a.ccf\" @cc\n"
                                      "vpf_open_table \"" +
                                          (dir / "db/samplib/trans/roadl.lft") +
                                          "\" \"rb\" \"\" @t\n"
                                          "init_convmap @t @map\n"
                                          "count_mero_items @t 0 @cc @map @ord @red\n"
                                          "define_mero_table \"" +
                                          (dir / "ws") +
                                          "!ROADS\" @m\n"
                                          "item_list @m @ord @red\n"
                                          "max_text_widths @t @w\n"
                                          "field_to_item_struct @t \"\" @m 0 @cc @map @w\n"
                                          "add_mero_items @m 0\n"
                                          "add_mero_items @m 0\n"
                                          "truncate_itemname \"SURVEYDATE\" 1 \"D\"\n"
                                          "truncate_itemname \"POSITION\" 3 \"C\"\n"
                                          "find_extra_by_name \"nam\" 0\n"
                                          "extra_item_values 0 1\n"
                                          "find_extra_by_position 0 3\n"
                                          "merclsC @m\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "count_mero_items 4 0 0")) << r.out;
  EXPECT_TRUE(has(r.out, "max_text_widths [0 5 9 0] 0")) << r.out;
  EXPECT_TRUE(has(r.out,
                  "  ID 5 4 12 -1 @1 x=-1\n"
                  "  F_CODE 2 5 5 -1 @5 x=-1\n"
                  "  NAM 2 9 9 -1 @10 x=-1\n"
                  "  EDGE 3 6 6 -1 @19 x=-1\n"
                  "field_to_item_struct 0 [] 0"))
      << r.out;
  EXPECT_TRUE(has(r.out, "field_to_item_struct 0 [] 0\nadd_mero_items 0")) << r.out;
  EXPECT_TRUE(has(r.out, "Cannot add item EDGE (MERADI)\nadd_mero_items 0")) << r.out;
  EXPECT_NE(r.err.find("\n Item <ID> already exists "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n Item <EDGE> already exists "), std::string::npos) << r.err;
  EXPECT_TRUE(has(r.out, "truncate_itemname \"SURVEY\"\ntruncate_itemname \"POSITION\"")) << r.out;
  EXPECT_TRUE(has(r.out, "find_extra_by_name -1 0 -1\nextra_item_values 0 [0 0 0 0 0] -1")) << r.out;
  EXPECT_TRUE(has(r.out, "find_extra_by_position -1 0 0\nmerclsC 0")) << r.out;
}

namespace {

// A MERO table of join records: road, edge, tile text and a note.
constexpr const char* kJoinFixture = R"(workspace ws
table ws!RJ
  item ROAD_ID B 4 12 -1
  item EDG_ID B 4 12 -1
  item TILE_ID C 4 4 -1
  item NOTE C 8 8 -1
  rec ROAD_ID=1 EDG_ID=10 TILE_ID="x" NOTE="one"
  rec ROAD_ID=2 EDG_ID=300 TILE_ID="y" NOTE="two"
)";

}  // namespace

// Join tables by name: one row per MERO record with the byte order of the
// control file and the default description; the checks of the inputs, of
// the SCHEMA statements and of a tiled export's tile column, each with its
// message; a tiled join table gets a tile_id column holding the tile id; a
// section join without its section table fails.
TEST(ConvRunItems, FeatureJoinTables) {
  testkit::TempDir dir("conv-items-");
  testkit::spit(dir / "fixture.txt", kJoinFixture);
  const testkit::Outcome built =
      testkit::run_program({testkit::built("vmfix"), "build", dir / "fixture.txt", dir / ""}, dir);
  ASSERT_EQ(built.code, 0) << built.out << built.err;
  ::mkdir((dir / "cov").c_str(), 0755);
  testkit::spit(dir / "a.ccf",
                "EXPORT\n"
                "SETBYTEORDER MOST\n"
                "FEATURECLASS ARC roads.lft \"Roads\"\n"
                "SCHEMA roads.lft id roads.ljt road_id\n"
                "SCHEMA edg id roads.ljt edg_id\n"
                "JOIN roads.ljt RJ\n"
                "FEATURECLASS LINE rails.lft \"Rails\"\n"
                "SCHEMA rails.lft id rails.ljt rail_id\n"
                "JOIN rails.ljt RJ\n"
                "FEATURECLASS ARC ways.lft \"Ways\"\n"
                "SCHEMA ways.lft id ways.ljt road_id\n"
                "SCHEMA edg id ways.ljt edg_id\n"
                "JOIN ways.ljt RJ\n"
                "IGNORE TILE_ID\n"
                "FEATURECLASS ARC paths.lft \"Paths\"\n"
                "SCHEMA paths.lft id paths.ljt road_id\n"
                "SCHEMA edg id paths.ljt edg_id\n"
                "JOIN paths.ljt RJ\n"
                "ITEMBECOMES EDG_ID edg_id K 1\n"
                "IGNORE TILE_ID\n"
                "END\n"
                "STOP\n");
  const testkit::Outcome r =
      conv_run(dir,
               "ConvCtrl \"a.ccf\" @cc\n"
               "export_join_table \"ws\" \"RJ\" \"cov\" \"ROADS.LJT\" 0 @cc 1 1\n"
               "export_join_table \"ws\" \"RJ\" \"cov\" \"roads.ljt\" 0 0 0 0\n"
               "export_join_table \"ws\" \"RJ\" \"cov\" \"rails.ljt\" 0 @cc 2 1\n"
               "export_join_table \"ws\" \"RJ\" \"cov\" \"ways.ljt\" 7 @cc 3 1\n"
               "export_join_table \"ws\" \"RJ\" \"cov\" \"paths.ljt\" 7 @cc 4 1\n"
               "export_section_join \"ws\" \"NONE.SECBUS\" \"cov\" \"bus.ljt\" 0 \"bus\" @cc 0\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out,
                  "ConvCtrl @1 0\nexport_join_table 0\nexpfjt:check_parameters: Invalid ccp: NULL\n"
                  "export_join_table -1\nPrimitive id name or feature id name not found in scehma\n"
                  "export_join_table -1\nexport_join_table 0"))
      << r.out;
  EXPECT_TRUE(has(r.out,
                  "expfjt:check_vpf_columns: Tile ID field doesn't exist\nand <edg_id> is not of type K\n"
                  "export_join_table -1"))
      << r.out;
  EXPECT_TRUE(has(r.out, "Error opening mero table <ws!VOK!NONE.SECBUS>\nexport_section_join -1")) << r.out;
  const testkit::Outcome roads = testkit::run_program({testkit::vokdev(), "vpf", "dump", dir / "cov/roads.ljt"}, dir);
  EXPECT_NE(roads.out.find("header string: M;Join table for edg and roads.lft;-;id=I,1,P,Row ID,-,-,-,:road_id=I,1,N,"),
            std::string::npos)
      << roads.out;
  EXPECT_TRUE(has(roads.out, "1: 1 | 1 | 10 | x | one\n2: 2 | 2 | 300 | y | two")) << roads.out;
  const testkit::Outcome ways = testkit::run_program({testkit::vokdev(), "vpf", "dump", dir / "cov/ways.ljt"}, dir);
  EXPECT_NE(ways.out.find(":tile_id=S,1,N,Tile Reference Identifier,-,-,-,:road_id="), std::string::npos) << ways.out;
  EXPECT_TRUE(has(ways.out, "1: 1 | 7 | 1 | 10 | one\n2: 2 | 7 | 2 | 300 | two")) << ways.out;
}

// The feature class attribute table by name: its header, with the count of
// descr taken from the FCA block's ITEMBECOMES; one row for the sample's one
// class, from its feature table's name and description; a second run finds
// every class listed and writes nothing; a coverage without FCS makes none.
TEST(ConvRunItems, FeatureClassAttributeTable) {
  testkit::TempDir dir("conv-items-");
  const testkit::Outcome s = testkit::run_program({testkit::vokdev(), "vpf", "sample", dir / "db"}, dir);
  ASSERT_EQ(s.code, 0) << s.err;
  ASSERT_EQ(::unlink((dir / "db/samplib/trans/fca").c_str()), 0);
  testkit::spit(dir / "a.ccf", "EXPORT\nPRIMITIVECLASS FCA\nITEMBECOMES DESCR DESCR T 60\nEND\nSTOP\n");
  const testkit::Outcome r = conv_run(dir,
                                      "ConvCtrl \"a.ccf\" @cc\n"
                                      "fca_definition 0\n"
                                      "fca_descr_column_def @cc 1\n"
                                      "fca_fclass_column_def 0 0\n"
                                      "feature_type_letter \"a/b.c/roads.lft  \"\n"
                                      "feature_type_letter \"roads\"\n"
                                      "append_def_text \"abc\" 3 \"defg\"\n"
                                      "export_fca \"db/samplib/trans\" @cc\n"
                                      "export_fca \"db/samplib/trans\" @cc\n"
                                      "export_fca \"db/samplib/none\" @cc\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out,
                  "fca_definition \";Feature Class Attribute Table;-;id=I,1,P,Feature Class ID,-,-,-,:"
                  "fclass=T,8,U,Feature class name,-,-,-,:type=T,1,N,Feature type,-,-,-,:"
                  "descr=T,*,N,Description,-,-,-,:;\""))
      << r.out;
  EXPECT_TRUE(has(r.out, "fca_descr_column_def \"descr=T,60,N,Description,-,-,-,:\"")) << r.out;
  EXPECT_TRUE(has(r.out, "fca_fclass_column_def \"fclass=T,8,U,Feature class name,-,-,-,:\"")) << r.out;
  EXPECT_TRUE(has(r.out, "feature_type_letter \"L\"\nfeature_type_letter \"\"")) << r.out;
  EXPECT_TRUE(has(r.out, "append_def_text \"abcdefg\" 58")) << r.out;
  EXPECT_TRUE(has(r.out, " Creating fca...\nexport_fca 1\nexport_fca 1\nexport_fca 0")) << r.out;
  const testkit::Outcome fca =
      testkit::run_program({testkit::vokdev(), "vpf", "dump", dir / "db/samplib/trans/fca"}, dir);
  EXPECT_NE(fca.out.find(":descr=T,60,N,Description,-,-,-,:;"), std::string::npos) << fca.out;
  EXPECT_TRUE(has(fca.out, "rows: 1")) << fca.out;
  EXPECT_TRUE(has(fca.out, "1: 1 | roadl | L | Road Line Feature Table")) << fca.out;
}
