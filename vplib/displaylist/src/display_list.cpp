#include "vplib/displaylist/display_list.hpp"

#include <algorithm>
#include <utility>

#include "vmbase/msg.hpp"

namespace vp {
namespace {

// The quadtree failure mark, shared with map composition's QFailed: raised
// by any quadtree routine that reports, cleared only by reading it.
bool quadError = false;

}  // namespace

int QErrorTest() { return std::exchange(quadError, false) ? 1 : 0; }
void QErrorRaise() { quadError = true; }

namespace {

// What a public operation makes of the mark: whether a quadtree routine
// failed during the operation. A mark raised before it (by QFind, say) is
// no failure of the operation and stays for QFailed.
class OperationMark {
 public:
  OperationMark() : earlier_(QErrorTest() != 0) {}
  ~OperationMark() {
    if (earlier_) quadError = true;
  }
  OperationMark(const OperationMark&) = delete;
  OperationMark& operator=(const OperationMark&) = delete;
  bool failed() { return QErrorTest() != 0; }

 private:
  bool earlier_;
};

void quad_fail(const char* text) {
  cap_error(text);
  quadError = true;
}

bool intersects(const Rect& a, std::int32_t ymin, std::int32_t xmin, std::int32_t ymax, std::int32_t xmax) {
  return a[2] >= ymin && ymax >= a[0] && a[3] >= xmin && xmax >= a[1];
}

Rect rect_of(const Quad& q) { return {q.ymin, q.xmin, q.ymax, q.xmax}; }
Rect box_of(const FeatureEntry& f) { return {f.ymin, f.xmin, f.ymax, f.xmax}; }

bool meets(const Quad& q, const FeatureEntry& f) { return intersects(rect_of(q), f.ymin, f.xmin, f.ymax, f.xmax); }

bool inside(const FeatureEntry& f, const Quad& q) {
  return f.ymin >= q.ymin && f.ymax <= q.ymax && f.xmin >= q.xmin && f.xmax <= q.xmax;
}

void QInit(Quad& quad, const Rect& r) {
  quad.ymin = r[0], quad.xmin = r[1], quad.ymax = r[2], quad.xmax = r[3];
  quad.isLeaf = 1;
  quad.straddlers.clear();
  quad.contents.clear();
  quad.children.reset();
}

int DoNotBranch(const FeatureEntry& f, const Quad* leaf) {
  if (!leaf) return quad_fail("DoNotBranch: Quad argument is NULL"), 0;
  if (!leaf->isLeaf) return quad_fail("DoNotBranch: Quad should be a leaf node"), 0;
  if (leaf->ymax == leaf->ymin || leaf->xmax == leaf->xmin) return 1;
  for (const FeatureNode& n : leaf->contents)
    if (!intersects(box_of(*n.feature), f.ymin, f.xmin, f.ymax, f.xmax)) return 0;
  return 1;
}

int QInsert(Quad* quad, FeatureNode node, bool mayBranch);

int Branch(Quad* leaf) {
  if (!leaf) return quad_fail("Branch: quad argument is NULL pointer"), 0;
  if (!leaf->isLeaf) return quad_fail("Branch: attempt to branch non-leaf node"), 0;
  const std::int32_t midY = (leaf->ymin + leaf->ymax) / 2, midX = (leaf->xmin + leaf->xmax) / 2;
  leaf->isLeaf = 0;
  leaf->children = std::make_unique<Quad[]>(4);
  QInit(leaf->children[0], {leaf->ymin, leaf->xmin, midY, midX});
  QInit(leaf->children[1], {leaf->ymin, midX + 1, midY, leaf->xmax});
  QInit(leaf->children[2], {midY + 1, leaf->xmin, leaf->ymax, midX});
  QInit(leaf->children[3], {midY + 1, midX + 1, leaf->ymax, leaf->xmax});
  std::vector<FeatureNode> former = std::move(leaf->contents);
  leaf->contents.clear();
  for (const FeatureNode& n : former)
    if (!QInsert(leaf, n, true)) return quad_fail("Branch: Re-insertion failed"), 0;
  // Straddlers whose part within this quad falls in one child move down.
  std::vector<FeatureNode> stay;
  for (const FeatureNode& n : leaf->straddlers) {
    const FeatureEntry& f = *n.feature;
    const std::int32_t ymin = std::max(f.ymin, leaf->ymin), xmin = std::max(f.xmin, leaf->xmin);
    const std::int32_t ymax = std::min(f.ymax, leaf->ymax), xmax = std::min(f.xmax, leaf->xmax);
    int child = -1;
    if (xmax <= midX && ymax <= midY) child = 0;
    else if (xmin >= midX + 1 && ymax <= midY) child = 1;
    else if (xmax <= midX && ymin >= midY + 1) child = 2;
    else if (xmin >= midX + 1 && ymin >= midY + 1) child = 3;
    if (child < 0) stay.push_back(n);
    else leaf->children[child].straddlers.push_back(n);
  }
  leaf->straddlers = std::move(stay);
  return 1;
}

int QInsert(Quad* quad, FeatureNode node, bool mayBranch) {
  if (!quad) return quad_fail("QInsert: Quad argument is NULL pointer"), 0;
  if (!node.feature) return quad_fail("QInsert: FeatureNode argument is NULL pointer"), 0;
  const FeatureEntry& f = *node.feature;
  if (!meets(*quad, f)) return 0;
  if (quad->isLeaf) {
    if (!mayBranch) {
      quad->straddlers.push_back(node);
      return 1;
    }
    if (DoNotBranch(f, quad)) {
      if (quadError) return 0;
      quad->contents.push_back(node);
      return 1;
    }
    if (quadError || !Branch(quad)) return 0;
  }
  int touching = 0;
  for (int c = 0; c < 4; ++c) touching += meets(quad->children[c], f);
  if (touching > 1) {
    if (!mayBranch) {
      quad->straddlers.push_back(node);
      return 1;
    }
    mayBranch = false;
  }
  int stored = 0;
  for (int c = 0; c < 4; ++c) {
    if (!meets(quad->children[c], f)) continue;
    FeatureNode n = stored ? FeatureNode{0, node.feature} : node;
    if (QInsert(&quad->children[c], n, mayBranch)) ++stored;
    if (quadError) return 0;
  }
  return stored > 0;
}

void QRemoveNode(std::vector<FeatureNode>& list, int recno) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->feature->recno == recno) {
      list.erase(it);
      return;
    }
}

// The children of `quad`, all leaves, folded back into it (see QDelete).
void QMergeList(Quad* quad, int full) {
  std::vector<FeatureNode> leaf = full >= 0 ? std::move(quad->children[full].contents) : std::vector<FeatureNode>{};
  for (int c = 0; c < 4; ++c)
    for (const FeatureNode& n : quad->children[c].straddlers) {
      if (inside(*n.feature, *quad)) {
        if (n.primary) leaf.push_back(n);
      } else {
        // A feature spread over several children comes up once: two nodes
        // of one feature in one list would outlive its deletion, which
        // unlinks one node per list.
        auto same = std::find_if(quad->straddlers.begin(), quad->straddlers.end(),
                                 [&](const FeatureNode& m) { return m.feature == n.feature; });
        if (same == quad->straddlers.end()) quad->straddlers.push_back(n);
        else same->primary |= n.primary;
      }
    }
  quad->contents = std::move(leaf);
  quad->children.reset();
  quad->isLeaf = 1;
}

void QDelete(Quad* quad, int recno, std::int32_t ymin, std::int32_t xmin, std::int32_t ymax, std::int32_t xmax) {
  if (!quad) return quad_fail("QDelete: Quad argument is NULL pointer");
  if (!intersects(rect_of(*quad), ymin, xmin, ymax, xmax)) return;
  QRemoveNode(quad->straddlers, recno);
  if (quad->isLeaf) return QRemoveNode(quad->contents, recno);
  for (int c = 0; c < 4; ++c)
    if (intersects(rect_of(quad->children[c]), ymin, xmin, ymax, xmax))
      QDelete(&quad->children[c], recno, ymin, xmin, ymax, xmax);
  int full = -1, filled = 0;
  for (int c = 0; c < 4; ++c) {
    if (!quad->children[c].isLeaf) return;
    if (!quad->children[c].contents.empty()) full = c, ++filled;
  }
  if (filled > 1) return;
  Rect common = rect_of(*quad);
  auto narrow = [&](const FeatureEntry& f) {
    common[0] = std::max(common[0], f.ymin), common[1] = std::max(common[1], f.xmin);
    common[2] = std::min(common[2], f.ymax), common[3] = std::min(common[3], f.xmax);
  };
  if (full >= 0)
    for (const FeatureNode& n : quad->children[full].contents) narrow(*n.feature);
  for (int c = 0; c < 4; ++c)
    for (const FeatureNode& n : quad->children[c].straddlers)
      if (inside(*n.feature, *quad)) narrow(*n.feature);
  if (common[1] <= common[3] && common[0] <= common[2]) QMergeList(quad, full);
}

void QWindow(const Quad* quad, const Rect& rect, std::unique_ptr<FeatureTree>& tree) {
  if (!quad) return quad_fail("QWindow: quad argument is NULL pointer");
  if (!intersects(rect, quad->ymin, quad->xmin, quad->ymax, quad->xmax)) return;
  auto enter = [&](const std::vector<FeatureNode>& list) {
    for (const FeatureNode& n : list)
      if (intersects(rect, n.feature->ymin, n.feature->xmin, n.feature->ymax, n.feature->xmax) &&
          !FeatureTreeInsert(tree, n.feature))
        quadError = true;
  };
  enter(quad->straddlers);
  if (quad->isLeaf) enter(quad->contents);
  else
    for (int c = 0; c < 4; ++c) QWindow(&quad->children[c], rect, tree);
}

// Height-balanced tree by record number.
void rotate_left(std::unique_ptr<AVLNode>& slot) {
  std::unique_ptr<AVLNode> r = std::move(slot->right);
  slot->right = std::move(r->left);
  r->left = std::move(slot);
  slot = std::move(r);
}

void rotate_right(std::unique_ptr<AVLNode>& slot) {
  std::unique_ptr<AVLNode> l = std::move(slot->left);
  slot->left = std::move(l->right);
  l->right = std::move(slot);
  slot = std::move(l);
}

// Left subtree one level too high: the single or double rotation.
// Returns whether the subtree got shorter.
bool rebalance_left(std::unique_ptr<AVLNode>& slot) {
  AVLNode* l = slot->left.get();
  if (l->balance != 2) {
    const bool shorter = l->balance == 1;
    rotate_right(slot);
    slot->balance = shorter ? 0 : 2;
    slot->right->balance = shorter ? 0 : 1;
    return shorter;
  }
  const int b = l->right->balance;
  rotate_left(slot->left);
  rotate_right(slot);
  slot->left->balance = b == 2 ? 1 : 0;
  slot->right->balance = b == 1 ? 2 : 0;
  slot->balance = 0;
  return true;
}

bool rebalance_right(std::unique_ptr<AVLNode>& slot) {
  AVLNode* r = slot->right.get();
  if (r->balance != 1) {
    const bool shorter = r->balance == 2;
    rotate_left(slot);
    slot->balance = shorter ? 0 : 1;
    slot->left->balance = shorter ? 0 : 2;
    return shorter;
  }
  const int b = r->left->balance;
  rotate_right(slot->right);
  rotate_left(slot);
  slot->left->balance = b == 2 ? 1 : 0;
  slot->right->balance = b == 1 ? 2 : 0;
  slot->balance = 0;
  return true;
}

int avl_insert(std::unique_ptr<AVLNode>& slot, std::unique_ptr<FeatureEntry>& feature, bool& grew) {
  if (!slot) {
    slot = std::make_unique<AVLNode>();
    slot->feature = std::move(feature);
    grew = true;
    return 1;
  }
  const int key = slot->feature->recno;
  if (feature->recno == key) return cap_error("AVLinsert: Already in tree"), 0;
  const bool left = feature->recno < key;
  if (!avl_insert(left ? slot->left : slot->right, feature, grew)) return 0;
  if (!grew) return 1;
  const int heavier = left ? 1 : 2, lighter = left ? 2 : 1;
  if (slot->balance == lighter) {
    slot->balance = 0;
    grew = false;
  } else if (slot->balance == 0) {
    slot->balance = heavier;
  } else {
    left ? rebalance_left(slot) : rebalance_right(slot);
    grew = false;
  }
  return 1;
}

// After the left (or right) subtree got shorter; returns whether this
// subtree did.
bool shrunk_left(std::unique_ptr<AVLNode>& slot) {
  if (slot->balance == 1) return slot->balance = 0, true;
  if (slot->balance == 0) return slot->balance = 2, false;
  return rebalance_right(slot);
}

bool shrunk_right(std::unique_ptr<AVLNode>& slot) {
  if (slot->balance == 2) return slot->balance = 0, true;
  if (slot->balance == 0) return slot->balance = 1, false;
  return rebalance_left(slot);
}

std::unique_ptr<FeatureEntry> avl_remove_min(std::unique_ptr<AVLNode>& slot, bool& shorter) {
  if (!slot->left) {
    std::unique_ptr<FeatureEntry> f = std::move(slot->feature);
    slot = std::move(slot->right);
    shorter = true;
    return f;
  }
  std::unique_ptr<FeatureEntry> f = avl_remove_min(slot->left, shorter);
  if (shorter) shorter = shrunk_left(slot);
  return f;
}

std::unique_ptr<FeatureEntry> avl_remove(std::unique_ptr<AVLNode>& slot, int recno, bool& shorter) {
  if (!slot) return nullptr;
  const int key = slot->feature->recno;
  if (recno != key) {
    const bool left = recno < key;
    std::unique_ptr<FeatureEntry> f = avl_remove(left ? slot->left : slot->right, recno, shorter);
    if (shorter) shorter = left ? shrunk_left(slot) : shrunk_right(slot);
    return f;
  }
  std::unique_ptr<FeatureEntry> f = std::move(slot->feature);
  if (!slot->left || !slot->right) {
    std::unique_ptr<AVLNode> child = std::move(slot->left ? slot->left : slot->right);
    slot = std::move(child);
    shorter = true;
    return f;
  }
  slot->feature = avl_remove_min(slot->right, shorter);
  if (shorter) shorter = shrunk_right(slot);
  return f;
}

std::unique_ptr<FeatureEntry> AVLdelete(std::unique_ptr<AVLNode>& root, int recno) {
  bool shorter = false;
  std::unique_ptr<FeatureEntry> f = avl_remove(root, recno, shorter);
  if (!f) cap_error("AVLdelete: Not in tree");
  return f;
}

void AVLsetSelections(AVLNode* node, int value) {
  if (!node) return;
  AVLsetSelections(node->left.get(), value);
  AVLsetSelections(node->right.get(), value);
  node->feature->isSelected = value;
}

void enter_windows(DisplayList& list, FeatureEntry* f, int& ok) {
  for (DisplayWindow& w : list.window)
    if (intersects(w.rect, f->ymin, f->xmin, f->ymax, f->xmax) && !FeatureTreeInsert(w.featureTree, f)) ok = 0;
}

}  // namespace

void cap_error(const char* text) {
  vm::meschrC(text);
  vm::nonftlC("%1%");
}

std::unique_ptr<DisplayList> CreateDisplayList(const Rect& rect, int maxDisplayWindows) {
  OperationMark mark;
  if (maxDisplayWindows < 1) return cap_error("CreateDisplayList: maxDisplayWindows is less than 1"), nullptr;
  auto list = std::make_unique<DisplayList>();
  QInit(list->root, rect);
  list->maxDisplayWindows = maxDisplayWindows;
  list->window.resize(static_cast<std::size_t>(maxDisplayWindows));
  if (mark.failed()) return nullptr;
  return list;
}

int InsertFeature(DisplayList* list, std::unique_ptr<FeatureEntry> feature) {
  OperationMark mark;
  if (!list) return cap_error("InsertFeature: NULL display list"), 0;
  if (list->window.empty()) return cap_error("InsertFeature: NULL displayList->window array"), 0;
  if (!feature) return cap_error("InsertFeature: NULL feature"), 0;
  FeatureEntry* f = feature.get();
  f->isSelected = 1;
  bool grew = false;
  if (!avl_insert(list->avl, feature, grew)) return 0;
  if (QInsert(&list->root, FeatureNode{1, f}, true)) {
    int ok = 1;
    enter_windows(*list, f, ok);
    if (!ok) return cap_error("InsertFeature:  FeatureTreeInsert failed"), mark.failed(), 0;
  }
  return mark.failed() ? 0 : 1;
}

int DeleteFeature(DisplayList* list, int recno) {
  OperationMark mark;
  if (!list) return cap_error("DeleteFeature: NULL display list"), 0;
  if (list->window.empty()) return cap_error("DeleteFeature: NULL displayList->window array"), 0;
  if (recno < 0) return cap_error("DeleteFeature: negative recno"), 0;
  for (DisplayWindow& w : list->window) FeatureTreeDelete(w.featureTree, recno);
  if (std::unique_ptr<FeatureEntry> f = AVLdelete(list->avl, recno)) {
    QDelete(&list->root, recno, f->ymin, f->xmin, f->ymax, f->xmax);
    FreeFeature(std::move(f));
  }
  return mark.failed() ? 0 : 1;
}

void FreeFeature(std::unique_ptr<FeatureEntry> feature) {
  if (!feature) return;
  feature->commands.clear();
  feature->commands.shrink_to_fit();
  feature.reset();
}

int ChangeRecno(DisplayList* list, int old_recno, int new_recno) {
  if (!list) return cap_error("ChangeRecno: NULL display list"), 0;
  if (old_recno < 0) return cap_error("ChangeRecno: negative recno"), 0;
  if (!AVLfind(list->avl.get(), old_recno)) return cap_error("AVLdelete: Not in tree"), 1;
  // A number already in use is refused before anything moves: the list stays
  // as it was.
  if (new_recno != old_recno && AVLfind(list->avl.get(), new_recno)) return cap_error("AVLinsert: Already in tree"), 0;
  std::unique_ptr<FeatureEntry> f = AVLdelete(list->avl, old_recno);
  for (DisplayWindow& w : list->window) FeatureTreeDelete(w.featureTree, old_recno);
  f->recno = new_recno;
  int ok = 1;
  enter_windows(*list, f.get(), ok);
  bool grew = false;
  if (!avl_insert(list->avl, f, grew)) return 0;
  return ok;
}

int SelectFeature(DisplayList* list, int recno) {
  OperationMark mark;
  if (!list) return cap_error("SelectFeature: NULL display list"), 0;
  if (recno < 0) return cap_error("SelectFeature: negative recno"), 0;
  if (FeatureEntry* f = AVLfind(list->avl.get(), recno)) f->isSelected = 1;
  return mark.failed() ? 0 : 1;
}

int SetAllSelections(DisplayList* list, int isSelected) {
  if (!list) return cap_error("SetAllSelections: NULL display list"), 0;
  AVLsetSelections(list->avl.get(), isSelected);
  return 1;
}

int WindowQuery(DisplayList* list, int displayWindow, const Rect& rect) {
  OperationMark mark;
  if (!list) return cap_error("WindowQuery: NULL display list"), 0;
  if (list->window.empty()) return cap_error("WindowQuery: NULL displayList->window array"), 0;
  if (displayWindow < 1 || displayWindow > list->maxDisplayWindows)
    return cap_error("WindowQuery: displayWindow out of bounds"), 0;
  DisplayWindow& w = list->window[static_cast<std::size_t>(displayWindow - 1)];
  if (w.rect == rect) return 1;
  w.featureTree.reset();
  w.rect = rect;
  QWindow(&list->root, rect, w.featureTree);
  return mark.failed() ? 0 : 1;
}

std::unique_ptr<FeatureTree> CreateSingleFeatureTree(DisplayList* list, int recno) {
  if (!list) return cap_error("CreateSingleFeatureTree: NULL display list"), nullptr;
  FeatureEntry* f = AVLfind(list->avl.get(), recno);
  if (!f) return nullptr;
  auto tree = std::make_unique<FeatureTree>();
  tree->feature = f;
  return tree;
}

int FreeDisplayList(std::unique_ptr<DisplayList> list) {
  OperationMark mark;
  if (!list) return cap_error("FreeDisplayList: NULL display list"), 0;
  list.reset();
  return mark.failed() ? 0 : 1;
}

int FeatureTreeInsert(std::unique_ptr<FeatureTree>& root, FeatureEntry* feature) {
  if (!feature) return cap_error("FeatureTreeInsert: feature argument is NULL pointer"), 0;
  FeatureTree* parent = nullptr;
  std::unique_ptr<FeatureTree>* slot = &root;
  int side = 0;
  while (*slot) {
    parent = slot->get();
    if (feature->recno == parent->feature->recno) return 1;
    side = feature->recno < parent->feature->recno ? 1 : 2;
    slot = side == 1 ? &parent->left : &parent->right;
  }
  *slot = std::make_unique<FeatureTree>();
  (*slot)->feature = feature;
  (*slot)->side = side;
  (*slot)->parent = parent;
  return 1;
}

FeatureEntry* FeatureTreeDelete(std::unique_ptr<FeatureTree>& root, int recno) {
  std::unique_ptr<FeatureTree>* slot = &root;
  while (*slot && (*slot)->feature->recno != recno)
    slot = recno < (*slot)->feature->recno ? &(*slot)->left : &(*slot)->right;
  if (!*slot) return nullptr;
  std::unique_ptr<FeatureTree> gone = std::move(*slot);
  FeatureEntry* feature = gone->feature;
  std::unique_ptr<FeatureTree> heir;
  if (gone->left && gone->right) {
    // The leftmost node of the right subtree, unlinked first.
    std::unique_ptr<FeatureTree>* at = &gone->right;
    while ((*at)->left) at = &(*at)->left;
    heir = std::move(*at);
    if (heir->right) {
      heir->right->parent = heir->parent;
      heir->right->side = heir->side;
    }
    *at = std::move(heir->right);
    heir->left = std::move(gone->left);
    heir->right = std::move(gone->right);
    if (heir->left) heir->left->parent = heir.get();
    if (heir->right) heir->right->parent = heir.get();
  } else {
    heir = std::move(gone->left ? gone->left : gone->right);
  }
  if (heir) {
    heir->parent = gone->parent;
    heir->side = gone->side;
  }
  *slot = std::move(heir);
  return feature;
}

void single_feature_tree_free(std::unique_ptr<FeatureTree> tree) { tree.reset(); }

FeatureEntry* AVLfind(const AVLNode* node, int recno) {
  while (node && node->feature->recno != recno)
    node = recno < node->feature->recno ? node->left.get() : node->right.get();
  return node ? node->feature.get() : nullptr;
}

namespace {

FeatureEntry* q_find(const Quad* quad, int recno) {
  if (!quad) return quad_fail("QFind: quad argument is NULL pointer"), nullptr;
  for (const FeatureNode& n : quad->straddlers)
    if (n.feature->recno == recno) return n.feature;
  if (quad->isLeaf) {
    for (const FeatureNode& n : quad->contents)
      if (n.feature->recno == recno) return n.feature;
    return nullptr;
  }
  for (int c = 0; c < 4; ++c)
    if (FeatureEntry* f = q_find(&quad->children[c], recno)) return f;
  return nullptr;
}

void q_set_all_selections(Quad* quad, int isSelected) {
  if (!quad) return quad_fail("QSetAllSelections: quad argument is NULL pointer");
  if (isSelected != 0 && isSelected != 1) return quad_fail("QSetAllSelections: isSelected must be TRUE or FALSE");
  for (FeatureNode& n : quad->straddlers) n.feature->isSelected = isSelected;
  if (quad->isLeaf) {
    for (FeatureNode& n : quad->contents) n.feature->isSelected = isSelected;
    return;
  }
  for (int c = 0; c < 4; ++c) q_set_all_selections(&quad->children[c], isSelected);
}

}  // namespace

// Called from outside the public operations, these two leave a failure in
// the mark for QFailed.
FeatureEntry* QFind(const Quad* quad, int recno) { return q_find(quad, recno); }

void QSetAllSelections(Quad* quad, int isSelected) { q_set_all_selections(quad, isSelected); }

FeatureWalk::FeatureWalk(const FeatureTree* root) : at_(root) {
  while (at_ && at_->left) at_ = at_->left.get();
}

FeatureEntry* FeatureWalk::next() {
  if (!at_) return nullptr;
  FeatureEntry* f = at_->feature;
  if (at_->right) {
    at_ = at_->right.get();
    while (at_->left) at_ = at_->left.get();
    return f;
  }
  const FeatureTree* n = at_;
  while (n->side == 2) n = n->parent;
  at_ = n->side == 1 ? n->parent : nullptr;
  return f;
}

FeatureTree::~FeatureTree() {
  // Unbalanced trees can be as deep as they are long: dismantled without
  // recursion.
  std::vector<std::unique_ptr<FeatureTree>> stack;
  if (left) stack.push_back(std::move(left));
  if (right) stack.push_back(std::move(right));
  while (!stack.empty()) {
    std::unique_ptr<FeatureTree> n = std::move(stack.back());
    stack.pop_back();
    if (n->left) stack.push_back(std::move(n->left));
    if (n->right) stack.push_back(std::move(n->right));
  }
}

}  // namespace vp
