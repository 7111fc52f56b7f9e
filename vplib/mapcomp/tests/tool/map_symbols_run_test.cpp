// "vokdev map run" with symbols filled by SYMDEF: the calls that lines and
// markers make, printed as CALL lines, and a query code out of range.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using ::testing::HasSubstr;

const std::string kVokdev = testkit::vokdev();

class MapSymbolsRun : public ::testing::Test {
 protected:
  // The CALL lines of the script's run.
  std::vector<std::string> calls(const std::string& script, testkit::Outcome* outcome = nullptr) {
    testkit::spit(dir / "script.txt", script);
    const testkit::Outcome o = testkit::run_program(
        {kVokdev, "map", "run", "--device", "test,cm=2.54,width=1000,height=750", dir / "script.txt"}, dir);
    if (outcome != nullptr) *outcome = o;
    std::vector<std::string> out;
    std::istringstream in(o.out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("CALL ", 0) == 0) out.push_back(l.substr(5));
    return out;
  }
  testkit::TempDir dir;
};

TEST_F(MapSymbolsRun, LineRowsReachTheKernelOrTheirGenerator) {
  struct Case {
    const char* row;
    int count;
    std::vector<std::string> want;  // the calls between the group brackets
  };
  const Case cases[] = {
      {"type=8 offset=0 interval=0", 3, {"DASHPT 0", "LINE2 3 1 1 3 2"}},
      {"type=8 offset=0.01", 3, {"CLNDRW 8 3 1 1", "HRDLIN 0.01 0 0 0 -1 n=3"}},
      {"type=4 interval=2.0 width=0.1", 3, {"CLNDRW 4 3 1 1", "HZDLIN 3 0.1 0 1 0 0 0 0 -1 n=3"}},
      {"type=12", 3, {"CLNDRW 12 3 1 1"}},
      {"type=8", -3, {"DASHPT 0", "LINE2 3 3 2 1 1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want{"GRPBEG"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    want.push_back("GRPEND");
    const std::string script =
        std::string("SYMDEF LINE 7 ") + c.row + "\nCLNSYM 7\nCLINE " + std::to_string(c.count) + " [1 1 2 1 3 2]\n";
    EXPECT_EQ(calls(script), want) << c.row << " " << c.count;
  }
}

TEST_F(MapSymbolsRun, MarkersOpenTheGroupTheyClose) {
  const std::vector<std::string> got = calls(
      "SYMDEF MARKER 5 size-pair=0.1,0.2 font-number=0 character=3 colour=2\n"
      "SYMDEF MARKER 5 size-pair=0.3,0.1 font-number=0 character=4 angle=30\n"
      "CMKSYM 5\nCMKSCL 1\nCMARK 2 2 0\nCMARK 2 2 9\n");
  const std::vector<std::string> want{"OVPMRK 0.3 0.2 30",         "GRPBEG",         "MARKER 2 2 3 0.1 0.2 0 0",
                                      "MARKER 2 2 4 0.3 0.1 30 0", "LDRPNT 2 2 2 2", "GRPEND",
                                      "OVPMRK 0.3 0.2 30",         "GRPBEG",         "MARKER 2 2 9 0.1 0.2 0 0",
                                      "MARKER 2 2 9 0.3 0.1 30 0", "LDRPNT 2 2 2 2", "GRPEND"};
  EXPECT_EQ(got, want);
}

TEST_F(MapSymbolsRun, PatternsTilesAndSymbolWindows) {
  testkit::Outcome o;
  const std::vector<std::string> got = calls(
      "CSHINI\nMAPLMT 0 0 10 7.5\nMAPEXT 0 0 10 7.5\nCUNITS 2\n"
      "SYMDEF SHADE 40 type=4 size-pair=0.1,0.1 gap-pair=0.4,0.4\nCSHSYM 40\n"
      "CPOLY 5 [1 2 2 1 1] [1 1 2 2 1]\n"
      "CSHTLD \"nowhere.bmp\"\nQOVPST\nVALOVF 7\n"
      "SYMDEF MARKER 3 size-pair=0.2,0.1\nSYWOPN 2 \"0,3\" 1 2 7001\nSYWDRW 7001\nSYWPCK 7001 1 0.2\n"
      "SYWKUR 7001\nSYWEXI 2 4\n",
      &o);
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  // The dot inside the square, the ones on its outline clipped.
  EXPECT_THAT(got, ::testing::Contains("STAMP 1.500000 1.500000"));
  EXPECT_THAT(got, ::testing::Contains("CLIPPED 1.000000 1.000000"));
  EXPECT_THAT(got, ::testing::Contains("TILE NOTFOUND.BMP 1"));
  EXPECT_THAT(o.out, HasSubstr("CSHTLD 1\n"));
  EXPECT_THAT(o.out, HasSubstr("QOVPST 0\n"));
  EXPECT_THAT(o.out, HasSubstr("VALOVF 0\n"));
  EXPECT_THAT(got, ::testing::Contains("SYWDRW 7001"));
  EXPECT_THAT(got, ::testing::Contains("SETSYMBOLBOX 1 7001"));
  EXPECT_THAT(o.out, HasSubstr("SYWPCK 3\n"));
  EXPECT_THAT(o.out, HasSubstr("SYWKUR 3\n"));
  EXPECT_THAT(o.out, HasSubstr("SYWEXI 0\n"));
}

TEST_F(MapSymbolsRun, BadWordsAndCodesAreReported) {
  testkit::Outcome o;
  calls("VALCTX 31\n", &o);
  EXPECT_NE(o.code, 0);
  EXPECT_THAT(o.out + o.err, HasSubstr("BAD ITYPE "));
  calls("SYMDEF LINE 2 thickness=1\n", &o);
  EXPECT_NE(o.code, 0);
  EXPECT_THAT(o.out + o.err, HasSubstr("unknown field: thickness"));
}

// Text written by map composition is plotted by the full text-symbol
// plotting the program installs: a backslash breaks the line, two of them are
// one written backslash.
TEST_F(MapSymbolsRun, OverflowTextAtTheFeatureIsPlottedInFull) {
  struct Case {
    const char* text;
    std::vector<std::string> written;  // the DEV O 1 lines: the codes drawn
  };
  const Case cases[] = {
      {"Over\\Two", {"DEV O 1 4 79 118 101 114", "DEV O 1 3 84 119 111"}},
      {"Over\\\\Two", {"DEV O 1 8 79 118 101 114 92 84 119 111"}},
      {"One", {"DEV O 1 3 79 110 101"}},
  };
  for (const Case& c : cases) {
    testkit::Outcome o;
    const std::vector<std::string> got =
        calls(std::string("MAPLMT 0 0 10 7.5\nMAPEXT 0 0 10 7.5\nCUNITS 2\n"
                          "SYMDEF TEXT 4 size-pair=0.2,0.2 colour=2\nCTXSYM 4\nOVFTXT 1 2 2 \"") +
                  c.text + "\"\n",
              &o);
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    std::vector<std::string> written;
    std::istringstream in(o.out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("DEV O 1 ", 0) == 0) written.push_back(l);
    EXPECT_EQ(written, c.written) << c.text;
    EXPECT_THAT(got,
                ::testing::Contains(std::string("CTEXT ") + std::to_string(std::string(c.text).size()) + " " + c.text))
        << c.text;
  }
}

}  // namespace

namespace {

// The script's CTXPLT is the text plotting of the symbol library: it sets
// up the map transformation again before the text is written, where the
// map composition's own least form writes the text alone.
TEST_F(MapSymbolsRun, TextPlottingIsTheSymbolLibrarysRoutine) {
  testkit::spit(dir / "script.txt", "CTXSYM 1\nCMOVE 2 2\nCTXPLT \"AB\"\n");
  const testkit::Outcome o = testkit::run_program(
      {kVokdev, "map", "run", "--device", "test,cm=2.54,width=1000,height=750", dir / "script.txt"}, dir);
  const std::size_t moved = o.out.find("CMOVE\n");
  ASSERT_NE(moved, std::string::npos) << o.out;
  const std::size_t text = o.out.find("DEV O 1 2 65 66", moved);
  ASSERT_NE(text, std::string::npos) << o.out;
  EXPECT_NE(o.out.substr(moved, text - moved).find("DEV G 54 4 0 1000 0 750"), std::string::npos) << o.out;
  EXPECT_THAT(o.out, HasSubstr("CTXPLT 0"));
}

}  // namespace

namespace {

// The symbol drawers by their names: the device moves and draws each one
// makes, and the drawers that draw nothing (a hatch style outside 1..6, a
// marker number of 0, fewer than two points).
TEST_F(MapSymbolsRun, SymbolDrawersByTheirNames) {
  const auto strokes = [&](const std::string& line) {
    testkit::Outcome o;
    calls(line + "\n", &o);
    EXPECT_EQ(o.code, 0) << line << o.err;
    int n = 0;
    std::istringstream in(o.out);
    for (std::string l; std::getline(in, l);) n += l.rfind("DEV G 1 ", 0) == 0 || l.rfind("DEV G 2 ", 0) == 0;
    return n;
  };
  const int none = strokes("CLNWED 0");
  struct Case {
    const char* line;
    bool draws;
  } cases[] = {
      {"DBLLIN [0.3 0.1 0 0.2 1 0 0 10] \"4222\" 0.01 [0.5 3.5 2 3.8 4.5 3.5]", true},
      {"HZDLIN [2 0.3 0 0.15 0 0 0 0 10] \"\" 0.01 [0.5 3 4.5 3]", true},
      {"HZDLIN [7 0.3 0 0.15 0 0 0 0 10] \"\" 0.01 [0.5 3 4.5 3]", false},
      {"DOTLIN [0.15 0 0 0.3 0 0 10] \"1\" 0.01 [0.5 0.5 4.5 0.5]", true},
      {"MRKLIN [0 0.1 0 0.5 0.1 0 0 0 0 10] \"\" 0.01 [1 1 3 1]", false},
      {"HRDLIN [0 0 0 0 -1] \"\" 0.01 [1 1 3 1] 3", true},
      {"HRDLIN [0 0 0 0 -1] \"\" 0.01 [1 1] 3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(strokes(c.line) > none, c.draws) << c.line;
  testkit::Outcome bare;
  calls("DBLLIN\n", &bare);
  EXPECT_EQ(bare.code, 1);
  EXPECT_THAT(bare.err, HasSubstr("too few arguments"));
}

}  // namespace
