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

// The lines of OUT that begin with NAME and a blank.
std::vector<std::string> lines_of(const std::string& out, const std::string& name) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    if (line.rfind(name + " ", 0) == 0) found.push_back(line);
    at = end + 1;
  }
  return found;
}

// The outline sink of outline records by its routines: the steps and
// points of a contour, a step beyond the capacity refused with 93, a
// character without contours with 607, and in output mode 3 a contour of
// orientation 0 turned round.
TEST(FontRun, OutlineSinkWritesOutlineRecords) {
  EXPECT_EQ(run("fs_out_begin_char 1 2 2 1\nfs_out_begin_contour 1\nfs_out_move 0 0\nfs_out_line 64 128\n"
                "fs_out_end_contour\nfs_out_end_char\n"
                "fs_out_begin_char 1 2 2 1\nfs_out_begin_contour 1\nfs_out_move 0 0\nfs_out_line 1 1\n"
                "fs_out_line 2 2\nfs_out_end_char\n"
                "fs_out_begin_char 0 0 0 1\nfs_out_end_char\n"
                "fs_out_begin_char 1 2 4 3\nfs_out_begin_contour 0\nfs_out_move 0 0\nfs_out_line 10 0\n"
                "fs_out_end_contour\nfs_out_end_char\n"),
            "fs_out_begin_char 0\nfs_out_begin_contour 0\nfs_out_move 0\nfs_out_line 0\nfs_out_end_contour 0\n"
            "fs_out_end_char 0 41 1 [2 2 1] [0 1] [0 0 64 128]\n"
            "fs_out_begin_char 0\nfs_out_begin_contour 0\nfs_out_move 0\nfs_out_line 0\nfs_out_line 93\n"
            "fs_out_end_char 0 41 1 [2 2 1] [0 1] [0 0 1 1]\n"
            "fs_out_begin_char 607\nfs_out_end_char 0 13 0 [] [] []\n"
            "fs_out_begin_char 0\nfs_out_begin_contour 0\nfs_out_move 0\nfs_out_line 0\nfs_out_end_contour 0\n"
            "fs_out_end_char 0 57 1 [2 2 1] [0 1] [10 0 0 0]\n");
}

TEST(FontRun, Type1FontLoadedBuiltAndReplayedByTheScalersRoutines) {
  const std::string font = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed (fonts-urw-base35)";
  // 20 units an em in 16.16; character number 2 is two contours of cubics
  // with an advance of 4883 in 8782ths of an em.
  const std::string out = run("fs_t1_load \"" + font +
                              "\" @f\nfs_t1_setup @f 1310720 0 0 1310720\nfs_t1_std_glyph @f 65\n"
                              "fs_t1_select_char @f 2\nfs_t1_build_outline @f\nfs_t1_replay_outline @f 0 0\n"
                              "fs_t1_run_charstring @f \"B\" 0\nfs_t1_transform @f 1000 0\nfs_t1_unload @f\n");
  EXPECT_EQ(lines_of(out, "fs_t1_load"), std::vector<std::string>{"fs_t1_load 0 @1"});
  EXPECT_EQ(lines_of(out, "fs_t1_std_glyph"), std::vector<std::string>{"fs_t1_std_glyph 1 64"});
  ASSERT_EQ(lines_of(out, "fs_t1_build_outline").size(), 1u);
  EXPECT_EQ(lines_of(out, "fs_t1_build_outline")[0].rfind("fs_t1_build_outline 0 2 2 0 4883 [", 0), 0u);
  const std::vector<std::string> replay = lines_of(out, "fs_t1_replay_outline");
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_EQ(replay[0].rfind("fs_t1_replay_outline 0 [0 3 3 3 3 1 0 3 3 3 3 1] [", 0), 0u);
  EXPECT_EQ(lines_of(out, "fs_t1_run_charstring")[0].rfind("fs_t1_run_charstring 0 2 ", 0), 0u);
  EXPECT_EQ(lines_of(out, "fs_t1_unload"), std::vector<std::string>{"fs_t1_unload 0"});
}

TEST(FontRun, Type1LoadingStepsOnTheirOwn) {
  // The Subrs array and the CharStrings set-up from the clear text just
  // after their keys; a text that is no Subrs array is refused (312).
  testkit::TempDir dir;
  testkit::spit(dir / "subrs.txt", "3 array\ndup 0 5 RD abcde NP\ndup 1 3 RD xyz NP\ndup 2 1 RD q NP\nND\n");
  testkit::spit(dir / "cs.txt", "/CharStrings 2 dict dup begin\n/a 3 RD xyz ND\n");
  const std::string subrs = dir / "subrs.txt", cs = dir / "cs.txt";
  EXPECT_EQ(run("fs_t1_read_subrs \"" + subrs + "\" 0\nfs_t1_read_charstrings \"" + cs + "\" 12\nfs_t1_read_subrs \"" +
                cs + "\" 0\n"),
            "fs_t1_read_subrs 0 3 0\nfs_t1_read_charstrings 0 0 2\nfs_t1_read_subrs 312 0 0\n");
  const std::string font = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed (fonts-urw-base35)";
  EXPECT_EQ(run("fs_t1_parse_font \"" + font + "\" -1\n"), "fs_t1_parse_font 0 5 855\n");
}

TEST(FontRun, TrueTypeScalerStepByStep) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed (fonts-dejavu-core)";
  // A at 12 pixels an em: glyph 36, two contours, 1401 units of advance.
  EXPECT_EQ(run("fs_tt_read_font \"" + kDejaVu +
                "\" @s\nfs_tt_open_scaler @s\nfs_tt_init_scaler @s\nfs_tt_new_font @s 3 1\n"
                "fs_tt_new_transform @s 786432 0 0 786432\nfs_tt_map_char @s 65\nfs_tt_advance_width @s 0\n"
                "fs_tt_get_table @s 0\nfs_tt_close_scaler @s\n"),
            "fs_tt_read_font 1 @1\nfs_tt_open_scaler 0 [744 1224 2056 0 0] 0 0 0\n"
            "fs_tt_init_scaler 0 [744 1224 2056 0 0] 0 0 0\nfs_tt_new_font 0 [744 1224 2056 27076 2032] 0 0 0\n"
            "fs_tt_new_transform 0\nfs_tt_map_char 0 36\nfs_tt_advance_width 0 1401\nfs_tt_get_table 1\n"
            "fs_tt_close_scaler 0\n");
  const std::string built =
      run("fs_tt_read_font \"" + kDejaVu +
          "\" @s\nfs_tt_open_scaler @s\nfs_tt_init_scaler @s\nfs_tt_new_font @s 3 1\n"
          "fs_tt_new_transform @s 786432 0 0 786432\nfs_tt_map_char @s 65\nfs_tt_build_glyph @s 0\n");
  EXPECT_EQ(lines_of(built, "fs_tt_build_glyph")[0].rfind("fs_tt_build_glyph 0 2 [", 0), 0u);
}

TEST(FontRun, TrueTypeScalerSetUpStepsOnTheirOwn) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed (fonts-dejavu-core)";
  // The state check refuses a font step before a font is open; the block
  // sizes computed on their own are those fs_tt_new_font reported; head is
  // 54 bytes, so 100 of them are refused (5128); a matrix of twice 24
  // pixels normalises to the identity with the size in the ppem.
  const std::string out =
      run("fs_tt_read_font \"" + kDejaVu +
          "\" @s\nfs_tt_open_scaler @s\nfs_tt_init_scaler @s\nfs_tt_check_state @s 3\nfs_tt_new_font @s 3 1\n"
          "fs_tt_check_state @s 3\nfs_tt_block_sizes @s\nfs_tt_work_sizes @s\nfs_tt_table_ptr @s 0 0 0 1\n"
          "fs_tt_table_ptr @s 0 0 100 1\nfs_tt_table_ptr @s 12 0 0 0\nfs_tt_element_layout 0 10 2\n"
          "fs_tt_normalize_transform @s [1572864 0 0 0 1572864 0 0 0 1073741824] 786432\n"
          "fs_tt_set_stretch @s [65536 0 0 0 65536 0]\nfs_tt_new_transform @s 786432 0 0 786432\n"
          "fs_tt_run_font_program @s\nfs_tt_run_pre_program @s\nfs_tt_scale_cvt @s\n");
  EXPECT_EQ(lines_of(out, "fs_tt_check_state"),
            (std::vector<std::string>{"fs_tt_check_state 4101", "fs_tt_check_state 0"}));
  EXPECT_EQ(lines_of(out, "fs_tt_block_sizes"), std::vector<std::string>{"fs_tt_block_sizes 2032"});
  EXPECT_EQ(lines_of(out, "fs_tt_work_sizes"), std::vector<std::string>{"fs_tt_work_sizes 27076"});
  EXPECT_EQ(lines_of(out, "fs_tt_table_ptr"),
            (std::vector<std::string>{"fs_tt_table_ptr 0 54", "fs_tt_table_ptr 5128 0", "fs_tt_table_ptr 0 0"}));
  EXPECT_EQ(lines_of(out, "fs_tt_element_layout"),
            std::vector<std::string>{"fs_tt_element_layout [0 12 16 20 24 64 104 144 184 224 264 274]"});
  EXPECT_EQ(lines_of(out, "fs_tt_normalize_transform"),
            std::vector<std::string>{"fs_tt_normalize_transform [65536 0 0 0 65536 0 0 0 65536] 18874368"});
  EXPECT_EQ(lines_of(out, "fs_tt_set_stretch"), std::vector<std::string>{"fs_tt_set_stretch 1 65536 65536"});
  EXPECT_EQ(lines_of(out, "fs_tt_run_font_program"), std::vector<std::string>{"fs_tt_run_font_program 0"});
  EXPECT_EQ(lines_of(out, "fs_tt_run_pre_program"), std::vector<std::string>{"fs_tt_run_pre_program 0"});
  EXPECT_EQ(lines_of(out, "fs_tt_scale_cvt"), std::vector<std::string>{"fs_tt_scale_cvt 0"});
}

TEST(FontRun, TrueTypeGlyphBuildingStepsOnTheirOwn) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed (fonts-dejavu-core)";
  const std::string open =
      "fs_tt_read_font \"" + kDejaVu + "\" @s\nfs_tt_open_scaler @s\nfs_tt_init_scaler @s\nfs_tt_new_font @s 3 1\n";
  // At 12 pixels an em. Glyph 36 (A): long loca offsets, 252 bytes at 5432
  // in glyf, advance 1401 and side bearing 16 in hmtx, two contours ending
  // at points 2 and 10; glyph 3 (space) has no data: one on-curve point at
  // the origin and the advance 651. The advance phantom lies at
  // 1401 x 12 / 2048 pixels (525 in 26.6); hinted, it is rounded to 8
  // pixels (512) from that exact advance. A glyph index past 16 bits or
  // past loca is refused with 5128, a glyph not built has no metrics.
  const std::string out =
      run(open +
          "fs_tt_new_transform @s 786432 0 0 786432\n"
          "fs_tt_read_loca @s 36\nfs_tt_read_hmtx @s 36\nfs_tt_read_loca @s 3\nfs_tt_read_hmtx @s 3\n"
          "fs_tt_read_loca @s 65536\nfs_tt_read_loca @s 60000\n"
          "fs_tt_load_simple @s 3 0\nfs_tt_load_glyph @s 36 0\nfs_tt_glyph_metrics @s\n"
          "fs_tt_finish_glyph @s 11 16 1401 16 1\nfs_tt_load_simple @s 36 0\n");
  EXPECT_EQ(lines_of(out, "fs_tt_read_loca"),
            (std::vector<std::string>{"fs_tt_read_loca 0 5432 252", "fs_tt_read_loca 0 68 0",
                                      "fs_tt_read_loca 5128 0 0", "fs_tt_read_loca 5128 0 0"}));
  EXPECT_EQ(lines_of(out, "fs_tt_read_hmtx"),
            (std::vector<std::string>{"fs_tt_read_hmtx 0 1401 16", "fs_tt_read_hmtx 0 651 0"}));
  EXPECT_EQ(lines_of(out, "fs_tt_load_simple"),
            (std::vector<std::string>{
                "fs_tt_load_simple 0 1 1 651 [0 0 0 0 244 0 0 0 0 0]",
                "fs_tt_load_simple 0 11 2 1401 [263 485 160 207 366 207 220 560 306 560 519 0 440 0 389 144 "
                "137 144 86 0 6 0 0 0 525 0 0 0 6 0]"}));
  EXPECT_EQ(lines_of(out, "fs_tt_load_glyph"),
            std::vector<std::string>{"fs_tt_load_glyph 0 11 2 1401 [263 485 160 207 366 207 220 560 306 560 519 0 "
                                     "440 0 389 144 137 144 86 0 6 0 0 0 525 0 0 0 6 0]"});
  EXPECT_EQ(lines_of(out, "fs_tt_glyph_metrics"), std::vector<std::string>{"fs_tt_glyph_metrics 4101 [0 0]"});
  const std::vector<std::string> finished = lines_of(out, "fs_tt_finish_glyph");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_NE(finished[0].find(" 0 0 512 0 0 0 6 0]"), std::string::npos) << finished[0];

  // The transformation on its own moves the loaded points as the build
  // moves them: a slanted size (x + y / 2) built whole and in steps.
  const std::string slant = open + "fs_tt_new_transform @s 786432 0 393216 786432\n";
  const std::string whole = run(slant + "fs_tt_map_char @s 65\nfs_tt_build_glyph @s 0\n");
  const std::string steps = run(slant + "fs_tt_load_glyph @s 36 0\nfs_tt_transform_points @s 11\n");
  ASSERT_EQ(lines_of(whole, "fs_tt_build_glyph").size(), 1u);
  ASSERT_EQ(lines_of(steps, "fs_tt_transform_points").size(), 1u);
  const std::string built = lines_of(whole, "fs_tt_build_glyph")[0];
  const std::string moved = lines_of(steps, "fs_tt_transform_points")[0];
  ASSERT_EQ(built.rfind("fs_tt_build_glyph 0 2 [", 0), 0u) << built;
  ASSERT_EQ(moved.rfind("fs_tt_transform_points 0 11 0 0 [", 0), 0u) << moved;
  EXPECT_EQ(moved.substr(moved.find('[')), built.substr(built.find('[')));
  // The slant moved the apex (y 560) to the right of where it stood.
  EXPECT_EQ(moved.find("[263 485 "), std::string::npos) << moved;
}

TEST(FontRun, ResidentFontThroughTheFrontAndTheDecodingSteps) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed (fonts-dejavu-core)";
  testkit::TempDir dir;
  std::filesystem::create_directory(dir / "res");
  const testkit::Outcome made = testkit::run_program({testkit::vokdev(), "font", "mkres", kDejaVu, dir / "res"}, dir);
  if (made.code != 0) GTEST_SKIP() << "vokdev font mkres: " << made.err;
  // The front opens the font at its first character; character number 2
  // is then found as one part, decoded, built and sent to the sink.
  const std::string out = run("fri_init\nfri_configure 1 8 \"" + (dir / "res") + "\" \"" + (dir / "res") +
                              "\" 4096\nfri_enter\nfri_set_font 1000 192 192 72 72\nfri_get_char 2 0\n"
                              "fs_char_request 2 @f\nfs_font_header @f\nfs_res_find_index @f 2\n"
                              "fs_res_load_char 0\nfs_res_build_char @f\nfs_res_emit_outline @f 0 0\n"
                              "fs_res_decode_plain\nfs_res_decode []\nfs_res_index_points\nfri_exit\n");
  EXPECT_EQ(lines_of(out, "fs_char_request"), std::vector<std::string>{"fs_char_request 0 @2 1 [2 0 1 0 0]"});
  EXPECT_EQ(lines_of(out, "fs_font_header"), std::vector<std::string>{"fs_font_header 1"});
  EXPECT_EQ(lines_of(out, "fs_res_find_index"), std::vector<std::string>{"fs_res_find_index 1"});
  EXPECT_EQ(lines_of(out, "fs_res_load_char"), std::vector<std::string>{"fs_res_load_char 0 2"});
  ASSERT_EQ(lines_of(out, "fs_res_emit_outline").size(), 1u);
  EXPECT_EQ(lines_of(out, "fs_res_emit_outline")[0].rfind("fs_res_emit_outline 0 [0 1 ", 0), 0u);
  // Without data of the script's own the decoding steps have nothing to
  // work on; empty data is refused as unsupported.
  EXPECT_EQ(lines_of(out, "fs_res_decode_plain"), std::vector<std::string>{"fs_res_decode_plain 702 0"});
  EXPECT_EQ(lines_of(out, "fs_res_decode"), std::vector<std::string>{"fs_res_decode 702 []"});
}

TEST(FontRun, BitmapsAndTheInterpreterBlockOfTheScaler) {
  // Two rows of 8 bits (all set, the ends set) put into a 16 by 4 bitmap 4
  // bits in and 1 row up from its bottom; a fresh interpreter block is
  // marked ready; without a decoded character the alignment zones move no
  // edge.
  EXPECT_EQ(run("fs_bitmap_compose [1 2 0 0 8 2] [255 129] [2 4 0 0 16 4] [0 0 0 0 0 0 0 0] 4 1\n"
                "fs_tt_init_interpreter\nfs_hint_zones [100 200 300]\nfs_scan_finish\n"
                // PUSHB 0, PUSHW -2, WS: storage 0 holds -2
                "fs_tt_execute [176 0 184 255 254 66]\n"),
            "fs_bitmap_compose [0 0 15 240 8 16 0 0]\nfs_tt_init_interpreter 1\nfs_hint_zones [100 200 300]\n"
            "fs_scan_finish 0 []\nfs_tt_execute 0 [-2 0 0 0 0 0 0 0]\n");
}

}  // namespace
