#include "voklib/triangle_search.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "vmbase/msg.hpp"
#include "voklib/point_grid.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"

namespace vok {

namespace {

struct TriSearch {
  int corner = 0;  // 3(t-1)+c: node c of triangle t; then three per hull triangle
  int list = 0;    // triangle numbers grouped by node
  int start = 0;   // first record of node n's group; NN+1 one past the last
  int NT = 0, NN = 0;
  bool initialised = false;
  double tolerance = 0;
} ts;

void put(int workspace, int record, int value) {
  const std::int32_t v = value;
  PUTWRK(&v, record, workspace);
}

void triangle_xy(int t, std::int32_t nodes[3], double xy[3][2]) {
  GetTinRecord(nodes, t);
  for (int c = 0; c < 3; ++c) GetTinNodeXY(xy[c][0], xy[c][1], std::abs(nodes[c]));
}

}  // namespace

double TRISID(const double& x, const double& y, const double& x1, const double& y1, const double& x2, const double& y2,
              const double& tolerance) {
  const double t = tolerance;
  const double dy = y2 - y1;
  if (dy == 0) {
    const double dx = x2 - x1;
    if (dx > 0) return t + y1 - y;
    if (dx < 0) return y - y1 + t;
    return 0;
  }
  // The product is formed from the lower end of the edge, so the two
  // directions of an edge give exactly opposite values.
  const bool up = dy > 0;
  const double lx = up ? x1 : x2, ly = up ? y1 : y2, ux = up ? x2 : x1, uy = up ? y2 : y1;
  double v = (x - lx) * (uy - ly) - (ux - lx) * (y - ly);
  if (t != 0) {
    const double len = std::hypot(ux - lx, uy - ly);
    v = up ? v + t * len : v - t * len;
  }
  return up ? v : -v;
}

bool TRIINS(const double& x, const double& y, const int& triangle, const double& tolerance) {
  std::int32_t n[3];
  double p[3][2];
  triangle_xy(triangle, n, p);
  const double t = tolerance;
  const double xmax = std::fmax(p[0][0], std::fmax(p[1][0], p[2][0]));
  const double xmin = std::fmin(p[0][0], std::fmin(p[1][0], p[2][0]));
  const double ymax = std::fmax(p[0][1], std::fmax(p[1][1], p[2][1]));
  const double ymin = std::fmin(p[0][1], std::fmin(p[1][1], p[2][1]));
  if (x - xmax > t || xmin - x > t || y - ymax > t || ymin - y > t) return false;
  for (int k = 0; k < 3; ++k) {
    const int j = (k + 1) % 3;
    if (TRISID(x, y, p[k][0], p[k][1], p[j][0], p[j][1], 0.0) < 0) return false;
  }
  return true;
}

void TRIPIN(const double& x, const double& y, const int& node, const int& triangle, int& result) {
  std::int32_t n[3], e[3];
  double p[3][2];
  triangle_xy(triangle, n, p);
  GetTinRecord2(e, triangle);
  int i = 0;
  while (i < 3 && std::abs(n[i]) != node) ++i;
  if (i == 3) {
    result = -1;
    return;
  }
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  // Edge m joins position m and the one before it; the hull edges get the
  // search tolerance.
  auto side = [&](int a, int b) {
    const double t = e[b] == 0 ? ts.tolerance : 0.0;
    return TRISID(x, y, p[a][0], p[a][1], p[b][0], p[b][1], t);
  };
  const double v1 = side(k, i), v2 = side(i, j), v3 = side(j, k);
  result = v1 < 0 || v2 < 0 ? -1 : v3 < 0 ? 0 : 1;
}

void LSTTRI(const int& node, const int& triangle, const int& capacity, std::vector<int>& list, int& count) {
  list.clear();
  if (capacity > 0) list.reserve(static_cast<std::size_t>(capacity));
  // A fan holds each triangle once; more means damaged adjacency.
  const std::size_t bound = static_cast<std::size_t>(TinItemInt(4)) + 1;
  auto position = [&](int t) {
    std::int32_t n[3];
    GetTinRecord(n, t);
    for (int c = 1; c <= 3; ++c) {
      if (std::abs(n[c - 1]) == node) return c;
    }
    return 0;
  };
  auto across = [&](int t, int edge) {
    std::int32_t e[3];
    GetTinRecord2(e, t);
    return TIN_DecodeCode(e[edge - 1]).triangle;
  };
  list.push_back(triangle);
  const int i = position(triangle);
  if (i != 0) {
    // Through edge i+1, then back through edge i from the first triangle.
    int u = across(triangle, TIN_NextSide(i));
    bool closed = false;
    while (u != 0) {
      if (u == triangle) {
        closed = true;
        break;
      }
      if (list.size() >= bound) vm::fatalC("[1] Triangle list space exhausted (LSTTRI).");
      list.push_back(u);
      const int pu = position(u);
      if (pu == 0) break;
      u = across(u, TIN_NextSide(pu));
    }
    if (!closed) {
      u = across(triangle, i);
      while (u != 0 && u != triangle) {
        if (list.size() >= bound) vm::fatalC("[2] Triangle list  space exhausted (LSTTRI).");
        list.push_back(u);
        const int pu = position(u);
        if (pu == 0) break;
        u = across(u, pu);
      }
    }
  }
  count = static_cast<int>(list.size());
}

void TRINXT(const double& x, const double& y, const int& triangle, const int& node, int& result, int& next) {
  std::vector<int> fan;
  int count = 0;
  LSTTRI(node, triangle, 1000, fan, count);
  for (int t : fan) {
    int r = 0;
    TRIPIN(x, y, node, t, r);
    if (r != -1) {
      result = r;
      next = t;
      return;
    }
  }
  result = -1;
  next = 0;
}

void TRIINI() {
  int scratch = 0;
  ACTWRK(1, ts.list);
  ACTWRK(1, ts.corner);
  ACTWRK(1, ts.start);
  ACTWRK(1, scratch);
  ts.NN = TinItemInt(3);
  ts.NT = TinItemInt(4);
  ts.tolerance = TinItemReal(7);
  int h = TinItemInt(15);
  if (h == 0) h = TinItemInt(5);
  ts.initialised = true;
  for (int t = 1; t <= ts.NT; ++t) {
    std::int32_t n[3];
    GetTinRecord(n, t);
    for (int c = 0; c < 3; ++c) put(ts.corner, 3 * (t - 1) + c + 1, std::abs(n[c]));
  }
  for (int i = 1; i <= h; ++i) put(scratch, i, GetTinHullRecord(i));
  if (h > 0) put(scratch, h + 1, GETWRK(1, scratch));
  for (int i = 1; i <= h; ++i) {
    const int base = 3 * (ts.NT + i - 1);
    put(ts.corner, base + 1, 0);
    put(ts.corner, base + 2, GETWRK(i, scratch));
    put(ts.corner, base + 3, GETWRK(i + 1, scratch));
  }
  RELWRK(scratch);
  const int triangles = ts.NT + h;
  std::vector<std::int32_t> start(static_cast<std::size_t>(ts.NN) + 2, 0);
  for (int r = 1; r <= 3 * triangles; ++r) {
    const int n = GETWRK(r, ts.corner);
    if (n >= 1 && n <= ts.NN) ++start[static_cast<std::size_t>(n)];
  }
  int s = 1;
  for (int n = 1; n <= ts.NN; ++n) {
    s += start[static_cast<std::size_t>(n)];
    start[static_cast<std::size_t>(n)] = s;
  }
  start[static_cast<std::size_t>(ts.NN) + 1] = s;
  for (int r = 1; r <= triangles; ++r) {
    for (int c = 1; c <= 3; ++c) {
      const int n = GETWRK(3 * (r - 1) + c, ts.corner);
      if (n < 1 || n > ts.NN) continue;
      const int at = --start[static_cast<std::size_t>(n)];
      put(ts.list, at, r);
    }
  }
  for (int n = 1; n <= ts.NN + 1; ++n) put(ts.start, n, start[static_cast<std::size_t>(n)]);
}

void TRIEND() {
  if (!ts.initialised) return;
  RELWRK(ts.list);
  RELWRK(ts.corner);
  RELWRK(ts.start);
  ts.list = ts.corner = ts.start = 0;
  ts.initialised = false;
}

void TRIFND(const double& x, const double& y, int& triangle, int& node, int& flag) {
  if (!ts.initialised) vm::fatalC("Structure not initialized (TRIFND).");
  int q = 0;
  NEARPT(x, y, q);
  flag = 0;
  node = q;
  triangle = 0;
  if (q == 0 || q > ts.NN) {
    node = 0;
    return;
  }
  auto node_after = [](int t, int n, int steps) {
    std::int32_t v[3];
    GetTinRecord(v, t);
    int i = 0;
    while (i < 3 && std::abs(v[i]) != n) ++i;
    return i == 3 ? 0 : static_cast<int>(std::abs(v[(i + steps) % 3]));
  };
  // Each walk moves to a node nearer the point's side; the bound only
  // guards damaged records.
  const long long guard = 2LL * ts.NT + 8;
  const int first = GETWRK(q, ts.start), end = GETWRK(q + 1, ts.start);
  for (int rec = first; rec < end; ++rec) {
    const int r = GETWRK(rec, ts.list);
    if (r > ts.NT) continue;
    int res = 0;
    TRIPIN(x, y, q, r, res);
    if (res == 1) {
      triangle = r;
      return;
    }
    if (res == -1) continue;
    const int a0 = node_after(r, q, 1);
    int b = node_after(r, a0, 1);
    int t = r;
    for (long long g = 0; g < guard; ++g) {
      int result = 0, next = 0;
      TRINXT(x, y, t, b, result, next);
      if (result == 1) {
        triangle = next;
        return;
      }
      if (result == -1) break;
      t = next;
      b = node_after(t, b, 2);
    }
    int a = a0;
    t = r;
    for (long long g = 0; g < guard; ++g) {
      int result = 0, next = 0;
      TRINXT(x, y, t, a, result, next);
      if (result == 1) {
        triangle = next;
        return;
      }
      if (result == -1) break;
      t = next;
      a = node_after(t, a, 1);
    }
    triangle = 0;
    return;
  }
  triangle = 0;
}

}  // namespace vok
