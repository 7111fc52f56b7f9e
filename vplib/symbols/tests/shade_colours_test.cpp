// Colour files of grids and the shadeset's colours.
#include "vplib/symbols/shade_colours.hpp"

#include <gtest/gtest.h>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/shade.hpp"

namespace {

TEST(ShadeColours, ColourFilesAndTheShadeset) {
  testkit::TempDir dir;
  std::string path;
  ASSERT_EQ(vp::img_colour_file_path((dir / "grid").c_str(), "vat", path), 1);
  EXPECT_EQ(path, std::string(dir / "grid") + "/clr.vat");
  // Values 2 and 5 listed: one leading entry, the values between at 30.
  testkit::spit(dir / "gaps.clr", "# value red green blue\n2 10 20 40\n5 1 2 3\n");
  vok::ColourTable maps;
  int first = 0, last = 0;
  ASSERT_EQ(vp::img_read_colour_file((dir / "gaps.clr").c_str(), maps, first, last), 5);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 5);
  EXPECT_EQ(std::vector<unsigned char>(maps.red.begin(), maps.red.begin() + 5),
            (std::vector<unsigned char>{0, 10, 30, 30, 1}));
  EXPECT_EQ(maps.blue[1], 40);
  EXPECT_EQ(vp::img_read_colour_file((dir / "missing.clr").c_str(), maps, first, last), -1);
  // The shadeset after the initial table: symbols 1..16, never 1000 and up.
  vp::cshiniC();
  EXPECT_EQ(vp::img_read_colour_file("_SHADESET_anything", maps, first, last), 17);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 16);
  vp::cshnewC();
  EXPECT_EQ(vp::img_read_colour_file("_SHADESET_", maps, first, last), -1);
  EXPECT_EQ(vp::img_write_shade_colours((dir / "none.clr").c_str()), -1);
}

}  // namespace
