// "vokdev map run" as a program: scripts against the test device, the
// capture file it writes, and points projected through a projection pair
// beside PROJ's cs2cs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kVokdev = testkit::vokdev();
const std::string kPage = "test,cm=2.54,width=1000,height=750";
const std::string kDisplay = kPage + ",number=9999";

// The script's own lines (the device's are left out).
std::vector<std::string> calls(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("DEV ", 0) != 0) lines.push_back(l);
  return lines;
}

// The numbers printed after a call's name.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ')));
  for (std::string w; in >> w;) {
    while (!w.empty() && (w.front() == '[')) w.erase(0, 1);
    while (!w.empty() && (w.back() == ']')) w.pop_back();
    if (!w.empty()) v.push_back(std::stod(w));
  }
  return v;
}

class MapRun : public ::testing::Test {
 protected:
  testkit::Outcome run(const std::string& script, std::vector<std::string> options) {
    testkit::spit(dir / "script.txt", script);
    std::vector<std::string> argv{kVokdev, "map", "run"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir / "script.txt");
    return testkit::run_program(argv, dir);
  }
  // The opcodes of the capture file's records, in order.
  std::vector<int> opcodes(const std::string& file) {
    const testkit::Outcome d = testkit::run_program({kVokdev, "capture", "dump", file}, dir);
    EXPECT_EQ(d.code, 0) << d.err;
    std::vector<int> ops;
    std::istringstream in(d.out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("op ", 0) == 0) ops.push_back(std::stoi(l.substr(3)));
    return ops;
  }
  testkit::TempDir dir{"vokdev-map-"};
};

// The records between the first two records of opcode 114 (DASHPT).
std::vector<int> between_markers(const std::vector<int>& ops) {
  std::vector<int> out;
  int seen = 0;
  for (int op : ops) {
    if (op == 114) {
      if (++seen == 2) break;
    } else if (seen == 1) {
      out.push_back(op);
    }
  }
  return out;
}

TEST_F(MapRun, ForwardMatrixAndWidenedExtents) {
  const testkit::Outcome r =
      run("MAPEXT 0 0 20 30\nMAPSCL 0.5\nMAPPOS 0 10 20 0 1 1\n"
          "TRNPGE 0 0 2\nTRNPGE 1 0 2\nTRNPGE 0 1 2\nTRNMAP 0 0 1\nTRNMAP 1 0 1\nTRNMAP 0 1 1\n"
          "PGEEXT 10 0 10 7.5\nVALPGE 1\nVALPGE 13\nPGEEXT 100 0 100 7.5\nVALPGE 1\nVALPGE 13\n"
          "PGEEXT 0 0 0 0\nMAPSCL 0\nMAPLMT 0 0 5 5\nMAPEXT -100 0 -100 1\nVALMAP 1\nVALMAP 37\n",
          {"--device", kDisplay});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto out = calls(r.out);
  std::map<std::string, std::vector<std::vector<double>>> seen;
  for (const std::string& l : out) seen[l.substr(0, l.find(' '))].push_back(numbers(l));
  // Column order (a, d, b, e, c, f) = (2, 0, 0, 2, -19, -39): the origin
  // gives c, f; a unit step in x gives a, d; in y b, e.
  ASSERT_EQ(seen["TRNPGE"].size(), 3u);
  EXPECT_EQ(seen["TRNPGE"][0], (std::vector<double>{-19, -39}));
  EXPECT_EQ(seen["TRNPGE"][1], (std::vector<double>{-17, -39}));
  EXPECT_EQ(seen["TRNPGE"][2], (std::vector<double>{-19, -37}));
  EXPECT_EQ(seen["TRNMAP"][0], (std::vector<double>{9.5, 19.5}));
  EXPECT_EQ(seen["TRNMAP"][1], (std::vector<double>{10, 19.5}));
  EXPECT_EQ(seen["TRNMAP"][2], (std::vector<double>{9.5, 20}));
  // 9..11 on a 10-inch device: scale 1 by the height, origin -9; 95..105: -95.
  ASSERT_EQ(seen["VALPGE"].size(), 4u);
  EXPECT_EQ(seen["VALPGE"][0][0], 1);
  EXPECT_EQ(seen["VALPGE"][1][0], -9);
  EXPECT_EQ(seen["VALPGE"][2][0], 1);
  EXPECT_EQ(seen["VALPGE"][3][0], -95);
  // -105..-95 (not -101..-99) into 5 inches.
  ASSERT_EQ(seen["VALMAP"].size(), 2u);
  EXPECT_DOUBLE_EQ(seen["VALMAP"][0][0], 0.5);
  EXPECT_EQ(seen["VALMAP"][1][0], -105);
}

TEST_F(MapRun, StartUpStateAndLimitsCutToThePage) {
  const testkit::Outcome r =
      run("VALCAN 4\nVALCAN 5\nVALCAN 6\nVALCAN 7\nVALMAP 37\nVALMAP 39\n"
          "PGESIZ 8 10\nMAPEXT 0 0 100 100\nMAPLMT 0 0 10 5\nVALMAP 17\nVALMAP 18\nVALMAP 19\nVALMAP 20\n",
          {"--device", kDisplay});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto out = calls(r.out);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 6),
            (std::vector<std::string>{"VALCAN 1", "VALCAN 9999", "VALCAN 1", "VALCAN 2", "VALMAP 9.99e+35",
                                      "VALMAP -9.99e+35"}));
  EXPECT_THAT(r.out, HasSubstr("WARNING map limits exceeds pagesize, setting map limits to pagesize"));
  std::vector<std::string> limits;
  for (const std::string& l : out)
    if (l.rfind("VALMAP", 0) == 0) limits.push_back(l);
  EXPECT_EQ(std::vector<std::string>(limits.end() - 4, limits.end()),
            (std::vector<std::string>{"VALMAP 0", "VALMAP 0", "VALMAP 8", "VALMAP 5"}));
}

// The capture file's header holds the extent of what was drawn, within the
// page; a page whose size is not set up yet is the device's surface, so a
// drawing on it keeps its extent (it was once written as 0 0 0 0), as the
// kernel's own run of the same calls writes it.
TEST_F(MapRun, TheCaptureHeaderHoldsTheDrawingsExtent) {
  struct Case {
    std::string script, extent;
  } cases[] = {
      {"MOVE 1 1\nDRAW 3 2\nDRAW 2 4\n", "extent 1 1 3 4"},
      {"MOVE 0.5 6\nDRAW 12 0.25\n", "extent 0.5 0.25 10 6"},  // held within the 10 by 7.5 inches
      {"PGESIZ 5 5\nMOVE 1 1\nDRAW 6 2\n", "extent 1 1 5 2"},  // within a page of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The kernel's run knows no page routines.
    const bool page = c.script.rfind("PGESIZ", 0) == 0;
    std::string header[2];
    int k = 0;
    for (const char* command : {"map", "gk"}) {
      if (page && command == std::string("gk")) break;
      const std::string file = dir / (std::string(command) + "-pic");
      testkit::spit(dir / "script.txt", c.script);
      const testkit::Outcome r = testkit::run_program(
          {kVokdev, command, "run", "--device", kPage, "--capture", file, dir / "script.txt"}, dir);
      ASSERT_EQ(r.code, 0) << command << ": " << r.err;
      const testkit::Outcome d = testkit::run_program({kVokdev, "capture", "dump", file + ".GRA"}, dir);
      ASSERT_EQ(d.code, 0) << d.err;
      std::istringstream in(d.out);
      for (std::string l; std::getline(in, l);)
        if (l.rfind("extent ", 0) == 0) header[k] = l;
      ++k;
    }
    EXPECT_EQ(header[0], c.extent) << "map run";
    if (!page) {
      EXPECT_EQ(header[1], c.extent) << "gk run";
    }
  }
}

TEST_F(MapRun, OnlyTheRecordedWindowsSetUpIsCaptured) {
  const std::string file = dir / "pic";
  const testkit::Outcome r =
      run("DASHPT 1\nMAPEXT 0 0 100 100\nDASHPT 2\n"
          "CANCIN 555 1\nCANKUR 1\nTRNKUR 2\nDASHPT 3\nMAPEXT 0 0 50 50\nDASHPT 4\n"
          // A capture file that holds no drawing is not kept.
          "MOVE 0.1 0.1\nDRAW 0.2 0.2\n",
          {"--device", kDisplay, "--capture", file});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<int> ops = opcodes(file + ".GRA");
  const std::vector<int> first = between_markers(ops);
  EXPECT_THAT(first, ::testing::Contains(940));
  EXPECT_THAT(first, ::testing::Contains(52));
  EXPECT_THAT(first, Not(::testing::Contains(73)));
  std::vector<int> rest;
  int markers = 0;
  for (int op : ops) {
    if (op == 114) ++markers;
    else if (markers == 3) rest.push_back(op);
  }
  EXPECT_THAT(rest, Not(::testing::Contains(940)));
  EXPECT_THAT(rest, Not(::testing::Contains(52)));
  EXPECT_THAT(rest, Not(::testing::Contains(73)));
}

TEST_F(MapRun, CanvasLimitsAndZoomingBack) {
  std::string script = "CANCRE \"v\" 0 [-99999 0] [0 0] 11 \"REDRAW\"\n";
  for (int i = 2; i <= 21; ++i) script += "CANCRE \"v\" 0 [-99999 0] [0 0] 1 \"REDRAW\"\n";
  script += "MAPEXT 0 0 100 75\nCANRBX\nCANZM2 0 4 0 0 0 0\nCANRBX\nCANZM2 0 5 0 0 0 0\nCANRBX\n";
  const testkit::Outcome r = run(script, {"--device", kDisplay});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto out = calls(r.out);
  EXPECT_THAT(r.out, HasSubstr("CLASS must be between 1 & 10"));
  EXPECT_THAT(out, ::testing::Contains("CANCRE 0 -2"));
  EXPECT_THAT(r.out, HasSubstr("Maximum number of windows opened"));
  std::vector<std::string> boxes;
  for (const std::string& l : out)
    if (l.rfind("CANRBX", 0) == 0) boxes.push_back(l);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "CANRBX [25 18.75 75 56.25]");
  EXPECT_EQ(boxes[2], boxes[0]);
}

TEST_F(MapRun, BadQueryCodesEndTheRunWithTheirMessages) {
  for (const auto& [line, message] :
       {std::pair<std::string, std::string>{"VALMAP 43", "BAD KINFO (VALMAP)"}, {"VALHC 7", "Bad option code"}}) {
    const testkit::Outcome r = run(line + "\nVALMAP 1\n", {"--device", kDisplay});
    EXPECT_GT(r.code, 0) << line;  // ended, not killed by a signal
    EXPECT_THAT(r.out + r.err, HasSubstr(message)) << line;
    EXPECT_THAT(r.out, Not(HasSubstr("VALMAP 1"))) << line;
  }
}

// ANNPLT and SANPLT by name hand the record on with its length in words
// (136 + 4 x points): the plot takes it and goes on to its text symbol,
// which this run has none of.
TEST_F(MapRun, AnnotationPlottingTakesTheRecordWhole) {
  for (const std::string line :
       {"ANNPLT 1 0 1 10 \"AB\" [0 0 100 0] 0 [1 0 0 0 0 0]", "SANPLT 1 0 1 10 \"AB\" [0 0 100 0] 0 0 [1 0 0 0 0 0]"}) {
    const testkit::Outcome r = run(line + "\n", {"--device", kDisplay});
    EXPECT_EQ(r.code, 0) << line << r.err;
    EXPECT_THAT(r.out + r.err, Not(HasSubstr("shorter than its points"))) << line;
    EXPECT_THAT(r.out + r.err, HasSubstr("Cannot make a copy of symbol 1")) << line;
  }
}

TEST_F(MapRun, ProjectedPointsLandWherePROJPutsThem) {
  const testkit::Outcome probe = testkit::run_shell("command -v cs2cs");
  if (probe.code != 0) GTEST_SKIP() << "cs2cs (PROJ) is not installed";
  const std::string from = dir / "geo27.prj", to = dir / "utm11.prj";
  testkit::spit(from, "PROJECTION GEOGRAPHIC\nUNITS DD\nDATUM NAD27\nPARAMETERS\n");
  testkit::spit(to, "PROJECTION UTM\nZONE 11\nUNITS METERS\nDATUM NAD27\nPARAMETERS\n");
  std::mt19937 random(58);
  std::uniform_real_distribution<double> lon(-118.5, -115.5), lat(32.8, 35.2);
  std::vector<std::array<double, 2>> points;
  std::string script =
      "MAPLMT 0.5 0.5 9.5 7\nMAPEXT 350000 3600000 650000 3950000\nCUNITS 2\n"
      "VALMAP 1\nVALMAP 14\nVALMAP 15\nVALMAP 7\nVALMAP 8\n";
  std::string input;
  char buf[128];
  for (int i = 0; i < 40; ++i) {
    points.push_back({lon(random), lat(random)});
    std::snprintf(buf, sizeof buf, "%.9f %.9f", points.back()[0], points.back()[1]);
    script += std::string("CMOVE ") + buf + "\nWHERE\nCWHERE\n";
    input += std::string(buf) + "\n";
  }
  testkit::spit(dir / "points.txt", input);
  // The same ellipsoid on both sides: no datum shift, as in the pair.
  const testkit::Outcome oracle = testkit::run_shell(
      "cs2cs -f %.6f +proj=longlat +ellps=clrk66 +to +proj=utm +zone=11 +ellps=clrk66 < " + (dir / "points.txt"));
  ASSERT_EQ(oracle.code, 0) << oracle.err;
  std::vector<std::array<double, 2>> utm;
  std::istringstream oin(oracle.out);
  for (std::string l; std::getline(oin, l);) {
    std::istringstream w(l);
    std::array<double, 2> p{};
    if (w >> p[0] >> p[1]) utm.push_back(p);
  }
  ASSERT_EQ(utm.size(), points.size());

  const testkit::Outcome r = run(script, {"--device", kPage + ",number=9999", "--prj", from, to});
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  std::vector<std::vector<double>> valmap, where, cwhere;
  for (const std::string& l : calls(r.out)) {
    if (l.rfind("VALMAP ", 0) == 0) valmap.push_back(numbers(l));
    else if (l.rfind("WHERE ", 0) == 0) where.push_back(numbers(l));
    else if (l.rfind("CWHERE ", 0) == 0) cwhere.push_back(numbers(l));
  }
  ASSERT_EQ(valmap.size(), 5u);
  ASSERT_EQ(where.size(), points.size());
  ASSERT_EQ(cwhere.size(), points.size());
  const double s = valmap[0][0], ax = valmap[1][0], ay = valmap[2][0], px = valmap[3][0], py = valmap[4][0];
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(where[i][0], s * (utm[i][0] - ax) + px, 1e-4) << i;
    EXPECT_NEAR(where[i][1], s * (utm[i][1] - ay) + py, 1e-4) << i;
    EXPECT_NEAR(cwhere[i][0], points[i][0], 1e-5) << i;
    EXPECT_NEAR(cwhere[i][1], points[i][1], 1e-5) << i;
  }
}

}  // namespace
