// "vokdev cgm run": the interpreter's ordered lists, bit fields, string
// pieces, 3 x 3 solver and messages by their names.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kSeeds = std::string(VOK_SOURCE_DIR) + "/../../vplib/cgm/fuzz/seeds/";

TEST(CgmRun, CallsByNameGiveTheirDocumentedAnswers) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"list_pools_create", "list_pools_create 0"},
      {"list_new", "list_new @1"},
      // in order, then after the head sentinel, then by place
      {"list_insert_ordered @1 5", "list_insert_ordered 1 [5]"},
      {"list_insert_ordered @1 2", "list_insert_ordered 2 [2 5]"},
      {"list_insert_ordered @1 9", "list_insert_ordered 3 [2 5 9]"},
      {"list_insert_after @1 0 7", "list_insert_after 4 [7 2 5 9]"},
      // before the head sentinel goes after it; after the tail before it
      {"list_insert_before @1 0 1", "list_insert_before 5 [1 7 2 5 9]"},
      {"list_insert_after @1 6 8", "list_insert_after 6 [1 7 2 5 9 8]"},
      {"list_remove @1 3", "list_remove 5 [1 7 5 9 8]"},
      {"list_sort @1", "list_sort 5 [1 5 7 8 9]"},
      {"list_for_each @1", "list_for_each [1 5 7 8 9]"},
      {"list_clear @1", "list_clear 0 []"},
      {"list_delete @1", "list_delete 0"},
      {"list_pools_destroy", "list_pools_destroy 0"},
      // bits 4 to 11 of 0xFF000000, most significant first
      {"get_bits [4278190080] 4 8", "get_bits 240"},
      // four fields of 4 bits, no gap
      {"get_bit_fields [4278190080] 0 4 0 4", "get_bit_fields [15 15 0 0]"},
      {"text_upper \"Line_Colr\"", "text_upper \"LINE_COLR\""},
      {"copy_string_piece \"HELLO\" 2 3 10", "copy_string_piece \"ELL\""},
      {"copy_string_piece \"HELLO\" 2 3 2", "copy_string_piece \"E\""},
      {"cgxs3b3 [2 0 0 0 4 0 0 0 8] [2 4 8]", "cgxs3b3 [1 1 1]"},
      // within 1e-6 of the sum of the magnitudes, near zero within 1e-12
      {"nearly_equal 1000 1000.0005", "nearly_equal 1"},
      {"nearly_equal 1000 1000.01", "nearly_equal 0"},
      {"nearly_equal 0 0.0000000000005", "nearly_equal 1"},
      {"nearly_equal 0 0.000000000005", "nearly_equal 0"},
      // a metafile of version 4 is refused, with its message
      {"cgm_open \"" + kSeeds + "metafile_version_4.cgm\"", "cgm_open -4"},
      {"cgmtrn -4", "cgmtrn \"Error in CGM: Incorrect metafile version.\""},
      // a class 4 element outside a picture is refused
      {"cgm_open \"" + kSeeds + "lines_far_outside_the_picture.cgm\"", "cgm_open 0"},
      {"cgx_primitive", "cgx_primitive -34"},
      {"cgm_close", "cgm_close 0"},
  };
  testkit::TempDir dir;
  std::string script, expected;
  for (const auto& [call, line] : rows) {
    script += call + "\n";
    expected += line + "\n";
  }
  testkit::spit(dir / "s.txt", script);
  const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "cgm", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

}  // namespace
