/*
 * Checks a display list largely by keeping a plain standard container beside it, a map of boxes or
 * a set of numbers, and comparing the two after inserts, deletes and renumberings. The helpers
 * build features, query a window and flatten its feature tree into a vector. Two recursive
 * checkers test the balance codes of the number index and the links of a feature tree. The random
 * data comes from fixed seeds, so a failure repeats from run to run. The last two tests use a few
 * hand-placed boxes for edge answers, error reports and the splitting and merging of quads.
 */
#include "vplib/displaylist/display_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "messages.hpp"

namespace {

using vp::Rect;

std::unique_ptr<vp::FeatureEntry> feature(int recno, const Rect& box) {
  auto f = std::make_unique<vp::FeatureEntry>();
  f->recno = recno;
  // A Rect runs ymin, xmin, ymax, xmax, rows before columns.
  f->ymin = box[0], f->xmin = box[1], f->ymax = box[2], f->xmax = box[3];
  f->commands = {4, 0};
  return f;
}

// Boxes are closed, so a shared edge counts as a meeting: (0, 0, 3, 3) meets (-1, -1, 0, 0) at the
// one cell (0, 0).
bool meets(const Rect& a, const Rect& b) { return a[2] >= b[0] && b[2] >= a[0] && a[3] >= b[1] && b[3] >= a[1]; }

std::vector<int> walk(const vp::FeatureTree* tree) {
  std::vector<int> out;
  vp::FeatureWalk w(tree);
  for (vp::FeatureEntry* f; (f = w.next());) out.push_back(f->recno);
  return out;
}

// Windows are numbered from 1 while the vector starts at 0. The result stays in the window's own
// slot, so a test can walk it again later without a new query.
std::vector<int> query(vp::DisplayList* list, int window, const Rect& r) {
  EXPECT_EQ(vp::WindowQuery(list, window, r), 1);
  return walk(list->window[static_cast<std::size_t>(window - 1)].featureTree.get());
}

// Every AVL node's balance code agrees with its subtrees' heights.
int checked_height(const vp::AVLNode* n, bool& ok) {
  if (!n) return 0;
  const int l = checked_height(n->left.get(), ok), r = checked_height(n->right.get(), ok);
  // Code 0 is level, 1 is left higher by one, 2 is right higher by one. Heights 3 and 1 give -1,
  // which is none of these codes, so a wider gap fails too. The flag is only ever cleared, so
  // callers start it at true.
  const int code = l == r ? 0 : (l == r + 1 ? 1 : (r == l + 1 ? 2 : -1));
  if (code != n->balance) ok = false;
  return 1 + std::max(l, r);
}

// Parent links and sides agree with the children.
bool links_agree(const vp::FeatureTree* n) {
  if (!n) return true;
  // Side 1 is a left child and 2 a right one. The parent and side of the node passed in are not
  // looked at.
  for (const auto* c : {n->left.get(), n->right.get()})
    if (c && (c->parent != n || c->side != (c == n->left.get() ? 1 : 2))) return false;
  return links_agree(n->left.get()) && links_agree(n->right.get());
}

TEST(DisplayList, WindowQueriesFindWhatABoxTestFindsThroughInsertsDeletesAndRenumbering) {
  const Rect root{0, 0, 999, 1499};
  auto list = vp::CreateDisplayList(root, 3);
  ASSERT_TRUE(list);
  std::mt19937 rng(85);
  // Corners reach about 100 beyond each edge of the raster, so boxes can straddle its border or
  // lie wholly outside.
  std::uniform_int_distribution<int> y(-100, 1100), x(-100, 1600), size(0, 60), big(0, 700);
  std::map<int, Rect> boxes;
  for (int recno = 1; recno <= 3000; ++recno) {
    const int y0 = y(rng), x0 = x(rng);
    // Every 50th box can be up to 700 high and every 37th up to 700 wide, laid over many boxes of
    // at most 60.
    const int h = recno % 50 == 0 ? big(rng) : size(rng), w = recno % 37 == 0 ? big(rng) : size(rng);
    const Rect box{y0, x0, y0 + h, x0 + w};
    boxes[recno] = box;
    ASSERT_EQ(vp::InsertFeature(list.get(), feature(recno, box)), 1);
  }
  // The map is ordered by record number and so is a walk, so the two vectors compare directly.
  // Boxes that miss the raster are dropped because no query returns them.
  auto brute = [&](const Rect& r) {
    std::vector<int> out;
    for (auto& [recno, box] : boxes)
      if (meets(box, r) && meets(box, root)) out.push_back(recno);
    return out;
  };
  // Windows within the raster: there a query finds exactly the boxes that
  // meet the window.
  auto random_window = [&] {
    const int y0 = std::clamp(y(rng), 0, 999), x0 = std::clamp(x(rng), 0, 1499);
    return Rect{y0, x0, std::min(y0 + big(rng), 999), std::min(x0 + big(rng), 1499)};
  };
  for (int k = 0; k < 200; ++k) {
    const Rect r = random_window();
    ASSERT_EQ(query(list.get(), 1 + k % 3, r), brute(r)) << k;
  }
  // Half the features go, some others get new numbers; the quads merge back.
  const Rect kept_window{200, 300, 800, 1200};
  // Gives window 2 its rectangle and tree now; the tree is compared only after the deletes and
  // renumberings below.
  query(list.get(), 2, kept_window);
  for (int recno = 2; recno <= 3000; recno += 2) {
    ASSERT_EQ(vp::DeleteFeature(list.get(), recno), 1);
    boxes.erase(recno);
  }
  // The numbers 1, 7, 13 up to 595 are odd, so the loop above has not deleted them, and the new
  // ones, 10001 to 10595, are free. They now sort behind all the others, so a walk has to meet
  // them last.
  for (int recno = 1; recno <= 600; recno += 6) {
    ASSERT_EQ(vp::ChangeRecno(list.get(), recno, recno + 10000), 1);
    boxes[recno + 10000] = boxes[recno];
    boxes.erase(recno);
  }
  // Window 2 kept its tree up to date without being queried again.
  EXPECT_EQ(walk(list->window[1].featureTree.get()), brute(kept_window));
  EXPECT_TRUE(links_agree(list->window[1].featureTree.get()));
  for (int k = 0; k < 200; ++k) {
    const Rect r = random_window();
    ASSERT_EQ(query(list.get(), 1, r), brute(r)) << k;
  }
  bool balanced = true;
  checked_height(list->avl.get(), balanced);
  EXPECT_TRUE(balanced);
  EXPECT_EQ(vp::FreeDisplayList(std::move(list)), 1);
}

TEST(DisplayList, BalancedByRecordNumberThroughAscendingAndRandomInsertsAndDeletes) {
  auto list = vp::CreateDisplayList({0, 0, 99, 99}, 1);
  std::mt19937 rng(7);
  std::set<int> held;
  for (int recno = 1; recno <= 2000; ++recno) {
    ASSERT_EQ(vp::InsertFeature(list.get(), feature(recno, {recno % 90, recno % 80, recno % 90 + 5, recno % 80 + 5})),
              1);
    held.insert(recno);
  }
  std::uniform_int_distribution<int> pick(1, 2000);
  // A number picked a second time is skipped, so each delete names a feature that is still held.
  for (int k = 0; k < 1500; ++k) {
    const int recno = pick(rng);
    if (held.count(recno)) {
      ASSERT_EQ(vp::DeleteFeature(list.get(), recno), 1);
      held.erase(recno);
    }
  }
  bool balanced = true;
  const int height = checked_height(list->avl.get(), balanced);
  EXPECT_TRUE(balanced);
  // An AVL tree of n nodes has fewer than about 1.44 * log2(n + 2) levels, which is 15.8 for 2000
  // nodes, while ascending inserts without rotations would have made a chain.
  EXPECT_LE(height, 16);
  for (int recno = 1; recno <= 2000; ++recno)
    EXPECT_EQ(vp::AVLfind(list->avl.get(), recno) != nullptr, held.count(recno) == 1) << recno;
}

TEST(DisplayList, FeatureTreeDeletesKeepOrderAndLinks) {
  std::unique_ptr<vp::FeatureTree> tree;
  // Tree nodes only point at their entries. This vector owns them and drops none, so an entry
  // handed back by a delete can still be read.
  std::vector<std::unique_ptr<vp::FeatureEntry>> entries;
  std::set<int> held;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pick(1, 300);
  for (int k = 0; k < 2000; ++k) {
    const int recno = pick(rng);
    if (k % 3 == 2) {
      vp::FeatureEntry* gone = vp::FeatureTreeDelete(tree, recno);
      // The erase keeps the set in step and tells at the same time whether the number was there;
      // deleting an absent number must give null.
      EXPECT_EQ(gone != nullptr, held.erase(recno) == 1);
      if (gone) {
        EXPECT_EQ(gone->recno, recno);
      }
    } else {
      entries.push_back(feature(recno, {0, 0, 0, 0}));
      // Inserting a number that is already held also answers 1, and the final walk against the set
      // shows that it is listed just once.
      ASSERT_EQ(vp::FeatureTreeInsert(tree, entries.back().get()), 1);
      held.insert(recno);
    }
    ASSERT_TRUE(links_agree(tree.get()));
  }
  EXPECT_EQ(walk(tree.get()), std::vector<int>(held.begin(), held.end()));
  if (tree) {
    // Side 0 marks the root, also after deletes have moved another node into its place.
    EXPECT_EQ(tree->side, 0);
  }
}

TEST(DisplayList, ALongChainOfAscendingNumbersIsWalkedAndFreed) {
  std::unique_ptr<vp::FeatureTree> tree;
  std::vector<std::unique_ptr<vp::FeatureEntry>> entries;
  for (int recno = 1; recno <= 200000; ++recno) {
    entries.push_back(feature(recno, {0, 0, 0, 0}));
    // Appended at the end of the chain by hand: the insert itself walks it.
    if (recno == 1) {
      vp::FeatureTreeInsert(tree, entries.back().get());
      continue;
    }
  }
  // Letting the insert walk the chain for each number would take 1 + 2 + ... + 199999 steps, about
  // 20 billion. Parent and side are set to the values that links_agree() asks for.
  vp::FeatureTree* last = tree.get();
  for (std::size_t k = 1; k < entries.size(); ++k) {
    last->right = std::make_unique<vp::FeatureTree>();
    last->right->feature = entries[k].get();
    last->right->side = 2;
    last->right->parent = last;
    last = last->right.get();
  }
  EXPECT_EQ(walk(tree.get()).size(), 200000u);
  // Releasing nested unique_ptr members one inside the other would need a call depth of 200000, so
  // this line tests that the tree can be freed at that depth.
  tree.reset();
}

TEST(DisplayList, WhatEachIndexHoldsAtTheEdges) {
  dltest::Messages messages;
  auto list = vp::CreateDisplayList({0, 0, 99, 99}, 2);
  // Outside the raster: in the number index only.
  ASSERT_EQ(vp::InsertFeature(list.get(), feature(5, {200, 200, 210, 210})), 1);
  // Touching the origin cell: entered into the never-queried windows, whose
  // rectangle is (-1, -1, 0, 0).
  ASSERT_EQ(vp::InsertFeature(list.get(), feature(6, {0, 0, 3, 3})), 1);
  ASSERT_EQ(vp::InsertFeature(list.get(), feature(7, {10, 10, 20, 20})), 1);
  // Feature 7 begins at row 10, beyond the last row 0 of that rectangle, so 6 stands alone.
  EXPECT_EQ(walk(list->window[0].featureTree.get()), std::vector<int>{6});
  // Feature 5 lies within the rectangle asked for but outside the raster, so the query leaves it
  // out.
  EXPECT_EQ(query(list.get(), 1, {0, 0, 300, 300}), (std::vector<int>{6, 7}));
  // The same rectangle again keeps the first result.
  auto f8 = feature(8, {50, 50, 60, 60});
  ASSERT_EQ(vp::InsertFeature(list.get(), std::move(f8)), 1);
  EXPECT_EQ(query(list.get(), 1, {0, 0, 300, 300}), (std::vector<int>{6, 7, 8}));

  EXPECT_TRUE(vp::CreateSingleFeatureTree(list.get(), 5));
  EXPECT_FALSE(vp::CreateSingleFeatureTree(list.get(), 99));
  EXPECT_EQ(vp::SetAllSelections(list.get(), 0), 1);
  EXPECT_EQ(vp::SelectFeature(list.get(), 5), 1);
  EXPECT_EQ(vp::AVLfind(list->avl.get(), 5)->isSelected, 1);
  EXPECT_EQ(vp::AVLfind(list->avl.get(), 6)->isSelected, 0);
  EXPECT_EQ(vp::SetAllSelections(list.get(), 2), 1);
  EXPECT_EQ(vp::AVLfind(list->avl.get(), 6)->isSelected, 2);
  vp::QSetAllSelections(&list->root, 2);
  EXPECT_TRUE(messages.has("QSetAllSelections: isSelected must be TRUE or FALSE"));
  EXPECT_EQ(vp::DeleteFeature(list.get(), 5), 1);
  EXPECT_FALSE(vp::AVLfind(list->avl.get(), 5));

  EXPECT_EQ(vp::InsertFeature(list.get(), feature(6, {1, 1, 2, 2})), 0);
  EXPECT_TRUE(messages.has("AVLinsert: Already in tree"));
  // Renumbering an absent number still answers 1; the message is what tells that it was not found.
  EXPECT_EQ(vp::ChangeRecno(list.get(), 77, 78), 1);
  EXPECT_TRUE(messages.has("AVLdelete: Not in tree"));
  // A number in use is refused and nothing moves.
  EXPECT_EQ(vp::ChangeRecno(list.get(), 7, 8), 0);
  EXPECT_EQ(query(list.get(), 2, {0, 0, 99, 99}), (std::vector<int>{6, 7, 8}));

  // All the calls run while this array is being filled, so every message has been collected before
  // the loop looks for the first one.
  struct Case {
    int result;
    const char* message;
  } cases[] = {
      {vp::WindowQuery(list.get(), 3, {0, 0, 1, 1}), "WindowQuery: displayWindow out of bounds"},
      {vp::WindowQuery(nullptr, 1, {0, 0, 1, 1}), "WindowQuery: NULL display list"},
      {vp::DeleteFeature(list.get(), -1), "DeleteFeature: negative recno"},
      {vp::ChangeRecno(list.get(), -1, 3), "ChangeRecno: negative recno"},
      {vp::SelectFeature(list.get(), -1), "SelectFeature: negative recno"},
      {vp::InsertFeature(list.get(), nullptr), "InsertFeature: NULL feature"},
      {vp::FeatureTreeInsert(list->window[0].featureTree, nullptr),
       "FeatureTreeInsert: feature argument is NULL pointer"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, 0) << c.message;
    EXPECT_TRUE(messages.has(c.message)) << c.message;
  }
  EXPECT_FALSE(vp::CreateDisplayList({0, 0, 9, 9}, 0));
  EXPECT_TRUE(messages.has("CreateDisplayList: maxDisplayWindows is less than 1"));
}

TEST(DisplayList, MutuallyTouchingFeaturesShareALeafUntilADisjointOneArrives) {
  auto list = vp::CreateDisplayList({0, 0, 63, 63}, 1);
  for (int recno = 1; recno <= 5; ++recno)
    ASSERT_EQ(vp::InsertFeature(list.get(), feature(recno, {10, 10, 12 + recno, 12 + recno})), 1);
  // All five boxes start at (10, 10) and end between 13 and 17, so each meets every other and the
  // root need not split.
  EXPECT_EQ(list->root.isLeaf, 1);
  EXPECT_EQ(list->root.contents.size(), 5u);
  ASSERT_EQ(vp::InsertFeature(list.get(), feature(6, {50, 50, 55, 55})), 1);
  EXPECT_EQ(list->root.isLeaf, 0);
  // Removing the disjoint one lets the children merge back into one leaf.
  ASSERT_EQ(vp::DeleteFeature(list.get(), 6), 1);
  EXPECT_EQ(list->root.isLeaf, 1);
  EXPECT_EQ(vp::QFind(&list->root, 3)->recno, 3);
  EXPECT_EQ(query(list.get(), 1, {0, 0, 63, 63}), (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
