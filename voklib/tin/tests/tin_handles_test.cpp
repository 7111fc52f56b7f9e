// TIN handles: the table's growth and reuse, the current TIN, item codes
// and saving.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/files.hpp"
#include "tin_fixture.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin_handles.hpp"

namespace {

using namespace vok;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

int new_tin() {
  int h = 0, st = 0;
  NewTin("", h, 0, st);
  EXPECT_EQ(st, 0);
  return h;
}

TEST(TinHandles, TheTableGrowsAndReusesHandles) {
  EndTin(0);
  EXPECT_EQ(TinHandleCapacity(), 0);
  for (int i = 1; i <= 129; ++i) ASSERT_EQ(new_tin(), i);
  EXPECT_EQ(TinHandleCapacity(), 256);
  EXPECT_EQ(CurrentTin(), TinOfHandle(129));
  CloseTin(2);
  EXPECT_EQ(new_tin(), 2);
  // Ending the current TIN makes the open TIN with the highest handle current.
  SetTin(5);
  EndTin(5);
  EXPECT_EQ(CurrentTin(), TinOfHandle(129));
  EndTin(129);
  EXPECT_EQ(CurrentTin(), TinOfHandle(128));
  EndTin(0);
  EXPECT_EQ(TinHandleCapacity(), 0);
  EXPECT_EQ(CurrentTin(), nullptr);
}

TEST(TinHandles, AScratchTinIsNamedByTheScratchNamesAndLeavesNothingOnDisk) {
  EndTin(0);
  int h = 0, st = -5;
  OpenScratchTin(h, 1, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(h, 1);
  const std::filesystem::path path = CurrentTin()->path;
  EXPECT_EQ(path.filename().string().rfind("scr-", 0), 0u) << path;
  EXPECT_FALSE(std::filesystem::exists(path)) << path;
  int again = 0;
  OpenScratchTin(again, 1, st);
  EXPECT_EQ(again, 2);
  EXPECT_NE(CurrentTin()->path, path.string());
  EndTin(0);
}

TEST(TinHandles, InvalidHandlesEndTheRun) {
  EndTin(0);
  new_tin();
  new_tin();
  CloseTin(1);
  struct Case {
    int handle;
    const char* message;
  } cases[] = {{1, "Tin is closed"}, {300, "Invalid Tin handle value"}, {-1, "Invalid Tin handle value"}};
  for (const Case& c : cases) {
    MessageCapture cap;
    ExitTrap trap;
    EXPECT_THROW(SetTin(c.handle), ProcessExit);
    EXPECT_TRUE(cap.contains(c.message)) << cap.text();
  }
  EndTin(0);
}

TEST(TinHandles, ItemCodes) {
  EndTin(0);
  new_tin();
  TIN_Object* t = CurrentTin();
  t->nodeCount = 9;
  t->triangleCount = 8;
  t->dataTriangleCount = 0;
  t->dataNodeCount = 0;
  t->hullCount = 0;
  t->outerHullCount = 6;
  t->version = 70001;
  EXPECT_EQ(TinItemInt(13), 8);  // no data triangle count: the triangle count
  EXPECT_EQ(TinItemInt(14), 9);
  EXPECT_EQ(TinItemInt(5), 6);  // no hull entries: the outer hull's
  EXPECT_FLOAT_EQ(TinItemFloat(12), 7.01f);
  t->version = 60100;
  EXPECT_FLOAT_EQ(TinItemFloat(12), 6.1f);
  SetTinItemFloat(9, -2.5f);
  SetTinItemFloat(10, 7.5f);
  EXPECT_EQ(TinItemFloat(9), -2.5f);
  EXPECT_EQ(TinItemFloat(10), 7.5f);
  SetTinItemFloat(9, -3.0f);
  EXPECT_EQ(TinItemFloat(10), 7.5f);  // the maximum is kept
  const int v = 1;
  EXPECT_EQ(SetTinParam(&v, 11), 8);
  EXPECT_EQ(SetTinParam(&v, 12), 9);
  EXPECT_EQ(SetTinParam(&v, 99), 99);
  EXPECT_EQ(TinEdgeCode(5, 2), 14);
  int tri = 0, edge = 0;
  SplitTinEdgeCode(-14 - 0x40000000, tri, edge);
  EXPECT_EQ(tri, 5);
  EXPECT_EQ(edge, 2);
  MessageCapture cap;
  ApplyTinZFactor(2.0f);
  EXPECT_TRUE(cap.contains("Applying z_factor of 2"));
  cap.clear();
  ApplyTinZFactor(2.0f);
  ApplyTinZFactor(0.0f);
  EXPECT_FALSE(cap.contains("Applying"));
  EndTin(0);
}

TEST(TinHandles, SavingReportsAFailedSaveAndReopens) {
  EndTin(0);
  tintest::TempDir tmp;
  TIN_Object* sq = tintest::square();
  ASSERT_GE(TIN_SaveTin(sq, tmp.path + "/sq", nullptr, 0), 0);
  TIN_CloseTin(sq);
  int h = 0, st = 0;
  OpenTin(vm::CFStr(tmp.path + "/sq"), h, 1, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(TinItemInt(3), 4);
  // A save into a folder that cannot be made is a failure, not the
  // workspace registration's success.
  testkit::spit(tmp.path + "/file", "x");
  MessageCapture cap;
  SaveTin(h, vm::CFStr(tmp.path + "/file/t"), st);
  EXPECT_LT(st, 0);
  WriteTin(vm::CFStr(tmp.path + "/file/t"), st);
  EXPECT_LT(st, 0);
  WriteTin(vm::CFStr(tmp.path + "/copy"), st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::filesystem::exists(tmp.path + "/copy/header.tin"));
  // Update with density 0 opens for reading; a missing TIN fails and leaves
  // the current TIN alone.
  int h2 = 0;
  OpenTinUpdate(vm::CFStr(tmp.path + "/copy"), h2, 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(CurrentTin()->mode, 2);
  TIN_Object* before = CurrentTin();
  int h3 = -7;
  OpenTin(vm::CFStr(tmp.path + "/none"), h3, 1, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(h3, -7);
  EXPECT_EQ(CurrentTin(), before);
  EndTin(0);
}

TEST(TinHandles, LocatingRemembersTheCursor) {
  EndTin(0);
  tintest::TempDir tmp;
  TIN_Object* sq = tintest::square();
  ASSERT_GE(TIN_SaveTin(sq, tmp.path + "/sq", nullptr, 0), 0);
  TIN_CloseTin(sq);
  int h = 0, st = 0;
  OpenTin(vm::CFStr(tmp.path + "/sq"), h, 1, st);
  int t = 0, v = 0, e = 0;
  LocateTinPoint(0.25, 0.75, t, v, e);
  EXPECT_EQ(t, 1);
  EXPECT_FALSE(TinPointOutside());
  LocateTinPoint(2, 0.5, t, v, e);
  EXPECT_LT(t, 0);
  EXPECT_TRUE(TinPointOutside());
  float z = 0;
  GetTinZ(0.5, 0.5, z);
  EXPECT_FLOAT_EQ(z, 2.0f);
  GetTinZInTriangle(2, 0.75, 0.25, z);
  EXPECT_FLOAT_EQ(z, 3.0f);  // the plane of (0,0,1), (1,0,4), (1,1,3)
  double z1, z2, z3;
  GetTinCursorState(t, v, z1, z2, z3);
  EXPECT_EQ(t, 2);
  // With a box index the point is located by a cell's cursor: that cursor
  // is the one remembered.
  TinBuildIndex(9);
  GetTinZ(0.75, 0.25, z);
  EXPECT_FLOAT_EQ(z, 3.0f);
  GetTinCursorState(t, v, z1, z2, z3);
  EXPECT_EQ(t, 2);
  GetTinZ(0.25, 0.75, z);
  GetTinCursorState(t, v, z1, z2, z3);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(z1 + z2 + z3, 6.0);  // nodes (0,0,1), (0,1,2), (1,1,3)
  EndTin(0);
}

}  // namespace
