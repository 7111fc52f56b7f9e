// TrueType contours through the outline sink: starts, implied midpoints
// and closes for on- and off-curve first and last points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tt_emit.hpp"

namespace vp::fr {
namespace {

std::string trace;
int fail_at = -1;
int step() { return fail_at >= 0 && --fail_at < 0 ? 77 : 0; }
void add(const std::string& s) { trace += s + " "; }
std::string xy(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

OutlineSink recorder() {
  OutlineSink s;
  s.begin_char = [](const CharRequest&) { return add("B"), 0; };
  s.end_char = [](int n) { return add("E" + std::to_string(n)), 0; };
  s.begin_contour = [](int f) { add("(" + std::to_string(f)); };
  s.end_contour = [] { add(")"); };
  s.move_to = [](std::int32_t x, std::int32_t y) { return add("M" + xy(x, y)), step(); };
  s.line_to = [](std::int32_t x, std::int32_t y) { return add("L" + xy(x, y)), step(); };
  s.quad_to = [](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return add("Q" + xy(x1, y1) + ":" + xy(x2, y2)), step();
  };
  return s;
}

struct Glyph {
  std::vector<std::int32_t> x, y;
  std::vector<std::uint8_t> on;
  std::vector<std::uint16_t> starts, ends;
  std::vector<std::uint8_t> orientation;
  TtScalerReport report() {
    TtScalerReport r;
    r.x = x.data(), r.y = y.data(), r.on_curve = on.data(), r.starts = starts.data(), r.ends = ends.data();
    r.orientation = orientation.data();
    r.contours = static_cast<std::int16_t>(starts.size());
    r.outline = 1;
    return r;
  }
};

TEST(TtEmit, ContoursOfOnAndOffCurvePoints) {
  struct Case {
    const char* what;
    Glyph g;
    std::string want;
  } cases[] = {
      {"a triangle", {{0, 10, 0}, {0, 0, 10}, {1, 1, 1}, {0}, {2}, {0}}, "B (0 M1,2 L11,2 L1,12 L1,2 ) E1 "},
      {"last point off", {{0, 10, 0}, {0, 0, 10}, {1, 1, 0}, {0}, {2}, {1}}, "B (1 M1,2 L11,2 Q1,12:1,2 ) E1 "},
      {"first point off", {{0, 10, 10}, {0, 0, 10}, {0, 1, 1}, {0}, {2}, {0}}, "B (0 M11,2 L11,12 Q1,2:11,2 ) E1 "},
      {"only off-curve points",
       {{0, 10, 10, 0}, {0, 0, 10, 10}, {0, 0, 0, 0}, {0}, {3}, {0}},
       "B (0 M6,2 Q11,2:11,7 Q11,12:6,12 Q1,12:1,7 Q1,2:6,2 ) E1 "},
      {"a one-point contour is left out",
       {{5, 0, 10, 0}, {5, 0, 0, 10}, {1, 1, 1, 1}, {0, 1}, {0, 3}, {0, 0}},
       "B (0 M1,2 L11,2 L1,12 L1,2 ) E2 "},
  };
  fs_state.sink = recorder();
  for (Case& c : cases) {
    trace.clear();
    fail_at = -1;
    TtScalerReport r = c.g.report();
    EXPECT_EQ(fs_tt_emit_contours(r, CharRequest{}, 1, 2), 0) << c.what;
    EXPECT_EQ(trace, c.want) << c.what;
  }
  // Mode 2 is refused; a failing sink step stops the walk with its status.
  TtScalerReport r = cases[0].g.report();
  CharRequest quadratic;
  quadratic.mode = 2;
  EXPECT_EQ(fs_tt_emit_contours(r, quadratic, 0, 0), kTtOutlineMode);
  trace.clear();
  fail_at = 2;
  EXPECT_EQ(fs_tt_emit_contours(r, CharRequest{}, 0, 0), 77);
  EXPECT_EQ(trace, "B (0 M0,0 L10,0 L0,10 ");
  fs_state.sink = OutlineSink{};
}

}  // namespace
}  // namespace vp::fr
