// The capture list as the display driver sees it. The capture module owns
// the list: one cover list entry per captured layer and class, under it one
// cover entry per coverage drawn for that layer, each with a display list of
// captured features and one display window per canvas. The driver walks it
// through this view, which the capture module implements; the handles are
// the module's own records, which the driver only passes back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace wsys {

struct CaptureDisplayList;
struct CaptureTreeNode;
struct CaptureFeatureEntry;

// One captured layer and class.
struct CaptureCoverListEntry {
  std::int32_t number = 0;  // 1, 2, ... in order of creation
  std::string_view layer;
  std::string_view className;  // the subclass, "ALL", or empty
  std::int32_t kind = 0;       // index into the kind names
  std::int32_t kind2 = 0;      // the code the selection services take
  std::int32_t on = 1;         // drawn by a redraw
  std::size_t coverCount = 0;  // its cover entries
};

// One coverage drawn for a cover list entry.
struct CaptureCoverEntry {
  std::string_view coverage, subclass;
  CaptureDisplayList* list = nullptr;  // none: the entry cannot be drawn
};

// A node of a feature tree by record number.
struct CaptureNode {
  const CaptureFeatureEntry* feature = nullptr;
  int side = 0;  // 0 root, 1 left child, 2 right child
  const CaptureTreeNode* parent = nullptr;
  const CaptureTreeNode* left = nullptr;
  const CaptureTreeNode* right = nullptr;
};

// A captured feature.
struct CaptureFeature {
  std::int32_t recno = 0;
  std::int32_t maxSegment = 0;  // longest segment, captured units
  std::int32_t isSelected = 1;
  std::int32_t scaleFlag = 0;  // 0 scaled with the map, 1 and 2 at captured size
  std::int32_t ymin = 0, xmin = 0, ymax = 0, xmax = 0;
  // The size word, then commands up to a 0 word.
  std::span<const std::int32_t> commands;
};

class CaptureView {
 public:
  virtual ~CaptureView() = default;
  virtual std::size_t entry_count() const = 0;
  virtual CaptureCoverListEntry entry(std::size_t i) const = 0;
  virtual CaptureCoverEntry cover(std::size_t entry, std::size_t k) const = 0;
  virtual void set_on(std::size_t entry, int on) = 0;
  // The number of display windows of a display list.
  virtual int window_count(const CaptureDisplayList* list) const = 0;
  // The root of display window w's feature tree (w from 1), none when empty.
  virtual const CaptureTreeNode* window_tree(const CaptureDisplayList* list, int w) const = 0;
  virtual CaptureNode node(const CaptureTreeNode* node) const = 0;
  virtual CaptureFeature feature(const CaptureFeatureEntry* feature) const = 0;
  // 1 done, 0 failed (reported).
  virtual int window_query(CaptureDisplayList* list, int w, const std::int32_t (&box)[4]) = 0;
  virtual const CaptureTreeNode* create_single_feature_tree(CaptureDisplayList* list, int recno) = 0;
  virtual void single_feature_tree_free(const CaptureTreeNode* tree) = 0;
  virtual int select_feature(CaptureDisplayList* list, int recno) = 0;
  virtual int set_all_selections(CaptureDisplayList* list, int flag) = 0;
};

}  // namespace wsys
