#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "testkit/temp_dir.hpp"
#include "vmbase/vmbase.h"

namespace {

TEST(MemoryBlocks, GrowKeepingTheirStart) {
  auto* p = static_cast<char*>(vm::VM_Alloc(4));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abc", 4);
  p = static_cast<char*>(vm::VM_ReAlloc(p, 1 << 20));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");
  vm::VM_Free(p);
  vm::VM_Free(nullptr);
}

TEST(GrowingArrays, PutsGrowGetsBeyondTheEndFailAndClosedHandlesAreRefused) {
  int h = 0, st = 1;
  vm::ARRAYCREINT(2, h, st);
  ASSERT_EQ(st, 0);
  vm::ARRAYPUTINT(h, 10, 7, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::ARRAYSIZEINT(h), 10);
  int v = -1;
  vm::ARRAYGETINT(h, 3, v, st);  // inside, never put: 0
  EXPECT_EQ(st, 0);
  EXPECT_EQ(v, 0);
  vm::ARRAYGETINT(h, 10, v, st);
  EXPECT_EQ(v, 7);
  for (int bad : {0, 11, -5}) {
    vm::ARRAYGETINT(h, bad, v, st);
    EXPECT_EQ(st, -1) << bad;
  }
  vm::ARRAYPUTINT(h, 0, 1, st);
  EXPECT_EQ(st, -1);
  vm::ARRAYPUTINT(h, 1 << 30, 1, st);  // a stray index does not allocate gigabytes
  EXPECT_EQ(st, -1);
  vm::ARRAYCLOSEINT(h);
  vm::ARRAYGETINT(h, 10, v, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(vm::ARRAYSIZEINT(h), -1);

  int r = 0;
  vm::ARRAYCREREAL(0, r, st);
  vm::ARRAYPUTREAL(r, 2, 2.5, st);
  double d = 0;
  vm::ARRAYGETREAL(r, 2, d, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d, 2.5);
  vm::ARRAYCLOSEREAL(r);
}

TEST(FileByteOrder, RoundTripsThroughBigEndian) {
  int i[2] = {1, -2};
  vm::SWI4FN(i, 2);
  unsigned char b[4];
  std::memcpy(b, &i[0], 4);
  EXPECT_EQ(b[3], 1);  // most significant byte first in the file
  vm::SWI4TN(i, 2);
  EXPECT_EQ(i[0], 1);
  EXPECT_EQ(i[1], -2);
  float f = 1.5f;
  vm::SWR4TN(&f, 1);
  vm::SWR4TN(&f, 1);
  EXPECT_EQ(f, 1.5f);
  double g = -3.25;
  vm::SWD8TN(&g, 1);
  vm::SWD8TN(&g, 1);
  EXPECT_EQ(g, -3.25);
}

TEST(BitMapRecords, WrittenMapsReadBackWithTheSameNumbers) {
  testkit::TempDir dir;
  const std::string name = dir.path() + "/bits";
  int ch = 0, st = 0;
  vm::VCREAT(name, -1, 0, 0, 0, 0, ch, st);
  ASSERT_EQ(st, 0);
  int map = 0;
  vm::BITCRE(map);
  for (int n : {1, 32, 33, 100}) vm::BITSET(n, 1, map);
  int rec = 0;
  vm::BITWTR(ch, map, rec, st);
  ASSERT_EQ(st, 0);
  EXPECT_GT(rec, 0);
  int empty = 0, rec2 = 0;
  vm::BITCRE(empty);
  vm::BITWTR(ch, empty, rec2, st);
  ASSERT_EQ(st, 0);
  int back = 0;
  vm::BITRDR(ch, rec, back, st);
  ASSERT_EQ(st, 0);
  int count = 0;
  vm::BITCNT(back, 200, count);
  EXPECT_EQ(count, 4);
  for (int n : {1, 32, 33, 100}) EXPECT_EQ(vm::BITGET(n, back), 1) << n;
  int none = 0;
  vm::BITRDR(ch, rec2, none, st);
  vm::BITCNT(none, 200, count);
  EXPECT_EQ(count, 0);
  int bad_rec = 0;
  vm::BITWTR(ch, 0, bad_rec, st);
  EXPECT_EQ(st, -1);
  for (int m : {map, empty, back, none}) vm::BITCLS(m);
  vm::VCLOSE(ch, st);
}

TEST(MessageBuffer, MesfulFillsTheTextAndItsLength) {
  std::string out;
  int len = 0;
  vm::MESINT(42);
  vm::MESFUL("value %1% here", vm::FStr(out, 20), len);
  EXPECT_EQ(out, "value 42 here       ");
  EXPECT_EQ(len, 13);
  std::string small;
  vm::MESFUL("a long text", vm::FStr(small, 4), len);
  EXPECT_EQ(small, "a lo");
  EXPECT_EQ(len, 4);
}

TEST(Sleep, WaitsAboutTheTimeAndIgnoresNonPositiveValues) {
  const auto t0 = std::chrono::steady_clock::now();
  vm::SLEEPF(0.02);
  vm::SLEEPF(-1.0);
  vm::SLEEPF(0.0);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(19));
}

}  // namespace
