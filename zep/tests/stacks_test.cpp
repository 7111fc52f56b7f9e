#include <string>
#include <vector>

#include "../src/stack_spill.hpp"
#include "kernel_fixture.hpp"
#include "zep/stacks.hpp"

namespace zep {
namespace {

using testing::Kernel;

class Stacks : public Kernel {};

TEST_F(Stacks, SpillsToTheChannelAndComesBackIntact) {
  // One long stack across the in-memory cells and the channel.
  int s = 0;
  const int n = kStackCells + 5000;
  for (int i = 1; i <= n; ++i) STKPSH(s, i * 7);
  EXPECT_GT(s, kStackCells);
  EXPECT_GE(spill::testing::records(stack.channel), 5000);
  EXPECT_EQ(STKSIZ(s), n);
  int top = 0;
  STKTOP(s, top);
  EXPECT_EQ(top, n * 7);
  for (int i = n; i >= 1; --i) {
    int v = 0;
    STKPOP(s, v);
    ASSERT_EQ(v, i * 7);
  }
  EXPECT_EQ(s, 0);
}

TEST_F(Stacks, TheFirstCellPastMemoryIsChannelRecordOneAndIsReused) {
  // The kernel's start already holds some cells: count what is free.
  std::vector<int> stacks;
  int free_cells = 0;
  for (int c = stack.free; c != 0; c = stack.cells[c - 1].link) ++free_cells;
  for (int i = 0; i < free_cells; ++i) {
    stacks.push_back(0);
    STKPSH(stacks.back(), i);
  }
  EXPECT_EQ(stack.records, 0);
  int last = 0;
  STKPSH(last, 99);
  EXPECT_EQ(last, kStackCells + 1);
  EXPECT_EQ(stack.records, 1);
  int v = 0;
  STKPOP(last, v);
  EXPECT_EQ(v, 99);
  STKPSH(last, 100);
  EXPECT_EQ(last, kStackCells + 1);
  EXPECT_EQ(stack.records, 1);
  STKFRE(last);
  for (int& s : stacks) STKFRE(s);
  EXPECT_EQ(last, 0);
}

TEST_F(Stacks, ScansInBothDirections) {
  int s = 0;
  for (int v : {1, 2, 3}) STKPSH(s, v);
  struct Case {
    int direction;
    std::vector<int> values;
  };
  for (const Case& c : {Case{1, {1, 2, 3}}, Case{0, {3, 2, 1}}, Case{-1, {3, 2, 1}}}) {
    SCOPED_TRACE(c.direction);
    int pos = 0;
    STKSCN(s, c.direction, pos);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      int v = 0;
      STKNXT(s, pos, v);
      got.push_back(v);
    }
    EXPECT_EQ(got, c.values);
    int v = 0;
    cap_.clear();
    EXPECT_THROW(STKNXT(s, pos, v), vm::base::ProcessExit);
    EXPECT_TRUE(cap_.contains("tried to scan past end of stack (STKNXT)"));
  }
  EXPECT_EQ(STKSIZ(s), 3);
  STKFRE(s);
}

TEST_F(Stacks, EmptyStackMisuseIsFatal) {
  int s = 0;
  EXPECT_EQ(STKSIZ(s), 0);
  int flag = -1;
  EXPECT_TRUE(STKEMP(s, flag));
  EXPECT_EQ(flag, 1);
  struct Case {
    const char* text;
    void (*call)(int&);
  };
  const Case cases[] = {
      {"empty stack (STKPOP)",
       [](int& st) {
         int v = 0;
         STKPOP(st, v);
       }},
      {"empty stack (STKTOP)",
       [](int& st) {
         int v = 0;
         STKTOP(st, v);
       }},
      {"empty stack (STKSCN)",
       [](int& st) {
         int p = 0;
         STKSCN(st, 1, p);
       }},
      {"empty stack (STKNXT)",
       [](int& st) {
         int p = -1, v = 0;
         STKNXT(st, p, v);
       }},
  };
  for (const Case& c : cases) {
    cap_.clear();
    EXPECT_THROW(c.call(s), vm::base::ProcessExit) << c.text;
    EXPECT_TRUE(cap_.contains(c.text)) << cap_.text();
  }
  STKPSH(s, 5);
  EXPECT_FALSE(STKEMP(s, flag));
  EXPECT_EQ(flag, 0);
  STKFRE(s);
}

TEST_F(Stacks, DamagedStackWordIsFatalNotARead) {
  int s = kStackCells + 1000;  // no such record in the channel
  int v = 0;
  EXPECT_THROW(STKPOP(s, v), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("ZEP FATAL ERROR - ~ read record (STKPOP)"));
  s = -4;
  cap_.clear();
  EXPECT_THROW(STKTOP(s, v), vm::base::ProcessExit);
  EXPECT_TRUE(cap_.contains("~ read record (STKTOP)"));
}

TEST_F(Stacks, DumpAndTraces) {
  int s = 0;
  STKPSH(s, 4);
  STKPSH(s, 5);
  cap_.clear();
  STKDMP("work", s);
  const std::string pad(11, ' ');
  EXPECT_EQ(text(), "***    stkdmp - stack work\n***      5" + pad + "\n***      4" + pad + "\n");
  int e = 0;
  cap_.clear();
  STKDMP("none", e);
  EXPECT_EQ(text(), "***    stkdmp - stack none\n***      -- empty stack --\n");

  debug.stk = 1;
  cap_.clear();
  int t = 0;
  STKPSH(t, 8);
  STKPOP(t, e);
  debug.stk = 0;
  const std::string expected = "***    stkpsh - stack 0 value 8\n***    stkpop\n***    stkpop stack 0 value 8\n";
  EXPECT_EQ(text(), expected);
  STKFRE(s);
}

TEST_F(Stacks, StacksInCellsAndChannelGoToTheNextProgramWhole) {
  // Two stacks, one of them past the cells into the channel.
  int a = 0, b = 0;
  const int n = kStackCells + 300;
  for (int i = 1; i <= n; ++i) STKPSH(a, i * 3);
  for (int i = 1; i <= 10; ++i) STKPSH(b, -i);
  const int records = stack.records;
  ASSERT_GT(records, 0);
  const testkit::TempDir dir("zepstk");
  testing::hand_over(dir / "state.arg");
  EXPECT_EQ(stack.records, records);
  EXPECT_EQ(STKSIZ(a), n);
  EXPECT_EQ(STKSIZ(b), 10);
  for (int i = 10; i >= 1; --i) {
    int v = 0;
    STKPOP(b, v);
    ASSERT_EQ(v, -i);
  }
  for (int i = n; i >= 1; --i) {
    int v = 0;
    STKPOP(a, v);
    ASSERT_EQ(v, i * 3);
  }
}

TEST_F(Stacks, ChannelThatCannotBeCreatedIsFatal) {
  spill::testing::fail_create(true);
  EXPECT_THROW(STKIN2(), vm::base::ProcessExit);
  spill::testing::fail_create(false);
  EXPECT_TRUE(cap_.contains("ZEP FATAL ERROR - ~ create channel (STKIN2)"));
  STKIN2();
}

}  // namespace
}  // namespace zep
