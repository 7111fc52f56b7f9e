// TrueType glyph points beside the outside library's, unhinted: at the size
// of the font's own units the points are the font units times 64, at small
// sizes within 1/64 pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "tt_harness.hpp"

namespace vp::fr {
namespace {

const std::string kPoints = std::string(VOK_BIN_DIR) + "/../oracle/ft_points";

struct Glyph {
  std::vector<std::vector<std::array<long, 3>>> contours;
};

// "glyph C ..." records by code.
std::map<long, Glyph> parse(const std::string& text) {
  std::map<long, Glyph> out;
  std::istringstream in(text);
  std::string line;
  Glyph* g = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("glyph ", 0) == 0) {
      g = &out[std::strtol(line.c_str() + 6, nullptr, 10)];
    } else if (g && line.rfind("c", 0) == 0) {
      auto& c = g->contours.emplace_back();
      std::istringstream pts(line.substr(1));
      std::string p;
      while (pts >> p) {
        std::array<long, 3> v{};
        std::sscanf(p.c_str(), "%ld,%ld,%ld", &v[0], &v[1], &v[2]);
        c.push_back(v);
      }
    }
  }
  return out;
}

std::vector<std::uint32_t> latin1() {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t c = 0x21; c < 0x7F; ++c) codes.push_back(c);
  for (std::uint32_t c = 0xA1; c < 0x100; ++c) codes.push_back(c);
  return codes;
}

TEST(TtPointsOracle, UnhintedPointsAreTheOutsideLibrarys) {
  testkit::TempDir dir("vok-tt-points-");
  for (const char* font :
       {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    Scaler s;
    if (!s.read(font)) GTEST_SKIP() << font << " is not readable";
    ASSERT_EQ(s.open(), 0);
    const int upem = s.report.units_per_em;
    for (int ppem : {upem, 9, 12, 24, 48}) {
      std::vector<std::string> argv = {kPoints, font, std::to_string(ppem), "nohint"};
      for (std::uint32_t c : latin1()) argv.push_back(std::to_string(c));
      const auto o = testkit::run_program(argv, dir);
      ASSERT_EQ(o.code, 0) << o.err;
      const auto want = parse(o.out);
      ASSERT_EQ(s.size(ppem << 16, 0, 0, ppem << 16), 0);
      std::string ours;
      for (std::uint32_t c : latin1()) ours += s.points(c, false);
      const auto got = parse(ours);
      int differ = 0;
      for (const auto& [code, g] : want) {
        auto it = got.find(code);
        bool same = it != got.end() && it->second.contours.size() == g.contours.size();
        // At the font's own size: composite parts scaled by a factor may be
        // a font unit off.
        const long near = ppem == upem ? 64 : 1;
        for (std::size_t c = 0; same && c < g.contours.size(); ++c) {
          const auto &a = g.contours[c], &b = it->second.contours[c];
          same = a.size() == b.size();
          for (std::size_t p = 0; same && p < a.size(); ++p)
            same = std::labs(a[p][0] - b[p][0]) <= near && std::labs(a[p][1] - b[p][1]) <= near && a[p][2] == b[p][2];
        }
        if (!same) {
          ++differ;
          ADD_FAILURE() << font << " at " << ppem << ": glyph " << code << " differs";
        }
      }
      EXPECT_EQ(differ, 0) << font << " at " << ppem;
      EXPECT_GT(want.size(), 180u);
    }
  }
}

// Hinted by the fonts' own programs: most printable ASCII glyphs land on
// exactly the outside library's points.
TEST(TtPointsOracle, HintedPointsAreMostlyTheOutsideLibrarys) {
  testkit::TempDir dir("vok-tt-hinted-");
  for (const char* font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"}) {
    Scaler s;
    if (!s.read(font)) GTEST_SKIP() << font << " is not readable";
    ASSERT_EQ(s.open(), 0);
    for (int ppem : {12, 16, 24}) {
      std::vector<std::string> argv = {kPoints, font, std::to_string(ppem), "hint"};
      for (std::uint32_t c = 0x21; c < 0x7F; ++c) argv.push_back(std::to_string(c));
      const auto o = testkit::run_program(argv, dir);
      ASSERT_EQ(o.code, 0) << o.err;
      const auto want = parse(o.out);
      ASSERT_EQ(s.size(ppem << 16, 0, 0, ppem << 16), 0);
      std::string ours;
      for (std::uint32_t c = 0x21; c < 0x7F; ++c) ours += s.points(c, true);
      const auto got = parse(ours);
      std::size_t same_count = 0;
      std::string differ;
      for (const auto& [code, g] : want) {
        auto it = got.find(code);
        bool same = it != got.end() && it->second.contours == g.contours;
        if (same) ++same_count;
        else differ += " " + std::to_string(code);
      }
      EXPECT_GE(same_count * 10, want.size() * 9) << font << " at " << ppem << ": differ" << differ;
      EXPECT_GT(want.size(), 90u);
    }
  }
}

// The tool prints what the scaler builds; codes without a glyph are left
// out.
TEST(TtPointsOracle, VokdevFontPointsPrintsTheScalersPoints) {
  testkit::TempDir dir("vok-tt-tool-");
  const std::string vokdev = testkit::vokdev();
  const char* font = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  Scaler s;
  if (!s.read(font)) GTEST_SKIP() << font << " is not readable";
  ASSERT_EQ(s.open(), 0);
  for (const char* hint : {"hint", "nohint"}) {
    const auto o = testkit::run_program({vokdev, "font", "points", font, "16", hint, "65", "0x4E00", "233"}, dir);
    ASSERT_EQ(o.code, 0) << o.err;
    ASSERT_EQ(s.size(16 << 16, 0, 0, 16 << 16), 0);
    const bool h = std::string(hint) == "hint";
    EXPECT_EQ(o.out, s.points(65, h) + s.points(233, h)) << hint;
  }
  EXPECT_NE(testkit::run_program({vokdev, "font", "points", font, "16", "maybe", "65"}, dir).code, 0);
}

// The bench times a font file's bitmaps beside the outside rasterizer on
// the same codes in the same run.
TEST(TtPointsOracle, VokdevFontBenchTimesBesideTheOutsideRasterizer) {
  testkit::TempDir dir("vok-tt-bench-");
  const std::string vokdev = testkit::vokdev();
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  Scaler s;
  if (!s.read(font)) GTEST_SKIP() << font << " is not readable";
  const auto o = testkit::run_program({vokdev, "font", "bench", font, "24", "33", "126", "1"}, dir);
  ASSERT_EQ(o.code, 0) << o.err;
  long n = 0, m = 0;
  double ratio = 0;
  std::istringstream in(o.out);
  std::string line;
  while (std::getline(in, line)) {
    std::sscanf(line.c_str(), "glyphs %ld", &n);
    std::sscanf(line.c_str(), "anchor glyphs %ld", &m);
    std::sscanf(line.c_str(), "ratio %lf", &ratio);
  }
  EXPECT_EQ(n, 94);
  EXPECT_EQ(m, 94);
  EXPECT_GT(ratio, 0);
}

}  // namespace
}  // namespace vp::fr
