// Trapezoid decomposition by a sweep from left to right. The edges are
// sorted by their left end; at each event the active edges (those spanning
// the sweep position) are ordered by height, neighbours that cross before
// the next event are split at their crossing, and the areas between pairs of
// active edges are emitted by the even-odd rule. A trapezoid between the
// same two edges stays open across events and is emitted only when the
// pairing changes or one of its edges ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <queue>
#include <vector>

#include "polydice/polydice.hpp"

namespace vp {

namespace {

using i64 = long long;
using i128 = __int128;

struct Edge {
  i64 lx = 0, ly = 0, rx = 0, ry = 0;
  i64 cur = 0, nxt = 0;
  i64 open_x = 0;
  int flags = 0;  // 2 runs right to left in its ring, 4 shortened at a crossing
  int partner = -1;
};

// a * b / c: exact and truncated for small operands, otherwise rounded half
// away from zero.
i64 rdiv(i64 a, i64 b, i64 c) {
  const bool neg = ((a < 0) != (b < 0)) != (c < 0);
  const unsigned __int128 A = static_cast<unsigned __int128>(a < 0 ? -static_cast<i128>(a) : a);
  const unsigned __int128 B = static_cast<unsigned __int128>(b < 0 ? -static_cast<i128>(b) : b);
  const unsigned __int128 C = static_cast<unsigned __int128>(c < 0 ? -static_cast<i128>(c) : c);
  unsigned __int128 q = 0;
  if (A < (1u << 15) && B < (1u << 15) && C < (1u << 16)) q = A * B / C;
  else q = (2 * A * B + C) / (2 * C);
  const i64 v = static_cast<i64>(q);
  return neg ? -v : v;
}

i64 height(const Edge& e, i64 x) {
  if (e.ly == e.ry || x == e.lx) return e.ly;
  if (x == e.rx) return e.ry;
  return e.ly + rdiv(x - e.lx, e.ry - e.ly, e.rx - e.lx);
}

double height_d(const Edge& e, double x) {
  if (e.ly == e.ry) return static_cast<double>(e.ly);
  return static_cast<double>(e.ly) +
         (x - static_cast<double>(e.lx)) * static_cast<double>(e.ry - e.ly) / static_cast<double>(e.rx - e.lx);
}

i64 round_away(double v) { return static_cast<i64>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The tables, kept between calls; they only grow.
std::vector<Edge> g_edges;
std::vector<int> g_active;

class Sweep {
 public:
  Sweep(std::vector<Edge>& edges, std::size_t capacity, TrapezoidSink sink, void* data)
      : e_(edges), cap_(capacity), sink_(sink), data_(data) {}

  int run(std::size_t count) {
    std::vector<int> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return E(a).lx < E(b).lx; });
    std::size_t w = 0;
    std::vector<int>& active = g_active;
    active.clear();
    auto next_waiting = [&](i64& lx) {
      bool any = false;
      if (w < order.size()) {
        lx = E(order[w]).lx;
        any = true;
      }
      if (!split_.empty() && (!any || split_.top().first < lx)) {
        lx = split_.top().first;
        any = true;
      }
      return any;
    };
    i64 x = 0;
    if (!next_waiting(x)) return 0;
    std::vector<int> fresh;
    for (;;) {
      // 4. Advance to x.
      for (int a : active) E(a).cur = height(E(a), x);
      fresh.clear();
      for (;;) {
        int id = -1;
        if (w < order.size() && E(order[w]).lx <= x && (split_.empty() || E(order[w]).lx <= split_.top().first)) {
          id = order[w++];
        } else if (!split_.empty() && split_.top().first <= x) {
          id = split_.top().second;
          split_.pop();
        } else {
          break;
        }
        E(id).cur = E(id).nxt = height(E(id), x);
        fresh.push_back(id);
      }
      if (active.size() + fresh.size() + 1 > cap_) return 3;
      sort_active(active, fresh);
      // 5. The next event.
      i64 nx = 0;
      if (active.empty()) {
        if (!next_waiting(nx)) return 0;
        x = nx;
        continue;
      }
      nx = E(active[0]).rx;
      for (int a : active) nx = std::min(nx, E(a).rx);
      if (i64 lx = 0; next_waiting(lx)) nx = std::min(nx, lx);
      for (std::size_t round = 0, limit = 4 * active.size() + 16; round < limit; ++round) {
        for (int a : active) E(a).nxt = height(E(a), nx);
        bool again = false;
        for (std::size_t i = 0; i + 1 < active.size() && !again; ++i) {
          Edge& lo = E(active[i]);
          Edge& up = E(active[i + 1]);
          const bool crossed = up.nxt < lo.nxt || (up.nxt == lo.nxt && lo.rx > nx && up.rx > nx);
          if (!crossed) continue;
          i64 ix = 0, iy = 0;
          if (!intersect(lo, up, x, nx, ix, iy)) continue;
          bool split = false;
          for (int id : {active[i], active[i + 1]}) {
            if (ix >= E(id).rx) continue;
            if (e_.size() + 2 >= cap_) return 3;
            Edge n = E(id);
            n.lx = ix;
            n.ly = iy;
            n.flags |= 4;
            n.partner = -1;
            E(id).rx = ix;
            E(id).ry = iy;
            E(id).flags |= 4;
            e_.push_back(n);
            split_.push({ix, static_cast<int>(e_.size() - 1)});
            split = true;
          }
          if (ix < nx || split) {
            nx = ix;
            again = split;
          }
        }
        if (!again) break;
      }
      for (int a : active) E(a).nxt = height(E(a), nx);
      // 7. Emit by the even-odd rule.
      for (std::size_t i = 0; i + 1 < active.size(); i += 2) {
        const int l = active[i], u = active[i + 1];
        Edge& L = E(l);
        Edge& U = E(u);
        const bool ends = L.rx <= nx || U.rx <= nx;
        if (L.partner == u && U.partner == l) {
          if (ends) {
            emit(L, U, L.open_x, nx);
            L.partner = U.partner = -1;
          }
          continue;
        }
        close_open(l, x);
        close_open(u, x);
        if (L.rx <= nx && U.rx <= nx) {
          emit(L, U, x, nx);
        } else {
          L.partner = u;
          U.partner = l;
          L.open_x = U.open_x = x;
        }
      }
      // 8. Drop the edges that end.
      active.erase(std::remove_if(active.begin(), active.end(), [&](int a) { return E(a).rx <= nx; }), active.end());
      x = nx;
      i64 lx = 0;
      if (active.empty() && !next_waiting(lx)) return 0;
    }
  }

 private:
  Edge& E(int i) { return e_[static_cast<std::size_t>(i)]; }

  // Lower first: by height, then by slope, then by table order.
  bool below(int a, int b) {
    const Edge& A = E(a);
    const Edge& B = E(b);
    if (A.cur != B.cur) return A.cur < B.cur;
    const i128 sa = static_cast<i128>(A.ry - A.ly) * (B.rx - B.lx), sb = static_cast<i128>(B.ry - B.ly) * (A.rx - A.lx);
    if (sa != sb) return sa < sb;
    return a < b;
  }

  void sort_active(std::vector<int>& active, std::vector<int>& fresh) {
    // The list stays nearly ordered between events: insertion sort, then
    // merge the new edges in.
    for (std::size_t i = 1; i < active.size(); ++i) {
      const int v = active[i];
      std::size_t j = i;
      while (j > 0 && below(v, active[j - 1])) {
        active[j] = active[j - 1];
        --j;
      }
      active[j] = v;
    }
    if (fresh.empty()) return;
    std::sort(fresh.begin(), fresh.end(), [&](int a, int b) { return below(a, b); });
    const std::size_t mid = active.size();
    active.insert(active.end(), fresh.begin(), fresh.end());
    std::inplace_merge(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(mid), active.end(),
                       [&](int a, int b) { return below(a, b); });
  }

  // Where LO and UP, in order at X but not at NX, cross: kept within
  // (X, NX] so that the slab before it holds no crossing.
  bool intersect(const Edge& a, const Edge& b, i64 x, i64 nx, i64& ix, i64& iy) {
    if ((a.lx == b.lx && a.ly == b.ly) || (a.rx == b.rx && a.ry == b.ry)) return false;
    const bool ha = a.ly == a.ry, hb = b.ly == b.ry;
    if (ha && hb) return false;
    if (ha || hb) {
      const Edge& h = ha ? a : b;
      const Edge& o = ha ? b : a;
      iy = h.ly;
      ix = o.lx + rdiv(iy - o.ly, o.rx - o.lx, o.ry - o.ly);
    } else {
      const double x1 = static_cast<double>(a.lx), y1 = static_cast<double>(a.ly), x2 = static_cast<double>(a.rx),
                   y2 = static_cast<double>(a.ry);
      const double x3 = static_cast<double>(b.lx), y3 = static_cast<double>(b.ly), x4 = static_cast<double>(b.rx),
                   y4 = static_cast<double>(b.ry);
      const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
      if (d == 0) return false;
      const double c1 = x1 * y2 - y1 * x2, c2 = x3 * y4 - y3 * x4;
      const double px = (c1 * (x3 - x4) - (x1 - x2) * c2) / d;
      if (!std::isfinite(px)) return false;
      ix = round_away(px);
    }
    ix = std::clamp(ix, std::min(x + 1, nx), nx);
    iy = round_away((height_d(a, static_cast<double>(ix)) + height_d(b, static_cast<double>(ix))) / 2);
    return true;
  }

  void close_open(int id, i64 x) {
    Edge& e = E(id);
    if (e.partner < 0) return;
    Edge& p = E(e.partner);
    emit(e, p, e.open_x, x);
    p.partner = -1;
    e.partner = -1;
  }

  void emit(const Edge& a, const Edge& b, i64 xa, i64 xb) {
    if (xa >= xb) return;
    auto clamp32 = [](i64 v) { return static_cast<std::int32_t>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); };
    std::int32_t xs[4], ys[4];
    if (a.ly == a.ry && b.ly == b.ry) {
      const i64 lo = std::min(a.ly, b.ly), hi = std::max(a.ly, b.ly);
      xs[0] = clamp32(xa), ys[0] = clamp32(lo);
      xs[1] = clamp32(xb), ys[1] = clamp32(lo);
      xs[2] = clamp32(xb), ys[2] = clamp32(hi);
      xs[3] = clamp32(xa), ys[3] = clamp32(hi);
    } else {
      const i64 a0 = height(a, xa), b0 = height(b, xa), a1 = height(a, xb), b1 = height(b, xb);
      xs[0] = xs[1] = clamp32(xa);
      xs[2] = xs[3] = clamp32(xb);
      ys[0] = clamp32(std::min(a0, b0));
      ys[1] = clamp32(std::max(a0, b0));
      ys[2] = clamp32(std::max(a1, b1));
      ys[3] = clamp32(std::min(a1, b1));
    }
    if (sink_) sink_(4, xs, ys, data_);
  }

  std::vector<Edge>& e_;
  std::size_t cap_;
  TrapezoidSink sink_;
  void* data_;
  using Item = std::pair<i64, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> split_;
};

}  // namespace

namespace {

int decompose(int r, std::span<const int> counts, std::span<const std::int32_t> dx, std::span<const std::int32_t> dy,
              bool deltas, TrapezoidSink sink, void* data) {
  std::size_t n = 0;
  const std::size_t rings = std::min<std::size_t>(static_cast<std::size_t>(std::max(r, 0)), counts.size());
  for (std::size_t k = 0; k < rings; ++k) n += static_cast<std::size_t>(std::max(counts[k], 0));
  n = std::min({n, dx.size(), dy.size()});
  // Every edge can be active at once; crossings are split from the spare
  // sixteenth of the table.
  const std::size_t capacity = n + n / 16 + 2;
  try {
    if (g_edges.capacity() < capacity) {
      std::vector<Edge> e;
      e.reserve(capacity);
      std::vector<int> a;
      a.reserve(capacity);
      g_edges.swap(e);
      g_active.swap(a);
    }
  } catch (const std::bad_alloc&) {
    return 2;
  }
  std::vector<Edge>& edges = g_edges;
  edges.clear();
  std::size_t at = 0;
  auto add = [&](i64 ax, i64 ay, i64 bx, i64 by) {
    if (ax == bx) return;
    Edge e;
    if (ax < bx) {
      e.lx = ax, e.ly = ay, e.rx = bx, e.ry = by;
    } else {
      e.lx = bx, e.ly = by, e.rx = ax, e.ry = ay;
      e.flags = 2;
    }
    edges.push_back(e);
  };
  for (std::size_t k = 0; k < rings && at < n; ++k) {
    const std::size_t c = std::min<std::size_t>(static_cast<std::size_t>(std::max(counts[k], 0)), n - at);
    if (c < 2) {
      at += c;
      continue;
    }
    i64 fx = dx[at], fy = dy[at];
    i64 px = fx, py = fy;
    for (std::size_t i = 1; i < c; ++i) {
      const i64 qx = deltas ? px + dx[at + i] : dx[at + i], qy = deltas ? py + dy[at + i] : dy[at + i];
      add(px, py, qx, qy);
      px = qx;
      py = qy;
    }
    if (px != fx) add(px, py, fx, fy);
    at += c;
  }
  if (edges.size() < 2) return 0;
  const std::size_t count = edges.size();
  Sweep s(edges, capacity, sink, data);
  return s.run(count);
}

}  // namespace

int trapezoids_from_deltas(int r, std::span<const int> counts, std::span<const std::int32_t> dx,
                           std::span<const std::int32_t> dy, TrapezoidSink sink, void* data) {
  return decompose(r, counts, dx, dy, true, sink, data);
}

int trapezoids_from_rings(int r, std::span<const int> counts, std::span<const std::int32_t> x,
                          std::span<const std::int32_t> y, TrapezoidSink sink, void* data) {
  std::size_t n = 0;
  const std::size_t rings = std::min<std::size_t>(static_cast<std::size_t>(std::max(r, 0)), counts.size());
  for (std::size_t k = 0; k < rings; ++k) n += static_cast<std::size_t>(std::max(counts[k], 0));
  if (n > 20000) return 1;
  return decompose(r, counts, x, y, false, sink, data);
}

}  // namespace vp
