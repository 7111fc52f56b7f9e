#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "record_sort.hpp"

namespace {

// Records (key, filing number) through runs of `run` records: sorted by
// key, equal keys in filing order.
std::vector<std::array<std::int32_t, 2>> sorted(const std::vector<std::int32_t>& keys, std::size_t run) {
  std::size_t next = 0;
  std::vector<std::array<std::int32_t, 2>> out;
  const bool ok = gen::detail::sort_records(
      2, run,
      [&](std::int32_t* r) {
        if (next == keys.size()) return false;
        r[0] = keys[next];
        r[1] = static_cast<std::int32_t>(next++);
        return true;
      },
      [](const std::int32_t* a, const std::int32_t* b) { return a[0] < b[0]; },
      [&](const std::int32_t* r) {
        out.push_back({r[0], r[1]});
      });
  EXPECT_TRUE(ok);
  return out;
}

TEST(RecordSort, RunsMergeStablyTest) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> key(0, 50);
  std::vector<std::int32_t> keys(10000);
  for (auto& k : keys) k = key(rng);
  for (std::size_t run : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{20000}}) {
    const auto out = sorted(keys, run);
    ASSERT_EQ(out.size(), keys.size()) << run;
    for (std::size_t i = 1; i < out.size(); ++i) {
      ASSERT_TRUE(out[i - 1][0] < out[i][0] || (out[i - 1][0] == out[i][0] && out[i - 1][1] < out[i][1]))
          << "run " << run << " at " << i;
    }
  }
  EXPECT_TRUE(sorted({}, 5).empty());
}

}  // namespace
