// The drawing script tool: good scripts become PNG files, bad lines are
// refused with their number.
#include <gtest/gtest.h>

#include <string>

#include "image_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

testkit::Outcome draw(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "s.txt", script);
  return testkit::run_program({kVokdev, "win", "draw", dir / "s.txt", dir / "out.png"}, dir);
}

TEST(DrawScript, WritesTheBitmap) {
  testkit::TempDir dir;
  const auto r = draw(dir,
                      "# a red square without its right column and bottom row, a green line\n"
                      "size 6 4\n\npen null\nbrush 255 0 0\nrectangle 0 0 4 4\n"
                      "pen 0 255 0\npolyline 0 3 6 3\n");
  ASSERT_EQ(r.code, 0) << r.err;
  win32_test::Image img;
  ASSERT_TRUE(win32_test::read_png(dir / "out.png", img));
  ASSERT_EQ(img.width, 6);
  ASSERT_EQ(img.height, 4);
  const std::uint32_t R = 0xFF0000, G = 0x00FF00;
  EXPECT_EQ(img.rgb,
            (std::vector<std::uint32_t>{R, R, R, 0, 0, 0, R, R, R, 0, 0, 0, R, R, R, 0, 0, 0, G, G, G, G, G, G}));
}

TEST(DrawScript, BadLinesAreRefusedWithTheirNumber) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"", "line 1: the script has no size line"},
      {"pen 1 2 3\n", "line 1: the first call must be size W H"},
      {"# comment\n\nsize 0 5\n", "line 3: size takes W H"},
      {"size 4 4\nsize 4 4\n", "line 2: size comes once"},
      {"size 4 4\ncircle 1 2 3\n", "line 2: unknown call \"circle\""},
      {"size 4 4\npolyline 1 2 3\n", "line 2: polyline takes two or more points"},
      {"size 4 4\npolygon 1 2 x 4\n", "line 2: a coordinate is not a whole number"},
      {"size 4 4\nrop2 17\n", "line 2: rop2 takes a mode from 1 to 16"},
      {"size 4 4\npen 1 2 300\n", "line 2: pen takes null or R G B"},
      {"size 4 4\npen 1 2 3 4 oval round\n", "line 2: the pen's cap"},
      {"size 4 4\nbrush pattern 1 2 3\n", "line 2: brush pattern takes eight hex rows"},
      {"size 4 4\nfillmode 3\n", "line 2: fillmode takes 1"},
      {"size 4 4\npatblt 0 0 2 2 CC0020\n", "line 2: patblt takes an operation without source"},
      {"size 4 4\nmono 16 1 0 0 CC0020 FF\n", "line 2: mono needs 2 bytes (rows of whole 16-bit words), not 1"},
      {"size 4 4\nmono 8 1 0 0 CC0020 FF GG\n", "line 2: a byte is not hex"},
  };
  testkit::TempDir dir;
  for (const auto& c : cases) {
    const auto r = draw(dir, c.script);
    EXPECT_EQ(r.code, 1) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave: " << r.err;
  }
  const auto usage = testkit::run_program({kVokdev, "win", "draw", dir / "s.txt"}, dir);
  EXPECT_EQ(usage.code, 2);
}

}  // namespace
