// Type 1 outlines in font units from "vokdev font path FONT units" beside
// the outside rasterizer's unscaled outlines of the same installed fonts
// (tools/ftoracle at 1000 pixels per em, one unit per font unit). Skipped
// when the outside rasterizer or the fonts are absent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
const std::string kOracle = std::string(VOK_BIN_DIR) + "/../oracle/ft_outlines";
const std::string kVokdev = std::string(VOK_BIN_DIR) + "/vokdev";
const std::string kFonts = "/usr/share/fonts/type1/urw-base35/";

struct Segment {
  char kind = 'M';
  std::vector<double> xy;
};
using Outline = std::vector<Segment>;

// "glyph C" headers and M/L/C lines; coordinates divided by `unit`; lines
// that do not move are left out.
std::map<long, Outline> read_outlines(const std::string& text, double unit) {
  std::map<long, Outline> out;
  std::istringstream in(text);
  std::string line;
  long code = -1;
  double cx = 0, cy = 0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string word;
    w >> word;
    if (word == "glyph") {
      w >> code;
      out[code];
      continue;
    }
    if (code < 0 || (word != "M" && word != "L" && word != "C")) continue;
    Segment s;
    s.kind = word[0];
    double v;
    while (w >> v) s.xy.push_back(v / unit);
    if (s.xy.size() < 2) continue;
    const double ex = s.xy[s.xy.size() - 2], ey = s.xy.back();
    if (s.kind == 'L' && ex == cx && ey == cy) continue;
    cx = ex, cy = ey;
    out[code].push_back(s);
  }
  return out;
}

bool close_to(const Outline& a, const Outline& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].xy.size() != b[i].xy.size()) return false;
    for (std::size_t k = 0; k < a[i].xy.size(); ++k)
      if (std::fabs(a[i].xy[k] - b[i].xy[k]) > 1.0) return false;
  }
  return true;
}

TEST(Type1OracleTest, FontUnitOutlinesEqualTheOutsideRasterizers) {
  if (!fs::exists(kOracle) || !fs::exists(kVokdev) || !fs::exists(kFonts + "NimbusSans-Regular.t1"))
    GTEST_SKIP() << "outside rasterizer or fonts-urw-base35 absent";
  testkit::TempDir dir("t1-oracle-");
  for (const char* name : {"NimbusSans-Regular", "NimbusSans-Bold", "NimbusRoman-Regular", "NimbusMonoPS-Regular"}) {
    SCOPED_TRACE(name);
    const std::string font = kFonts + name + ".t1";
    std::map<long, Outline> theirs;
    std::vector<std::string> args = {kVokdev, "font", "path", font, "units"};
    for (auto [first, last] : {std::pair{32, 126}, std::pair{192, 255}}) {
      ASSERT_EQ(
          testkit::run_program(
              {kOracle, font, "1000", std::to_string(first), std::to_string(last), dir / "o.txt", dir / "b.txt"}, dir)
              .code,
          0);
      for (auto& [code, o] : read_outlines(testkit::slurp(dir / "o.txt"), 64)) theirs[code] = o;
      for (int c = first; c <= last; ++c) args.push_back(std::to_string(c));
    }
    const testkit::Outcome ours = testkit::run_program(args, dir);
    ASSERT_TRUE(ours.started);
    const std::map<long, Outline> mine = read_outlines(ours.out, 1);
    int differ = 0, compared = 0;
    std::string which;
    for (const auto& [code, o] : theirs) {
      if (o.empty()) continue;
      ++compared;
      const auto it = mine.find(code);
      if (it == mine.end() || !close_to(it->second, o)) {
        ++differ;
        which += " " + std::to_string(code);
      }
    }
    EXPECT_GT(compared, 150);
    EXPECT_EQ(differ, 0) << which;
  }
}

}  // namespace
