// The developer tool's projection commands, as a shell user sees them.
#include <gmock/gmock.h>
#include <unistd.h>

#include <string>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::run_shell;

TEST(VokdevPrj, WriteReadAndCompare) {
  const std::string tool = testkit::vokdev();
  if (::access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built";
  const testkit::TempDir tmp("prjtool-");
  const std::string& dir = tmp.path();
  const std::string lambert =
      "printf 'PROJECTION LAMBERT\\nUNITS %s\\nPARAMETERS\\n33 0 0\\n45 0 0\\n-96 0 0\\n23 0 0\\n0\\n0\\n'";
  EXPECT_EQ(run_shell(lambert + " FEET | " + tool + " prj write " + dir + "/a.prj").code, 0);
  EXPECT_EQ(run_shell(lambert + " METERS | " + tool + " prj write " + dir + "/b.prj").code, 0);
  const Outcome read = run_shell(tool + " prj read " + dir + "/a.prj");
  EXPECT_EQ(read.code, 0);
  EXPECT_THAT(read.out, ::testing::HasSubstr("Sys 4\n"));
  EXPECT_THAT(read.out, ::testing::HasSubstr("Iunit 1\n"));
  EXPECT_THAT(read.out, ::testing::HasSubstr("Pparm 5 -960000.0000000000\n"));
  const Outcome differ = run_shell(tool + " prj compare " + dir + "/a.prj " + dir + "/b.prj");
  EXPECT_EQ(differ.code, 1);
  EXPECT_THAT(differ.out, ::testing::HasSubstr("do NOT match."));
  EXPECT_EQ(run_shell(tool + " prj compare --level 2 " + dir + "/a.prj " + dir + "/none.prj").code, 0);
  EXPECT_EQ(run_shell(tool + " prj compare --level 3 " + dir + "/a.prj " + dir + "/none.prj").code, 1);
  const Outcome parsed = run_shell("printf 'PROJECTION FOO\\n' | " + tool + " prj parse --mode 1");
  EXPECT_EQ(parsed.code, 1);
  EXPECT_THAT(parsed.out, ::testing::HasSubstr("Incorrect PROJECTION option"));
  EXPECT_THAT(parsed.out, ::testing::HasSubstr(" ------------------------\n Flip   1\n"));
}

}  // namespace
