// The display list's own steps: the balance codes the number index keeps
// through the rotations of inserts and deletes, its consistency reports, and
// the quadtree's steps on their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages.hpp"
#include "vplib/displaylist/display_list.hpp"

namespace {

std::unique_ptr<vp::FeatureEntry> feature(int recno, const vp::Rect& box = {0, 0, 0, 0}) {
  auto f = std::make_unique<vp::FeatureEntry>();
  f->recno = recno;
  f->ymin = box[0], f->xmin = box[1], f->ymax = box[2], f->xmax = box[3];
  f->commands = {4, 0};
  return f;
}

// "recno:balance" of every node, in pre-order: the tree's shape and codes.
void shape(const vp::AVLNode* n, std::string& out) {
  if (!n) return;
  out += (out.empty() ? "" : " ") + std::to_string(n->feature->recno) + ":" + std::to_string(n->balance);
  shape(n->left.get(), out);
  shape(n->right.get(), out);
}
std::string shape(const std::unique_ptr<vp::AVLNode>& root) {
  std::string out;
  shape(root.get(), out);
  return out;
}

std::unique_ptr<vp::AVLNode> built(const std::vector<int>& recnos) {
  std::unique_ptr<vp::AVLNode> root;
  for (int r : recnos) {
    auto f = feature(r);
    EXPECT_EQ(vp::AVLinsert(root, f), 1) << r;
  }
  return root;
}

TEST(DisplayListSteps, BalanceCodesAfterInsertsThatRotateOnceOrTwice) {
  const struct {
    std::vector<int> inserted;
    const char* shape;
  } cases[] = {
      {{1, 2}, "1:2 2:0"},
      {{3, 2, 1}, "2:0 1:0 3:0"},                                   // single toward the right
      {{1, 2, 3}, "2:0 1:0 3:0"},                                   // single toward the left
      {{3, 1, 2}, "2:0 1:0 3:0"},                                   // double, the new node rises
      {{1, 3, 2}, "2:0 1:0 3:0"},                                   // double, mirrored
      {{50, 20, 70, 10, 30, 25}, "30:0 20:0 10:0 25:0 50:2 70:0"},  // double, inner child left-high
      {{50, 20, 70, 10, 30, 35}, "30:0 20:1 10:0 50:0 35:0 70:0"},  // double, inner child right-high
      {{50, 20, 70, 10, 30, 5}, "20:0 10:1 5:0 50:0 30:0 70:0"},    // single below the new subtree root
      {{10, 5, 20, 15, 30, 12}, "15:0 10:0 5:0 12:0 20:2 30:0"},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(built(c.inserted)), c.shape);
}

TEST(DisplayListSteps, BalanceCodesAfterDeletes) {
  const struct {
    std::vector<int> inserted, deleted;
    const char* shape;
  } cases[] = {
      // A rotation over a child of equal height leaves the height as it was.
      {{2, 1, 4, 3, 5}, {1}, "4:1 2:2 3:0 5:0"},
      {{4, 5, 2, 3, 1}, {5}, "2:2 1:0 4:1 3:0"},
      // A double rotation.
      {{2, 1, 4, 3}, {1}, "3:0 2:0 4:0"},
      {{3, 4, 1, 2}, {4}, "2:0 1:0 3:0"},
      // Nodes with two children give way to the leftmost of their right
      // subtree, which takes their balance.
      {{1, 2, 3, 4, 5, 6, 7}, {4}, "5:0 2:0 1:0 3:0 6:2 7:0"},
      {{1, 2, 3, 4, 5, 6, 7}, {4, 5}, "6:1 2:0 1:0 3:0 7:0"},
      {{1, 2, 3, 4, 5, 6, 7}, {4, 5, 7}, "2:2 1:0 6:1 3:0"},
      // The shortening climbs through several levels.
      {{5, 3, 8, 2, 4, 7, 10, 1, 6, 9, 11, 12}, {1}, "8:0 5:0 3:0 2:0 4:0 7:1 6:0 10:2 9:0 11:2 12:0"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<vp::AVLNode> root = built(c.inserted);
    for (int r : c.deleted) {
      std::unique_ptr<vp::FeatureEntry> f = vp::AVLdelete(root, r);
      ASSERT_TRUE(f) << r;
      EXPECT_EQ(f->recno, r);
    }
    EXPECT_EQ(shape(root), c.shape);
  }
}

TEST(DisplayListSteps, TheNumberIndexReportsWhatItCannotDo) {
  dltest::Messages messages;
  std::unique_ptr<vp::AVLNode> root = built({20, 10, 30});
  auto again = feature(10);
  EXPECT_EQ(vp::AVLinsert(root, again), 0);
  EXPECT_TRUE(again) << "a refused entry stays with the caller";
  EXPECT_TRUE(messages.has("AVLinsert: Already in tree"));
  EXPECT_FALSE(vp::AVLdelete(root, 15));
  EXPECT_TRUE(messages.has("AVLdelete: Not in tree"));
  EXPECT_EQ(shape(root), "20:0 10:0 30:0");

  std::unique_ptr<vp::AVLNode> none, leaf = built({7});
  std::unique_ptr<vp::AVLNode> chain = built({20, 10});  // 20 left-high, no right child
  std::unique_ptr<vp::AVLNode> bent = built({20, 10});
  bent->left->balance = 2;  // claims a right child it has not
  struct Case {
    int result;
    const char* message;
  } cases[] = {
      {vp::ResetBalances(chain.get(), 10), "ResetBalances: balance != equalHeight"},
      {vp::AdjustSubtree(none, 5), "Rotate: pivot is NULL"},
      {vp::AdjustSubtree(leaf, 5), "Rotate: subtree of pivot is NULL"},
      {vp::AdjustSubtree(root, 5), "AdjustSubtree: pvt->balance has unexpected value"},
      {vp::AdjustSubtree(chain, 10), "AdjustSubtree: newValue == Value(sub)"},
      {vp::AdjustSubtree(chain, 15), "AdjustSubtree: Unexpected NULL node (lub)"},
      {vp::Rotate(leaf, 2), "Rotate: subtree of pivot is NULL"},
      {vp::Rotate(none, 1), "Rotate: pivot is NULL"},
      {vp::Rotate(bent, 2), "Rotate: Unexpected NULL pointer (lub)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, 0) << c.message;
    EXPECT_TRUE(messages.has(c.message)) << c.message;
  }
  std::unique_ptr<vp::AVLNode> right = built({10, 20});
  EXPECT_EQ(vp::AdjustSubtree(right, 10), 0);
  EXPECT_TRUE(messages.has("AdjustSubtree: newValue == Value(pvt)"));
  EXPECT_EQ(shape(chain), "20:1 10:0");
}

TEST(DisplayListSteps, RemovalStepsAnswerWhetherTheSubtreeGotShorter) {
  std::unique_ptr<vp::AVLNode> root = built({1, 2, 3, 4, 5, 6, 7}), removed;
  EXPECT_EQ(vp::AVLremove(root, 7, removed), 0);  // 6 becomes left-high
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->feature->recno, 7);
  EXPECT_EQ(vp::AVLremoveNode(root->left, removed), 0);  // 2 gives way to 3
  EXPECT_EQ(removed->feature->recno, 2);
  EXPECT_EQ(shape(root), "4:0 3:1 1:0 6:1 5:0");
  EXPECT_EQ(vp::AVLremoveNode(root->left->left, removed), 1);
  EXPECT_EQ(shape(root), "4:0 3:1 6:1 5:0");  // the caller corrects 3
  // A rotation over an equal-height child does not shorten the subtree.
  std::unique_ptr<vp::AVLNode> even = built({2, 1, 4, 3, 5});
  EXPECT_EQ(vp::Rotate(even, 1), 0);
  EXPECT_EQ(shape(even), "4:1 2:2 1:0 3:0 5:0");
  vp::AVLsetSelections(root.get(), 2);
  EXPECT_EQ(vp::AVLfind(root.get(), 5)->isSelected, 2);
  vp::AVLfree(std::move(root), 1);
}

TEST(DisplayListSteps, TheQuadtreeStepsReportNullAndWrongArguments) {
  dltest::Messages messages;
  vp::Quad inner;
  vp::QInit(&inner, {0, 0, 7, 7});
  ASSERT_EQ(vp::Branch(&inner), 1);
  std::unique_ptr<vp::FeatureTree> tree;
  const vp::Rect r{0, 0, 1, 1};
  const vp::FeatureNode empty{1, nullptr};
  vp::QErrorTest();
  const struct {
    void (*run)(vp::Quad&, const vp::FeatureNode&, const vp::Rect&, std::unique_ptr<vp::FeatureTree>&);
    const char* message;
  } cases[] = {
      {[](vp::Quad&, const vp::FeatureNode& n, const vp::Rect&, auto&) { vp::QInsert(nullptr, &n, 1); },
       "QInsert: Quad argument is NULL pointer"},
      {[](vp::Quad& q, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::QInsert(&q, nullptr, 1); },
       "QInsert: FeatureNode argument is NULL pointer"},
      {[](vp::Quad& q, const vp::FeatureNode& n, const vp::Rect&, auto&) { vp::QInsert(&q, &n, 1); },
       "QInsert: FeatureNode argument is NULL pointer"},
      {[](vp::Quad&, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::DoNotBranch(0, 0, 1, 1, nullptr); },
       "DoNotBranch: Quad argument is NULL"},
      {[](vp::Quad& q, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::DoNotBranch(0, 0, 1, 1, &q); },
       "DoNotBranch: Quad should be a leaf node"},
      {[](vp::Quad&, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::Branch(nullptr); },
       "Branch: quad argument is NULL pointer"},
      {[](vp::Quad& q, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::Branch(&q); },
       "Branch: attempt to branch non-leaf node"},
      {[](vp::Quad&, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::QDelete(nullptr, 1, 0, 0, 1, 1); },
       "QDelete: Quad argument is NULL pointer"},
      {[](vp::Quad&, const vp::FeatureNode&, const vp::Rect& w, auto& t) { vp::QWindow(nullptr, &w, &t); },
       "QWindow: quad argument is NULL pointer"},
      {[](vp::Quad& q, const vp::FeatureNode&, const vp::Rect&, auto& t) { vp::QWindow(&q, nullptr, &t); },
       "QWindow: windowRect argument is NULL pointer"},
      {[](vp::Quad& q, const vp::FeatureNode&, const vp::Rect& w, auto&) { vp::QWindow(&q, &w, nullptr); },
       "QWindow: featureTree argument is NULL pointer"},
      {[](vp::Quad&, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::QFind(nullptr, 1); },
       "QFind: quad argument is NULL pointer"},
      {[](vp::Quad&, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::QSetAllSelections(nullptr, 1); },
       "QSetAllSelections: quad argument is NULL pointer"},
      {[](vp::Quad& q, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::QSetAllSelections(&q, -1); },
       "QSetAllSelections: isSelected must be TRUE or FALSE"},
      {[](vp::Quad&, const vp::FeatureNode&, const vp::Rect&, auto&) { vp::QFreeTree(nullptr, 0); },
       "QFreeTree: quad argument is NULL pointer"},
  };
  for (const auto& c : cases) {
    vm::MESCLR();
    c.run(inner, empty, r, tree);
    EXPECT_TRUE(messages.has(c.message)) << c.message;
    EXPECT_EQ(vp::QErrorTest(), 1) << c.message;
  }
  EXPECT_EQ(vp::QMergeList(nullptr), 0);
}

TEST(DisplayListSteps, BranchMovesDownTheStraddlersThatFitOneChild) {
  vp::Quad quad;
  vp::QInit(&quad, {0, 0, 63, 63});
  auto small = feature(1, {10, 40, 20, 50}), wide = feature(2, {-10, -10, 5, 70}), low = feature(3, {40, 5, 90, 20});
  for (vp::FeatureEntry* f : {small.get(), wide.get(), low.get()}) {
    const vp::FeatureNode n{1, f};
    ASSERT_EQ(vp::QInsert(&quad, &n, 0), 1);  // no permission: a straddler
  }
  EXPECT_EQ(quad.straddlers.size(), 3u);
  ASSERT_EQ(vp::Branch(&quad), 1);
  ASSERT_EQ(quad.straddlers.size(), 1u);
  EXPECT_EQ(quad.straddlers[0].feature, wide.get());
  ASSERT_EQ(quad.children[1].straddlers.size(), 1u);  // upper right
  EXPECT_EQ(quad.children[1].straddlers[0].feature, small.get());
  ASSERT_EQ(quad.children[2].straddlers.size(), 1u);  // lower left, as far as it lies in the quad
  EXPECT_EQ(quad.children[2].straddlers[0].feature, low.get());
  // A duplicate is a second, non-primary node of the same feature.
  const vp::FeatureNode twin = vp::Duplicate(quad.straddlers[0]);
  EXPECT_EQ(twin.primary, 0);
  EXPECT_EQ(twin.feature, wide.get());
  // A merge refused while a child is inner; accepted on four leaves.
  ASSERT_EQ(vp::Branch(&quad.children[0]), 1);
  EXPECT_EQ(vp::QMergeList(&quad), 0);
  vp::QFreeTree(&quad.children[0], 0);
  EXPECT_EQ(quad.children[0].isLeaf, 1);
  ASSERT_EQ(vp::QMergeList(&quad), 1);
  EXPECT_EQ(quad.isLeaf, 1);
  EXPECT_FALSE(quad.children);
  // The one lying wholly inside joins the leaf list; the other goes up.
  ASSERT_EQ(quad.contents.size(), 1u);
  EXPECT_EQ(quad.contents[0].feature, small.get());
  EXPECT_EQ(quad.straddlers.size(), 2u);
  EXPECT_EQ(vp::QFind(&quad, 3), low.get());
  std::unique_ptr<vp::FeatureTree> found;
  const vp::Rect w{0, 0, 12, 12};
  vp::QWindow(&quad, &w, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->feature, wide.get());
  EXPECT_FALSE(found->left || found->right);
  vp::QRemoveNode(quad.straddlers, 2);
  ASSERT_EQ(quad.straddlers.size(), 1u);
  EXPECT_EQ(quad.straddlers[0].feature, low.get());
}

TEST(DisplayListSteps, TheEntriesAreFreedOnceWhicheverIndexReleasesThem) {
  // The other order of taking a list apart: the number index lets go of
  // the entries and the quadtree's primary nodes release them.
  auto list = vp::CreateDisplayList({0, 0, 99, 99}, 1);
  for (int r = 1; r <= 40; ++r) ASSERT_EQ(vp::InsertFeature(list.get(), feature(r, {r, r, r + 30, r + 3})), 1);
  ASSERT_EQ(list->root.isLeaf, 0);
  list->window[0].featureTree.reset();
  vp::AVLfree(std::move(list->avl), 0);
  vp::QFreeTree(&list->root, 1);
  EXPECT_EQ(list->root.isLeaf, 1);
  EXPECT_EQ(vp::FreeDisplayList(std::move(list)), 1);
}

}  // namespace
