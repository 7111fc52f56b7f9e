#include "vmbase/tsort.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

TEST(Tsort, OrdersPositionsByValueKeepingEqualOnesInPlace) {
  const std::int32_t numbers[] = {10, 2, 7, 2, -5};
  std::array<int, 5> order{};
  vm::TSORT(5, order, [&](int a, int b) { return vm::DATCMP(2, &numbers[a - 1], &numbers[b - 1]); });
  EXPECT_EQ(order, (std::array<int, 5>{5, 2, 4, 3, 1}));
  const float reals[] = {1.5f, -1.0f};
  EXPECT_EQ(vm::DATCMP(3, &reals[0], &reals[1]), 1);
  EXPECT_EQ(vm::DATCMP(2, &numbers[1], &numbers[3]), 0);
  // Room for fewer than N: only what fits is ordered.
  std::array<int, 2> small{};
  vm::TSORT(5, small, [](int, int) { return 0; });
  EXPECT_EQ(small, (std::array<int, 2>{1, 2}));
}
