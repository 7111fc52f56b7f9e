// The runs of changed squares along one row of squares of the screen, the
// parts of the row that the display sends to the X server.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace win32::detail {

// The row is `width` pixels wide, cut into squares of `tile` pixels (the
// last one narrower when the width is no multiple of it). `changed(x, w)`
// is asked once for each square from the left, its column and width, and
// may copy the square as it answers. Each run of changed squares comes back
// as (x, width), never past the row's right edge.
template <typename Changed>
std::vector<std::pair<int, int>> changed_runs(int width, int tile, Changed&& changed) {
  std::vector<std::pair<int, int>> runs;
  int run = -1;
  for (int x = 0; x < width; x += tile) {
    const int w = std::min(tile, width - x);
    if (changed(x, w)) {
      if (run < 0) run = x;
    } else if (run >= 0) {
      runs.emplace_back(run, x - run);
      run = -1;
    }
  }
  if (run >= 0) runs.emplace_back(run, width - run);
  return runs;
}

}  // namespace win32::detail
