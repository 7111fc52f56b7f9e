// The developer tool's dump of a metafile, run as a program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

TEST(CgmTool, DumpSubcommand) {
  testkit::TempDir dir;
  ASSERT_EQ(testkit::run_shell("python3 " VOK_SOURCE_DIR "/cgm/tests/cgmwrite.py " + dir.path()).code, 0);
  const std::string tool = testkit::vokdev();
  const auto r = testkit::run_program({tool, "cgm", "dump", dir / "minimal.cgm"}, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, testing::HasSubstr("cgxtrn: class,opcode,offset,length 0 1 0 17\n"
                                        "slot 70 1 \"minimal metafile\"\n"));
  const auto bad = testkit::run_program({tool, "cgm", "dump", dir / "unknown_element.cgm"}, dir);
  EXPECT_EQ(bad.code, 1);
  EXPECT_THAT(bad.out, testing::HasSubstr("status -2: Error in CGM: Invalid opcode encountered.\n"));
  const auto missing = testkit::run_program({tool, "cgm", "dump", dir / "none.cgm"}, dir);
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.out, testing::HasSubstr("status -30: System Error: error opening CGM.\n"));
}

TEST(CgmTool, BitFieldsSubcommand) {
  testkit::TempDir dir;
  const std::string tool = testkit::vokdev();
  const auto r = testkit::run_program({tool, "cgm", "get_bit_fields", "123456789abcdef0", "28", "8", "8", "3"}, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "137\n205\n0\n");
  for (const char* width : {"0", "33", "x"})
    EXPECT_EQ(testkit::run_program({tool, "cgm", "get_bit_fields", "12", "0", width, "0", "1"}, dir).code, 2) << width;
  EXPECT_EQ(testkit::run_program({tool, "cgm", "get_bit_fields", "1g", "0", "4", "0", "1"}, dir).code, 2);
}

}  // namespace
