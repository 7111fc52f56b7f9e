// Sections: the points where a polyline laid over a TIN meets its sides and
// nodes, each with the surface z there.
#include <cmath>
#include <cstdio>

#include "voklib/tin.hpp"

namespace vok {
namespace {

const double* pos_xy(const TinCursor* c, int k) { return k == 1 ? c->xy1 : k == 2 ? c->xy2 : c->xy3; }
int pos_node(const TinCursor* c, int k) { return k == 1 ? c->node1 : k == 2 ? c->node2 : c->node3; }
float pos_z(const TinCursor* c, int k) { return k == 1 ? c->z1 : k == 2 ? c->z2 : c->z3; }
int prev_pos(int k) { return k == 1 ? 3 : k - 1; }

void read_z(TinCursor* c) {
  TIN_GetNodeZ(c->tin, c->node1, &c->z1);
  TIN_GetNodeZ(c->tin, c->node2, &c->z2);
  TIN_GetNodeZ(c->tin, c->node3, &c->z3);
  const float nd = c->tin->noData;
  c->noDataVertex = c->z1 == nd || c->z2 == nd || c->z3 == nd;
}

// Side k of the cursor's triangle as the record's carrier, with the weights
// w[pos] of the crossing by node position.
void side_carrier(TIN_SectionPoint* r, const TinCursor* c, int k, const double w[4]) {
  const int p1 = k, p2 = prev_pos(k);
  const double* a = pos_xy(c, p1);
  const double* b = pos_xy(c, p2);
  r->x1 = a[0];
  r->y1 = a[1];
  r->z1 = pos_z(c, p1);
  r->x2 = b[0];
  r->y2 = b[1];
  r->z2 = pos_z(c, p2);
  r->w1 = w[p1];
  r->w2 = w[p2];
}

void point_carrier(TIN_SectionPoint* r, const double* p, float z) {
  r->x1 = p[0];
  r->y1 = p[1];
  r->z1 = z;
  r->w1 = 1;
  r->w2 = 0;
}

int side_kind(TIN_Object* tin, int t, int k) {
  int kind = 1;
  TIN_NeighborKind(tin, t, k, &kind);
  return kind;
}

void install_hooks(TIN_Object* tin) { TIN_SetCursorHooks(tin, nullptr, TIN_SectionStep, nullptr); }

void relocate(TinCursor* c, const double p[2]) {
  c->startPoint[0] = p[0];
  c->startPoint[1] = p[1];
  c->point[0] = p[0];
  c->point[1] = p[1];
  TIN_RefreshCursor(c);
}

void node_passage(TinCursor* c, int j, int i) {
  TIN_Object* tin = c->tin;
  TIN_Section* s = tin->sectionList.get();
  const int node = pos_node(c, j);
  if (!s->records.empty() && s->records.back().kind == 2 && s->records.back().detail == node) return;
  TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
  point_carrier(r, pos_xy(c, j), pos_z(c, j));
  r->kind = 2;
  r->inside = c->outside ? 0 : 1;
  r->triangle = c->triangle;
  r->detail = node;
  if (TIN_Unmasked(tin, c->triangle)) {
    r->surface = 1;
  } else {
    r->surface = 0;
    if (i != 0 && i != j) {
      const int side = (j == (i % 3) + 1) ? j : i;  // the side joining positions i and j
      const TinSide across = TIN_Neighbor(tin, c->triangle, side);
      r->surface = across.triangle > 0 && TIN_Unmasked(tin, across.triangle) ? 1 : 0;
    }
  }
}

}  // namespace

int TIN_BeginSection(TIN_Object* tin) {
  tin->sectionList = std::make_unique<TIN_Section>();
  return 0;
}

TIN_SectionPoint* TIN_NewSectionPoint(TIN_Object* tin) {
  TIN_Section* s = tin->sectionList.get();
  if (s == nullptr) return nullptr;
  s->records.emplace_back();
  s->count = s->count < 0 ? s->count - 1 : s->count + 1;
  return &s->records.back();
}

void TIN_SectionStep(TinCursor* c, int* status, double a1, double a3, double a2, int previousVertex, int vertex) {
  TIN_Object* tin = c->tin;
  if (!tin->sectionList) return;
  const double w[4] = {0, a1, a2, a3};  // by node position
  const int code = *status, j = vertex, i = previousVertex;
  if (code == 0) {
    if (c->loaded) read_z(c);
    const bool masked = !TIN_Unmasked(tin, c->triangle);
    if (!c->outside || masked) {
      if (j == 0) {
        TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
        r->surface = r->inside = c->outside ? 0 : 1;
        r->triangle = c->triangle;
        if (c->onEdge != 0) {
          r->kind = side_kind(tin, c->triangle, c->onEdge);
          r->detail = c->onEdge;
          side_carrier(r, c, c->onEdge, w);
        } else {
          r->kind = 0;
          point_carrier(r, c->point, tin->cursorZ(c));
          r->detail = c->exitEdge;
        }
      } else {
        node_passage(c, j, i);
      }
    } else {
      const int side = (a1 >= c->t1 && a3 >= c->t3) ? 1 : (a1 >= c->t1 ? 2 : 3);
      TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
      r->surface = 1;
      r->inside = 1;
      r->kind = side_kind(tin, c->triangle, side);
      r->triangle = c->triangle;
      r->detail = side;
      side_carrier(r, c, side, w);
      TIN_SectionPoint* e = TIN_NewSectionPoint(tin);
      point_carrier(e, c->point, tin->cursorZ(c));
    }
  } else {
    const int k = -code;
    if (j == 0) {
      c->masked = !TIN_Unmasked(tin, c->triangle);
      const bool active = !c->masked;
      if (active || (c->pending > 0 && TIN_Unmasked(tin, c->pending))) {
        if (c->loaded) read_z(c);
        TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
        r->surface = active ? 1 : 0;
        r->inside = 1;
        r->kind = c->edgeKind;
        r->triangle = c->triangle;
        r->detail = k;
        side_carrier(r, c, k, w);
      }
    } else {
      if (c->loaded) read_z(c);
      node_passage(c, j, i);
    }
  }
}

int TIN_SectionCrossOutside(TIN_Object* tin, const double q[2], const double p[2]) {
  TinCursor* c = tin->workCursor.get();
  relocate(c, q);
  int t = c->triangle, k = c->exitEdge;
  if (k == 0) return 0;
  double h1[2], h2[2];
  auto ends = [&](int tri, int side) {
    std::int32_t n[3];
    TIN_GetTriangle(tin, tri, n);
    TIN_GetNodeXY(tin, n[prev_pos(side) - 1], h1);
    TIN_GetNodeXY(tin, n[side - 1], h2);
  };
  auto beyond = [&]() { return (h2[0] - h1[0]) * (p[1] - h1[1]) - (h2[1] - h1[1]) * (p[0] - h1[0]) >= 0; };
  ends(t, k);
  if (beyond()) return 0;
  const double d[2] = {p[0] - q[0], p[1] - q[1]};
  auto fa = [&]() { return (h1[0] - q[0]) * d[1] - (h1[1] - q[1]) * d[0]; };
  auto fb = [&]() { return d[0] * (h2[1] - q[1]) - d[1] * (h2[0] - q[0]); };
  double a = fa(), b = fb();
  bool walked = false;
  long long guard = static_cast<long long>(tin->triangleCount) + 4;
  if (a >= 0 && b < 0) {
    while (b < 0 && guard-- > 0) {
      const TinSide s = TIN_FanEndNext(tin, t, k);
      t = s.triangle;
      k = s.side;
      ends(t, k);
      if (beyond()) return 0;
      b = fb();
      walked = true;
    }
    a = fa();
  } else if (a < 0) {
    while (a < 0 && guard-- > 0) {
      const TinSide s = TIN_FanEndPrev(tin, t, k);
      t = s.triangle;
      k = s.side;
      ends(t, k);
      if (beyond()) return 0;
      a = fa();
      walked = true;
    }
    b = fb();
  }
  if (!(a + b > 0)) return 0;
  const double wa = a / (a + b), wb = b / (a + b);
  const double x[2] = {wa * h2[0] + wb * h1[0], wa * h2[1] + wb * h1[1]};
  if (walked) {
    relocate(c, x);
    c->point[0] = q[0];
    c->point[1] = q[1];
    c->exitEdge = k;
    c->outside = true;
  }
  if (c->triangle != t) {
    // The located triangle may be a neighbour sharing the node; keep the hull one.
    c->pending = t;
    c->stale = true;
  }
  const int p1 = prev_pos(k), p2 = k;  // positions of H1 and H2
  if (wa == 0 || wb == 0) {
    const int at = wa == 0 ? p1 : p2;
    std::int32_t n[3];
    TIN_GetTriangle(tin, t, n);
    const int node = n[at - 1];
    if (TIN_VertexOpen(c, at)) {
      TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
      const double* hx = wa == 0 ? h1 : h2;
      float z;
      TIN_GetNodeZ(tin, node, &z);
      point_carrier(r, hx, z);
      r->inside = 1;
      r->kind = 2;
      r->triangle = t;
      r->detail = node;
    }
    c->e1 = at == 1;
    c->e2 = at == 2;
    c->e3 = at == 3;
  } else {
    if (TIN_Unmasked(tin, t)) {
      std::int32_t n[3];
      TIN_GetTriangle(tin, t, n);
      TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
      r->inside = 1;
      r->kind = side_kind(tin, t, k);
      r->triangle = t;
      r->detail = k;
      r->x1 = h1[0];
      r->y1 = h1[1];
      TIN_GetNodeZ(tin, n[p1 - 1], &r->z1);
      r->x2 = h2[0];
      r->y2 = h2[1];
      TIN_GetNodeZ(tin, n[p2 - 1], &r->z2);
      r->w1 = wb;
      r->w2 = wa;
    }
    double e[4] = {0, 0, 0, 0};
    e[p1] = wb;
    e[p2] = wa;
    c->e1 = e[1];
    c->e2 = e[2];
    c->e3 = e[3];
  }
  c->entryEdge = k;
  c->vertexHit = 0;
  return 1;
}

int TIN_AddSectionPoint(TIN_Object* tin, const double point[2]) {
  TIN_Section* s = tin->sectionList.get();
  if (s == nullptr) return 0;
  TinCursor* c = tin->workCursor.get();
  if (s->count == 0) {
    relocate(c, point);
    TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
    point_carrier(r, point, tin->cursorZ(c));
    r->surface = -1;
    r->inside = c->outside ? 0 : 1;
    if (c->onEdge != 0) {
      r->kind = side_kind(tin, c->triangle, c->onEdge);
      r->triangle = c->triangle;
      r->detail = c->onEdge;
    } else if (c->vertexHit != 0) {
      r->kind = 2;
      r->triangle = c->triangle;
      r->detail = pos_node(c, c->vertexHit);
    }
    if (c->exitEdge != 0) {
      s->count = -1;
      r->triangle = c->triangle;
      r->detail = c->exitEdge;
    } else {
      install_hooks(tin);
    }
  } else if (s->count > 0) {
    TIN_MoveCursor(c, point);
    c->point[0] = point[0];
    c->point[1] = point[1];
    if (c->exitEdge != 0) s->count = -s->count;
  } else {
    const double q[2] = {c->point[0], c->point[1]};
    relocate(c, point);
    if (c->exitEdge == 0 && c->triangle > 0) {
      const TinCursorHooks saved = TIN_TakeCursorHooks(tin);
      (void)saved;
      TIN_MoveCursor(c, q);
      const int k = c->exitEdge;
      c->point[0] = q[0];
      c->point[1] = q[1];
      s->count = -s->count;
      if (TIN_Unmasked(tin, c->triangle)) {
        if (k == 0) {
          std::printf("\nWhat is this?\n");
        } else {
          if (c->loaded) read_z(c);
          TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
          r->inside = 1;
          r->kind = side_kind(tin, c->triangle, k);
          r->triangle = c->triangle;
          r->detail = k;
          const double w[4] = {0, c->e1, c->e2, c->e3};
          side_carrier(r, c, k, w);
        }
      }
      install_hooks(tin);
      c->entryEdge = k;
      TIN_MoveCursor(c, point);
      c->point[0] = point[0];
      c->point[1] = point[1];
    } else {
      if (TIN_SectionCrossOutside(tin, q, point) == 0) {
        TIN_SectionPoint* r = TIN_NewSectionPoint(tin);
        point_carrier(r, point, tin->cursorZ(c));
        r->triangle = c->triangle;
        r->detail = c->exitEdge;
      } else {
        install_hooks(tin);
        TIN_MoveCursor(c, point);
      }
      c->point[0] = point[0];
      c->point[1] = point[1];
    }
  }
  return s->count;
}

namespace {
void give(const TIN_SectionPoint& r, int* surface, int* inside, int* kind, TinPoint* point) {
  if (surface) *surface = r.surface;
  if (inside) *inside = r.inside;
  if (kind) *kind = r.kind;
  if (point) {
    point->x = r.w1 * r.x1 + r.w2 * r.x2;
    point->y = r.w1 * r.y1 + r.w2 * r.y2;
    point->z = r.w2 == 0 ? r.z1 : static_cast<float>(r.w1 * r.z1 + r.w2 * r.z2);
  }
}
}  // namespace

int TIN_NextSectionPoint(TIN_Object* tin, int* surface, int* inside, int* kind, TinPoint* point) {
  TIN_Section* s = tin->sectionList.get();
  if (s == nullptr || s->records.empty()) return -1;
  if (s->count < 0) s->count = -s->count;
  give(s->records.front(), surface, inside, kind, point);
  s->records.pop_front();
  --s->count;
  if (s->readPosition > 0) --s->readPosition;
  return static_cast<int>(s->records.size());
}

int TIN_PeekSectionPoint(TIN_Object* tin, int* surface, int* inside, int* kind, TinPoint* point) {
  TIN_Section* s = tin->sectionList.get();
  if (s == nullptr || s->records.empty()) return -1;
  if (s->readPosition >= s->records.size()) {
    s->readPosition = 0;
    return 0;
  }
  give(s->records[s->readPosition++], surface, inside, kind, point);
  return 1;
}

int TIN_EndSection(TIN_Object* tin) {
  if (!tin->sectionList) return -1;
  tin->sectionList.reset();
  return 0;
}

float TIN_PointZ(TIN_Object* tin, const double point[2]) {
  TinCursor* c = TIN_LocateCursor(tin, point);
  const float nd = tin->noData;
  float z = tin->cursorZ(c);
  if (c->outside) z = nd;
  if (z != nd) return z;
  const double eps = 1e-10;
  const bool v1 = c->z1 != nd, v2 = c->z2 != nd, v3 = c->z3 != nd;
  {
    if (v1 && v2) {
      if (!v3 && c->w3 <= eps) z = static_cast<float>(c->z1 * c->w1 + c->z2 * c->w2);
    } else if (v1 && !v2 && c->w2 <= eps) {
      if (v3) z = static_cast<float>(c->z1 * c->w1 + c->z3 * c->w3);
      else if (c->w3 <= eps) z = c->z1;
    } else if (!v1 && c->w1 <= eps) {
      if (v2) {
        if (v3) z = static_cast<float>(c->z3 * c->w3 + c->z2 * c->w2);
        else if (c->w3 <= eps) z = c->z2;
      } else if (c->w2 <= eps) {
        z = c->z3;
      }
    }
    if (z != nd) return z;
  }
  const double step = 5e-8 * std::min(tin->box[2] - tin->box[0], tin->box[3] - tin->box[1]);
  const double* xy[3] = {c->xy1, c->xy2, c->xy3};
  const double here[2] = {point[0], point[1]};
  double corners[3][2];
  for (int k = 0; k < 3; ++k) {
    corners[k][0] = xy[k][0];
    corners[k][1] = xy[k][1];
  }
  for (int k = 0; k < 3; ++k) {
    const double* a = corners[k];
    const double* b = corners[(k + 1) % 3];
    const Vec2 n = Vec2Scale(Vec2{a[1] - b[1], b[0] - a[0]}, 1.0);
    const double nudged[2] = {here[0] + n.x * step, here[1] + n.y * step};
    TIN_BeginSection(tin);
    TIN_AddSectionPoint(tin, here);
    TIN_AddSectionPoint(tin, nudged);
    float found = nd;
    if (tin->sectionList->records.size() >= 3) {
      TinPoint p;
      TIN_NextSectionPoint(tin, nullptr, nullptr, nullptr, &p);
      TIN_NextSectionPoint(tin, nullptr, nullptr, nullptr, &p);
      found = p.z;
    }
    TIN_EndSection(tin);
    if (found != nd) return found;
  }
  return nd;
}

}  // namespace vok
