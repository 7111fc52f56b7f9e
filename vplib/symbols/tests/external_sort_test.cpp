// The external merge sort: records of any number against a plain sort, the
// counts it reports, the run files it leaves (none) and its fatal limits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "vplib/symbols/external_sort.hpp"

namespace {

// Sorts the records (L words each, keys in all words, compared as signed
// words from the first) with a work area of M records.
struct Result {
  std::vector<std::vector<std::int32_t>> out;
  int nrec = -1, npass = -1;
};

Result run_sort(const std::vector<std::vector<std::int32_t>>& in, int L, int M) {
  std::size_t next = 0;
  Result r;
  std::vector<int> idx(static_cast<std::size_t>(M));
  std::vector<std::int32_t> work(static_cast<std::size_t>(M * L)), buf(static_cast<std::size_t>(L));
  vp::SRTFL2(
      L, M, idx, work, buf,
      [&](int l, std::int32_t* rec, int& eof) {
        eof = next == in.size() ? 1 : 0;
        if (!eof) std::copy_n(in[next++].data(), l, rec);
      },
      [&](const std::int32_t* a, const std::int32_t* b) {
        for (int i = 0; i < L; ++i)
          if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return 0;
      },
      [&](int l, const std::int32_t* rec) { r.out.emplace_back(rec, rec + l); }, r.nrec, r.npass);
  return r;
}

// Run files go to the temporary folder; each test gives the sort one of its own.
class ExternalSort : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    saved_ = old != nullptr ? old : "";
    had_ = old != nullptr;
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_) setenv("TMPDIR", saved_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  bool left_empty() const { return std::filesystem::is_empty(dir_.path()); }
  testkit::TempDir dir_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(ExternalSort, SortsAsAPlainSortAndReportsRecordsAndPasses) {
  std::mt19937 rng(11);
  enum Kind { kRandom, kAscending, kDescending, kEqual, kFewKeys };
  struct Case {
    int M, N, L;
    Kind kind;
    int passes;  // -1: any number above 0
  };
  const Case cases[] = {
      {5, 0, 1, kRandom, 0},           {5, 1, 1, kRandom, 0},       {5, 4, 2, kRandom, 0},
      {5, 5, 1, kRandom, 0},           {5, 6, 1, kRandom, 1},       {5, 20, 1, kRandom, -1},
      {6, 200, 3, kDescending, -1},    {7, 200, 1, kAscending, 1},  {8, 500, 2, kRandom, -1},
      {13, 1000, 1, kEqual, 1},        {13, 3000, 1, kFewKeys, -1}, {1000, 999, 4, kRandom, 0},
      {1000, 1000, 4, kRandom, 0},     {1000, 1001, 4, kRandom, 1}, {100, 60000, 2, kRandom, -1},
      {64, 20000, 1, kDescending, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("M " + std::to_string(c.M) + " N " + std::to_string(c.N) + " kind " + std::to_string(c.kind));
    std::vector<std::vector<std::int32_t>> in;
    for (int i = 0; i < c.N; ++i) {
      std::vector<std::int32_t> rec(static_cast<std::size_t>(c.L));
      for (auto& w : rec) {
        switch (c.kind) {
          case kRandom: w = static_cast<std::int32_t>(rng()); break;
          case kAscending: w = i; break;
          case kDescending: w = c.N - i; break;
          case kEqual: w = 7; break;
          case kFewKeys: w = static_cast<std::int32_t>(rng() % 3); break;
        }
      }
      in.push_back(rec);
    }
    const Result r = run_sort(in, c.L, c.M);
    std::vector<std::vector<std::int32_t>> want = in;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.nrec, c.N);
    if (c.passes >= 0) EXPECT_EQ(r.npass, c.passes);
    else EXPECT_GT(r.npass, 0);
    EXPECT_TRUE(left_empty()) << "run files left behind";
  }
}

TEST_F(ExternalSort, EqualRecordsOfLaterRunsFollowTheEarlier) {
  // Keys 0 and 1 tagged with their place of arrival in the second word; the
  // sort compares the first word only. The memory load (run 1) holds five
  // ones; the rest make two more runs, so one merge group takes all three.
  std::vector<std::vector<std::int32_t>> in;
  for (int i = 0; i < 5; ++i) in.push_back({1, i});
  for (int i = 5; i < 11; ++i) in.push_back({i % 3 == 2 ? 0 : 1, i});
  std::size_t next = 0;
  std::vector<std::vector<std::int32_t>> out;
  std::vector<int> idx(5);
  std::vector<std::int32_t> work(10), buf(2);
  int nrec = 0, npass = 0;
  vp::SRTFL2(
      2, 5, idx, work, buf,
      [&](int, std::int32_t* rec, int& eof) {
        eof = next == in.size() ? 1 : 0;
        if (!eof) std::copy_n(in[next++].data(), 2, rec);
      },
      [](const std::int32_t* a, const std::int32_t* b) { return a[0] < b[0]   ? -1
                                                                : a[0] > b[0] ? 1
                                                                              : 0; },
      [&](int, const std::int32_t* rec) {
        out.push_back({rec[0], rec[1]});
      },
      nrec, npass);
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(npass, 1);
  // Among the key-1 records the five of the memory load come first.
  std::vector<int> first_ones;
  for (const auto& r : out)
    if (r[0] == 1 && first_ones.size() < 5) first_ones.push_back(r[1]);
  std::sort(first_ones.begin(), first_ones.end());
  EXPECT_EQ(first_ones, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ExternalSort, FatalLimits) {
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(2, 1);
        run_sort({}, 1, 4);
      },
      ::testing::ExitedWithCode(3), "INSUFFICIENT WORK SPACE \\[<5\\] \\(SRTFL2\\)");
  // Descending records through a tree of two nodes make runs of two: more
  // than 9999 run files.
  std::vector<std::vector<std::int32_t>> in;
  for (int i = 0; i < 21000; ++i) in.push_back({21000 - i});
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(2, 1);
        run_sort(in, 1, 5);
      },
      ::testing::ExitedWithCode(3), "TOO MANY FILES \\(TORVE_FL2GET\\)");
  EXPECT_TRUE(left_empty()) << "the failed sort's working area is removed";
}

}  // namespace
