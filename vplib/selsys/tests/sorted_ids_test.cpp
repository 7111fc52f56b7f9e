// Sorted-id lists and the walk of a selected set in their order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "selsys/logical_selection.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/sorted_ids.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"

using namespace sel;
using vm::CFStr;
using vm::base::testing::MessageCapture;

namespace {

constexpr const char* kCover = R"(
workspace ws
coverage ws/pts precision=double
  tic 1 0 0
  label 1 poly=0 : 1 1 0 0 0 0
  label 2 poly=0 : 2 2 0 0 0 0
  label 3 poly=0 : 3 3 0 0 0 0
  label 4 poly=0 : 4 4 0 0 0 0
  table pat
    item V I 4 4 -1
    rec V=1
    rec V=2
    rec V=3
    rec V=4
)";

class SortedIds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w_.ok()) << w_.error();
    SELINI();
    SELGAG(1);
  }
  void TearDown() override {
    SELCLR();
    SELEND();
  }
  // Adds a list in the layout a sort leaves, as a sort facility would.
  void add_list(const std::string& cover, int cls, const std::vector<int>& ids, int stamp) {
    int st = 0;
    if (apsrt.count == 0) {
      vm::MEMCRE(kSortEntryWords, apsrt.directory, st);
      ASSERT_EQ(st, 0);
      vm::MEMCRE(1, apsrt.ids, st);
      ASSERT_EQ(st, 0);
    }
    std::array<std::int32_t, kSortEntryWords> e{};
    std::memset(e.data(), ' ', 128);
    std::memset(e.data() + 33, ' ', 128);
    const std::string key = vok::selection_key(CFStr(cover), cls);
    std::memcpy(e.data(), key.data(), key.size());
    e[32] = cls;
    e[75] = apsrt.free;
    e[76] = static_cast<int>(ids.size());
    e[77] = stamp;
    for (int id : ids) {
      const std::int32_t v = id;
      vm::MEMPUT(apsrt.ids, apsrt.free++, &v);
    }
    vm::MEMPUT(apsrt.directory, ++apsrt.count, e.data());
  }
  int data_time() {
    char data[256];
    int st = 0;
    vm::MERLOC(CFStr("PTS.PAT"), CFStr(w_ / "ws"), CFStr(""), data, st);
    EXPECT_EQ(st, 0);
    int info[vm::kStatWords] = {};
    vm::STATF(CFStr(data).trimmed(), info, st);
    EXPECT_EQ(st, 0);
    return info[vm::kStatModified - 1];
  }
  std::vector<int> walk() {
    std::vector<int> got;
    for (int f = 0, guard = 0; guard < 50; ++guard) {
      SELNXT(f);
      if (f == 0) break;
      got.push_back(f);
    }
    return got;
  }

  vmfix::TempWorkspace w_{kCover};
  std::string pts_ = w_ / "ws/pts";
};

}  // namespace

TEST_F(SortedIds, WithoutListsTheRangeWalkCounts) {
  int count = 9, found = 9, st = 9;
  APSSEK(CFStr(pts_), 1, CFStr(""), count, found, st);
  EXPECT_EQ(count + found + st, 0);
  int f = 0;
  APSNXT(3, 5, f, 0);
  EXPECT_EQ(f, 3);
  f = 5;
  APSNXT(3, 5, f, 0);
  EXPECT_EQ(f, 0);
  int map = 0;
  vm::BITCRE(map);
  vm::BITSET(4, 1, map);
  vm::BITSET(9, 1, map);
  f = 0;
  APSNXT(2, 8, f, map);
  EXPECT_EQ(f, 4);
  APSNXT(2, 8, f, map);
  EXPECT_EQ(f, 0) << "9 is past the highest number";
  vm::BITCLS(map);
}

TEST_F(SortedIds, SelectedSetWalksInListOrder) {
  add_list(w_ / "ws/other", 2, {9, 8}, data_time() + 100);
  add_list(pts_, 1, {4, 1, 3, 2}, data_time() + 100);
  int nsel = 0, ntot = 0, st = 0;
  SELGET(CFStr(pts_), 1, nsel, ntot);
  EXPECT_EQ(ntot, 4);
  EXPECT_EQ(nsel, 5) << "an untouched set in sorted order counts one more";
  EXPECT_EQ(walk(), (std::vector<int>{4, 1, 3, 2}));
  SELSEL(CFStr(pts_), 1, CFStr(""), 2, CFStr("V <> 1"), nsel, ntot, st);
  ASSERT_EQ(st, 0);
  SELGET(CFStr(w_ / "ws/x"), 2, nsel, ntot);
  SELGET(CFStr(pts_), 1, nsel, ntot);
  EXPECT_EQ(nsel, 3);
  EXPECT_EQ(walk(), (std::vector<int>{4, 3, 2}));
  int f = 0, end = 0;
  APSGET(f, end);
  EXPECT_EQ(f, -1);
  EXPECT_EQ(end, 1);
  APSGET(f, end);
  EXPECT_EQ(end, 1) << "and keeps ending";

  // Sorted listing walks a range of list positions.
  apsrt.listing = 1;
  int count = 0, found = 0;
  APSSEK(CFStr(pts_), 1, CFStr(""), count, found, st);
  f = 0;
  APSNXT(2, 3, f, 0);
  EXPECT_EQ(f, 1);
  APSNXT(2, 3, f, 0);
  EXPECT_EQ(f, 3);
  APSNXT(2, 3, f, 0);
  EXPECT_EQ(f, 0);
  apsrt.listing = 0;
}

TEST_F(SortedIds, DroppingCompactsTheChannels) {
  add_list(pts_, 1, {4, 1}, data_time() + 100);
  add_list(w_ / "ws/other", 2, {9, 8, 7}, 0);
  int st = 0, count = 0, found = 0;
  APSSEK(CFStr(pts_), 1, CFStr(""), count, found, st);
  APSCLR(CFStr(pts_), 1, CFStr(""), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(apsrt.cls, -1);
  EXPECT_EQ(apsrt.count, 1);
  EXPECT_EQ(apsrt.free, 4);
  APSSEK(CFStr(w_ / "ws/other"), 2, CFStr(""), count, found, st);
  EXPECT_EQ(found, 1) << "a table that cannot be opened leaves the list valid";
  EXPECT_EQ(apsrt.first, 1);
  std::vector<int> got;
  for (int f = 0, end = 0;;) {
    APSGET(f, end);
    if (end) break;
    got.push_back(f);
  }
  EXPECT_EQ(got, (std::vector<int>{9, 8, 7}));
  APSCLR(CFStr(w_ / "ws/other"), 2, CFStr(""), st);
  EXPECT_EQ(apsrt.count, 0);
  EXPECT_EQ(apsrt.directory, 0) << "the last drop deletes both channels";
}

TEST_F(SortedIds, ListOlderThanItsTableIsDropped) {
  const int t = data_time();
  add_list(pts_, 1, {2, 1}, t - 1);
  int count = 0, found = 0, st = 0;
  APSSEK(CFStr(pts_), 1, CFStr(""), count, found, st);
  EXPECT_EQ(found, 1) << "one time unit is allowed";
  apsrt.cls = 0;  // look the list up again
  apsrt.key.fill(' ');
  int e[kSortEntryWords];
  vm::MEMGET(apsrt.directory, 1, e, st);
  e[77] = t - 2;
  vm::MEMPUT(apsrt.directory, 1, e);
  MessageCapture cap;
  APSSEK(CFStr(pts_), 1, CFStr(""), count, found, st);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(cap.contains("Sort on PTS.PAT is obsolete")) << cap.text();
  EXPECT_EQ(apsrt.count, 0);
}
