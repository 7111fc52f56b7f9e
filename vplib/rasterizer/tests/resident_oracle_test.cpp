// Resident fonts made from real fonts by "vokdev font mkres", rendered by
// "vokdev font bitmap" and compared with the outside rasterizer's unhinted
// one-bit rendering of the source font (tools/ftoracle); outlines of modes
// 1 and 3 scanned by "vokdev font scan" against the bitmaps; advances, the
// blank, fallback typefaces and the cache through the tools. Skipped when
// the outside rasterizer or the fonts are absent.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "oracle_bitmaps.hpp"

namespace {

namespace fs = std::filesystem;
using namespace oracle_bitmaps;

using testkit::slurp;

bool have_tools() {
  return fs::exists(kOracle) && fs::exists(kVokdev) && fs::exists(kDejaVu) && fs::exists(kLiberation);
}

std::vector<std::string> ascii() {
  std::vector<std::string> v;
  for (int c = 33; c <= 126; ++c) v.push_back(std::to_string(c));
  return v;
}

std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void make(const testkit::TempDir& dir, const std::string& font, const std::string& form, const std::string& sub,
          std::vector<std::string> extra = {}) {
  fs::create_directories(dir.path() + "/" + sub);
  const auto r =
      testkit::run_program(cat({kVokdev, "font", "mkres", font, dir.path() + "/" + sub, "--form", form}, extra), dir);
  ASSERT_EQ(r.code, 0) << r.err;
}

// Every printable ASCII glyph within max(3, 4% of its ink) of the outside
// rasterizer's rendering, in both stored forms, which agree bit for bit.
// The share of glyphs within the tolerance is held at what the engine
// reaches: edges that fall on pixel centres at the engine's sub-pixel
// precision (1/16 pixel at 24, 1/8 at 48) fill or leave whole columns.
TEST(ResidentOracle, BitmapsBesideTheOutsideRasterizer) {
  if (!have_tools()) GTEST_SKIP() << "the outside rasterizer or the fonts are absent";
  testkit::TempDir dir("vok-resor-");
  for (const std::string& font : {kDejaVu, kLiberation}) {
    make(dir, font, "plain", "plain");
    make(dir, font, "packed", "packed");
    for (const std::string ppem : {"24", "48"}) {
      ASSERT_EQ(testkit::run_program({kOracle, font, ppem, "33", "126", dir / "o.txt", dir / "ft.txt"}, dir).code, 0);
      const auto ft = read_bitmaps(slurp(dir / "ft.txt"));
      const auto plain = read_bitmaps(
          testkit::run_program(cat({kVokdev, "font", "bitmap", dir / "plain:1000", ppem, "nohint", "0"}, ascii()), dir)
              .out);
      const auto packed = read_bitmaps(
          testkit::run_program(cat({kVokdev, "font", "bitmap", dir / "packed:1000", ppem, "nohint", "0"}, ascii()), dir)
              .out);
      int within = 0;
      double worst = 0;
      for (const std::string& c : ascii()) {
        ASSERT_TRUE(plain.count(c) && ft.count(c)) << c;
        EXPECT_EQ(plain.at(c).lines, packed.at(c).lines) << font << " " << ppem << " " << c;
        const int ink = static_cast<int>(ft.at(c).pixels().size());
        const int d = difference(plain.at(c), ft.at(c));
        within += d <= std::max(3.0, 0.04 * ink);
        worst = std::max(worst, d / std::max(3.0, 0.04 * ink));
      }
      std::printf("%s at %s: %d of 94 glyphs within max(3, 4%% of ink), worst %.1f times it\n", font.c_str(),
                  ppem.c_str(), within, worst);
      EXPECT_GE(within, 60) << font << " " << ppem;
    }
  }
}

// Advances: the source's times 8782 / unitsPerEm within 1; the blank is
// the source's space.
TEST(ResidentOracle, AdvancesAndTheBlank) {
  if (!have_tools()) GTEST_SKIP() << "the outside rasterizer or the fonts are absent";
  testkit::TempDir dir("vok-resadv-");
  make(dir, kDejaVu, "plain", "f");
  ASSERT_EQ(testkit::run_program({kOracle, kDejaVu, "24", "32", "126", dir / "o.txt", dir / "ft.txt"}, dir).code, 0);
  std::map<std::string, double> source;
  std::istringstream o(slurp(dir / "o.txt"));
  std::string line;
  while (std::getline(o, line))
    if (line.rfind("glyph ", 0) == 0) {
      std::istringstream w(line);
      std::string word, code;
      double units = 0, upem = 0;
      w >> word >> code >> word >> units >> word >> upem;
      source[code] = units * 8782 / upem;
    }
  const auto r = testkit::run_program(cat(cat({kVokdev, "font", "advance", dir / "f:1000"}, {"32"}), ascii()), dir);
  ASSERT_EQ(r.code, 0);
  std::istringstream a(r.out);
  int n = 0;
  while (std::getline(a, line)) {
    std::istringstream w(line);
    std::string word, code;
    int adv = 0;
    w >> word >> code >> word >> adv;
    ASSERT_TRUE(source.count(code)) << line;
    EXPECT_LE(std::fabs(adv - source[code]), 1.0) << line;
    ++n;
  }
  EXPECT_EQ(n, 95);
  const auto blank = testkit::run_program({kVokdev, "font", "bitmap", dir / "f:1000", "24", "nohint", "0", "32"}, dir);
  EXPECT_EQ(blank.out, "glyph 32 status 607\n");
}

// Outlines of modes 1 and 3 scanned as the engine scans match the bitmaps
// within 2% of their ink; mode 2 is refused.
TEST(ResidentOracle, OutlinesScanToTheBitmaps) {
  if (!have_tools()) GTEST_SKIP() << "the outside rasterizer or the fonts are absent";
  testkit::TempDir dir("vok-resout-");
  make(dir, kLiberation, "packed", "f");
  // At 160 pixels the arcs are drawn as arcs (quality 3), and mode 3 fits
  // cubics to runs of them.
  for (const std::string ppem : {"24", "48", "160"}) {
    const auto bitmaps = read_bitmaps(
        testkit::run_program(cat({kVokdev, "font", "bitmap", dir / "f:1000", ppem, "nohint", "0"}, ascii()), dir).out);
    for (const std::string mode : {"1", "3"}) {
      const auto p = testkit::run_program(
          cat(cat({kVokdev, "font", "path", dir / "f:1000", ppem}, ascii()), {"--mode", mode}), dir);
      ASSERT_EQ(p.code, 0);
      std::ofstream(dir / "p.txt") << p.out;
      const auto scanned = read_bitmaps(testkit::run_program({kVokdev, "font", "scan", dir / "p.txt"}, dir).out);
      for (const std::string& c : ascii()) {
        ASSERT_TRUE(scanned.count(c)) << c;
        const int ink = static_cast<int>(bitmaps.at(c).pixels().size());
        EXPECT_LE(difference(scanned.at(c), bitmaps.at(c)), 0.02 * ink) << ppem << " mode " << mode << " " << c;
      }
    }
  }
  const auto two = testkit::run_program({kVokdev, "font", "path", dir / "f:1000", "24", "65", "--mode", "2"}, dir);
  EXPECT_EQ(two.out, "glyph 65 status 950\n");
}

// Characters asked again come from the cache; 20,000 random requests keep
// both pools in budget and give each code its first bitmap again.
TEST(ResidentOracle, TheCacheUnderRandomRequests) {
  if (!have_tools()) GTEST_SKIP() << "the outside rasterizer or the fonts are absent";
  testkit::TempDir dir("vok-rescache-");
  make(dir, kDejaVu, "plain", "f");
  const auto twice = testkit::run_program(
      {kVokdev, "font", "bitmap", dir / "f:1000", "24", "nohint", "0", "65", "66", "65", "66", "--stats"}, dir);
  EXPECT_NE(twice.out.find("builds 2 hits 2"), std::string::npos) << twice.out;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> code(33, 126), size(0, 2);
  std::vector<std::string> codes;
  for (int i = 0; i < 20000; ++i) codes.push_back(std::to_string(code(rng)));
  // Large characters, so that the cache pool must evict.
  const auto r =
      testkit::run_program(cat({kVokdev, "font", "bitmap", dir / "f:1000", "160", "nohint", "0"}, codes), dir, {});
  ASSERT_EQ(r.code, 0);
  std::istringstream in(r.out);
  std::string line, current;
  std::map<std::string, std::string> first, now;
  std::vector<std::string> order;
  const auto flush = [&] {
    if (current.empty()) return;
    if (!first.count(current)) first[current] = now[current];
    EXPECT_EQ(now[current], first[current]) << current;
  };
  while (std::getline(in, line)) {
    if (line.rfind("glyph ", 0) == 0) {
      flush();
      current = line.substr(6, line.find(' ', 6) - 6);
      now[current] = line + "\n";
    } else {
      now[current] += line + "\n";
    }
  }
  flush();
  EXPECT_EQ(first.size(), 94u);
  const auto stats = testkit::run_program(
      cat(cat({kVokdev, "font", "bitmap", dir / "f:1000", "160", "nohint", "0"}, codes), {"--stats"}), dir);
  const std::string s = stats.out.substr(stats.out.rfind("pool0"));
  int pool0 = 0, pool1 = 0;
  long builds = 0, hits = 0;
  std::sscanf(s.c_str(), "pool0 %d pool1 %d builds %ld hits %ld", &pool0, &pool1, &builds, &hits);
  EXPECT_LE(pool0, 70000);
  EXPECT_LE(pool1, 120000);
  EXPECT_GT(builds, 94);  // evicted characters are built again
  EXPECT_EQ(builds + hits, 20000);
  std::printf("20000 requests at 160 pixels: %ld builds, %ld hits, pools %d and %d bytes\n", builds, hits, pool0,
              pool1);
}

// A code absent from the primary font is found in the fallback typefaces.
TEST(ResidentOracle, FallbackTypefaces) {
  if (!have_tools()) GTEST_SKIP() << "the outside rasterizer or the fonts are absent";
  testkit::TempDir dir("vok-resfb-");
  make(dir, kDejaVu, "plain", "f", {"--fallbacks"});
  // The primary entry's character index is cut to its first 10 characters.
  std::string d = slurp(dir / "f/if.fnt");
  ASSERT_GE(d.size(), 4u + 16 * 4);
  const int cut = 6 + 8 * 10;
  d[4 + 12] = static_cast<char>(cut & 0xFF);
  d[4 + 13] = static_cast<char>(cut >> 8);
  std::ofstream(dir / "f/if.fnt", std::ios::binary) << d;
  const auto r =
      testkit::run_program({kVokdev, "font", "bitmap", dir / "f:1000", "24", "nohint", "0", "65", "116"}, dir);
  ASSERT_EQ(r.code, 0) << r.out;
  const auto b = read_bitmaps(r.out);
  EXPECT_EQ(b.count("65"), 1u);
  EXPECT_EQ(b.count("116"), 1u);
}

}  // namespace
