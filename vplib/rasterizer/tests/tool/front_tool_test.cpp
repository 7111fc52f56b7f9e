// The font directory and its fallbacks through "vokdev font dir", run as a
// program.
#include <gtest/gtest.h>

#include <string>

#include "../directory_fixture.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace vp::fr {
namespace {

TEST(FontTool, DirectoryAndFallbacks) {
  const testkit::TempDir& dir = shared_dir();
  write(dir / "if.fnt", directory(typefaces({5720, 5721, 5719})));
  const std::string vokdev = testkit::vokdev();
  auto r = testkit::run_program({vokdev, "font", "dir", dir / "if.fnt", "--style", "0"}, dir);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "status 0 pattern 0x4300 entries 3\nfallback 0 2\nsearch 3\n");
  write(dir / "bad.fnt", directory(typefaces({5720, 5721, 5723})));
  r = testkit::run_program({vokdev, "font", "dir", dir / "bad.fnt"}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "status 5 pattern 0x0000 entries 3\n");
}

}  // namespace
}  // namespace vp::fr
