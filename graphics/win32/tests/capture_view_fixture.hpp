// A capture list of the tests' own behind the driver's view of the capture:
// cover list entries with their cover entries and features, display windows
// whose queries keep a tree by record number, and the capture hooks that
// append the driver's commands to the current feature.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/capture_view.hpp"
#include "driver/displist.hpp"

namespace wsys::entrytest {

class TestCapture : public CaptureView {
 public:
  static constexpr int kWindows = 20;

  struct Feature {
    std::int32_t recno = 0, maxSegment = 0, isSelected = 1, scaleFlag = 0;
    std::int32_t ymin = 1, xmin = 1, ymax = 0, xmax = 0;  // empty until the first point
    std::vector<std::int32_t> commands{4, 0};             // the size word, then the commands
    // The commands after the size word, without the end word.
    std::vector<std::int32_t> stream() const { return {commands.begin() + 1, commands.end() - 1}; }
  };
  struct Node {
    Feature* feature = nullptr;
    int side = 0;
    Node* parent = nullptr;
    std::unique_ptr<Node> left, right;
  };
  struct Window {
    std::int32_t box[4] = {0, 0, -1, -1};
    std::unique_ptr<Node> root;
  };
  struct List {
    std::vector<std::unique_ptr<Feature>> features;
    std::vector<Window> windows = std::vector<Window>(kWindows);
  };
  struct Cover {
    std::string coverage, subclass;
    std::unique_ptr<List> list = std::make_unique<List>();
  };
  struct Entry {
    std::int32_t number = 0;
    std::string layer, className;
    std::int32_t kind = 0, kind2 = 0, on = 1;
    std::vector<std::unique_ptr<Cover>> covers;
  };

  // The driver's capture hooks append to the current feature; the driver
  // redraws and lists this capture.
  void install() {
    GraphicsCallbacks& cb = graphics_callbacks();
    cb.capture_simple = [this](int code, int value) { return append({code, value}); };
    cb.capture_two_point = [this](int code, int x1, int y1, int x2, int y2) {
      if (!current) return 0;
      widen(x1, y1), widen(x2, y2), segment(x1, y1, x2, y2);
      return append({code, x1, y1, x2, y2});
    };
    cb.capture_multi_point = [this](int code, int n, const std::int32_t* p) {
      if (!current || n < 0 || (n > 0 && !p)) return 0;
      std::vector<std::int32_t> words{code, n};
      for (int k = 0; k < n; ++k) {
        words.push_back(p[2 * k]), words.push_back(p[2 * k + 1]);
        widen(p[2 * k], p[2 * k + 1]);
        if (k > 0) segment(p[2 * k - 2], p[2 * k - 1], p[2 * k], p[2 * k + 1]);
      }
      return append(words);
    };
    SetDisplayListCovers(this);
  }

  Entry& add_entry(const std::string& layer, const std::string& class_name, int kind, int kind2) {
    auto e = std::make_unique<Entry>();
    e->number = static_cast<std::int32_t>(entries.size()) + 1;
    e->layer = layer, e->className = class_name, e->kind = kind, e->kind2 = kind2;
    entries.push_back(std::move(e));
    return *entries.back();
  }
  Cover& add_cover(Entry& e, const std::string& coverage, const std::string& subclass) {
    auto c = std::make_unique<Cover>();
    c->coverage = coverage, c->subclass = subclass;
    e.covers.push_back(std::move(c));
    return *e.covers.back();
  }
  // The new feature becomes the current one.
  Feature& add_feature(Cover& c, int recno) {
    auto f = std::make_unique<Feature>();
    f->recno = recno;
    current = f.get();
    c.list->features.push_back(std::move(f));
    return *current;
  }
  void clear() {
    entries.clear();
    singles.clear();
    current = nullptr;
  }

  std::vector<std::unique_ptr<Entry>> entries;
  Feature* current = nullptr;  // none: the capture commands fail

  // ---- the view ----
  std::size_t entry_count() const override { return entries.size(); }
  CaptureCoverListEntry entry(std::size_t i) const override {
    const Entry& e = *entries[i];
    return {e.number, e.layer, e.className, e.kind, e.kind2, e.on, e.covers.size()};
  }
  CaptureCoverEntry cover(std::size_t i, std::size_t k) const override {
    const Cover& c = *entries[i]->covers[k];
    return {c.coverage, c.subclass, handle(c.list.get())};
  }
  void set_on(std::size_t i, int on) override { entries[i]->on = on; }
  int window_count(const CaptureDisplayList*) const override { return kWindows; }
  const CaptureTreeNode* window_tree(const CaptureDisplayList* list, int w) const override {
    return handle(of(list)->windows[static_cast<std::size_t>(w - 1)].root.get());
  }
  CaptureNode node(const CaptureTreeNode* n) const override {
    const Node& at = *of(n);
    return {reinterpret_cast<const CaptureFeatureEntry*>(at.feature), at.side, handle(at.parent), handle(at.left.get()),
            handle(at.right.get())};
  }
  CaptureFeature feature(const CaptureFeatureEntry* f) const override {
    const Feature& x = *reinterpret_cast<const Feature*>(f);
    return {x.recno, x.maxSegment, x.isSelected, x.scaleFlag, x.ymin, x.xmin, x.ymax, x.xmax, x.commands};
  }
  int window_query(CaptureDisplayList* list, int w, const std::int32_t (&box)[4]) override {
    if (!list) return report("WindowQuery: NULL display list");
    if (w < 1 || w > kWindows) return report("WindowQuery: displayWindow out of bounds");
    Window& win = of(list)->windows[static_cast<std::size_t>(w - 1)];
    std::copy(box, box + 4, win.box);
    win.root.reset();
    for (auto& f : of(list)->features)
      if (f->xmax >= box[1] && f->xmin <= box[3] && f->ymax >= box[0] && f->ymin <= box[2]) insert(win.root, f.get());
    return 1;
  }
  const CaptureTreeNode* create_single_feature_tree(CaptureDisplayList* list, int recno) override {
    if (!list) return report("CreateSingleFeatureTree: NULL display list"), nullptr;
    for (auto& f : of(list)->features)
      if (f->recno == recno) {
        singles.push_back(std::make_unique<Node>());
        singles.back()->feature = f.get();
        return handle(singles.back().get());
      }
    return nullptr;
  }
  void single_feature_tree_free(const CaptureTreeNode* tree) override {
    std::erase_if(singles, [&](const std::unique_ptr<Node>& n) { return handle(n.get()) == tree; });
  }
  int select_feature(CaptureDisplayList* list, int recno) override {
    if (!list) return report("SelectFeature: NULL display list");
    for (auto& f : of(list)->features)
      if (f->recno == recno) f->isSelected = 1;
    return 1;
  }
  int set_all_selections(CaptureDisplayList* list, int flag) override {
    if (!list) return report("SetAllSelections: NULL display list");
    for (auto& f : of(list)->features) f->isSelected = flag;
    return 1;
  }

  static CaptureDisplayList* handle(List* l) { return reinterpret_cast<CaptureDisplayList*>(l); }
  static const CaptureTreeNode* handle(const Node* n) { return reinterpret_cast<const CaptureTreeNode*>(n); }

 private:
  static List* of(const CaptureDisplayList* l) { return reinterpret_cast<List*>(const_cast<CaptureDisplayList*>(l)); }
  static const Node* of(const CaptureTreeNode* n) { return reinterpret_cast<const Node*>(n); }
  static int report(const char* text) {
    if (auto& f = graphics_callbacks().cap_error) f(text);
    return 0;
  }
  static void insert(std::unique_ptr<Node>& root, Feature* f) {
    auto node = std::make_unique<Node>();
    node->feature = f;
    if (!root) {
      root = std::move(node);
      return;
    }
    Node* at = root.get();
    for (;;) {
      const bool left = f->recno < at->feature->recno;
      std::unique_ptr<Node>& child = left ? at->left : at->right;
      if (!child) {
        node->parent = at;
        node->side = left ? 1 : 2;
        child = std::move(node);
        return;
      }
      at = child.get();
    }
  }
  int append(std::initializer_list<std::int32_t> words) { return append(std::vector<std::int32_t>(words)); }
  int append(const std::vector<std::int32_t>& words) {
    if (!current) return 0;
    std::vector<std::int32_t>& c = current->commands;
    c.pop_back();  // the end word
    c.insert(c.end(), words.begin(), words.end());
    c.push_back(0);
    c[0] = static_cast<std::int32_t>(4 * (c.size() - 1));
    return 1;
  }
  void widen(int x, int y) {
    Feature& f = *current;
    const bool first = f.xmin > f.xmax;
    f.xmin = first ? x : std::min(f.xmin, x), f.xmax = first ? x : std::max(f.xmax, x);
    f.ymin = first ? y : std::min(f.ymin, y), f.ymax = first ? y : std::max(f.ymax, y);
  }
  void segment(int x1, int y1, int x2, int y2) {
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    current->maxSegment = std::max(current->maxSegment, static_cast<std::int32_t>(std::lround(std::hypot(dx, dy))));
  }
  std::vector<std::unique_ptr<Node>> singles;
};

}  // namespace wsys::entrytest
