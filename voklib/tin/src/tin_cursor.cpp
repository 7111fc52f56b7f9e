// Cursors: a point located in a TIN by walking from triangle to triangle
// along the straight track from the cursor's last position.
#include <algorithm>
#include <cmath>

#include "vmbase/msg.hpp"
#include "tin_records.hpp"
#include "voklib/tin.hpp"

namespace vok {
namespace {

// Loads the cursor's triangle: nodes, coordinates and the coefficients.
void load_triangle(TinCursor* c) {
  TIN_Object* tin = c->tin;
  std::int32_t n[3];
  records::get_triangle(tin, c->triangle, n);
  c->node1 = n[0];
  c->node2 = n[1];
  c->node3 = n[2];
  records::get_xy(tin, n[0], c->xy1);
  records::get_xy(tin, n[1], c->xy2);
  records::get_xy(tin, n[2], c->xy3);
  const double x1 = c->xy1[0], y1 = c->xy1[1], x2 = c->xy2[0], y2 = c->xy2[1], x3 = c->xy3[0], y3 = c->xy3[1];
  c->area2 = (x3 - x1) * (y2 - y3) - (x2 - x3) * (y3 - y1);
  if (!(c->area2 > 0)) {
    vm::mesintC(c->triangle);
    vm::mesdblC(c->area2, -1);
    vm::mesrtnC("TIN_MoveCursor");
    vm::fatalC("Numerical problems with triangle %1% area:%2%.");
  }
  const double a = c->area2;
  c->c12[0] = (x1 - x2) / a;
  c->c12[1] = (y1 - y2) / a;
  c->c23[0] = (x2 - x3) / a;
  c->c23[1] = (y2 - y3) / a;
  c->c31[0] = (x3 - x1) / a;
  c->c31[1] = (y3 - y1) / a;
}

const double* node_xy(const TinCursor* c, int k) { return k == 1 ? c->xy1 : k == 2 ? c->xy2 : c->xy3; }

// Weights by node position 1..3.
void set_weights(TinCursor* c, double w1, double w2, double w3) {
  c->w1 = w1;
  c->w2 = w2;
  c->w3 = w3;
}
void set_entry(TinCursor* c, double e1, double e2, double e3) {
  c->e1 = e1;
  c->e2 = e2;
  c->e3 = e3;
}
double weight(const TinCursor* c, int k) { return k == 1 ? c->w1 : k == 2 ? c->w2 : c->w3; }
double tol(const TinCursor* c, int k) { return k == 1 ? c->t1 : k == 2 ? c->t2 : c->t3; }

void snap_to(TinCursor* c, int k) {
  set_weights(c, k == 1, k == 2, k == 3);
  c->vertexHit = k;
  c->onEdge = 0;
  const double* p = node_xy(c, k);
  c->point[0] = p[0];
  c->point[1] = p[1];
}

bool masked_triangle(TIN_Object* tin, int t) { return !records::unmasked(tin, t); }

// The orientation of p to the directed side a -> b: positive on its left,
// negative on its right, and 0 when the sign is not certain in floating
// point (the error bound of the filtered orientation test of Shewchuk,
// "Adaptive Precision Floating-Point Arithmetic and Fast Robust Geometric
// Predicates", 1997, with a margin).
int orientation(const double a[2], const double b[2], const double p[2]) {
  const double l = (b[0] - a[0]) * (p[1] - a[1]);
  const double r = (b[1] - a[1]) * (p[0] - a[0]);
  const double det = l - r;
  const double bound = 1e-15 * (std::fabs(l) + std::fabs(r));
  if (det > bound) return 1;
  if (det < -bound) return -1;
  return 0;
}

// The triangle that holds p strictly inside, found from triangle `t` by
// stepping across a side that has p certainly beyond it, or 0 when the
// steps leave the network, p lies on or next to a side, or the walk runs too
// long. Only signs are computed (no triangle is loaded into the cursor), so
// the straight-track walk that follows starts where it will end.
int containing_triangle(TIN_Object* tin, int t, const double p[2], bool at_node) {
  long long steps = 2LL * tin->triangleCount + 16;
  std::uint32_t turn = static_cast<std::uint32_t>(t);
  // While a build places the records they spread over all that are held.
  const std::size_t held =
      tin->recordPlan ? tin->triangles.size() : static_cast<std::size_t>(std::max(tin->triangleCount, 0));
  while (t >= 1 && static_cast<std::size_t>(t) <= held && --steps >= 0) {
    std::int32_t n[3];
    double xy[3][2];
    records::get_triangle(tin, t, n);
    for (int k = 0; k < 3; ++k) {
      records::get_xy(tin, n[k], xy[k]);
      if (at_node && xy[k][0] == p[0] && xy[k][1] == p[1]) return t;
    }
    // Side k joins node k and node k-1. The nodes go clockwise, so the
    // inside is on the right of node k-1 -> node k, and p is beyond side k
    // when it is on the left.
    const int o1 = orientation(xy[2], xy[0], p);  // side 1: node 3 -> node 1
    const int o2 = orientation(xy[0], xy[1], p);  // side 2: node 1 -> node 2
    const int o3 = orientation(xy[1], xy[2], p);  // side 3: node 2 -> node 3
    const int o[3] = {o1, o2, o3};
    // Of the sides with p beyond, one picked in turn, so that no order of
    // sides can make the walk go round.
    turn = turn * 1103515245u + 12345u;
    const int first = static_cast<int>((turn >> 16) % 3);
    int side = 0;
    for (int i = 0; i < 3 && side == 0; ++i) {
      const int k = (first + i) % 3;
      if (o[k] > 0) side = k + 1;
    }
    if (side == 0) return o1 < 0 && o2 < 0 && o3 < 0 ? t : 0;
    t = TIN_Neighbor(tin, t, side).triangle;
  }
  return 0;
}

}  // namespace

std::unique_ptr<TinCursor> TIN_NewCursor(TIN_Object* tin) {
  auto c = std::make_unique<TinCursor>();
  c->tin = tin;
  return c;
}

void TIN_FreeCursor(std::unique_ptr<TinCursor>& cursor) { cursor.reset(); }

int TIN_MoveCursor(TinCursor* c, const double point[2]) { return detail::move_cursor(c, point, false); }

// `at_node`: a point that is a node may be found in any triangle of the node
// (the triangle the cursor ends in is then the first of them the walk meets).
int detail::move_cursor(TinCursor* c, const double point[2], bool at_node) {
  TIN_Object* tin = c->tin;
  c->point[0] = point[0];
  c->point[1] = point[1];
  if (c->preHook) c->preHook(c);
  c->onEdge = 0;
  c->exitEdge = 0;
  int status = -9;
  int bounces = 0;
  if (tin->triangleCount < 1) {
    // Nothing to walk in: the point has no surface value.
    c->triangle = 0;
    c->pending = 0;
    c->outside = true;
    c->vertexHit = 0;
    if (c->postHook) c->postHook(c);
    return 0;
  }
  if (c->stale && c->pending < 1) c->pending = c->triangle;
  // Without a step hook nobody sees the steps: the walk may start in the
  // triangle that holds the point, when one holds it strictly inside.
  if (!c->stepHook) {
    const int from = c->pending > 0 ? c->pending : c->triangle;
    const int t = from > 0 ? containing_triangle(tin, from, c->point, at_node) : 0;
    if (t != 0 && (c->pending > 0 || t != c->triangle)) c->pending = t;
  }
  if (c->pending > 0) c->triangle = -99;
  // A straight track crosses each triangle at most once; the bound only
  // guards against damaged adjacency.
  long long steps = 2LL * tin->triangleCount + 16;

  while (status < 0) {
    const int previousVertex = c->vertexHit;
    c->prevTriangle = c->triangle;
    c->loaded = c->pending >= 1;
    if (c->loaded) {
      c->triangle = c->pending;
      c->pending = 0;
      load_triangle(c);
    }
    int newEntry = 0;
    int stepVertex = 0;
    int edge = 0;
    double cw1 = 0, cw2 = 0, cw3 = 0;  // crossing weights by position
    const double x = c->point[0], y = c->point[1];

    // Exact node test.
    int hit = 0;
    if (x == c->xy1[0] && y == c->xy1[1]) hit = 1;
    else if (x == c->xy3[0] && y == c->xy3[1]) hit = 3;
    else if (x == c->xy2[0] && y == c->xy2[1]) hit = 2;
    c->vertexHit = hit;
    if (hit != 0) {
      set_weights(c, hit == 1, hit == 2, hit == 3);
      set_entry(c, hit == 1, hit == 2, hit == 3);
      c->pending = 0;
      c->onEdge = 0;
      if (c->loaded) c->masked = masked_triangle(tin, c->triangle);
      c->outside = c->masked && !TIN_VertexOpen(c, hit);
      status = 0;
      newEntry = 0;
      stepVertex = hit;
    } else {
      const double dx3 = x - c->xy3[0], dy3 = y - c->xy3[1];
      const double dx2 = x - c->xy2[0], dy2 = y - c->xy2[1];
      double w1 = c->c23[0] * dy3 - c->c23[1] * dx3;
      double w2 = c->c31[0] * dy3 - c->c31[1] * dx3;
      double w3 = c->c12[0] * dy2 - c->c12[1] * dx2;
      const double t1 = c->t1, t2 = c->t2, t3 = c->t3;
      if (-t1 <= w1 && w1 < 0 && (w2 < -t2 || w2 > 1 + t2)) {
        w1 = 0;
        w3 = 1 - w2;
      }
      if (-t2 <= w2 && w2 < 0 && (w1 < -t1 || w1 > 1 + t1)) {
        w2 = 0;
        w3 = 1 - w1;
      }
      if (-t3 <= w3 && w3 < 0 && (w1 < -t1 || w2 < -t2)) {
        w3 = 0;
        w2 = 1 - w1;
      }
      set_weights(c, w1, w2, w3);
      const double e1 = c->e1, e2 = c->e2, e3 = c->e3;
      const int ee = c->entryEdge;
      auto s1_edge2 = [&]() {
        return (ee == 2 || previousVertex == 1 || previousVertex == 2) ? e1 : e1 - (w1 - e1) * e3 / (w3 - e3);
      };
      auto s1_edge1 = [&]() {
        return (ee == 1 || previousVertex == 1 || previousVertex == 3) ? e1 : e1 - (w1 - e1) * e2 / (w2 - e2);
      };
      if (w1 < 0 || w2 < 0 || w3 < 0) {
        if (w1 < 0) {
          double s3 = (ee == 3 || previousVertex == 2 || previousVertex == 3) ? e3 : e3 - (w3 - e3) * e1 / (w1 - e1);
          if (w2 >= 0 && s3 > 1) s3 = 1;
          if (s3 > 1) {
            const double s1 = std::max(0.0, s1_edge1());
            edge = 1;
            cw1 = s1;
            cw3 = 1 - s1;
            cw2 = 0;
          } else if (s3 >= 0) {
            edge = 3;
            cw1 = 0;
            cw3 = s3;
            cw2 = 1 - s3;
          } else {
            const double s1 = std::max(0.0, s1_edge2());
            edge = 2;
            cw1 = s1;
            cw3 = 0;
            cw2 = 1 - s1;
          }
        } else if (w2 < 0) {
          double s1 = s1_edge1();
          if (w3 >= 0 && s1 > 1) s1 = 1;
          s1 = std::max(0.0, s1);
          if (s1 > 1) {
            s1 = std::max(0.0, s1_edge2());
            edge = 2;
            cw1 = s1;
            cw3 = 0;
            cw2 = 1 - s1;
          } else {
            edge = 1;
            cw1 = s1;
            cw3 = 1 - s1;
            cw2 = 0;
          }
        } else {
          const double s1 = s1_edge2();
          edge = 2;
          cw1 = s1;
          cw3 = 0;
          cw2 = 1 - s1;
        }
        int kind = 1;
        const TinSide nb = TIN_NeighborKind(tin, c->triangle, edge, &kind);
        c->edgeKind = kind;
        c->pending = nb.triangle;
        if (nb.triangle == 0) {
          if (c->loaded) c->masked = masked_triangle(tin, c->triangle);
          c->exitEdge = edge;
          const int opp = TIN_NextSide(edge);  // the node opposite edge k is node k+1
          c->onEdge = weight(c, opp) < -tol(c, opp) ? 0 : edge;
          c->outside = true;
          set_entry(c, cw1, cw2, cw3);
          status = 0;
          newEntry = 0;
          c->vertexHit = 0;
        } else {
          status = -edge;
          newEntry = nb.side;
          // Edge k joins positions a = k and b = k-1; in the neighbour they are
          // positions k'-1 and k'.
          const int a = edge, b = TIN_PrevSide(edge);
          const double cw[4] = {0, cw1, cw2, cw3};
          const int na = TIN_PrevSide(nb.side), nbp = nb.side;
          double ne[4] = {0, 0, 0, 0};
          c->vertexHit = 0;
          if (!(cw[a] > tol(c, a))) {
            ne[nbp] = 1;
            c->vertexHit = nbp;
            stepVertex = b;
          } else if (!(cw[b] > tol(c, b))) {
            ne[na] = 1;
            c->vertexHit = na;
            stepVertex = a;
          } else {
            ne[na] = cw[a];
            ne[nbp] = cw[b];
          }
          set_entry(c, ne[1], ne[2], ne[3]);
        }
      } else {
        c->pending = 0;
        if (c->loaded) c->masked = masked_triangle(tin, c->triangle);
        c->outside = c->masked;
        c->exitEdge = 0;
        if (w1 > t1 && w3 > t3) {
          c->onEdge = w2 <= t2 ? 1 : 0;
          if (c->onEdge == 1) {
            c->w2 = 0;
            if (w3 >= 100 * t3) {
              c->w1 = 1 - w3;
              if (c->w1 < 100 * t1) snap_to(c, 3);
            } else {
              snap_to(c, 1);
            }
          }
        } else if (w1 > t1) {
          c->w3 = 0;
          if (w2 >= 100 * t2) {
            c->w1 = 1 - w2;
            if (c->w1 >= 100 * t1) c->onEdge = 2;
            else snap_to(c, 2);
          } else {
            snap_to(c, 1);
          }
        } else {
          c->w1 = 0;
          if (w3 <= t3 || w2 <= t2) {
            c->onEdge = 0;
            snap_to(c, w3 > t3 ? 3 : 2);
          } else if (w2 >= 100 * t2) {
            c->w3 = 1 - w2;
            if (c->w3 >= 100 * t3) c->onEdge = 3;
            else snap_to(c, 2);
          } else {
            snap_to(c, 3);
          }
        }
        set_entry(c, c->w1, c->w2, c->w3);
        status = 0;
        newEntry = c->onEdge;
        stepVertex = c->vertexHit;
      }
    }

    bool keepEntry = false;
    if (c->prevTriangle == c->pending && c->pending != 0) {
      ++bounces;
      if (bounces > 2) {
        if (c->loaded) c->masked = masked_triangle(tin, c->triangle);
        if (bounces > 3 || !c->masked) {
          status = TIN_ResolveEdgeHit(c, edge);
          if (status == 0) keepEntry = true;
        }
      }
    }
    if (--steps < 0 && status < 0) {
      status = TIN_ResolveEdgeHit(c, edge);
      keepEntry = true;
    }
    if (c->stepHook) {
      const int before = status;
      if (status == 0) {
        c->stepHook(c, &status, c->e1, c->e3, c->e2, previousVertex, c->vertexHit);
      } else {
        c->stepHook(c, &status, cw1, cw3, cw2, previousVertex, stepVertex);
      }
      if (before != 0 && status == 0) keepEntry = true;
    }
    if (!keepEntry) c->entryEdge = newEntry;
  }

  if (c->onEdge != 0 && c->outside) {
    const TinSide nb = TIN_NeighborKind(tin, c->triangle, c->onEdge, &c->edgeKind);
    if (nb.triangle != 0) c->outside = masked_triangle(tin, nb.triangle);
  }
  if (c->loaded) {
    c->loaded = false;
    records::get_z(tin, c->node1, &c->z1);
    records::get_z(tin, c->node2, &c->z2);
    records::get_z(tin, c->node3, &c->z3);
    c->noDataVertex = c->z1 == tin->noData || c->z2 == tin->noData || c->z3 == tin->noData;
    auto out = [&](const double* p) {
      return p[0] < c->cellBox[0] || p[0] > c->cellBox[2] || p[1] < c->cellBox[1] || p[1] > c->cellBox[3];
    };
    c->stale = out(c->xy1) || out(c->xy2) || out(c->xy3);
  }
  if (c->postHook) c->postHook(c);
  return status;
}

int TIN_ResolveEdgeHit(TinCursor* c, int k) {
  int ia = 1, ib = 3;
  if (k == 2) {
    ia = 1;
    ib = 2;
  } else if (k == 3) {
    ia = 2;
    ib = 3;
  }
  const double* A = node_xy(c, ia);
  const double* B = node_xy(c, ib);
  const Vec2 P{c->point[0], c->point[1]};
  const Vec2 a{A[0], A[1]}, b{B[0], B[1]};
  const Vec2 ap = Vec2Scale(Vec2Sub(P, a), 1.0), pb = Vec2Scale(Vec2Sub(b, P), 1.0);
  if (k >= 1 && k <= 3 && Vec2Dot(ap, pb) < 0.999999) {
    const Vec2 ab = Vec2Sub(b, a);
    const double d = std::sqrt(Vec2Dot(ab, ab));
    if (d > 0) {
      vm::mesdblC(Vec2Dot(ab, Vec2Sub(P, a)) / d, -1);
      vm::mesdblC(-Vec2Dot(ab, Vec2Sub(P, b)) / d, -1);
      vm::mesdblC(Vec2Cross(ab, Vec2Sub(P, a)) / d, -1);
      vm::mesdblC(d, -1);
      vm::mesrtnC("TIN_ResolveEdgeHit");
      vm::warnC("False Edge1-Hit: (u,v,w)=(%1%,%2%,%3%), d = %4%");
    }
  }
  auto snap = [&](int n) {
    snap_to(c, n);
    set_entry(c, c->w1, c->w2, c->w3);
  };
  if (c->w1 >= 1 - c->t1) snap(1);
  else if (c->w3 >= 1 - c->t3) snap(3);
  else if (c->w2 >= 1 - c->t2) snap(2);
  else {
    set_entry(c, c->w1, c->w2, c->w3);
    c->onEdge = (k >= 1 && k <= 3) ? k : 0;
    c->vertexHit = 0;
  }
  c->pending = 0;
  return 0;
}

bool TIN_VertexOpen(TinCursor* c, int k) {
  TIN_Object* tin = c->tin;
  if (!masked_triangle(tin, c->triangle)) return true;
  const int start = c->triangle;
  long long guard = static_cast<long long>(tin->triangleCount) + 2;
  TinSide s{start, k};
  bool open_end = false;
  while (guard-- > 0) {
    s = TIN_NeighborPrevSide(tin, s.triangle, s.side);
    if (s.triangle <= 0) {
      open_end = true;
      break;
    }
    if (s.triangle == start) return false;
    if (!masked_triangle(tin, s.triangle)) return true;
  }
  if (!open_end) return false;
  s = TinSide{start, TIN_NextSide(k)};
  guard = static_cast<long long>(tin->triangleCount) + 2;
  while (guard-- > 0) {
    s = TIN_NeighborNextSide(tin, s.triangle, s.side);
    if (s.triangle <= 0 || s.triangle == start) break;
    if (!masked_triangle(tin, s.triangle)) return true;
  }
  return false;
}

float TIN_CursorZ(TinCursor* c) {
  TIN_Object* tin = c->tin;
  if (c->outside || c->noDataVertex) {
    c->zValue = tin->noData;
  } else {
    c->zValue = static_cast<float>(c->w1 * c->z1 + c->w2 * c->z2 + c->w3 * c->z3);
  }
  return c->zValue;
}

TinCursor* TIN_LocateDefault(TIN_Object* tin, const double point[2]) {
  TIN_MoveCursor(tin->defaultCursor.get(), point);
  return tin->defaultCursor.get();
}

TinCursor* TIN_LocateCursor(TIN_Object* tin, const double point[2]) { return tin->locate(tin, point); }

TinCursor* TIN_MoveWorkCursor(TIN_Object* tin, const double start[2], const double point[2]) {
  TinCursor* c = tin->workCursor.get();
  c->startPoint[0] = start[0];
  c->startPoint[1] = start[1];
  TIN_MoveCursor(c, point);
  return c;
}

void TIN_SetCursorHooks(TIN_Object* tin, TinCursorHook pre, TinStepHook step, TinCursorHook post) {
  TinCursor* c = tin->workCursor.get();
  c->preHook = pre;
  c->stepHook = step;
  c->postHook = post;
}

TinCursorHooks TIN_TakeCursorHooks(TIN_Object* tin) {
  TinCursor* c = tin->workCursor.get();
  TinCursorHooks h{c->preHook, c->stepHook, c->postHook};
  c->preHook = nullptr;
  c->stepHook = nullptr;
  c->postHook = nullptr;
  return h;
}

int TIN_RefreshCursor(TinCursor* c) {
  if (c == nullptr) return -1;
  TIN_Object* tin = c->tin;
  TinCursor* l = tin->locate(tin, c->startPoint);
  if (l != c) {
    c->triangle = l->triangle;
    c->pending = l->pending;
    c->node1 = l->node1;
    c->node2 = l->node2;
    c->node3 = l->node3;
    for (int i = 0; i < 2; ++i) {
      c->xy1[i] = l->xy1[i];
      c->xy2[i] = l->xy2[i];
      c->xy3[i] = l->xy3[i];
      c->c12[i] = l->c12[i];
      c->c23[i] = l->c23[i];
      c->c31[i] = l->c31[i];
    }
    c->area2 = l->area2;
    c->w1 = l->w1;
    c->w2 = l->w2;
    c->w3 = l->w3;
    c->e1 = l->e1;
    c->e2 = l->e2;
    c->e3 = l->e3;
    c->z1 = l->z1;
    c->z2 = l->z2;
    c->z3 = l->z3;
    c->exitEdge = l->exitEdge;
    c->vertexHit = l->vertexHit;
    c->onEdge = l->onEdge;
    c->entryEdge = l->entryEdge;
    c->masked = l->masked;
    c->outside = l->outside;
    c->noDataVertex = l->noDataVertex;
  }
  c->loaded = false;
  c->stale = false;
  return 0;
}

}  // namespace vok
