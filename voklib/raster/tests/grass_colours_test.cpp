// GRASS colour tables: both file formats, lookups with shift, inversion and
// the modular set, and writing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "voklib/grass.hpp"

namespace {

using namespace vok;

struct Rgb {
  int r, g, b, set;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << c.r << ' ' << c.g << ' ' << c.b << " set " << c.set;
}

class GrassColours : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  void SetUp() override {
    for (const char* e : {"colr", "colr2/PERMANENT"})
      std::filesystem::create_directories(std::filesystem::path(dir.path()) / "PERMANENT" / e);
    grass_set_gisdbase(dir.path());
  }
  void colr(const std::string& text, const char* element = "colr") {
    testkit::spit(dir / ("PERMANENT/" + std::string(element) + "/m"), text);
  }
  std::vector<Rgb> look(GrassColors& c, const std::vector<std::int32_t>& v) {
    const std::size_t n = v.size();
    std::vector<unsigned char> r(n), g(n), b(n), s(n);
    grass_colr_build(v, r, g, b, s, c);
    std::vector<Rgb> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back({r[i], g[i], b[i], s[i]});
    return out;
  }
  std::vector<Rgb> read_and_look(const std::string& text, const std::vector<std::int32_t>& v) {
    colr(text);
    GrassColors c;
    EXPECT_EQ(grass_read_colr("m", "PERMANENT", c), 1) << text;
    auto out = look(c, v);
    grass_colr_free(c);
    return out;
  }
};

TEST_F(GrassColours, RuleFormatLookups) {
  struct Case {
    const char* text;
    std::int32_t value;
    Rgb colour;
  };
  const Case cases[] = {
      {"% 1 10\n1:255:0:0 10:0:0:255\n", 5, {142, 0, 113, 1}},
      {"% 1 10\n1:255:0:0 10:0:0:255\n", 10, {0, 0, 255, 1}},
      {"% 1 10\n1:255:0:0 10:0:0:255\n", 11, {255, 255, 255, 0}},
      {"% 1 10\n1:255:0:0 10:0:0:255\n", 0, {255, 255, 255, 0}},
      {"% 7 7\n7:200\n", 7, {200, 200, 200, 1}},
      {"% 1 10\n10:10 1:100\n", 4, {70, 70, 70, 1}},          // ends given high first
      {"% 1 10\n5:0:0:0 5:100:50:20\n", 5, {50, 25, 10, 1}},  // one category: the average
      {"% 1 10\n1:999:-5:0\n", 1, {255, 0, 0, 1}},            // components clamped
      {"% 0 1\n0:1:2:3\n1:9\n", 0, {1, 2, 3, 1}},
      {"% 1 10\nshift:2\n1:1\n2:2\n9:9\n10:10\n", 9, {1, 1, 1, 1}},
      {"% 1 10\nshift: 2\n1:1\n2:2\n9:9\n10:10\n", 10, {2, 2, 2, 1}},
      {"% 1 10\nshift:2\n0:50\n1:1\n", 0, {50, 50, 50, 1}},                                  // 0 is not shifted
      {"% 1 10\nshift:2147483647\nshift:2147483647\nshift:3\n1:1\n2:2\n", 1, {2, 2, 2, 1}},  // shifts wrap in 32 bits
      {"% 1 10\ninvert\n1:1\n10:10\n", 1, {10, 10, 10, 1}},
      {"% 1 10\ninvert\ninvert\n1:1\n10:10\n", 1, {1, 1, 1, 1}},
      {"% 1 4\n%%\n1:10\n2:20\n%%\n", 6, {20, 20, 20, 1}},    // modular set: 6 is 2
      {"% 1 4\n1:5\n%%\n1:10\n2:20\n%%\n", 1, {5, 5, 5, 1}},  // the fixed set comes first
      {"% 1 10\n1:1 10:10\n3:200\n", 3, {200, 200, 200, 1}},  // newest rule wins
      {"% 1 10\nbad words\n\n1:7\n", 1, {7, 7, 7, 1}},
      {"% 1 3000\n1:0 3000:255\n", 2999, {254, 254, 254, 1}},  // through the rules, no table
  };
  for (const auto& c : cases) EXPECT_EQ(read_and_look(c.text, {c.value})[0], c.colour) << c.text << " at " << c.value;
}

TEST_F(GrassColours, LookupTablesOnlyForSmallRanges) {
  GrassColors c;
  colr("% 1 3000\n1:0 3000:255\n");
  ASSERT_EQ(grass_read_colr("m", "PERMANENT", c), 1);
  look(c, {5});
  EXPECT_FALSE(c.fixed.active);
  colr("% 1 2000\n1:0 2000:255\n");
  ASSERT_EQ(grass_read_colr("m", "PERMANENT", c), 1);
  EXPECT_EQ(c.cmin, 1);
  EXPECT_EQ(c.cmax, 2000);
  EXPECT_EQ(look(c, {1000})[0], (Rgb{127, 127, 127, 1}));
  EXPECT_TRUE(c.fixed.active);
  EXPECT_EQ(c.fixed.red.size(), 2000u);
  grass_colr_free(c);
  EXPECT_FALSE(c.fixed.active);
  EXPECT_TRUE(c.fixed.rules.empty());
}

TEST_F(GrassColours, ListFormat) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> values;
    std::vector<Rgb> colours;
  };
  const Case cases[] = {
      {"#5 first color\n0 0 0\n10 20 30\n40\n50 60\n",
       {0, 5, 6, 7, 8},
       {{0, 0, 0, 1}, {10, 20, 30, 1}, {40, 40, 40, 1}, {50, 60, 60, 1}, {255, 255, 255, 0}}},
      {"old colours\n0.5 0 1\n0.25 0.25 0.25\n", {0, 1, 2}, {{128, 0, 255, 1}, {64, 64, 64, 1}, {255, 255, 255, 0}}},
      {"#-2\n9 9 9\n1 1 1\n2 2 2\n", {-2, -1, 0}, {{1, 1, 1, 1}, {2, 2, 2, 1}, {9, 9, 9, 1}}},
      // Reals beyond 0 to 1 are taken and clamped.
      {"x\n0.5 2 -0.5\n3 0 0\n", {0, 1}, {{128, 255, 0, 1}, {255, 0, 0, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_and_look(c.text, c.values), c.colours) << c.text;
  for (const char* bad : {"#\n0 0 0\n", "#1\nred\n", "x\nnan 0 0\n", "x\n1 1\n", "", "#-9223372036854775808\n0\n"}) {
    colr(bad);
    GrassColors c;
    EXPECT_EQ(grass_read_colr("m", "PERMANENT", c), -1) << bad;
  }
  // A first category far from the rest cannot make the table grow without bound.
  colr("#2147483600\n0\n" + std::string(100, '\n'));
  GrassColors c;
  EXPECT_EQ(grass_read_colr("m", "PERMANENT", c), -1);
}

TEST_F(GrassColours, SecondElementFirstAndMissingFiles) {
  GrassColors c;
  EXPECT_EQ(grass_read_colr("m", "PERMANENT", c), 0);
  colr("% 1 1\n1:10\n");
  colr("% 1 1\n1:20\n", "colr2/PERMANENT");
  EXPECT_EQ(grass_read_colr("m", "PERMANENT", c), 1);
  EXPECT_EQ(look(c, {1})[0], (Rgb{20, 20, 20, 1}));
  colr("#x\n", "colr2/PERMANENT");  // unreadable: the main table is taken
  colr("#1\n0\n1 2 3\n");
  EXPECT_EQ(grass_read_colr("m", "PERMANENT", c), 1);
  EXPECT_EQ(look(c, {1})[0], (Rgb{1, 2, 3, 1}));
}

TEST_F(GrassColours, WritingInBothFormats) {
  const std::vector<unsigned char> r = {0, 10, 20, 30}, g = {0, 10, 25, 30}, b = {0, 10, 20, 35};
  ASSERT_EQ(grass_colr_write("m", "PERMANENT", r, g, b, 1, 3), 1);
  EXPECT_EQ(testkit::slurp(dir / "PERMANENT/colr/m"), "% 1 3\n0:170\n1:10\n2:20:25:20\n3:30:30:35\n");
  GrassColors c;
  ASSERT_EQ(grass_read_colr("m", "PERMANENT", c), 1);
  const std::vector<Rgb> want = {{170, 170, 170, 1}, {10, 10, 10, 1}, {20, 25, 20, 1}, {30, 30, 35, 1}};
  EXPECT_EQ(look(c, {0, 1, 2, 3}), want);

  ::setenv("FORCE_GRASS3_COLORS", "", 1);
  const int st = grass_colr_write("m", "PERMANENT", r, g, b, 1, 3);
  ::unsetenv("FORCE_GRASS3_COLORS");
  ASSERT_EQ(st, 1);
  EXPECT_EQ(testkit::slurp(dir / "PERMANENT/colr/m"), "#1 first color\n170 170 170\n10\n20 25 20\n30 30 35\n");
  ASSERT_EQ(grass_read_colr("m", "PERMANENT", c), 1);
  EXPECT_EQ(c.version, -1);
  EXPECT_EQ(look(c, {0, 1, 2, 3}), want);

  // Category 0 among the written ones takes the first colour.
  ASSERT_EQ(grass_colr_write("m", "PERMANENT", r, g, b, 0, 2), 1);
  EXPECT_EQ(testkit::slurp(dir / "PERMANENT/colr/m"), "% 1 2\n0:10\n1:20:25:20\n2:30:30:35\n");
  EXPECT_EQ(grass_colr_write("m", "PERMANENT", r, g, b, 1, 9), -1);  // arrays too short
  EXPECT_EQ(grass_colr_write("m", "NOMAPSET", r, g, b, 1, 3), -1);
}

}  // namespace
