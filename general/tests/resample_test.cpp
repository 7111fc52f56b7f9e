// Grid resampling: the search window of the nearest non-missing cell, the
// bilinear mean with missing cells, cubic convolution with the parameter -1,
// rounding of integer layers, blocks and masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "general/resample.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/nodata.hpp"

namespace {

using namespace vok;
constexpr float M = vm::kMissingFloat;

// A float layer of cell size 10 with its lower-left corner at (0, 0),
// values given top row first.
int float_layer(const testkit::TempDir& dir, const std::string& name, int nc, int nr, const std::vector<float>& v) {
  const int layer = vm::CellLayerCreate(dir / name, vm::kCellFloat, nc, nr, 0, 0, 10, 10);
  EXPECT_GT(layer, 0);
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < nc; ++c) vm::PutWindowCell(layer, c, r, &v[static_cast<std::size_t>(r * nc + c)]);
  }
  return layer;
}

float at(double x, double y) {
  CellValue v{};
  InterpPoint(x, y, &v);
  return v.f;
}

TEST(Resample, SearchWindowsAndTheNearestFoundCell) {
  testkit::TempDir dir;
  struct Case {
    double cellsize;
    int tries;
  } cases[] = {{25, 9}, {200, 121}, {10, 1}, {4, 1}};
  const std::vector<float> v(25, M);
  const int layer = float_layer(dir, "n", 5, 5, v);
  for (const Case& c : cases) {
    ASSERT_EQ(InterpSetAll(&layer, 1, 4, c.cellsize), 0);
    EXPECT_EQ(InterpTries(0), c.tries) << c.cellsize;
  }
  ASSERT_EQ(InterpSetAll(&layer, 1, 1, 200), 0);
  EXPECT_EQ(InterpTries(0), 1);
  // The centre cell (2, 2) is missing; with window 3 the neighbours are
  // taken up, left, down, right, then the diagonals.
  struct Order {
    int c, r;
  } order[] = {{2, 1}, {1, 2}, {2, 3}, {3, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}};
  for (int k = 7; k >= 0; --k) {
    const float value = static_cast<float>(k + 1);
    vm::PutWindowCell(layer, order[k].c, order[k].r, &value);
    ASSERT_EQ(InterpSetAll(&layer, 1, 4, 25), 0);
    EXPECT_EQ(at(25, 25), value) << k;
    ASSERT_EQ(InterpSetAll(&layer, 1, 1, 25), 0);
    EXPECT_EQ(at(25, 25), M) << "method 1 takes the centre only";
  }
  ASSERT_EQ(InterpSetAll(&layer, 1, 1, 25), 0);
  EXPECT_EQ(at(25, 35), 1);
  EXPECT_EQ(at(-1, 25), M);  // outside the layer
  vm::CellLayerClose(layer);
}

TEST(Resample, BilinearMeansAndMissingCells) {
  testkit::TempDir dir;
  const int layer = float_layer(dir, "b", 2, 2, {1, 2, 3, 4});
  ASSERT_EQ(InterpSetAll(&layer, 1, 2, 10), 0);
  struct Case {
    double x, y;
    float want;
  } cases[] = {
      {5, 15, 1}, {15, 5, 4}, {10, 10, 2.5f}, {7.5, 12.5, 0.5625f * 1 + 0.1875f * 2 + 0.1875f * 3 + 0.0625f * 4},
      {2, 18, 1},  // beyond the centres: the nearest cells only
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(at(c.x, c.y), c.want) << c.x << " " << c.y;
  // One of the other three cells missing: the mean of the rest.
  const float m = M;
  vm::PutWindowCell(layer, 1, 1, &m);
  EXPECT_FLOAT_EQ(at(9.9, 10.1), (0.51f * 0.51f * 1 + 0.49f * 0.51f * 2 + 0.51f * 0.49f * 3) /
                                     (0.51f * 0.51f + 0.49f * 0.51f + 0.51f * 0.49f));
  EXPECT_FLOAT_EQ(at(7.5, 12.5), (0.5625f * 1 + 0.1875f * 2 + 0.1875f * 3) / 0.9375f);
  // The nearest cell missing: no value.
  EXPECT_EQ(at(12, 8), M);
  EXPECT_EQ(at(10, 10), M);  // halfway: the lower right is the nearest
  EXPECT_EQ(at(25, 5), M);   // beyond the layer
  vm::CellLayerClose(layer);
}

TEST(Resample, CubicConvolutionWithParameterMinusOne) {
  testkit::TempDir dir;
  const int nc = 8, nr = 7;
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<float> u(0, 100);
  std::vector<float> v(static_cast<std::size_t>(nc * nr));
  for (float& x : v) x = u(rng);
  const int layer = float_layer(dir, "c", nc, nr, v);
  ASSERT_EQ(InterpSetAll(&layer, 1, 3, 10), 0);
  // Keys' kernel with a = -1: |t| <= 1: (a+2)|t|^3 - (a+3)|t|^2 + 1;
  // 1 < |t| < 2: a|t|^3 - 5a|t|^2 + 8a|t| - 4a.
  auto kernel = [](double t) {
    t = std::fabs(t);
    const double a = -1;
    if (t <= 1) return (a + 2) * t * t * t - (a + 3) * t * t + 1;
    if (t < 2) return a * t * t * t - 5 * a * t * t + 8 * a * t - 4 * a;
    return 0.0;
  };
  std::uniform_real_distribution<double> px(25, 55), py(25, 45);
  for (int i = 0; i < 300; ++i) {
    const double x = px(rng), y = py(rng);
    const double cu = x / 10 - 0.5, cv = (nr * 10 - y) / 10 - 0.5;
    const int c0 = static_cast<int>(std::floor(cu)), r0 = static_cast<int>(std::floor(cv));
    double sum = 0, total = 0;
    for (int j = -1; j <= 2; ++j) {
      for (int k = -1; k <= 2; ++k) {
        const double w = kernel(cu - (c0 + k)) * kernel(cv - (r0 + j));
        sum += w * v[static_cast<std::size_t>((r0 + j) * nc + c0 + k)];
        total += w;
      }
    }
    ASSERT_NEAR(at(x, y), sum / total, 1e-3) << x << " " << y;
  }
  // At a cell centre the cell's own value.
  EXPECT_FLOAT_EQ(at(35, 35), v[static_cast<std::size_t>(3 * nc + 3)]);
  vm::CellLayerClose(layer);
}

int mask_one(double x, double y) { return x == 7.5 && y == 12.5 ? 1 : 0; }

TEST(Resample, IntegerLayersBlocksAndMasks) {
  testkit::TempDir dir;
  const int layer = vm::CellLayerCreate(dir / "i", vm::kCellInt, 2, 2, 0, 0, 10, 10);
  const std::int32_t cells[4] = {2, 3, -3, -2};
  for (int k = 0; k < 4; ++k) vm::PutWindowCell(layer, k % 2, k / 2, &cells[k]);
  ASSERT_EQ(InterpSetAll(&layer, 1, 2, 10), 0);
  CellValue out[2];
  InterpPoint(10, 15, out);
  EXPECT_EQ(out[0].i, 3);  // 2.5
  InterpPoint(10, 5, out);
  EXPECT_EQ(out[0].i, -2);  // -2.5
  // A block of three by two from (2.5, 17.5) by 5, one point masked.
  std::vector<CellValue> r0(3), r1(3);
  CellValue* rows[2] = {r0.data(), r1.data()};
  InterpBlock(3, 2, 5, 2.5, 17.5, mask_one, rows);
  EXPECT_EQ(r0[0].i, 2);
  EXPECT_EQ(r0[2].i, 3);
  EXPECT_EQ(r1[1].i, vm::kMissingInt);
  // (12.5, 12.5): 0.5625·3 + 0.1875·(2 + -2) + 0.0625·-3 = 1.5, rounded up.
  EXPECT_EQ(r1[2].i, 2);
  const double box[4] = {0, 15, 10, 20};
  InterpBlockBox(3, 2, 5, 2.5, 17.5, box, nullptr, rows);
  EXPECT_EQ(r0[0].i, 2);
  EXPECT_EQ(r0[2].i, vm::kMissingInt);  // right of the box
  EXPECT_EQ(r1[0].i, vm::kMissingInt);  // below it
  vm::CellLayerClose(layer);
  vm::base::testing::MessageCapture cap;
  vm::base::testing::ExitTrap trap;
  EXPECT_THROW(InterpSetAll(&layer, 1, 5, 10), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Unknown interpolation method (InterpSetAll)"));
  const double b[4] = {0, 0, 1, 1};
  EXPECT_THROW(InterpSet(layer, 1, 0, 1, 1, 1, b), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Unknown interpolation method"));
}

}  // namespace
