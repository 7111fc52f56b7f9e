// Text along lines through "vokdev ann along", read back from the text
// lines of the PostScript page: each line's matrix gives its origin and
// angle.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

// Font 0 at constant spacing: every character is 0.2 inch wide.
const std::string kSetup = "width=0.2 height=0.2";
// 0.2 inch at 72 points an inch, 14.4 points, since the page is read back in points.
constexpr double kWidth = 0.2 * 72;
constexpr double kPi = 3.14159265358979323846;

struct Shown {
  double x, y, angle;  // points, degrees in (-180, 180]
  std::string text;
};

// Only lines that begin with a bracket and hold the "] e " mark count as text. The first two
// matrix numbers give the angle, so 0 and 1 read as 90 degrees, and the last two the origin.
std::vector<Shown> shown(const std::string& ps) {
  std::vector<Shown> v;
  std::istringstream in(ps);
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] != '[' || l.find("] e ") == std::string::npos) continue;
    std::istringstream w(l.substr(1));
    double a, b, c, d, tx, ty;
    w >> a >> b >> c >> d >> tx >> ty;
    // First opening and last closing parenthesis, so parentheses inside the text stay part of it.
    const std::size_t open = l.find('('), close = l.rfind(')');
    std::string text = l.substr(open + 1, close - open - 1);
    // For an all-blank text the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    v.push_back({tx, ty, std::atan2(b, a) * 180 / kPi, text});
  }
  return v;
}

// Each run writes the same out.ps in one directory, so lines() shows the latest run and must be
// read before the next.
struct Page {
  testkit::TempDir dir;
  testkit::Outcome run(const std::string& text, const std::vector<double>& pts, bool back = false) {
    std::vector<std::string> a{testkit::vokdev(), "ann", "along", kSetup, dir.file("out.ps"), text};
    for (double p : pts) {
      std::ostringstream s;
      // 17 significant digits carry a double through the command line unchanged; the default 6
      // would shift the points.
      s.precision(17);
      s << p;
      a.push_back(s.str());
    }
    if (back) a.push_back("--back");
    return testkit::run_program(a, dir);
  }
  std::vector<Shown> lines() { return shown(testkit::slurp(dir.file("out.ps"))); }
};

// Brings an angle difference into (-180, 180], so that 359.99 compares as -0.01 and not as a full
// turn.
double turn(double a) {
  while (a > 180) a -= 360;
  while (a <= -180) a += 360;
  return a;
}

TEST(TextAlong, TwoPointsGiveOneStringAtTheFirstPointWithTheSegmentsAngle) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> at(1, 6), dir(0, 2 * kPi);
  Page p;
  for (int i = 0; i < 12; ++i) {
    // Lengths run from about 0.83 to 2.5 inches, so the two points never coincide and the angle is
    // defined.
    const double x = at(rng), y = at(rng), t = dir(rng), len = 0.5 + at(rng) / 3;
    const auto o = p.run("Label", {x, y, x + len * std::cos(t), y + len * std::sin(t)});
    ASSERT_EQ(o.code, 0) << o.err;
    const auto v = p.lines();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].text, "Label");
    EXPECT_NEAR(v[0].x, 72 * x, 0.01);
    EXPECT_NEAR(v[0].y, 72 * y, 0.01);
    EXPECT_NEAR(turn(v[0].angle - t * 180 / kPi), 0, 0.01) << i;
  }
}

// Along collinear lines of 3 to 10 points, each character starts on the
// line at the sum of the widths before it, and turns with the line.
TEST(TextAlong, CharactersFollowCollinearLinesAtTheSumOfTheirWidths) {
  std::mt19937 rng(5);
  // Gaps are both shorter and longer than a character's 0.2 inch. Three points 0.05 apart make a
  // line of 0.1 inch for 2.4 inches of text, so the characters must also run on straight past the
  // last point.
  std::uniform_real_distribution<double> at(2, 5), dir(0, 2 * kPi), gap(0.05, 0.6);
  std::uniform_int_distribution<int> count(3, 10);
  // No blanks here: shown() cuts trailing ones, which would upset the running count of characters.
  const std::string text = "Alongtheline";
  Page p;
  for (int i = 0; i < 12; ++i) {
    const double x0 = at(rng), y0 = at(rng), t = dir(rng);
    const int n = count(rng);
    std::vector<double> pts;
    double s = 0;
    for (int k = 0; k < n; ++k) {
      pts.push_back(x0 + s * std::cos(t));
      pts.push_back(y0 + s * std::sin(t));
      s += gap(rng);
    }
    const auto o = p.run(text, pts);
    ASSERT_EQ(o.code, 0) << o.err;
    const auto v = p.lines();
    ASSERT_FALSE(v.empty());
    // Characters in the pieces already read. A piece may hold one or several; after three, the
    // next must start 43.2 points along. The total checked at the end catches a lost or doubled
    // character.
    std::size_t before = 0;
    for (const Shown& l : v) {
      const double d = kWidth * static_cast<double>(before);
      EXPECT_NEAR(l.x, 72 * x0 + d * std::cos(t), 0.01) << i << " " << l.text;
      EXPECT_NEAR(l.y, 72 * y0 + d * std::sin(t), 0.01) << i << " " << l.text;
      EXPECT_NEAR(turn(l.angle - t * 180 / kPi), 0, 0.01) << i << " " << l.text;
      before += l.text.size();
    }
    EXPECT_EQ(before, text.size()) << i;
  }
}

// Laid backwards along lines that run right to left, every character reads
// upright.
TEST(TextAlong, BackwardsOnRightToLeftLinesEveryCharacterIsUpright) {
  std::mt19937 rng(3);
  // The direction keeps 0.4 radian from the vertical and the wiggle takes at most 0.3 of it, so
  // every segment still runs to the left.
  std::uniform_real_distribution<double> dir(-kPi / 2 + 0.4, kPi / 2 - 0.4), wiggle(-0.3, 0.3);
  std::uniform_int_distribution<int> count(2, 8);
  Page p;
  for (int i = 0; i < 12; ++i) {
    const int n = count(rng);
    const double t = kPi + dir(rng);
    std::vector<double> pts;
    double x = 7, y = 4;
    for (int k = 0; k < n; ++k) {
      pts.push_back(x);
      pts.push_back(y);
      const double tk = t + (n > 2 ? wiggle(rng) : 0);
      x += 0.5 * std::cos(tk);
      y += 0.5 * std::sin(tk);
    }
    const auto o = p.run("Backwards", pts, true);
    ASSERT_EQ(o.code, 0) << o.err;
    const auto v = p.lines();
    ASSERT_FALSE(v.empty()) << i;
    std::string all;
    // The pieces come with the end of the text first, so they are joined from the last to the
    // first.
    for (auto it = v.rbegin(); it != v.rend(); ++it) all = all.empty() ? it->text : all + it->text;
    for (const Shown& l : v) {
      EXPECT_GT(l.angle, -90.0) << i << " " << l.text;
      EXPECT_LE(l.angle, 90.0) << i << " " << l.text;
    }
    // Read left to right, the pieces give the text.
    if (n > 2) EXPECT_EQ(all, "Backwards") << i;
    else EXPECT_EQ(v.size(), 1u);
  }
}

// The point (2, 3) in inches is (144, 216) in points, with angle 0 either way. A blank text
// succeeds with an empty page, while a lone coordinate or a bad font in the setup ends with code
// 2.
TEST(TextAlong, OnePointWritesAtItAndNothingForAnEmptyText) {
  Page p;
  for (bool back : {false, true}) {
    const auto o = p.run("Here", {2, 3}, back);
    ASSERT_EQ(o.code, 0) << o.err;
    const auto v = p.lines();
    ASSERT_EQ(v.size(), 1u) << back;
    EXPECT_NEAR(v[0].x, 144, 0.01);
    EXPECT_NEAR(v[0].y, 216, 0.01);
    EXPECT_NEAR(v[0].angle, 0, 0.01);
  }
  auto o = p.run("   ", {1, 1, 2, 2});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(p.lines().empty());
  o = testkit::run_program({testkit::vokdev(), "ann", "along", kSetup, p.dir.file("x.ps"), "T", "1"}, p.dir);
  EXPECT_EQ(o.code, 2);
  o = testkit::run_program({testkit::vokdev(), "ann", "along", "font=x", p.dir.file("x.ps"), "T", "1", "1"}, p.dir);
  EXPECT_EQ(o.code, 2);
}

}  // namespace
