#include "driver/capstore.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "driver/callbacks.hpp"

namespace wsys {
namespace {

struct Store {
  CapturedCover head;
  std::vector<std::unique_ptr<CapturedCover>> covers;
  std::vector<std::unique_ptr<CapturedClass>> classes;
  std::vector<std::unique_ptr<DisplayList>> lists;
  std::vector<std::unique_ptr<DisplayWindow[]>> windows;
  std::vector<std::unique_ptr<CapturedFeature>> features;
  CapturedFeature* current = nullptr;
  int next_id = 1;
};

Store& store() {
  static Store s;
  return s;
}

void error(const char* text) {
  if (graphics_callbacks().cap_error) graphics_callbacks().cap_error(text);
}

void widen(CapturedFeature& f, int x, int y) {
  const bool first = f.minx > f.maxx;
  f.minx = first ? x : std::min(f.minx, x);
  f.maxx = first ? x : std::max(f.maxx, x);
  f.miny = first ? y : std::min(f.miny, y);
  f.maxy = first ? y : std::max(f.maxy, y);
}

void segment(CapturedFeature& f, int x1, int y1, int x2, int y2) {
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  f.longest = std::max(f.longest, static_cast<std::int32_t>(std::lround(std::sqrt(dx * dx + dy * dy))));
}

void append(CapturedFeature& f, std::initializer_list<std::int32_t> words) {
  f.commands.pop_back();  // the end word
  f.commands.insert(f.commands.end(), words);
  f.commands.push_back(0);
  f.commands[0] = static_cast<std::int32_t>(f.commands.size());
}

void free_tree(FeatureTreeNode* n) {
  if (!n) return;
  free_tree(n->left);
  free_tree(n->right);
  delete n;
}

void insert(FeatureTreeNode*& root, CapturedFeature* f) {
  auto* node = new FeatureTreeNode{f};
  if (!root) {
    root = node;
    return;
  }
  FeatureTreeNode* at = root;
  for (;;) {
    FeatureTreeNode*& child = f->recno < at->feature->recno ? at->left : at->right;
    if (!child) {
      child = node;
      node->parent = at;
      node->side = &child == &at->left ? 1 : 2;
      return;
    }
    at = child;
  }
}

CapturedFeature* find(DisplayList* list, int recno) {
  for (CapturedFeature* f : list->features)
    if (f->recno == recno) return f;
  return nullptr;
}

}  // namespace

CapturedCover* CaptureStoreHead() { return &store().head; }

CapturedCover* CaptureStoreAddCover(const char* name, const char* subclass, int kind, int class_code) {
  Store& s = store();
  auto c = std::make_unique<CapturedCover>();
  c->id = s.next_id++;
  c->name = name;
  c->subclass = subclass;
  c->kind = kind;
  c->classCode = class_code;
  CapturedCover* at = &s.head;
  while (at->next) at = at->next;
  at->next = c.get();
  s.covers.push_back(std::move(c));
  return at->next;
}

CapturedClass* CaptureStoreAddClass(CapturedCover* cover, const char* name, const char* subclass) {
  Store& s = store();
  auto list = std::make_unique<DisplayList>();
  auto windows = std::make_unique<DisplayWindow[]>(kMaxDisplayWindows);
  list->windowCount = kMaxDisplayWindows;
  list->window = windows.get();
  auto cls = std::make_unique<CapturedClass>();
  cls->name = name;
  cls->subclass = subclass;
  cls->list = list.get();
  CapturedClass** at = &cover->classes;
  while (*at) at = &(*at)->next;
  *at = cls.get();
  s.lists.push_back(std::move(list));
  s.windows.push_back(std::move(windows));
  s.classes.push_back(std::move(cls));
  return *at;
}

CapturedFeature* CaptureStoreAddFeature(CapturedClass* cls, int recno) {
  auto f = std::make_unique<CapturedFeature>();
  f->recno = recno;
  f->minx = f->miny = 1;  // empty extent until the first point
  f->maxx = f->maxy = 0;
  cls->list->features.push_back(f.get());
  store().features.push_back(std::move(f));
  return store().features.back().get();
}

void CaptureStoreSetCurrent(CapturedFeature* feature) { store().current = feature; }

void CaptureStoreReset() {
  Store& s = store();
  for (auto& list : s.lists)
    for (int w = 0; w < list->windowCount; ++w) free_tree(list->window[w].root);
  s = Store{};
}

int CaptureSimpleCommand(int code, int value) {
  if (!store().current) return 0;
  append(*store().current, {code, value});
  return 1;
}

int CaptureTwoPointCommand(int code, int x1, int y1, int x2, int y2) {
  CapturedFeature* f = store().current;
  if (!f) return 0;
  append(*f, {code, x1, y1, x2, y2});
  widen(*f, x1, y1);
  widen(*f, x2, y2);
  segment(*f, x1, y1, x2, y2);
  return 1;
}

int CaptureMultiPointCommand(int code, int count, const std::int32_t* points) {
  CapturedFeature* f = store().current;
  if (!f || count < 0 || (count > 0 && !points)) return 0;
  f->commands.pop_back();
  f->commands.push_back(code);
  f->commands.push_back(count);
  for (int k = 0; k < count; ++k) {
    f->commands.push_back(points[2 * k]);
    f->commands.push_back(points[2 * k + 1]);
    widen(*f, points[2 * k], points[2 * k + 1]);
    if (k > 0) segment(*f, points[2 * k - 2], points[2 * k - 1], points[2 * k], points[2 * k + 1]);
  }
  f->commands.push_back(0);
  f->commands[0] = static_cast<std::int32_t>(f->commands.size());
  return 1;
}

int WindowQuery(DisplayList* list, int w, const std::int32_t (&box)[4]) {
  if (!list) return error("WindowQuery: NULL display list"), 0;
  if (!list->window) return error("WindowQuery: NULL displayList->window array"), 0;
  if (w < 1 || w > list->windowCount) return error("WindowQuery: displayWindow out of bounds"), 0;
  DisplayWindow& win = list->window[w - 1];
  if (win.root && win.ymin == box[0] && win.xmin == box[1] && win.ymax == box[2] && win.xmax == box[3]) return 1;
  free_tree(win.root);
  win.root = nullptr;
  win.ymin = box[0], win.xmin = box[1], win.ymax = box[2], win.xmax = box[3];
  for (CapturedFeature* f : list->features)
    if (f->maxx >= box[1] && f->minx <= box[3] && f->maxy >= box[0] && f->miny <= box[2]) insert(win.root, f);
  return 1;
}

FeatureTreeNode* CreateSingleFeatureTree(DisplayList* list, int recno) {
  if (!list) return error("CreateSingleFeatureTree: NULL display list"), nullptr;
  CapturedFeature* f = find(list, recno);
  return f ? new FeatureTreeNode{f} : nullptr;
}

void single_feature_tree_free(FeatureTreeNode* tree) { free_tree(tree); }

int SelectFeature(DisplayList* list, int recno) {
  if (!list) return error("SelectFeature: NULL display list"), 0;
  if (recno < 0) return error("SelectFeature: negative recno"), 0;
  if (CapturedFeature* f = find(list, recno)) f->selected = 1;
  return 1;
}

int SetAllSelections(DisplayList* list, int flag) {
  if (!list) return error("SetAllSelections: NULL display list"), 0;
  for (CapturedFeature* f : list->features) f->selected = flag;
  return 1;
}

}  // namespace wsys
