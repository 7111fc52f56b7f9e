// "vokdev draw gri" and "vokdev draw query" on graphic image files made by a
// capture here; the queries against a plain box test.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vplib/displaylist/capture.hpp"
#include "vplib/displaylist/gri.hpp"

namespace {

using testkit::vokdev;

// One captured feature's box, used both for the listing expected from the program and for the
// plain box test.
struct Box {
  int recno, ymin, xmin, ymax, xmax;
};

// A run's output without the test device's lines.
std::string without_device_lines(const std::string& out) {
  std::string calls;
  for (std::size_t at = 0; at < out.size();) {
    // Without a final newline the end is npos; substr then stops at the end of the text and the
    // step below ends the loop. Such a last line still gets a newline in the result.
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    // Searching backwards from position 0 can match only at the start, so a line with DEV further
    // inside is kept.
    if (line.rfind("DEV ", 0) != 0) calls += line + "\n";
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return calls;
}

TEST(DrawTool, QueriesOfASavedCaptureFindWhatABoxTestFinds) {
  testkit::TempDir dir;
  vm::MESOFF(1);
  vp::capture_host() = {};
  // The window, the extent and scale 1 agree at 800 x 600, which is also the range the points are
  // drawn from.
  vp::capture_host().window_size = [](int& w, int& h) { w = 800, h = 600; };
  vp::cap_init(1, {0, 0, 800, 600});
  int number = 0, status = 0;
  vp::cap_clist_init("arcs", 2, 2, "ALL", number, status);
  vp::cap_cov_start("/data/arcs", "", status);
  std::mt19937 rng(500);
  std::uniform_int_distribution<int> x(0, 799), y(0, 599), step(-40, 40);
  std::vector<Box> boxes;
  for (int recno = 1; recno <= 400; ++recno) {
    vp::cap_feat_start(recno, 0, status);
    std::vector<std::int32_t> points{x(rng), y(rng)};
    // Index size - 2 serves both coordinates. With x0, y0 held it is 0, the previous x; once x1 is
    // pushed the size is 3 and it is 1, the previous y. The order of the two pushes therefore
    // matters. Clamping keeps each point within the raster.
    for (int k = 0; k < 3; ++k)
      points.push_back(std::clamp(points[points.size() - 2] + step(rng), 0, 799)),
          points.push_back(std::clamp(points[points.size() - 2] + step(rng), 0, 599));
    vp::CaptureMultiPointCommand(vp::kOpPolyline, 4, points);
    vp::cap_feat_end(status);
    ASSERT_EQ(status, 0);
    // The box is taken from the stored entry, not worked out from the points, so the program's
    // output is compared with what the capture really kept.
    const vp::FeatureEntry* f = vp::AVLfind(vp::capture_state().list[0]->covers[0]->list->avl.get(), recno);
    boxes.push_back({recno, f->ymin, f->xmin, f->ymax, f->xmax});
  }
  vp::cap_cov_env();
  vp::WindowQuery(vp::capture_state().list[0]->covers[0]->list.get(), 1, {0, 0, 600, 800});
  vp::cap_gri_write(dir / "arcs");
  vp::cap_clist_free();
  vm::MESON();

  const auto listed = testkit::run_program({vokdev(), "draw", "gri", dir / "arcs.gri"}, dir);
  ASSERT_EQ(listed.code, 0) << listed.err;
  // The lines are joined into one string, so they must appear in the output without a break and in
  // ascending record number, the order in which the boxes were added.
  std::string expected;
  for (const Box& b : boxes)
    expected += "feature " + std::to_string(b.recno) + " box " + std::to_string(b.ymin) + " " + std::to_string(b.xmin) +
                " " + std::to_string(b.ymax) + " " + std::to_string(b.xmax) + "\n";
  EXPECT_NE(listed.out.find(expected), std::string::npos) << listed.out.substr(0, 400);

  for (int k = 0; k < 40; ++k) {
    const int y0 = y(rng), x0 = x(rng);
    // A window spans at most 150 rows and 200 columns and is cut off at the raster's last row and
    // column.
    const int y1 = std::min(599, y0 + 150), x1 = std::min(799, x0 + 200);
    const auto found = testkit::run_program({vokdev(), "draw", "query", dir / "arcs.gri", std::to_string(y0),
                                             std::to_string(x0), std::to_string(y1), std::to_string(x1)},
                                            dir);
    ASSERT_EQ(found.code, 0) << found.err;
    // The wanted numbers, one to a line and ascending, must be the very end of the output;
    // whatever the program prints ahead of them is not compared.
    std::string want;
    for (const Box& b : boxes)
      if (b.ymax >= y0 && y1 >= b.ymin && b.xmax >= x0 && x1 >= b.xmin) want += std::to_string(b.recno) + "\n";
    EXPECT_NE(found.out.find(want), std::string::npos) << k;
    EXPECT_EQ(found.out.substr(found.out.size() - want.size()), want) << k;
  }

  auto bytes = testkit::read_bytes(dir / "arcs.gri");
  // Losing nine bytes leaves the header whole, so the read reports 1, not the -1 of a refused
  // header, and the program's exit code is 1 as well.
  bytes.resize(bytes.size() - 9);
  testkit::write_bytes(dir / "cut.gri", bytes);
  const auto cut = testkit::run_program({vokdev(), "draw", "gri", dir / "cut.gri"}, dir);
  EXPECT_EQ(cut.code, 1);
  EXPECT_NE(cut.out.find("status 1"), std::string::npos) << cut.out;
}

}  // namespace

// The display-list operations by their names in "vokdev map run": a window
// query finds the features whose boxes meet it, in record order, after a
// renumbering and a deletion; a feature tree holds what is inserted into it
// and gives back what is deleted.
TEST(DrawTool, DisplayListOperationsByTheirNames) {
  testkit::TempDir dir;
  // The first query spans 0 to 100: feature 5 at 10 to 20 and feature 3 at 0 to 1000 meet it,
  // while feature 7 starts at 500. With 5 renumbered to 9 and 3 deleted, the second query, over
  // the whole raster, finds 7 and 9. The second delete of 7 asks for a number that is no longer in
  // the tree.
  testkit::spit(dir / "s.txt",
                "CreateDisplayList [0 0 1023 1023] 2\n"
                "InsertFeature 1 5 [10 10 20 20]\n"
                "InsertFeature 1 7 [500 500 600 600]\n"
                "InsertFeature 1 3 [0 0 1000 1000]\n"
                "WindowQuery 1 1 [0 0 100 100]\n"
                "ChangeRecno 1 5 9\n"
                "DeleteFeature 1 3\n"
                "WindowQuery 1 2 [0 0 1023 1023]\n"
                "CreateSingleFeatureTree 1 7\n"
                "FeatureTreeInsert 1 1 9\n"
                "FeatureTreeDelete 1 7\n"
                "FeatureTreeDelete 1 7\n"
                "FreeDisplayList 1\n");
  const testkit::Outcome r = testkit::run_program({vokdev(), "map", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string calls = without_device_lines(r.out);
  // A feature tree delete prints the number it took out and then what remains, so the repeated
  // delete gives 0 and an unchanged [9].
  EXPECT_EQ(calls,
            "CreateDisplayList 1\nInsertFeature 1\nInsertFeature 1\nInsertFeature 1\n"
            "WindowQuery 1 [3 5]\nChangeRecno 1\nDeleteFeature 1\nWindowQuery 1 [7 9]\n"
            "CreateSingleFeatureTree 1\nFeatureTreeInsert 1 1 [7 9]\nFeatureTreeDelete 7 [9]\n"
            "FeatureTreeDelete 0 [9]\nFreeDisplayList 1\n");
}

// The steps of the two indexes by their names: the number index's balance
// codes through a double rotation and a deletion, a duplicate refused, and an
// entry taken out of the number index leaving the window it was drawn in.
TEST(DrawTool, DisplayListStepsByTheirNames) {
  testkit::TempDir dir;
  // Inserting 3, 2, 1 puts 2 at the root. Number 9 then goes to the right of 3, and 8 to the left
  // of 9, which forces the double rotation. Number 8 is entered in the number index alone, while 9
  // is also put into the quads by QInsert, so the first window query lists 9 but not 8.
  testkit::spit(dir / "s.txt",
                "CreateDisplayList [0 0 63 63] 1\n"
                "InsertFeature 1 3 [10 10 13 13]\n"
                "InsertFeature 1 2 [10 10 14 14]\n"
                "InsertFeature 1 1 [50 50 55 55]\n"
                "AVLinsert 1 [] 9 [40 0 42 2]\n"
                "AVLinsert 1 [] 8 [0 0 0 0]\n"
                "AVLinsert 1 [] 8 [0 0 0 0]\n"
                "QInsert 1 [] 9 1\n"
                "WindowQuery 1 1 [0 0 63 63]\n"
                "AVLdelete 1 [] 2\n"
                "WindowQuery 1 1 [0 0 63 63]\n"
                "AVLremoveNode 1 [9]\n"
                "Rotate 1 [] 1\n"
                "QFind 1 [] 2\n"
                "DoNotBranch 1 [3] [0 0 1 1]\n"
                "QDelete 1 [] 1 [50 50 55 55]\n"
                "QFreeTree 1 [] 1\n"
                "AVLfind 1 [] 3\n"
                "FreeDisplayList 1\n");
  const testkit::Outcome r = testkit::run_program({vokdev(), "map", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string calls = without_device_lines(r.out);
  // The index is printed as pairs of record number and balance code, each node before its left and
  // then its right subtree. AVLremoveNode takes 9 off without correcting the code above it, so 8
  // still shows 2 with no child left. Rotate then lifts 8 over 3 and writes 0 for both, without
  // measuring heights: the nodes now form the chain 8, 3, 1.
  EXPECT_EQ(calls,
            "CreateDisplayList 1\nInsertFeature 1\nInsertFeature 1\nInsertFeature 1\n"
            "AVLinsert 1 [2 2 1 0 3 2 9 0]\n"
            "AVLinsert 1 [2 2 1 0 8 0 3 0 9 0]\n"  // 8 rose between 3 and 9
            "Error: AVLinsert: Already in tree\n"
            "AVLinsert 0 [2 2 1 0 8 0 3 0 9 0]\n"
            "QInsert 1 0 [] []\n"
            "WindowQuery 1 [1 2 3 9]\n"
            "AVLdelete 1 [3 2 1 0 8 2 9 0]\n"  // 3 took the root and its balance
            "WindowQuery 1 [1 3 9]\n"
            "AVLremoveNode 1 9 [3 2 1 0 8 2]\n"
            "Rotate 1 [8 0 3 0 1 0]\n"
            "QFind 0 0\n"
            "DoNotBranch 0\n"
            "QDelete 1 [] [3]\n"  // the children merged back into the root
            "QFreeTree 1 [] []\n"
            "AVLfind 0 0\n"
            "FreeDisplayList 1\n");
}
