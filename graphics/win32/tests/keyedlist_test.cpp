#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlib/keyedlist.hpp"

namespace {

using namespace wsys;

class KeyedLists : public ::testing::Test {
 protected:
  void TearDown() override { KeyedListResetForTest(); }
  int a = 1, b = 2, c = 3;
};

// The payloads of a list from head to tail, walked with the standard search.
std::vector<int> walk(std::int16_t id) {
  std::vector<int> out;
  if (KeyedListFirst(id) != 1) return out;
  while (void* p = KeyedListCurrent(id)) {
    out.push_back(*static_cast<int*>(p));
    if (KeyedListStep(id, 0) == 2) break;
  }
  return out;
}

TEST_F(KeyedLists, FrontAndBackInsertionOrder) {
  ASSERT_EQ(KeyedList(kCanvasList), 1);
  EXPECT_EQ(KeyedListAdd(kCanvasList, 0, &a), 1);
  EXPECT_EQ(KeyedListAdd(kCanvasList, 0, &b), 1);
  EXPECT_EQ(KeyedListAdd(kCanvasList, 1, &c), 1);
  EXPECT_EQ(walk(kCanvasList), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(KeyedListAdd(kCanvasList, 2, &c), 0);
  EXPECT_EQ(walk(kCanvasList).size(), 3u);
}

TEST_F(KeyedLists, StepStatusesAtTheEnds) {
  KeyedList(7);
  KeyedListAdd(7, 1, &a);
  KeyedListAdd(7, 1, &b);
  struct Step {
    int direction;
    Status status;
    int current;
  };
  // From the head: back is the start, forward twice hits the end and stays.
  KeyedListFirst(7);
  const Step steps[] = {{1, 3, 1}, {0, 1, 2}, {0, 2, 2}, {1, 1, 1}, {5, 0, 1}};
  for (const Step& s : steps) {
    EXPECT_EQ(KeyedListStep(7, s.direction), s.status) << s.direction;
    ASSERT_NE(KeyedListCurrent(7), nullptr);
    EXPECT_EQ(*static_cast<int*>(KeyedListCurrent(7)), s.current);
  }
  EXPECT_EQ(KeyedListLast(7), 1);
  EXPECT_EQ(*static_cast<int*>(KeyedListCurrent(7)), 2);
}

TEST_F(KeyedLists, EmptyListsAndMissingLists) {
  EXPECT_EQ(KeyedListFirst(5), 0);
  EXPECT_EQ(KeyedListStep(5, 0), 0);
  EXPECT_EQ(KeyedListAdd(5, 1, &a), 0);
  EXPECT_EQ(KeyedListDeleteCurrent(5), 0);
  EXPECT_EQ(KeyedListCurrent(5), nullptr);

  ASSERT_EQ(KeyedList(5), 1);
  EXPECT_EQ(KeyedList(5), 0);  // exists already
  EXPECT_EQ(KeyedListFirst(5), 1);
  EXPECT_EQ(KeyedListCurrent(5), nullptr);
  EXPECT_EQ(KeyedListStep(5, 0), 1);  // nothing current: nothing moves
  EXPECT_EQ(KeyedListDeleteCurrent(5), 0);
  // A list that never had a node stays registered.
  EXPECT_EQ(KeyedListFirst(5), 1);
}

TEST_F(KeyedLists, KeyedListOnAnExistingIdLeavesItsNodes) {
  KeyedList(9);
  KeyedListAdd(9, 1, &a);
  EXPECT_EQ(KeyedList(9), 0);
  EXPECT_EQ(walk(9), (std::vector<int>{1}));
}

TEST_F(KeyedLists, DeletingMovesToSuccessorAndDropsTheEmptyList) {
  KeyedList(11);
  KeyedListAdd(11, 1, &a);
  KeyedListAdd(11, 1, &b);
  KeyedListAdd(11, 1, &c);
  // Delete the tail: no node is current, the list stays.
  KeyedListLast(11);
  EXPECT_EQ(KeyedListDeleteCurrent(11), 1);
  EXPECT_EQ(KeyedListCurrent(11), nullptr);
  EXPECT_EQ(walk(11), (std::vector<int>{1, 2}));
  // Delete the head: its successor becomes current.
  KeyedListFirst(11);
  EXPECT_EQ(KeyedListDeleteCurrent(11), 1);
  ASSERT_NE(KeyedListCurrent(11), nullptr);
  EXPECT_EQ(*static_cast<int*>(KeyedListCurrent(11)), 2);
  // Deleting the only node removes the list.
  EXPECT_EQ(KeyedListDeleteCurrent(11), 1);
  EXPECT_EQ(KeyedListFirst(11), 0);
  EXPECT_EQ(KeyedListAdd(11, 1, &a), 0);
  ASSERT_EQ(KeyedList(11), 1);
  EXPECT_EQ(KeyedListAdd(11, 1, &a), 1);
}

TEST_F(KeyedLists, ManyListsAreFoundPastTheCache) {
  for (std::int16_t id = 1; id <= 19; ++id) {
    ASSERT_EQ(KeyedList(id), 1);
    ASSERT_EQ(KeyedListAdd(id, 1, &a), 1);
  }
  // Remove one in the middle of the chain; the others keep their nodes.
  KeyedListFirst(10);
  KeyedListDeleteCurrent(10);
  for (std::int16_t id = 1; id <= 19; ++id) EXPECT_EQ(KeyedListFirst(id), id == 10 ? 0 : 1) << id;
}

TEST_F(KeyedLists, NewListIdsSkipIdsInUse) {
  EXPECT_EQ(NewListId(), 1001);
  KeyedList(1003);
  EXPECT_EQ(NewListId(), 1002);
  EXPECT_EQ(NewListId(), 1004);
  // The counter wraps from 31999 to 1000, then runs on past ids in use.
  std::int16_t id = 0;
  for (int i = 0; i < 31000 && id != 31999; ++i) id = NewListId();
  ASSERT_EQ(id, 31999);
  EXPECT_EQ(NewListId(), 1000);
  EXPECT_EQ(NewListId(), 1001);
  EXPECT_EQ(NewListId(), 1002);
  KeyedList(1000);
  id = 0;
  for (int i = 0; i < 31000 && id != 31999; ++i) id = NewListId();
  EXPECT_EQ(NewListId(), 1001) << "1000 is in use";
}

}  // namespace
