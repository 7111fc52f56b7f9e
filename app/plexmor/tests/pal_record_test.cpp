// Polygon records through the PAL file: any number of entries round-trips,
// in blocks, by sequence and by number; a record without entries reads back
// with the fresh box.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "plexmor/pal_record.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace {

plx::pal_rec make_record(int n, int seed) {
  plx::pal_rec r;
  plx::pal_rec_init(r);
  r.box[0] = seed;
  r.box[1] = seed + 0.5;
  r.box[2] = seed + 10;
  r.box[3] = seed + 10.5;
  for (int k = 0; k < n; ++k) r.arcs.push_back({k % 7 == 6 ? 0 : (k % 2 ? -(k + 1) : k + 1), k + seed, k % 5});
  return r;
}

class PalRecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    cov = dir / "cov";
    ASSERT_EQ(vm::ccreatC(cov.c_str()), 0);
  }
  testkit::TempDir dir;
  std::string cov;
};

TEST_F(PalRecordFile, RecordsOfEveryBlockCountReadBackWhole) {
  // Entry counts around the block size of the file.
  const int counts[] = {1, 3, vm::kPalBlock - 1, vm::kPalBlock, vm::kPalBlock + 1, 2 * vm::kPalBlock + 17};
  int ch = vm::palcreC(cov.c_str(), 1, 1);
  ASSERT_GT(ch, 0);
  int seed = 0;
  for (const int n : counts) {
    int word = 0;
    ASSERT_EQ(plx::pal_write(ch, word, make_record(n, ++seed)), 0) << n;
    EXPECT_EQ(word, seed);
  }
  vm::palclsC(ch);

  ch = vm::palopnC(cov.c_str(), 1, 1);
  ASSERT_GT(ch, 0);
  plx::pal_rec got;
  // By number, last first, then in sequence.
  for (int i = static_cast<int>(std::size(counts)); i >= 1; --i) {
    SCOPED_TRACE(counts[i - 1]);
    ASSERT_EQ(plx::pal_read(ch, i, got), 0);
    const plx::pal_rec want = make_record(counts[i - 1], i);
    EXPECT_EQ(got.arcs, want.arcs);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got.box[k], want.box[k]);
  }
  vm::palrewC(ch);
  for (int i = 1; i <= static_cast<int>(std::size(counts)); ++i) {
    int word = 0;
    ASSERT_EQ(plx::pal_read_next(ch, word, got), 0);
    EXPECT_EQ(word, i);
    EXPECT_EQ(got.count(), counts[i - 1]);
  }
  int word = 0;
  EXPECT_EQ(plx::pal_read_next(ch, word, got), -1);
  vm::palclsC(ch);
}

TEST_F(PalRecordFile, EmptyRecordKeepsFreshBoxAndMissingRecordIsSilent) {
  int ch = vm::palcreC(cov.c_str(), 1, 1);
  ASSERT_GT(ch, 0);
  plx::pal_rec empty = make_record(0, 3);
  ASSERT_EQ(plx::pal_write_at(ch, 2, make_record(4, 2)), 0);
  ASSERT_EQ(plx::pal_write_at(ch, 1, empty), 0);
  vm::palclsC(ch);
  ch = vm::palopnC(cov.c_str(), 1, 1);
  vm::base::testing::MessageCapture cap;
  plx::pal_rec got = make_record(5, 9);
  ASSERT_EQ(plx::pal_read(ch, 1, got), 0);
  EXPECT_TRUE(got.arcs.empty());
  EXPECT_EQ(got.box[0], DBL_MAX);
  EXPECT_EQ(got.box[1], DBL_MAX);
  EXPECT_EQ(got.box[2], -static_cast<double>(FLT_MAX));
  EXPECT_EQ(got.box[3], -static_cast<double>(FLT_MAX));
  ASSERT_EQ(plx::pal_read(ch, 2, got), 0);
  EXPECT_EQ(got.arcs, make_record(4, 2).arcs);
  EXPECT_EQ(plx::pal_read(ch, 7, got), -1);
  EXPECT_EQ(cap.text(), "");
  vm::palclsC(ch);
}

}  // namespace
