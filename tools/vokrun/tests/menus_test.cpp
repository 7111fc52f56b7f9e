// vokrun with a screen: a menu shown before the child runs travels with the
// macro state and comes back at the same rectangle.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

std::vector<std::string> shown_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("shown ", 0) == 0 || line == "--") lines.push_back(line);
  }
  return lines;
}

TEST(VokrunMenus, AFormShownBeforeTheChildIsShownAgainWhereItStood) {
  testkit::TempDir dir("vokrun-menus-");
  testkit::spit(dir / "f.menu", testkit::slurp(std::string(VOK_SOURCE_DIR) + "/../../zep/tests/data/menus/two.menu"));
  const testkit::Outcome r = testkit::run_program(
      {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" --device 9999 --menu f.menu:7 --menus plexmor 3 1 </dev/null",
       testkit::built("vokrun"), dir.path()},
      dir);
  const std::vector<std::string> lines = shown_lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out << r.err;
  EXPECT_EQ(lines[0].rfind("shown 7000001 ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "--");
  EXPECT_EQ(lines[2], lines[0]) << "the same rectangle after the child";
  std::istringstream words(lines[0]);
  std::string shown, id, stripe;
  int left = 0, top = 0, height = 0, width = 0;
  words >> shown >> id >> stripe >> left >> top >> height >> width;
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 100);
  EXPECT_GT(height, 0);
  EXPECT_GT(width, 0);
}

}  // namespace
