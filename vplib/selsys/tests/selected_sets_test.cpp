// Selected sets, the current set and the temporary selection file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "selsys/selected_sets.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "voklib/selection_state.hpp"

using namespace sel;
using vm::CFStr;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

namespace {

class SelectedSets : public ::testing::Test {
 protected:
  void SetUp() override { SELINI(); }
  void TearDown() override {
    SELCLR();
    SELEND();
  }

  // Makes the set of `cls` current for changing with `ntot` features of
  // which `members` stay selected, and writes it to its slot.
  void make_set(const std::string& cover, int cls, const std::string& sub, int ntot, const std::vector<int>& members) {
    int st = 9;
    SELRD2(CFStr(cover), cls, CFStr(sub), ntot, st);
    ASSERT_EQ(st, 0);
    int map = 0;
    SELBIT(map);
    vm::BITCLR(map);
    for (int f : members) vm::BITSET(f, 1, map);
    vok::selcmn.selected = static_cast<int>(members.size());
    SELWRT();
  }

  std::vector<int> walk() {
    std::vector<int> got;
    for (int f = 0, guard = 0; guard < 1000; ++guard) {
      SELNXT(f);
      if (f == 0) break;
      got.push_back(f);
    }
    return got;
  }

  testkit::TempDir dir_;
  std::string roads_ = dir_ / "roads";
  std::string parcels_ = dir_ / "parcels";
};

}  // namespace

TEST_F(SelectedSets, UntouchedSetHasEveryFeature) {
  int nsel = -1, ntot = -1;
  SELGET(CFStr(roads_), 2, nsel, ntot);
  EXPECT_EQ(nsel, 0);
  EXPECT_EQ(ntot, 0);
  for (int f : {1, 7, 100000}) EXPECT_EQ(QSELCT(f), 1);
  EXPECT_EQ(vok::selcmn.temp_channel, 0) << "no temporary file until a set is changed";
}

TEST_F(SelectedSets, SavedSetComesBackAfterAnotherWasCurrent) {
  make_set(roads_, 2, "", 10, {2, 5, 9});
  make_set(parcels_, 3, "", 4, {1});
  int nsel = 0, ntot = 0;
  SELGET(CFStr(roads_), 2, nsel, ntot);
  EXPECT_EQ(nsel, 3);
  EXPECT_EQ(ntot, 10);
  EXPECT_EQ(QSELCT(5), 1);
  EXPECT_EQ(QSELCT(6), 0);
  EXPECT_EQ(walk(), (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(walk(), (std::vector<int>{2, 5, 9})) << "a walk after the end starts again at 1";
  SELGET(CFStr(parcels_), 3, nsel, ntot);
  EXPECT_EQ(nsel, 1);
  EXPECT_EQ(ntot, 4);
  EXPECT_EQ(vok::selcmn.saved_count, 2);
  // The library services' bit-map query answers with the current set.
  int mine = 0, theirs = -1;
  SELBIT(mine);
  vok::SELBIT(theirs);
  EXPECT_EQ(theirs, mine);
}

TEST_F(SelectedSets, WalkStopsAtTheClassTotal) {
  make_set(roads_, 2, "", 3, {1, 3, 4, 8});  // bits past the total are not features
  int nsel = 0, ntot = 0;
  SELGET(CFStr(parcels_), 1, nsel, ntot);
  SELGET(CFStr(roads_), 2, nsel, ntot);
  EXPECT_EQ(walk(), (std::vector<int>{1, 3}));
}

TEST_F(SelectedSets, SubclassKeepsSixteenCharacters) {
  make_set(roads_, 6, "streets", 5, {2});
  make_set(roads_, 6, "averyveryverylongsubclass", 5, {3});
  make_set(roads_, 1, "", 2, {1});
  int nsel = 0, ntot = 0;
  SELMEM(CFStr(roads_), 6, CFStr("STREETS"), nsel, ntot);
  EXPECT_EQ(nsel, 1) << "subclasses compare in upper case";
  EXPECT_EQ(QSELCT(2), 1);
  SELMEM(CFStr(roads_), 6, CFStr("averyveryverylongsubclass"), nsel, ntot);
  EXPECT_EQ(nsel, 0);
  EXPECT_EQ(ntot, 0) << "a subclass longer than the header keeps never finds its slot";
}

TEST_F(SelectedSets, ClassCodesFrom100AreRejected) {
  MessageCapture cap;
  int nsel = 77, ntot = 77, st = 77;
  SELMEM(CFStr(roads_), 100, CFStr(""), nsel, ntot);
  SELRD2(CFStr(roads_), 100, CFStr(""), 5, st);
  EXPECT_EQ(nsel, 77);
  EXPECT_EQ(st, 77);
  EXPECT_TRUE(cap.contains("Invalid feature class code (SELMEM)"));
  EXPECT_TRUE(cap.contains("Invalid feature class code (SELRD2)"));
  SELRD2(CFStr(roads_), 99, CFStr(""), 5, st);
  EXPECT_EQ(st, 0);
  int map = 0;
  RBMLM0(CFStr(roads_), 100, CFStr(""), map, st);
  EXPECT_TRUE(cap.contains("Invalid feature class code (RBMLM0)"));
  SELCL1(CFStr(roads_), 100, CFStr(""), st);
  EXPECT_TRUE(cap.contains("Invalid feature class code (SELCL1)"));
}

TEST_F(SelectedSets, DroppingSets) {
  make_set(roads_, 2, "", 10, {2});
  make_set(roads_, 1, "", 10, {3});
  make_set(parcels_, 3, "", 10, {4});
  int st = 0, nsel = 0, ntot = 0;
  SELCL1(CFStr(parcels_), 3, CFStr(""), st);
  EXPECT_EQ(st, 0);
  SELGET(CFStr(parcels_), 3, nsel, ntot);
  EXPECT_EQ(ntot, 0) << "the dropped current set has every feature again";
  SELCL1(CFStr(parcels_), 3, CFStr(""), st);
  EXPECT_EQ(st, -1) << "no slot left";
  SELGET(CFStr(roads_), 2, nsel, ntot);
  EXPECT_EQ(ntot, 10);
  SELCLC(CFStr(roads_));
  for (int cls : {1, 2}) {
    SELGET(CFStr(roads_), cls, nsel, ntot);
    EXPECT_EQ(ntot, 0) << cls;
  }
  make_set(roads_, 2, "", 10, {2});
  EXPECT_EQ(vok::selcmn.saved_count, 4) << "dropped slots are not reused";
  SELCLS(0);
  SELGET(CFStr(roads_), 2, nsel, ntot);
  EXPECT_EQ(ntot, 0);
  SELCLR();
  EXPECT_EQ(vok::selcmn.temp_channel, 0);
  EXPECT_EQ(vok::selcmn.saved_count, 0);
}

TEST_F(SelectedSets, SaveRestoreAndBitMapCopies) {
  make_set(roads_, 2, "", 10, {2, 4});
  int state[78] = {};
  SELSAV(state);
  make_set(parcels_, 3, "", 6, {6});
  int copy = 0, st = 1;
  RBMLM0(CFStr(roads_), 2, CFStr(""), copy, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vm::BITGET(4, copy), 1);
  EXPECT_EQ(vm::BITGET(6, copy), 0);
  EXPECT_EQ(QSELCT(6), 1) << "the current set is left as it was";
  vm::BITCLS(copy);
  RBMLM0(CFStr(dir_ / "none"), 2, CFStr(""), copy, st);
  EXPECT_EQ(vm::BITGET(12345, copy), 1) << "a set without a slot has every feature";
  vm::BITCLS(copy);

  SELRST(state);
  EXPECT_EQ(vok::selcmn.selected, 2);
  EXPECT_EQ(vok::selcmn.largest, 10);
  EXPECT_EQ(QSELCT(4), 1);
  EXPECT_EQ(QSELCT(6), 0);

  int given = 0;
  vm::BITCRE(given);
  vm::BITSET(7, 1, given);
  SELUBM(CFStr(parcels_), 3, CFStr(""), given, 1, 6);
  vm::BITCLS(given);
  int nsel = 0, ntot = 0;
  SELGET(CFStr(roads_), 2, nsel, ntot);
  SELGET(CFStr(parcels_), 3, nsel, ntot);
  EXPECT_EQ(nsel, 1);
  EXPECT_EQ(walk(), (std::vector<int>{})) << "feature 7 is past the total of 6";
  EXPECT_EQ(vok::selcmn.value8, 6);
}

TEST_F(SelectedSets, UnreadableSavedBitMapEndsTheRun) {
  struct Case {
    const char* routine;
    void (*call)(const std::string& cover);
    const char* message;
  };
  const Case cases[] = {
      {"SELMEM",
       [](const std::string& cover) {
         int nsel = 0, ntot = 0;
         SELGET(CFStr(cover), 2, nsel, ntot);
       },
       "CANNOT READ BITMAP FILE (SELMEM)"},
      {"SELRD2",
       [](const std::string& cover) {
         int st = 0;
         SELRD2(CFStr(cover), 2, CFStr(""), 8, st);
       },
       "CANNOT READ BITMAP FOR COVERAGE (SELRD2)"},
      {"RBMLM0",
       [](const std::string& cover) {
         int map = 0, st = 0;
         RBMLM0(CFStr(cover), 2, CFStr(""), map, st);
       },
       "CANNOT READ BITMAP FOR KEYFILE (RBMLM0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routine);
    make_set(roads_, 2, "", 10, {2});
    const int slot = vok::selcmn.saved_index;
    make_set(parcels_, 3, "", 6, {6});  // the roads' set is no longer current
    int st = 0;
    vm::VDELR(vok::selcmn.temp_channel, 3 * slot - 1, st);
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(c.call(roads_), ProcessExit);
    ASSERT_FALSE(cap.messages().empty());
    EXPECT_EQ(cap.messages().back().severity, vm::base::Severity::Fatal) << cap.text();
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
    SELCLR();
  }
}

TEST_F(SelectedSets, UnreadableSlotHeaderEndsDropping) {
  const std::int32_t few[3] = {1, 2, 3};
  for (const bool by_cover : {true, false}) {
    SCOPED_TRACE(by_cover ? "SELCLC" : "SELCLS");
    make_set(roads_, 2, "", 10, {2});
    make_set(parcels_, 3, "", 6, {6});
    int st = 0;
    vm::VWRITR(vok::selcmn.temp_channel, 1, few, 3, st);  // slot 1's header cut short
    ASSERT_EQ(st, 0);
    MessageCapture cap;
    ExitTrap trap;
    if (by_cover) EXPECT_THROW(SELCLC(CFStr(parcels_)), ProcessExit);
    else EXPECT_THROW(SELCLS(0), ProcessExit);
    ASSERT_FALSE(cap.messages().empty());
    EXPECT_EQ(cap.messages().back().severity, vm::base::Severity::Fatal) << cap.text();
    EXPECT_TRUE(cap.contains("Error in reading selection file. (SELCLC)")) << cap.text();
    SELCLR();
  }
}
