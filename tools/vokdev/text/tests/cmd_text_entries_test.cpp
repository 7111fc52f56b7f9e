// The annotation lines, the text location, the point-in-polygon test, the
// neatline's nudge and the bit hooks by their names in "vokdev map run".
#include <gtest/gtest.h>

#include "map_rows.hpp"

namespace {

TEST(TextEntries, CallsByNameGiveTheirDocumentedAnswers) {
  vokdev_test::expect_map_rows({
      {"AZMUTH 0 0 1 1", "AZMUTH 45"},
      // 4 along a line of 10: on its first segment
      {"ALONG [0 0 10 0] 4", "ALONG 1 4 0"},
      // beyond the line: index 0 and the nearer end
      {"ALONG [0 0 10 0] 14", "ALONG 0 10 0"},
      {"SPLINE [0 0 10 0] 5 10", "SPLINE 0 [0 0 5 0 10 0]"},
      {"SPLINE [0 0 10 0] 5 2", "SPLINE 2 []"},
      // a line ending left of its start reads reversed
      {"ANNFLP 0 0 [10 0 0 0]", "ANNFLP [0 0 10 0]"},
      {"PNTPLY [0 10 10 0] [0 0 10 10] 5 5", "PNTPLY 1"},
      {"PNTPLY [0 10 10 0] [0 0 10 10] 15 5", "PNTPLY 2"},
      {"PNTPLY [0 10 10 0] [0 0 10 10] 10 10", "PNTPLY 3"},
      {"PNTPLY [0 10 10 0] [0 0 10 10] 5 0", "PNTPLY 4"},
      // one unit of the seventh significant digit
      {"NTLNUD 1 1", "NTLNUD 1.000001"},
      {"NTLNUD 1 -1", "NTLNUD 0.999999"},
      {"OFFGEN [0 0 10 0] 0 1 0.01", "OFFGEN 0 [0 1 10 1]"},
      // the hook answers for the bit map
      {"bithook_set 1 1", "bithook_set 0"},
      {"bitget_hook 3 4", "bitget_hook 0"},
  });
}

}  // namespace
