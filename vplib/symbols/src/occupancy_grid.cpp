// Occupancy grids for overposting.
#include "vplib/symbols/occupancy_grid.hpp"

#include <algorithm>
#include <cmath>
#include <new>

namespace vp {

namespace {

// While this is set, ovpgrid_test also asks that the polygon be free on the grid found as
// TEMPLATE1. ovpgrid_init leaves the flag as it is.
bool g_template = false;

// Truncation toward zero, held inside the range of a 32-bit count.
int cell_index(double v) { return static_cast<int>(std::clamp(std::trunc(v), -2.0e9, 2.0e9)); }

// Matches by prefix: the first length characters of name are compared with the start of each grid
// name in list order, and the first hit wins. With grids "ABC" and "ABD", the key "AB" finds
// whichever was created first. A length of zero or less gives an empty key, which matches the
// first grid in the list.
OccupancyGrid* find(std::string_view name, int length) {
  length = std::clamp(length, 0, static_cast<int>(name.size()));
  const std::string_view key = name.substr(0, static_cast<std::size_t>(length));
  for (const auto& g : ovpgrid_list())
    if (g->name.size() >= key.size() && std::string_view(g->name).substr(0, key.size()) == key) return g.get();
  return nullptr;
}

struct Box {
  float x0, y0, x1, y1;
};

// Reads point 0 unchecked and skips point n - 1, so shape_status must have passed first: it
// ensures that there are points and that the last repeats the first.
Box box_of(int n, std::span<const float> xs, std::span<const float> ys, float dx, float dy) {
  Box b{xs[0] + dx, ys[0] + dy, xs[0] + dx, ys[0] + dy};
  for (int k = 1; k <= n - 2; ++k) {
    b.x0 = std::min(b.x0, xs[k] + dx);
    b.x1 = std::max(b.x1, xs[k] + dx);
    b.y0 = std::min(b.y0, ys[k] + dy);
    b.y1 = std::max(b.y1, ys[k] + dy);
  }
  return b;
}

bool outside(const OccupancyGrid& g, const Box& b) {
  return b.x0 > g.xmax || b.x1 < g.xmin || b.y0 > g.ymax || b.y1 < g.ymin;
}

// The result can lie below 0 or past the last column, so callers test or clamp it before indexing.
// With xmin 0 and cells 10 wide, x = 25 gives 2.5, hence column 2.
int column_of(const OccupancyGrid& g, float x) { return cell_index((x - g.xmin) / g.cell_width); }
int row_of(const OccupancyGrid& g, float y) { return cell_index((y - g.ymin) / g.cell_height); }

struct Range {
  int c0, r0, c1, r1;
};

// Inclusive range, widened by one cell on each side and cut to the grid: columns 0 to 3 of 10
// become 0 to 4. For a box off the grid the first index can exceed the last, and the loops then do
// nothing.
Range range_of(const OccupancyGrid& g, const Box& b) {
  return {std::max(column_of(g, b.x0) - 1, 0), std::max(row_of(g, b.y0) - 1, 0),
          std::min(column_of(g, b.x1) + 1, g.columns - 1), std::min(row_of(g, b.y1) + 1, g.rows - 1)};
}

float centre_x(const OccupancyGrid& g, int c) { return g.xmin + g.cell_width / 2 + g.cell_width * c; }
float centre_y(const OccupancyGrid& g, int r) { return g.ymin + g.cell_height / 2 + g.cell_height * r; }

// A row gets its bits when it is first marked; until then an empty vector stands for a row with no
// occupied cell. 20 columns take 20 / 8 + 1 = 3 bytes.
bool row_ready(OccupancyGrid& g, int r) {
  auto& bits = g.row_bits[static_cast<std::size_t>(r)];
  if (!bits.empty()) return true;
  try {
    bits.assign(static_cast<std::size_t>(g.columns / 8 + 1), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Columns fill a byte from its lowest bit up: column 10 is bit 2 of byte 1, mask 4. occupied()
// reads the same layout, so the two must change together.
void set_cell(OccupancyGrid& g, int r, int c, bool on) {
  auto& bits = g.row_bits[static_cast<std::size_t>(r)];
  if (bits.empty()) return;
  const auto mask = static_cast<std::uint8_t>(1u << (c % 8));
  if (on) bits[static_cast<std::size_t>(c / 8)] |= mask;
  else bits[static_cast<std::size_t>(c / 8)] &= static_cast<std::uint8_t>(~mask);
}

// 1, 2 for the polygon's shape (fewer than 4 points, not closed), else 0.
int shape_status(int n, std::span<const float> xs, std::span<const float> ys) {
  if (n <= 3 || static_cast<int>(std::min(xs.size(), ys.size())) < n) return 1;
  if (xs[n - 1] != xs[0] || ys[n - 1] != ys[0]) return 2;
  return 0;
}

// A cell is one bit with no count of owners, so unmarking a polygon also frees cells that an
// overlapping polygon had marked. When memory runs out (status 4), cells marked so far stay
// marked.
void mark_cells(std::string_view name, int n, std::span<const float> xs, std::span<const float> ys, int& status,
                int length, bool on) {
  status = 99;
  if (const int s = shape_status(n, xs, ys); s != 0) {
    status = s;
    return;
  }
  OccupancyGrid* g = find(name, length);
  if (g == nullptr) {
    status = 3;
    return;
  }
  const Box b = box_of(n, xs, ys, 0, 0);
  if (outside(*g, b) || g->columns <= 0 || g->rows <= 0) {
    status = 0;
    return;
  }
  const Range rg = range_of(*g, b);
  // The cells under the vertices are set first, so a polygon too small to contain a cell centre
  // still occupies the cells its corners fall in. Vertices off the grid are skipped.
  for (int k = 0; k <= n - 2; ++k) {
    const int c = column_of(*g, xs[k]), r = row_of(*g, ys[k]);
    if (c < 0 || c >= g->columns || r < 0 || r >= g->rows) continue;
    if (on && !row_ready(*g, r)) {
      status = 4;
      return;
    }
    set_cell(*g, r, c, on);
  }
  for (int r = rg.r0; r <= rg.r1; ++r) {
    if (on && !row_ready(*g, r)) {
      status = 4;
      return;
    }
    if (g->row_bits[static_cast<std::size_t>(r)].empty()) continue;
    for (int c = rg.c0; c <= rg.c1; ++c) {
      int res = 0;
      // The closing point is left out of the count, and any answer but 2 makes the cell part of
      // the polygon.
      PNTPLY(xs, ys, n - 1, centre_x(*g, c), centre_y(*g, r), res);
      if (res != 2) set_cell(*g, r, c, on);
    }
  }
  status = 0;
}

// Steps shared by the test of the named grid and of the template grid: 5 when
// a vertex lies off the grid or any covered cell is occupied, else 0.
int covered_cells(const OccupancyGrid& g, int n, std::span<const float> xs, std::span<const float> ys, float dx,
                  float dy) {
  const Box b = box_of(n, xs, ys, dx, dy);
  const Range rg = range_of(g, b);
  for (int k = 0; k <= n - 2; ++k) {
    const int c = column_of(g, xs[k] + dx), r = row_of(g, ys[k] + dy);
    if (c < 0 || c >= g.columns || r < 0 || r >= g.rows || g.occupied(r, c)) return 5;
  }
  for (int r = rg.r0; r <= rg.r1; ++r) {
    if (g.row_bits[static_cast<std::size_t>(r)].empty()) continue;
    for (int c = rg.c0; c <= rg.c1; ++c) {
      if (!g.occupied(r, c)) continue;
      int res = 0;
      // Moving the centre back by the shift tests the same thing as moving the polygon, without a
      // shifted copy of its points.
      PNTPLY(xs, ys, n - 1, centre_x(g, c) - dx, centre_y(g, r) - dy, res);
      if (res != 2) return 5;
    }
  }
  return 0;
}

}  // namespace

// A position off the grid reads as free, so callers that must refuse such positions test the
// indices themselves, as covered_cells does for the vertices.
bool OccupancyGrid::occupied(int row, int column) const {
  if (row < 0 || row >= rows || column < 0 || column >= columns) return false;
  const auto& bits = row_bits[static_cast<std::size_t>(row)];
  return !bits.empty() && (bits[static_cast<std::size_t>(column / 8)] >> (column % 8) & 1u) != 0;
}

std::vector<std::unique_ptr<OccupancyGrid>>& ovpgrid_list() {
  static std::vector<std::unique_ptr<OccupancyGrid>> list;
  return list;
}

bool ovpgrid_template_flag() { return g_template; }

void ovpgrid_init() { ovpgrid_list().clear(); }

void ovpgrid_create(std::string_view name, float xmin, float ymin, float xmax, float ymax, float cell, int& status,
                    int length) {
  status = 99;
  if (length <= 0 || name.empty()) {
    status = 1;
    return;
  }
  if (length >= 31) {
    status = 2;
    return;
  }
  length = std::min(length, static_cast<int>(name.size()));
  // As find matches prefixes, "AB" is refused while "ABC" exists, yet "ABC" may follow "AB". A
  // full name therefore reaches its own grid and not an earlier one, which ovpgrid_clear_all
  // relies on.
  if (find(name, length) != nullptr) {
    status = 3;
    return;
  }
  // Written as a negated comparison so that a NaN is refused too.
  if (!(cell > 0)) {
    status = 4;
    return;
  }
  if (!(xmax > xmin)) {
    status = 5;
    return;
  }
  if (!(ymax > ymin)) {
    status = 6;
    return;
  }
  const float w = xmax - xmin, h = ymax - ymin;
  float s = cell;
  // Enlarges the cell where needed so that neither side holds more than about 46341 cells, which
  // keeps their product within a 32-bit count.
  const float root = std::sqrt(2147483647.0f);
  if (root < (w + 1) / s) s = (w + 1) / root;
  if (root < (h + 1) / s) s = (h + 1) / root;
  // The number of cells allowed. An extent of 100 by 50 with cell 10 gives 5001 / 100, cut to 50;
  // f is then 10 and the grid gets 10 columns and 5 rows.
  const double budget = std::trunc(std::trunc(static_cast<double>(w) * h + 1) / (static_cast<double>(s) * s));
  if (!(budget > 0)) {
    status = 10;
    return;
  }
  const long long c = static_cast<long long>(std::min(budget, 4.0e18));
  const float f = std::sqrt(static_cast<float>(static_cast<double>(w) * h / static_cast<double>(c)));
  float side = std::max(f, s);
  if (s < side) side = 2 * side;
  long long columns = static_cast<long long>(w / side), rows = static_cast<long long>(h / side);
  // An extent narrower or lower than a cell holds no cell.
  if (columns <= 0 || rows <= 0) {
    status = 10;
    return;
  }
  float cw = w / static_cast<float>(columns), ch = h / static_cast<float>(rows);
  // Dropping a column widens the remaining cells and dropping a row heightens them, so each step
  // stretches the shorter side of the cell until the count fits.
  while (columns * rows > c) {
    if (ch > cw) {
      --columns;
      cw = w / static_cast<float>(columns);
    } else {
      --rows;
      ch = h / static_cast<float>(rows);
    }
  }
  std::unique_ptr<OccupancyGrid> g;
  try {
    g = std::make_unique<OccupancyGrid>();
  } catch (const std::bad_alloc&) {
    status = 8;
    return;
  }
  g->name = std::string(name.substr(0, static_cast<std::size_t>(length)));
  g->xmin = xmin;
  g->ymin = ymin;
  g->xmax = xmax;
  g->ymax = ymax;
  g->cell_width = cw;
  g->cell_height = ch;
  g->columns = static_cast<int>(columns);
  g->rows = static_cast<int>(rows);
  try {
    // The rows start out empty and take memory only when marked. If either step here fails, the
    // unique_ptr frees the grid and the list is unchanged.
    g->row_bits.resize(static_cast<std::size_t>(rows));
    ovpgrid_list().push_back(std::move(g));
  } catch (const std::bad_alloc&) {
    status = 9;
    return;
  }
  status = 0;
}

void ovpgrid_delete(std::string_view name, int& status, int length) {
  status = 99;
  OccupancyGrid* g = find(name, length);
  if (g == nullptr) {
    status = 1;
    return;
  }
  auto& list = ovpgrid_list();
  std::erase_if(list, [g](const auto& p) { return p.get() == g; });
  status = 0;
}

void ovpgrid_delete_all(int& status) {
  status = 99;
  auto& list = ovpgrid_list();
  while (!list.empty()) {
    int s = 0;
    // The name passed is a view into the grid about to be destroyed; ovpgrid_delete reads it only
    // in find, before the erase.
    ovpgrid_delete(list.front()->name, s, static_cast<int>(list.front()->name.size()));
    if (s != 0) {
      status = 100 + s;
      return;
    }
  }
  status = 0;
}

void ovpgrid_clear(std::string_view name, int& status, int length) {
  status = 99;
  OccupancyGrid* g = find(name, length);
  if (g == nullptr) {
    status = 1;
    return;
  }
  // Swapping with an empty vector gives the memory back, and the empty row again means that no
  // cell in it is occupied.
  for (auto& row : g->row_bits) std::vector<std::uint8_t>().swap(row);
  status = 0;
}

void ovpgrid_clear_all(int& status) {
  status = 99;
  for (const auto& g : ovpgrid_list()) {
    int s = 0;
    ovpgrid_clear(g->name, s, static_cast<int>(g->name.size()));
    if (s != 0) {
      status = 100 + s;
      return;
    }
  }
  status = 0;
}

void ovpgrid_mark(std::string_view name, int n, std::span<const float> xs, std::span<const float> ys, int& status,
                  int length) {
  mark_cells(name, n, xs, ys, status, length, true);
}

void ovpgrid_unmark(std::string_view name, int n, std::span<const float> xs, std::span<const float> ys, int& status,
                    int length) {
  mark_cells(name, n, xs, ys, status, length, false);
}

// Status 4 means wholly off the grid, 5 partly off it or blocked. The template is consulted only
// once the named grid has proved free, and a missing template gives 3, the same as a missing named
// grid.
void ovpgrid_test(std::string_view name, int n, std::span<const float> xs, std::span<const float> ys, float dx,
                  float dy, int& status, int length) {
  status = 99;
  if (const int s = shape_status(n, xs, ys); s != 0) {
    status = s;
    return;
  }
  const OccupancyGrid* g = find(name, length);
  if (g == nullptr) {
    status = 3;
    return;
  }
  const Box b = box_of(n, xs, ys, dx, dy);
  if (outside(*g, b)) {
    status = 4;
    return;
  }
  if (b.x0 < g->xmin || b.y0 < g->ymin || b.x1 > g->xmax || b.y1 > g->ymax || covered_cells(*g, n, xs, ys, dx, dy)) {
    status = 5;
    return;
  }
  if (g_template) {
    const OccupancyGrid* t = find("TEMPLATE1", 9);
    if (t == nullptr) {
      status = 3;
      return;
    }
    status = covered_cells(*t, n, xs, ys, dx, dy);
    return;
  }
  status = 0;
}

// Tries the polygon in place, then on rings of radius step, 2 * step and so on up to max_distance,
// so a nearer ring wins over a farther one. With max_distance 10 and step 4 the rings are 4 and 8.
// found_dx and found_dy are written only with status 0.
void ovpgrid_test_box(std::string_view name, float max_distance, float step, int n, std::span<const float> xs,
                      std::span<const float> ys, float& found_dx, float& found_dy, int& status, int length) {
  status = 99;
  if (const int s = shape_status(n, xs, ys); s != 0) {
    status = s;
    return;
  }
  if (find(name, length) == nullptr) {
    status = 3;
    return;
  }
  if (!(max_distance > 0)) {
    status = 4;
    return;
  }
  if (max_distance < step) {
    status = 5;
    return;
  }
  if (!(step > 0)) {
    status = 6;
    return;
  }
  int s = 0;
  ovpgrid_test(name, n, xs, ys, 0, 0, s, length);
  if (s == 0) {
    found_dx = found_dy = 0;
    status = 0;
    return;
  }
  // Only a blocked position is worth searching from; any other status is passed on plus 100, so a
  // polygon wholly off the grid gives 104.
  if (s != 5) {
    status = 100 + s;
    return;
  }
  for (float rho = step; rho <= max_distance; rho += step) {
    // Eight directions, 45 degrees apart. The bound lies just under two pi, so the first direction
    // is not tried twice.
    for (float a = 0; a < 6.283f; a += 0.7853982f) {
      const float dx = rho * std::cos(a), dy = rho * std::sin(a);
      ovpgrid_test(name, n, xs, ys, dx, dy, s, length);
      if (s == 0) {
        found_dx = dx;
        found_dy = dy;
        status = 0;
        return;
      }
    }
  }
  status = 7;
}

void ovpgrid_place_box(std::string_view name, float max_distance, float step, int n, std::span<const float> xs,
                       std::span<const float> ys, float& found_dx, float& found_dy, int& status, int length) {
  ovpgrid_test_box(name, max_distance, step, n, xs, ys, found_dx, found_dy, status, length);
  if (status != 0) return;
  int s = 0;
  if (found_dx == 0 && found_dy == 0) {
    ovpgrid_mark(name, n, xs, ys, s, length);
  } else {
    // ovpgrid_mark takes no shift, so shifted copies are marked. The first and last points are
    // equal and get the same shift, which keeps the outline exactly closed.
    std::vector<float> mx(xs.begin(), xs.begin() + n), my(ys.begin(), ys.begin() + n);
    for (float& v : mx) v += found_dx;
    for (float& v : my) v += found_dy;
    ovpgrid_mark(name, n, mx, my, s, length);
  }
  status = s == 0 ? 0 : 1000 + s;
}

void ovpgrid_set_flag(int on) { g_template = on != 0; }

}  // namespace vp
