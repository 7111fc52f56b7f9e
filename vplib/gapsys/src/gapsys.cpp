#include "vplib/gapsys/gapsys.hpp"

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdio>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/layers/lyrent.hpp"

namespace vp {

// A value of the current line symbol (the line-symbol tables' header
// brings records that clash by name with the layer records).
float VALCLN(int code);

namespace {

// The state of the polygon being cut.
struct Gap {
  double ysep = 0, yoff = 0, band = 0, pen = 0, cs = 1, sn = 0, step = 0;
  int nsub = 1;
  double rbox[4] = {};
  double last = 0, top = 0;
  int next = 1, ncross = 0, id = 0, single_arc = 0;
  // The coverage form: the channels the polygon is read from.
  bool coverage = false;
  int arc_channel = -1, pal_channel = -1;
  std::vector<int> sides;
  std::vector<double> border;
  std::vector<double> cross;  // (y', x') pairs
  bool created = false;
  // The merge look-ahead.
  bool held = false;
  double hx1 = 0, hx2 = 0, hy = 0;
  int hst = 0;
} g;

bool cleared = false;

void close_arrays() {
  g.sides.clear();
  g.border.clear();
  g.cross.clear();
  g.created = false;
}

void project(std::vector<double>& xy, int n, int kind) {
  if (n <= 0) return;
  int pieces_n = 0, status = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(std::span<double>(xy.data(), xy.size()), n, kind, 1, pieces_n, pieces, status);
}

void rotate(double x, double y, double& xr, double& yr) {
  xr = x * g.cs + y * g.sn;
  yr = y * g.cs - x * g.sn;
}

void sub_lines(double band, double pen, double factor) {
  if (factor * pen >= band) {
    g.step = 0;
    g.nsub = 1;
    return;
  }
  const double m = std::max(std::fabs(g.cs), std::fabs(g.sn));
  const double s = m * m * pen * 0.75;
  g.nsub = s > 0 ? static_cast<int>(std::trunc(std::trunc(band / s))) + 1 : 1;
  g.step = band / g.nsub;
}

// The crossings of one part (in the line frame) with the band's lines.
void crossings(const std::vector<double>& p, double line, double top) {
  const int n = static_cast<int>(p.size() / 2);
  int position = static_cast<int>(g.cross.size()) + 1, status = 0;
  GAPCRS(line, top, p.data(), n, g.ysep, 1, &n, g.nsub, g.step, position, status);
}

void rotated_crossings(const std::vector<double>& map_points, double line, double top) {
  std::vector<double> r(map_points.size());
  for (std::size_t i = 0; i + 1 < map_points.size(); i += 2) rotate(map_points[i], map_points[i + 1], r[i], r[i + 1]);
  crossings(r, line, top);
}

struct Border {
  int side;
  double x, y;
};

// Clips a run of points to the window; the parts inside and the crossings
// with the window's sides in the order found.
void clip(const double (&w)[4], const std::vector<double>& p, int& inside, std::vector<std::vector<double>>& parts,
          std::vector<Border>& found) {
  const int n = static_cast<int>(p.size() / 2);
  std::vector<double> cur;
  for (int k = 0; k + 1 < n; ++k) {
    const double* a = &p[2 * k];
    const double* b = &p[2 * k + 2];
    struct Hit {
      int side;
      double x, y, d;
    };
    std::vector<Hit> hits;
    const auto meets = [](double u, double v, double line) {
      return (u <= line && line < v) || (v <= line && line < u);
    };
    double pt[2];
    int ok = 0;
    if (meets(a[0], b[0], w[0])) {
      GAPXVT(w[1], w[3], a, b, w[0], pt, ok);
      if (ok) hits.push_back({1, pt[0], pt[1], 0});
    }
    if (meets(a[1], b[1], w[3])) {
      GAPXHZ(w[0], w[2], a, b, w[3], pt, ok);
      if (ok) hits.push_back({2, pt[0], pt[1], 0});
    }
    if (meets(a[0], b[0], w[2])) {
      GAPXVT(w[1], w[3], a, b, w[2], pt, ok);
      if (ok) hits.push_back({3, pt[0], pt[1], 0});
    }
    if (meets(a[1], b[1], w[1])) {
      GAPXHZ(w[0], w[2], a, b, w[1], pt, ok);
      if (ok) hits.push_back({4, pt[0], pt[1], 0});
    }
    for (Hit& h : hits) h.d = std::hypot(h.x - a[0], h.y - a[1]);
    std::sort(hits.begin(), hits.end(), [](const Hit& u, const Hit& v) { return u.d < v.d; });
    if (inside) cur.insert(cur.end(), {a[0], a[1]});
    for (const Hit& h : hits) {
      int parts_count = 0;
      GAPTGL(inside, parts_count);
      cur.insert(cur.end(), {h.x, h.y});
      found.push_back({h.side, h.x, h.y});
      if (!inside) {
        parts.push_back(std::move(cur));
        cur.clear();
      }
    }
  }
  if (inside && n > 0) {
    cur.insert(cur.end(), {p[2 * (n - 1)], p[2 * (n - 1) + 1]});
    parts.push_back(std::move(cur));
  }
}

// A polygon's pieces clipped one by one to the window: the crossings with
// the window's sides, whether the first piece that reaches the window starts
// outside it, and the parity of the pieces' crossings of the window's lower
// side left of the window (until a crossing is found), which says whether
// the window lies inside a polygon that no piece crosses into.
struct WindowClip {
  int parity = 0, inside = 0;
  bool noted = false, noted_outside = false;
  std::vector<Border> found;

  // The parts of `piece` inside the window `w`: none when its box misses it.
  std::vector<std::vector<double>> add(const double (&w)[4], const std::vector<double>& piece) {
    std::vector<std::vector<double>> parts;
    const int k = static_cast<int>(piece.size() / 2);
    double pbx[4] = {piece[0], piece[1], piece[0], piece[1]};
    for (int i = 1; i < k; ++i) {
      pbx[0] = std::min(pbx[0], piece[2 * i]), pbx[1] = std::min(pbx[1], piece[2 * i + 1]);
      pbx[2] = std::max(pbx[2], piece[2 * i]), pbx[3] = std::max(pbx[3], piece[2 * i + 1]);
    }
    if (found.empty())
      for (int i = 0; i + 1 < k; ++i) {
        const double* a = &piece[2 * i];
        const double* b = &piece[2 * i + 2];
        if ((a[1] < w[1] && b[1] > w[1]) || (b[1] < w[1] && a[1] > w[1])) {
          double pt[2];
          int ok = 0;
          GAPXHZ(w[0], 9.999e35, a, b, w[1], pt, ok);
          if (ok) parity ^= 1;
        }
      }
    if (pbx[2] < w[0] || pbx[0] > w[2] || pbx[3] < w[1] || pbx[1] > w[3]) return parts;
    if (!noted) {
      noted = true;
      inside = piece[0] > w[0] && piece[0] < w[2] && piece[1] > w[1] && piece[1] < w[3];
      noted_outside = !inside;
    }
    clip(w, piece, inside, parts, found);
    return parts;
  }
};

// After the pieces: the window crossings joined along the window's border
// (clockwise, in pairs), or the whole window when no piece crosses it and
// its lower-left corner lies inside the polygon. `to_line_frame` takes a
// point of the window's frame back to the map before the rotation.
template <typename Back>
void join_border(const double (&w)[4], const std::vector<Border>& found, bool noted_outside, bool all_inside,
                 int parity, double line, double top, Back back) {
  const auto cut = [&](std::vector<double> path) {
    for (std::size_t i = 0; i + 1 < path.size(); i += 2) back(path[i], path[i + 1]);
    rotated_crossings(path, line, top);
  };
  const int nb = static_cast<int>(found.size());
  if (nb > 0) {
    std::vector<Border> list = found;
    if (noted_outside) {
      list.push_back(list.front());
      list.erase(list.begin());
    }
    const Border start_at = list.front();
    const double corners[5][2] = {{0, 0}, {w[0], w[3]}, {w[2], w[3]}, {w[2], w[1]}, {w[0], w[1]}};
    const auto dist = [&](const Border& b) {
      const double p[2] = {b.x, b.y};
      return GAPDST(p, corners[b.side]);
    };
    std::stable_sort(list.begin(), list.end(), [&](const Border& a, const Border& b) {
      return a.side < b.side || (a.side == b.side && dist(a) > dist(b));
    });
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const Border& b) { return b.x == start_at.x && b.y == start_at.y; });
    if (it != list.end()) std::rotate(list.begin(), it, list.end());
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
      const Border& p = list[i];
      const Border& q = list[i + 1];
      std::vector<double> path = {p.x, p.y};
      if (!(p.side == q.side && dist(q) <= dist(p))) {
        const int qs = q.side <= p.side ? q.side + 4 : q.side;
        for (int c = p.side; c < qs; ++c) {
          const int cc = c > 4 ? c - 4 : c;
          path.insert(path.end(), {corners[cc][0], corners[cc][1]});
        }
      }
      path.insert(path.end(), {q.x, q.y});
      cut(path);
    }
  } else if (!all_inside && parity) {
    const std::vector<double> rect = {w[0], w[1], w[0], w[3], w[2], w[3], w[2], w[1], w[0], w[1]};
    cut(rect);
  }
}

void identity(double&, double&) {}

}  // namespace

double GAPNDG(const double& value, const int& direction) {
  int e = -6;
  if (value != 0) {
    double l = std::log10(std::fabs(value));
    if (l < 0) l -= 1;
    e = static_cast<int>(std::trunc(l)) - 6;
  }
  return value + direction * std::pow(10.0, e);
}

void ROTBX(const double (&box)[4], double (&out)[4], const double& cs, const double& sn) {
  std::vector<double> b(box, box + 4);
  project(b, 2, 3);
  const double xs[] = {b[0], b[2]}, ys[] = {b[1], b[3]};
  bool first = true;
  for (double x : xs)
    for (double y : ys) {
      const double xr = x * cs + y * sn, yr = y * cs - x * sn;
      if (first) out[0] = out[2] = xr, out[1] = out[3] = yr;
      out[0] = std::min(out[0], xr), out[2] = std::max(out[2], xr);
      out[1] = std::min(out[1], yr), out[3] = std::max(out[3], yr);
      first = false;
    }
}

namespace {

// Where the segment p-q meets the line on which coordinate `axis` (0 for x,
// 1 for y) is `line`, when there the other coordinate lies strictly between
// low and high.
void cross_line(int axis, double low, double high, const double* p, const double* q, double line, double (&out)[2],
                int& found) {
  const int other = 1 - axis;
  found = 0;
  if (p[axis] == q[axis]) return;
  const double v = p[other] + (q[other] - p[other]) * (line - p[axis]) / (q[axis] - p[axis]);
  if (v > low && v < high) {
    out[axis] = line, out[other] = v;
    found = 1;
  }
}

}  // namespace

void GAPXVT(const double& low, const double& high, const double* p, const double* q, const double& line,
            double (&out)[2], int& found) {
  cross_line(0, low, high, p, q, line, out, found);
}

void GAPXHZ(const double& low, const double& high, const double* p, const double* q, const double& line,
            double (&out)[2], int& found) {
  cross_line(1, low, high, p, q, line, out, found);
}

void GAPCRS(const double& line, const double& top, const double* points, const int& count, const double& ysep,
            const int& parts, const int* ends, const int& sub_count, const double& sub_step, int& position,
            int& status) {
  status = -1;
  if (count < 0 || parts < 0 || (parts > 0 && (!points || !ends)) || ysep <= 0 || position < 1 ||
      static_cast<std::size_t>(position - 1) > g.cross.size())
    return;
  g.cross.resize(static_cast<std::size_t>(position - 1));
  int from = 0;
  for (int k = 0; k < parts; ++k) {
    const int to = ends[k];
    if (to < from || to > count) return;
    const double* p = points + 2 * from;
    const int n = to - from;
    from = to;
    if (n < 2) continue;
    double lo = p[1], hi = p[1];
    for (int i = 1; i < n; ++i) lo = std::min(lo, p[2 * i + 1]), hi = std::max(hi, p[2 * i + 1]);
    lo -= ysep;
    hi += ysep;
    const int lines = static_cast<int>(std::trunc((top - line + ysep) / ysep));
    for (int j = 0; j < lines; ++j) {
      const double l = line + j * ysep;
      if (l >= top) break;
      if (l < lo) continue;
      if (l >= hi) break;
      for (int s = 0; s < sub_count; ++s) {
        const double h = l + s * sub_step;
        for (int i = 0; i + 1 < n; ++i) {
          const double xk = p[2 * i], yk = p[2 * i + 1], xk1 = p[2 * i + 2], yk1 = p[2 * i + 3];
          if ((yk <= h && h < yk1) || (yk1 <= h && h < yk)) {
            const double x = yk == yk1 ? (xk + xk1) / 2 : xk - (xk - xk1) * (yk - h) / (yk - yk1);
            g.cross.push_back(h);
            g.cross.push_back(x);
          }
        }
      }
    }
  }
  position = static_cast<int>(g.cross.size()) + 1;
  status = 0;
}

void GAPTGL(int& inside, int& parts) {
  inside = inside ? 0 : 1;
  if (inside) ++parts;
}

void GAPREV(double* p, const int& n) {
  for (int a = 0, b = n - 1; a < b; ++a, --b) {
    std::swap(p[2 * a], p[2 * b]);
    std::swap(p[2 * a + 1], p[2 * b + 1]);
  }
}

double GAPDST(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

int GAPPOL() { return g.id; }

void GAPCLR() {
  if (cleared) return;
  cleared = true;
  close_arrays();
}

void GAPCLP(const double (&window)[4], const double* points, const int& count, int& inside, int& parts_count, int* ends,
            int* sides, double* border, int& border_count) {
  std::vector<double> p(points, points + 2 * std::max(count, 0));
  std::vector<std::vector<double>> parts;
  std::vector<Border> found;
  clip(window, p, inside, parts, found);
  parts_count = static_cast<int>(parts.size());
  int at = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    at += static_cast<int>(parts[i].size() / 2);
    if (ends) ends[i] = at;
  }
  border_count = static_cast<int>(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (sides) sides[i] = found[i].side;
    if (border) border[2 * i] = found[i].x, border[2 * i + 1] = found[i].y;
  }
}

void SRTGAP(const int& count) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), g.cross.size() / 2);
  std::vector<std::pair<double, double>> p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = {g.cross[2 * i], g.cross[2 * i + 1]};
  std::sort(p.begin(), p.end());
  for (std::size_t i = 0; i < n; ++i) g.cross[2 * i] = p[i].first, g.cross[2 * i + 1] = p[i].second;
}

void GAPLYR(const int& index, const double& band, const double& ysep, const double& angle, const double& yoff,
            const float& pen, double& rotated_xmin, int& status) {
  GAPCLR();
  close_arrays();
  g.band = band, g.ysep = ysep, g.yoff = yoff, g.pen = pen;
  g.cs = std::cos(angle * 0.017453292);
  g.sn = std::sin(angle * 0.017453292);
  sub_lines(band, pen, 1.0);
  g.held = false;
  g.single_arc = 0;
  g.coverage = false;
  int type = 0, first = 0, count = 0;
  double box[4] = {}, pts[4] = {};
  LYRGSH(index, 2, type, 0.0, box, first, count, pts, status);
  if (status != 0) return;
  ROTBX(box, g.rbox, g.cs, g.sn);
  g.next = 1;
  g.ncross = 0;
  g.last = g.rbox[1] - g.ysep;
  rotated_xmin = g.rbox[0];
  g.created = true;
  status = 0;
}

void GAPLBD(const int& index, const double& line, const double& top, const double& ysep, const double& band,
            const int& sub_count, const double& sub_step, const double& cs, const double& sn, int& count, int& status) {
  (void)band;
  g.ysep = ysep, g.nsub = sub_count, g.step = sub_step, g.cs = cs, g.sn = sn;
  g.cross.clear();
  g.sides.clear();
  g.border.clear();
  count = 0;
  const double w[4] = {GAPNDG(prj::VALMAP(9), -1), GAPNDG(prj::VALMAP(10), -1), GAPNDG(prj::VALMAP(11), 1),
                       GAPNDG(prj::VALMAP(12), 1)};
  g.id = GAPPOL();
  int type = 0, first = 0, n = 0;
  double box[4] = {};
  std::vector<double> buf(1000);
  LYRGSH(index, 500, type, 0.0, box, first, n, buf.data(), status);
  if (status != 0) return;
  std::vector<double> pbox = {box[0], box[1], box[2], box[3]};
  project(pbox, 2, 1);
  const double pb[4] = {pbox[0], pbox[1], pbox[2], pbox[3]};
  int rel = 1;
  vm::BOXCMP(w, pb, rel);
  const bool all_inside = rel == 0;
  WindowClip ring;
  for (int start = 1; start <= n; start += 499) {
    const int k = std::min(500, n - start + 1);
    if (k < 2 && start > 1) break;
    std::vector<double> piece(2 * static_cast<std::size_t>(k));
    if (start == 1) {
      std::copy(buf.begin(), buf.begin() + 2 * k, piece.begin());
    } else {
      int s = 0;
      LYRGPT(k, start, piece.data(), s);
      if (s != 0) break;
    }
    project(piece, k, 1);
    if (all_inside) {
      rotated_crossings(piece, line, top);
      continue;
    }
    for (const auto& part : ring.add(w, piece)) rotated_crossings(part, line, top);
  }
  join_border(w, ring.found, ring.noted_outside, all_inside, ring.parity, line, top, identity);
  count = static_cast<int>(g.cross.size() / 2);
  status = count > 0 ? 0 : -2;
}

void GAPNXT(const int& index, double& x1, double& x2, double& y, int& status) {
  // Lines no distance apart would never advance (a polygon of no height
  // gives GAPLAB such a spacing): there are none.
  if (!(g.ysep > 0) || !std::isfinite(g.ysep)) {
    status = -1;
    close_arrays();
    return;
  }
  if (g.next > g.ncross) {
    for (int attempts = 0;; ++attempts) {
      double ax = 0, ay = 0;
      mc::TRNMAP(0, 0, ax, ay, 1);
      const double a = -g.sn * ax + g.cs * ay;
      double l = g.ysep * std::trunc((g.last - a) / g.ysep) + g.yoff + a;
      while (g.last > l) l += g.ysep;
      double top = g.rbox[3] + g.ysep;
      if (!(top > l)) {
        status = -1;
        close_arrays();
        return;
      }
      g.last = top;
      bool built = false;
      for (int halving = 0; halving < 60; ++halving) {
        int count = 0, st = 0;
        if (g.coverage)
          GAPBLD(g.arc_channel, g.pal_channel, l, top, g.ysep, g.band, g.nsub, g.step, g.cs, g.sn, count, st);
        else GAPLBD(index, l, top, g.ysep, g.band, g.nsub, g.step, g.cs, g.sn, count, st);
        if (st == -2) break;
        if (st == 0) {
          g.ncross = count;
          SRTGAP(count);
          g.next = 1;
          built = true;
          break;
        }
        top = (top + l) / 2;
      }
      if (built) break;
      if (attempts > 1000) {
        status = -1;
        close_arrays();
        return;
      }
    }
  }
  const int n = g.next;
  if (n + 1 > g.ncross) {
    status = -1;
    return;
  }
  const double y1 = g.cross[2 * (n - 1)], xa = g.cross[2 * (n - 1) + 1];
  const double y2 = g.cross[2 * n], xb = g.cross[2 * n + 1];
  if (y1 != y2) {
    vm::mesintC(g.id);
    vm::nonftlC("Error: Point sequence error in GAPNXT. IDPOLY=%1%");
    vm::mesdblC(g.ysep, 3);
    vm::mesdblC(g.yoff, 3);
    vm::mesdblC(g.cs, 3);
    vm::mesdblC(g.sn, 3);
    vm::nonftlC("YSEP=%1% YOFF=%2% COS=%3% SIN=%4%");
    vm::mesdblC(y1, 3);
    vm::mesdblC(xa, 3);
    vm::mesdblC(y2, 3);
    vm::mesdblC(xb, 3);
    vm::nonftlC("Y1=%1% X1=%2% Y2=%3% X2=%4%");
    vm::fatalC("(GAPNXT)");
  }
  x1 = xa, x2 = xb, y = y1;
  g.next += 2;
  status = 0;
}

void GAPMRG(const int& index, double& x1, double& x2, double& y, int& status) {
  if (g.held) {
    x1 = g.hx1, x2 = g.hx2, y = g.hy, status = g.hst;
    g.held = false;
  } else {
    GAPNXT(index, x1, x2, y, status);
  }
  if (status != 0) return;
  for (;;) {
    double a = 0, b = 0, yy = 0;
    int st = 0;
    GAPNXT(index, a, b, yy, st);
    if (st != 0 || yy != y || std::fabs(a - x2) >= 5e-11) {
      g.held = true;
      g.hx1 = a, g.hx2 = b, g.hy = yy, g.hst = st;
      return;
    }
    x2 = b;
  }
}

void GAPLAB(const int& index, double (&point)[2], int& status) {
  int type = 0, first = 0, count = 0;
  double box[4] = {}, pts[4] = {};
  LYRGSH(index, 2, type, 0.0, box, first, count, pts, status);
  if (status != 0) return;
  double xmin = 0;
  GAPLYR(index, 0.0, (box[3] - box[1]) / 5, 0.0, 0.0, 0.0f, xmin, status);
  if (status != 0) return;
  double best = -9.9e9, bx = 0, by = 0;
  for (;;) {
    double x1 = 0, x2 = 0, y = 0;
    int st = 0;
    GAPMRG(index, x1, x2, y, st);
    if (st != 0) break;
    if (std::fabs(x2 - x1) > best) {
      best = std::fabs(x2 - x1);
      bx = (x1 + x2) / 2;
      by = y;
    }
  }
  g.held = false;
  if (best > 0) {
    point[0] = bx, point[1] = by;
    status = 0;
  } else {
    point[0] = point[1] = 0;
    status = -1;
  }
}

void GAPBOX(const int& index, const double& w, const double& h, const double& s0, double (&box)[4], int& status) {
  struct Column {
    double x1, x2, yf, yl;
  };
  const auto score_of = [&](double width, double height) {
    const double r = std::min(width / w, height / h);
    return r * r * h * w;
  };
  if (!(s0 > 0) || !(w > 0) || !(h > 0)) {
    status = -1;
    return;
  }
  for (double ysep = s0;; ysep += s0) {
    double xmin = 0;
    GAPLYR(index, 0.0, ysep, 0.0, 0.0, 0.0f, xmin, status);
    if (status != 0) return;
    std::vector<Column> open;
    double best = w * h;
    bool found = false, restart = false;
    Column result{0, w, 0, h};
    double current_line = -9.9e99, reference = -9.9e99;
    for (;;) {
      double x1 = 0, x2 = 0, y = 0;
      int st = 0;
      GAPMRG(index, x1, x2, y, st);
      if (st != 0) break;
      if (y != current_line) {
        reference = std::min(current_line, y);
        if (current_line < -9e99) reference = y;
        current_line = y;
      }
      const double len = x2 - x1;
      if ((len / w) * (len / w) * h * w <= best) continue;
      bool covered = false;
      std::vector<Column> next;
      for (const Column& c : open) {
        const double sc = score_of(c.x2 - c.x1, c.yl - c.yf);
        if (sc >= best) {
          best = sc;
          result = c;
          found = true;
        }
        const double wr = (c.x2 - c.x1) / w;
        if (c.yl < reference || wr * wr * h * w < best) continue;  // closed
        next.push_back(c);
        const double ox1 = std::max(c.x1, x1), ox2 = std::min(c.x2, x2);
        if (ox2 - ox1 == len) covered = true;
        const double orr = (ox2 - ox1) / w;
        if (ox2 - ox1 > 0 && orr * orr * h * w > best) next.push_back({ox1, ox2, c.yf, y});
      }
      if (!covered) next.push_back({x1, x2, y, y});
      open = std::move(next);
      if (open.size() > 298) {
        restart = true;
        break;
      }
    }
    if (restart) continue;
    for (const Column& c : open) {
      const double sc = score_of(c.x2 - c.x1, c.yl - c.yf);
      if (sc >= best) {
        best = sc;
        result = c;
        found = true;
      }
    }
    g.held = false;
    box[0] = result.x1, box[1] = result.x2, box[2] = result.yf, box[3] = result.yl;
    status = found ? 0 : -1;
    return;
  }
}

// ---------------------------------------------------------------- coverage form

void GAPCOV(const int& arc_channel, const int& pal_channel, const int& polygon, const double& band, const double& ysep,
            const double& angle, const double& yoff, const float& pen, double& rotated_xmin, int& status) {
  GAPCLR();
  close_arrays();
  g.band = band, g.ysep = ysep, g.yoff = yoff, g.pen = pen;
  g.cs = std::cos(angle * 0.017453292);
  g.sn = std::sin(angle * 0.017453292);
  sub_lines(band, pen, 1.01);
  g.held = false;
  g.coverage = true;
  g.arc_channel = arc_channel;
  g.pal_channel = pal_channel;
  g.id = polygon;
  double box[4] = {};
  if (pal_channel != -1) {
    auto pal = std::make_unique<vm::PalRecord>();
    status = vm::palrdrC(pal_channel, polygon, pal.get());
    if (status != 0) return;
    std::copy(pal->box, pal->box + 4, box);
    g.single_arc = 0;
  } else {
    auto arc = std::make_unique<vm::ArcRecord>();
    status = vm::arcrdrC(arc_channel, polygon, arc.get());
    if (status != 0) return;
    const int n = std::clamp(arc->n, 0, vm::kArcMaxVertices);
    if (n < 2 || arc->xy[0] != arc->xy[2 * (n - 1)] || arc->xy[1] != arc->xy[2 * (n - 1) + 1]) {
      status = -1;  // an arc that does not close is no polygon
      return;
    }
    vm::BOXFD2(arc->xy, n, box);
    g.single_arc = 1;
  }
  ROTBX(box, g.rbox, g.cs, g.sn);
  g.next = 1;
  g.ncross = 0;
  g.last = g.rbox[1] - g.ysep;
  rotated_xmin = g.rbox[0];
  g.created = true;
  status = 0;
}

void GAPBLD(const int& arc_channel, const int& pal_channel, const double& line, const double& top, const double& ysep,
            const double& band, const int& sub_count, const double& sub_step, const double& cs, const double& sn,
            int& count, int& status) {
  (void)band;
  g.ysep = ysep, g.nsub = sub_count, g.step = sub_step, g.cs = cs, g.sn = sn;
  g.cross.clear();
  count = 0;
  // The map's window on the page, in a frame at its first corner turned by
  // the map's angle.
  double ax = 0, ay = 0, bx = 0, by = 0;
  mc::TRNMAP(prj::VALMAP(17), prj::VALMAP(18), ax, ay, 1);
  mc::TRNMAP(prj::VALMAP(19), prj::VALMAP(20), bx, by, 1);
  const double ma = prj::VALMAP(6) * 0.017453292, mcs = std::cos(ma), msn = std::sin(ma);
  const auto turn = [&](double& x, double& y) {
    const double dx = x - ax, dy = y - ay;
    x = dx * mcs - dy * msn;
    y = dx * msn + dy * mcs;
  };
  const auto back = [&](double& x, double& y) {
    const double xx = x * mcs + y * msn + ax, yy = y * mcs - x * msn + ay;
    x = xx, y = yy;
  };
  double tbx = bx, tby = by;
  turn(tbx, tby);
  const double w[4] = {GAPNDG(std::min(0.0, tbx), -1), GAPNDG(std::min(0.0, tby), -1), GAPNDG(std::max(0.0, tbx), 1),
                       GAPNDG(std::max(0.0, tby), 1)};
  // The boundary's arcs, each one piece.
  std::vector<int> arcs;
  double box[4] = {};
  auto arc = std::make_unique<vm::ArcRecord>();
  if (pal_channel != -1) {
    auto pal = std::make_unique<vm::PalRecord>();
    if ((status = vm::palrdrC(pal_channel, g.id, pal.get())) != 0) return;
    std::copy(pal->box, pal->box + 4, box);
    for (int i = 0; i < std::max(pal->n, 0); ++i) {
      if (i > 0 && i % vm::kPalBlock == 0 && vm::palrdmC(pal_channel, i + 1, pal.get()) != 0) {
        status = -1;
        return;
      }
      arcs.push_back(pal->e[3 * (i % vm::kPalBlock)]);
    }
  } else {
    arcs.push_back(g.id);
    if ((status = vm::arcrdrC(arc_channel, g.id, arc.get())) != 0) return;
    vm::BOXFD2(arc->xy, std::clamp(arc->n, 0, vm::kArcMaxVertices), box);
  }
  std::vector<double> corners = {box[0], box[1], box[2], box[3]};
  project(corners, 2, 1);
  double tb[4] = {1e300, 1e300, -1e300, -1e300};
  for (double x : {corners[0], corners[2]})
    for (double y : {corners[1], corners[3]}) {
      double u = x, v = y;
      turn(u, v);
      tb[0] = std::min(tb[0], u), tb[1] = std::min(tb[1], v), tb[2] = std::max(tb[2], u), tb[3] = std::max(tb[3], v);
    }
  int rel = 1;
  vm::BOXCMP(w, tb, rel);
  const bool all_inside = rel == 0;
  const bool weed = VALCLN(12) == 1 && VALCLN(11) > 0;
  const double tolerance = weed ? mc::TRNDIS(VALCLN(11)) : 0;
  WindowClip ring;
  for (const int a : arcs) {
    if (a == 0) continue;
    if (vm::arcrdrC(arc_channel, std::abs(a), arc.get()) != 0) vm::fatalC("CANNOT READ ARC (GAPBLD)");
    if (pal_channel != -1 && arc->lpoly == arc->rpoly) continue;
    int k = std::clamp(arc->n, 0, vm::kArcMaxVertices);
    std::vector<double> piece(arc->xy, arc->xy + 2 * k);
    if (a < 0) GAPREV(piece.data(), k);
    project(piece, k, 1);
    if (weed && k > 2) {
      std::vector<int> kept(static_cast<std::size_t>(k));
      if (VALCLN(30) == 2) vm::REDBND(piece.data(), k, tolerance, kept.data());
      else vm::REDUCE(piece.data(), k, tolerance, kept.data());
      piece.resize(2 * static_cast<std::size_t>(k));
    }
    if (all_inside) {
      rotated_crossings(piece, line, top);
      continue;
    }
    for (int i = 0; i < k; ++i) turn(piece[2 * i], piece[2 * i + 1]);
    for (auto& part : ring.add(w, piece)) {
      for (std::size_t i = 0; i + 1 < part.size(); i += 2) back(part[i], part[i + 1]);
      rotated_crossings(part, line, top);
    }
  }
  join_border(w, ring.found, ring.noted_outside, all_inside, ring.parity, line, top, back);
  count = static_cast<int>(g.cross.size() / 2);
  status = count > 0 ? 0 : -2;
}

}  // namespace vp
