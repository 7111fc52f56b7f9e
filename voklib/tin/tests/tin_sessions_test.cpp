// Memory workspaces, TIN slots, adjacency entries and the hull node list.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <random>
#include <set>

#include "tin_fixture.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin_build.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace {

using namespace vok;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

TEST(TinWorkspaces, TakenFromTheLowestAndGivenBack) {
  INIWRK();
  int w[5];
  for (int& x : w) ACTWRK(1, x);
  EXPECT_EQ(w[4], 5);
  RELWRK(3);
  int again = 0;
  ACTWRK(2, again);
  EXPECT_EQ(again, 3);
  const std::int32_t rec[2] = {7, 9};
  PUTWRK(rec, 4, again);
  std::int32_t back[2] = {0, 0};
  BUFWRK(4, again, back);
  EXPECT_EQ(back[1], 9);
  EXPECT_EQ(GETWRK(4, again), 7);
  EXPECT_EQ(GETWRK(100, again), 0);  // unwritten records read as zeros
  {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(RELWRK(6), ProcessExit);
    EXPECT_TRUE(cap.contains("Workspace 6 is not active (RELWRK)."));
  }
  ENDWRK();
  for (int i = 0; i < 100; ++i) ACTWRK(1, again);
  {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(ACTWRK(1, again), ProcessExit);
    EXPECT_TRUE(cap.contains("No more workspaces available (ACTWRK)."));
  }
  ENDWRK();
}

class TinSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    EndTin(0);
    TINCLR();
    TINCLO();  // no interpolation TIN: every TIN ends and the slots clear
    for (const char* n : {"a", "b", "c"}) {
      TIN_Object* sq = tintest::square();
      ASSERT_GE(TIN_SaveTin(sq, tmp_.path + "/" + n, nullptr, 0), 0);
      TIN_CloseTin(sq);
    }
  }
  void TearDown() override { TINCLO(); }
  std::string at(const char* n) { return tmp_.path + "/" + n; }
  // The slots keep names folded to lower case.
  std::string folded(const char* n) {
    std::string s = at(n);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  tintest::TempDir tmp_;
};

TEST_F(TinSlots, OpenCloseAndTheInterpolationSlot) {
  int st = 0;
  TINOPN(vm::CFStr(at("a")), 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(ldtin.currentSlot, 2);
  EXPECT_EQ(ldtin.slotsInUse, 2);
  EXPECT_EQ(ldtin.handle[0], 0);
  const int a = ldtin.handle[1];
  CurrentTin()->zFactor = 3.0f;
  TINOPN(vm::CFStr(at("A")), 0, st);  // the same name, folded: found, nothing opened
  EXPECT_EQ(ldtin.slotsInUse, 2);
  EXPECT_EQ(CurrentTin()->zFactor, 1.0f);
  EXPECT_EQ(LDTNAM(), folded("a"));
  {
    MessageCapture cap;
    TINOPN(vm::CFStr(at("none")), 0, st);
    EXPECT_EQ(st, -1);
    EXPECT_TRUE(cap.contains("TIN " + at("none") + " does not exist."));
  }
  EXPECT_EQ(ldtin.currentSlot, 3);
  TINCLS(st);  // drops the empty slot; a is current again
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ldtin.slotsInUse, 2);
  EXPECT_EQ(CurrentTin(), TinOfHandle(a));
  TINOPN(vm::CFStr(at("b")), 0, st);
  TINOPN(vm::CFStr(at("c")), 0, st);
  EXPECT_EQ(ldtin.slotsInUse, 4);
  // b (slot 3) becomes the interpolation TIN; c moves down to slot 3.
  TINOPI(vm::CFStr(at("b")), st);
  EXPECT_EQ(ldtin.currentSlot, 1);
  EXPECT_EQ(ldtin.name[0], folded("b"));
  EXPECT_EQ(ldtin.name[2], folded("c"));
  EXPECT_EQ(ldtin.slotsInUse, 3);
  TINSEL();
  EXPECT_EQ(ldtin.currentSlot, 1);
  TINRSL();
  TINCLO();  // ends b only
  EXPECT_EQ(ldtin.handle[0], 0);
  EXPECT_NE(TinOfHandle(ldtin.handle[2]), nullptr);
  ldtin.currentSlot = 2;
  TINCLS(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ldtin.name[1], folded("c"));
}

TEST_F(TinSlots, AnInterpolationTinThatCannotBeOpenedEmptiesSlotOne) {
  int st = 0;
  TINOPI(vm::CFStr(at("a")), st);
  ASSERT_EQ(st, 0);
  const int a = ldtin.handle[0];
  ASSERT_NE(TinOfHandle(a), nullptr);
  TINOPN(vm::CFStr(at("b")), 0, st);
  ASSERT_EQ(ldtin.slotsInUse, 2);
  {
    MessageCapture cap;
    TINOPI(vm::CFStr(at("none")), st);
    EXPECT_TRUE(cap.contains("TIN " + at("none") + " does not exist."));
  }
  EXPECT_EQ(st, -1);
  // The TIN that was in slot 1 is ended; slot 1 is current and empty; b stays.
  EXPECT_EQ(TinOfHandle(a), nullptr);
  EXPECT_EQ(ldtin.currentSlot, 1);
  EXPECT_EQ(ldtin.handle[0], 0);
  EXPECT_TRUE(ldtin.name[0].empty());
  EXPECT_EQ(ldtin.slotsInUse, 2);
  EXPECT_EQ(ldtin.name[1], folded("b"));
  TINSEL();
  EXPECT_EQ(ldtin.currentSlot, 0);
}

TEST_F(TinSlots, TheFirstSlotOfASessionEndsWithItsClose) {
  int st = 0;
  TINOPN(vm::CFStr(at("a")), 0, st);
  TINCLS(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ldtin.slotsInUse, 0);
  EXPECT_EQ(CurrentTin(), nullptr);
  TINCLS(st);
  EXPECT_EQ(st, -1);
  bool exists = false;
  TINEXI(vm::CFStr(at("a")), exists);
  EXPECT_TRUE(exists);
  TINEXI(vm::CFStr(at("none")), exists);
  EXPECT_FALSE(exists);
}

TEST(TinCodes, DecodingAndNormalising) {
  EndTin(0);
  tintest::TempDir tmp;
  TIN_Object* sq = tintest::square();
  TIN_SetMask(sq, 2, true);
  ASSERT_GE(TIN_SaveTin(sq, tmp.path + "/sq", nullptr, 0), 0);
  TIN_CloseTin(sq);
  int h = 0, st = 0;
  OpenTin(vm::CFStr(tmp.path + "/sq"), h, 1, st);
  ASSERT_EQ(st, 0);
  // Triangle 2 is masked: codes naming it decode to no neighbour.
  struct Case {
    std::int32_t code, out;
    int triangle, side;
  } cases[] = {{1, 1, 1, 1},
               {-1, -1, 1, 1},
               {4, 0, 0, 0},
               {-5, kSoftBorder, 0, 0},
               {-5 - kHardOffset, kHardBorder, 0, 0},
               {kSoftBorderMark, kSoftBorderMark, 0, 0},
               {0, 0, 0, 0}};
  for (const Case& c : cases) {
    std::int32_t out = 7;
    int t = -1, s = -1;
    TINEDG(c.code, out, t, s);
    EXPECT_EQ(out, c.out) << c.code;
    EXPECT_EQ(t, c.triangle) << c.code;
    EXPECT_EQ(s, c.side) << c.code;
  }
  EXPECT_EQ(TINNRM(-7 - kHardOffset), 7);
  EXPECT_EQ(TINNRM(-7), -7);
  EXPECT_EQ(TINNRM(kHardBorderMark), 0);
  EXPECT_EQ(TINNRM(kSoftBorderMark), kSoftBorder);
  EXPECT_TRUE(TINBLW(3, 4));
  EXPECT_FALSE(TINBLW(2, 4));
  EXPECT_FALSE(TINBLW(9, 0));
  EndTin(0);
}

TEST(TinHull, OuterHullThenTheRimOfEachMaskedRegion) {
  EndTin(0);
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> u(0, 100);
  std::vector<TinPoint> pts(300);
  for (auto& p : pts) p = {u(rng), u(rng), 1};
  pts[0] = {50, 50, 1};
  TIN_Object* tin = TIN_BuildFromPoints(pts);
  const int hull = static_cast<int>(TIN_CheckTriangulation(tin).hull);
  // Mask the fan around node 1, in the middle.
  std::set<int> rim;
  for (int t = 1; t <= tin->triangleCount; ++t) {
    std::int32_t v[3];
    TIN_GetTriangle(tin, t, v);
    if (v[0] == 1 || v[1] == 1 || v[2] == 1) {
      TIN_SetMask(tin, t, true);
      for (int k : v) {
        if (k != 1) rim.insert(k);
      }
    }
  }
  tintest::TempDir tmp;
  ASSERT_GE(TIN_SaveTin(tin, tmp.path + "/t", nullptr, 0), 0);
  TIN_CloseTin(tin);
  int h = 0, st = 0;
  OpenTin(vm::CFStr(tmp.path + "/t"), h, 1, st);
  int unused = 0;
  TINHUL(unused);
  EXPECT_EQ(TinItemInt(15), hull);
  EXPECT_EQ(TinItemInt(5), hull + 1 + static_cast<int>(rim.size()));
  EXPECT_EQ(GetTinHullRecord(hull + 1), -1);
  std::set<int> listed;
  for (int i = hull + 2; i <= TinItemInt(5); ++i) listed.insert(GetTinHullRecord(i));
  EXPECT_EQ(listed, rim);
  // The outer hull's coordinates in the same order.
  std::vector<double> xy;
  int count = 0;
  TINOUT(xy, count);
  EXPECT_EQ(count, hull);
  double x, y;
  GetTinNodeXY(x, y, GetTinHullRecord(1));
  EXPECT_EQ(xy[0], x);
  EXPECT_EQ(xy[1], y);
  EndTin(0);
  // Without masked triangles the list is the outer hull alone.
  TIN_Object* sq = tintest::square();
  ASSERT_GE(TIN_SaveTin(sq, tmp.path + "/sq", nullptr, 0), 0);
  TIN_CloseTin(sq);
  OpenTin(vm::CFStr(tmp.path + "/sq"), h, 1, st);
  TINHUL(unused);
  EXPECT_EQ(TinItemInt(15), 4);
  EXPECT_EQ(TinItemInt(5), 4);
  std::set<int> sqHull;
  for (int i = 1; i <= 4; ++i) sqHull.insert(GetTinHullRecord(i));
  EXPECT_EQ(sqHull, (std::set<int>{1, 2, 3, 4}));
  EndTin(0);
}

}  // namespace
