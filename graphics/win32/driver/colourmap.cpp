#include "driver/colourmap.hpp"

#include <algorithm>
#include <cmath>

namespace wsys {

ColourMapLayout& colour_map() {
  static ColourMapLayout m;
  return m;
}

namespace {
// The fixed colours: black, white, red, green, blue, cyan, magenta, yellow.
constexpr int kFixed[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                              {0, 0, 255}, {0, 255, 255},   {255, 0, 255}, {255, 255, 0}};

void set(ColourMapLayout& m, int i, int r, int g, int b) {
  m.red[i] = r;
  m.green[i] = g;
  m.blue[i] = b;
}
}  // namespace

int clrm_layout(int fixed, int& grey_levels, int& cube_request, int& total, int, int limit) {
  ColourMapLayout& m = colour_map();
  m = ColourMapLayout{};
  total = std::min({total, limit, 8192});
  if (total < 0) total = 0;
  fixed = std::clamp(fixed, 0, std::min(8, total));
  int side = 0;
  if (cube_request > 7 && total > 8) {
    side = static_cast<int>(std::cbrt(static_cast<double>(cube_request)) + 1e-9);
    while (side > 1 && fixed + grey_levels + side * side * side > total) --side;
    if (side < 2) side = 0;
  }
  const int cube = side * side * side;
  grey_levels = std::clamp(grey_levels, 0, std::max(0, total - fixed - cube));
  cube_request = cube;
  m.fixed = fixed;
  m.first_fixed = 0;
  m.cube_side = side;
  m.total = total;
  m.free_end = total - grey_levels - cube;
  m.grey_first = m.free_end;
  m.grey_levels = grey_levels;
  m.cube_first = m.grey_first + grey_levels;
  for (int i = 0; i < fixed; ++i) set(m, i, kFixed[i][0], kFixed[i][1], kFixed[i][2]);
  for (int i = 0; i < grey_levels; ++i) {
    const int v = grey_levels > 1 ? i * 255 / (grey_levels - 1) : 0;
    set(m, m.grey_first + i, v, v, v);
  }
  for (int r = 0; r < side; ++r)
    for (int g = 0; g < side; ++g)
      for (int b = 0; b < side; ++b)
        set(m, m.cube_first + (r * side + g) * side + b, r * 255 / (side - 1), g * 255 / (side - 1),
            b * 255 / (side - 1));
  return 1;
}

int clrm_alloc(int red, int green, int blue, int) {
  ColourMapLayout& m = colour_map();
  for (int i = m.fixed; i < m.free_end; ++i)
    if (!m.allocated[i]) {
      m.allocated[i] = true;
      set(m, i, red, green, blue);
      return i;
    }
  return -1;
}

int clrm_define(int index, int red, int green, int blue) {
  ColourMapLayout& m = colour_map();
  if (index < m.first_fixed || index >= m.free_end) return -1;
  set(m, index, red, green, blue);
  if (index >= m.fixed) m.allocated[index] = true;
  return index;
}

int clrm_match(int red, int green, int blue, int& distance) {
  const ColourMapLayout& m = colour_map();
  int best = -1;
  distance = 0;
  for (int i = 0; i < m.total; ++i) {
    if (i >= m.fixed && i < m.free_end && !m.allocated[i]) continue;
    const int dr = m.red[i] - red, dg = m.green[i] - green, db = m.blue[i] - blue;
    const int d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < distance) {
      best = i;
      distance = d;
    }
  }
  return best;
}

int clrm_level_count() { return colour_map().grey_levels + colour_map().cube_side; }
int clrm_cube_count() { return colour_map().cube_side * colour_map().cube_side * colour_map().cube_side; }
int clrm_free_count() {
  const ColourMapLayout& m = colour_map();
  int n = 0;
  for (int i = m.fixed; i < m.free_end; ++i)
    if (!m.allocated[i]) ++n;
  return n;
}

void cmyk_to_rgb(int c, int m, int y, int k, int& red, int& green, int& blue) {
  auto channel = [k](int x) { return static_cast<int>(std::lround((32000 - std::max(x, k)) / 125.4902)); };
  red = std::clamp(channel(c), 0, 255);
  green = std::clamp(channel(m), 0, 255);
  blue = std::clamp(channel(y), 0, 255);
}

}  // namespace wsys
