// End-to-end tests of `vokdev cli`: command lines from standard input through
// the line reader, decoded against a usage file.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::TempDir;

const std::string kVokdev = testkit::vokdev();

// The number in parentheses after a command's name comes back as its usage number: BUILD (1)
// answers "usage 1", while CLIP, which has none, answers "usage 0". A trailing ~ carries the usage
// of BUFFER on to the next line.
const char* kUsages =
    "# usages of the test commands\n"
    "0 BUILD (1) <COVERAGE cover> {KEYWORD POLY (1) | LINE (2)}\n"
    "0 BUFFER (2) <COVERAGE in> <DOUBLE d> ~\n"
    "  {XY at (1 2)}\n"
    "0 CLIP <POLYGON p> {BOX b}\n"
    "0 TURN <ANGLE a> {REAL r (0.25)}\n";

// Runs vokdev cli on the usages with `input` as its standard input.
testkit::Outcome cli(const TempDir& dir, const std::string& flags, const std::string& input,
                     const std::string& usages = kUsages) {
  testkit::spit(dir / "cmd.usg", usages);
  testkit::spit(dir / "in.txt", input);
  // The input redirection needs a shell. Operator / binds tighter than +, so each path is complete
  // before it joins the command line.
  return testkit::run_shell(kVokdev + " cli " + flags + " " + dir / "cmd.usg" + " < " + dir / "in.txt");
}

TEST(VokdevCli, CommandLinesDecodeIntoTypedArguments) {
  struct Case {
    const char* flags;
    const char* input;
    const char* out;
  };
  // A refused line shows in the printed status, not in the exit code, which is 0 for all of these:
  // -20 for arguments that do not fit the usage, -10 for an ambiguous abbreviation, -1 for an
  // unknown command. LI gives keyword 2 (LINE); leaving the keyword out gives the default, 1.
  const Case cases[] = {
      {"", "BUILD roads LI\n", "BUILD usage 1 args 2\n1 COVERAGE roads\n2 KEYWORD 2\n"},
      {"", "BUFFER rivers 2.5\n", "BUFFER usage 2 args 3\n1 COVERAGE rivers\n2 DOUBLE 2.5\n3 XY 1,2\n"},
      // The polygon takes every pair of numbers; the box keeps its default.
      {"", "CLIP 0 0 4 0 4 3 1 1 2 2\n",
       "CLIP usage 0 args 2\n1 POLYGON 0,0 4,0 4,3 1,1 2,2 0,0\n2 BOX 9.99e+35 9.99e+35 -9.99e+35 -9.99e+35\n"},
      {"", "TURN 90d\n", "TURN usage 0 args 2\n1 ANGLE 90\n2 REAL 0.25\n"},
      {"--graphic", "CLIP *\n", "CLIP usage 0 args 2\n1 POLYGON *\n2 BOX 9.99e+35 9.99e+35 -9.99e+35 -9.99e+35\n"},
      {"", "CLIP *\n", "Usage: CLIP <p> {b}\nstatus -20\n"},
      {"--abbrev", "BUI roads\nBU x\n",
       "BUILD usage 1 args 2\n1 COVERAGE roads\n2 KEYWORD 1\n"
       "Command abbreviation not unique.  Possibilities:\nBUILD               BUFFER\nstatus -10\n"},
      {"", "BUI roads\n", "status -1\n"},
      {"", "\nBUILD\n", "Usage: BUILD <cover> {POLY | LINE}\nstatus -20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    const testkit::Outcome r = cli(dir, c.flags, c.input);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(VokdevCli, BadInputGivesAMessage) {
  std::string many;
  for (int i = 0; i < 400; ++i) many += "0 C" + std::to_string(i) + " <INTEGER a>\n";
  // Two characters at a time up to 5000 make 2499 words with the command, far above the limit of
  // 100.
  std::string long_line = "TURN";
  while (long_line.size() < 5000) long_line += " 1";
  struct Case {
    std::string usages, input;
    int code;
    std::string out;
  };
  // An empty `out` leaves the text unchecked here; the calls after the loop look for the messages
  // within the output.
  const Case cases[] = {
      {"0 GOOD <INTEGER a>\nBAD <INTEGER a>\n", "GOOD 1\n", 3, "Fatal error: Cannot parse command name (USGRD)\n"},
      {many, "C1 1\n", 1, ""},
      {kUsages, long_line + "\nTURN 1r\n", 0, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const testkit::Outcome r = cli(dir, "", c.input, c.usages);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
  }
  TempDir dir;
  EXPECT_NE(cli(dir, "", "C1 1\n", many).out.find("Error: More than 300 usages in"), std::string::npos);
  const testkit::Outcome r = cli(dir, "", long_line + "\nTURN 1r\n");
  EXPECT_NE(r.out.find("Error: More than 100 words on the command line; it is not used.\n"), std::string::npos)
      << r.out;
  // One radian is 180/pi = 57.2958 degrees. Its line follows the refused one, so decoding must go
  // on past a refusal.
  EXPECT_NE(r.out.find("TURN usage 0 args 2\n1 ANGLE 57.2958\n"), std::string::npos) << r.out;
}

}  // namespace
