// Occupancy grids: layout, marking, testing and placing, checked on fixed
// cases and against a cell-by-cell model on random layouts of rectangles.
#include "vplib/symbols/occupancy_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Reals = std::vector<float>;

class Grids : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::ovpgrid_init();
    vp::ovpgrid_set_flag(0);
  }
  void TearDown() override {
    vp::ovpgrid_init();
    vp::ovpgrid_set_flag(0);
  }
  static int create(const std::string& name, float x0, float y0, float x1, float y1, float cell) {
    int s = -1;
    vp::ovpgrid_create(name, x0, y0, x1, y1, cell, s, static_cast<int>(name.size()));
    return s;
  }
  static int mark(const std::string& name, const Reals& xs, const Reals& ys) {
    int s = -1;
    vp::ovpgrid_mark(name, static_cast<int>(xs.size()), xs, ys, s, static_cast<int>(name.size()));
    return s;
  }
  static int test(const std::string& name, const Reals& xs, const Reals& ys, float dx = 0, float dy = 0) {
    int s = -1;
    vp::ovpgrid_test(name, static_cast<int>(xs.size()), xs, ys, dx, dy, s, static_cast<int>(name.size()));
    return s;
  }
  static const vp::OccupancyGrid& grid(std::size_t k) { return *vp::ovpgrid_list().at(k); }
};

TEST(PointInPolygon, ClassifiesInsideOutsideVerticesAndEdges) {
  const Reals x{0, 1, 1, 0}, y{0, 0, 1, 1};
  const Reals cx{0, 1, 1, 0, 0}, cy{0, 0, 1, 1, 0};
  struct Case {
    float px, py;
    int result;
  };
  const std::vector<Case> cases{{0.5f, 0.5f, 1}, {2, 0.5f, 2},  {1, 1, 3},    {0.5f, 0, 4},
                                {0, 0.5f, 4},    {0.5f, -1, 2}, {0.5f, 2, 2}, {-0.5f, 0.5f, 2}};
  for (const Case& c : cases) {
    int r = 0;
    vp::PNTPLY(x, y, 4, c.px, c.py, r);
    EXPECT_EQ(r, c.result) << c.px << " " << c.py;
    vp::PNTPLY(cx, cy, 5, c.px, c.py, r);
    EXPECT_EQ(r, c.result) << "closed " << c.px << " " << c.py;
  }
  // Below a vertex where the outline touches the vertical line and turns back.
  const Reals tx{0, 2, 4, 4, 0}, ty{0, 2, 0, 4, 4};
  int r = 0;
  vp::PNTPLY(tx, ty, 5, 2, 1, r);
  EXPECT_EQ(r, 2);
  vp::PNTPLY(tx, ty, 5, 2, 3, r);
  EXPECT_EQ(r, 1);
  vp::PNTPLY(Reals{0, 1, 0}, Reals{0, 1, 0}, 3, 0.5f, 0.5f, r);
  EXPECT_EQ(r, 99);
}

TEST_F(Grids, CreationLaysOutCellsAndRefusesBadRequests) {
  EXPECT_EQ(create("A", 0, 0, 10, 10, 3), 0);
  EXPECT_EQ(grid(0).columns, 1);
  EXPECT_EQ(grid(0).rows, 1);
  EXPECT_FLOAT_EQ(grid(0).cell_width, 10);
  EXPECT_EQ(create("B", 0, 0, 10, 10, 1), 0);
  EXPECT_EQ(grid(1).columns, 10);
  EXPECT_EQ(grid(1).rows, 10);
  EXPECT_FLOAT_EQ(grid(1).cell_height, 1);
  struct Case {
    std::string name;
    float x0, y0, x1, y1, cell;
    int status;
  };
  const std::vector<Case> cases{
      {"", 0, 0, 10, 10, 1, 1},      {std::string(31, 'N'), 0, 0, 10, 10, 1, 2},
      {"A", 0, 0, 10, 10, 1, 3},     {"BIGGER", 0, 0, 10, 10, 1, 0},  // "B" is its beginning, not the reverse
      {"BIG", 0, 0, 10, 10, 1, 3},                                    // the beginning of an existing name
      {"C", 0, 0, 10, 10, 0, 4},     {"C", 5, 0, 5, 10, 1, 5},
      {"C", 0, 3, 10, 2, 1, 6},      {"C", 0, 0, 0.5f, 10, 1, 10},  // narrower than a cell: no columns
      {"C", 0, 0, 10, 0.25f, 1, 10}, {std::string(30, 'N'), 0, 0, 10, 10, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(create(c.name, c.x0, c.y0, c.x1, c.y1, c.cell), c.status) << c.name;
  EXPECT_EQ(vp::ovpgrid_list().size(), 4u);
  // A huge extent is held to 32-bit cell counts.
  EXPECT_EQ(create("HUGE", 0, 0, 1e9f, 1e9f, 1e-3f), 0);
  EXPECT_LE(static_cast<long long>(vp::ovpgrid_list().back()->columns) * vp::ovpgrid_list().back()->rows, 2147483647LL);
  int s = -1;
  vp::ovpgrid_delete("HUGE", s, 4);
  EXPECT_EQ(s, 0);
  vp::ovpgrid_delete("HUGE", s, 4);
  EXPECT_EQ(s, 1);
  vp::ovpgrid_clear_all(s);
  EXPECT_EQ(s, 0);
  vp::ovpgrid_delete_all(s);
  EXPECT_EQ(s, 0);
  EXPECT_TRUE(vp::ovpgrid_list().empty());
}

TEST_F(Grids, MarkTestAndTheTemplateGrid) {
  ASSERT_EQ(create("A", 0, 0, 10, 10, 3), 0);
  ASSERT_EQ(create("G", 0, 0, 10, 10, 1), 0);
  const Reals tx{2, 5, 2, 2}, ty{2, 2, 5, 2};
  EXPECT_EQ(test("G", Reals{2, 5, 2}, Reals{2, 2, 5}), 1);
  EXPECT_EQ(test("G", Reals{2, 5, 2, 2.5f}, ty), 2);
  EXPECT_EQ(test("X", tx, ty), 3);
  EXPECT_EQ(test("G", tx, ty), 0);
  // Outside the extent: marking does nothing, testing gives 4; partly
  // outside gives 5.
  EXPECT_EQ(mark("G", Reals{20, 25, 20, 20}, ty), 0);
  EXPECT_TRUE(std::all_of(grid(1).row_bits.begin(), grid(1).row_bits.end(), [](const auto& r) { return r.empty(); }));
  EXPECT_EQ(test("G", tx, ty, 20, 0), 4);
  EXPECT_EQ(test("G", tx, ty, 6, 0), 5);
  // A vertex at xmax lies in the column past the last one.
  EXPECT_EQ(test("A", Reals{2, 10, 2, 2}, ty), 5);
  // Marked cells are occupied for the triangle and for anything on them.
  EXPECT_EQ(mark("G", tx, ty), 0);
  EXPECT_EQ(test("G", tx, ty), 5);
  EXPECT_EQ(test("G", tx, ty, 4, 4), 0);
  EXPECT_EQ(test("G", Reals{3.2f, 3.8f, 3.8f, 3.2f}, Reals{2.2f, 2.2f, 2.8f, 2.2f}), 5);
  int s = -1;
  vp::ovpgrid_unmark("G", 4, tx, ty, s, 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(test("G", tx, ty), 0);
  // The template flag without a template grid.
  vp::ovpgrid_set_flag(1);
  EXPECT_EQ(test("G", tx, ty), 3);
  ASSERT_EQ(create("TEMPLATE1", 0, 0, 10, 10, 1), 0);
  EXPECT_EQ(test("G", tx, ty), 0);
  EXPECT_EQ(mark("TEMPLATE1", tx, ty), 0);
  EXPECT_EQ(test("G", tx, ty), 5);
  EXPECT_EQ(test("G", tx, ty, 4, 4), 0);
  vp::ovpgrid_set_flag(0);
  EXPECT_EQ(test("G", tx, ty), 0);
  vp::ovpgrid_clear("TEMPLATE1", s, 9);
  EXPECT_EQ(s, 0);
  EXPECT_TRUE(grid(2).row_bits[2].empty());
}

TEST_F(Grids, SearchTriesEightDirectionsARingAtATime) {
  ASSERT_EQ(create("G", 0, 0, 20, 20, 1), 0);
  const Reals bx{9.5f, 10.5f, 10.5f, 9.5f, 9.5f}, by{9.5f, 9.5f, 10.5f, 10.5f, 9.5f};
  float dx = 9, dy = 9;
  int s = -1;
  vp::ovpgrid_test_box("G", 2, 1, 5, bx, by, dx, dy, s, 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  for (const auto& [mx, ms, st] : std::vector<std::tuple<float, float, int>>{{0, 1, 4}, {1, 2, 5}, {2, 0, 6}}) {
    vp::ovpgrid_test_box("G", mx, ms, 5, bx, by, dx, dy, s, 1);
    EXPECT_EQ(s, st) << mx << " " << ms;
  }
  // Cover everything within radius 2 of the box: nothing free.
  ASSERT_EQ(mark("G", Reals{6, 14, 14, 6, 6}, Reals{6, 6, 14, 14, 6}), 0);
  vp::ovpgrid_test_box("G", 2, 1, 5, bx, by, dx, dy, s, 1);
  EXPECT_EQ(s, 7);
  // With a free place east at radius 5 the search finds it.
  vp::ovpgrid_test_box("G", 6, 1, 5, bx, by, dx, dy, s, 1);
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(dx, 5, 1e-5);
  EXPECT_NEAR(dy, 0, 1e-5);
  vp::ovpgrid_place_box("G", 6, 1, 5, bx, by, dx, dy, s, 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(test("G", bx, by, 5, 0), 5);  // placed there
  // A box off the extent: the first test gives 4, the search 104.
  vp::ovpgrid_test_box("G", 2, 1, 5, Reals{30, 31, 31, 30, 30}, by, dx, dy, s, 1);
  EXPECT_EQ(s, 104);
}

// Random rectangles with corners on cell centres against a model of the
// cells: each test answers as the model does, and rectangles placed after a
// free test never overlap or touch.
TEST_F(Grids, RandomRectanglesAgreeWithACellModel) {
  std::mt19937 rng(123);
  constexpr int kCells = 40;
  ASSERT_EQ(create("R", 0, 0, kCells, kCells, 1), 0);
  std::set<std::pair<int, int>> occupied;
  std::vector<std::array<int, 4>> placed;
  std::uniform_int_distribution<int> at(-3, kCells + 2), size(0, 6);
  for (int k = 0; k < 3000; ++k) {
    const int c0 = at(rng), r0 = at(rng), c1 = c0 + size(rng), r1 = r0 + size(rng);
    // Corners on the centres of cells c0..c1 and r0..r1.
    const float x0 = c0 + 0.5f, x1 = c1 + 0.5f, y0 = r0 + 0.5f, y1 = r1 + 0.5f;
    const Reals xs{x0, x1, x1, x0, x0}, ys{y0, y0, y1, y1, y0};
    // A rectangle of no width or height has fewer than 3 distinct vertices:
    // no cell centre can be decided against it, so it covers every cell of
    // its box widened by one cell.
    const bool flat = c0 == c1 || r0 == r1;
    const std::array<int, 4> cover{std::max(flat ? c0 - 1 : c0, 0), std::max(flat ? r0 - 1 : r0, 0),
                                   std::min(flat ? c1 + 1 : c1, kCells - 1), std::min(flat ? r1 + 1 : r1, kCells - 1)};
    int want = 0;
    if (x0 > kCells || x1 < 0 || y0 > kCells || y1 < 0) want = 4;
    else if (c0 < 0 || r0 < 0 || c1 >= kCells || r1 >= kCells) want = 5;
    else
      for (int c = cover[0]; c <= cover[2] && want == 0; ++c)
        for (int r = cover[1]; r <= cover[3] && want == 0; ++r)
          if (occupied.count({c, r}) != 0) want = 5;
    ASSERT_EQ(test("R", xs, ys), want) << k << ": " << c0 << " " << r0 << " " << c1 << " " << r1;
    if (want != 0 || k % 3 == 0) continue;
    ASSERT_EQ(mark("R", xs, ys), 0);
    for (int c = cover[0]; c <= cover[2]; ++c)
      for (int r = cover[1]; r <= cover[3]; ++r) occupied.insert({c, r});
    placed.push_back(cover);
  }
  for (std::size_t a = 0; a < placed.size(); ++a)
    for (std::size_t b = a + 1; b < placed.size(); ++b) {
      const auto& p = placed[a];
      const auto& q = placed[b];
      const bool apart = p[2] < q[0] || q[2] < p[0] || p[3] < q[1] || q[3] < p[1];
      EXPECT_TRUE(apart) << a << " " << b;
    }
  EXPECT_GT(placed.size(), 50u);
}

// The cells are decided by the point-in-polygon test of overposted text:
// the same answers for the same polygon, a polygon of two distinct points
// (a label box of no height) among them.
TEST_F(Grids, CellsAreDecidedByTheTextOverpostingTest) {
  ASSERT_EQ(create("G", 0, 0, 10, 10, 1), 0);
  const Reals fx{2.5f, 6.5f, 6.5f, 2.5f, 2.5f}, fy{4.5f, 4.5f, 4.5f, 4.5f, 4.5f};
  int r = 0;
  vp::PNTPLY(fx.data(), fy.data(), 5, 4.5f, 3.5f, r);
  EXPECT_EQ(r, 99);
  ASSERT_EQ(mark("G", fx, fy), 0);
  for (int row = 0; row < 10; ++row)
    for (int c = 0; c < 10; ++c)
      EXPECT_EQ(grid(0).occupied(row, c), row >= 3 && row <= 5 && c >= 1 && c <= 7) << row << " " << c;
}

}  // namespace
