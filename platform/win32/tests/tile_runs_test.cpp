// The runs of changed squares the display sends along a row of the screen.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "tile_runs.hpp"

namespace {

using Runs = std::vector<std::pair<int, int>>;

// Each square asked once, from the left, with its width; the runs end at the
// row's right edge, however wide the row is.
TEST(TileRuns, RunsOfChangedSquaresStayInsideTheRow) {
  const struct Case {
    int width;
    std::set<int> changed;  // the columns of the changed squares
    Runs runs;
  } cases[] = {
      {1280, {0, 64, 1216}, {{0, 128}, {1216, 64}}},
      {1000, {960}, {{960, 40}}},        // the last, narrower square
      {1000, {896, 960}, {{896, 104}}},  // a run through the last square
      {1000, {0, 64, 128, 192, 256, 320, 384, 448, 512, 576, 640, 704, 768, 832, 896, 960}, {{0, 1000}}},
      {50, {0}, {{0, 50}}},  // one square narrower than a square
      {1000, {}, {}},
      {0, {}, {}},
      {200, {0, 128}, {{0, 64}, {128, 64}}},
      {200, {0, 128, 192}, {{0, 64}, {128, 72}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> asked;
    const Runs runs = win32::detail::changed_runs(c.width, 64, [&](int x, int w) {
      asked.emplace_back(x, w);
      return c.changed.count(x) > 0;
    });
    EXPECT_EQ(runs, c.runs) << "width " << c.width;
    Runs squares;
    for (int x = 0; x < c.width; x += 64) squares.emplace_back(x, std::min(64, c.width - x));
    EXPECT_EQ(asked, squares) << "width " << c.width;
  }
}

}  // namespace
