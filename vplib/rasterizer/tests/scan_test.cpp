// The flattening and the scan converter on small outlines whose bitmaps
// follow from the geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/path_glyphs.hpp"
#include "scan.hpp"

namespace vp::fr {
namespace {

// Records the lines the flattening emits.
std::vector<std::pair<int, int>> lines;
int record_line(std::int32_t x, std::int32_t y) {
  lines.emplace_back(x, y);
  return 0;
}

void start(int precision, std::int32_t x, std::int32_t y) {
  lines.clear();
  fs_state = EngineState{};
  fs_state.precision = precision;
  fs_state.sink.line_to = record_line;
  fs_state.cur_x = x;
  fs_state.cur_y = y;
}

TEST(Flatten, DepthFromTheFlatnessEstimate) {
  // h = 16: the arch of height 160 is cut four times: 16 lines.
  start(4, 0, 0);
  EXPECT_EQ(fs_flatten_quad(160, 320, 320, 0), 0);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines.back(), std::make_pair(320, 0));
  EXPECT_EQ(lines[7], std::make_pair(160, 160));  // the curve's apex
  // The counting pass counts the same 16 and moves the current point.
  start(4, 0, 0);
  fs_state.counting = true;
  fs_state.quad_count = 1;
  EXPECT_EQ(fs_flatten_quad(160, 320, 320, 0), 0);
  EXPECT_EQ(fs_state.line_total, 16);
  EXPECT_EQ(fs_state.quad_count, 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(fs_state.cur_x, 320);
  // A control point on the chord's midpoint, and a cubic with collinear
  // evenly spaced controls, are single lines.
  start(6, 0, 0);
  fs_flatten_quad(500, 700, 1000, 1400);
  EXPECT_EQ(lines.size(), 1u);
  start(6, 0, 0);
  fs_flatten_cubic(300, 300, 600, 600, 900, 900);
  EXPECT_EQ(lines.size(), 1u);
  // A cubic of depth d gives 2^d lines, ending on its end point.
  start(6, 0, 0);
  fs_flatten_cubic(0, 6400, 6400, 6400, 6400, 0);
  EXPECT_EQ(lines.size() & (lines.size() - 1), 0u);
  EXPECT_GT(lines.size(), 8u);
  EXPECT_EQ(lines.back(), std::make_pair(6400, 0));
}

TEST(Flatten, ALineStatusStopsTheCurve) {
  start(4, 0, 0);
  fs_state.sink.line_to = [](std::int32_t, std::int32_t) { return 0x10007; };
  EXPECT_EQ(fs_flatten_quad(160, 320, 320, 0), 7);
}

TEST(Flatten, ResidentArcWithItsMiddleOnTheChordIsTwoLines) {
  start(4, 0, 0);
  fs_resident_arc(0, 0, 800, 0, 1600, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::make_pair(800, 0));
  EXPECT_EQ(lines[1], std::make_pair(1600, 0));
}

// Scans a text outline and gives its rows as 0 and 1.
std::vector<std::string> scan(const std::string& text, bool dropout = false, bool winding = false) {
  std::vector<PathGlyph> glyphs;
  std::string error;
  EXPECT_TRUE(read_path_glyphs(text, glyphs, error)) << error;
  GlyphImage image;
  EXPECT_EQ(scan_path_glyph(glyphs.at(0), dropout, winding, image), 0);
  std::vector<std::string> rows;
  for (int y = 0; y < image.rows; ++y) {
    std::string r;
    for (int x = 0; x < image.width; ++x) r += image.pixel(x, y) ? '1' : '0';
    rows.push_back(r);
  }
  return rows;
}

TEST(Scan, PixelsWhoseCentresLieInside) {
  // (1.2, 1.2) to (3.8, 3.8): the frame is 1..4 by 1..4 and the pixels
  // with centres 1.5, 2.5 and 3.5 on both axes are set.
  const std::string square = "glyph a\nM 77 77\nL 243 77\nL 243 243\nL 77 243\n";
  EXPECT_EQ(scan(square), (std::vector<std::string>{"111", "111", "111"}));
  // A triangle: a row's pixels are those whose centres it covers.
  const std::string tri = "glyph t\nM 0 0\nL 256 0\nL 0 256\n";
  EXPECT_EQ(scan(tri), (std::vector<std::string>{"1000", "1100", "1110", "1111"}));
}

TEST(Scan, OverlapsByFillRule) {
  // Two overlapping squares of one orientation: even-odd leaves the overlap
  // empty, winding fills it.
  const std::string two = "glyph o\nM 0 0\nL 0 192\nL 192 192\nL 192 0\nM 64 64\nL 64 256\nL 256 256\nL 256 64\n";
  EXPECT_EQ(scan(two), (std::vector<std::string>{"0111", "1001", "1001", "1110"}));
  EXPECT_EQ(scan(two, false, true), (std::vector<std::string>{"0111", "1111", "1111", "1110"}));
  // A hole of the opposite orientation stays a hole in both.
  const std::string ring = "glyph r\nM 0 0\nL 0 192\nL 192 192\nL 192 0\nM 64 64\nL 128 64\nL 128 128\nL 64 128\n";
  EXPECT_EQ(scan(ring), (std::vector<std::string>{"111", "101", "111"}));
  EXPECT_EQ(scan(ring, false, true), (std::vector<std::string>{"111", "101", "111"}));
}

TEST(Scan, ThinStemsAndDropout) {
  // A stem a fifth of a pixel wide between two pixel centres covers none:
  // nothing without dropout; with it, its column in the rows strictly
  // between its first and last scan line.
  const std::string stem = "glyph s\nM 70 0\nL 83 0\nL 83 320\nL 70 320\n";
  const auto plain = scan(stem);
  for (const auto& r : plain) EXPECT_EQ(r.find('1'), std::string::npos);
  const auto with = scan(stem, true);
  ASSERT_EQ(with.size(), 5u);
  int set = 0;
  for (const auto& r : with) set += r.find('1') != std::string::npos;
  EXPECT_GE(set, 3);
  // Dropout never clears a pixel of the plain scan.
  const std::string tri = "glyph t\nM 0 0\nL 256 0\nL 0 256\n";
  const auto a = scan(tri), b = scan(tri, true);
  for (std::size_t y = 0; y < a.size(); ++y)
    for (std::size_t x = 0; x < a[y].size(); ++x)
      if (a[y][x] == '1') {
        EXPECT_EQ(b[y][x], '1');
      }
}

// A character whose every part is thinner than a pixel and misses every
// pixel centre keeps, with dropout, the pixels nearest its parts' middles;
// without dropout it stays empty, and a character that marks pixels gets
// none added.
TEST(Scan, ACharacterThatMarksNothingKeepsItsDropoutPixels) {
  const struct {
    const char* name;
    std::string outline;
    std::vector<std::string> with;
  } cases[] = {
      // A bar 0.3 pixel high between two rows of centres, 3.5 pixels long.
      {"bar", "glyph b\nM 16 72\nL 240 72\nL 240 91\nL 16 91\n", {"1111"}},
      // A stem 0.3 pixel wide between two columns of centres, crossing two
      // scan lines (too short for the stem's own dropout rule).
      {"stem", "glyph s\nM 70 10\nL 90 10\nL 90 118\nL 70 118\n", {"1", "1"}},
      // Both at once: a speck.
      {"speck", "glyph p\nM 70 72\nL 90 72\nL 90 90\nL 70 90\n", {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& r : scan(c.outline)) EXPECT_EQ(r.find('1'), std::string::npos) << "nothing without dropout";
    EXPECT_EQ(scan(c.outline, true), c.with);
    EXPECT_EQ(scan(c.outline, true, true), c.with) << "winding";
  }
  // A square that covers pixel centres is not touched.
  const std::string square = "glyph a\nM 77 77\nL 243 77\nL 243 243\nL 77 243\n";
  EXPECT_EQ(scan(square, true), (std::vector<std::string>{"111", "111", "111"}));
}

TEST(Scan, HorizontalEdgesAndPeaksOnScanLines) {
  // A diamond whose top and bottom vertices lie exactly on the scan lines
  // of pixel centres: each is crossed by both its edges and marks nothing.
  const std::string diamond = "glyph d\nM 128 32\nL 224 128\nL 128 224\nL 32 128\n";
  EXPECT_EQ(scan(diamond), (std::vector<std::string>{"0000", "0110", "0110", "0000"}));
  // A horizontal edge marks nothing: a flat strip along a centre line
  // fills no row.
  const std::string flat = "glyph f\nM 0 32\nL 256 32\nL 256 32\nL 0 32\n";
  EXPECT_EQ(scan(flat), (std::vector<std::string>{"0000"}));
}

TEST(Scan, DamagedOutlines) {
  std::vector<PathGlyph> glyphs;
  std::string error;
  for (const char* bad : {"glyph a\nL 1 2\n",    // a line before a move
                          "M 1 2\n",             // a step outside a glyph
                          "glyph a\nQ 1 2 3\n",  // a point short
                          "glyph a\nM 1 x\n", "glyph a\nM 1 99999999999\n", "glyph a\nZ 1 2\n"}) {
    glyphs.clear();
    EXPECT_FALSE(read_path_glyphs(bad, glyphs, error)) << bad;
  }
  // Frames too large are refused; far coordinates beyond the frame limit
  // give no bitmap and no crash.
  glyphs.clear();
  ASSERT_TRUE(read_path_glyphs("glyph h\nM -2147483648 0\nL 2147483647 64\nL 0 2147483647\n", glyphs, error));
  GlyphImage image;
  EXPECT_EQ(scan_path_glyph(glyphs[0], true, true, image), -1);
  EXPECT_TRUE(image.bits.empty());
}

}  // namespace
}  // namespace vp::fr
