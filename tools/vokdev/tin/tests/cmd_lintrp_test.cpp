// The developer tool's token listing, as a shell user sees it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"

namespace {

std::string run(const std::string& command) { return testkit::run_shell(command).out; }

TEST(VokdevTokens, ListsOneTokenALine) {
  const std::string tool = testkit::vokdev();
  if (::access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built";
  // Double quotes around the printf text let the single quotes reach the tool, where the doubled
  // '' inside 'ab''cd' joins both halves into one token, abcd.
  EXPECT_EQ(run("printf \"FEAT roads, 5. -5 'ab''cd'\\n\" | " + tool + " tokens --vocab 1"),
            "201 FEAT\n"
            "0 roads\n"
            "1002 5. = 5 [5]\n"
            "1001 -5 = -5 [-5]\n"
            "1000 abcd\n"
            "9999\n");
  // 3000000000 is above 2147483647, the largest 32-bit signed integer, and lists with 0 in its
  // brackets. The empty line still yields a 9999 of its own.
  EXPECT_EQ(run("printf 'LAMBERT_AZIMUTHAL 3000000000\\n\\nj,,\\n' | " + tool + " tokens --vocab 2"),
            "3231 LAMBERT_AZIMUTHAL\n"
            "1001 3000000000 = 3000000000 [0]\n"
            "9999\n"
            "9999\n"
            "0 j\n"
            "-1\n"
            "9999\n");
  EXPECT_EQ(run(tool + " vocab 1 FA"), "status -2\n");
  // 201 is the code that FEAT lists with above.
  EXPECT_EQ(run(tool + " vocab 1 F --commands"), "code 201\n");
}

}  // namespace
