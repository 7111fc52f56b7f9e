// Edge cursors (a side with its surroundings), lists of them, and the
// Delaunay test.
#include "vmbase/msg.hpp"
#include "tin_delaunay.hpp"
#include "tin_records.hpp"
#include "voklib/tin.hpp"

namespace vok {
namespace {

constexpr int kNext[3] = {1, 2, 0};

bool soft_code(std::int32_t c) { return c < 0 && (c < -0x7FFFFFFE || c > -0x3FFFFFFF); }

void read_xy(TIN_Object* tin, int n, TinEdgeNode& node) {
  double xy[2];
  records::get_xy(tin, n, xy);
  node.x = xy[0];
  node.y = xy[1];
}

TinEdgeRecord from_key(const TinEdgeKey& k) {
  TinEdgeRecord e(std::in_place);
  e->owner = k.owner;
  e->tag = k.tag;
  e->triangle = k.triangle;
  e->side = k.side;
  e->needsLoading = true;
  return e;
}

// Loads a wing: the triangle across side `index` of a triangle with the
// given codes, its node opposite the entry side and its records.
void load_wing(TIN_Object* tin, std::int32_t code, int& wingTriangle, TinEdgeNode& node, int* nodes, int* codes,
               int* entrySide) {
  const TinSide s = TIN_DecodeCode(code);
  wingTriangle = s.triangle;
  if (s.triangle == 0) return;
  std::int32_t n[3], c[3];
  records::get_triangle(tin, s.triangle, n);
  records::get_edges(tin, s.triangle, c);
  const int j0 = s.side - 1;
  for (int i = 0; i < 3; ++i) {
    if (nodes) nodes[i] = n[i];
    if (codes) codes[i] = c[i];
  }
  if (entrySide) *entrySide = j0;
  const int opp = n[kNext[j0]];
  read_xy(tin, opp, node);
  records::get_z(tin, opp, &node.z);
}

}  // namespace

std::unique_ptr<TIN_EdgeList> TIN_NewEdgeList() { return std::make_unique<TIN_EdgeList>(); }
void TIN_FreeEdgeList(std::unique_ptr<TIN_EdgeList>& list) { list.reset(); }

TinEdgeKey* TIN_EdgeListPushFront(TIN_EdgeList* list, std::int64_t tag, int triangle, int side) {
  if (list == nullptr) return nullptr;
  list->records.push_front(TinEdgeKey{triangle, side, nullptr, tag});
  ++list->count;
  return &list->records.front();
}

TinEdgeKey* TIN_EdgeListPushBack(TIN_EdgeList* list, TIN_Object* tin, int triangle, int side) {
  if (list == nullptr) return nullptr;
  list->records.push_back(TinEdgeKey{triangle, side, tin, 0});
  ++list->count;
  return &list->records.back();
}

TinEdgeRecord TIN_EdgeListPopFront(TIN_EdgeList* list) {
  if (list == nullptr || list->records.empty()) return std::nullopt;
  TinEdgeRecord r = from_key(list->records.front());
  list->records.pop_front();
  --list->count;
  return r;
}

TinEdgeRecord TIN_EdgeListPopBack(TIN_EdgeList* list) {
  if (list == nullptr || list->records.empty()) return std::nullopt;
  TinEdgeRecord r = from_key(list->records.back());
  list->records.pop_back();
  --list->count;
  return r;
}

TinEdgeKey* TIN_PushEdgeFront(TIN_Object* tin, int triangle, int side) {
  tin->edgeList.records.push_front(TinEdgeKey{triangle, side, tin, 0});
  return &tin->edgeList.records.front();
}

TinEdgeKey* TIN_PushEdge(TIN_Object* tin, int triangle, int side) {
  tin->edgeList.records.push_back(TinEdgeKey{triangle, side, tin, 0});
  return &tin->edgeList.records.back();
}

TinEdgeRecord TIN_PopEdgeFront(TIN_Object* tin) {
  auto& r = tin->edgeList.records;
  if (r.empty()) return std::nullopt;
  TinEdgeRecord e = from_key(r.front());
  r.pop_front();
  return e;
}

TinEdgeRecord TIN_PopEdge(TIN_Object* tin) {
  auto& r = tin->edgeList.records;
  if (r.empty()) return std::nullopt;
  TinEdgeRecord e = from_key(r.back());
  r.pop_back();
  return e;
}

int TIN_FreeEdge(TinEdgeRecord& record) {
  record.reset();
  return 0;
}

int TIN_LoadEdgeCursor(TIN_EdgeCursor* e) {
  if (e == nullptr) {
    vm::mesrtnC("TIN_LoadEdgeCursor");
    vm::nonftlC("Invalid Edge cursor");
    return -1;
  }
  TIN_Object* tin = e->owner;
  e->loadedTriangle = e->triangle;
  records::get_triangle(tin, e->triangle, e->triNodes);
  records::get_edges(tin, e->triangle, e->triCodes);
  e->si[0] = e->side - 1;
  e->si[1] = kNext[e->si[0]];
  e->si[2] = kNext[e->si[1]];
  const std::int32_t code = e->triCodes[e->si[0]];
  e->codes[0] = code;
  e->codes[1] = e->triCodes[e->si[1]];
  e->codes[2] = e->triCodes[e->si[2]];
  e->nodeA = e->triNodes[e->si[0]];
  e->nodeC = e->triNodes[e->si[1]];
  e->nodeB = e->triNodes[e->si[2]];
  read_xy(tin, e->nodeA, e->A);
  read_xy(tin, e->nodeB, e->B);
  read_xy(tin, e->nodeC, e->C);
  e->triangleActive = records::unmasked(tin, e->triangle);
  e->border = code <= 0;
  e->flags = (e->border && soft_code(code)) ? 1 : 0;
  const TinSide n = TIN_DecodeCode(code);
  e->neighbour = n.triangle;
  if (n.triangle == 0) {
    e->needsLoading = false;
    return 0;
  }
  e->neighbourActive = records::unmasked(tin, n.triangle);
  e->sj[0] = n.side - 1;
  e->sj[1] = kNext[e->sj[0]];
  e->sj[2] = kNext[e->sj[1]];
  records::get_triangle(tin, n.triangle, e->nbrNodes);
  e->nodeD = e->nbrNodes[e->sj[1]];
  if (!e->border) {
    e->border = e->triangleActive != e->neighbourActive;
    e->flags = 0;
    if (e->border) {
      // A side between an active and a masked triangle is no border where the
      // active triangle has a node without z.
      const float nd = tin->noData;
      records::get_z(tin, e->nodeA, &e->A.z);
      bool noz = e->A.z == nd;
      if (!noz) {
        records::get_z(tin, e->nodeB, &e->B.z);
        noz = e->B.z == nd;
      }
      if (!noz) {
        if (e->triangleActive) {
          records::get_z(tin, e->nodeC, &e->C.z);
          noz = e->C.z == nd;
        } else {
          records::get_z(tin, e->nodeD, &e->D.z);
          noz = e->D.z == nd;
        }
      }
      if (noz) e->border = false;
    }
  }
  read_xy(tin, e->nodeD, e->D);
  e->needsLoading = false;
  return 0;
}

int TIN_LoadEdgeCursorWings(TIN_EdgeCursor* e) {
  if (e == nullptr) {
    vm::mesrtnC("TIN_LoadEdgeCursor");
    vm::nonftlC("Invalid Edge cursor");
    return -1;
  }
  TIN_Object* tin = e->owner;
  if (TIN_LoadEdgeCursor(e) < 0) return -1;
  if (!e->wings) e->wings = std::make_unique<TinEdgeWings>();
  TinEdgeWings& w = *e->wings;
  records::get_z(tin, e->nodeA, &e->A.z);
  records::get_z(tin, e->nodeB, &e->B.z);
  records::get_z(tin, e->nodeC, &e->C.z);
  if (e->neighbour != 0) {
    records::get_z(tin, e->nodeD, &e->D.z);
    records::get_edges(tin, e->neighbour, e->nbrCodes);
    e->codes[3] = e->nbrCodes[e->sj[0]];
    e->codes[4] = e->nbrCodes[e->sj[1]];
    e->codes[5] = e->nbrCodes[e->sj[2]];
    load_wing(tin, e->nbrCodes[e->sj[1]], w.wingTriangles[1], w.F, w.wingNodes[1], w.wingCodes[1], &w.wingSide[1]);
    if (w.wingTriangles[1] != 0) w.backCodes[1] = w.wingCodes[1][w.wingSide[1]];
    load_wing(tin, e->nbrCodes[e->sj[2]], w.wingTriangles[3], w.H, nullptr, nullptr, nullptr);
  } else {
    w.wingTriangles[1] = w.wingTriangles[3] = 0;
  }
  load_wing(tin, e->triCodes[e->si[1]], w.wingTriangles[0], w.E, w.wingNodes[0], w.wingCodes[0], &w.wingSide[0]);
  if (w.wingTriangles[0] != 0) w.backCodes[0] = w.wingCodes[0][w.wingSide[0]];
  load_wing(tin, e->triCodes[e->si[2]], w.wingTriangles[2], w.G, nullptr, nullptr, nullptr);
  e->needsLoading = false;
  return 0;
}

bool TIN_EdgeIsSwappable(TIN_EdgeCursor* e) {
  if (e->needsLoading) TIN_LoadEdgeCursor(e);
  if (e->neighbour == 0) {
    e->swappable = false;
    return false;
  }
  e->swappable = detail::diagonal_swappable(e->A.x, e->A.y, e->B.x, e->B.y, e->C.x, e->C.y, e->D.x, e->D.y);
  return e->swappable;
}

bool TIN_DelaunayTest(TIN_EdgeCursor* e) {
  if (e->needsLoading) TIN_LoadEdgeCursor(e);
  bool keep;
  if (e->neighbour == 0 || (e->border && e->owner->swapOption != 0)) {
    keep = true;
  } else {
    keep = detail::delaunay_keeps(e->A.x, e->A.y, e->B.x, e->B.y, e->C.x, e->C.y, e->D.x, e->D.y);
    if (!keep) keep = !TIN_EdgeIsSwappable(e);
  }
  e->keep = keep;
  return keep;
}

}  // namespace vok
