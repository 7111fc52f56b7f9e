// The display list of one captured coverage: its features with their packed
// drawing commands, indexed three ways: a region quadtree over the capture
// raster for window queries, a height-balanced tree by record number that
// owns the features, and per display window a plain tree by record number of
// the features its last query found (walked in order to redraw the window).
//
// Rectangles are ymin, xmin, ymax, xmax with inclusive bounds. Failing
// operations report through cap_error and return 0 or null.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vp {

using Rect = std::array<std::int32_t, 4>;  // ymin, xmin, ymax, xmax

struct FeatureEntry {
  std::int32_t recno = 0;
  std::int32_t maxSegment = 0;
  std::int32_t isSelected = 0;
  std::int32_t scaleFlag = 0;
  std::int32_t ymin = 0, xmin = 0, ymax = 0, xmax = 0;
  // The command area: the size word s (bytes that follow it), the packed
  // commands, a 0 word and an unused tail; s + 4 bytes in all, rounded up to
  // whole words.
  std::vector<std::int32_t> commands;
};

struct FeatureNode {
  int primary = 1;
  FeatureEntry* feature = nullptr;
};

struct Quad {
  std::int32_t ymin = 0, xmin = 0, ymax = 0, xmax = 0;
  int isLeaf = 1;
  std::vector<FeatureNode> straddlers;
  std::vector<FeatureNode> contents;  // leaf: the leaf's features
  std::unique_ptr<Quad[]> children;   // inner quad: four children
};

struct AVLNode {
  int balance = 0;  // 0 equal height, 1 left higher, 2 right higher
  std::unique_ptr<FeatureEntry> feature;
  std::unique_ptr<AVLNode> left, right;
};

struct FeatureTree {
  FeatureEntry* feature = nullptr;
  int side = 0;  // 0 root, 1 left child, 2 right child
  FeatureTree* parent = nullptr;
  std::unique_ptr<FeatureTree> left, right;
  FeatureTree() = default;
  FeatureTree(const FeatureTree&) = delete;
  FeatureTree& operator=(const FeatureTree&) = delete;
  ~FeatureTree();
};

struct DisplayWindow {
  Rect rect{-1, -1, 0, 0};
  std::unique_ptr<FeatureTree> featureTree;
};

struct DisplayList {
  Quad root;
  std::unique_ptr<AVLNode> avl;
  int maxDisplayWindows = 0;
  std::vector<DisplayWindow> window;  // numbered 1.. in the interface
};

// Non-fatal report of the capture and display-list modules.
void cap_error(const char* text);

// The quadtree failure mark: QErrorTest answers 1 and clears it when a
// quadtree routine has failed since it was last read, else 0; QErrorRaise
// raises it.
int QErrorTest();
void QErrorRaise();

std::unique_ptr<DisplayList> CreateDisplayList(const Rect& rect, int maxDisplayWindows);
int InsertFeature(DisplayList* list, std::unique_ptr<FeatureEntry> feature);
int DeleteFeature(DisplayList* list, int recno);
int ChangeRecno(DisplayList* list, int old_recno, int new_recno);
int SelectFeature(DisplayList* list, int recno);
int SetAllSelections(DisplayList* list, int isSelected);
int WindowQuery(DisplayList* list, int displayWindow, const Rect& rect);
std::unique_ptr<FeatureTree> CreateSingleFeatureTree(DisplayList* list, int recno);
int FreeDisplayList(std::unique_ptr<DisplayList> list);
int FeatureTreeInsert(std::unique_ptr<FeatureTree>& root, FeatureEntry* feature);
FeatureEntry* FeatureTreeDelete(std::unique_ptr<FeatureTree>& root, int recno);
void single_feature_tree_free(std::unique_ptr<FeatureTree> tree);
// Releases a captured feature entry: its command area, then the entry.
void FreeFeature(std::unique_ptr<FeatureEntry> feature);

// The quadtree's steps. QInit makes the quad an empty leaf of that
// rectangle. QInsert enters the node where it belongs (mayBranch lets a leaf
// be split); nonzero when some quad now holds it. QDelete takes the nodes of
// the feature of that number and box out and merges children back where
// they allow it (QMergeList, on an inner quad whose children are leaves,
// at most one of them with a leaf list; 0 when it is not such a quad).
// QRemoveNode unlinks the first node of that number from a list. QWindow
// enters the features meeting the rectangle into the tree. QFreeTree
// empties the quad, releasing the entries of primary nodes when
// freeFeatures is set (for entries that no number index owns any more);
// the quad is left an empty leaf. Duplicate gives the non-primary node of
// the same feature; DoNotBranch answers 1 when the leaf keeps the incoming
// box; Branch splits a leaf into four.
void QInit(Quad* quad, const Rect& rect);
int QInsert(Quad* quad, const FeatureNode* node, int mayBranch);
void QDelete(Quad* quad, int recno, std::int32_t ymin, std::int32_t xmin, std::int32_t ymax, std::int32_t xmax);
FeatureEntry* QFind(const Quad* quad, int recno);
void QSetAllSelections(Quad* quad, int isSelected);
void QWindow(const Quad* quad, const Rect* rect, std::unique_ptr<FeatureTree>* tree);
void QFreeTree(Quad* quad, int freeFeatures);
FeatureNode Duplicate(const FeatureNode& node);
int DoNotBranch(std::int32_t ymin, std::int32_t xmin, std::int32_t ymax, std::int32_t xmax, const Quad* leaf);
int Branch(Quad* leaf);
void QRemoveNode(std::vector<FeatureNode>& list, int recno);
int QMergeList(Quad* quad);

// The number index's steps. AVLinsert takes the entry (left with the caller
// when it fails) and answers 1, or 0 with a report. AVLdelete gives the
// entry back, or null. Through a link: AdjustSubtree rebalances at a pivot
// that grew too high on the number's side; Rotate turns the node toward
// the left (direction 1, its right child rises) or the right (2, its left
// child rises), singly or doubly as the rising child's balance asks, and
// answers 1 when the subtree got shorter; ResetBalances marks the nodes
// from NODE down to the number as high on the side the walk takes.
// AVLremove and AVLremoveNode unlink a node (handed back in `removed`) and
// answer 1 when the subtree got shorter. AVLfree releases the nodes, and
// their entries when freeFeatures is set (else the entries are left to the
// quadtree's primary nodes, see QFreeTree).
int AVLinsert(std::unique_ptr<AVLNode>& root, std::unique_ptr<FeatureEntry>& feature);
std::unique_ptr<FeatureEntry> AVLdelete(std::unique_ptr<AVLNode>& root, int recno);
FeatureEntry* AVLfind(const AVLNode* root, int recno);
void AVLsetSelections(AVLNode* root, int value);
void AVLfree(std::unique_ptr<AVLNode> root, int freeFeatures);
int AdjustSubtree(std::unique_ptr<AVLNode>& pivot, int recno);
int Rotate(std::unique_ptr<AVLNode>& link, int direction);
int ResetBalances(AVLNode* node, int recno);
int AVLremove(std::unique_ptr<AVLNode>& link, int recno, std::unique_ptr<AVLNode>& removed);
int AVLremoveNode(std::unique_ptr<AVLNode>& link, std::unique_ptr<AVLNode>& removed);

// The feature tree's entries in increasing record number, walked by the
// parent links.
class FeatureWalk {
 public:
  explicit FeatureWalk(const FeatureTree* root);
  FeatureEntry* next();

 private:
  const FeatureTree* at_ = nullptr;
};

}  // namespace vp
