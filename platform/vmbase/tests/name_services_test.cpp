// Whole names from partial ones, environment values and the plain
// terminal-line output of reports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "vmbase/cliaids.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"

namespace {

TEST(NameServices, Part2FullEnvAndPlainReports) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(vm::part2full("  a/./b/../c.tif "), cwd + "/a/c.tif");
  EXPECT_EQ(vm::part2full("/x/y"), "/x/y");
  ::setenv("VOK_NAME_TEST", "value", 1);
  ASSERT_NE(vm::QORA_getenv("VOK_NAME_TEST"), nullptr);
  EXPECT_STREQ(vm::QORA_getenv("VOK_NAME_TEST"), "value");
  ::unsetenv("VOK_NAME_TEST");
  EXPECT_EQ(vm::QORA_getenv("VOK_NAME_TEST"), nullptr);
  EXPECT_EQ(vm::QORA_getenv(""), nullptr);
  EXPECT_EQ(vm::is83workspaceC("/tmp/a.tif"), 0);
  vm::base::testing::MessageCapture cap;
  vm::prmstrC("no more room for new tags\n", 0);
  ASSERT_EQ(cap.messages().size(), 1u);
  EXPECT_EQ(cap.messages()[0].text, "no more room for new tags");
}

}  // namespace
