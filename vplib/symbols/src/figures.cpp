// The figure generator: draws one chunk of a patterned line by figure kind
// (double lines, dashes, ticks, zigzags, diamond chains, scallops, tufts,
// dots, markers and device-dashed lines).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "vmfeat/offset.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/pattern.hpp"

namespace vp {

namespace {
MarkerRotationFn* marker_rotation = nullptr;
}  // namespace

void set_marker_rotation(MarkerRotationFn* fn) { marker_rotation = fn; }

namespace {

constexpr int kBandChunk = 1024;  // points of one band chunk
constexpr int kArcPoints = 370;
constexpr int kDotBatch = 510;

// A unit circle of 29 points, the last equal to the first.
constexpr std::array<std::array<double, 2>, 29> kDot{{
    {0.1, 0.99},     {0.3, 0.95},   {0.52, 0.85},  {0.705, 0.705}, {0.85, 0.52},    {0.95, 0.3},
    {0.99, 0.1},     {0.99, -0.1},  {0.95, -0.3},  {0.85, -0.52},  {0.705, -0.705}, {0.52, -0.85},
    {0.3, -0.95},    {0.1, -0.99},  {-0.1, -0.99}, {-0.3, -0.95},  {-0.52, -0.85},  {-0.705, -0.705},
    {-0.85, -0.52},  {-0.95, -0.3}, {-0.99, -0.1}, {-0.99, 0.1},   {-0.95, 0.3},    {-0.85, 0.52},
    {-0.705, 0.705}, {-0.52, 0.85}, {-0.3, 0.95},  {-0.1, 0.99},   {0.1, 0.99},
}};

struct Pt {
  double x = 0.0, y = 0.0;
};

// An offset line with its vertex map.
struct OffsetLine {
  std::vector<double> out;
  std::vector<int> map;
  int points() const { return static_cast<int>(out.size() / 2); }
  Pt at(int i) const {
    return {out[2 * static_cast<std::size_t>(i - 1)], out[2 * static_cast<std::size_t>(i - 1) + 1]};
  }
  // The offset point of vertex V (1-based): its point, or the midpoint of
  // the pair that replaces it.
  Pt vertex(int v) const {
    const int m = map[static_cast<std::size_t>(v - 1)];
    if (m > 0) return at(m);
    const Pt a = at(-m), b = at(-m + 1);
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
  }
};

OffsetLine offset_line(int n, std::span<const double> xy, double distance, double style, double pen) {
  OffsetLine o;
  n = std::min<int>(n, static_cast<int>(xy.size() / 2));
  if (n < 1) return o;
  o.out.resize(4 * static_cast<std::size_t>(n));
  o.map.resize(static_cast<std::size_t>(n));
  int nout = 0, status = 0;
  vm::OFFGEN(n, xy.data(), style, distance, pen, o.out.data(), 2 * n, nout, o.map.data(), status);
  o.out.resize(2 * static_cast<std::size_t>(nout));
  return o;
}

OffsetLine offset_line(int n, std::span<const double> xy, double distance) {
  const Dlscmn& st = dlscmn;
  return offset_line(n, xy, distance, st.offset_style, st.pen);
}

void draw(std::span<const Pt> pts) {
  if (pts.size() < 2) return;
  std::vector<double> xy;
  xy.reserve(2 * pts.size());
  for (const Pt& p : pts) {
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  WRKOUT(static_cast<int>(pts.size()), xy);
}

void segment(Pt a, Pt b) {
  const Pt s[] = {a, b};
  draw(s);
}

bool same(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }

int break_at(std::span<const int> ib, int k) { return std::abs(ib[static_cast<std::size_t>(k - 1)]); }

// The piece of OUT from the point mapped to break Q0 to the one mapped to
// break Q1, through the offset points between them.
std::vector<double> piece(std::span<const int> ib, const OffsetLine& o, int q0, int q1) {
  const auto bounds = [&](int q, Pt& p, int& after, int& before) {
    const int m = o.map[static_cast<std::size_t>(break_at(ib, q) - 1)];
    p = o.vertex(break_at(ib, q));
    after = m > 0 ? m + 1 : -m + 1;
    before = m > 0 ? m - 1 : -m;
  };
  Pt a, b;
  int a_after = 0, a_before = 0, b_after = 0, b_before = 0;
  bounds(q0, a, a_after, a_before);
  bounds(q1, b, b_after, b_before);
  std::vector<double> xy{a.x, a.y};
  for (int i = a_after; i <= b_before; ++i) {
    const Pt p = o.at(i);
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  xy.push_back(b.x);
  xy.push_back(b.y);
  return xy;
}

void draw_dash(std::span<const int> ib, const OffsetLine& o, int q0, int q1) {
  const std::vector<double> xy = piece(ib, o, q0, q1);
  const int n = static_cast<int>(xy.size() / 2);
  if (dlscmn.kind == 13) WRKOUT(n, xy);
  else DBLLER(n, xy);
}

double direction(const OffsetLine& o, int from, int to) {
  const Pt a = o.at(from), b = o.at(to);
  return std::atan2(b.y - a.y, b.x - a.x);
}

// Pieces across the corners of a gap that are sharper than the corner angle.
void corner_pieces(std::span<const int> ib, const OffsetLine& o, int g0, int g1, double corner) {
  const auto pos = [&](int q) {
    const int m = o.map[static_cast<std::size_t>(break_at(ib, q) - 1)];
    return m > 0 ? m : -m;
  };
  const int v0 = pos(g0), v1 = pos(g1);
  for (int v = std::max(v0, 2); v <= std::min(v1, o.points() - 1); ++v) {
    double turn = direction(o, v, v + 1) - direction(o, v, v - 1);
    while (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
    while (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
    turn = std::fabs(turn);
    if (turn > std::fabs(corner) || turn < 0.01) continue;
    // A corner on the gap's first or last break has the break itself on that side.
    int before = g0, after = g1;
    for (int q = g0; q <= g1; ++q) {
      if (pos(q) < v) before = q;
      if (pos(q) > v) {
        after = q;
        break;
      }
    }
    if (before < after) draw_dash(ib, o, before, after);
  }
}

// The two edges of a band, sampled at the breaks.
struct Tracks {
  std::vector<Pt> a, b;
  int nt = 0;
};

Tracks tracks(int nb, std::span<const int> ib, std::span<const double> xy) {
  const Dlscmn& st = dlscmn;
  Tracks t;
  std::vector<double> a, b;
  TRACKS(nb, ib, xy, st.band_width, st.offset, st.pen, st.kind, st.offset_style, a, b, t.nt);
  for (std::size_t j = 0; j + 1 < a.size(); j += 2) {
    t.a.push_back({a[j], a[j + 1]});
    t.b.push_back({b[j], b[j + 1]});
  }
  if (st.side_swap == 1) std::swap(t.a, t.b);
  return t;
}

// Kinds 9 and 10: ticks across the band at each break (square) or to the
// next break (slanted).
void ticks(int nbx, std::span<const int> ib, std::span<const double> xy) {
  const Dlscmn& st = dlscmn;
  const Tracks t = tracks(nbx, ib, xy);
  if (t.nt < 1 || st.total < 1) return;
  const int skip = st.kind == 10 ? 1 : 0;
  const int limit = t.nt - skip, step = st.total;
  const int reps = (limit - 1 + step) / step;
  for (int r = 0; r < reps; ++r) {
    int jj = 1 + r * step;
    for (std::size_t i = 0; i < 8; ++i) {
      for (int m = 1; m <= st.on[i]; ++m) {
        const int k = jj + m - 1;
        if (k + skip > t.nt) return;
        segment(t.a[static_cast<std::size_t>(k - 1)], t.b[static_cast<std::size_t>(k + skip - 1)]);
      }
      jj += st.on[i] + st.off[i];
    }
  }
}

// Kind 8: a tuft at the base point Q of the far track towards A(k).
void tuft(Pt q, Pt a) {
  const Dlscmn& st = dlscmn;
  const double l = st.band_width, inner = st.inner_width;
  if (std::hypot(a.x - q.x, a.y - q.y) == 0.0) return;
  double dx = a.x - q.x;
  if (dx == 0.0) dx = 0.0001;
  double t = std::atan((a.y - q.y) / dx);
  if (dx < 0.0) t += std::numbers::pi;
  const bool hollow = st.pen < inner && inner < l;
  const auto ray = [&](double angle, double length, bool from_inner) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double start = from_inner ? inner : 0.0;
    segment({q.x + start * c, q.y + start * s}, {q.x + length * c, q.y + length * s});
  };
  ray(t, l, hollow);
  const double d30 = 30.0 * std::numbers::pi / 180.0, d63 = 2.1 * d30;
  for (const auto& [angle, length] : {std::pair{t + d30, 0.92 * l}, std::pair{t - d30, 0.92 * l},
                                      std::pair{t + d63, 0.7 * l}, std::pair{t - d63, 0.7 * l}})
    if (inner < length) ray(angle, length, hollow);
}

// Kinds 5 to 8: zigzags, diamond chains, scallops and tufts.
void bands(int nb, std::span<const int> ib, std::span<const double> xy) {
  const Dlscmn& st = dlscmn;
  const Tracks t = tracks(nb, ib, xy);
  if (t.nt < 1 || st.total < 1) return;
  const auto A = [&](int k) { return t.a[static_cast<std::size_t>(k - 1)]; };
  const auto B = [&](int k) { return t.b[static_cast<std::size_t>(k - 1)]; };
  const int u = st.kind == 5 ? 1 : 2;
  std::array<int, 8> on = st.on;
  int step = u * st.total;
  if (st.total == 1) {
    on.fill(0);
    on[0] = t.nt;
    step = t.nt;
  }
  const double w105 = 1.05 * st.band_width, u195 = 1.95 * st.interval;
  OffsetLine centre;
  if (st.kind == 6) centre = offset_line(break_at(ib, nb), xy, st.offset);
  const auto mid = [&](int k) { return centre.vertex(break_at(ib, k)); };
  const int reps = (nb - 1 + step) / step;
  std::vector<Pt> p1, p2;
  for (int r = 0; r < reps; ++r) {
    int jj = 1 + r * step;
    for (std::size_t i = 0; i < 8; ++i) {
      const int c = on[i];
      if (c > 0) {
        switch (st.kind) {
          case 5:
            p1.clear();
            for (int m = 1; m <= c + 1; ++m) {
              const int k = jj + m - 1;
              if (k > nb) {
                draw(p1);
                return;
              }
              p1.push_back(m % 2 == 1 ? B(k) : A(k));
            }
            draw(p1);
            break;
          case 6:
            if (jj > nb) return;
            p1.assign(1, mid(jj));
            p2.assign(1, mid(jj));
            for (int m = 1; m <= c; ++m) {
              const int k = jj + 2 * m - 1;
              if (k > nb) {
                if (k - 1 == nb) {
                  p1.push_back(mid(nb));
                  p2.push_back(mid(nb));
                }
                draw(p1);
                draw(p2);
                return;
              }
              p1.push_back(m % 2 == 1 ? A(k) : B(k));
              p2.push_back(m % 2 == 1 ? B(k) : A(k));
            }
            if (jj + 2 * c <= nb) {
              p1.push_back(mid(jj + 2 * c));
              p2.push_back(mid(jj + 2 * c));
            }
            draw(p1);
            draw(p2);
            break;
          default:  // 7 and 8
            for (int m = 1; m <= c; ++m) {
              const int k = jj + 2 * m - 1;
              if (k >= nb) return;
              const Pt a = B(k - 1), b = A(k), e = B(k + 1);
              const bool straight = std::hypot(e.x - a.x, e.y - a.y) <= u195 ||
                                    vm::SDIST(a.x, a.y, e.x, e.y, b.x, b.y, e.x - a.x, e.y - a.y, 0) >= w105;
              if (straight) {
                segment(a, e);
              } else if (st.kind == 7) {
                std::array<double, 2 * kArcPoints> arc{};
                int count = 0, status = 0;
                vm::A3PNT(a.x, a.y, b.x, b.y, e.x, e.y, 3.0 * st.pen, kArcPoints, count, arc.data(), status);
                if (status != 0) vm::A3PNT(a.x, a.y, b.x, b.y, e.x, e.y, 0.0, kArcPoints, count, arc.data(), status);
                if (status == 0)
                  WRKOUT(count, std::span<const double>(arc.data(), 2 * static_cast<std::size_t>(count)));
              } else {
                tuft(B(k), A(k));
              }
            }
            break;
        }
      }
      jj += u * (c + st.off[i]);
    }
  }
}

// Kind 11: dots with rings down to the inner width.
void dots(int nbx, std::span<const int> ib, std::span<const double> xy, int npt) {
  const Dlscmn& st = dlscmn;
  if (st.total < 1) return;
  const OffsetLine o = offset_line(npt, xy, st.offset);
  const double r = st.band_width / 2.0, ri = st.inner_width / 2.0, ring = 0.8 * st.pen;
  Pt previous{-9.0e23, -9.0e23};
  const int step = st.total;
  const int reps = (nbx - 1 + step) / step;
  std::vector<Pt> outline(kDot.size()), batch;
  for (int rep = 0; rep < reps; ++rep) {
    int jj = 1 + rep * step;
    for (std::size_t i = 0; i < 8; ++i) {
      for (int m = 1; m <= st.on[i]; ++m) {
        const int k = jj + m - 1;
        if (k > nbx) return;
        const Pt c = o.vertex(break_at(ib, k));
        if (same(c, previous)) continue;
        previous = c;
        for (std::size_t j = 0; j < kDot.size(); ++j) outline[j] = {c.x + r * kDot[j][0], c.y + r * kDot[j][1]};
        draw(outline);
        if (ring == 0.0) continue;
        const long rings = static_cast<long>((r - ri + ring) / ring);
        batch.clear();
        for (long q = 0; q < rings; ++q) {
          const double radius = ri + q * ring;
          for (const auto& d : kDot) {
            batch.push_back({c.x + radius * d[0], c.y + radius * d[1]});
            if (batch.size() == kDotBatch) {
              draw(batch);
              batch.assign(1, batch.back());
            }
          }
        }
        if (batch.size() >= 2) draw(batch);
      }
      jj += st.on[i] + st.off[i];
    }
  }
}

// Kind 12: markers turned along the line; the marker angle is set back to
// what it was however the pattern ends.
void markers(int nb, int nbx, std::span<const int> ib, std::span<const double> xy, int npt) {
  const Dlscmn& st = dlscmn;
  const float rotation = marker_rotation != nullptr ? marker_rotation() : iglsta.marker_angle;
  struct Restore {
    float angle;
    ~Restore() { MRKANG(angle); }
  } restore{rotation};
  OffsetLine o = offset_line(npt, xy, st.offset);
  for (int& m : o.map) m = std::abs(m);
  if (nbx <= 1 || st.total < 1) return;
  Pt previous{-9.0e27, -9.0e27};
  const int step = st.total;
  const int reps = (nbx - 1 + step) / step;
  for (int rep = 0; rep < reps; ++rep) {
    int jj = 1 + rep * step;
    for (std::size_t i = 0; i < 8; ++i) {
      for (int m = 1; m <= st.on[i]; ++m) {
        const int k = jj + m - 1;
        if (k > nbx) return;
        const int v = break_at(ib, k);
        const Pt c = o.vertex(v);
        if (same(c, previous)) continue;
        previous = c;
        Pt from = c, to = c;
        if (k == nb || v >= npt) {
          if (v > 1) from = o.vertex(v - 1);
        } else {
          to = o.vertex(v + 1);
        }
        const double dx = to.x - from.x, dy = to.y - from.y;
        double a = 0.0;
        if (dx != 0.0 || dy != 0.0) {
          a = std::atan2(std::fabs(dy), std::fabs(dx));
          if (dx < 0.0) a = std::numbers::pi - a;
          if (dy < 0.0) a = 2.0 * std::numbers::pi - a;
        }
        MRKANG(static_cast<float>(a * 180.0 / std::numbers::pi));
        const double x = c.x + std::cos(a) * st.marker_along - std::sin(a) * st.marker_across;
        const double y = c.y + std::sin(a) * st.marker_along + std::cos(a) * st.marker_across;
        MARKER(static_cast<float>(x), static_cast<float>(y), st.marker);
      }
      jj += st.on[i] + st.off[i];
    }
  }
}

}  // namespace

void TRACKS(int nb, std::span<const int> ib, std::span<const double> xy, double band_width, double offset, double pen,
            int /*kind*/, double style, std::vector<double>& a, std::vector<double>& b, int& nt) {
  a.clear();
  b.clear();
  nt = 0;
  if (nb < 1 || ib.size() < static_cast<std::size_t>(nb)) return;
  const int n = std::min<int>(break_at(ib, nb), static_cast<int>(xy.size() / 2));
  if (n < 2) return;
  const OffsetLine left = offset_line(n, xy, offset + band_width / 2.0, style, pen);
  const OffsetLine right = offset_line(n, xy, offset - band_width / 2.0, style, pen);
  for (int j = 1; j <= nb; ++j) {
    const int v = break_at(ib, j);
    if (v < 1 || v > n) return;
    const Pt p = left.vertex(v), q = right.vertex(v);
    a.insert(a.end(), {p.x, p.y});
    b.insert(b.end(), {q.x, q.y});
  }
  nt = nb;
}

void DBLLER(int n, std::span<const double> xy) {
  const Dlscmn& st = dlscmn;
  n = std::min<int>(n, static_cast<int>(xy.size() / 2));
  if (n < 2) return;
  if (!(st.band_width > st.pen)) {
    WRKOUT(n, xy);
    return;
  }
  const bool open = st.kind == 1 || st.kind == 3;
  for (int start = 1; n - start + 1 >= 2; start += kBandChunk - 4) {
    const int count = std::min(kBandChunk, n - start + 1);
    const std::span<const double> chunk =
        xy.subspan(2 * static_cast<std::size_t>(start - 1), 2 * static_cast<std::size_t>(count));
    const auto pair = [&](double w, bool closed) {
      for (const double d : {w / 2.0, -w / 2.0}) {
        const OffsetLine edge = offset_line(count, chunk, d);
        if (!closed) {
          WRKOUT(edge.points(), edge.out);
          continue;
        }
        std::vector<double> ring{chunk[0], chunk[1]};
        ring.insert(ring.end(), edge.out.begin(), edge.out.end());
        ring.push_back(chunk[chunk.size() - 2]);
        ring.push_back(chunk[chunk.size() - 1]);
        WRKOUT(static_cast<int>(ring.size() / 2), ring);
      }
    };
    pair(st.band_width - st.pen / 2.0, !open);
    if (st.inner_width < st.band_width && st.pen > 0.0) {
      double w = st.band_width - 1.5 * st.pen;
      const double e = st.inner_width + st.pen / 2.0;
      const long fills = static_cast<long>((w - e + st.pen) / st.pen);
      // The inner edges, unless the last fill line already lies on them.
      bool on_inner_edge = false;
      for (long q = 0; q < fills; ++q, w -= st.pen) {
        pair(w, false);
        on_inner_edge = std::fabs(w - e) <= st.pen / 1000.0;
      }
      if (!on_inner_edge) pair(e, false);
      if (std::fabs(st.inner_width - st.pen) <= st.pen / 1000.0) WRKOUT(count, chunk);
    }
    if (start + count - 1 >= n) break;
  }
}

void DASHER(int nb, std::span<const int> ib, std::span<const double> out, std::span<const int> map) {
  const Dlscmn& st = dlscmn;
  if (nb <= 1 || st.total <= 0) return;
  OffsetLine o;
  o.out.assign(out.begin(), out.end());
  o.map.assign(map.begin(), map.end());
  const int step = st.total;
  const int reps = (nb - 1 + step) / step;
  for (int r = 0; r < reps; ++r) {
    int q = 1 + r * step;
    for (std::size_t i = 0; i < 8; ++i) {
      if (st.on[i] > 0) {
        draw_dash(ib, o, q, std::min(q + st.on[i], nb));
        q += st.on[i];
      }
      if (st.corner_angle == 0.0) {
        q += st.off[i];
        if (q >= nb) return;
        continue;
      }
      if (q >= nb) return;
      const int g0 = q;
      q += st.off[i];
      if (q >= nb) return;
      if (st.off[i] > 0) corner_pieces(ib, o, g0, q, st.corner_angle);
    }
  }
}

void GENOUT(int nb, std::span<int> ib, std::span<const double> xy) {
  const Dlscmn& st = dlscmn;
  if (nb < 1 || ib.size() < static_cast<std::size_t>(nb)) return;
  int& last = ib[static_cast<std::size_t>(nb - 1)];
  int nbx = nb;
  if (last < 0) {
    last = -last;
    nbx = std::min(nb, std::max(nb - 1, 2));
  }
  const int npt = std::min<int>(last, static_cast<int>(xy.size() / 2));
  if (npt < 2) return;
  for (int k = 0; k < nb; ++k)
    if (ib[static_cast<std::size_t>(k)] == 0 || std::abs(ib[static_cast<std::size_t>(k)]) > npt) return;
  switch (st.kind) {
    case 1:
    case 2: {
      const OffsetLine o = offset_line(npt, xy, st.offset);
      DBLLER(o.points(), o.out);
      break;
    }
    case 3:
    case 4:
    case 13: {
      const OffsetLine o = offset_line(npt, xy, st.offset);
      if (st.kind == 13 && st.total == 0) WRKOUT(o.points(), o.out);
      else DASHER(nb, ib, o.out, o.map);
      break;
    }
    case 5:
    case 6:
    case 7:
    case 8: bands(nb, ib, xy); break;
    case 9:
    case 10: ticks(nbx, ib, xy); break;
    case 11: dots(nbx, ib, xy, npt); break;
    case 12: markers(nb, nbx, ib, xy, npt); break;
    default: break;
  }
}

}  // namespace vp
