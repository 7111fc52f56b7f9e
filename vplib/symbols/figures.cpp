// The figure generator: draws one chunk of a patterned line by figure kind.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "vplib/symbols/pattern.hpp"

namespace vp {

namespace {

// One offset point per vertex at a signed distance (left of the direction of
// travel for a positive distance), mitred at the corners with the mitre
// limited to four times the distance; the vertex map is the identity.
void offset_line(std::span<const double> xy, int n, double distance, std::vector<double>& out, std::vector<int>& map) {
  out.assign(xy.begin(), xy.begin() + 2 * n);
  map.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) map[static_cast<std::size_t>(i)] = i + 1;
  if (distance == 0.0 || n < 2) return;
  const auto at = [&](int i, int c) { return xy[2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)]; };
  const auto normal = [&](int i, int j, double& nx, double& ny) {
    const double dx = at(j, 0) - at(i, 0), dy = at(j, 1) - at(i, 1), len = std::hypot(dx, dy);
    if (len == 0.0) return false;
    nx = -dy / len, ny = dx / len;
    return true;
  };
  double px = 0, py = 0;
  bool have_prev = false;
  for (int i = 0; i < n; ++i) {
    double nx = 0, ny = 0;
    bool have_next = false;
    for (int j = i + 1; j < n && !have_next; ++j) have_next = normal(i, j, nx, ny);
    double mx, my;
    if (have_prev && have_next) {
      mx = px + nx, my = py + ny;
      const double len = std::hypot(mx, my);
      const double cosh = len / 2.0;  // cosine of half the turn
      if (len < 1e-12) {
        mx = nx, my = ny;
      } else {
        const double scale = 1.0 / std::max(cosh, 0.25);
        mx = mx / len * scale, my = my / len * scale;
      }
    } else if (have_next) {
      mx = nx, my = ny;
    } else if (have_prev) {
      mx = px, my = py;
    } else {
      mx = my = 0.0;
    }
    out[2 * static_cast<std::size_t>(i)] += distance * mx;
    out[2 * static_cast<std::size_t>(i) + 1] += distance * my;
    if (have_next) px = nx, py = ny, have_prev = true;
  }
}

struct Mapped {
  double x, y;
  int after, before;  // 1-based out indices of the points just after and just before
};

Mapped mapped(std::span<const double> out, std::span<const int> map, int point) {
  const int m = map[static_cast<std::size_t>(point - 1)];
  const auto at = [&](int i, int c) { return out[2 * static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(c)]; };
  if (m > 0) return {at(m, 0), at(m, 1), m + 1, m - 1};
  const int p = -m;
  return {(at(p, 0) + at(p + 1, 0)) / 2, (at(p, 1) + at(p + 1, 1)) / 2, p + 1, p};
}

// The piece of the offset line between two breaks, drawn as one dash.
void draw_piece(std::span<const int> ib, std::span<const double> out, std::span<const int> map, int q0, int q1) {
  const Mapped a = mapped(out, map, std::abs(ib[static_cast<std::size_t>(q0 - 1)]));
  const Mapped b = mapped(out, map, std::abs(ib[static_cast<std::size_t>(q1 - 1)]));
  std::vector<double> piece{a.x, a.y};
  for (int i = a.after; i <= b.before; ++i) {
    piece.push_back(out[2 * static_cast<std::size_t>(i - 1)]);
    piece.push_back(out[2 * static_cast<std::size_t>(i - 1) + 1]);
  }
  piece.push_back(b.x);
  piece.push_back(b.y);
  WRKOUT(static_cast<int>(piece.size() / 2), piece);
}

double direction(std::span<const double> out, int from, int to) {
  return std::atan2(out[2 * static_cast<std::size_t>(to - 1) + 1] - out[2 * static_cast<std::size_t>(from - 1) + 1],
                    out[2 * static_cast<std::size_t>(to - 1)] - out[2 * static_cast<std::size_t>(from - 1)]);
}

// Pieces across the corners of a gap sharper than the corner angle.
void corner_pieces(std::span<const int> ib, std::span<const double> out, std::span<const int> map, int g0, int g1,
                   double corner) {
  const int points = static_cast<int>(out.size() / 2);
  const auto pos = [&](int q) {
    const int m = map[static_cast<std::size_t>(std::abs(ib[static_cast<std::size_t>(q - 1)]) - 1)];
    return m > 0 ? m : -m;
  };
  const int v0 = pos(g0), v1 = pos(g1);
  for (int v = std::max(v0, 2); v <= std::min(v1, points - 1); ++v) {
    double turn = direction(out, v, v + 1) - direction(out, v, v - 1);
    while (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
    while (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
    turn = std::fabs(turn);
    if (turn > std::fabs(corner) || turn < 0.01) continue;
    int before = g0, after = g1;
    for (int q = g0; q <= g1; ++q) {
      if (pos(q) < v) before = q;
      if (pos(q) > v) {
        after = q;
        break;
      }
    }
    if (before < after) draw_piece(ib, out, map, before, after);
  }
}

}  // namespace

void DASHER(int nb, std::span<const int> ib, std::span<const double> out, std::span<const int> map) {
  const Dlscmn& st = dlscmn();
  if (nb <= 1 || st.total <= 0) return;
  const int step = st.total;
  const int reps = (nb - 1 + step) / step;
  for (int r = 0; r < reps; ++r) {
    int q = 1 + r * step;
    for (std::size_t i = 0; i < 8; ++i) {
      if (st.on[i] > 0) {
        draw_piece(ib, out, map, q, std::min(q + st.on[i], nb));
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
      if (st.off[i] > 0) corner_pieces(ib, out, map, g0, q, st.corner_angle);
    }
  }
}

void GENOUT(int nb, std::span<int> ib, std::span<const double> xy) {
  const Dlscmn& st = dlscmn();
  if (nb < 1 || ib.size() < static_cast<std::size_t>(nb)) return;
  int& last = ib[static_cast<std::size_t>(nb - 1)];
  if (last < 0) last = -last;
  const int npt = std::min<int>(last, static_cast<int>(xy.size() / 2));
  if (npt < 2) return;
  std::vector<double> out;
  std::vector<int> map;
  switch (st.kind) {
    case 1:
    case 2:
      if (st.band_width <= st.pen) {
        offset_line(xy, npt, st.offset, out, map);
        WRKOUT(npt, out);
      }
      break;
    case 13:
      offset_line(xy, npt, st.offset, out, map);
      if (st.total == 0) WRKOUT(npt, out);
      else DASHER(nb, ib, out, map);
      break;
    default: break;
  }
}

}  // namespace vp
