// End-to-end tests of `vokdev getsys` and `vokdev binex` on a fixture that
// the vmfix program builds.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Scratch = testkit::TempDir;

// Runs a program of the build in `dir`; its standard output.
std::string run(const Scratch& s, const std::string& dir, const std::string& name, std::vector<std::string> args) {
  args.insert(args.begin(), {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", dir, testkit::built(name)});
  const testkit::Outcome r = testkit::run_program(args, s);
  if (!r.started) return "(not started)";
  return r.out;
}

constexpr const char* kFixture = R"(workspace ws
table ws!T
  item P C 4 4 -1
  item Q C 4 4 -1
  item R C 4 4 -1
  item N I 4 4 -1
  rec P="x" Q="y" R="z" N=7
coverage ws/roads
  tic 1 0 0
  bnd 0 0 100 100
)";

TEST(VokdevGetsys, ChannelsAndIndexTest) {
  Scratch s;
  std::ofstream(s / "fixture.txt") << kFixture;
  ASSERT_EQ(run(s, s / "", "vmfix", {"build", s / "fixture.txt", s / ""}), "");
  const std::string ws = s / "ws";
  EXPECT_EQ(run(s, ws, "vokdev", {"getsys", "str", "T", "P\\Q|R", "1"}), "x\\yz 4\n");
  EXPECT_EQ(run(s, ws, "vokdev", {"getsys", "val", "T", "N", "1"}), "7\n");
  EXPECT_EQ(run(s, ws, "vokdev", {"getsys", "val", "T", "12.4", "0"}), "12.4\n");
  EXPECT_EQ(run(s, ws, "vokdev", {"getsys", "str", "T", "N", "4"}), "status -3\n");
  EXPECT_EQ(run(s, ws, "vokdev", {"getsys", "str", "roads", "N", "1", "--type", "100"}),
            "Error: Invalid coverage type (GETOPE)\nstatus -2\n");
  EXPECT_EQ(run(s, ws, "vokdev", {"binex", "roads", "1"}), "exists 0 status 0\n");
  std::ofstream(ws + "/roads/abn.adf");  // no record file: the index does not open
  EXPECT_EQ(run(s, ws, "vokdev", {"binex", "roads", "2"}), "exists 0 status 0\n");
  EXPECT_EQ(run(s, ws, "vokdev", {"binex", "roads", "6"}), "exists 0 status -2\n");
}

}  // namespace
