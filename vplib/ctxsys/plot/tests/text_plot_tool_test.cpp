// Text written through CTEXT and along lines while capture is on: the
// annotation goes into a coverage that the fixture tool builds, run as a
// program.
#include <string>
#include <vector>

#include "text_plot_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/annput/annput.hpp"

namespace {

using textplottest::Box;
using textplottest::TextPlot;

// Capture on at level 1 with symbol 1 into the annotation of a new
// coverage in DIR: its unit, 0 or less when it cannot be made.
int capture_into_new_coverage(testkit::TempDir& dir) {
  testkit::spit(dir.file("d.txt"), "workspace w\ncoverage w/c precision=double\n  tic 1 0 0\n");
  const auto o = testkit::run_program({testkit::built("vmfix"), "build", dir.file("d.txt"), dir.path()}, dir);
  EXPECT_EQ(o.code, 0) << o.err;
  const std::string cov = dir.file("w/c");
  const int unit = vm::anncreC(cov.c_str(), "");
  vp::AnnCmn& c = vp::anncmn;
  c.level = 1;
  c.symbol = 1;
  c.unit = unit;
  return unit;
}

// While capture is on, text along a line is written as annotation once,
// whether it is drawn whole or character by character, and the writer is
// left on.
TEST_F(TextPlot, TextAlongALineIsCapturedOnce) {
  testkit::TempDir dir;
  const int unit = capture_into_new_coverage(dir);
  ASSERT_GT(unit, 0);
  vp::AnnCmn& c = vp::anncmn;
  const std::vector<double> two{1, 1, 3, 2}, three{1, 5, 2, 5.5, 3, 5};
  vp::TXTPLT("Two", 3, 2, two);
  vp::BTXPLT("Back", 4, 2, std::vector<double>{3, 2, 1, 1});
  vp::TXTPLT("Curved", 6, 3, three);
  vp::BTXPLT("Curved", 6, 3, std::vector<double>{3, 5, 2, 5.5, 1, 5});
  EXPECT_EQ(c.output, 0);
  int count = 0;
  vm::ANNREC(unit, count);
  vm::annclsC(unit);
  c = vp::AnnCmn{};
  EXPECT_EQ(count, 4);
  EXPECT_GT(boxes().size(), 4u);
}

void no_redraw(int) {}

// With three linked canvases showing the map, every canvas gets the text
// and it is written as annotation once; the current canvas and the linked
// flag come back.
TEST_F(TextPlot, LinkedCanvasesEachGetTheTextAndTheAnnotationIsWrittenOnce) {
  for (int i = 0; i < 2; ++i) {
    int canvas = 0, status = 1;
    mc::CANCRE("", 0, mc::CanvasPlace{}, 1, no_redraw, canvas, status);
    ASSERT_EQ(status, 0) << messages.text();
  }
  int status = 1;
  mc::CANKUR(1, status);
  mc::CANDRW(1);
  ASSERT_EQ(vp::VALCAN(4), 3);
  testkit::TempDir dir;
  const int unit = capture_into_new_coverage(dir);
  ASSERT_GT(unit, 0);
  vp::AnnCmn& c = vp::anncmn;
  lines.clear();
  write(2, 2, "Label");
  EXPECT_EQ(boxes().size(), 3u);
  lines.clear();
  vp::TXTPLT("Along", 5, 3, std::vector<double>{1, 4, 2, 4.5, 3, 4});
  EXPECT_EQ(boxes().size(), 15u);
  lines.clear();
  vp::TXTPLT("Two", 3, 2, std::vector<double>{1, 1, 3, 1});
  EXPECT_EQ(boxes().size(), 3u);
  int count = 0;
  vm::ANNREC(unit, count);
  vm::annclsC(unit);
  c = vp::AnnCmn{};
  EXPECT_EQ(count, 3);
  EXPECT_EQ(vp::VALCAN(2), 1);
  EXPECT_EQ(vp::VALCAN(3), 1);
  EXPECT_EQ(vp::ctxcmn.canvas_loop, 0);
}

}  // namespace
