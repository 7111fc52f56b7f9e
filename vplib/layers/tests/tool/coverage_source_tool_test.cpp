// The layer tool over a coverage, run as a program.
#include <gtest/gtest.h>

#include <string>

#include "../coverage_source_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfix/vmfix.hpp"

using covsrctest::kCoverages;

// The tool over a coverage: "list" with no layers, a scan with its items.
TEST(CoverageSource, ToolScansACoverage) {
  vmfix::TempWorkspace w(kCoverages);
  ASSERT_TRUE(w.ok()) << w.error();
  testkit::TempDir d;
  testkit::spit(d / "script", "list\ncreate W 4 " + (w / "ws/wells") +
                                  " point\nquery W DEPTH LT 100\nscan W NAME DEPTH\nshape W 3\nextent W\n"
                                  "create W 4 x point\ndelete W\nlist\n");
  const auto r = testkit::run_shell(std::string(VOK_BIN_DIR) + "/vokdev lyr '" + (d / "script") + "' 2>&1");
  EXPECT_EQ(r.code, 1) << "the create of a missing coverage fails the script";
  EXPECT_EQ(r.out,
            "No layers to list\n"
            "feature 2\nNAME=centre\nDEPTH=40\n"
            "feature 3\nNAME=east\nDEPTH=75\n"
            "POINT (90 20)\n"
            "50 20 90 50\n"
            "status -1\n"
            "No layers to list\n");
}
