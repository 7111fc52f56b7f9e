#include <gmock/gmock.h>

#include <cmath>

#include "prj_test_util.hpp"
#include "vmbase/cliaids.hpp"

namespace {

using prjtest::PrjTest;

class PromptTest : public PrjTest {
 protected:
  void SetUp() override {
    PrjTest::SetUp();
    vok::LNTVOC(2);
  }
  // Reads the parameters of a code from the lines; returns the status.
  int read(int& sys, std::array<double, 15>& p, const std::string& lines, int zone = 0) {
    prjtest::feed(lines);
    int st = 0;
    prj::PRJPRM(sys, p, zone, 1, 0, st);
    return st;
  }
  std::vector<std::string> listed(int sys, std::array<double, 15> p) {
    std::vector<std::string> lines;
    auto old = vm::base::set_report_sink([&](std::string_view l) {
      lines.emplace_back(l);
      return 0;
    });
    int st = 0;
    prj::PRJPRM(sys, p, 0, 2, 0, st);
    vm::base::set_report_sink(old);
    EXPECT_EQ(st, 0);
    return lines;
  }
};

TEST(PackedAngles, ConversionsBothWays) {
  struct Case {
    double packed, radians;
  } cases[] = {
      {900000.0, 90 * 0.017453292519943},
      {-453000.0, -45.5 * 0.017453292519943},
      {3000.0, 0.5 * 0.017453292519943},
      {1.5, 1.5 / 3600 * 0.017453292519943},
  };
  for (const Case& c : cases) {
    double v = c.packed;
    prj::DMSRAD(v);
    EXPECT_NEAR(v, c.radians, 1e-15) << c.packed;
  }
  double v = 10 * 0.017453292519943295;
  prj::RADDMS(v);
  EXPECT_NEAR(v, 100000.0, 1e-6);
  // Seconds within a millionth of 60 round up, and the minute carries.
  v = (29.0 + 59.0 / 60.0 + 59.9999995 / 3600.0) / 57.29577951308;
  prj::RADDMS(v);
  EXPECT_NEAR(v, 300000.0, 1e-9);
  v = -(29.0 + 59.0 / 60.0 + 59.9999995 / 3600.0) / 57.29577951308;
  prj::RADDMS(v);
  EXPECT_LT(v, -295959.0);  // no rounding for a negative angle
  char text[32];
  prj::DMSTXT(4, -453015.25, text);
  EXPECT_EQ(vm::CFStr(text).str(), "-45 30 15.250");
  prj::DMSTXT(29, 0.5 * 0.017453292519943, text);
  EXPECT_EQ(vm::CFStr(text).str(), " 0 30 0.000");  // a blank in place of the sign
}

TEST_F(PromptTest, AnglesAsDegreesMinutesSecondsOrDecimal) {
  struct Case {
    const char* line;
    double packed;
  } cases[] = {{"-0 30 0", -3000.0},   {"12.5", 123000.0},       {"10 60 60", 106060.0},
               {"-96 0 0", -960000.0}, {"33,15,30.5", 331530.5}, {"", 777.0}};
  for (const Case& c : cases) {
    int sys = 5;
    std::array<double, 15> p{};
    p[4] = 777.0;
    EXPECT_EQ(read(sys, p, std::string(c.line) + "\n0 0 0\n0\n0\n"), 0) << c.line;
    EXPECT_NEAR(p[4], c.packed, 1e-6) << c.line;
  }
  const std::pair<const char*, const char*> errors[] = {{"ten 0 0", "Error parsing degrees"},
                                                        {"10 61 0", "Error parsing minutes of degree"},
                                                        {"10 x 0", "Error parsing minutes of degree"},
                                                        {"10 0 60.5", "Error parsing seconds of degree"},
                                                        {"10 0", "Error parsing seconds of degree"}};
  for (const auto& [line, message] : errors) {
    messages_.clear();
    int sys = 5;
    std::array<double, 15> p{};
    p[4] = 777.0;
    EXPECT_EQ(read(sys, p, std::string(line) + "\n"), -1) << line;
    EXPECT_EQ(p[4], 777.0);
    EXPECT_TRUE(messages_.contains(message)) << messages_.text();
  }
}

TEST_F(PromptTest, EmptyLinesKeepRadianValues) {
  int sys = 35;
  std::array<double, 15> p{};
  p[2] = 0.25;
  EXPECT_EQ(read(sys, p, "\n"), 0);
  EXPECT_NEAR(p[2], 0.25, 1e-9);
  double cm = 0;
  prj::PRJGCM(cm);
  EXPECT_NEAR(cm, 0.25, 1e-9);
}

TEST_F(PromptTest, PromptsShowLabelAndCurrentValue) {
  int sys = 9;
  std::array<double, 15> p{};
  p[4] = -1170000.0;
  ASSERT_EQ(read(sys, p, "0.9996\n\n"), -1);  // the input ends at the latitude
  EXPECT_EQ(p[2], 0.9996);
  EXPECT_EQ(prjtest::last_prompt(), std::string(49 - 18, ' ') + "latitude of origin [  0 0  0.000   ] ");
}

TEST_F(PromptTest, ChoicesAndFixedValues) {
  int sys = 32;
  std::array<double, 15> p{};
  EXPECT_EQ(read(sys, p, "1\n6370997\n-100 0 0\n40 0 0\n0\n0\n"), 0);
  EXPECT_EQ(sys, 10);  // the type picks the code
  sys = 10;
  p = {};
  EXPECT_EQ(read(sys, p, "2\n-100 0 0\n90 0 0\nEQUATORIAL\n0.9\n"), 0);
  EXPECT_EQ(sys, 32);
  EXPECT_EQ(p[4], 0.0);
  EXPECT_EQ(p[5], p[3]);
  EXPECT_EQ(p[6], 0.9);

  sys = 38;
  p = {};
  EXPECT_EQ(read(sys, p, "SOUTHPOLE\n"), 0);
  EXPECT_EQ(p[5], -810652.3);
  EXPECT_EQ(p[6], 2000000.0);

  sys = 43;
  p = {};
  std::array<double, 15> q = p;
  listed(sys, q);
  EXPECT_EQ(read(sys, p, ""), 0);
  EXPECT_EQ(p[2], 0.9996012449264526);
  EXPECT_EQ(p[7], -100000.0);
  double cm = 0;
  prj::PRJGCM(cm);
  EXPECT_NEAR(cm, -2 * 0.017453292519943, 1e-15);

  sys = 1;
  p = {};
  prjtest::feed("not read\n");
  int st = 0;
  prj::PRJPRM(sys, p, 11, 1, 0, st);  // a zone: nothing to ask
  EXPECT_EQ(st, 0);
  EXPECT_EQ(prjtest::script().size(), 1u);

  const std::tuple<int, const char*, const char*> errors[] = {
      {39, "7\n", "7 is an illegal vehicle ID."},
      {39, "4\n240\n", "Path 240 is out of range."},
      {47, "3\n", "Illegal option, must be 1 or 2"},
      {38, "EAST\n", "Illegal Pole."},
      {22, "3\n", "Illegal projection type."},
      {8, "3\n", "Illegal number of parallels"},
      {36, "3\n", "Illegal number of parallels."},
      {30, "4\n", "Bad projection type."},
      {54, "1\n0 0 0\n0 0 0\n0 0 0\n", "Invalid standard parallel(s)."},
      {55, "2\n30 0 0\n-30 0 0\n", "Invalid standard parallel(s)."},
      {53, "5\n", "Illegal projection type."},
  };
  for (const auto& [code, lines, message] : errors) {
    messages_.clear();
    sys = code;
    p = {};
    EXPECT_EQ(read(sys, p, lines), -1) << code;
    EXPECT_TRUE(messages_.contains(message)) << code << ": " << messages_.text();
  }
  for (int code : {21, 56, -3}) {
    sys = code;
    EXPECT_EQ(read(sys, p, ""), -1) << code;
  }
}

TEST_F(PromptTest, CoordinatesOfChamberlinOnlyForSideOne) {
  const std::string angles = "1 0 0\n2 0 0\n3 0 0\n4 0 0\n5 0 0\n6 0 0\n";
  int sys = 23;
  std::array<double, 15> p{};
  vm::PRJ_SET_CMD1(2);
  EXPECT_EQ(read(sys, p, angles), 0);
  vm::PRJ_SET_CMD1(1);
  EXPECT_EQ(read(sys, p, angles + "10\n11\n12\n13\n14\n15\n"), 0);
  EXPECT_EQ(p[14], 15.0);
}

TEST_F(PromptTest, ListingShowsEveryValue) {
  std::array<double, 15> p{};
  p[2] = 330000.0;
  p[4] = -960000.0;
  p[6] = 1500.0;
  const auto lines = listed(4, p);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], std::string(54 - 21, ' ') + "1st standard parallel  33 0  0.000");
  EXPECT_EQ(lines[4], std::string(54 - 22, ' ') + "false easting (meters) 1500.00000");
  // A choice is listed from the slots; one that fits no choice is an error.
  p = {};
  p[14] = 1.0;
  const auto conic = listed(55, p);
  EXPECT_THAT(conic[0], ::testing::HasSubstr("Number of standard parallels < 1 | 2 > 2"));
  std::array<double, 15> bad{};
  bad[14] = 0.5;
  int sys = 36, st = 0;
  prj::PRJPRM(sys, bad, 0, 2, 0, st);
  EXPECT_EQ(st, -1);
  prj::PRJPRM(sys, bad, 0, 3, 0, st);  // no unit to write to
  EXPECT_EQ(st, -1);
  prj::PRJPRM(sys, bad, 0, 4, 0, st);
  EXPECT_EQ(st, -1);
}

}  // namespace

// A program with its own build of the parser and dispatcher: parameter 3
// cleared to 0.0, and the rest of the input dropped after the parameters in
// every mode (only when prompting in the standard build).
TEST_F(PromptTest, TheBuildOptionsOfTheParserAndDispatcher) {
  struct Case {
    prj::ParserBuild build;
    int sys;
    int mode;  // 2 show
    bool dropped;
    double parameter3;
  } cases[] = {
      {{}, 4, 2, false, 1.0},
      {{0.0, true}, 4, 2, true, 0.0},
      {{0.0, true}, 1, 2, false, 0.0},  // geographic keeps the input
      {{0.0, true}, 45, 2, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sys);
    prj::parser_build() = c.build;
    prj::ProjectionDefinition d;
    vok::LNTVOC(2);
    ASSERT_EQ(parse("PROJECTION GEOGRAPHIC\nUNITS DD\nPARAMETERS\n", d), 0) << messages_.text();
    EXPECT_EQ(d.Pparm[2], c.parameter3);
    prjtest::feed("REST OF LINE\n");
    int kind = 0, st = 0;
    vok::PRSPEK(0, kind, st);
    ASSERT_NE(kind, vok::tok::kEndOfLine);
    std::array<double, 15> p{};
    listed(c.sys, p);
    vok::PRSPEK(1, kind, st);
    EXPECT_EQ(kind == vok::tok::kEndOfLine, c.dropped);
  }
  prj::parser_build() = {};
}
