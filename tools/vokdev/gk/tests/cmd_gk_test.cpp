#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

using testkit::lines_of;

// The lines from the first that equals FROM on.
std::vector<std::string> from(const std::vector<std::string>& all, const std::string& first) {
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == first) return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
  return {};
}

class GkRun : public ::testing::Test {
 protected:
  testkit::Outcome run(const std::string& script, const std::vector<std::string>& options) {
    testkit::spit(dir / "script.txt", script);
    std::vector<std::string> argv{kVokdev, "gk", "run"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir / "script.txt");
    return testkit::run_program(argv, dir);
  }
  testkit::TempDir dir{"vokdev-gk-"};
};

}  // namespace

TEST_F(GkRun, CaptureHoldsTheRecordsAndReadsBack) {
  const testkit::Outcome r =
      run("# world units are inches\n"
          "MOVE 0.1 0.1\nDRAW 0.2 0.1\nDRAW 0.2 0.2\nWINDOW 0 10 0 10\nCLIP\n"
          "LINCLR 2 0 0\nLINCLR 2 0 0\nDASHPT 11\nDASHPT 11\nPENCAP 7\n",
          {"--capture", dir / "pic"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto out = lines_of(r.out);
  EXPECT_EQ(from(out, "PENCAP"), (std::vector<std::string>{"PENCAP", "error 62951"}));
  const testkit::Outcome d = testkit::run_program({kVokdev, "capture", "dump", dir / "pic"}, dir);
  ASSERT_EQ(d.code, 0) << d.err;
  const auto dump = lines_of(d.out);
  ASSERT_GE(dump.size(), 4u);
  EXPECT_EQ(dump[0], "version 05");
  EXPECT_EQ(dump[1], "extent 0.1 0.1 0.2 0.2");
  EXPECT_EQ(
      std::vector<std::string>(dump.begin() + 4, dump.end()),
      (std::vector<std::string>{"op 110 0 0", "op 2 0 2 0.1 0.1", "op 2 0 2 0.2 0.1", "op 2 0 2 0.2 0.2",
                                "op 50 0 4 0 10 0 10", "op 53 0 0", "op 120 3 0 2 0 0", "op 114 1 0 11", "op 0 0 0"}));
}

TEST_F(GkRun, CallsPrintTheirOutputsDeviceRequestsAndErrors) {
  const testkit::Outcome r =
      run("WINDOW 0 100 0 100\nMOVE 0 0\nDASHPT 11\nDRAW 50 0\n"
          "CLIP\nCLIP2 -10 50 50 200\n"
          "CLIPAN 5 [0 10 10 0 0] [0 0 10 10 0] 5 0\n"
          "GETTRN @t @r\nMTRAN @t 0\nMTRAN [1 0 0 0 0 0] 0\n"
          "VALOF 0\nVALOF 122\nVALOF 52\nVALOF 121\n"
          "UIOATI 7 \"  -123x\"\nUIOITA -12 3\nUIOITA -123 3\n"
          "UIOOPN 1 \"fonts/x.dat\" 1 0 0\n"
          "UIOOPN 2 \"direct.dat\" 5 3 20\nUIORDR 2 4\nUIOOPN 2 \"other1.dat\" 2 0 0\nUIOOPN 3 \"direct.dat\" 2 0 0\n",
          {"--device", "test,groups=1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(from(lines_of(r.out), "DASHPT"),
            (std::vector<std::string>{"DASHPT",
                                      "DEV G 2 2 10 0",
                                      "DEV G 1 2 20 0",
                                      "DEV G 2 2 30 0",
                                      "DEV G 1 2 40 0",
                                      "DEV G 2 2 50 0",
                                      "DRAW",
                                      "CLIP",
                                      "CLIP2 0 75 10 100 1 1 0",
                                      "CLIPAN 5 [10 10 0 0 10] [5 10 10 5 5]",
                                      "GETTRN [7.80000019 0 0 -7.80000019 1 780] [0 0 780 780]",
                                      "MTRAN",
                                      "MTRAN",
                                      "error 7301",
                                      "VALOF 0",
                                      "error 3801",
                                      "VALOF 0",
                                      "error 3801",
                                      "VALOF 0",
                                      "error 3811",
                                      "VALOF 1",
                                      "UIOATI -123 7",
                                      "error 31221",
                                      "UIOITA \"-12\"",
                                      "UIOITA \"***\"",
                                      "error 31121",
                                      "UIOOPN",
                                      "error 30412",
                                      "UIOOPN",
                                      "UIORDR [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0] 4",
                                      "error 21402",
                                      "UIOOPN",
                                      "error 20521",
                                      "UIOOPN",
                                      "error 30421"}));
}

TEST_F(GkRun, TextSettingsSavesAndRestores) {
  const testkit::Outcome r =
      run("TXQUAL 2\nTXSIZE 1 0 0\nDEGREE\nTXANGL 30\nTXENVT\nTXSLNT 90\n"
          "SVEALL 119 @a\nTXANGL 0\nRESTOR @a\nRESTOR [2 40 0]\nASPECT\nSETGIN -1\n"
          "MOVE 1 0\nARC3PT 0 1 -1 0\n",
          {"--device", "test,sizes=1,rotates=1,fonts=2,quality=1/2/3/4"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> out = lines_of(r.out);
  // The device takes the rotated string whole: the angle, then the colour.
  const std::vector<std::string> envt = from(out, "TXANGL");
  ASSERT_GE(envt.size(), 4u);
  EXPECT_EQ(envt[1], "DEV O 3 1 0.52359879");
  EXPECT_EQ(envt[2], "DEV O 7 3 1 0 0");
  EXPECT_EQ(envt[3], "TXENVT");
  const std::vector<std::string> rest = from(out, "TXSLNT");
  ASSERT_GE(rest.size(), 2u);
  EXPECT_EQ(rest[1], "error 13201");
  const std::vector<std::string> tail = from(out, "ASPECT");
  ASSERT_GE(tail.size(), 4u);
  EXPECT_EQ(tail[1], "error 11321");
  EXPECT_EQ(tail[3], "error 4801");
  // The damaged block is refused, the whole environment restored.
  const std::vector<std::string> restore = from(out, "RESTOR");
  ASSERT_GE(restore.size(), 3u);
  EXPECT_EQ(restore[1], "RESTOR");
  EXPECT_EQ(restore[2], "error 15101");
  const std::vector<std::string> arc = from(out, "MOVE");
  ASSERT_GE(arc.size(), 4u);
  EXPECT_EQ(arc.back(), "ARC3PT");
}

TEST_F(GkRun, FontFilesAndText) {
  // Font files are named by six characters in the current folder.
  testkit::spit(dir / "script.txt",
                "GDUNIT\nTRIDNT 1\nINIFIL \"FONTS\" 60 10\nWTFONT \"FONTS\" 60 0 3\n"
                "RDFONT \"FONTS\" 60 3 8 1\nTXQUAL 4\nTXSIZE 0 6 11\n"
                "TXFONT 0\nMOVE 10 10\nTEXT 3 \"ABC\"\nTXFONT 8\nMOVE 10 10\nTEXT 3 \"ABC\"\n"
                "ATXESC 92\nTYPSET -1 \"ABC\\LIN;DEF\"\nSTORE 1 2\n");
  const testkit::Outcome r = testkit::run_shell("cd '" + dir.path() + "' && '" + kVokdev + "' gk run script.txt 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::vector<std::string> out = lines_of(r.out);
  const std::vector<std::string> written = from(out, "WTFONT");
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written[1], "error 31811");
  // Font 8, read back from the file, draws as font 0.
  auto strokes = [&](std::size_t which) {
    std::vector<std::string> got;
    std::size_t seen = 0;
    bool in = false;
    for (const std::string& l : out) {
      if (l == "MOVE") in = ++seen == which;
      else if (l == "TEXT") in = false;
      else if (in && l.rfind("DEV G ", 0) == 0) got.push_back(l);
    }
    return got;
  };
  EXPECT_GT(strokes(1).size(), 10u);
  EXPECT_EQ(strokes(1), strokes(2));
  EXPECT_NE(std::find(out.begin(), out.end(), "TYPSET 3"), out.end());
}

TEST_F(GkRun, ScriptsThatCannotRun) {
  struct Case {
    std::string script;
    std::vector<std::string> options;
  } cases[] = {
      {"NOSUCH 1\n", {}},
      {"DRAW 1\n", {}},
      {"DRAW 1 x\n", {}},
      {"CLIPAN 5 [0 1\n", {}},
      {"UIOKEY 1 \"abc\n", {}},
      {"MTRAN @nothing 0\n", {}},
      {"DRAW 1 1\n", {"--device", "test,colour=1"}},
      {"DRAW 1 1\n", {"--device", "screen"}},
      {"DRAW 1 1\n", {"--capture", "/nonexistent-dir/x"}},
  };
  for (const Case& c : cases) {
    const testkit::Outcome r = run(c.script, c.options);
    EXPECT_EQ(r.code, 1) << c.script << r.out;
    EXPECT_FALSE(r.err.empty()) << c.script;
  }
}
