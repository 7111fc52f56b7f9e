// The symbol tools of vokdev, run as programs.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

TEST(OvpTool, RunsAScriptOfGridCalls) {
  testkit::TempDir dir("ovp-");
  testkit::spit(dir.file("s.txt"),
                "create A 0 0 10 10 3\n"
                "create " +
                    std::string(31, 'N') +
                    " 0 0 10 10 1\n"
                    "create G 0 0 20 20 1\n"
                    "mark G 6 6 14 6 14 14 6 14 6 6\n"
                    "test G 0 0 9.5 9.5 10.5 9.5 10.5 10.5 9.5 10.5 9.5 9.5\n"
                    "search G 6 1 9.5 9.5 10.5 9.5 10.5 10.5 9.5 10.5 9.5 9.5\n"
                    "search G 2 1 9.5 9.5 10.5 9.5 10.5 10.5 9.5 10.5 9.5 9.5\n"
                    "flag 1\n"
                    "test G 0 0 1.5 1.5 2.5 1.5 2.5 2.5 1.5 1.5\n"
                    "clear G\n"
                    "delete G\n"
                    "delete G\n");
  const testkit::Outcome o =
      testkit::run_program({std::string(VOK_BIN_DIR) + "/vokdev", "ovp", dir.file("s.txt")}, dir);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out,
            "status 0\nstatus 2\nstatus 0\nstatus 0\nstatus 5\nstatus 0\noffset 5 0\nstatus 7\nstatus 0\nstatus 3\n"
            "status 0\nstatus 0\nstatus 1\n");
  testkit::spit(dir.file("bad.txt"), "mark G 1 2 3\n");
  const testkit::Outcome bad =
      testkit::run_program({std::string(VOK_BIN_DIR) + "/vokdev", "ovp", dir.file("bad.txt")}, dir);
  EXPECT_EQ(bad.code, 1);
}

}  // namespace
