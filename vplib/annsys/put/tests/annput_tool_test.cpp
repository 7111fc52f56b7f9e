// Captured text written as annotation and annotation outlines, through
// "vokdev ann capture" and "vokdev ann compile", read back with vmdump.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kSetup = "width=0.2 height=0.2";

struct Cov {
  testkit::TempDir dir;
  std::string cov;
  explicit Cov(const std::string& lines = "") {
    testkit::spit(dir.file("d.txt"), "workspace w\ncoverage w/c precision=double\n  tic 1 0 0\n" + lines);
    const auto o = testkit::run_program({testkit::built("vmfix"), "build", dir.file("d.txt"), dir.path()}, dir);
    EXPECT_EQ(o.code, 0) << o.err;
    cov = dir.file("w/c");
  }
  testkit::Outcome vokdev(std::vector<std::string> args) {
    args.insert(args.begin(), testkit::vokdev());
    return testkit::run_program(args, dir);
  }
  std::vector<std::string> anno_lines() {
    const auto o = testkit::run_program({testkit::built("vmdump"), dir.path()}, dir);
    std::vector<std::string> v;
    std::istringstream in(o.out);
    for (std::string l; std::getline(in, l);)
      if (l.find("  anno ") == 0) v.push_back(l);
    return v;
  }
};

std::vector<double> numbers_after(const std::string& line, const std::string& mark) {
  std::vector<double> v;
  std::string rest = line.substr(line.find(mark) + mark.size());
  for (char& c : rest)
    if (c == ',') c = ' ';
  std::istringstream in(rest);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

TEST(AnnotationCapture, WritesOneRecordPerTextWithItsPoints) {
  Cov c;
  for (const auto& args : std::vector<std::vector<std::string>>{{"3", "7", "Main Street", "1", "2"},
                                                                {"4", "2", "Along", "1", "2", "3", "4", "5", "6"},
                                                                {"1", "1", "Two", "0", "0", "2", "0"}}) {
    std::vector<std::string> a{"ann", "capture", c.cov, "-", args[0], args[1], kSetup, args[2]};
    a.insert(a.end(), args.begin() + 3, args.end());
    const auto o = c.vokdev(a);
    ASSERT_EQ(o.code, 0) << o.err;
  }
  const auto lines = c.anno_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("level=3 symbol=7"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"Main Street\""), std::string::npos);
  EXPECT_NE(lines[0].find("ppw=1 "), std::string::npos);
  EXPECT_EQ(lines[0].find("skip="), std::string::npos);
  // One position: the point, the baseline's start and its end for the
  // text's width (11 characters of 0.2).
  const auto p0 = numbers_after(lines[0], " : ");
  ASSERT_EQ(p0.size(), 6u);
  EXPECT_EQ(p0[0], 1);
  EXPECT_EQ(p0[1], 2);
  EXPECT_NEAR(p0[2], 1, 1e-6);
  EXPECT_NEAR(p0[3], 2, 1e-6);
  EXPECT_NEAR(p0[4] - p0[2], 11 * 0.2, 1e-5);
  EXPECT_NEAR(p0[5], 2, 1e-6);
  // n points give n + 1, the first twice.
  EXPECT_NE(lines[1].find("level=4 symbol=2"), std::string::npos);
  EXPECT_EQ(numbers_after(lines[1], " : "), (std::vector<double>{1, 2, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(numbers_after(lines[2], " : "), (std::vector<double>{0, 0, 0, 0, 2, 0}));
  EXPECT_NE(lines[1].find("height=0.2"), std::string::npos);
}

TEST(AnnotationCapture, LevelZeroAndBlankTextWriteNothing) {
  Cov c;
  EXPECT_EQ(c.vokdev({"ann", "capture", c.cov, "-", "0", "1", kSetup, "Text", "1", "1"}).code, 0);
  EXPECT_EQ(c.vokdev({"ann", "capture", c.cov, "-", "2", "1", kSetup, "   ", "1", "1"}).code, 0);
  EXPECT_TRUE(c.anno_lines().empty());
  EXPECT_EQ(c.vokdev({"ann", "capture", c.cov, "-", "2", "1", kSetup, "Text"}).code, 2);
}

TEST(AnnotationCompile, BoxAndPointsOfRecords) {
  Cov c(
      "  anno - level=2 height=0.2 offx=0.1 offy=0.3 ppw=1 \"Hello\" : 0 0, 2 3\n"
      "  anno - level=1 height=0.2 ppw=1 \"Elm Street\" : 0 0, 1 1, 6 1, 11 1\n");
  const auto o = c.vokdev({"ann", "compile", c.cov, "-", "1", "--margin", "0.05"});
  ASSERT_EQ(o.code, 0) << o.err;
  std::istringstream in(o.out);
  std::string word;
  int count = 0;
  double b[4];
  in >> word >> count >> word >> b[0] >> b[1] >> b[2] >> b[3];
  ASSERT_EQ(count, 5);
  double x = 0, y = 0;
  in >> x >> y;
  EXPECT_NEAR(x, 2 + 0.3 - 0.05, 1e-6);  // the anchor plus its offsets, less the margin
  EXPECT_NEAR(y, 3 + 0.1 - 0.05, 1e-6);
  EXPECT_NEAR(b[2], x + 5 * 0.2 + 0.1, 1e-5);
  for (int i = 1; i < count; ++i) {
    in >> x >> y;
    EXPECT_TRUE(x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3]);
  }
  const auto two = c.vokdev({"ann", "compile", c.cov, "-", "2", "--piece", "2"});
  EXPECT_EQ(two.out.rfind("count 0 box 0 0 0 0", 0), 0u) << two.out;
  EXPECT_NE(c.vokdev({"ann", "compile", c.cov, "-", "3"}).code, 0);
}

TEST(AnnotationCompile, DamagedRecordsGiveAMessage) {
  // The counts of the first record (points, pieces, characters, leader
  // points) lie at bytes 80, 84, 88 and 92 of the file, big-endian.
  for (const int at : {80, 84, 88, 92}) {
    Cov c("  anno - level=2 height=0.2 ppw=1 \"Hello\" : 0 0, 2 3\n");
    std::string bytes = testkit::slurp(c.cov + "/txt.adf");
    ASSERT_GT(bytes.size(), 100u);
    bytes.replace(static_cast<std::size_t>(at), 4, std::string("\x00\x00\x02\x58", 4));
    testkit::spit(c.cov + "/txt.adf", bytes);
    const auto o = c.vokdev({"ann", "compile", c.cov, "-", "1"});
    EXPECT_EQ(o.code, 1) << at;
    EXPECT_NE(o.err.find("cannot be read"), std::string::npos) << o.err;
  }
}

}  // namespace
