// Swapping the shared side of two triangles for the other diagonal.
#include <algorithm>
#include <cstdlib>

#include "tin_delaunay.hpp"
#include "tin_records.hpp"
#include "voklib/tin.hpp"

namespace vok {
namespace {

bool soft_form(std::int32_t e) { return e < 0 && e >= -0x3FFFFFFE; }
bool hard_form(std::int32_t e) { return e <= -(kHardOffset + 1) && e >= -0x7FFFFFFE; }

// The plain code c in the form of entry e (plain, soft or hard).
std::int32_t in_form(std::int32_t c, std::int32_t e) {
  if (soft_form(e)) return -c;
  if (hard_form(e)) return -c - kHardOffset;
  return c;
}

// Marks entry value v as a breakline of the given hardness.
std::int32_t mark(std::int32_t v, bool hard, bool boundary) {
  if (v > 0) return hard ? -v - kHardOffset : -v;
  if (v == 0) {
    if (hard) return boundary ? kHardBorder : kHardBorderMark;
    return boundary ? kSoftBorder : kSoftBorderMark;
  }
  if (!hard) {
    if (hard_form(v)) return v + kHardOffset;
    if (v == kHardBorder) return kSoftBorder;
    if (v == kHardBorderMark) return kSoftBorderMark;
  }
  return v;
}

// The swap proper of side i+1 of t, across which lies side j+1 of tp, on
// the two records in place: the diagonal becomes the one between the third
// nodes of both, the records and the two outer neighbours are written, the
// queued sides follow their triangles, the outer sides are queued and
// cursors on either triangle are told. `corners` are the ends of the old
// diagonal, then the third nodes of t and of tp.
[[gnu::always_inline]] inline void swap_in_place(TIN_Object* tin, int t, int i, int tp, int j, const Vec2 corners[4],
                                                 bool queueOuter) {
  TinTriangle* T = records::triangle_at(tin, t);
  TinTriangle* TP = records::triangle_at(tin, tp);
  const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
  ++tin->swapCount;
  const std::int32_t nP = T->nodes[i1], nQ = TP->nodes[j1];
  const std::int32_t te_i1 = T->edges[i1];
  const std::int32_t tpe_j1 = TP->edges[j1];
  T->nodes[i] = nQ;
  TP->nodes[j] = nP;
  T->edges[i] = tpe_j1;
  T->edges[i1] = TIN_EdgeCode(tp, j1 + 1);
  TP->edges[j] = te_i1;
  TP->edges[j1] = TIN_EdgeCode(t, i1 + 1);
  const TinSide tx = TIN_DecodeCode(te_i1);
  const TinSide ty = TIN_DecodeCode(tpe_j1);
  if (tx.triangle != 0) {
    if (TinTriangle* X = records::writable_triangle(tin, tx.triangle)) {
      std::int32_t& e = X->edges[tx.side - 1];
      e = in_form(TIN_EdgeCode(tp, j + 1), e);
    }
  }
  if (ty.triangle != 0) {
    if (TinTriangle* Y = records::writable_triangle(tin, ty.triangle)) {
      std::int32_t& e = Y->edges[ty.side - 1];
      e = in_form(TIN_EdgeCode(t, i + 1), e);
    }
  }
  TIN_RenameEdgeRefs(tin, t, i1 + 1, tp, j + 1);
  TIN_RenameEdgeRefs(tin, tp, j1 + 1, t, i + 1);
  if (queueOuter) {
    TIN_PushEdge(tin, t, i + 1);
    TIN_PushEdge(tin, tp, j2 + 1);
    if (tin->queueAllSidesFlag) {
      TIN_PushEdge(tin, t, i2 + 1);
      TIN_PushEdge(tin, tp, j + 1);
    }
  }
  if (tin->maskHook) {
    tin->maskHook(tin, t);
    tin->maskHook(tin, tp);
  }
  if (tin->battery) {
    const Vec2 &end1 = corners[0], &end2 = corners[1], &P = corners[2], &Q = corners[3];
    const double box[4] = {std::min({end1.x, end2.x, P.x, Q.x}), std::min({end1.y, end2.y, P.y, Q.y}),
                           std::max({end1.x, end2.x, P.x, Q.x}), std::max({end1.y, end2.y, P.y, Q.y})};
    TIN_ForgetTriangles(tin, box, t, tp);
  } else {
    for (TinCursor* c : {tin->defaultCursor.get(), tin->workCursor.get()}) {
      if (c && (c->triangle == t || c->triangle == tp)) c->stale = true;
    }
  }
}

// The swap pass on a side between two triangles that are both in the mask
// or both out of it, with a plain adjacency entry: the Delaunay test and the
// swap of TIN_DelaunayTest and TIN_SwapDiagonal worked on the two records in
// place, without an edge cursor. False, with nothing done, for any other
// side; the caller then takes the edge cursor's way.
bool plain_side_pass(TIN_Object* tin, int t, int side, bool queueOuter, bool& swapped) {
  TinTriangle* T = records::triangle_at(tin, t);
  if (T == nullptr || side < 1 || side > 3) return false;
  const int i = side - 1;
  const std::int32_t code = T->edges[i];
  if (code <= 0) return false;
  const TinSide across = TIN_DecodeCode(code);
  const int tp = across.triangle, j = across.side - 1;
  TinTriangle* TP = records::triangle_at(tin, tp);
  if (TP == nullptr || records::unmasked(tin, t) != records::unmasked(tin, tp)) return false;
  const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3;
  // The side joins A and B; C is the triangle's third node, D the neighbour's.
  const int nA = T->nodes[i], nC = T->nodes[i1], nB = T->nodes[i2], nD = TP->nodes[j1];
  double a[2], b[2], c[2], d[2];
  records::get_xy(tin, nA, a);
  records::get_xy(tin, nB, b);
  records::get_xy(tin, nC, c);
  records::get_xy(tin, nD, d);
  if (detail::delaunay_keeps(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]) ||
      !detail::diagonal_swappable(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]))
    return true;

  swapped = true;
  const Vec2 corners[4] = {{a[0], a[1]}, {b[0], b[1]}, {c[0], c[1]}, {d[0], d[1]}};
  swap_in_place(tin, t, i, tp, j, corners, queueOuter);
  return true;
}

}  // namespace

int TIN_RenameEdgeRefs(TIN_Object* tin, int t1, int k1, int t2, int k2) {
  auto rename = [&](TIN_EdgeList* list) {
    if (list == nullptr) return;
    for (auto& r : list->records) {
      if (r.triangle == t1 && r.side == k1) {
        r.triangle = t2;
        r.side = k2;
      }
    }
  };
  rename(&tin->edgeList);
  rename(tin->lineEdgeList);
  return 0;
}

int TIN_SwapDiagonal(TIN_EdgeCursor* ec, bool queueOuter) {
  if (ec->needsLoading) TIN_LoadEdgeCursor(ec);
  if (!ec->swappable) return 1;
  TIN_Object* tin = ec->owner;
  const int t = ec->triangle, tp = ec->neighbour;
  const int i = ec->si[0], j = ec->sj[0];
  const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
  // The nodes of both triangles and the entries of t as the cursor loaded
  // them; the entries of t' are read.
  std::int32_t te[3] = {ec->triCodes[0], ec->triCodes[1], ec->triCodes[2]};
  std::int32_t tn[3] = {ec->triNodes[0], ec->triNodes[1], ec->triNodes[2]};
  std::int32_t tpn[3] = {ec->nbrNodes[0], ec->nbrNodes[1], ec->nbrNodes[2]};
  std::int32_t tpe[3];
  records::get_edges(tin, tp, tpe);
  const Vec2 end1{ec->A.x, ec->A.y}, end2{ec->B.x, ec->B.y}, P{ec->C.x, ec->C.y}, Q{ec->D.x, ec->D.y};
  const int nEnd1 = ec->nodeA, nEnd2 = ec->nodeB;

  if (ec->border) {
    const double A1 = Vec2Cross(Vec2Sub(end2, end1), Vec2Sub(P, end1));
    const double A2 = Vec2Cross(Vec2Sub(Q, end1), Vec2Sub(end2, end1));
    int round = 0;  // 1: round t, 2: round t'
    if (A1 <= 0.0001) round = 1;
    else if (A2 <= 0.0001) round = 2;
    else if (A2 * 0.0001 < A1 && A1 * 0.0001 < A2) {
      if (tin->swapOption != 0) return 0;
      const double F = CircleParam(Vec2Sub(P, end2), Vec2Sub(Q, end2), Vec2Sub(end1, end2));
      const double G = CircleParam(Vec2Sub(Q, end1), Vec2Sub(P, end1), Vec2Sub(end2, end1));
      const double M = 1 - G;
      const double f = M > 0.5 ? M * 1.000001 : (F < 0.5 ? F * 0.999999 : 0.5);
      TinPoint p;
      p.x = end2.x * (1 - f) + end1.x * f;
      p.y = end2.y * (1 - f) + end1.y * f;
      float z1, z2;
      records::get_z(tin, nEnd1, &z1);
      records::get_z(tin, nEnd2, &z2);
      p.z = (z1 == tin->noData || z2 == tin->noData) ? tin->noData : static_cast<float>(z2 * (1 - f) + z1 * f);
      TIN_PushPoint(tin, p);
      return 0;
    } else {
      round = A2 <= A1 ? 2 : 1;
    }
    const std::int32_t sideEntry = te[i];
    if (sideEntry < 0) {
      const bool hard = hard_form(sideEntry);
      const bool boundary = ec->triangleActive != ec->neighbourActive;
      const int x = round == 1 ? t : tp;
      std::int32_t* xe = round == 1 ? te : tpe;
      const int sides[2] = {round == 1 ? i1 : j1, round == 1 ? i2 : j2};
      for (int s : sides) {
        const std::int32_t old = xe[s];
        const TinSide across = TIN_DecodeCode(old);
        xe[s] = mark(old, hard, boundary);
        if (across.triangle != 0 && across.triangle != t && across.triangle != tp) {
          std::int32_t ae[3];
          records::get_edges(tin, across.triangle, ae);
          ae[across.side - 1] = mark(ae[across.side - 1], hard, boundary);
          records::put_edges(tin, across.triangle, ae);
        }
      }
      (void)x;
    }
  }

  // Both triangles as loaded (with any marks just made), then the swap on
  // the records.
  int result = 0;
  result |= records::put_triangle(tin, t, tn);
  result |= records::put_edges(tin, t, te);
  result |= records::put_triangle(tin, tp, tpn);
  result |= records::put_edges(tin, tp, tpe);
  if (result != 0) return -std::abs(result);
  const Vec2 corners[4] = {end1, end2, P, Q};
  swap_in_place(tin, t, i, tp, j, corners, queueOuter);
  (void)nEnd1;
  (void)nEnd2;
  ec->side = i1 + 1;
  ec->needsLoading = true;
  return result;
}

bool TIN_SwapEdges(TIN_Object* tin, bool flag) {
  bool swapped = false;
  TinEdgeTest test = tin->edgeTest ? tin->edgeTest : TIN_DelaunayTest;
  if (test != TIN_DelaunayTest) {
    while (true) {
      TinEdgeRecord r = TIN_PopEdge(tin);
      if (!r) break;
      if (!test(&*r)) {
        TIN_SwapDiagonal(&*r, flag);
        swapped = true;
      }
      TIN_FreeEdge(r);
    }
    return swapped;
  }
  // The Delaunay test and the swap read only what loading the cursor sets,
  // so one edge cursor serves every side taken off the list that is not
  // plain.
  TIN_EdgeCursor e;
  auto& list = tin->edgeList.records;
  while (!list.empty()) {
    const TinEdgeKey k = list.back();
    list.pop_back();
    if (k.owner == tin && plain_side_pass(tin, k.triangle, k.side, flag, swapped)) continue;
    e.owner = k.owner;
    e.tag = k.tag;
    e.triangle = k.triangle;
    e.side = k.side;
    e.needsLoading = true;
    if (!TIN_DelaunayTest(&e)) {
      TIN_SwapDiagonal(&e, flag);
      swapped = true;
    }
  }
  return swapped;
}

}  // namespace vok
