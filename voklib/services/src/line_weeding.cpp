#include "voklib/line_weeding.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/triangle_search.hpp"

namespace vok {

namespace {

template <typename MoveZ>
void weed(int& n, std::span<double> xy, double tolerance, MoveZ move_z, bool& lastZ) {
  lastZ = false;
  if (n <= 2) return;
  const double t = std::max(tolerance, 0.0);
  const double t2 = t * t;
  int kept = 1;
  for (int i = 2; i <= n - 1; ++i) {
    const double dx = xy[2 * (i - 1)] - xy[2 * (kept - 1)];
    const double dy = xy[2 * (i - 1) + 1] - xy[2 * (kept - 1) + 1];
    if (dx * dx + dy * dy > t2) {
      ++kept;
      xy[2 * (kept - 1)] = xy[2 * (i - 1)];
      xy[2 * (kept - 1) + 1] = xy[2 * (i - 1) + 1];
      move_z(i, kept);
    }
  }
  ++kept;
  xy[2 * (kept - 1)] = xy[2 * (n - 1)];
  xy[2 * (kept - 1) + 1] = xy[2 * (n - 1) + 1];
  lastZ = true;
  n = kept;
}

}  // namespace

void WEDLIN(int& n, const int& n0, std::span<double> xy, std::span<float> z, const double& tolerance) {
  const int before = n;
  bool last = false;
  const float lastZ = n0 >= 1 && static_cast<std::size_t>(n0) <= z.size() ? z[static_cast<std::size_t>(n0 - 1)] : 0;
  weed(
      n, xy, tolerance,
      [&](int from, int to) { z[static_cast<std::size_t>(to - 1)] = z[static_cast<std::size_t>(from - 1)]; }, last);
  if (last && before > 2) z[static_cast<std::size_t>(n - 1)] = lastZ;
}

void WEDXY(int& n, const int& /*n0*/, std::span<double> xy, const double& tolerance) {
  bool last = false;
  weed(
      n, xy, tolerance, [](int, int) {}, last);
}

void FILPNT(std::span<const double> xyin, const int& n, std::span<double> xyout, int& max, const double& step,
            int& status) {
  status = 0;
  const int capacity = std::min<int>(max, static_cast<int>(xyout.size() / 2));
  int count = 0;
  auto out = [&](double x, double y) {
    if (count + 1 > capacity) {
      status = -1;
      return false;
    }
    xyout[2 * count] = x;
    xyout[2 * count + 1] = y;
    ++count;
    return true;
  };
  if (n < 1) {
    max = 0;
    return;
  }
  if (!out(xyin[0], xyin[1])) {
    max = count;
    return;
  }
  constexpr double kPi = 3.1415926535898, kTwoPi = 6.2831853071796;
  double c = 0;
  for (int i = 2; i <= n; ++i) {
    const double x0 = xyin[2 * (i - 2)], y0 = xyin[2 * (i - 2) + 1];
    const double x1 = xyin[2 * (i - 1)], y1 = xyin[2 * (i - 1) + 1];
    if (x0 == x1 && y0 == y1) continue;
    const double dx = x1 - x0, dy = y1 - y0;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (L + c > step && step > 0) {
      double a = std::atan2(std::fabs(dy), std::fabs(dx));
      if (dx < 0) a = kPi - a;
      if (dy < 0) a = kTwoPi - a;
      const double first = step - c;
      const int k = static_cast<int>((L - first + step) / step);
      double d = first;
      double last = first;
      for (int m = 0; m < k; ++m, d += step) {
        last = d;
        // A point that would fall on the vertex itself is left to the
        // vertex, which comes next.
        if (d >= L) continue;
        if (!out(x0 + d * std::cos(a), y0 + d * std::sin(a))) {
          max = count;
          return;
        }
      }
      c = L - last;
    } else {
      c += L;
    }
    if (!out(x1, y1)) {
      max = count;
      return;
    }
  }
  const double xn = xyin[2 * (n - 1)], yn = xyin[2 * (n - 1) + 1];
  if (xyout[2 * (count - 1)] != xn || xyout[2 * (count - 1) + 1] != yn) out(xn, yn);
  max = count;
}

void PALPLY(const int& polyChannel, const int& arcChannel, const int& poly, std::span<double> xy, int& npts, int& nring,
            std::span<int> ringend, const int& maxpts, const double& tolerance, int& nweed, int& status) {
  npts = nring = nweed = 0;
  const int capacity = std::min<int>(maxpts, static_cast<int>(xy.size() / 2));
  const int maxRings = std::min<int>(maxpts / 5, static_cast<int>(ringend.size()));
  auto pal = std::make_unique<vm::PalRecord>();
  int st = 0;
  vm::PALRDR(polyChannel, poly, *pal, st);
  if (st != 0) {
    status = -1;
    return;
  }
  const int arcs = pal->n;
  if (arcs < 1 || pal->e[0] == 0) {
    status = -4;
    return;
  }
  auto arc = std::make_unique<vm::ArcRecord>();
  int n = 1;  // the next output position
  bool separators = false;
  int blockStart = 1;
  auto push = [&](double x, double y) {
    if (n > capacity) return false;
    xy[2 * (n - 1)] = x;
    xy[2 * (n - 1) + 1] = y;
    ++n;
    return true;
  };
  for (int j = 1; j <= arcs; ++j) {
    if (j - blockStart >= vm::kPalBlock) {
      vm::PALRDM(polyChannel, j, *pal, st);
      if (st != 0) {
        status = -1;
        return;
      }
      blockStart = j;
    }
    const int a = pal->e[3 * (j - blockStart)];
    if (a == 0) {
      if (n > 1) {
        separators = true;
        if (++nring > maxRings) {
          status = -4;
          return;
        }
        ringend[static_cast<std::size_t>(nring - 1)] = n - 1;
      }
      continue;
    }
    vm::ARCRDR(arcChannel, std::abs(a), *arc, st);
    if (st != 0) {
      status = -2;
      return;
    }
    int nv = std::clamp(arc->n, 0, vm::kArcMaxVertices);
    if (tolerance > 0) {
      const int before = nv;
      WEDXY(nv, before, std::span<double>(arc->xy, 2 * static_cast<std::size_t>(vm::kArcMaxVertices)), tolerance);
      nweed += before - nv;
    }
    if (arc->lpoly == arc->rpoly) continue;
    for (int v = 0; v < nv; ++v) {
      const int at = a > 0 ? v : nv - 1 - v;
      const double x = arc->xy[2 * at], y = arc->xy[2 * at + 1];
      if (v == 0 && n > 1 && xy[2 * (n - 2)] == x && xy[2 * (n - 2) + 1] == y) continue;
      if (!push(x, y)) {
        status = -3;
        return;
      }
    }
  }
  if (!separators) {
    if (n > 1 && (xy[2 * (n - 2)] != xy[0] || xy[2 * (n - 2) + 1] != xy[1])) {
      if (!push(xy[0], xy[1])) {
        status = -3;
        return;
      }
    }
  } else {
    if (++nring > maxRings) {
      status = -4;
      return;
    }
    ringend[static_cast<std::size_t>(nring - 1)] = n - 1;
  }
  npts = n - 1;
  status = 0;
}

bool TRIBOX(const int& triangle, const double (&box)[4]) {
  std::int32_t nodes[3];
  GetTinRecord(nodes, triangle);
  double p[3][2];
  for (int c = 0; c < 3; ++c) GetTinNodeXY(p[c][0], p[c][1], std::abs(nodes[c]));
  auto inside = [&](double x, double y) { return box[0] <= x && x <= box[2] && box[1] <= y && y <= box[3]; };
  for (const auto& v : p) {
    if (inside(v[0], v[1])) return false;
  }
  if (inside((p[0][0] + p[1][0] + p[2][0]) / 3, (p[0][1] + p[1][1] + p[2][1]) / 3)) return false;
  const double tbox[4] = {std::min({p[0][0], p[1][0], p[2][0]}), std::min({p[0][1], p[1][1], p[2][1]}),
                          std::max({p[0][0], p[1][0], p[2][0]}), std::max({p[0][1], p[1][1], p[2][1]})};
  int rel = 0;
  vm::BOXCMP(tbox, box, rel);
  if (rel == 2) return true;
  const double corners[4][2] = {{box[0], box[1]}, {box[0], box[3]}, {box[2], box[3]}, {box[2], box[1]}};
  int outside = 0;
  for (const auto& q : corners) {
    bool out = q[0] < tbox[0] || q[0] > tbox[2] || q[1] < tbox[1] || q[1] > tbox[3];
    for (int k = 0; k < 3 && !out; ++k) {
      const int j = (k + 1) % 3;
      if (TRISID(q[0], q[1], p[k][0], p[k][1], p[j][0], p[j][1], 0.0) < 0) out = true;
    }
    if (out) ++outside;
  }
  if (outside < 4) return false;
  for (int k = 0; k < 3; ++k) {
    const int j = (k + 1) % 3;
    double a[2] = {p[k][0], p[k][1]}, b[2] = {p[j][0], p[j][1]};
    int moved[2], whole = 0, side[2], onbox[2];
    CLPSEG(a, b, box, moved, whole, side, onbox);
    if (whole != 0 || moved[0] != 0 || moved[1] != 0) return false;
  }
  return true;
}

}  // namespace vok
