// Mirrored twins of an image drawing: the transformation that shows the same
// image box upside down, right to left or both, and what the twin's drawing
// must leave: the upright drawing flipped within the box.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mirror_twins {

using Transform = std::array<double, 6>;

struct Flip {
  bool cols = false, rows = false;
  std::string name() const { return cols && rows ? "both" : cols ? "columns" : rows ? "rows" : "none"; }
};

// The upright image of cols x rows cells at scale s with cell (0, 0) at
// device (e, f).
inline Transform upright(double s, double e, double f) { return {s, 0, 0, s, e, f}; }

// The twin of an upright transformation: cell (c, r) where the upright one
// puts cell (cols - 1 - c, r), (c, rows - 1 - r) or both.
inline Transform twin(const Transform& t, int cols, int rows, Flip flip) {
  Transform m = t;
  if (flip.cols) {
    m[0] = -t[0];
    m[4] = t[4] + t[0] * (cols - 1);
  }
  if (flip.rows) {
    m[3] = -t[3];
    m[5] = t[5] + t[3] * (rows - 1);
  }
  return m;
}

// A device picture of width x height pixels, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What the twin of the upright T drawn into the rectangle (x0, y0, x1, y1
// inclusive) leaves: the upright drawing flipped about the middle of the
// image box, `outside` beyond the rectangle. `up` shows the whole image
// drawn by T moved by (dx, dy) whole pixels.
inline Picture flipped(const Picture& up, int dx, int dy, const Transform& t, int cols, int rows, Flip flip,
                       const int (&rect)[4], std::uint32_t outside) {
  // Twice the box's middle: the first and last cell centres' sum.
  const double sum_x = 2 * t[4] + t[0] * (cols - 1), sum_y = 2 * t[5] + t[3] * (rows - 1);
  Picture e = up;
  for (int y = 0; y < up.height; ++y)
    for (int x = 0; x < up.width; ++x) {
      const int sx = (flip.cols ? static_cast<int>(sum_x) - x : x) + dx;
      const int sy = (flip.rows ? static_cast<int>(sum_y) - y : y) + dy;
      const bool in = x >= rect[0] && x <= rect[2] && y >= rect[1] && y <= rect[3];
      const bool seen = sx >= 0 && sy >= 0 && sx < up.width && sy < up.height;
      e.pixels[static_cast<std::size_t>(y) * up.width + x] = in && seen ? up.at(sx, sy) : outside;
    }
  return e;
}

// The first differing pixel, or "" when the pictures agree.
inline std::string difference(const Picture& got, const Picture& want) {
  if (got.width != want.width || got.height != want.height) return "sizes differ";
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (got.at(x, y) != want.at(x, y))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got.at(x, y)) + " not " +
               std::to_string(want.at(x, y));
  return "";
}

}  // namespace mirror_twins
