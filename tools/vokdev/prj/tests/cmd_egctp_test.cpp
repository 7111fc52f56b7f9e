// vokdev prj raw through the extended and further codes, as a user runs it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "prj_raw_tool.hpp"
#include "testkit/programs.hpp"

namespace {

using prjtool::run;

TEST(VokdevPrjRawFurther, ReachesCodes21To55) {
  if (!std::filesystem::exists(testkit::vokdev())) GTEST_SKIP() << "vokdev is not built";
  struct Case {
    const char* input;
    const char* args;
    const char* output;
  };
  const Case cases[] = {
      {"10 50\\n", "--code 21", "10.000000000 50.000000000\n"},
      {"173 -41\\n", "--code 42", "2510000.000 6023150.000\n"},
      // The grid's own degree factor 57.295779515 shows in the last digits.
      {"2510000 6023150\\n", "--code 42 --inverse", "172.999999994 -40.999999999\n"},
      {"0 0\\n", "--code 49 --parm \"1000 0\"", "1000.000 0.000 0.000\n"},
      {"0 0 1000\\n", "--code 49 --parm \"1000 0\" --inverse", "0.000000000 90.000000000\n"},
      {"0 0\\n", "--code 28 --sphere 19", "0.000 0.000\n"},
      {"0 0\\n", "--code 36 --sphere 19 --parm \"0 0 0 0.7 0 0 0 0 0 0 0 0 0 0 1\"", "0.000 -4459697.900\n"},
      {"0 -10\\n", "--code 36 --sphere 19 --parm \"0 0 0 0.7 0 0 0 0 0 0 0 0 0 0 1\"", "status 11\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.input, c.args), c.output) << c.args;
  EXPECT_NE(run("", "--code 45").find("usage: vokdev prj raw"), std::string::npos);
}

}  // namespace
