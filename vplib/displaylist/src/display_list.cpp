/*
 * Keeps map features in three linked structures: an AVL tree by record number that owns them, a
 * quadtree by bounding box, and one unbalanced tree by record number for each display window, the
 * last two holding plain pointers. InsertFeature fills the AVL tree first, then the quadtree, then
 * the windows the box meets; DeleteFeature clears the plain pointers before it frees the feature.
 * WindowQuery rebuilds a window's tree from the quadtree when its rectangle changes, and
 * FeatureWalk reads such a tree in ascending order. Quadtree routines report failure through a
 * shared flag, which operations such as InsertFeature read through OperationMark.
 */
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
  // Reading clears the mark, so the answer is good for one call: a second call gives false unless
  // a routine has raised the mark since.
  bool failed() { return QErrorTest() != 0; }

 private:
  bool earlier_;
};

void quad_fail(const char* text) {
  cap_error(text);
  quadError = true;
}

// Edges count as part of a box, so boxes that merely touch do meet: y ranges 0 to 4 and 4 to 9
// share row 4. Branch allows for this by starting the second half one past the middle.
bool intersects(const Rect& a, std::int32_t ymin, std::int32_t xmin, std::int32_t ymax, std::int32_t xmax) {
  return a[2] >= ymin && ymax >= a[0] && a[3] >= xmin && xmax >= a[1];
}

Rect rect_of(const Quad& q) { return {q.ymin, q.xmin, q.ymax, q.xmax}; }
Rect box_of(const FeatureEntry& f) { return {f.ymin, f.xmin, f.ymax, f.xmax}; }

bool meets(const Quad& q, const FeatureEntry& f) { return intersects(rect_of(q), f.ymin, f.xmin, f.ymax, f.xmax); }

bool inside(const FeatureEntry& f, const Quad& q) {
  return f.ymin >= q.ymin && f.ymax <= q.ymax && f.xmin >= q.xmin && f.xmax <= q.xmax;
}

}  // namespace

void QInit(Quad* quad, const Rect& r) {
  if (!quad) return;
  quad->ymin = r[0], quad->xmin = r[1], quad->ymax = r[2], quad->xmax = r[3];
  quad->isLeaf = 1;
  quad->straddlers.clear();
  quad->contents.clear();
  quad->children.reset();
}

// The copy carries primary 0. A feature stored in several quads thus keeps a single primary node,
// which stands for it wherever it must be handled once.
FeatureNode Duplicate(const FeatureNode& node) { return FeatureNode{0, node.feature}; }

// Tells whether a box may join the leaf's contents without a split: it must meet each box already
// there, while straddlers are not consulted. With a box at y 0 to 2 in the leaf and a new one at y
// 5 to 6 the answer is 0, and QInsert branches. An error gives 0 as well, so the caller has to
// look at quadError too.
int DoNotBranch(std::int32_t ymin, std::int32_t xmin, std::int32_t ymax, std::int32_t xmax, const Quad* leaf) {
  if (!leaf) return quad_fail("DoNotBranch: Quad argument is NULL"), 0;
  if (!leaf->isLeaf) return quad_fail("DoNotBranch: Quad should be a leaf node"), 0;
  // A quad one unit high or wide is not split, because one half would be empty: y 5 to 5 would
  // give 5 to 5 and 6 to 5. Its contents may therefore hold boxes that do not overlap.
  if (leaf->ymax == leaf->ymin || leaf->xmax == leaf->xmin) return 1;
  for (const FeatureNode& n : leaf->contents)
    if (!intersects(box_of(*n.feature), ymin, xmin, ymax, xmax)) return 0;
  return 1;
}

// Turns a leaf into an inner quad. The former contents go back in through QInsert, which may
// branch the children in turn, so one call can add several levels.
int Branch(Quad* leaf) {
  if (!leaf) return quad_fail("Branch: quad argument is NULL pointer"), 0;
  if (!leaf->isLeaf) return quad_fail("Branch: attempt to branch non-leaf node"), 0;
  // The middle row and column belong to the first half, so the children cover the quad without gap
  // or overlap: 0 to 9 gives the middle 4, hence 0 to 4 and 5 to 9.
  const std::int32_t midY = (leaf->ymin + leaf->ymax) / 2, midX = (leaf->xmin + leaf->xmax) / 2;
  // Cleared before the contents go back, because QInsert would otherwise still treat this quad as
  // a leaf and not pass them to the children.
  leaf->isLeaf = 0;
  leaf->children = std::make_unique<Quad[]>(4);
  QInit(&leaf->children[0], {leaf->ymin, leaf->xmin, midY, midX});
  QInit(&leaf->children[1], {leaf->ymin, midX + 1, midY, leaf->xmax});
  QInit(&leaf->children[2], {midY + 1, leaf->xmin, leaf->ymax, midX});
  QInit(&leaf->children[3], {midY + 1, midX + 1, leaf->ymax, leaf->xmax});
  std::vector<FeatureNode> former = std::move(leaf->contents);
  leaf->contents.clear();
  for (const FeatureNode& n : former)
    if (!QInsert(leaf, &n, 1)) return quad_fail("Branch: Re-insertion failed"), 0;
  // Straddlers whose part within this quad falls in one child move down.
  std::vector<FeatureNode> stay;
  // A straddler may reach beyond the quad, so its box is clipped first. In a quad 0 to 9 on both
  // axes, y 2 to 20 and x -5 to 3 clip to y 2 to 9 and x 0 to 3: both rows of children are touched
  // and the node stays. With y 2 to 4 it would move to child 0.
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

// Returns 1 when at least one node was stored. A 0 with the mark raised is a failure; a 0 without
// it means that the box lies outside the quad. mayBranch stays 1 as long as the box has met a
// single child on each level, and drops to 0 once it spreads over several.
int QInsert(Quad* quad, const FeatureNode* node, int mayBranch) {
  if (!quad) return quad_fail("QInsert: Quad argument is NULL pointer"), 0;
  if (!node || !node->feature) return quad_fail("QInsert: FeatureNode argument is NULL pointer"), 0;
  const FeatureEntry& f = *node->feature;
  if (!meets(*quad, f)) return 0;
  if (quad->isLeaf) {
    // A feature already spread over several quads is kept apart from the contents, so that it can
    // never cause this leaf to split.
    if (!mayBranch) {
      quad->straddlers.push_back(*node);
      return 1;
    }
    if (DoNotBranch(f.ymin, f.xmin, f.ymax, f.xmax, quad)) {
      if (quadError) return 0;
      quad->contents.push_back(*node);
      return 1;
    }
    // The mark is tested first because the 0 from DoNotBranch may have been an error. After a good
    // split the code below treats the quad as an inner one, with the new feature still to be
    // placed.
    if (quadError || !Branch(quad)) return 0;
  }
  int touching = 0;
  for (int c = 0; c < 4; ++c) touching += meets(quad->children[c], f);
  // On the first level where the box meets several children, each of them gets a node. Where one
  // of those nodes would spread again further down, it stays in that quad's straddlers instead, so
  // a large feature does not multiply with the depth of the tree.
  if (touching > 1) {
    if (!mayBranch) {
      quad->straddlers.push_back(*node);
      return 1;
    }
    mayBranch = 0;
  }
  int stored = 0;
  for (int c = 0; c < 4; ++c) {
    if (!meets(quad->children[c], f)) continue;
    // The first child that takes the feature gets the node as passed, primary flag included. The
    // test is on stored and not on c, since the first children may have been skipped.
    const FeatureNode n = stored ? Duplicate(*node) : *node;
    if (QInsert(&quad->children[c], &n, mayBranch)) ++stored;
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

// Undoes a branch if all four children are leaves and at most one has contents; otherwise it
// returns 0 and changes nothing. The children's straddlers are sorted anew: a feature wholly
// inside this quad was spread by the very split now undone and becomes contents, one reaching
// outside becomes a straddler here.
int QMergeList(Quad* quad) {
  if (!quad || quad->isLeaf || !quad->children) return 0;
  int full = -1;
  for (int c = 0; c < 4; ++c) {
    if (!quad->children[c].isLeaf) return 0;
    if (quad->children[c].contents.empty()) continue;
    if (full >= 0) return 0;
    full = c;
  }
  std::vector<FeatureNode> leaf = full >= 0 ? std::move(quad->children[full].contents) : std::vector<FeatureNode>{};
  for (int c = 0; c < 4; ++c)
    for (const FeatureNode& n : quad->children[c].straddlers) {
      // All nodes of an inside feature lie in these four children, so picking the primary one
      // brings the feature into the new leaf exactly once.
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
  return 1;
}

// The box must be the one the feature was stored with, as it alone steers the descent: a node in a
// quad it does not meet would stay behind. On the way back up each inner quad checks whether its
// children can be joined, so one deletion can collapse several levels.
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
  // Shrinks to the area shared by all boxes a merge would put into one leaf. In a quad 0 to 9,
  // boxes 0 to 4 and 3 to 8 on both axes leave 3 to 4, so the quad is merged; boxes 0 to 4 and 6
  // to 8 leave 6 to 4, which is empty, and the split stays.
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
  if (common[1] <= common[3] && common[0] <= common[2]) QMergeList(quad);
}

// Adds to the tree without clearing it, so WindowQuery empties it first. A feature with nodes in
// several quads comes up repeatedly, which FeatureTreeInsert absorbs by accepting a number it
// already has. Boxes are tested as well as quads, since a quad can meet the rectangle where a
// feature in it does not.
void QWindow(const Quad* quad, const Rect* rect, std::unique_ptr<FeatureTree>* tree) {
  if (!quad) return quad_fail("QWindow: quad argument is NULL pointer");
  if (!rect) return quad_fail("QWindow: windowRect argument is NULL pointer");
  if (!tree) return quad_fail("QWindow: featureTree argument is NULL pointer");
  if (!intersects(*rect, quad->ymin, quad->xmin, quad->ymax, quad->xmax)) return;
  auto enter = [&](const std::vector<FeatureNode>& list) {
    for (const FeatureNode& n : list)
      if (intersects(*rect, n.feature->ymin, n.feature->xmin, n.feature->ymax, n.feature->xmax) &&
          !FeatureTreeInsert(*tree, n.feature))
        quadError = true;
  };
  enter(quad->straddlers);
  if (quad->isLeaf) enter(quad->contents);
  else
    for (int c = 0; c < 4; ++c) QWindow(&quad->children[c], rect, tree);
}

// With freeFeatures set, a feature is freed at its primary node and its other nodes are merely
// dropped, so that none is freed twice.
void QFreeTree(Quad* quad, int freeFeatures) {
  if (!quad) return quad_fail("QFreeTree: quad argument is NULL pointer");
  auto release = [&](std::vector<FeatureNode>& list) {
    if (freeFeatures)
      for (const FeatureNode& n : list)
        if (n.primary) FreeFeature(std::unique_ptr<FeatureEntry>(n.feature));
    list.clear();
  };
  release(quad->straddlers);
  release(quad->contents);
  if (!quad->isLeaf && quad->children)
    for (int c = 0; c < 4; ++c) QFreeTree(&quad->children[c], freeFeatures);
  quad->children.reset();
  // Left an empty leaf, so that nothing reaches the released children.
  quad->isLeaf = 1;
}

// Height-balanced tree by record number (the classic AVL tree; D. E. Knuth,
// The Art of Computer Programming, vol. 3, section 6.2.3). Balance codes:
// 0 equal height, 1 left subtree higher, 2 right subtree higher.
namespace {

constexpr int equalHeight = 0, leftHigh = 1, rightHigh = 2;

int key(const AVLNode& n) { return n.feature->recno; }

}  // namespace

// Follows the path to a newly added number and tips each node toward the side the new node went.
// The nodes on it must be level beforehand, which holds below the pivot that AVLinsert picks.
// Returns 0 if the path ends without meeting the number.
int ResetBalances(AVLNode* node, int recno) {
  while (node && key(*node) != recno) {
    if (node->balance != equalHeight) return cap_error("ResetBalances: balance != equalHeight"), 0;
    const bool left = recno < key(*node);
    node->balance = left ? leftHigh : rightHigh;
    node = left ? node->left.get() : node->right.get();
  }
  return node ? 1 : 0;
}

// Returns 1 when the subtree became one level shorter, which the removal routines pass upward, and
// 0 when its height stayed the same or the rotation could not be done.
int Rotate(std::unique_ptr<AVLNode>& link, int direction) {
  if (!link) return cap_error("Rotate: pivot is NULL"), 0;
  // Toward the right the left child rises, toward the left the right one.
  const bool toRight = direction == rightHigh;
  std::unique_ptr<AVLNode>& subLink = toRight ? link->left : link->right;
  if (!subLink) return cap_error("Rotate: subtree of pivot is NULL"), 0;
  const int outer = toRight ? leftHigh : rightHigh, inner = toRight ? rightHigh : leftHigh;
  // The order of the moves matters: the rising node's inner subtree is hung under the old top
  // before the top takes its place, or it would be overwritten. Key order holds, because that
  // subtree lies between the two nodes.
  auto turn = [](std::unique_ptr<AVLNode>& at, bool right) {
    std::unique_ptr<AVLNode>& up = right ? at->left : at->right;
    std::unique_ptr<AVLNode> risen = std::move(up);
    up = std::move(right ? risen->right : risen->left);
    (right ? risen->right : risen->left) = std::move(at);
    at = std::move(risen);
  };
  // A child that leans inward would leave the subtree just as lopsided after one turn, so it needs
  // two. A level child comes up on removal only, since AdjustSubtree tips the child before it
  // rotates.
  if (subLink->balance != inner) {
    // Single rotation: shorter unless the rising child was of equal height.
    const bool shorter = subLink->balance == outer;
    turn(link, toRight);
    AVLNode& down = toRight ? *link->right : *link->left;
    link->balance = shorter ? equalHeight : inner;
    down.balance = shorter ? equalHeight : outer;
    return shorter ? 1 : 0;
  }
  // Double rotation through the rising child's inner child.
  AVLNode* lub = toRight ? subLink->right.get() : subLink->left.get();
  if (!lub) return cap_error("Rotate: Unexpected NULL pointer (lub)"), 0;
  const int b = lub->balance;
  turn(subLink, !toRight);  // the inner child rises above the child ...
  turn(link, toRight);      // ... and then above the pivot
  AVLNode& sub = toRight ? *link->left : *link->right;
  AVLNode& pvt = toRight ? *link->right : *link->left;
  // The inner child's subtrees are shared out between the two nodes now below it, and the one that
  // gets the shorter subtree leans away. Turning right with b at rightHigh, sub receives the
  // shorter left subtree and reads leftHigh, while pvt is level.
  sub.balance = b == inner ? outer : equalHeight;
  pvt.balance = b == outer ? inner : equalHeight;
  link->balance = equalHeight;
  return 1;
}

// Repairs an insertion on the side where the pivot was already higher; the new node is in place by
// now. With pivot 10 and left child 5, adding 3 takes the outer branch and one turn lifts 5;
// adding 7 takes the inner branch and 7 ends on top, with 5 and 10 below it.
int AdjustSubtree(std::unique_ptr<AVLNode>& pivot, int recno) {
  if (!pivot) return cap_error("Rotate: pivot is NULL"), 0;
  AVLNode& pvt = *pivot;
  const bool left = recno < key(pvt);
  AVLNode* sub = left ? pvt.left.get() : pvt.right.get();
  if (!sub) return cap_error("Rotate: subtree of pivot is NULL"), 0;
  const int heavy = left ? leftHigh : rightHigh, light = left ? rightHigh : leftHigh;
  if (pvt.balance != heavy) return cap_error("AdjustSubtree: pvt->balance has unexpected value"), 0;
  if (recno == key(pvt)) return cap_error("AdjustSubtree: newValue == Value(pvt)"), 0;
  if (recno == key(*sub)) return cap_error("AdjustSubtree: newValue == Value(sub)"), 0;
  // The nodes below the one whose balance is set here still read equal
  // height; they are set once the rotation is done.
  AVLNode* below = nullptr;
  if ((recno < key(*sub)) == left) {
    sub->balance = heavy;
    below = left ? sub->left.get() : sub->right.get();
  } else {
    AVLNode* lub = left ? sub->right.get() : sub->left.get();
    if (!lub) return cap_error("AdjustSubtree: Unexpected NULL node (lub)"), 0;
    sub->balance = light;
    if (recno == key(*lub)) {
      lub->balance = equalHeight;
    } else {
      lub->balance = recno < key(*lub) ? leftHigh : rightHigh;
      below = recno < key(*lub) ? lub->left.get() : lub->right.get();
    }
  }
  if (!Rotate(pivot, light)) return cap_error("AdjustSubtree: Rotation failed to shorten tree"), 0;
  // below was found before the rotation and is still good, as turning relinks nodes and does not
  // copy them.
  return below ? ResetBalances(below, recno) : 1;
}

// The feature is moved into the tree only after a free place is found. When the number is already
// present, it stays with the caller.
int AVLinsert(std::unique_ptr<AVLNode>& root, std::unique_ptr<FeatureEntry>& feature) {
  if (!feature) return 0;
  const int recno = feature->recno;
  std::unique_ptr<AVLNode>* pivot = nullptr;
  std::unique_ptr<AVLNode>* link = &root;
  while (*link) {
    if (recno == key(**link)) return cap_error("AVLinsert: Already in tree"), 0;
    if ((*link)->balance != equalHeight) pivot = link;
    link = recno < key(**link) ? &(*link)->left : &(*link)->right;
  }
  *link = std::make_unique<AVLNode>();
  (*link)->feature = std::move(feature);
  if (link == &root) return 1;
  // pivot leads to the deepest node on the path that is not level. The growth is absorbed there,
  // so no balance above it changes. If all nodes on the path are level, the root takes this part
  // and the whole tree grows by one.
  if (!pivot) pivot = &root;
  AVLNode& pvt = **pivot;
  const bool left = recno < key(pvt);
  const int heavy = left ? leftHigh : rightHigh, light = left ? rightHigh : leftHigh;
  if (pvt.balance == heavy) return AdjustSubtree(*pivot, recno);
  // A pivot that leaned the other way becomes level. A level pivot, possible at the root alone,
  // begins to lean.
  pvt.balance = pvt.balance == light ? equalHeight : heavy;
  return ResetBalances(left ? pvt.left.get() : pvt.right.get(), recno);
}

// Returns 1 when the subtree under link became shorter. A node with a missing child is replaced by
// its other child, if there is one; a node with two children needs an heir.
int AVLremoveNode(std::unique_ptr<AVLNode>& link, std::unique_ptr<AVLNode>& removed) {
  if (!link) return 0;
  if (!link->left || !link->right) {
    removed = std::move(link);
    link = std::move(removed->left ? removed->left : removed->right);
    return 1;
  }
  // The leftmost node of the right subtree takes the node's place.
  const AVLNode* heir = link->right.get();
  while (heir->left) heir = heir->left.get();
  std::unique_ptr<AVLNode> next;
  // Taking the heir out through AVLremove balances the right subtree before the heir moves up. For
  // 5 with children 3 and 8, 8 comes out, the right side is empty, and 8 takes the place of 5 with
  // 3 on its left and balance leftHigh.
  const int shorter = AVLremove(link->right, key(*heir), next);
  if (!next) return 0;
  next->left = std::move(link->left);
  next->right = std::move(link->right);
  next->balance = link->balance;
  removed = std::move(link);
  link = std::move(next);
  if (!shorter) return 0;
  if (link->balance == equalHeight) return link->balance = leftHigh, 0;
  if (link->balance == leftHigh) return Rotate(link, rightHigh);
  link->balance = equalHeight;
  return 1;
}

// A 0 says that the height did not change, which is also the answer for an absent number; whether
// a node came out is told by removed alone.
int AVLremove(std::unique_ptr<AVLNode>& link, int recno, std::unique_ptr<AVLNode>& removed) {
  if (!link) return 0;
  if (recno == key(*link)) return AVLremoveNode(link, removed);
  const bool left = recno < key(*link);
  if (!AVLremove(left ? link->left : link->right, recno, removed)) return 0;
  // The subtree on that side got shorter.
  const int lighter = left ? leftHigh : rightHigh, heavier = left ? rightHigh : leftHigh;
  // A level node now leans the other way at unchanged height, so the effect ends here. One that
  // leaned to the shrunken side becomes level and is itself shorter. One that already leaned the
  // other way must be rotated, and Rotate tells whether the height fell.
  if (link->balance == equalHeight) return link->balance = heavier, 0;
  if (link->balance == lighter) return link->balance = equalHeight, 1;
  return Rotate(link, lighter);
}

// The caller receives ownership, while the quadtree and the windows may still point to the
// feature: it has to stay alive until they are cleared.
std::unique_ptr<FeatureEntry> AVLdelete(std::unique_ptr<AVLNode>& root, int recno) {
  // Below a node of equal height one removal cannot change the height of
  // the tree above it: the removal starts at the deepest such node.
  std::unique_ptr<AVLNode>* from = &root;
  std::unique_ptr<AVLNode>* link = &root;
  while (*link && key(**link) != recno) {
    if ((*link)->balance == equalHeight) from = link;
    link = recno < key(**link) ? &(*link)->left : &(*link)->right;
  }
  if (!*link) return cap_error("AVLdelete: Not in tree"), nullptr;
  std::unique_ptr<AVLNode> removed;
  AVLremove(*from, recno, removed);
  if (!removed) return nullptr;
  return std::move(removed->feature);
}

void AVLsetSelections(AVLNode* node, int value) {
  if (!node) return;
  AVLsetSelections(node->left.get(), value);
  AVLsetSelections(node->right.get(), value);
  node->feature->isSelected = value;
}

void AVLfree(std::unique_ptr<AVLNode> node, int freeFeatures) {
  if (!node) return;
  AVLfree(std::move(node->left), freeFeatures);
  AVLfree(std::move(node->right), freeFeatures);
  if (freeFeatures) FreeFeature(std::move(node->feature));
  else static_cast<void>(node->feature.release());  // left to the quadtree, see QFreeTree
}

namespace {

// ok is lowered on failure and never raised, so the caller sets it to 1 beforehand.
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
  QInit(&list->root, rect);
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
  // Overrides whatever the caller set, so a new feature starts out selected. The plain pointer f
  // is needed from here on, as feature is empty once AVLinsert has taken it.
  f->isSelected = 1;
  // A number already in use is refused before the quadtree or a window is touched, and the refused
  // feature is freed along with the parameter.
  if (!AVLinsert(list->avl, feature)) return 0;
  const FeatureNode node{1, f};
  // A box outside the root quad gives 0 without raising the mark: the feature then stays in the
  // AVL tree, where it is found by number, but enters no quad and no window, and the call still
  // returns 1.
  if (QInsert(&list->root, &node, 1)) {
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
  // The window trees and the quadtree compare numbers through their pointers to the feature, so
  // both must let go while it is alive. QDelete also needs its box, hence FreeFeature comes last.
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
  // The number may change only while the feature is out of the trees ordered by it. The quadtree
  // is arranged by box and its nodes point to the feature, so it needs no update.
  f->recno = new_recno;
  int ok = 1;
  enter_windows(*list, f.get(), ok);
  if (!AVLinsert(list->avl, f)) return 0;
  return ok;
}

int SelectFeature(DisplayList* list, int recno) {
  OperationMark mark;
  if (!list) return cap_error("SelectFeature: NULL display list"), 0;
  if (recno < 0) return cap_error("SelectFeature: negative recno"), 0;
  // A number that is not in the list is passed over silently, and the call still returns 1.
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
  // An unchanged rectangle needs no search, because InsertFeature, DeleteFeature and ChangeRecno
  // keep the tree of each window up to date.
  if (w.rect == rect) return 1;
  w.featureTree.reset();
  w.rect = rect;
  QWindow(&list->root, &rect, &w.featureTree);
  return mark.failed() ? 0 : 1;
}

// The node borrows the feature from the AVL tree, so it must not be used after that feature is
// deleted.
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
  if (list->window.empty()) return cap_error("FreeDisplayList: NULL displayList->window array"), 0;
  for (DisplayWindow& w : list->window) w.featureTree.reset();
  // Passes 0 because AVLfree frees the features next; freeing them here as well would delete each
  // stored one twice.
  QFreeTree(&list->root, 0);
  AVLfree(std::move(list->avl), 1);
  list.reset();
  return mark.failed() ? 0 : 1;
}

// side records how a node hangs: 0 for the root, 1 for a left child, 2 for a right child. Nothing
// is rebalanced, so numbers arriving in ascending order form one long chain to the right.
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
    // The heir's right subtree takes over the heir's former place. When the heir is the removed
    // node's right child itself, that subtree passes through gone->right and comes back to the
    // heir, which is why its parent is set once more below.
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

// A record number says nothing about position, so every quad may have to be searched; AVLfind
// follows a single path instead.
FeatureEntry* QFind(const Quad* quad, int recno) {
  if (!quad) return quad_fail("QFind: quad argument is NULL pointer"), nullptr;
  for (const FeatureNode& n : quad->straddlers)
    if (n.feature->recno == recno) return n.feature;
  if (quad->isLeaf) {
    for (const FeatureNode& n : quad->contents)
      if (n.feature->recno == recno) return n.feature;
    return nullptr;
  }
  for (int c = 0; c < 4; ++c)
    if (FeatureEntry* f = QFind(&quad->children[c], recno)) return f;
  return nullptr;
}

void QSetAllSelections(Quad* quad, int isSelected) {
  if (!quad) return quad_fail("QSetAllSelections: quad argument is NULL pointer");
  if (isSelected != 0 && isSelected != 1) return quad_fail("QSetAllSelections: isSelected must be TRUE or FALSE");
  for (FeatureNode& n : quad->straddlers) n.feature->isSelected = isSelected;
  if (quad->isLeaf) {
    for (FeatureNode& n : quad->contents) n.feature->isSelected = isSelected;
    return;
  }
  for (int c = 0; c < 4; ++c) QSetAllSelections(&quad->children[c], isSelected);
}

// Starts at the smallest number. The root given must be the top of its tree, since the climb in
// next follows parent links and would leave a mere subtree.
FeatureWalk::FeatureWalk(const FeatureTree* root) : at_(root) {
  while (at_ && at_->left) at_ = at_->left.get();
}

// at_ moves on before the feature is returned, so it already points to the following node; the
// tree must not lose that node during the walk.
FeatureEntry* FeatureWalk::next() {
  if (!at_) return nullptr;
  FeatureEntry* f = at_->feature;
  if (at_->right) {
    at_ = at_->right.get();
    while (at_->left) at_ = at_->left.get();
    return f;
  }
  // With 5 on top, 3 at its left and 8 at its right: 3 has side 1, so its parent 5 follows. After
  // 8, side 2, the climb reaches 5, whose side 0 ends the walk.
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
    // Each node gives up its subtrees before it dies at the end of the turn, so its own destructor
    // finds nothing to do.
    if (n->left) stack.push_back(std::move(n->left));
    if (n->right) stack.push_back(std::move(n->right));
  }
}

}  // namespace vp
