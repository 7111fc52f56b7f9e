// Breakline insertion: a straight segment made a chain of TIN sides, piece by
// piece, by walks of the work cursor whose step hooks stop at nodes near the
// segment or at points to be inserted on it.
#include "voklib/tin_breakline.hpp"

#include <cmath>
#include <new>

#include "tin_records.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin_handles.hpp"

namespace vok {
namespace {

// Separates hard from soft breakline codes: a plain side code 14 becomes -14 when soft and -14 -
// kHard when hard.
constexpr std::int32_t kHard = kHardOffset;

// The working values of the insertion in progress.
struct LineState {
  // S moves forward to the end of each finished piece, while E stays the end of the whole segment.
  TinPoint S, E;
  int startNode = 0, endNode = 0;
  TinLineKind kind;
  double dx = 0, dy = 0, dz = 0;
  bool dzNoData = false;
  TinPoint target, prevTarget;
  int targetNode = 0;
  // Above 0 it is the node where the walk stopped. 0 or -1 means that it stopped, if at all, at a
  // position without a node, and force_pieces then inserts the pending point.
  int reached = 0;
  TinPoint pending;
  // Parameter along the direction, 0 at S and 1 at its end. In a gathering walk 0 also means that
  // no point has been chosen yet.
  double t = 0;
  bool atVertex = false;
  bool crossedBorder = false;
  std::unique_ptr<TIN_EdgeList> lineList;
  TIN_Object* tin = nullptr;
};
// The cursor hooks receive only the cursor, so they find the segment here. There is one such
// state, which means insertions must not be nested or run at the same time.
LineState line;

bool soft_line() { return (line.kind.flags & 1u) != 0; }
// Bit 0 is the soft line, bit 1 takes the heights of gathered points from the surface, bit 3 keeps
// the height of S along the line, and bits 4 and 5 choose between the border codes in
// TIN_MarkBreaklineEdge.
bool bit(int b) { return (line.kind.flags & (1u << b)) != 0; }

float no_data(TIN_Object* tin) { return tin->noData; }

// With a no-data height at either end dz becomes 0 and dzNoData is set. Code that needs a height
// has to test that flag before it relies on segment_z.
void set_direction(TIN_Object* tin, const TinPoint& to) {
  const Vec3 d = Vec3Sub(to, line.S);
  line.dx = d.x;
  line.dy = d.y;
  line.dzNoData = to.z == no_data(tin) || line.S.z == no_data(tin);
  line.dz = line.dzNoData ? 0 : d.z;
}

// Divides by the larger component for accuracy and to keep a zero out of the divisor; a segment
// without length gives 0. With S at the origin and direction (10, 4), the point (5, 2) gives 5 /
// 10 = 0.5.
double param_of(double x, double y) {
  if (std::fabs(line.dx) >= std::fabs(line.dy)) return line.dx != 0 ? (x - line.S.x) / line.dx : 0;
  return (y - line.S.y) / line.dy;
}

float segment_z(double t) { return static_cast<float>(line.dz * t + line.S.z); }

int node_at(const TinCursor* c, int k) { return k == 1 ? c->node1 : k == 2 ? c->node2 : c->node3; }
const double* xy_at(const TinCursor* c, int k) { return k == 1 ? c->xy1 : k == 2 ? c->xy2 : c->xy3; }
double tol_at(const TinCursor* c, int k) { return k == 1 ? c->t1 : k == 2 ? c->t2 : c->t3; }
// Step weights by position from the hook's order (node 1, node 3, node 2).
double step_weight(int k, double a1, double a3, double a2) { return k == 1 ? a1 : k == 2 ? a2 : a3; }

float node_z(TIN_Object* tin, int n) {
  float z;
  records::get_z(tin, n, &z);
  return z;
}

// Takes the weights in node order 1, 2, 3, whereas the hooks receive them as 1, 3, 2. Callers must
// reorder: set_weights(c, a1, a2, a3).
void set_weights(TinCursor* c, double w1, double w2, double w3) {
  c->w1 = w1;
  c->w2 = w2;
  c->w3 = w3;
}

// Ends the walk in the cursor's current triangle.
void end_here(TinCursor* c, int* status) {
  *status = 0;
  // No triangle is left to go on to, which TIN_MarkBreaklineEdge also reads from this field.
  c->pending = 0;
  c->masked = !records::unmasked(c->tin, c->triangle);
  c->outside = c->masked;
}

void set_point(TinCursor* c, double x, double y) {
  c->point[0] = x;
  c->point[1] = y;
  c->prevTriangle = -999;
}

// Node n reached by the line: the constant-z rule and the pending point.
void reach_node(TIN_Object* tin, int n) {
  line.reached = n;
  // The height is corrected before the pending point is read below, so the point carries the new
  // value.
  if (bit(3) && node_z(tin, n) != line.S.z) TIN_UpdateNodeZ(tin, n, &line.S.z);
  double xy[2];
  records::get_xy(tin, n, xy);
  line.pending = TinPoint{xy[0], xy[1], node_z(tin, n)};
}

// Needs weights and corner heights that belong to the current triangle. One corner without data
// makes the whole result no-data.
float cursor_surface_z(TinCursor* c) {
  c->zValue = c->noDataVertex ? no_data(c->tin) : static_cast<float>(c->w1 * c->z1 + c->w2 * c->z2 + c->w3 * c->z3);
  return c->zValue;
}

float surface_z_at(TIN_Object* tin, double x, double y) {
  const double p[2] = {x, y};
  TinCursor* l = TIN_LocateCursor(tin, p);
  if (l->outside || l->noDataVertex) return no_data(tin);
  return cursor_surface_z(l);
}

// Whether the side (triangle, k) carries the border flag of its edge cursor.
// The cursor is made on the TIN's edge list; when that fails the run ends.
bool border_side(TIN_Object* tin, int triangle, int k, const char* routine) {
  try {
    // The TIN's list may already hold waiting sides, so the pop has to return the side just pushed
    // and leave the others in place.
    TIN_PushEdge(tin, triangle, k);
    TinEdgeRecord e = TIN_PopEdge(tin);
    TIN_LoadEdgeCursor(&*e);
    // Copied out because the record is freed before the result is returned.
    const bool border = e->border;
    TIN_FreeEdge(e);
    return border;
  } catch (const std::bad_alloc&) {
    vm::mesrtnC(routine);
    vm::fatalC("Out of memory");
  }
}

// Done and Through both tell the hook to return at once; Neither leaves the arrival or the crossed
// side for it to handle.
enum class Step { Done, Neither, Through };

// The common start of the two gathering hooks. Gives the exit side k with
// its ends U (node k) and V (node k-1) when the walk leaves the triangle
// through a side and passes through neither end.
Step common_start(TinCursor* c, int* status, double a1, double a3, double a2, int previousVertex, int vertex,
                  bool gather, int& k, double& wU, double& wV) {
  TIN_Object* tin = c->tin;
  // The walk is still at the node it came from, so there is nothing new to record.
  if (previousVertex != 0 && vertex == previousVertex) return Step::Done;
  if (c->loaded) {
    // Clearing the flag makes the heights load once per triangle, however often the hook runs in
    // it.
    c->loaded = false;
    records::get_z(tin, c->node1, &c->z1);
    records::get_z(tin, c->node2, &c->z2);
    records::get_z(tin, c->node3, &c->z3);
    c->noDataVertex = c->z1 == tin->noData || c->z2 == tin->noData || c->z3 == tin->noData;
    auto out = [&](const double* p) {
      return p[0] < c->cellBox[0] || p[0] > c->cellBox[2] || p[1] < c->cellBox[1] || p[1] > c->cellBox[3];
    };
    // A triangle reaching beyond the cursor's cell marks the cursor stale. That suits
    // TIN_ForgetTriangles, which looks only at cells touched by the changed box.
    c->stale = out(c->xy1) || out(c->xy2) || out(c->xy3);
  }
  if (*status == 0) {
    if (vertex >= 1 && vertex <= 3) {
      reach_node(tin, node_at(c, vertex));
      line.atVertex = true;
      TIN_LinePointZ(tin);
      set_point(c, line.pending.x, line.pending.y);
      return Step::Done;
    }
    return Step::Neither;  // arrival inside a triangle or on a side
  }
  // The exit side arrives as a negative status: -2 is side 2, with U as node 2 and V as node 1.
  // For side 1, V is node 3.
  k = -*status;
  const int U = k, V = TIN_PrevSide(k);
  wU = step_weight(U, a1, a3, a2);
  wV = step_weight(V, a1, a3, a2);
  int through = 0;
  if (!gather) {
    // Without gathering, the crossing point decides: when the weight of one end is within its
    // tolerance, the crossing counts as lying on the other end.
    if (wU < tol_at(c, U)) through = V;
    else if (wV < tol_at(c, V)) through = U;
  } else {
    const double* pu = xy_at(c, U);
    const double* pv = xy_at(c, V);
    bool fu = false, fv = false;
    // When gathering, the bend of the path from S over the node to the segment's end decides,
    // whatever the crossing weights are.
    TIN_PickOnSegment(Vec2{pu[0] - line.S.x, pu[1] - line.S.y}, Vec2{pv[0] - line.S.x, pv[1] - line.S.y}, fu, fv);
    if (fv) through = V;
    else if (fu) through = U;
  }
  if (through == 0) {
    line.crossedBorder = border_side(tin, c->triangle, k, gather ? "GatherPointsToAdd" : "TIN_LineStepSwap");
    return Step::Neither;
  }
  const int n = node_at(c, through);
  reach_node(tin, n);
  // The walk must be able to leave its own start node; stopping there would give a piece without
  // length.
  if (n != line.startNode) {
    c->vertexHit = through;
    TIN_LinePointZ(tin);
    set_weights(c, through == 1, through == 2, through == 3);
    c->onEdge = 0;
    set_point(c, line.pending.x, line.pending.y);
    end_here(c, status);
  }
  return Step::Through;
}

// The crossing of a side with the border flag: the walk ends there with the
// point pending on the side.
void stop_on_border(TinCursor* c, int* status, int k, double a1, double a3, double a2, double wU, double wV,
                    bool gather) {
  TIN_Object* tin = c->tin;
  const int U = k, V = TIN_PrevSide(k);
  const double* pu = xy_at(c, U);
  const double* pv = xy_at(c, V);
  c->onEdge = k;
  set_weights(c, a1, a2, a3);
  line.pending.x = pu[0] * wU + pv[0] * wV;
  line.pending.y = pu[1] * wU + pv[1] * wV;
  const float zU = node_z(tin, node_at(c, U)), zV = node_z(tin, node_at(c, V));
  const bool uvNoData = zU == tin->noData || zV == tin->noData;
  auto along = [&]() {
    line.t = param_of(line.pending.x, line.pending.y);
    return segment_z(line.t);
  };
  const float between = static_cast<float>(zU * wU + zV * wV);
  // The two modes rank the rules differently. With bit 3 set and an end without data, the swap
  // mode takes the height from the segment's slope where that is known, while the gathering mode
  // takes the height of S.
  if (!gather) {
    if (uvNoData) {
      line.pending.z = tin->noData;
      TIN_LinePointZ(tin);
    } else if (bit(3)) {
      line.pending.z = line.S.z;
    } else if (line.dzNoData || !soft_line()) {
      line.pending.z = between;
    } else {
      line.pending.z = along();
    }
  } else {
    if (bit(3)) line.pending.z = line.S.z;
    else if (uvNoData) line.pending.z = line.dzNoData ? tin->noData : along();
    else if (line.dzNoData || !soft_line()) line.pending.z = between;
    else line.pending.z = along();
  }
  // Not a node number, so force_pieces inserts the pending point on the border side.
  line.reached = -1;
  set_point(c, line.pending.x, line.pending.y);
  end_here(c, status);
}

// Sets a positive line.reached, so force_pieces goes on with the existing node and inserts
// nothing. The caller still has to set the cursor's point and end the walk.
void snap_to_node(TinCursor* c, int q) {
  c->vertexHit = q;
  set_weights(c, q == 1, q == 2, q == 3);
  c->onEdge = 0;
  reach_node(c->tin, node_at(c, q));
  TIN_LinePointZ(c->tin);
}

// The node shared by side a and side b of a triangle (side k joins nodes k
// and k-1).
int shared_node(int a, int b) {
  // Sides 1 (nodes 1 and 3) and 2 (nodes 2 and 1) share node 1; sides 1 and 3 share node 3. Equal
  // sides have no single common node and simply return a.
  if (a == b) return a;
  return TIN_NextSide(a) == b ? a : b;
}

void snap_step(TinStepHook hook, TinCursor* c, int* status, double a1, double a3, double a2, int previousVertex,
               int vertex) {
  // A weight this close to 1 is passed on as an exact arrival: status 0, weight 1 and the node's
  // number. The hook then takes its node branch instead of working with a sliver of a side.
  if (a1 > 0.99999) {
    *status = 0;
    hook(c, status, 1, 0, 0, previousVertex, 1);
  } else if (a3 > 0.99999) {
    *status = 0;
    hook(c, status, 0, 1, 0, previousVertex, 3);
  } else if (a2 > 0.99999) {
    *status = 0;
    hook(c, status, 0, 0, 1, previousVertex, 2);
  } else {
    hook(c, status, a1, a3, a2, previousVertex, vertex);
  }
}

TinPoint node_point(TIN_Object* tin, int n) {
  double xy[2];
  records::get_xy(tin, n, xy);
  return TinPoint{xy[0], xy[1], node_z(tin, n)};
}

// With swapping enabled the walk looks only for nodes and border crossings, because the sides in
// between can be swapped away. Without it, points are gathered until the segment consists of
// sides.
void install_gather(TIN_Object* tin) {
  if (tin->swapOption != 0) TIN_SetCursorHooks(tin, TIN_CursorPreMove, TIN_LineStepSwap, TIN_CursorPostMove);
  else TIN_SetCursorHooks(tin, TIN_GatherPreMove, GatherPointsToAdd, TIN_CursorPostMove);
}

void install_retry(TIN_Object* tin) {
  if (tin->swapOption != 0) TIN_SetCursorHooks(tin, TIN_CursorPreMove, TIN_LineSnapStepSwap, TIN_CursorPostMove);
  else TIN_SetCursorHooks(tin, TIN_GatherPreMove, TIN_LineSnapStepDensify, TIN_CursorPostMove);
}

void walk(TIN_Object* tin, const TinPoint& from, const TinPoint& to) {
  const double a[2] = {from.x, from.y}, b[2] = {to.x, to.y};
  TIN_MoveWorkCursor(tin, a, b);
}

// The pieces of the segment from the line state's start node to its end
// node, one after the other.
void force_pieces(TIN_Object* tin, double firstX, double firstY, double secondX, double secondY) {
  // Each piece ends at another node nearer the end; the bound only guards
  // against a walk that makes no headway.
  long long guard = 4LL * tin->nodeCount + 64;
  // Say the walk from node 1 to node 2 stops at node 7. Node 7 becomes the target and the walk
  // from 1 is repeated; once it arrives without another stop, the piece 1-7 is marked, S moves to
  // 7 and the next round aims at node 2 again.
  while (line.startNode != line.endNode && guard-- > 0) {
    install_gather(tin);
    set_direction(tin, line.E);
    line.target = line.E;
    line.targetNode = line.endNode;
    line.prevTarget = line.E;
    line.reached = 0;
    walk(tin, line.S, line.target);
    bool first = true;
    long long inner = 4LL * tin->nodeCount + 64;
    while (line.reached != line.targetNode && inner-- > 0) {
      // The hooks come off before a point is added, so that walks made by the insertion do not
      // change the line state.
      TIN_TakeCursorHooks(tin);
      if (line.reached <= 0) line.reached = TIN_AddPointAtCursor(tin->workCursor.get(), line.pending);
      if (line.reached > 0 && line.reached != line.targetNode) {
        line.prevTarget = line.target;
        // The point may have joined a node within the tolerance: the next
        // walks aim at the node itself.
        const TinPoint at = node_point(tin, line.reached);
        line.target = TinPoint{at.x, at.y, line.pending.z};
        line.targetNode = line.reached;
        install_gather(tin);
        line.reached = 0;
        walk(tin, line.S, line.target);
        first = true;
      } else if (first) {
        first = false;
        install_retry(tin);
        line.reached = 0;
        walk(tin, line.S, line.target);
      } else {
        vm::mesrtnC("TIN_AddLine");
        vm::warnC("Numerical problems with adding line:");
        vm::mesdblC(firstX, 9);
        vm::mesdblC(firstY, 9);
        vm::mesdblC(secondX, 9);
        vm::mesdblC(secondY, 9);
        vm::mesrtnC("TIN_AddLine");
        vm::warnC("         (%1%,%2%)-->(%3%,%4%)");
        vm::mesdblC(line.prevTarget.x, 9);
        vm::mesdblC(line.prevTarget.y, 9);
        vm::mesdblC(line.target.x, 9);
        vm::mesdblC(line.target.y, 9);
        vm::mesrtnC("TIN_AddLine");
        vm::warnC("Segment: (%1%,%2%)-->(%3%,%4%) ignored.");
        line.reached = line.targetNode;
      }
    }
    if (line.reached != line.targetNode) TIN_TakeCursorHooks(tin);
    if (first) line.prevTarget = line.target;
    // The direction still points to E. The side tests of the recovery below read it, so it has to
    // match the piece being forced.
    set_direction(tin, line.prevTarget);
    // Swapping must first clear the crossed sides out of the way. Without swapping the gathered
    // points have already made the piece a side, and it only needs its mark.
    if (tin->swapOption != 0) TIN_ForceLineSegment(tin, line.S, line.prevTarget);
    else TIN_MarkLineSegment(tin, line.S, line.prevTarget);
    line.S = line.target;
    line.startNode = line.targetNode;
  }
}

// Runs one insertion with its line edge list, whatever way it ends.
struct InsertionScope {
  TIN_Object* tin;
  // The line state owns the list and the TIN merely borrows a pointer to it; the destructor clears
  // that pointer before the list is freed.
  explicit InsertionScope(TIN_Object* t) : tin(t) {
    line.lineList = TIN_NewEdgeList();
    line.tin = t;
    t->lineEdgeList = line.lineList.get();
  }
  ~InsertionScope() {
    tin->lineEdgeList = nullptr;
    TIN_FreeEdgeList(line.lineList);
    line.tin = nullptr;
  }
  InsertionScope(const InsertionScope&) = delete;
  InsertionScope& operator=(const InsertionScope&) = delete;
};

}  // namespace

// Type 128 with hard = 1 gives bits 0, 2 and 4 (21) plus bit 1, so 23. Only the lowest bit of hard
// counts, and an unknown type gets the same bits as type 1. The type itself is kept because the
// codes for hull sides depend on it.
TinLineKind TIN_LineKindOf(int type, int hard) {
  std::uint32_t bits = 0;
  switch (type) {
    case 0: bits = 1u << 2; break;
    case 1: bits = 0; break;
    case 2: bits = (1u << 2) | (1u << 4); break;
    case 3: bits = (1u << 2) | (1u << 5); break;
    case 4: bits = 1u << 3; break;
    case 127: bits = 1u; break;
    case 128: bits = 1u | (1u << 2) | (1u << 4); break;
    case 129: bits = 1u | (1u << 2) | (1u << 5); break;
    case 130:
    case 131: bits = 1u | (1u << 3); break;
    default: bits = 0; break;
  }
  return TinLineKind{type, bits | ((static_cast<std::uint32_t>(hard) & 1u) << 1)};
}

// Prepares the direction without inserting anything, which is all that the geometric tests at the
// end need. Both heights are taken as valid, even if one equals the no-data value.
void TIN_SetLineSegment(const TinPoint& S, const TinPoint& E, TinLineKind kind) {
  line.S = S;
  line.E = E;
  line.kind = kind;
  const Vec3 d = Vec3Sub(E, S);
  line.dx = d.x;
  line.dy = d.y;
  line.dz = d.z;
  line.dzNoData = false;
}

// Both ends become nodes first. If they turn out to be the same node, force_pieces has nothing to
// do. Either output pointer may be null.
int TIN_AddLine(TIN_Object* tin, const TinPoint& S, const TinPoint& E, TinLineKind kind, int* startNode, int* endNode) {
  InsertionScope scope(tin);
  line.S = S;
  line.E = E;
  line.kind = kind;
  line.endNode = TIN_AddPoint(tin, E);
  line.startNode = TIN_AddPoint(tin, S);
  if (startNode) *startNode = line.startNode;
  if (endNode) *endNode = line.endNode;
  force_pieces(tin, S.x, S.y, E.x, E.y);
  return 1;
}

int TIN_AddLineBetweenNodes(TIN_Object* tin, TinLineKind kind, int startNode, int endNode) {
  // Nodes count from 1. A bad number leaves the TIN untouched, but the return value is 1 as on
  // success, so only the message tells them apart.
  if (startNode < 1 || startNode > tin->nodeCount || endNode < 1 || endNode > tin->nodeCount) {
    vm::mesrtnC("TIN_AddLineBetweenNodes");
    vm::nonftlC("Invalid node number");
    return 1;
  }
  InsertionScope scope(tin);
  line.S = node_point(tin, startNode);
  line.E = node_point(tin, endNode);
  line.kind = kind;
  line.startNode = startNode;
  line.endNode = endNode;
  force_pieces(tin, line.S.x, line.S.y, line.E.x, line.E.y);
  return 1;
}

// The marks are written before the Delaunay pass, so that the pass already finds breakline codes
// on the segment's sides. The sides left over from recovery are queued for it in between.
int TIN_MarkLineSegment(TIN_Object* tin, const TinPoint& a, const TinPoint& b) {
  TIN_SetCursorHooks(tin, TIN_CursorPreMove, TIN_MarkBreaklineEdge, TIN_CursorPostMove);
  walk(tin, a, b);
  if (TIN_EdgeList* l = tin->lineEdgeList) {
    for (const TinEdgeKey& r : l->records) TIN_PushEdge(tin, r.triangle, r.side);
    l->records.clear();
    l->count = 0;
  }
  tin->queueAllSidesFlag = true;
  TIN_RestoreDelaunay(tin);
  tin->queueAllSidesFlag = false;
  return 1;
}

// Queues every side the piece crosses, then swaps until none is left. After a stall the list is
// filled again by a walk in alternating direction, which changes the order in which the sides are
// tried.
int TIN_ForceLineSegment(TIN_Object* tin, const TinPoint& a, const TinPoint& b) {
  TIN_SetCursorHooks(tin, TIN_CursorPreMove, TIN_QueueCrossedEdge, TIN_CursorPostMove);
  walk(tin, b, a);
  bool forward = true;
  // Each stall walks the piece again; the bound guards against sides that
  // can never be swapped away (degenerate geometry).
  int stalls = 0;
  while (TIN_RecoverSegment(tin) == 1) {
    if (++stalls > 1000) {
      // Sides left over from the failed recovery must not be taken for crossings of a later piece.
      tin->edgeList.records.clear();
      vm::mesrtnC("TIN_ForceLineSegment");
      vm::warnC("Segment cannot be recovered.");
      break;
    }
    if (forward) walk(tin, a, b);
    else walk(tin, b, a);
    forward = !forward;
  }
  return TIN_MarkLineSegment(tin, a, b);
}

// Fills in only a missing height, and only when both ends of the line have one; a known height is
// kept.
void TIN_LinePointZ(TIN_Object* tin) {
  if (line.pending.z == tin->noData && !line.dzNoData) {
    line.t = param_of(line.pending.x, line.pending.y);
    line.pending.z = segment_z(line.t);
  }
}

void TIN_CursorPreMove(TinCursor* c) { TIN_RefreshCursor(c); }
void TIN_CursorPostMove(TinCursor*) {}
void TIN_GatherPreMove(TinCursor* c) {
  // Each gathering walk has to choose its own point, so the parameter from the previous walk is
  // dropped.
  line.t = 0;
  TIN_CursorPreMove(c);
}

// Stops at nodes and border crossings only. Ordinary sides are passed without a record;
// TIN_ForceLineSegment collects them later in a walk of its own.
void TIN_LineStepSwap(TinCursor* c, int* status, double a1, double a3, double a2, int previousVertex, int vertex) {
  int k = 0;
  double wU = 0, wV = 0;
  if (common_start(c, status, a1, a3, a2, previousVertex, vertex, false, k, wU, wV) != Step::Neither) return;
  if (*status == 0) {
    // Arrival off the nodes (the target is always a node here).
    line.reached = 0;
    line.pending = TinPoint{c->point[0], c->point[1], c->tin->noData};
    TIN_LinePointZ(c->tin);
    return;
  }
  if (line.crossedBorder) stop_on_border(c, status, k, a1, a3, a2, wU, wV, false);
}

// The first inner side that is crossed fixes a point on the segment. If the point lies in the
// current triangle the walk ends there; otherwise the cursor is sent on to it and the arrival
// branch completes it.
void GatherPointsToAdd(TinCursor* c, int* status, double a1, double a3, double a2, int previousVertex, int vertex) {
  TIN_Object* tin = c->tin;
  int k = 0;
  double wU = 0, wV = 0;
  if (common_start(c, status, a1, a3, a2, previousVertex, vertex, true, k, wU, wV) != Step::Neither) return;
  if (*status == 0) {
    // The walk reached the pending point set below.
    line.reached = 0;
    line.pending.x = c->point[0];
    line.pending.y = c->point[1];
    if (line.dzNoData) line.pending.z = cursor_surface_z(c);
    else if (bit(3)) line.pending.z = line.S.z;
    else if (bit(1)) line.pending.z = cursor_surface_z(c);
    else line.pending.z = segment_z(line.t);
    return;
  }
  if (line.crossedBorder) {
    stop_on_border(c, status, k, a1, a3, a2, wU, wV, true);
    return;
  }
  const int U = k, V = TIN_PrevSide(k);
  const double* pu = xy_at(c, U);
  const double* pv = xy_at(c, V);
  // The circle through S and both ends of the side meets the line at the returned parameter, and
  // the point is put at nine tenths of that. A parameter of 0.5 gives 0.45; 0.95 would give 0.855
  // and is pulled back to 0.75, which keeps the point clear of the end.
  if (line.t == 0) {
    line.t =
        0.9 * TIN_CircleCrossParam(Vec2{pu[0] - line.S.x, pu[1] - line.S.y}, Vec2{pv[0] - line.S.x, pv[1] - line.S.y});
    if (line.t >= 0.81) line.t = 0.75;
  }
  const double cx = pu[0] * wU + pv[0] * wV, cy = pu[1] * wU + pv[1] * wV;
  const double s = param_of(cx, cy);
  const double px = line.S.x + line.t * line.dx, py = line.S.y + line.t * line.dy;
  line.pending.x = px;
  line.pending.y = py;
  if (line.dzNoData) line.pending.z = surface_z_at(tin, px, py);
  else if (bit(3)) line.pending.z = line.S.z;
  else if (bit(1)) line.pending.z = surface_z_at(tin, px, py);
  else line.pending.z = segment_z(line.t);
  line.reached = 0;
  // s is where the line leaves this triangle, so t up to s means that the point lies before the
  // exit side.
  if (line.t <= s) {
    const double dx3 = px - c->xy3[0], dy3 = py - c->xy3[1];
    const double dx2 = px - c->xy2[0], dy2 = py - c->xy2[1];
    const double w1 = c->c23[0] * dy3 - c->c23[1] * dx3;
    const double w2 = c->c31[0] * dy3 - c->c31[1] * dx3;
    const double w3 = c->c12[0] * dy2 - c->c12[1] * dx2;
    set_weights(c, w1, w2, w3);
    c->e1 = w1;
    c->e2 = w2;
    c->e3 = w3;
    c->onEdge = 0;
    c->vertexHit = 0;
    int onSide = 0;
    // Weight 1 vanishes on side 3, which joins nodes 3 and 2; likewise weight 3 on side 2 and
    // weight 2 on side 1. The negated form also catches NaN.
    if (!(w1 > c->t1)) onSide = 3;
    else if (!(w3 > c->t3)) onSide = 2;
    else if (!(w2 > c->t2)) onSide = 1;
    if (onSide == 0) {
      if (w1 >= 1 - c->t1) snap_to_node(c, 1);
      else if (w3 >= 1 - c->t3) snap_to_node(c, 3);
      else if (w2 >= 1 - c->t2) snap_to_node(c, 2);
    } else if (onSide == k) {
      c->onEdge = k;
      set_weights(c, a1, a2, a3);
      line.pending.x = cx;
      line.pending.y = cy;
    } else {
      // Near a side other than the exit side, the point would create a sliver, so the node common
      // to both sides is used instead.
      snap_to_node(c, shared_node(onSide, k));
    }
    c->exitEdge = 0;
    set_point(c, line.pending.x, line.pending.y);
    end_here(c, status);
    return;
  }
  // The walk continues, now aimed at the chosen point instead of its former target.
  set_point(c, line.pending.x, line.pending.y);
}

void TIN_LineSnapStepDensify(TinCursor* c, int* status, double a1, double a3, double a2, int previousVertex,
                             int vertex) {
  snap_step(GatherPointsToAdd, c, status, a1, a3, a2, previousVertex, vertex);
}

void TIN_LineSnapStepSwap(TinCursor* c, int* status, double a1, double a3, double a2, int previousVertex, int vertex) {
  snap_step(TIN_LineStepSwap, c, status, a1, a3, a2, previousVertex, vertex);
}

void TIN_QueueCrossedEdge(TinCursor* c, int* status, double, double, double, int, int vertex) {
  // A crossing through a node (vertex not 0) is no side to swap, and an arrival has status 0.
  if (*status < 0 && vertex == 0) TIN_PushEdge(c->tin, c->triangle, -*status);
}

void TIN_MarkBreaklineEdge(TinCursor* c, int*, double a1, double a3, double, int previousVertex, int vertex) {
  TIN_Object* tin = c->tin;
  int reached = vertex;
  if (reached < 1) {
    // Off a node, the first node in the order 1, 3, 2 with a noticeable weight stands for the one
    // the walk is heading along.
    reached = a1 > 0.0001 ? 1 : a3 > 0.0001 ? 3 : 2;
    // The node's position in the triangle the walk goes on in.
    if (c->pending > 0) {
      // Node positions differ from triangle to triangle, so the same node is looked up in the next
      // one by its number.
      const int n = node_at(c, reached);
      std::int32_t nn[3];
      records::get_triangle(tin, c->pending, nn);
      for (int i = 0; i < 3; ++i) {
        if (nn[i] == n) c->vertexHit = i + 1;
      }
    }
  }
  // A side is known only when two different nodes of this triangle have been passed.
  if (previousVertex < 1 || reached == previousVertex) return;
  // From node 1 to 2 or back from 2 to 1, the result is side 2 either way.
  const int side = TIN_NextSide(previousVertex) == reached ? reached : previousVertex;
  const int t = c->triangle;
  std::int32_t e[3];
  records::get_edges(tin, t, e);
  const std::int32_t code = e[side - 1];
  const bool soft = soft_line();
  // Both triangles sharing the side must carry matching codes. The neighbour is decoded from the
  // original code, and a side without a neighbour is written on this side only.
  auto both = [&](std::int32_t here, std::int32_t back) {
    const TinSide across = TIN_DecodeCode(code);
    e[side - 1] = here;
    records::put_edges(tin, t, e);
    if (across.triangle != 0) {
      std::int32_t f[3];
      records::get_edges(tin, across.triangle, f);
      f[across.side - 1] = back;
      records::put_edges(tin, across.triangle, f);
    }
  };
  if (code == kSoftBorder || code == kSoftBorderMark) {
    // A soft breakline along the hull already.
  } else if (code == 0) {
    std::int32_t v = 0;
    switch (line.kind.type) {
      case 1:
      case 3:
      case 4: v = kHardBorderMark; break;
      case 2: v = kHardBorder; break;
      case 127:
      case 129:
      case 130:
      case 131: v = kSoftBorderMark; break;
      case 128: v = kSoftBorder; break;
      default: v = 0; break;
    }
    e[side - 1] = v;
    records::put_edges(tin, t, e);
  } else if (code > 0) {
    const std::int32_t backPlain = TIN_EdgeCode(t, side);
    if (soft) both(-code, -backPlain);
    else both(-code - kHard, -backPlain - kHard);
  } else if (code <= -(kHard + 1) && code >= -0x7FFFFFFE) {
    // A soft line turns a hard side soft by taking the offset off both codes; a hard line leaves
    // the side as it is.
    if (soft) {
      const TinSide across = TIN_DecodeCode(code);
      std::int32_t back = 0;
      if (across.triangle != 0) {
        std::int32_t f[3];
        records::get_edges(tin, across.triangle, f);
        back = f[across.side - 1] + kHard;
      }
      both(code + kHard, back);
    }
  } else if (code == kHardBorderMark) {
    if (soft) e[side - 1] = bit(4) ? kSoftBorder : kSoftBorderMark;
    else if (bit(4)) e[side - 1] = kHardBorder;
    records::put_edges(tin, t, e);
  } else if (code == kHardBorder) {
    if (soft) e[side - 1] = bit(5) ? kSoftBorderMark : kSoftBorder;
    records::put_edges(tin, t, e);
  }
  if (code != kSoftBorder && tin->maskHook) tin->maskHook(tin, t);
}

// Returns 0 when the list has run out and 1 when the remaining sides are stuck, which makes
// TIN_ForceLineSegment walk the piece again.
int TIN_RecoverSegment(TIN_Object* tin) {
  auto& list = tin->edgeList.records;
  // Sides that cannot be swapped go round the list; once every side left
  // has gone round without a swap the pass has stalled.
  std::size_t idle = 0;
  while (true) {
    TinEdgeRecord r = TIN_PopEdgeFront(tin);
    if (!r) return 0;
    if (TIN_EdgeIsSwappable(&*r)) {
      idle = 0;
      // Has to be judged before the swap, which changes the record. A diagonal that still crosses
      // the segment is queued again; one that clears it goes to the line's list for the later
      // Delaunay pass.
      const bool clears = TIN_DiagonalClearsSegment(&*r);
      TIN_SwapDiagonal(&*r, false);
      if (!clears) TIN_PushEdge(tin, r->triangle, r->side);
      else TIN_EdgeListPushBack(tin->lineEdgeList, tin, r->triangle, r->side);
      TIN_FreeEdge(r);
      continue;
    }
    if (list.empty()) {
      TIN_FreeEdge(r);
      return 0;
    }
    if (list.front().triangle == r->triangle && list.front().side == r->side) {
      list.pop_front();
      TIN_FreeEdge(r);
      return 1;
    }
    TIN_PushEdge(tin, r->triangle, r->side);
    TIN_FreeEdge(r);
    // Counts sides in a row that went round without a swap; any swap resets it, since it may have
    // made others swappable.
    if (++idle > list.size() + 1) return 1;
  }
}

// True when both points lie on the same side of the line or on it: cross products 5 and 0 clear
// it, 5 and -3 do not. Values under 1e-6 count as on the line, and they grow with the segment's
// length.
bool TIN_DiagonalClearsSegment(const TIN_EdgeCursor* e) {
  const Vec2 d{line.dx, line.dy};
  double c1 = Vec2Cross(d, Vec2{e->C.x - line.S.x, e->C.y - line.S.y});
  double c2 = Vec2Cross(d, Vec2{e->D.x - line.S.x, e->D.y - line.S.y});
  if (std::fabs(c1) < 1e-6) c1 = 0;
  if (std::fabs(c2) < 1e-6) c2 = 0;
  return (c1 >= 0 && c2 >= 0) || (c1 <= 0 && c2 <= 0);
}

// For direction (4, 0), a = (1, 1) and b = (1, -1) this gives -16 / -32 = 0.5, the point (2, 0) on
// the circle through S, a and b. The vectors a and b must not be parallel, and the direction must
// not be zero.
double TIN_CircleCrossParam(Vec2 a, Vec2 b) {
  const Vec2 d{line.dx, line.dy};
  return (Vec2Cross(d, b) * Vec2Dot(a, a) + Vec2Cross(a, d) * Vec2Dot(b, b)) / (Vec2Cross(a, b) * Vec2Dot(d, d));
}

// Compares the direction from S to the node with that from the node to the end; the limit allows a
// bend of about 0.001 radian. For direction (10, 0), (5, 0.001) passes, (5, 0.01) does not, and
// (12, 0) gives -1 because it lies past the end. At most one flag stays set: the straighter node
// wins, and b wins a tie.
void TIN_PickOnSegment(Vec2 a, Vec2 b, bool& flagA, bool& flagB) {
  const Vec2 d{line.dx, line.dy};
  auto cosine = [&](Vec2 v) {
    const Vec2 rest = Vec2Sub(d, v);
    const double lv = std::sqrt(Vec2Dot(v, v)), lr = std::sqrt(Vec2Dot(rest, rest));
    if (lv == 0 || lr == 0) return -1.0;
    return Vec2Dot(v, rest) / (lv * lr);
  };
  const double ca = cosine(a), cb = cosine(b);
  flagA = ca > 0.9999995;
  flagB = cb > 0.9999995;
  if (flagA && flagB) {
    flagA = cb < ca;
    flagB = !flagA;
  }
}

// Without a current TIN, node1 and node2 keep the values the caller had in them.
void AddTinBreakline(const double& x1, const double& y1, const float& z1, const double& x2, const double& y2,
                     const float& z2, const int& type, const int& hard, int& node1, int& node2) {
  TIN_Object* tin = CurrentTin();
  if (tin == nullptr) {
    vm::mesrtnC("AddTinBreakline");
    vm::nonftlC("No current TIN");
    return;
  }
  TIN_AddLine(tin, TinPoint{x1, y1, z1}, TinPoint{x2, y2, z2}, TIN_LineKindOf(type, hard), &node1, &node2);
}

void AddTinBreakEdge(const int& node1, const int& node2, const int& type, const int& hard) {
  TIN_Object* tin = CurrentTin();
  if (tin == nullptr) {
    vm::mesrtnC("AddTinBreakEdge");
    vm::nonftlC("No current TIN");
    return;
  }
  TIN_AddLineBetweenNodes(tin, TIN_LineKindOf(type, hard), node1, node2);
}

}  // namespace vok
