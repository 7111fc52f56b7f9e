// Key lists against python3's sets, and the cases the set algebra turns on.
#include "selsys/key_lists.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/msg.hpp"

using namespace sel;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

namespace {

// The keys walked from an open list, or {"U"} for a universal list.
std::string walked(int ch) {
  if (KEYLIST_IsUniverse(ch)) return "U";
  EXPECT_EQ(KEYLIST_Open(ch), 0);
  std::string out = std::to_string(KEYLIST_Count(ch));
  for (int key = 0; KEYLIST_Next(ch, key) == 0;) out += " " + std::to_string(key);
  KEYLIST_Close(ch);
  return out;
}

std::vector<int> keys_of(int ch) {
  std::vector<int> out;
  KEYLIST_Open(ch);
  for (int key = 0; KEYLIST_Next(ch, key) == 0;) out.push_back(key);
  KEYLIST_Close(ch);
  return out;
}

int list_of(std::initializer_list<int> keys) {
  const int ch = KEYLIST_Create();
  for (int k : keys) KEYLIST_AddKey(ch, k);
  return ch;
}

class KeyLists : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { KEYLIST_DestroyAll(); }
};

TEST_P(KeyLists, RandomStepsGivePythonsSets) {
  const testkit::Outcome o = testkit::run_shell("python3 " VOK_SOURCE_DIR "/selsys/tests/key_lists_oracle.py " +
                                                std::to_string(GetParam()) + " 300 2>&1");
  ASSERT_EQ(o.code, 0) << o.out;
  std::map<int, int> ch;  // the oracle's list number -> channel
  std::istringstream in(o.out);
  int checks = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string op;
    int i = 0, j = 0, k = 0;
    w >> op >> i;
    if (op == "new") {
      ch[i] = KEYLIST_Create();
    } else if (op == "add") {
      w >> k;
      EXPECT_EQ(KEYLIST_AddKey(ch[i], k), 0) << line;
    } else if (op == "del") {
      w >> k;
      KEYLIST_DeleteKey(ch[i], k);
    } else if (op == "inv") {
      KEYLIST_Inverse(ch[i]);
    } else if (op == "uni") {
      KEYLIST_Universe(ch[i]);
    } else if (op == "clone") {
      w >> j;
      ch[j] = KEYLIST_Clone(ch[i]);
    } else if (op == "union" || op == "inter" || op == "diff" || op == "symd") {
      w >> j >> k;
      const int r = op == "union"   ? KEYLIST_Union(ch[i], ch[j])
                    : op == "inter" ? KEYLIST_Intersect(ch[i], ch[j])
                    : op == "diff"  ? KEYLIST_Diff(ch[i], ch[j])
                                    : KEYLIST_SymDiff(ch[i], ch[j]);
      ASSERT_GE(r, 0) << line;
      ch[k] = r;
    } else if (op == "check") {
      std::string want;
      std::getline(w, want);
      ASSERT_EQ(walked(ch[i]), want.substr(1)) << line;
      ++checks;
    }
  }
  EXPECT_GT(checks, 100);
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeyLists, ::testing::Values(1, 2, 3, 17, 99));

TEST(KeyListCases, CountsWalksAndOperations) {
  const int a = list_of({5, 3, 5, 1});
  EXPECT_EQ(KEYLIST_Count(a), 4);
  EXPECT_EQ(keys_of(a), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(KEYLIST_Count(a), 3);

  const int u = KEYLIST_Create();
  EXPECT_EQ(KEYLIST_Count(u), 0);
  KEYLIST_Universe(u);
  EXPECT_EQ(KEYLIST_Count(u), -1);
  KEYLIST_Open(u);
  int key = 9;
  EXPECT_EQ(KEYLIST_Next(u, key), 0);
  EXPECT_EQ(key, 0);
  KEYLIST_DeleteKey(u, 7);
  EXPECT_EQ(KEYLIST_Count(u), -2);
  EXPECT_EQ(keys_of(u), std::vector<int>{-7});
  // The stored keys are asked, not the complement.
  EXPECT_EQ(KEYLIST_ContainsKey(u, 7), 1);

  const int s = KEYLIST_SymDiff(list_of({1, 2, 4}), list_of({2, 3}));
  EXPECT_EQ(keys_of(s), (std::vector<int>{1, 3, 4}));
  const int n = list_of({1, 2});
  KEYLIST_Inverse(n);
  EXPECT_EQ(keys_of(KEYLIST_Union(n, list_of({2, 3}))), std::vector<int>{-1});
  const int d = KEYLIST_Diff(a, KEYLIST_Create());
  EXPECT_EQ(keys_of(d), (std::vector<int>{1, 3, 5}));
  KEYLIST_DestroyAll();
}

TEST(KeyListCases, ListsLargerThanTheSortAreaSortThroughRunFilesThatGoAway) {
  // 6000 keys, 4000 of them distinct, some given negative, one deleted: more
  // than the 1636 records that the sort keeps in memory.
  const testkit::TempDir tmp("vok-keysort-");
  const char* was = std::getenv("TMPDIR");
  const std::string saved = was ? was : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const int ch = KEYLIST_Create();
  for (int i = 0; i < 6000; ++i) {
    const int key = (i * 7919) % 4000 + 1;
    KEYLIST_AddKey(ch, i % 5 == 0 ? -key : key);
  }
  KEYLIST_DeleteKey(ch, 17);
  std::vector<int> want;
  for (int k = 1; k <= 4000; ++k)
    if (k != 17) want.push_back(k);
  EXPECT_EQ(keys_of(ch), want);
  EXPECT_EQ(KEYLIST_Count(ch), 3999);
  EXPECT_EQ(KEYLIST_IsSorted(ch), 1);
  if (was) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  KEYLIST_DestroyAll();
}

TEST(KeyListCases, ComplementOfEveryKeyIsThePlainEmptyList) {
  const int u = KEYLIST_Create();
  KEYLIST_Universe(u);
  KEYLIST_Inverse(u);
  EXPECT_EQ(KEYLIST_IsEmpty(u), 1);
  EXPECT_EQ(KEYLIST_IsInverse(u), 0);
  // A delete leaves it empty; an add is kept.
  EXPECT_EQ(KEYLIST_DeleteKey(u, 4), -1);
  EXPECT_EQ(KEYLIST_IsUniverse(u), 0);
  KEYLIST_AddKey(u, 4);
  EXPECT_EQ(keys_of(u), std::vector<int>{4});
  KEYLIST_DestroyAll();
}

TEST(KeyListCases, AKeyAddedTwiceGoesWithOneDelete) {
  const int a = list_of({8, 2, 8});
  EXPECT_EQ(KEYLIST_DeleteKey(a, 8), 0);
  EXPECT_EQ(KEYLIST_ContainsKey(a, 8), 0);
  EXPECT_EQ(KEYLIST_Count(a), 1);
  EXPECT_EQ(keys_of(a), std::vector<int>{2});
  KEYLIST_DestroyAll();
}

TEST(KeyListCases, WrittenAndReadBackAndBadChannels) {
  testkit::TempDir dir;
  const std::string file = dir / "keys.rec";
  const int a = list_of({9, 4, 4, 12});
  KEYLIST_Inverse(a);
  EXPECT_GE(KEYLIST_WriteR(file, 1, a), 0);
  const int b = KEYLIST_ReadR(file, 1);
  ASSERT_GE(b, 0);
  EXPECT_EQ(KEYLIST_IsInverse(b), 0);
  EXPECT_EQ(keys_of(b), (std::vector<int>{4, 9, 12}));
  // Keys out of order, repeated or negative in a file are put in order.
  const std::string odd = dir / "odd.rec";
  testkit::spit(odd, std::string("\0\0\0\x09\0\0\0\x04\0\0\0\x04\xff\xff\xff\xfe", 16));
  const int c = KEYLIST_ReadR(odd, 1);
  ASSERT_GE(c, 0);
  EXPECT_EQ(KEYLIST_ContainsKey(c, 9), 1);
  EXPECT_EQ(keys_of(c), (std::vector<int>{2, 4, 9}));
  MessageCapture cap;
  EXPECT_EQ(KEYLIST_ReadR(dir / "none.rec", 1), -5);
  // Destroying everything skips the channels already gone.
  KEYLIST_Destroy(a);
  KEYLIST_DestroyAll();
  EXPECT_FALSE(cap.contains("Bad channel"));
  ExitTrap trap;
  EXPECT_THROW(KEYLIST_Count(b), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Bad channel number " + std::to_string(b) + "."));
}

// The universal list is made by the emptying routine, whose name its
// messages carry, a bad channel's too.
TEST(KeyLists, TheUniverseReportsAsTheEmptyingRoutine) {
  const int a = KEYLIST_Create();
  ASSERT_GE(a, 0);
  KEYLIST_Destroy(a);
  MessageCapture cap;
  ExitTrap trap;
  EXPECT_THROW(KEYLIST_Universe(a), vm::base::ProcessExit);
  EXPECT_TRUE(cap.contains("Bad channel number " + std::to_string(a) + ".")) << cap.text();
  EXPECT_TRUE(cap.contains("KEYLIST_Empty")) << cap.text();
  EXPECT_FALSE(cap.contains("KEYLIST_Universe")) << cap.text();
  KEYLIST_DestroyAll();
}

}  // namespace
