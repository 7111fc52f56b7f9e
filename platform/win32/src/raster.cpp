// The rasterizer: spans under clipping and raster operations, thin lines,
// area fills in both fill modes, wide pen outlines and ellipse rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi_internal.hpp"

namespace win32::detail {

std::uint32_t apply_rop2(int rop2, std::uint32_t p, std::uint32_t d) {
  // The mode less one is the truth table: bit (P << 1 | D) of it is the
  // result for pen bit P over destination bit D.
  const unsigned f = static_cast<unsigned>(rop2 - 1) & 0xF;
  std::uint32_t r = 0;
  if (f & 8) r |= p & d;
  if (f & 4) r |= p & ~d;
  if (f & 2) r |= ~p & d;
  if (f & 1) r |= ~p & ~d;
  return r;
}

std::uint32_t apply_rop3(unsigned rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Bit (P << 2 | S << 1 | D) of the operation's code byte.
  const unsigned f = (rop >> 16) & 0xFF;
  switch (f) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0x33: return ~s;
    default: break;
  }
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(f & (1u << i))) continue;
    const std::uint32_t mp = (i & 4) ? p : ~p;
    const std::uint32_t ms = (i & 2) ? s : ~s;
    const std::uint32_t md = (i & 1) ? d : ~d;
    r |= mp & ms & md;
  }
  return r;
}

void Raster::span(int y, int x0, int x1) {
  if (x1 <= x0) return;
  const int ty = y + origin.y;
  const std::uint32_t mask = s.mask();
  for (const RECT& c : clip) {
    if (ty < c.top || ty >= c.bottom) continue;
    const int a = std::max(x0 + origin.x, static_cast<int>(c.left));
    const int b = std::min(x1 + origin.x, static_cast<int>(c.right));
    if (a >= b) continue;
    std::uint32_t* row = &s.at(0, ty);
    if (!paint.tiled) {
      const std::uint32_t p = paint.value;
      switch (paint.rop2) {
        case R2_COPYPEN: std::fill(row + a, row + b, p & mask); break;
        case R2_XORPEN:
          for (int x = a; x < b; ++x) row[x] = (row[x] ^ p) & mask;
          break;
        case R2_NOP: break;
        default:
          for (int x = a; x < b; ++x) row[x] = apply_rop2(paint.rop2, p, row[x]) & mask;
      }
    } else {
      const std::uint32_t* trow = &paint.tile[static_cast<std::size_t>(y & 7) * 8];
      for (int x = a; x < b; ++x) {
        const std::uint32_t p = trow[(x - origin.x) & 7];
        row[x] = apply_rop2(paint.rop2, p, row[x]) & mask;
      }
    }
  }
}

namespace {

// A line wholly inside one clip rectangle: the same steps, written straight
// into the rows.
template <class Op>
void direct_line(Raster& r, POINT a, int dx, int dy, int sx, int sy, Op op) {
  const int w = r.s.width;
  std::uint32_t* p = &r.s.at(a.x + r.origin.x, a.y + r.origin.y);
  const long step_y = sy * static_cast<long>(w);
  if (dx >= dy) {
    int err = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      op(*p);
      if (err > 0) {
        p += step_y;
        err -= 2 * dx;
      }
      err += 2 * dy;
      p += sx;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      op(*p);
      if (err > 0) {
        p += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
      p += step_y;
    }
  }
}

}  // namespace

void thin_line(Raster& r, POINT a, POINT b) {
  const int x = a.x, y = a.y;
  // The deltas of the widest coordinates need 64 bits.
  const long long dx = std::llabs(static_cast<long long>(b.x) - a.x),
                  dy = std::llabs(static_cast<long long>(b.y) - a.y);
  const int sx = b.x > a.x ? 1 : -1, sy = b.y > a.y ? 1 : -1;
  if (dy == 0) {  // horizontal: one span
    if (sx > 0) r.span(y, x, b.x);
    else r.span(y, b.x + 1, x + 1);
    return;
  }
  const auto [row_lo, row_hi] = r.rows();
  if (std::max(a.y, b.y) < row_lo || std::min(a.y, b.y) >= row_hi) return;
  if (r.clip.size() == 1 && !r.paint.tiled) {
    const RECT& c = r.clip.front();
    auto in = [&](POINT p) {
      const long tx = static_cast<long>(p.x) + r.origin.x, ty = static_cast<long>(p.y) + r.origin.y;
      return tx >= c.left && tx < c.right && ty >= c.top && ty < c.bottom;
    };
    if (in(a) && in(b)) {
      const std::uint32_t v = r.paint.value & r.s.mask(), mask = r.s.mask();
      const int mode = r.paint.rop2;
      switch (mode) {
        case R2_COPYPEN:
          direct_line(r, a, static_cast<int>(dx), static_cast<int>(dy), sx, sy, [v](std::uint32_t& d) { d = v; });
          break;
        case R2_XORPEN:
          direct_line(r, a, static_cast<int>(dx), static_cast<int>(dy), sx, sy, [v](std::uint32_t& d) { d ^= v; });
          break;
        case R2_NOP: break;
        default:
          direct_line(r, a, static_cast<int>(dx), static_cast<int>(dy), sx, sy,
                      [v, mask, mode](std::uint32_t& d) { d = apply_rop2(mode, v, d) & mask; });
      }
      return;
    }
  }
  // Only the steps along the main axis that fall inside the clip region's
  // box are walked: a line reaching far outside the picture costs no more
  // than one across it. The walk starts at the first such step with the
  // state the steps before it would have left (after k_i = ceil((2 dy i -
  // dx) / 2 dx) steps of the minor axis, the error term 2 dy (i + 1) - dx -
  // 2 dx k_i), so the pixels are those of the whole walk.
  if (r.clip.empty()) return;
  long long left = r.clip.front().left, right = r.clip.front().right;
  long long top = r.clip.front().top, bottom = r.clip.front().bottom;
  for (const RECT& c : r.clip) {
    left = std::min<long long>(left, c.left);
    right = std::max<long long>(right, c.right);
    top = std::min<long long>(top, c.top);
    bottom = std::max<long long>(bottom, c.bottom);
  }
  const bool x_major = dx >= dy;
  const long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
  const long long from = x_major ? a.x : a.y, step = x_major ? sx : sy;
  const long long lo = (x_major ? left - r.origin.x : top - r.origin.y);
  const long long hi = (x_major ? right - r.origin.x : bottom - r.origin.y);
  // Steps i with lo <= from + step * i < hi.
  long long first = step > 0 ? lo - from : from - hi + 1;
  long long last = step > 0 ? hi - from : from - lo + 1;
  first = std::max<long long>(first, 0);
  last = std::min<long long>(last, major);
  if (first >= last) return;
  // (The products of coordinate deltas need 128 bits.)
  using wide = __int128;
  wide k = 0;
  if (const wide num = wide{2} * minor * first - major; num > 0) k = (num + wide{2} * major - 1) / (wide{2} * major);
  // The error term stays within [-2 major, 2 minor] whatever step it is.
  long long err = static_cast<long long>(wide{2} * minor * (first + 1) - major - wide{2} * major * k);
  long long u = from + step * first;
  long long v = static_cast<long long>(x_major ? a.y + sy * k : a.x + sx * k);
  const long long vstep = x_major ? sy : sx;
  for (long long i = first; i < last; ++i) {
    if (x_major) r.pixel(static_cast<int>(u), static_cast<int>(v));
    else r.pixel(static_cast<int>(v), static_cast<int>(u));
    if (err > 0) {
      v += vstep;
      err -= 2 * major;
    }
    err += 2 * minor;
    u += step;
  }
}

namespace {

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int dir;
  int ytop, yend;  // rows [ytop, yend) that it crosses
};

}  // namespace

void fill_polygons(Raster& r, const std::vector<FPoint>& points, const std::vector<int>& rings, bool winding) {
  std::vector<Edge> edges;
  edges.reserve(points.size());
  int row_lo = 0, row_hi = 0;
  bool have_clip = false;
  for (const RECT& c : r.clip) {
    const int lo = c.top - r.origin.y, hi = c.bottom - r.origin.y;
    if (!have_clip) {
      row_lo = lo;
      row_hi = hi;
      have_clip = true;
    } else {
      row_lo = std::min(row_lo, lo);
      row_hi = std::max(row_hi, hi);
    }
  }
  if (!have_clip) return;
  std::size_t base = 0;
  for (int n : rings) {
    for (int i = 0; i < n; ++i) {
      FPoint a = points[base + i], b = points[base + (i + 1) % n];
      if (a.y == b.y) continue;
      int dir = 1;
      if (a.y > b.y) {
        std::swap(a, b);
        dir = -1;
      }
      // Rows y with a.y <= y < b.y: the top end counts, the bottom not.
      const double top = std::ceil(a.y), end = std::ceil(b.y);
      const int ytop = static_cast<int>(std::max(top, static_cast<double>(row_lo)));
      const int yend = static_cast<int>(std::min(end, static_cast<double>(row_hi)));
      if (ytop >= yend) continue;
      edges.push_back({a.x, a.y, b.x, b.y, dir, ytop, yend});
    }
    base += static_cast<std::size_t>(n);
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.ytop < q.ytop; });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  std::size_t next = 0;
  int y = edges.front().ytop;
  while (next < edges.size() || !active.empty()) {
    if (active.empty() && next < edges.size() && edges[next].ytop > y) y = edges[next].ytop;
    while (next < edges.size() && edges[next].ytop <= y) active.push_back(&edges[next++]);
    std::erase_if(active, [y](const Edge* e) { return e->yend <= y; });
    if (active.empty()) continue;
    xs.clear();
    for (const Edge* e : active) {
      const double x = e->x0 + (y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
      xs.emplace_back(x, e->dir);
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += winding ? xs[i].second : 1;
      const bool inside = winding ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      // A left edge's points count in, a right edge's out.
      const double xl = std::ceil(xs[i].first), xr = std::ceil(xs[i + 1].first);
      const double lo = std::max(xl, -1.0e9), hi = std::min(xr, 1.0e9);
      if (lo < hi) r.span(y, static_cast<int>(lo), static_cast<int>(hi));
    }
    ++y;
  }
}

namespace {

double signed_area(const std::vector<FPoint>& p, std::size_t from, std::size_t n) {
  double a = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const FPoint& u = p[from + i];
    const FPoint& v = p[from + (i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

struct Pieces {
  std::vector<FPoint> pts;
  std::vector<int> rings;
  void add(std::initializer_list<FPoint> ring) {
    const std::size_t from = pts.size();
    pts.insert(pts.end(), ring);
    const std::size_t n = ring.size();
    // Every piece turns the same way, so that the winding fill is their union.
    if (signed_area(pts, from, n) < 0) std::reverse(pts.begin() + static_cast<long>(from), pts.end());
    rings.push_back(static_cast<int>(n));
  }
  void circle(FPoint c, double radius) {
    const int n = std::clamp(static_cast<int>(radius * 4), 8, 64);
    const std::size_t from = pts.size();
    for (int i = 0; i < n; ++i) {
      const double t = 2 * M_PI * i / n;
      pts.push_back({c.x + radius * std::cos(t), c.y + radius * std::sin(t)});
    }
    if (signed_area(pts, from, static_cast<std::size_t>(n)) < 0)
      std::reverse(pts.begin() + static_cast<long>(from), pts.end());
    rings.push_back(n);
  }
};

}  // namespace

void wide_outline(Raster& r, const POINT* in, int count, bool closed, const Pen& pen) {
  // Points that repeat add no segment.
  std::vector<FPoint> p;
  for (int i = 0; i < count; ++i) {
    const FPoint q{static_cast<double>(in[i].x), static_cast<double>(in[i].y)};
    if (p.empty() || p.back().x != q.x || p.back().y != q.y) p.push_back(q);
  }
  if (closed && p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y) p.pop_back();
  const double hw = pen.width / 2.0;
  Pieces out;
  if (p.size() == 1) {
    if (pen.cap == PS_ENDCAP_ROUND) out.circle(p[0], hw);
    else if (pen.cap == PS_ENDCAP_SQUARE)
      out.add({{p[0].x - hw, p[0].y - hw},
               {p[0].x + hw, p[0].y - hw},
               {p[0].x + hw, p[0].y + hw},
               {p[0].x - hw, p[0].y + hw}});
    fill_polygons(r, out.pts, out.rings, true);
    return;
  }
  const std::size_t nseg = closed ? p.size() : p.size() - 1;
  auto unit = [&](std::size_t i) {
    const FPoint a = p[i], b = p[(i + 1) % p.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return FPoint{(b.x - a.x) / len, (b.y - a.y) / len};
  };
  for (std::size_t i = 0; i < nseg; ++i) {
    FPoint a = p[i], b = p[(i + 1) % p.size()];
    const FPoint u = unit(i);
    const FPoint n{-u.y * hw, u.x * hw};
    if (!closed && pen.cap == PS_ENDCAP_SQUARE) {
      if (i == 0) a = {a.x - u.x * hw, a.y - u.y * hw};
      if (i + 1 == nseg) b = {b.x + u.x * hw, b.y + u.y * hw};
    }
    out.add({{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}});
  }
  if (!closed && pen.cap == PS_ENDCAP_ROUND) {
    out.circle(p.front(), hw);
    out.circle(p.back(), hw);
  }
  // Joins at the inner points (all of them when closed).
  const std::size_t first = closed ? 0 : 1, last = closed ? p.size() : p.size() - 1;
  for (std::size_t k = first; k < last; ++k) {
    const FPoint c = p[k];
    if (pen.join == PS_JOIN_ROUND) {
      out.circle(c, hw);
      continue;
    }
    const FPoint u1 = unit((k + p.size() - 1) % p.size()), u2 = unit(k);
    const double cross = u1.x * u2.y - u1.y * u2.x;
    if (cross == 0) continue;
    const double s = cross > 0 ? -1 : 1;  // the outer side
    const FPoint n1{-u1.y * hw * s, u1.x * hw * s}, n2{-u2.y * hw * s, u2.x * hw * s};
    const FPoint e1{c.x + n1.x, c.y + n1.y}, e2{c.x + n2.x, c.y + n2.y};
    bool mitred = false;
    if (pen.join == PS_JOIN_MITER) {
      const double mx = n1.x + n2.x, my = n1.y + n2.y;
      const double half = std::hypot(mx, my) / 2;  // hw * cos(angle / 2)
      if (half > 0 && hw / half <= 10.0) {
        const double scale = hw * hw / (half * half * 2);
        out.add({c, e1, {c.x + mx * scale, c.y + my * scale}, e2});
        mitred = true;
      }
    }
    if (!mitred) out.add({c, e1, e2});
  }
  fill_polygons(r, out.pts, out.rings, true);
}

EllipseRows ellipse_rows(int l, int t, int r, int b, int ylo, int yhi) {
  EllipseRows out;
  if (r <= l || b <= t) return out;
  const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
  const double a = (r - l) / 2.0, bb = (b - t) / 2.0;
  const int from = std::max(t, ylo), to = std::min(b, yhi);
  out.first = from;
  if (from >= to) return out;
  out.rows.reserve(static_cast<std::size_t>(to - from));
  for (int y = from; y < to; ++y) {
    const double dy = (y - cy) / bb;
    const double hw = a * std::sqrt(std::max(0.0, 1 - dy * dy));
    int x0 = static_cast<int>(std::ceil(cx - hw)), x1 = static_cast<int>(std::floor(cx + hw));
    if (x0 > x1) {
      x0 = static_cast<int>(std::floor(cx));
      x1 = static_cast<int>(std::ceil(cx));
    }
    out.rows.emplace_back(std::max(x0, l), std::min(x1, r - 1));
  }
  return out;
}

std::pair<int, int> Raster::rows() const {
  if (clip.empty()) return {0, 0};
  int lo = clip.front().top, hi = clip.front().bottom;
  for (const RECT& c : clip) {
    lo = std::min(lo, static_cast<int>(c.top));
    hi = std::max(hi, static_cast<int>(c.bottom));
  }
  return {lo - origin.y, hi - origin.y};
}

}  // namespace win32::detail
