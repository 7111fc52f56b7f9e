#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "polrtn.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"

namespace {

const double kBox[4] = {0, 0, 1, 1};

// The collected PIT (code 1) opened again, and a sorted PIT (code 2) made
// beside it.
bool open_collected(const std::string& cov, int& collected, int& sorted) {
  int st = 0, st2 = 0;
  gen::PITOPN(collected, cov, 1, st);
  if (st == 0) gen::PITCRE(sorted, cov, 2, st2);
  return st == 0 && st2 == 0;
}

TEST(PolygonScratch, SortedPerPolygonTest) {
  vmfix::TempWorkspace ws("workspace ws\ncoverage ws/c precision=double\n  tic 1 0 0\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string cov = ws / "ws/c";
  gen::POLCRE(cov);
  gen::POLXRF(5, 1, 1, 2.0);
  gen::POLLAB(5, 9);
  gen::POLARC(5, 3, 1, 2, -2, 1.5, 2.0, 0.5, 0.5, kBox);
  gen::POLARC(2, 4, 2, 1, 5, -1.5, 2.0, -0.5, -0.5, kBox);
  gen::POLLAB(2, 8);
  gen::POLARC(7, 6, 1, 1, -1, 1.0, 4.0, 0, 0, kBox);
  // A polygon beyond the running sums adds records up to it.
  EXPECT_EQ(gen::polrtn.NPOLY, 7);
  gen::POLCLS();

  int unsorted = 0, sorted = 0, st = 0;
  ASSERT_TRUE(open_collected(cov, unsorted, sorted));
  // A work array of 16 words sorts two arc records at a time, so the runs
  // are merged.
  std::vector<int> work(16);
  gen::PITSRT(1, unsorted, sorted, cov, work.data(), static_cast<int>(work.size()));
  gen::PITREW(sorted);
  gen::PITBGN(sorted);
  std::vector<std::array<int, 2>> order;  // polygon, kind
  for (;;) {
    int kind = 0, rec[7], done = 0;
    gen::PITNXT(sorted, kind, rec, done);
    if (done) break;
    order.push_back({rec[0], kind});
  }
  EXPECT_EQ(order, (std::vector<std::array<int, 2>>{{2, 3}, {2, 2}, {5, 3}, {5, 2}, {5, 1}, {7, 3}}));
  double perimeter = 0, sx = 0, sy = 0, box[4];
  gen::PITACC(sorted, 5, perimeter, sx, sy, box);
  EXPECT_EQ(perimeter, 2.0);
  EXPECT_EQ(sx, 0.5);
  gen::PITACC(sorted, 4, perimeter, sx, sy, box);
  EXPECT_EQ(perimeter, 0.0);
  EXPECT_EQ(box[0], 9.999e35);
  perimeter = 42;
  gen::PITACC(sorted, -1, perimeter, sx, sy, box);
  EXPECT_EQ(perimeter, 42);
  gen::PITCLS(sorted);
  gen::PITDEL(cov, 2, st);
  EXPECT_EQ(st, 0);
}

// The sort's callbacks, under both names: the order of two records by the
// keys of the file being sorted, and records read from the input PIT's file
// (the end flag after the last) and appended to the output PIT's.
TEST(PolygonScratch, SortCallbacksTest) {
  const struct {
    int file;
    std::array<int, 3> a, b;
    int order;
  } orders[] = {
      {1, {1, 2, 3}, {1, 2, 4}, -1}, {1, {1, 2, 5}, {1, 2, 4}, 1},   {1, {1, 2, 3}, {1, 2, 3}, 0},
      {1, {2, 0, 0}, {1, 9, 9}, 1},  {2, {1, 2, 3}, {1, 2, 4}, 0},   {3, {1, 2, 9}, {1, 3, 0}, -1},
      {2, {1, 5, 0}, {1, 4, 7}, 1},  {3, {-1, 0, 0}, {1, 0, 0}, -1},
  };
  for (const auto& o : orders) {
    gen::srtcmn.file = o.file;
    EXPECT_EQ(gen::PITCMP(o.a.data(), o.b.data()), o.order) << o.file << " " << o.a[2] << " " << o.b[2];
    EXPECT_EQ(gen::POLSRC(o.a.data(), o.b.data()), o.order);
    EXPECT_EQ(gen::PITCMP(o.b.data(), o.a.data()), -o.order);
  }

  vmfix::TempWorkspace ws("workspace ws\ncoverage ws/c precision=double\n  tic 1 0 0\n");
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string cov = ws / "ws/c";
  gen::POLCRE(cov);
  gen::POLLAB(5, 9);
  gen::POLLAB(2, 8);
  gen::POLLAB(7, 6);
  gen::POLCLS();
  int in = 0, out = 0, st = 0;
  ASSERT_TRUE(open_collected(cov, in, out));
  gen::srtcmn = {in, out, 0, 2};
  std::vector<std::array<int, 2>> read;
  for (int k = 0; k < 5; ++k) {
    std::array<int, 2> r{};
    int end = -1;
    (k % 2 ? gen::POLSRG : gen::PITGET)(2, r.data(), end);
    if (end != 0) {
      EXPECT_EQ(end, 1);
      break;
    }
    read.push_back(r);
    (k % 2 ? gen::POLSRP : gen::PITPUT)(2, r.data());
  }
  EXPECT_EQ(read, (std::vector<std::array<int, 2>>{{5, 9}, {2, 8}, {7, 6}}));
  // The output's label file holds them, in the order they were put.
  gen::PITREW(out);
  gen::PITBGN(out);
  std::vector<std::array<int, 2>> back;
  for (;;) {
    int kind = 0, rec[7], done = 0;
    gen::PITNXT(out, kind, rec, done);
    if (done) break;
    EXPECT_EQ(kind, 2);
    back.push_back({rec[0], rec[1]});
  }
  EXPECT_EQ(back, read);
  // No input PIT to read from, or no output to write to: the end, nothing
  // written.
  gen::srtcmn = {0, 0, 0, 2};
  std::array<int, 2> r{};
  int end = 0;
  gen::PITGET(2, r.data(), end);
  EXPECT_EQ(end, 1);
  gen::PITPUT(2, r.data());
  gen::PITCLS(in);
  gen::PITCLS(out);
  gen::PITDEL(cov, 2, st);
  gen::srtcmn = {};
}

TEST(PolygonScratch, InvalidCodesTest) {
  vm::base::testing::ExitTrap trap;
  vm::base::testing::MessageCapture cap;
  int pit = 0, st = 0;
  EXPECT_THROW(gen::PITOPN(pit, "x", 2, st), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Invalid CODE (PITOPN)"));
  EXPECT_THROW(gen::PITREW(1), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Invalid CODE (PITREW)"));
}

}  // namespace
