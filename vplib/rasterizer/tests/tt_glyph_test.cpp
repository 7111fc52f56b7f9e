// TrueType glyph building: call order, empty glyphs, the grid-aligned origin
// and advance when hinting, metrics, and composites that name themselves or
// match absent points in a damaged copy of a real font.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "tt_harness.hpp"
#include "tt_interp.hpp"

namespace vp::fr {
namespace {

std::uint32_t be16(const std::vector<unsigned char>& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }
std::uint32_t be32(const std::vector<unsigned char>& b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

// The file offset of a table.
std::size_t table_at(const std::vector<unsigned char>& f, const char* tag) {
  for (std::uint32_t i = 0; i < be16(f, 4); ++i)
    if (std::memcmp(f.data() + 12 + 16 * i, tag, 4) == 0) return be32(f, 12 + 16 * i + 8);
  return 0;
}

TEST(TtGlyph, BuildsAfterASizeWithTheOriginOnTheGrid) {
  Scaler s;
  if (!s.read(kLiberation)) GTEST_SKIP() << kLiberation << " is not readable";
  ASSERT_EQ(s.open(), 0);
  s.client.code = 'o';
  EXPECT_EQ(fs_tt_map_char(&s.client, &s.report), 0);
  EXPECT_EQ(fs_tt_build_glyph(&s.client, &s.report, false), kTtOutOfOrder);
  // 12.5 pixels, which the font (head flags bit 3) hints and scales at 13:
  // the advance of 'o' (1139 units) is 7.23 pixels.
  ASSERT_EQ(s.size(12 * 65536 + 32768, 0, 0, 12 * 65536 + 32768), 0);
  ASSERT_EQ(fs_tt_map_char(&s.client, &s.report), 0);
  ASSERT_EQ(fs_tt_build_glyph(&s.client, &s.report, false), 0);
  std::uint32_t n = s.key().glyph_points;
  EXPECT_EQ(s.report.advance_width, 1139);
  EXPECT_EQ(s.report.x[n + 1] - s.report.x[n], (1139 * 13 * 64 + 1024) / 2048);
  EXPECT_EQ(s.report.outline, 1);
  const std::int32_t first_x = s.report.x[0] - s.report.x[n];
  ASSERT_EQ(fs_tt_build_glyph(&s.client, &s.report, true), 0);
  n = s.key().glyph_points;
  EXPECT_EQ(s.report.x[n] % 64, 0);
  EXPECT_EQ(s.report.x[n + 1] - s.report.x[n], 7 * 64);
  // The glyph's program keeps its first point within a pixel of where it
  // was unhinted.
  EXPECT_LE(std::abs(s.report.x[0] - s.report.x[n] - first_x), 64);
  EXPECT_EQ(s.key().state, 23u);
  // The advance of the glyph built ('o'), and of the glyph mapped since ('A').
  s.client.code = 'A';
  ASSERT_EQ(fs_tt_map_char(&s.client, &s.report), 0);
  ASSERT_EQ(fs_tt_advance_width(&s.client, &s.report, 1), 0);
  EXPECT_EQ(s.report.advance_width, 1139);
  ASSERT_EQ(fs_tt_advance_width(&s.client, &s.report, 0), 0);
  EXPECT_EQ(s.report.advance_width, 1366);
  s.client.code = 'o';
  ASSERT_EQ(fs_tt_map_char(&s.client, &s.report), 0);
  ASSERT_EQ(fs_tt_build_glyph(&s.client, &s.report, true), 0);
  // Metrics from the phantom points.
  s.report.box[0] = 64, s.report.box[3] = 400;
  ASSERT_EQ(fs_tt_glyph_metrics(&s.client, &s.report), 0);
  EXPECT_EQ(s.report.advance[0], 7 * 64 * 1024);
  EXPECT_NEAR(s.report.linear_advance[0], 1139 * 12.5 / 2048 * 65536, 1);
  // A new character clears the built state.
  s.client.code = ' ';
  ASSERT_EQ(fs_tt_map_char(&s.client, &s.report), 0);
  EXPECT_EQ(fs_tt_glyph_metrics(&s.client, &s.report), kTtOutOfOrder);
  // The space has no outline: one on-curve point at the origin.
  ASSERT_EQ(fs_tt_build_glyph(&s.client, &s.report, false), 0);
  EXPECT_EQ(s.report.outline, 0);
  EXPECT_EQ(s.report.contours, 1);
  EXPECT_EQ(s.report.x[0], 0);
  EXPECT_EQ(s.report.advance_width, 569);
  // So does a character whose glyph does not exist: the mapping fails, and
  // the glyph built before no longer counts as built.
  EXPECT_EQ(s.key().state, 23u);
  s.client.code = 0xFFFF;
  s.client.glyph = s.key().maxp.glyphs;
  EXPECT_EQ(fs_tt_map_char(&s.client, &s.report), kTtGlyphOutOfRange);
  EXPECT_EQ(s.key().state, 7u);
  EXPECT_EQ(fs_tt_glyph_metrics(&s.client, &s.report), kTtOutOfOrder);
}

TEST(TtGlyph, DamagedCompositesEndWithAStatus) {
  const auto font = testkit::read_bytes(kLiberation);
  if (font.empty()) GTEST_SKIP() << kLiberation << " is not readable";
  // The composite of A-ring and the file offset of its data.
  Scaler probe;
  ASSERT_TRUE(probe.read(kLiberation));
  ASSERT_EQ(probe.open(), 0);
  probe.client.code = 0xC5;
  ASSERT_EQ(fs_tt_map_char(&probe.client, &probe.report), 0);
  const std::uint32_t glyph = probe.report.glyph;
  const std::size_t glyf = table_at(font, "glyf"), loca = table_at(font, "loca");
  const bool long_loca = probe.key().loca_format != 0;
  const std::size_t at = glyf + (long_loca ? be32(font, loca + 4 * glyph) : 2 * be16(font, loca + 2 * glyph));
  ASSERT_EQ(static_cast<std::int16_t>(be16(font, at)), -1);
  struct Case {
    const char* what;
    std::size_t offset;  // from the glyph data
    std::vector<unsigned char> bytes;
    int status;
  } cases[] = {
      {"names itself", 12, {static_cast<unsigned char>(glyph >> 8), static_cast<unsigned char>(glyph)}, 5124},
      {"matches absent points", 10, {0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x04, 0x00, 0xFF, 0xFF}, 5124},
      {"contour count -2", 0, {0xFF, 0xFE}, 5127},
  };
  testkit::TempDir dir("vok-tt-glyph-");
  for (const Case& c : cases) {
    auto bad = font;
    std::memcpy(bad.data() + at + c.offset, c.bytes.data(), c.bytes.size());
    testkit::write_bytes(dir / "bad.ttf", bad);
    Scaler s;
    ASSERT_TRUE(s.read((dir / "bad.ttf").c_str())) << c.what;
    ASSERT_EQ(s.open(), 0) << c.what;
    ASSERT_EQ(s.size(24 << 16, 0, 0, 24 << 16), 0) << c.what;
    s.client.code = 0xC5;
    ASSERT_EQ(fs_tt_map_char(&s.client, &s.report), 0) << c.what;
    EXPECT_EQ(fs_tt_build_glyph(&s.client, &s.report, true), c.status) << c.what;
    EXPECT_EQ(s.key().state, 7u) << c.what;
    // The font goes on working, and no glyph data block is left.
    const std::int32_t left = fr_pool_left(kBufferPool);
    s.client.code = 'A';
    ASSERT_EQ(fs_tt_map_char(&s.client, &s.report), 0) << c.what;
    EXPECT_EQ(fs_tt_build_glyph(&s.client, &s.report, true), 0) << c.what;
    EXPECT_EQ(fr_pool_left(kBufferPool), left) << c.what;
  }
}

// Glyph programs of a damaged copy of a real font end with a status of the
// interpreter; the glyph's build fails, the font goes on working.
TEST(TtGlyph, DamagedGlyphProgramsEndWithAStatus) {
  const auto font = testkit::read_bytes(kLiberation);
  if (font.empty()) GTEST_SKIP() << kLiberation << " is not readable";
  Scaler probe;
  ASSERT_TRUE(probe.read(kLiberation));
  ASSERT_EQ(probe.open(), 0);
  probe.client.code = 'o';
  ASSERT_EQ(fs_tt_map_char(&probe.client, &probe.report), 0);
  const std::uint32_t glyph = probe.report.glyph;
  const std::size_t glyf = table_at(font, "glyf"), loca = table_at(font, "loca");
  const bool long_loca = probe.key().loca_format != 0;
  const std::size_t at = glyf + (long_loca ? be32(font, loca + 4 * glyph) : 2 * be16(font, loca + 2 * glyph));
  const std::size_t contours = be16(font, at);
  const std::size_t code = at + 10 + 2 * contours + 2;
  ASSERT_GE(be16(font, code - 2), 8u);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int status;
  } cases[] = {
      {"underflows the stack", {0x21}, kTtStackUnderflow},
      {"jumps backwards forever", {0xB8, 0xFF, 0xFD, 0x1C}, kTtTooManyInstructions},
      {"calls a function past the table", {0xB8, 0x7F, 0xFF, 0x2B}, kTtBadFunction},
      {"moves a point past the glyph", {0xB8, 0x7F, 0xFF, 0x2F}, kTtBadPoint},
  };
  testkit::TempDir dir("vok-tt-program-");
  for (const Case& c : cases) {
    auto bad = font;
    std::memcpy(bad.data() + code, c.bytes.data(), c.bytes.size());
    testkit::write_bytes(dir / "bad.ttf", bad);
    Scaler s;
    ASSERT_TRUE(s.read((dir / "bad.ttf").c_str())) << c.what;
    ASSERT_EQ(s.open(), 0) << c.what;
    ASSERT_EQ(s.size(24 << 16, 0, 0, 24 << 16), 0) << c.what;
    EXPECT_EQ(s.build('o', true), c.status) << c.what;
    EXPECT_EQ(s.build('o', false), 0) << c.what;  // unhinted, the program does not run
    EXPECT_EQ(s.build('e', true), 0) << c.what;
  }
}

}  // namespace
}  // namespace vp::fr
