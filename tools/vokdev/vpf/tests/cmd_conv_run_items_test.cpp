// "vokdev conv run": the items an import makes from a VPF table's columns,
// called by their names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

testkit::Outcome conv_run(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "s.txt", script);
  return testkit::run_program({testkit::vokdev(), "conv", "run", dir / "s.txt"}, dir);
}

bool has(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }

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
