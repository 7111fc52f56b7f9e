// Inserting points and stored nodes: splitting a triangle into three, two
// triangles on a side into four, or joining a point beyond the hull to every
// hull side it sees; then restoring the Delaunay condition.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tin_records.hpp"
#include "voklib/tin.hpp"

namespace vok {
namespace {

// An edge entry holds the code c of the side across in one of three forms: c itself, -c for soft,
// or -c - kHardOffset for hard. Code 14 in soft form is -14. The lower bound keeps hard entries
// from being taken for soft ones.
bool soft_form(std::int32_t e) { return e < 0 && e >= -0x3FFFFFFE; }
bool hard_form(std::int32_t e) { return e <= -(kHardOffset + 1) && e >= -0x7FFFFFFE; }
// These values mark a soft or hard side with no triangle across. They carry no code, so they have
// to be recognised before an entry is treated as a link.
bool border_form(std::int32_t e) {
  return e == kSoftBorder || e == kSoftBorderMark || e == kHardBorder || e == kHardBorderMark;
}

// The plain code c in the form of entry e.
std::int32_t in_form(std::int32_t c, std::int32_t e) {
  if (soft_form(e)) return -c;
  if (hard_form(e)) return -c - kHardOffset;
  return c;
}

// Writes code c, in the form of the entry it replaces, into the side of the
// triangle that entry `across` names.
void point_back(TIN_Object* tin, std::int32_t across, std::int32_t c) {
  const TinSide s = TIN_DecodeCode(across);
  // Triangle 0 means that nothing lies across, so there is no link to turn round.
  if (s.triangle == 0) return;
  std::int32_t e[3];
  records::get_edges(tin, s.triangle, e);
  // The form is taken from the neighbour's old entry, so a soft or hard side stays soft or hard
  // when the triangle behind it changes.
  e[s.side - 1] = in_form(c, e[s.side - 1]);
  records::put_edges(tin, s.triangle, e);
}

// The added 3 is needed because % keeps the sign in C++: pos(0) is 3, pos(4) is 1 and pos(-1) is
// 2.
int pos(int k) { return ((k - 1) % 3 + 3) % 3 + 1; }  // cyclic position 1..3

// Describes the node to insert. With stored set, n names a node that already has its record and
// point isn't used; otherwise point is written as a new node.
struct NewNode {
  bool stored = false;
  int n = 0;
  TinPoint point;
};

// Called only once the cursor is known not to be on a node, so a repeated point adds no record.
// The new number is the raised node count. A stored node returns early and leaves the z range
// alone.
int make_node(TIN_Object* tin, const NewNode& nn) {
  if (nn.stored) return nn.n;
  const int p = ++tin->nodeCount;
  const double xy[2] = {nn.point.x, nn.point.y};
  TIN_PutNodeXY(tin, p, xy);
  TIN_PutNodeZ(tin, p, &nn.point.z);
  // A point without z leaves the z range as it is.
  if (nn.point.z != tin->noData) {
    if (nn.point.z < tin->zMin) tin->zMin = nn.point.z;
    if (nn.point.z > tin->zMax) tin->zMax = nn.point.z;
  }
  return p;
}

// Makes cursors resting on a changed triangle reload it. The cursor in use is marked in any case;
// t2 is 0 when only one triangle changed, and is then not compared.
void mark_stale_on(TIN_Object* tin, TinCursor* c, int t1, int t2) {
  c->stale = true;
  auto on = [&](TinCursor* x) { return x && (x->triangle == t1 || (t2 != 0 && x->triangle == t2)); };
  if (on(tin->defaultCursor.get())) tin->defaultCursor->stale = true;
  if (on(tin->workCursor.get())) tin->workCursor->stale = true;
  // Cursors parked outside the grid have no cell box to make them reload a
  // changed triangle, so they are told here.
  if (TinBattery* b = tin->battery.get()) {
    for (int s = 0; s < 8; ++s) {
      TinCursor* x = &b->cursors[static_cast<std::size_t>(b->spare[s])];
      if (on(x)) x->stale = true;
    }
  }
}

void box_of(TIN_Object* tin, std::initializer_list<int> nodes, double box[4]) {
  // The limits start inverted so that the first node replaces all four. The order is low x, low y,
  // high x, high y, the same as in tin->box.
  box[0] = box[1] = 1e300;
  box[2] = box[3] = -1e300;
  for (int n : nodes) {
    double xy[2];
    records::get_xy(tin, n, xy);
    box[0] = std::min(box[0], xy[0]);
    box[1] = std::min(box[1], xy[1]);
    box[2] = std::max(box[2], xy[0]);
    box[3] = std::max(box[3], xy[1]);
  }
}

// Twice the signed area of o, a, b: positive if b lies to the left of the line from o to a. For
// (0,0), (1,0), (0,1) it is 1. Triangles here list their nodes clockwise.
double cross(const double* o, const double* a, const double* b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Puts one node in at the cursor's position and returns its number. The case is chosen from
// vertexHit, exitEdge and onEdge, so the cursor must already be located at the point. In all cases
// side k of a triangle joins node k-1 to node k, with node 3 before side 1; every link written
// below relies on that. Changed triangles are linked and their sides pushed first, and the
// Delaunay condition is restored at the end.
int insert_at_cursor(TinCursor* c, const NewNode& nn, const double xy[2]) {
  TIN_Object* tin = c->tin;
  const double point[2] = {xy[0], xy[1]};

  // 1. A point on a side is looked at from the triangle across it as well.
  if (c->onEdge != 0) {
    TIN_PushEdge(tin, c->triangle, c->onEdge);
    TinEdgeRecord e = TIN_PopEdge(tin);
    TIN_LoadEdgeCursor(&*e);
    if (c->exitEdge == 0 && e->neighbour != 0) {
      c->pending = e->neighbour;
      const TinStepHook saved = c->stepHook;
      // The borrowed hook limits the walk to one step into the neighbour, so the weights describe
      // the point as seen from there. The hook is put back before the second move.
      c->stepHook = TIN_StopAfterStep;
      TIN_MoveCursor(c, point);
      c->stepHook = saved;
      if (c->pending != 0) {
        // Counted before the next move, which may replace the weights. With two or more not
        // positive, the on-side finding is dropped and the point is handled by the remaining
        // flags.
        const int nonpos = (c->w1 <= 0) + (c->w2 <= 0) + (c->w3 <= 0);
        TIN_MoveCursor(c, point);
        if (nonpos >= 2) c->onEdge = 0;
      }
    } else if (c->exitEdge != 0) {
      const int k = c->exitEdge;
      const double* nk = k == 1 ? c->xy1 : k == 2 ? c->xy2 : c->xy3;
      const int km = pos(k - 1);
      const double* nkm = km == 1 ? c->xy1 : km == 2 ? c->xy2 : c->xy3;
      const double d[2] = {nkm[0] - nk[0], nkm[1] - nk[1]};
      const double q[2] = {point[0] - nk[0], point[1] - nk[1]};
      // Measured from node k towards node k-1, the inside of a clockwise triangle is on the left.
      // A point on the line or inside is therefore no longer beyond the hull, and the side is
      // split in place of adding a fan.
      if (d[0] * q[1] - d[1] * q[0] >= 0) c->exitEdge = 0;
    }
    TIN_FreeEdge(e);
  }

  // 2. On a node: nothing changes.
  if (c->vertexHit != 0) {
    // Returns before any count, box or edge stack of this insertion is changed.
    return c->vertexHit == 1 ? c->node1 : c->vertexHit == 2 ? c->node2 : c->node3;
  }

  const int t = c->triangle;
  int result = 0;
  if (c->exitEdge == 0 && c->onEdge == 0) {
    // 3. Inside t: three triangles.
    const int V1 = c->node1, V2 = c->node2, V3 = c->node3;
    // The old entries are read before t is overwritten, because the outer links of all three
    // triangles come from them.
    std::int32_t e[3];
    records::get_edges(tin, t, e);
    const int P = make_node(tin, nn);
    result = P;
    const int T1 = records::new_triangle(tin, P);
    const int T2 = records::new_triangle(tin, P);
    // t keeps its number and its side 2; T1 takes the old side 1 and T2 the old side 3. Each of
    // the three has P as a corner, and each inner side is linked from both triangles.
    const std::int32_t nt[3] = {V1, V2, P}, n1[3] = {V1, P, V3}, n2[3] = {P, V2, V3};
    const std::int32_t et[3] = {TIN_EdgeCode(T1, 2), e[1], TIN_EdgeCode(T2, 2)};
    const std::int32_t e1[3] = {e[0], TIN_EdgeCode(t, 1), TIN_EdgeCode(T2, 1)};
    const std::int32_t e2[3] = {TIN_EdgeCode(T1, 3), TIN_EdgeCode(t, 3), e[2]};
    records::put_triangle(tin, t, nt);
    records::put_triangle(tin, T1, n1);
    records::put_triangle(tin, T2, n2);
    records::put_edges(tin, t, et);
    records::put_edges(tin, T1, e1);
    records::put_edges(tin, T2, e2);
    // Only the neighbours across old sides 1 and 3 need new links. The one across side 2 still
    // points at t, which is right.
    point_back(tin, e[0], TIN_EdgeCode(T1, 1));
    point_back(tin, e[2], TIN_EdgeCode(T2, 3));
    // Pushes the three outer sides, those opposite P, for the swap pass.
    TIN_PushEdge(tin, t, 2);
    TIN_PushEdge(tin, T1, 1);
    TIN_PushEdge(tin, T2, 3);
    // One triangle has become three, so the data counts rise by one node and two triangles.
    // Outside the data area the new triangles are masked and the counts stay.
    if (!c->outside) {
      tin->dataNodeCount += 1;
      tin->dataTriangleCount += 2;
    } else {
      TIN_SetMask(tin, T1, true);
      TIN_SetMask(tin, T2, true);
    }
    if (tin->maskHook) {
      if (!nn.stored) {
        tin->maskHook(tin, t);
        tin->maskHook(tin, T2);
        tin->maskHook(tin, T1);
      } else {
        tin->maskHook(tin, T2);
        tin->maskHook(tin, T1);
        tin->maskHook(tin, t);
      }
    }
    // For these cursors the cached triangles are dropped by area, using the box of the old
    // triangle, which encloses all three new ones. Other cursors are marked one by one.
    if (c == tin->workCursor.get() || (c == tin->defaultCursor.get() && tin->battery)) {
      double box[4];
      box_of(tin, {V1, V2, V3}, box);
      TIN_ForgetTriangles(tin, box, t, 0);
    } else {
      mark_stale_on(tin, c, t, 0);
    }
  } else if (c->exitEdge == 0) {
    // 4. On side s of t (and of t' across it).
    const int s = c->onEdge;
    TIN_PushEdge(tin, t, s);
    TinEdgeRecord ec = TIN_PopEdge(tin);
    TIN_LoadEdgeCursor(&*ec);
    std::int32_t tn[3], te[3];
    records::get_triangle(tin, t, tn);
    records::get_edges(tin, t, te);
    const int ps = s - 1, ps1 = pos(s + 1) - 1, psm = pos(s - 1) - 1;  // 0-based positions
    // Side s runs from E2 to E1 and R is the node opposite. t keeps the half at E2, with P in
    // place of E1, and T1 = (E1, R, P) gets the other half.
    const int E1 = tn[ps], E2 = tn[psm], R = tn[ps1];
    const int tp = ec->neighbour;
    // Read before the split, as it decides below whether T1 is counted or masked.
    const bool tActive = records::unmasked(tin, t);
    const int P = make_node(tin, nn);
    result = P;
    const int T1 = records::new_triangle(tin, P);
    const std::int32_t oldS = te[ps], oldS1 = te[ps1];
    const std::int32_t n1[3] = {E1, R, P};
    // oldS can be reused as it stands: it names side j of tp, and tp keeps the half from E1 to P,
    // which is the half T1 has.
    const std::int32_t e1[3] = {oldS, oldS1, TIN_EdgeCode(t, pos(s + 1))};
    tn[ps] = P;
    int T2 = 0, j = 0, Q = 0;
    std::int32_t tpn[3], tpe[3];
    std::int32_t oldJ1 = 0;
    if (tp != 0) {
      // sj counts from 0, while side numbers start at 1.
      j = ec->sj[0] + 1;
      records::get_triangle(tin, tp, tpn);
      records::get_edges(tin, tp, tpe);
      const int pj = j - 1, pj1 = pos(j + 1) - 1;
      Q = tpn[pj1];
      T2 = records::new_triangle(tin, P);
      const std::int32_t oldJ = tpe[pj];
      oldJ1 = tpe[pj1];
      const std::int32_t n2[3] = {E2, Q, P};
      const std::int32_t e2[3] = {oldJ, oldJ1, TIN_EdgeCode(tp, pos(j + 1))};
      tpn[pj] = P;
      // Both halves of a soft or hard side keep that form, in the entries of the triangles on
      // either side.
      tpe[pj] = in_form(TIN_EdgeCode(T1, 1), oldS);
      tpe[pj1] = TIN_EdgeCode(T2, 3);
      records::put_triangle(tin, T2, n2);
      records::put_edges(tin, T2, e2);
      records::put_triangle(tin, tp, tpn);
      records::put_edges(tin, tp, tpe);
    }
    // On the hull there is no T2 to link to, so an entry of 0 or a border mark stays, and T1
    // received the same one. Both halves remain hull sides.
    if (oldS != 0 && !border_form(oldS)) te[ps] = in_form(TIN_EdgeCode(T2, 1), oldS);
    te[ps1] = TIN_EdgeCode(T1, 3);
    records::put_triangle(tin, t, tn);
    records::put_edges(tin, t, te);
    records::put_triangle(tin, T1, n1);
    records::put_edges(tin, T1, e1);
    point_back(tin, oldS1, TIN_EdgeCode(T1, 2));
    if (tp != 0) point_back(tin, oldJ1, TIN_EdgeCode(T2, 2));
    if (tActive) {
      tin->dataTriangleCount += 1;
      tin->dataNodeCount += 1;
    } else {
      TIN_SetMask(tin, T1, true);
    }
    if (tp != 0) {
      if (records::unmasked(tin, tp)) {
        tin->dataTriangleCount += 1;
        // The node is counted once: here only if t was masked and so didn't count it. With both
        // triangles active the totals rise by two triangles and one node.
        if (!tActive) tin->dataNodeCount += 1;
      } else {
        TIN_SetMask(tin, T2, true);
      }
    }
    // With a triangle on both sides this pushes all eight: the two halves of the split side, the
    // two new sides from P to the opposite nodes, and the four outer sides.
    if (T2 != 0) TIN_PushEdge(tin, T2, 1);
    TIN_PushEdge(tin, T1, 1);
    TIN_PushEdge(tin, t, pos(s + 2));
    if (tp != 0) TIN_PushEdge(tin, tp, pos(j + 2));
    TIN_PushEdge(tin, T1, 2);
    TIN_PushEdge(tin, T1, 3);
    if (T2 != 0) {
      TIN_PushEdge(tin, T2, 2);
      TIN_PushEdge(tin, T2, 3);
    }
    if (tin->maskHook) {
      tin->maskHook(tin, t);
      tin->maskHook(tin, T1);
      if (tp != 0) {
        tin->maskHook(tin, tp);
        tin->maskHook(tin, T2);
      }
    }
    if (!tin->battery) {
      mark_stale_on(tin, c, t, tp);
    } else {
      double box[4];
      if (tp != 0) box_of(tin, {E1, E2, R, Q}, box);
      else box_of(tin, {E1, E2, R}, box);
      TIN_ForgetTriangles(tin, box, t, tp);
      c->stale = true;
    }
    TIN_FreeEdge(ec);
  } else {
    // 5. Beyond hull side k of t.
    const int k = c->exitEdge;
    std::int32_t tn[3], te[3];
    records::get_triangle(tin, t, tn);
    records::get_edges(tin, t, te);
    // X and Y are the ends of the hull side that the point sees. The fan starts on this side and
    // grows past X, then past Y, and both move outwards as triangles are added.
    int X = tn[pos(k - 1) - 1];
    int Y = tn[k - 1];
    bool decided = tin->extendFlag;
    const int P = make_node(tin, nn);
    result = P;
    // Only a new point can widen the box; a stored node leaves it as it is.
    if (!nn.stored) {
      if (point[0] < tin->box[0]) tin->box[0] = point[0];
      if (point[0] > tin->box[2]) tin->box[2] = point[0];
      if (point[1] < tin->box[1]) tin->box[1] = point[1];
      if (point[1] > tin->box[3]) tin->box[3] = point[1];
    }
    std::vector<int> made;
    // Joins hull side (u, m) to side 1 of the new triangle T; gives the code
    // for T's side 1.
    auto join = [&](int u, int m, std::int32_t* ue, int T, bool uMasked, bool first) -> std::int32_t {
      const std::int32_t entry = ue[m - 1];
      int form = 0;  // 0 plain, 1 soft, 2 hard
      if (entry == 0) {
        if (first || !decided) {
          tin->extendFlag = !uMasked;
          decided = true;
        }
      } else if (border_form(entry)) {
        if (!decided) {
          decided = (entry & 1) != 0;
          tin->extendFlag = !uMasked;
          if (uMasked) decided = true;
        }
        form = (entry == kSoftBorder || entry == kSoftBorderMark) ? 1 : 2;
      }
      auto formed = [&](std::int32_t code) { return form == 0 ? code : form == 1 ? -code : -code - kHardOffset; };
      ue[m - 1] = formed(TIN_EdgeCode(T, 1));
      records::put_edges(tin, u, ue);
      return formed(TIN_EdgeCode(u, m));
    };
    const int T1 = records::new_triangle(tin, P);
    made.push_back(T1);
    {
      const std::int32_t n1[3] = {X, P, Y};
      records::put_triangle(tin, T1, n1);
      const std::int32_t code = join(t, k, te, T1, c->masked, true);
      const std::int32_t e1[3] = {code, 0, 0};
      records::put_edges(tin, T1, e1);
    }
    const double* pp = point;
    // Limits the walk round the hull, so that links that don't close can't keep the loop running
    // for ever.
    long long guard = static_cast<long long>(tin->triangleCount) + 4;
    // Towards X.
    int cur = T1;
    double Xxy[2];
    records::get_xy(tin, X, Xxy);
    while (guard-- > 0) {
      // Pushed at the start of each pass, the last one included, so T1 and every triangle added
      // towards X get their joint with the old hull checked.
      TIN_PushEdge(tin, cur, 1);
      // Finds the hull side that follows at X; W is its far end.
      const TinSide um = TIN_FanEndPrev(tin, cur, 2);
      std::int32_t un[3], ue[3];
      records::get_triangle(tin, um.triangle, un);
      records::get_edges(tin, um.triangle, ue);
      const int W = un[pos(um.side - 1) - 1];
      double Wxy[2];
      records::get_xy(tin, W, Wxy);
      // Goes on only while the side from X to W is visible from P. The test is strict, so a W in
      // line with P and X ends the walk and no flat triangle is made.
      if (!(cross(pp, Xxy, Wxy) < 0)) break;
      const int T = records::new_triangle(tin, P);
      made.push_back(T);
      const std::int32_t nT[3] = {W, P, X};
      records::put_triangle(tin, T, nT);
      const std::int32_t code = join(um.triangle, um.side, ue, T, !records::unmasked(tin, um.triangle), false);
      // Side 1 is the joint with the hull, side 2 is open and becomes the new hull, and side 3
      // meets cur. The open side 2 of cur is then linked back to it.
      const std::int32_t eT[3] = {code, 0, TIN_EdgeCode(cur, 2)};
      records::put_edges(tin, T, eT);
      std::int32_t ce[3];
      records::get_edges(tin, cur, ce);
      ce[1] = TIN_EdgeCode(T, 3);
      records::put_edges(tin, cur, ce);
      X = W;
      Xxy[0] = Wxy[0];
      Xxy[1] = Wxy[1];
      cur = T;
    }
    // Towards Y.
    cur = T1;
    double Yxy[2];
    records::get_xy(tin, Y, Yxy);
    guard = static_cast<long long>(tin->triangleCount) + 4;
    while (guard-- > 0) {
      const TinSide um = TIN_FanEndNext(tin, cur, 3);
      std::int32_t un[3], ue[3];
      records::get_triangle(tin, um.triangle, un);
      records::get_edges(tin, um.triangle, ue);
      const int W = un[um.side - 1];
      double Wxy[2];
      records::get_xy(tin, W, Wxy);
      if (!(cross(pp, Yxy, Wxy) > 0)) break;
      const int T = records::new_triangle(tin, P);
      made.push_back(T);
      const std::int32_t nT[3] = {Y, P, W};
      records::put_triangle(tin, T, nT);
      const std::int32_t code = join(um.triangle, um.side, ue, T, !records::unmasked(tin, um.triangle), false);
      const std::int32_t eT[3] = {code, TIN_EdgeCode(cur, 3), 0};
      records::put_edges(tin, T, eT);
      std::int32_t ce[3];
      records::get_edges(tin, cur, ce);
      ce[2] = TIN_EdgeCode(T, 2);
      records::put_edges(tin, cur, ce);
      // Pushed after creation, as the walk towards X has already pushed T1.
      TIN_PushEdge(tin, T, 1);
      Y = W;
      Yxy[0] = Wxy[0];
      Yxy[1] = Wxy[1];
      cur = T;
    }
    // If no side settled the question, the fan is treated as lying outside the data and is masked.
    if (!decided) tin->extendFlag = false;
    if (tin->extendFlag) {
      // A fan of three triangles adds one node and three triangles to the data counts.
      tin->dataNodeCount += 1;
      tin->dataTriangleCount += static_cast<int>(made.size());
    } else {
      for (int T : made) TIN_SetMask(tin, T, true);
    }
    if (tin->maskHook) {
      for (int T : made) tin->maskHook(tin, T);
    }
    c->stale = true;
  }

  // Runs only after all links are in place, since swapping follows them. It also inserts pending
  // points and so can come back into this function; the triangle numbers held above may no longer
  // describe the same triangles.
  TIN_RestoreDelaunay(tin);
  // The point is a node now: any of its triangles will do for the cursor.
  detail::move_cursor(c, point, !c->stepHook);
  return result;
}

}  // namespace

// Step hook that ends a walk after one step by setting the status to 0.
void TIN_StopAfterStep(TinCursor*, int* status, double, double, double, int, int) { *status = 0; }

void TIN_SnapCursorToVertex(TinCursor* c) {
  const double tol = c->tin->tolerance;
  const double* xy[3] = {c->xy1, c->xy2, c->xy3};
  for (int k = 0; k < 3; ++k) {
    // x and y are tested separately and strictly, so the reach is a square. With a tolerance of
    // 0.01, offsets of 0.005 and 0.009 hit, while 0.005 and 0.01 don't. The first matching node
    // wins; with no match vertexHit is unchanged.
    if (std::abs(xy[k][0] - c->point[0]) < tol && std::abs(xy[k][1] - c->point[1]) < tol) {
      c->vertexHit = k + 1;
      return;
    }
  }
}

int TIN_AddPointAtCursor(TinCursor* cursor, const TinPoint& point) {
  NewNode nn;
  nn.point = point;
  const double xy[2] = {point.x, point.y};
  return insert_at_cursor(cursor, nn, xy);
}

// For a node whose record already exists: no record is written, and the node count, z range and
// box keep their values. xy must be the position of node n.
int TIN_InsertNodeAtCursor(TinCursor* cursor, int n, const double xy[2]) {
  NewNode nn;
  nn.stored = true;
  nn.n = n;
  return insert_at_cursor(cursor, nn, xy);
}

int TIN_AddPoint(TIN_Object* tin, const TinPoint& point) {
  const double xy[2] = {point.x, point.y};
  return TIN_AddPointAtCursor(TIN_LocateCursor(tin, xy), point);
}

int TIN_InsertNode(TIN_Object* tin, int n) {
  double xy[2];
  records::get_xy(tin, n, xy);
  return TIN_InsertNodeAtCursor(TIN_LocateCursor(tin, xy), n, xy);
}

int TIN_RestoreDelaunay(TIN_Object* tin) {
  tin->swapCount = 0;
  TIN_SwapEdges(tin, true);
  // Saved before the pending points go in, because each insertion can call this function again and
  // reset swapCount. The result thus covers the first swap pass only.
  const int swaps = tin->swapCount;
  TIN_InsertPendingPoints(tin);
  return swaps;
}

int TIN_InsertPendingPoints(TIN_Object* tin) {
  int count = 0;
  while (true) {
    // The point leaves the stack before it is inserted. That insertion can empty the rest of the
    // stack through TIN_RestoreDelaunay, so count covers only the points popped by this call. A
    // point that falls on an existing node is counted too, as its node number isn't 0.
    std::optional<TIN_PointNode> node = TIN_PopPoint(tin);
    if (!node) break;
    if (TIN_AddPoint(tin, node->point) != 0) ++count;
    TIN_FreePoint(node);
  }
  return count;
}

}  // namespace vok
