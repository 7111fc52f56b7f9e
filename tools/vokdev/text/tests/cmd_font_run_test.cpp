// "vokdev font run": the TrueType character map chosen from a font's cmap
// table and looked up, the scaler's fixed-point conversions and the
// turning of a composite part's matrix, the front's pools and requests, by
// their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string run(const std::string& script) {
  testkit::TempDir dir;
  testkit::spit(dir / "s.txt", script);
  const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "font", "run", dir / "s.txt"}, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  return r.out;
}

TEST(FontRun, TrueTypeCharacterMapOfAFontFile) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed (fonts-dejavu-core)";
  // The Windows Unicode subtable (format 4); A and a are glyphs 36 and 68
  // of the font, a private-use code it lacks is 0; a platform it has no
  // subtable for is refused and maps every code to 0.
  EXPECT_EQ(run("fs_tt_select_cmap \"" + kDejaVu +
                "\" 3 1\nfs_tt_cmap_lookup 65\nfs_tt_cmap_lookup 97\nfs_tt_cmap_lookup 57344\n"
                "fs_tt_select_cmap \"" +
                kDejaVu + "\" 7 7\nfs_tt_cmap_lookup 65\n"),
            "fs_tt_select_cmap 0 4\nfs_tt_cmap_lookup 36\nfs_tt_cmap_lookup 68\nfs_tt_cmap_lookup 0\n"
            "fs_tt_select_cmap 5126 -1\nfs_tt_cmap_lookup 0\n");
}

TEST(FontRun, NumbersAndMatricesOfTheScaler) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      // a cmap table too short for its header
      {"fs_tt_select_cmap [0 0 0 0] 3 1", "fs_tt_select_cmap 5126 -1"},
      {"fs_fixed_to_float 98304 16", "fs_fixed_to_float 1.5"},
      // the mantissa and its shift
      {"fs_float_to_fixed 1.5", "fs_float_to_fixed 24576 14"},
      {"fs_float_to_fixed 0.25", "fs_float_to_fixed 16384 16"},
      {"fs_safe_div 1 0", "fs_safe_div 0"},
      {"fs_trunc_long -2.7", "fs_trunc_long -2"},
      // a charstring of 1 2 3 4 encrypted with the key 4330
      {"fs_t1_decrypt_charstring [17 143 20 83]", "fs_t1_decrypt_charstring [1 2 3 4]"},
      {"fs_scale_product 100 50 25", "fs_scale_product 200"},
      {"fs_res_box_merge [0 0 10 10] [5 5 20 20] 1 -10", "fs_res_box_merge [0 -5 21 10]"},
      // a quadratic from (0, 0) through (64, 128) to (128, 0) in four lines,
      // its middle at (64, 64); the same curve as a cubic, its controls two
      // thirds of the way to the control point
      {"fs_flatten_quad 0 0 64 128 128 0", "fs_flatten_quad 0 [32 48 64 64 96 48 128 0]"},
      {"fs_quad_to_cubic 0 0 30 30 60 0", "fs_quad_to_cubic 0 [20 20 40 20 60 0]"},
      // orientation codes 1 and 6 of a composite part, and one out of range
      {"fr_reorient 1 1 2 3 4", "fr_reorient [3 4 -1 -2]"},
      {"fr_reorient 6 1 2 3 4", "fr_reorient [-1 -2 -3 -4]"},
      {"fr_reorient 9 1 2 3 4", "fr_reorient [0 0 0 0]"},
      // a pool's budget is charged each block's size rounded up to eight
      // plus eight, and given back when it is freed
      {"fr_pool_init", "fr_pool_init 70000"},
      {"fr_pool_alloc 0 100", "fr_pool_alloc @1 69888"},
      {"fr_pool_alloc 0 1", "fr_pool_alloc @2 69872"},
      {"fr_pool_free 0 @1", "fr_pool_free 69984"},
      {"fr_pool_free 0 @2", "fr_pool_free 70000"},
      {"fr_join_path \"/fonts\" \"a.ttf\"", "fr_join_path \"/fonts/a.ttf\""},
      {"fr_request_copy 5 12 10 300 200", "fr_request_copy 5 12 10 300 200 1"},
  };
  std::string script, expected;
  for (const auto& [call, line] : rows) {
    script += call + "\n";
    expected += line + "\n";
  }
  EXPECT_EQ(run(script), expected);
}

}  // namespace
