// The colour models, colour words, pattern bitmaps, the marker buffer and
// marker clipping by their names in "vokdev map run": each call prints its
// documented answer.
#include <gtest/gtest.h>

#include "map_rows.hpp"

namespace {

TEST(SymbolEntries, CallsByNameGiveTheirDocumentedAnswers) {
  const vokdev_test::MapRows rows = {
      // the tint is tested last, so its failure is the status
      {"CMYCLR 50 120 0 -5", "CMYCLR [0 0 0] -10"},
      // full magenta and yellow, full tint: kind -1, C 0 | M 32000, Y 32000 | K 0, tint 32000
      {"CMYCLR 0 100 100 100", "CMYCLR [-65536 2097184000 32000] 0"},
      // full magenta (M 32000, Y 0) read back as red and blue
      {"CLRRGB [-65536 2097152000 32000]", "CLRRGB 255 0 255 100 0"},
      {"RGBHSV 1 0 0", "RGBHSV 0 1 1"},
      {"HSVRGB 120 1 1", "HSVRGB 0 1 0"},
      {"RGBHLS 0 0 1", "RGBHLS 240 0.5 1"},
      // two set bits (columns 11 and 12 of 16) in the middle row of three
      {"bitmap_alloc 16 3 1 [0 0 0 24 0 0]", "bitmap_alloc 0 @1"},
      {"bitmap_margins @1 0", "bitmap_margins 0 11 3 1 1"},
      {"mrkclip_point_inside [0 10 10 0] [0 0 10 10] 5 5", "mrkclip_point_inside 1"},
      {"mrkclip_point_inside [0 10 10 0] [0 0 10 10] 15 5", "mrkclip_point_inside 0"},
      {"mrkclip_segments_cross [0 0 10 10] [0 10 10 0]", "mrkclip_segments_cross 1 [5 5] 0.5 0.5"},
      {"cube_root_floor 26", "cube_root_floor 2"},
      // half black is mid grey; full cyan takes all the red
      {"cmyk_to_rgb 0 0 0 16000", "cmyk_to_rgb 127 127 127"},
      {"cmyk_to_rgb 32000 0 0 0", "cmyk_to_rgb 0 255 255"},
      {"rgb_to_cmy 0.25 0.5 1", "rgb_to_cmy 0.75 0.5 0"},
      // the item counts of a recording; a pen size is kept truncated
      {"mrkbuf_set_origin 0 0", "mrkbuf_set_origin 0"},
      {"mrkbuf_set_linecolor 1 2 3", "mrkbuf_set_linecolor 1"},
      {"mrkbuf_set_pensize 2.9", "mrkbuf_set_pensize 2"},
      {"mrkbuf_set_linecap 1", "mrkbuf_set_linecap 3"},
      {"mrkbuf_free", "mrkbuf_free 0"},
      // a pen width of 0 counts as 0.005, so a dot of 0.004 is raised to 0.01
      {"GENDOT 0 0 0.004", "GENDOT 0.00999999978"},
      // no capture file open: kernel error 159/21
      {"CLOCAP", "CLOCAP 15921"},
  };
  vokdev_test::expect_map_rows(rows);
}

TEST(SymbolEntries, TheColourMapAnswersByItsRoutinesNames) {
  const vokdev_test::MapRows rows = {
      // 16 fixed, 24 free, a cube of 6 x 6 x 6 from slot 40
      {"clrm_layout 16 0 216 256 0 256", "clrm_layout 1 16 0 216 256 0"},
      {"clrm_free_count", "clrm_free_count 24"},
      {"clrm_level_count", "clrm_level_count 6"},
      {"CLRZRO", "CLRZRO [0 0 0]"},
      {"CLRDFL 2", "CLRDFL [255 0 0]"},
      // two of three colours: the last has no array entries
      {"clrm_alloc_many 3 [10 20] [10 20] [10 20]", "clrm_alloc_many 2 [16 17]"},
      // white: the last cube slot, distance 0, in each space
      {"clrm_match_rgb 255 255 255", "clrm_match_rgb 255 0"},
      {"clrm_match_2hsv 255 255 255", "clrm_match_2hsv 255 0"},
      {"clrm_match_hsv 255 255 255", "clrm_match_hsv 255 0"},
      {"clrm_near_rgb 255 255 255", "clrm_near_rgb 255 0"},
      // a grey slot against a red target in hue space is half a turn away
      // (180); the nearest of the grey free slots is the first of them
      {"clrm_release_all", "clrm_release_all 0"},
      {"clrm_init 0 0 8 0 8", "clrm_init 1"},
      {"clrm_define 0 50 50 50", "clrm_define 1"},
      {"clrm_define 1 60 60 60", "clrm_define 1"},
      {"clrm_match_hue 255 0 0", "clrm_match_hue 0 180"},
      {"clrm_near_hue 255 0 0", "clrm_near_hue 0 180"},
      {"clrm_near_hsv 50 50 50", "clrm_near_hsv 0 0"},
      {"clrm_near_2hsv 60 60 60", "clrm_near_2hsv 1 0"},
      {"int_log2 1", "int_log2 0"},
      {"int_log2 9", "int_log2 3"},
  };
  vokdev_test::expect_map_rows(rows);
}

}  // namespace

TEST(SymbolEntries, TheExternalSortAndItsStepsAnswerByName) {
  const vokdev_test::MapRows rows = {
      // 11 records through 5 slots: one run from memory, more by selection, one merge
      {"SRTFL2 1 5 [5 3 9 1 7 2 8 6 4 0 3]", "SRTFL2 11 1 [0 1 2 3 3 4 5 6 7 8 9]"},
      // records of two words, sorted on the first and then the second
      {"FL2QSR 2 [3 1 2 9 1 5 0 0 2 4]", "FL2QSR [0 0 1 5 2 4 2 9 3 1]"},
      {"FL2INI", "FL2INI 0"},
      {"FL2GET 1 [1 4 9]", "FL2GET 1"},
      {"FL2GET 1 [2 3]", "FL2GET 2"},
      // a falling input: runs of the two records the tree holds
      {"FL2RUN 1 5 [8 7 6 5]", "FL2RUN 4 4"},
      {"MERGF2 1 5", "MERGF2 1 [1 2 3 4 5 6 7 8 9]"},
      {"FL2GET 1 [7 8]", "FL2GET 5"},
      {"FL2OPN 5 5", "FL2OPN 1"},
      {"FL2RMV 5", "FL2RMV"},
      {"FL2END", "FL2END"},
  };
  vokdev_test::expect_map_rows(rows);
}
