// vokdev sym line: line symbols from a symbol file drawn on the test device,
// the dash ends against the placement rules and the image against python3's
// PIL drawing of the same dashes.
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

const std::string kVokdev = testkit::vokdev();

std::string q(const std::string& s) { return "'" + s + "'"; }

using Points = std::vector<std::pair<double, double>>;

// The polylines of each CLINE in the output: a move starts one, draws extend it.
std::vector<std::vector<Points>> lines_drawn(const std::string& out) {
  std::vector<std::vector<Points>> all(1);
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("CLINE ", 0) == 0) {
      all.emplace_back();
      continue;
    }
    std::istringstream w(l);
    std::string dev, g;
    int code = 0, n = 0;
    double x = 0, y = 0;
    if (!(w >> dev >> g >> code >> n >> x >> y) || g != "G" || (code != 1 && code != 2)) continue;
    auto& cur = all.back();
    if (code == 1 || cur.empty()) cur.push_back({{x, y}});
    else cur.back().push_back({x, y});
  }
  all.pop_back();  // after the last CLINE
  for (auto& c : all) std::erase_if(c, [](const Points& p) { return p.size() < 2; });
  return all;
}

// The piece of a polyline between arc lengths S0 and S1, through its vertices.
Points piece(const std::vector<double>& xy, double s0, double s1) {
  Points out;
  double run = 0;
  for (std::size_t i = 2; i < xy.size(); i += 2) {
    const double x0 = xy[i - 2], y0 = xy[i - 1], len = std::hypot(xy[i] - x0, xy[i + 1] - y0);
    const auto at = [&](double s) {
      const double f = len > 0 ? (s - run) / len : 0;
      return std::make_pair(x0 + f * (xy[i] - x0), y0 + f * (xy[i + 1] - y0));
    };
    if (out.empty() && s0 <= run + len) out.push_back(at(s0));
    if (!out.empty()) {
      if (s1 <= run + len) {
        out.push_back(at(s1));
        return out;
      }
      out.push_back({xy[i], xy[i + 1]});
    }
    run += len;
  }
  return out;
}

class SymLineTool : public ::testing::Test {
 protected:
  testkit::TempDir dir{"vokdev-sym-"};
};

TEST_F(SymLineTool, DashEndsLieWhereThePatternPutsThemAndTheImageMatchesPil) {
  // Device dashes of "4222", a unit of 0.1 inch, pen 0.01, no fitting.
  testkit::spit(dir / "sym.txt", "# dashes\n1 8 0 0 0 0 0 0 0.1 '4222' '' '' '' 0 0 0 0.01 0 0 0 0 0\n");
  std::mt19937 rng(4222);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::vector<double>> lines;
  std::string args;
  for (int k = 0; k < 8; ++k) {
    const int n = k < 3 ? 2 : 3 + static_cast<int>(u(rng) * 6);
    std::vector<double> xy{0.5 + u(rng) * 6.5, 0.5 + u(rng) * 6.5};
    while (static_cast<int>(xy.size()) < 2 * n) {
      const double x = 0.5 + u(rng) * 6.5, y = 0.5 + u(rng) * 6.5;
      xy.insert(xy.end(), {x, y});
    }
    std::ostringstream l;
    l.precision(17);
    l << 1;
    for (const double v : xy) l << ' ' << v;
    args += ' ' + q(l.str());
    lines.push_back(xy);
  }
  const std::string png = dir / "out.png";
  const auto r = testkit::run_shell(kVokdev + " sym line --png " + q(png) + " --size 760 760 " + q(dir / "sym.txt") +
                                    args + " 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  const auto drawn = lines_drawn(r.out);
  ASSERT_EQ(drawn.size(), lines.size()) << r.out;
  std::ostringstream want_text;
  want_text.precision(12);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::vector<double>& xy = lines[k];
    double length = 0;
    for (std::size_t i = 2; i < xy.size(); i += 2) length += std::hypot(xy[i] - xy[i - 2], xy[i + 1] - xy[i - 1]);
    // On runs of 4 and 2 units in each period of 10, cut at the line's end.
    std::vector<Points> want;
    for (double p = 0; p < length; p += 1.0) {
      for (const auto& [on, at] : {std::pair{0.4, 0.0}, std::pair{0.2, 0.6}})
        if (p + at < length - 1e-9) want.push_back(piece(xy, p + at, std::min(p + at + on, length)));
    }
    ASSERT_EQ(drawn[k].size(), want.size()) << "line " << k;
    for (std::size_t d = 0; d < want.size(); ++d) {
      const Points& got = drawn[k][d];
      EXPECT_NEAR(got.front().first, want[d].front().first, 1e-6) << "line " << k << " dash " << d;
      EXPECT_NEAR(got.front().second, want[d].front().second, 1e-6) << "line " << k << " dash " << d;
      EXPECT_NEAR(got.back().first, want[d].back().first, 1e-6) << "line " << k << " dash " << d;
      EXPECT_NEAR(got.back().second, want[d].back().second, 1e-6) << "line " << k << " dash " << d;
      for (const auto& [x, y] : want[d]) want_text << x << ' ' << y << ' ';
      want_text << '\n';
    }
  }
  // PIL draws the same dashes at 100 pixels an inch, y up; every ink pixel of
  // either image lies within one pixel of an ink pixel of the other.
  std::string python;
  for (const char* p : {"/usr/bin/python3", "python3"})
    if (python.empty() && testkit::run_shell(std::string(p) + " -c 'import PIL' 2>/dev/null").code == 0) python = p;
  if (python.empty())
    GTEST_SKIP() << "python3 with PIL (python3-pil) is not installed: the image comparison is skipped";
  testkit::spit(dir / "dashes.txt", want_text.str());
  testkit::spit(dir / "compare.py", R"(import sys
from PIL import Image, ImageDraw
ours = Image.open(sys.argv[1]).convert("L")
w, h = ours.size
theirs = Image.new("L", (w, h), 255)
draw = ImageDraw.Draw(theirs)
for line in open(sys.argv[2]):
    v = [float(t) for t in line.split()]
    pts = [(round(v[i] * 100), h - 1 - round(v[i + 1] * 100)) for i in range(0, len(v), 2)]
    draw.line(pts, fill=0, width=1)
a, b = ours.load(), theirs.load()
def ink(img, x, y):
    return 0 <= x < w and 0 <= y < h and img[x, y] < 128
def near(img, x, y):
    return any(ink(img, x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
bad = inked = 0
for y in range(h):
    for x in range(w):
        if ink(a, x, y):
            inked += 1
            bad += not near(b, x, y)
        if ink(b, x, y):
            bad += not near(a, x, y)
print("inked", inked, "far", bad)
)");
  const auto cmp =
      testkit::run_shell(python + " " + q(dir / "compare.py") + " " + q(png) + " " + q(dir / "dashes.txt") + " 2>&1");
  ASSERT_EQ(cmp.code, 0) << cmp.out;
  std::istringstream res(cmp.out);
  std::string w1, w2;
  long inked = 0, far = -1;
  res >> w1 >> inked >> w2 >> far;
  EXPECT_GT(inked, 1000) << cmp.out;
  EXPECT_EQ(far, 0) << cmp.out;
}

TEST_F(SymLineTool, BadSymbolFilesAndLinesAreRefusedWithTheirLine) {
  struct Case {
    const char* file;
    const char* line;
    const char* message;
  } cases[] = {
      {"\n1 8 0 0 0 0 0 0 0.1 '4 22' '' '' '' 0 0 0 0.01 0 0 0 0 0\n", "1 0 0 1 1",
       "line 2: the pattern holds characters other than digits followed by blanks"},
      {"1 8 0 0 0 0 0 0 0.1 '4222' '' '' ''\n", "1 0 0 1 1", "line 1: a layer has 22 words"},
      {"1061 8 0 0 0 0 0 0 0.1 '' '' '' '' 0 0 0 0.01 0 0 0 0 0\n", "1 0 0 1 1",
       "line 1: the symbol number is outside 1..1060"},
      {"1 8 0 0 0 0 0 0 0.1 '' '' '' '' 0 0 0 0.01 0 0 0 0 0\n", "1 0 0 1", "a line is S x y x y"},
  };
  for (const Case& c : cases) {
    testkit::spit(dir / "sym.txt", c.file);
    const auto r = testkit::run_shell(kVokdev + " sym line " + q(dir / "sym.txt") + " " + q(c.line) + " 2>&1");
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // An undefined symbol draws nothing and says so in its status.
  testkit::spit(dir / "sym.txt", "1 8 0 0 0 0 0 0 0.1 '' '' '' '' 0 0 0 0.01 0 0 0 0 0\n");
  const auto r = testkit::run_shell(kVokdev + " sym line " + q(dir / "sym.txt") + " '2 0 0 1 1' 2>&1");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("CLINE 2 status 1"), std::string::npos) << r.out;
}

// The pattern routines by their names as lines of "sym line", once each
// with their arguments in order: the counts of a pattern text, the fitted
// interval, and lines drawn on the device; an N beyond the points given
// and a break outside them are refused.
TEST_F(SymLineTool, PatternRoutinesByTheirNames) {
  testkit::spit(dir / "sym.txt", "1 8 0 0 0 0 0 0 0.1 '4222' '' '' '' 0 0 0 0.01 0 0 0 0 0\n");
  const auto r = testkit::run_shell(kVokdev + " sym line " + q(dir / "sym.txt") +
                                    " 'CLNSYM 1' 'BRKUP 4222' 'INTADJ 1 10 50 2 0,0,9.5,0' 'GENLIN 2 1,1,3,1'"
                                    " 'GENOUT 1 2 1,1,3,1' 'WRKOUT 3 1,1,2,2,3,1' 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  for (const char* line : {"CLNSYM\n", "BRKUP 4 2 2 2 0 0 0 0 0 0 0 0 0 0 0 0\n", "GENLIN\n", "GENOUT\n", "WRKOUT\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  EXPECT_NE(r.out.find("INTADJ "), std::string::npos) << r.out;
  for (const char* bad : {"GENLIN 3 1,1,3,1", "WRKOUT -3 1,1,3,1", "GENOUT 1 9 1,1,3,1", "INTADJ 1 10 50 5 0,0"}) {
    const auto b = testkit::run_shell(kVokdev + " sym line " + q(dir / "sym.txt") + " " + q(bad) + " 2>&1");
    EXPECT_EQ(b.code, 1) << bad;
    EXPECT_NE(b.out.find("cannot run"), std::string::npos) << b.out;
  }
}

}  // namespace
