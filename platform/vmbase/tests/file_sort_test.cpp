#include "vmbase/file_sort.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

// Records (key, filing number) sorted with PER_PASS records a pass.
struct Sorted {
  std::vector<std::array<std::int32_t, 2>> out;
  std::vector<std::int32_t> pointers;
  int count = -1, status = -9;
};
Sorted sorted(const std::vector<std::int32_t>& keys, int per_pass) {
  std::size_t next = 0;
  Sorted s;
  s.pointers.assign(static_cast<std::size_t>(per_pass), 0);
  std::vector<std::int32_t> records(static_cast<std::size_t>(per_pass) * 2);
  std::int32_t first[2], second[2];
  vm::SRTFIL(
      2, per_pass, s.pointers.data(), records.data(), first, second,
      [&](const int& length, std::int32_t* r, int& end) {
        EXPECT_EQ(length, 2);
        if (next == keys.size()) {
          end = 1;
          return;
        }
        r[0] = keys[next];
        r[1] = static_cast<std::int32_t>(next++);
      },
      [](const std::int32_t* a, const std::int32_t* b) { return a[0] < b[0]   ? -1
                                                                : a[0] > b[0] ? 1
                                                                              : 0; },
      [&](const int&, const std::int32_t* r) {
        s.out.push_back({r[0], r[1]});
      },
      s.count, s.status);
  return s;
}

// However many passes it takes, the records come out by key and, among
// equal keys, in the order they were read (a pass exactly full included).
TEST(FileSort, RunsMergeStablyWhateverThePass) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> key(0, 50);
  std::vector<std::int32_t> keys(10000);
  for (auto& k : keys) k = key(rng);
  for (int per_pass : {1, 7, 4096, 10000, 20000}) {
    const Sorted s = sorted(keys, per_pass);
    ASSERT_EQ(s.status, 0) << per_pass;
    ASSERT_EQ(s.count, 10000) << per_pass;
    ASSERT_EQ(s.out.size(), keys.size()) << per_pass;
    for (std::size_t i = 1; i < s.out.size(); ++i) {
      ASSERT_TRUE(s.out[i - 1][0] < s.out[i][0] || (s.out[i - 1][0] == s.out[i][0] && s.out[i - 1][1] < s.out[i][1]))
          << "pass " << per_pass << " at " << i;
    }
  }
  const Sorted none = sorted({}, 5);
  EXPECT_TRUE(none.out.empty());
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.status, 0);
}

// Sorted in one pass, the pointer region holds the order as record numbers
// of the work area, and a work area of no records is refused unread.
TEST(FileSort, RunFilesAreNamedAfterTheBaseWithFourDigits) {
  EXPECT_EQ(vm::SRTNAM("/tmp/srt_ab", 1), "/tmp/srt_ab.0001");
  EXPECT_EQ(vm::SRTNAM("/tmp/srt_ab", 9999), "/tmp/srt_ab.9999");
  EXPECT_EQ(vm::SRTNAM("x", 12345), "x.12345");
}

TEST(FileSort, OnePassLeavesTheOrderInThePointerRegion) {
  const Sorted s = sorted({30, 10, 20, 10}, 4);
  EXPECT_EQ(s.pointers, (std::vector<std::int32_t>{2, 4, 3, 1}));
  std::int32_t p = 0, r[2];
  int count = -1, status = 0;
  bool read = false;
  vm::SRTFIL(
      2, 0, &p, r, nullptr, nullptr, [&](const int&, std::int32_t*, int& end) { read = true, end = 1; },
      [](const std::int32_t*, const std::int32_t*) { return 0; }, [](const int&, const std::int32_t*) {}, count,
      status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(read);
}

}  // namespace
