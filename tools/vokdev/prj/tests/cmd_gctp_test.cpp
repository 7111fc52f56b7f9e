// vokdev prj raw from a shell, as a user runs it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "prj_raw_tool.hpp"
#include "testkit/programs.hpp"

namespace {

using prjtool::run;

TEST(VokdevPrjRaw, TransformsLinesBothWays) {
  if (!std::filesystem::exists(testkit::vokdev())) GTEST_SKIP() << "vokdev is not built";
  struct Case {
    // Holds a backslash and an n rather than a line end, while output holds real newlines.
    const char* input;
    const char* args;
    const char* output;
  };
  // On the equator code 5 gives radius times longitude in radians, 6378206.4 * 0.15707963 =
  // 1001886.318; the pole has no finite northing, so its line is a status.
  const Case cases[] = {
      {"-100 40\\n", "--code 4 --parm \"0 0 330000 450000 -960000 230000 0 0\" --zone 61", "-339652.781 1904531.677\n"},
      {"-86 31\\n", "--code 2 --zone 10101 --datum 1", "136483.224 55440.372\n"},
      {"500000 0\\n", "--code 1 --zone 32 --inverse", "9.000000000 0.000000000\n"},
      {"9 0\\n9 90\\n", "--code 5", "1001886.318 0.000\nstatus -1\n"},
      {"0 0\\n", "--code 3 --zone 0 --parm \"0 0 300000 400000\"",
       "Error: Uninitialized transformation (PF03Z0)\nstatus 300\n"},
  };
  // A mismatch names its row by the arguments, and the later rows still run.
  for (const Case& c : cases) EXPECT_EQ(run(c.input, c.args), c.output) << c.args;
  // 56 lies just past the further codes, which end at 55.
  EXPECT_NE(run("", "--code 56").find("usage: vokdev prj raw"), std::string::npos);
}

}  // namespace
