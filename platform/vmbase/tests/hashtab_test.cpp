// Hash tables on scratch files: records of a key in the order stored, the
// next record of a key, full tables, records beyond the memory limit, key
// sets and the files the tables are made on.
#include "vmbase/hashtab.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"

namespace {

// A record of 12 bytes: a 4-character key and an 8-character payload.
std::string rec(const std::string& key, const std::string& payload) {
  std::string r = key;
  r.resize(4, ' ');
  r += payload;
  r.resize(12, ' ');
  return r;
}

TEST(HashTables, RecordsOfAKeyComeInTheOrderStoredAndEndWithMinusTwo) {
  testkit::TempDir dir;
  const int h = vm::htopen(dir / "t.ht", 12, 4, 10, 1);
  ASSERT_GT(h, 0);
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"A", "first"}, {"B", "only"}, {"A", "second"}, {"C", "c"}, {"A", "third"}};
  int n = 0;
  for (const auto& [k, p] : rows) {
    std::string r = rec(k, p);
    EXPECT_EQ(vm::htsearch(h, r.data(), 0), ++n);
  }
  std::string r = rec("A", "");
  ASSERT_GT(vm::htsearch(h, r.data(), 2), 0);
  std::vector<std::string> got = {r.substr(4)};
  while (vm::htsearch(h, r.data(), 4) > 0) got.push_back(r.substr(4));
  EXPECT_EQ(got, (std::vector<std::string>{"first   ", "second  ", "third   "}));
  EXPECT_EQ(vm::htsearch(h, r.data(), 4), -2);

  std::string none = rec("Z", "");
  EXPECT_EQ(vm::htsearch(h, none.data(), 2), 0);
  EXPECT_EQ(vm::htsearch(h, none.data(), 1), 0);
  std::string b = rec("B", "");
  EXPECT_EQ(vm::htsearch(h, b.data(), 1), 2);
  EXPECT_EQ(b, rec("B", "only"));
  EXPECT_EQ(vm::htsearch(h, b.data(), 7), -3);
  EXPECT_EQ(vm::htsearch(h + 1000, b.data(), 0), -3);
  vm::htclose(h);
  EXPECT_FALSE(std::filesystem::exists(dir / "t.ht"));
}

TEST(HashTables, ModeFiveHoldsItsRecordsOnlyAndModeOneGrows) {
  testkit::TempDir dir;
  const int fixed = vm::htopen(dir / "f.ht", 12, 4, 2, 5);
  const int grows = vm::htopen(dir / "g.ht", 12, 4, 2, 1);
  ASSERT_GT(fixed, 0);
  ASSERT_GT(grows, 0);
  for (int i = 0; i < 5; ++i) {
    std::string r = rec(std::to_string(i), "x");
    EXPECT_EQ(vm::htsearch(fixed, r.data(), 0), i < 2 ? i + 1 : -1) << i;
    EXPECT_EQ(vm::htsearch(grows, r.data(), 0), i + 1) << i;
  }
  vm::htclose(fixed);
  vm::htclose(grows);
}

TEST(HashTables, RecordsBeyondTheMemoryLimitGoToTheFile) {
  testkit::TempDir dir;
  vm::htlimit(1, 24);  // two records in memory
  const int h = vm::htopen(dir / "spill.ht", 12, 4, 100, 1);
  vm::htlimit(31, 1L << 20);
  ASSERT_GT(h, 0);
  for (int i = 0; i < 100; ++i) {
    std::string r = rec(std::to_string(i % 7), std::to_string(i));
    ASSERT_EQ(vm::htsearch(h, r.data(), 0), i + 1);
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir / "spill.ht").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 98 * 12);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Key 3: records 3, 10, 17, ... in order.
  std::string r = rec("3", "");
  ASSERT_GT(vm::htsearch(h, r.data(), 2), 0);
  int count = 1, last = 3;
  while (vm::htsearch(h, r.data(), 4) > 0) {
    const int v = std::stoi(r.substr(4));
    EXPECT_EQ(v, last + 7);
    last = v;
    ++count;
  }
  EXPECT_EQ(count, 14);
  vm::htclose(h);
}

TEST(HashTables, KeySetsAndTheFilesTablesAreOpenedOn) {
  testkit::TempDir dir;
  const int set = vm::htopen(dir / "k.ht", 8, 8, 10, 1);
  ASSERT_GT(set, 0);
  for (double d : {10.0, 11.0, 12.0}) vm::htsearch(set, &d, 0);
  const double in = 11, out = 13;
  EXPECT_EQ(vm::HSHFUN(set, &in), 1);
  EXPECT_EQ(vm::HSHFUN(set, &out), 0);
  EXPECT_EQ(vm::HSHFUN(set + 99, &in), 0);
  vm::htclose(set);

  // A file that is not empty, or a link, is not taken over.
  const std::string full = dir / "full";
  {
    std::FILE* f = std::fopen(full.c_str(), "w");
    std::fputs("data", f);
    std::fclose(f);
  }
  EXPECT_EQ(vm::htopen(full, 8, 8, 1, 1), -1);
  ASSERT_EQ(::symlink(full.c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(vm::htopen(dir / "link", 8, 8, 1, 1), -1);
  EXPECT_EQ(vm::htopen(dir / "bad", 8, 9, 1, 1), -1);  // key longer than the record
  EXPECT_EQ(vm::htopen(dir / "bad", 8, 8, 1, 3), -1);  // no such mode

  // A scratch name is an empty file of this user's alone, which a table takes.
  char name[512];
  int status = -1;
  vm::scrnamC(name, sizeof name, status);
  ASSERT_EQ(status, 0);
  struct stat st {};
  ASSERT_EQ(::stat(name, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const int h = vm::htopen(name, 8, 8, 1, 1);
  EXPECT_GT(h, 0);
  vm::htclose(h);
  EXPECT_NE(::access(name, F_OK), 0);
  char small[4];
  vm::scrnamC(small, sizeof small, status);
  EXPECT_EQ(status, -1);
}

TEST(HashTables, PrimesAndFreeSpace) {
  const std::vector<std::pair<long, long>> cases = {{0, 2}, {2, 2}, {4, 5}, {13, 13}, {14, 17}, {1250, 1259}};
  for (const auto& [n, p] : cases) EXPECT_EQ(vm::prime(n), p) << n;
  EXPECT_GT(vm::kbavailable("/tmp"), 0);
  EXPECT_EQ(vm::kbavailable("/no/such/dir"), -1);
}

}  // namespace
