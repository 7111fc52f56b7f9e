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

// The feature entry with that record number, or null.
FeatureEntry* AVLfind(const AVLNode* root, int recno);
// Quadtree search and selection marks of every feature reached through it.
FeatureEntry* QFind(const Quad* quad, int recno);
void QSetAllSelections(Quad* quad, int isSelected);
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
