// The symbol tools of vokdev, run as programs.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

TEST(OvpTool, RunsAScriptOfGridCalls) {
  testkit::TempDir dir("ovp-");
  testkit::spit(dir.file("s.txt"),
                "create A 0 0 10 10 3\n"
                "create " +
                    std::string(31, 'N') +
                    " 0 0 10 10 1\n"
                    "create G 0 0 20 20 1\n"
                    "mark G 6 6 14 6 14 14 6 14 6 6\n"
                    "test G 0 0 9.5 9.5 10.5 9.5 10.5 10.5 9.5 10.5 9.5 9.5\n"
                    "search G 6 1 9.5 9.5 10.5 9.5 10.5 10.5 9.5 10.5 9.5 9.5\n"
                    "search G 2 1 9.5 9.5 10.5 9.5 10.5 10.5 9.5 10.5 9.5 9.5\n"
                    "flag 1\n"
                    "test G 0 0 1.5 1.5 2.5 1.5 2.5 2.5 1.5 1.5\n"
                    "clear G\n"
                    "delete G\n"
                    "delete G\n");
  const testkit::Outcome o = testkit::run_program({testkit::vokdev(), "ovp", dir.file("s.txt")}, dir);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out,
            "status 0\nstatus 2\nstatus 0\nstatus 0\nstatus 5\nstatus 0\noffset 5 0\nstatus 7\nstatus 0\nstatus 3\n"
            "status 0\nstatus 0\nstatus 1\n");
  testkit::spit(dir.file("bad.txt"), "mark G 1 2 3\n");
  const testkit::Outcome bad = testkit::run_program({testkit::vokdev(), "ovp", dir.file("bad.txt")}, dir);
  EXPECT_EQ(bad.code, 1);
}

// Every grid routine by its name with its arguments in order, once each:
// each line gives its status, the searches their offsets; a LENGTH longer
// than the name is kept to it, and an N beyond the points given is refused.
TEST(OvpTool, EveryGridRoutineByItsName) {
  struct Row {
    const char* line;
    const char* out;
  } rows[] = {
      {"ovpgrid_init", "status 0"},
      {"ovpgrid_create G 0 0 20 20 1 ? 9", "status 0"},
      {"ovpgrid_set_flag 0", "status 0"},
      {"ovpgrid_mark G 5 6,14,14,6,6 6,6,14,14,6 ? 1", "status 0"},
      {"ovpgrid_test G 5 9.5,10.5,10.5,9.5,9.5 9.5,9.5,10.5,10.5,9.5 0 0 ? 1", "status 5"},
      {"ovpgrid_test_box G 6 1 5 9.5,10.5,10.5,9.5,9.5 9.5,9.5,10.5,10.5,9.5 ? ? ? 1", "status 0\noffset 5 0"},
      {"ovpgrid_place_box G 6 1 5 9.5,10.5,10.5,9.5,9.5 9.5,9.5,10.5,10.5,9.5 ? ? ? 1", "status 0\noffset 5 0"},
      {"ovpgrid_unmark G 5 6,14,14,6,6 6,6,14,14,6 ? 1", "status 0"},
      {"ovpgrid_clear G ? 1", "status 0"},
      {"ovpgrid_clear_all ?", "status 0"},
      {"ovpgrid_delete G ? 1", "status 0"},
      {"ovpgrid_delete G ? 1", "status 1"},
      {"ovpgrid_delete_all ?", "status 0"},
  };
  testkit::TempDir dir("ovp-");
  std::string script, expected;
  for (const Row& r : rows) script += std::string(r.line) + "\n", expected += std::string(r.out) + "\n";
  testkit::spit(dir.file("s.txt"), script);
  const testkit::Outcome o = testkit::run_program({testkit::vokdev(), "ovp", dir.file("s.txt")}, dir);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, expected);
  testkit::spit(dir.file("bad.txt"), "ovpgrid_create G 0 0 20 20 1 ? 1\novpgrid_mark G 9 1,2 1,2 ? 1\n");
  const testkit::Outcome bad = testkit::run_program({testkit::vokdev(), "ovp", dir.file("bad.txt")}, dir);
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
  // A grid routine's name that is none of them is told apart from a line
  // whose arguments cannot be read.
  testkit::spit(dir.file("unknown.txt"), "ovpgrid_init\novpgrid_nosuch G\n");
  const testkit::Outcome unknown = testkit::run_program({testkit::vokdev(), "ovp", dir.file("unknown.txt")}, dir);
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("line 2: unknown routine ovpgrid_nosuch"), std::string::npos) << unknown.err;
}

// Fixed-width lines of random letters: each 4 * L bytes with its newline.
std::string fixed_lines(int count, int L, unsigned seed) {
  std::mt19937 rng(seed);
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 4 * L);
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 4 * L - 1; ++k) text += static_cast<char>('a' + rng() % (k < 3 ? 3 : 26));
    text += '\n';
  }
  return text;
}

using testkit::vokdev;

TEST(SrtTool, SortsAsSortDoesAndLeavesNoRunFiles) {
  testkit::TempDir dir("srt-");
  const std::string runs = dir.file("runs");
  std::filesystem::create_directory(runs);
  const std::vector<std::string> env = {"TMPDIR=" + runs};
  testkit::spit(dir.file("in.txt"), fixed_lines(200000, 4, 3));
  const testkit::Outcome sorted = testkit::run_shell("LC_ALL=C sort '" + dir.file("in.txt") + "'");
  ASSERT_EQ(sorted.code, 0);
  struct Case {
    std::string file;
    int M;
    std::string err;  // what the standard error starts with; empty: passes above 0
  };
  testkit::spit(dir.file("empty.txt"), "");
  testkit::spit(dir.file("exact.txt"), fixed_lines(1000, 2, 4));
  testkit::spit(dir.file("small.txt"), fixed_lines(3000, 2, 5));
  const Case cases[] = {
      {"in.txt", 1000, ""},
      {"small.txt", 5, ""},
      {"empty.txt", 1000, "records 0 passes 0\n"},
      {"exact.txt", 1000, "records 1000 passes 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " M " + std::to_string(c.M));
    const int L = c.file == "in.txt" || c.file == "empty.txt" ? 4 : 2;
    const testkit::Outcome o =
        testkit::run_program({vokdev(), "srt", std::to_string(L), std::to_string(c.M), dir.file(c.file)}, dir, env);
    ASSERT_EQ(o.code, 0) << o.err;
    const testkit::Outcome want =
        c.file == "in.txt" ? sorted : testkit::run_shell("LC_ALL=C sort '" + dir.file(c.file) + "'");
    EXPECT_TRUE(o.out == want.out) << "differs from sort(1)";
    if (c.err.empty()) {
      int records = 0, passes = 0;
      ASSERT_EQ(std::sscanf(o.err.c_str(), "records %d passes %d", &records, &passes), 2) << o.err;
      EXPECT_EQ(records, c.file == "in.txt" ? 200000 : 3000);
      EXPECT_GT(passes, 0);
    } else {
      EXPECT_EQ(o.err, c.err);
    }
    EXPECT_TRUE(std::filesystem::is_empty(runs)) << "run files left behind";
  }
  const testkit::Outcome small = testkit::run_program({vokdev(), "srt", "4", "4", dir.file("in.txt")}, dir, env);
  EXPECT_NE(small.code, 0);
  EXPECT_NE((small.out + small.err).find("INSUFFICIENT WORK SPACE [<5] (SRTFL2)"), std::string::npos);
  const testkit::Outcome partial = testkit::run_shell("printf 'abcdefg' | " + vokdev() + " srt 1 10 2>&1");
  EXPECT_EQ(partial.code, 1) << "an input that ends inside a record is reported";
  EXPECT_NE(partial.out.find("inside a record"), std::string::npos);
}

// Five million records of 32 bytes through 100,000 records of memory,
// beside sort(1) given the same memory. Set VOK_PERF=1 to run it.
TEST(SrtTool, KeepsPaceWithSortInTheSameMemory) {
  if (std::getenv("VOK_PERF") == nullptr) GTEST_SKIP() << "set VOK_PERF=1 to time the sort against sort(1)";
  testkit::TempDir dir("srt-perf-");
  const std::string runs = dir.file("runs");
  std::filesystem::create_directory(runs);
  {
    std::FILE* f = std::fopen(dir.file("in.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int part = 0; part < 50; ++part) {
      const std::string block = fixed_lines(100000, 8, static_cast<unsigned>(part));
      std::fwrite(block.data(), 1, block.size(), f);
    }
    std::fclose(f);
  }
  const auto seconds = [](const std::string& line) {
    const auto t0 = std::chrono::steady_clock::now();
    const testkit::Outcome o = testkit::run_shell(line);
    EXPECT_EQ(o.code, 0) << line;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  const std::string in = "'" + dir.file("in.txt") + "'";
  const double ours = seconds("TMPDIR='" + runs + "' " + vokdev() + " srt 8 100000 " + in + " > '" +
                              dir.file("ours.txt") + "' 2>/dev/null");
  const double theirs =
      seconds("LC_ALL=C sort -S 3200000b -T '" + runs + "' " + in + " > '" + dir.file("theirs.txt") + "'");
  std::printf("srt %.2f s, sort(1) %.2f s\n", ours, theirs);
  EXPECT_EQ(testkit::run_shell("cmp -s '" + dir.file("ours.txt") + "' '" + dir.file("theirs.txt") + "'").code, 0);
  EXPECT_LT(ours, 2 * theirs + 1.0);
}

TEST(MrkTool, PrintsTheClippedPieces) {
  testkit::TempDir dir("mrk-");
  // A square of 40 with a square hole of 10 in its middle.
  testkit::spit(dir.file("poly.txt"),
                "# outer ring, then a hole\n10 10 10 50 50 50 50 10\n25 25 35 25 35 35 25 35 25 25\n");
  testkit::spit(dir.file("prims.txt"),
                "line 0 20 60 20\n"               // across: one piece inside the outer ring
                "line 15 15 20 15\n"              // wholly inside: drawn whole
                "line 60 60 70 70\n"              // wholly outside: nothing
                "ring 40 40 40 60 60 60 60 40\n"  // the corner square 40..50
                "ring 20 20 20 40 40 40 40 20\n"  // around the hole: a ring of area 400 - 100
                "ring 70 70 70 80 80 80\n");      // outside: nothing
  const testkit::Outcome o =
      testkit::run_program({vokdev(), "mrk", "clip", dir.file("poly.txt"), dir.file("prims.txt")}, dir);
  ASSERT_EQ(o.code, 0) << o.err;
  std::istringstream out(o.out);
  std::string line;
  std::vector<std::string> heads;
  std::vector<std::vector<std::vector<double>>> pieces;
  while (std::getline(out, line)) {
    std::istringstream in(line);
    std::string word, kind;
    in >> word;
    if (word == "primitive") {
      heads.push_back(line);
      pieces.emplace_back();
    } else if (word == "piece" && !pieces.empty()) {
      in >> kind;
      std::vector<double> v;
      double a = 0;
      while (in >> a) v.push_back(a);
      pieces.back().push_back(v);
    }
  }
  ASSERT_EQ(heads.size(), 6u) << o.out;
  EXPECT_EQ(heads[0], "primitive 1 line status 0");
  EXPECT_EQ(heads[3], "primitive 4 ring status 0");
  // The line across runs inside from 10 to 50 (cut, maybe, where it meets
  // the join that leads to the hole, at x = 20).
  double across = 0;
  for (const auto& p : pieces[0]) {
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[3], 20);
    EXPECT_GE(std::min(p[0], p[2]), 10);
    EXPECT_LE(std::max(p[0], p[2]), 50);
    across += std::fabs(p[2] - p[0]);
  }
  EXPECT_DOUBLE_EQ(across, 40);
  EXPECT_EQ(pieces[1], (std::vector<std::vector<double>>{{15, 15, 20, 15}}));
  EXPECT_TRUE(pieces[2].empty());
  EXPECT_TRUE(pieces[5].empty());
  // Signed areas: a hole's piece runs the other way round.
  const auto area = [](const std::vector<double>& v) {
    double a = 0;
    const std::size_t n = v.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      a += v[2 * i] * v[2 * j + 1] - v[2 * j] * v[2 * i + 1];
    }
    return a / 2;
  };
  ASSERT_EQ(pieces[3].size(), 1u);
  EXPECT_NEAR(std::fabs(area(pieces[3][0])), 100, 1e-3);
  double hole_area = 0;
  for (const auto& p : pieces[4]) hole_area += area(p);
  EXPECT_NEAR(std::fabs(hole_area), 300, 1e-3) << o.out;

  // A marker bar across a comb of 60 teeth crosses it more than 99 times.
  std::ostringstream teeth;
  for (int k = 0; k < 60; ++k)
    teeth << 20 + k << " 20 " << 20 + k << " 60 " << 20.5 + k << " 60 " << 20.5 + k << " 20 ";
  teeth << "80 20 80 10 20 10\n";
  testkit::spit(dir.file("comb.txt"), teeth.str());
  testkit::spit(dir.file("bar.txt"), "ring 10 30 10 40 90 40 90 30\n");
  const testkit::Outcome bad =
      testkit::run_program({vokdev(), "mrk", "clip", dir.file("comb.txt"), dir.file("bar.txt")}, dir);
  ASSERT_EQ(bad.code, 0) << bad.err;
  EXPECT_EQ(bad.out.rfind("primitive 1 ring status -1\nmessage ", 0), 0u) << bad.out;
  EXPECT_EQ(bad.out.find("piece"), std::string::npos) << "nothing is drawn";
  const testkit::Outcome usage = testkit::run_program({vokdev(), "mrk", "clip", dir.file("absent")}, dir);
  EXPECT_EQ(usage.code, 1);
}

}  // namespace
