// Selections by expression and by box on a 300-label coverage, against an
// independent reckoning in python3 of the same records and boxes.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "general/bincov.hpp"
#include "selsys/box_selection.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

using namespace sel;
using vm::CFStr;

namespace {

constexpr int kLabels = 300;
constexpr int kArcs = 40;
const char* const kTexts[] = {"red fox", "blue sky", "green",   "red",    "sky fox blue",
                              "Red Fox", "a*b",      "fox red", "redder", "blue"};
const char* const kParts[] = {"red", "fox", "Fox", "sky", "blue", "e", "*", "gre"};
const char* const kPatterns[] = {"red*", "*fox", "?ed", "*e*", "b*e", "Red*", "a?b", "*"};

std::string two_decimals(double v) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(2);
  o << v;
  return o.str();
}

// The coverage: labels on a grid 20 wide, arcs of two to four integer
// vertices, and in the point attribute table an integer, a numeric, a 4-byte
// float and a character item.
std::string description(std::mt19937& rng) {
  std::uniform_int_distribution<int> ival(-50, 200), cents(-1000, 10000), text(0, 9), coord(0, 19), npts(2, 4);
  std::string d = "workspace ws\ncoverage ws/pts precision=double\n  tic 1 0 0\n  bnd 0 0 20 20\n";
  for (int i = 0; i < kLabels; ++i)
    d += "  label " + std::to_string(i + 1) + " poly=0 : " + std::to_string(i % 20) + " " + std::to_string(i / 20) +
         " 0 0 0 0\n";
  for (int k = 1; k <= kArcs; ++k) {
    d += "  arc " + std::to_string(k) + " from=" + std::to_string(2 * k) + " to=" + std::to_string(2 * k + 1) +
         " left=0 right=0 :";
    const int n = npts(rng);
    for (int p = 0; p < n; ++p)
      d += std::string(p ? "," : "") + " " + std::to_string(coord(rng)) + " " + std::to_string(coord(rng));
    d += "\n";
  }
  d += "  table pat\n    item IVAL I 6 6 -1\n    item NVAL N 8 8 2\n    item FVAL F 4 12 3\n    item CVAL C 16 16 -1\n";
  for (int i = 0; i < kLabels; ++i)
    d += "    rec IVAL=" + std::to_string(ival(rng)) + " NVAL=" + two_decimals(cents(rng) / 100.0) +
         " FVAL=" + two_decimals(cents(rng) / 100.0) + " CVAL=\"" + kTexts[text(rng)] + "\"\n";
  return d;
}

template <class T, std::size_t N>
const T& pick(std::mt19937& rng, const T (&a)[N]) {
  return a[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

std::string relation(std::mt19937& rng) {
  static const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">=", "EQ", "NE", "LT", "GE"};
  std::uniform_int_distribution<int> kind(0, 9), ival(-50, 200), cents(-1000, 10000);
  const std::string op = pick(rng, kOps);
  switch (kind(rng)) {
    case 0: return "IVAL " + op + " " + std::to_string(std::abs(ival(rng)));
    case 1: return "NVAL " + op + " " + two_decimals(std::abs(cents(rng)) / 100.0);
    case 2: return "FVAL " + op + " " + two_decimals(std::abs(cents(rng)) / 100.0);
    case 3: return "CVAL " + op + " '" + pick(rng, kTexts) + "'";
    case 4: return std::string("CVAL CN '") + pick(rng, kParts) + "'";
    case 5: return std::string("CVAL NC '") + pick(rng, kParts) + "'";
    case 6: return std::string("CVAL LK '") + pick(rng, kPatterns) + "'";
    case 7: return std::string("CVAL WD '") + pick(rng, kParts) + "'";
    case 8:
      return "IVAL IN {" + std::to_string(std::abs(ival(rng)) % 60) + ", " + std::to_string(std::abs(ival(rng)) % 60) +
             ", " + std::to_string(std::abs(ival(rng)) % 60) + "}";
    default: return std::string("CVAL IN {'") + pick(rng, kTexts) + "', '" + pick(rng, kTexts) + "'}";
  }
}

std::string expression(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> form(0, depth > 0 ? 4 : 0);
  switch (form(rng)) {
    case 1: return expression(rng, depth - 1) + " AND " + expression(rng, depth - 1);
    case 2: return expression(rng, depth - 1) + " OR " + expression(rng, depth - 1);
    case 3: return "NOT " + expression(rng, depth - 1);
    case 4: return "(" + expression(rng, depth - 1) + " OR " + expression(rng, depth - 1) + ")";
    default: return relation(rng);
  }
}

struct Oracle {
  std::vector<int> counts;
  std::vector<int> members;
};

Oracle python(const testkit::TempDir& dir, const std::string& desc, const std::string& steps) {
  const std::string dfile = dir / "description.txt", sfile = dir / "steps.txt";
  std::ofstream(dfile) << desc;
  std::ofstream(sfile) << steps;
  const testkit::Outcome o = testkit::run_shell("python3 " VOK_SOURCE_DIR "/selsys/tests/selection_oracle.py " + dfile +
                                                " " + sfile + " 2>&1");
  EXPECT_EQ(o.code, 0) << o.out;
  Oracle r;
  std::istringstream in(o.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("members", 0) == 0) {
      std::istringstream m(line.substr(7));
      for (int f = 0; m >> f;) r.members.push_back(f);
    } else {
      r.counts.push_back(std::stoi(line));
    }
  }
  return r;
}

std::vector<int> walk(const std::string& cover, int cls) {
  int nsel = 0, ntot = 0;
  SELGET(CFStr(cover), cls, nsel, ntot);
  std::vector<int> got;
  for (int f = 0, guard = 0; guard <= kLabels; ++guard) {
    SELNXT(f);
    if (f == 0) break;
    got.push_back(f);
  }
  return got;
}

}  // namespace

// Chains of modes 2, 1, 4, 3 and 2 with random expressions; the counts after
// each step and the final set, walked in number order, are python3's.
TEST(SelectionOracle, ExpressionChainsOn300Labels) {
  for (unsigned seed : {11u, 23u, 37u, 41u, 59u, 67u}) {
    std::mt19937 rng(seed);
    const std::string desc = description(rng);
    vmfix::TempWorkspace w(desc);
    ASSERT_TRUE(w.ok()) << w.error();
    testkit::TempDir dir;
    const std::string cover = w / "ws/pts";
    SELINI();
    SELGAG(1);
    std::string steps;
    std::vector<int> counts;
    for (int mode : {2, 1, 4, 3, 2}) {
      const std::string expr = mode == 3 ? std::string() : expression(rng, 2);
      steps += "sel " + std::to_string(mode) + " " + expr + "\n";
      int nsel = 0, ntot = 0, st = 0;
      SELSEL(CFStr(cover), 1, CFStr(" "), mode, CFStr(expr), nsel, ntot, st);
      ASSERT_EQ(st, 0) << expr;
      EXPECT_EQ(ntot, kLabels);
      counts.push_back(nsel);
    }
    const Oracle want = python(dir, desc, steps);
    EXPECT_EQ(counts, want.counts) << "seed " << seed << "\n" << steps;
    EXPECT_EQ(walk(cover, 1), want.members) << "seed " << seed;
    SELCLR();
    SELEND();
  }
}

// Boxes on the labels (border inclusive) and the arcs (with and without the
// within flag) in modes 1, 2 and 4, without and then with bin files.
TEST(SelectionOracle, BoxesOnLabelsAndArcs) {
  std::mt19937 rng(5);
  const std::string desc = description(rng);
  vmfix::TempWorkspace w(desc);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir dir;
  const std::string cover = w / "ws/pts";
  std::uniform_int_distribution<int> corner(-2, 21), size(1, 12);
  std::string steps;
  struct Step {
    int cls, mode;
    double box[4];
  };
  std::vector<Step> plan;
  for (int cls : {1, 2})
    for (int i = 0; i < 12; ++i) {
      static const int kModes[] = {1, 2, 4, 1, -1, -2, -4, 1};
      const int mode = cls == 1 ? std::abs(kModes[i % 8]) : kModes[i % 8];
      const double x = corner(rng), y = corner(rng);
      // Labels meet integer borders; arcs get boxes half a unit off their
      // integer vertices.
      const double off = cls == 1 ? 0 : 0.5;
      plan.push_back({cls, mode, {x + off, y + off, x + size(rng) + off, y + size(rng) + off}});
    }
  for (const Step& s : plan) {
    std::ostringstream o;
    o << "box " << s.cls << " " << s.mode << " " << s.box[0] << " " << s.box[1] << " " << s.box[2] << " " << s.box[3]
      << "\n";
    steps += o.str();
  }
  const Oracle want = python(dir, desc, steps);
  ASSERT_EQ(want.counts.size(), plan.size());
  for (bool bins : {false, true}) {
    if (bins) {
      int st = 0;
      gen::BINCOV(CFStr(cover), 0, st);
      ASSERT_EQ(st, 0);
    }
    SELINI();
    SELGAG(1);
    for (std::size_t i = 0; i < plan.size(); ++i) {
      int nsel = 0, ntot = 0, st = 0;
      SELBOX(CFStr(cover), plan[i].cls, CFStr(" "), plan[i].mode, plan[i].box, nsel, ntot, st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(nsel, want.counts[i]) << "step " << i << (bins ? " with bins" : "");
    }
    EXPECT_EQ(walk(cover, 2), want.members) << (bins ? "with bins" : "");
    SELCLR();
    SELEND();
  }
}
