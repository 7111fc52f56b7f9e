// Clipping marker primitives to the outline of a shaded polygon.
//
// A polyline is cut at its crossings with the outline and the pieces between
// an entry and an exit are drawn. A filled ring (possibly several loops joined
// at repeated points) is intersected with the polygon by the crossing-chain
// method: the crossings along each outline ring are paired (entry into the
// marker, exit from it), the outline is followed inside a pair and the marker
// loop between pairs, and each closed chain becomes one filled piece with the
// holes that lie inside it.
#include "vplib/symbols/marker_clip.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"

namespace vp {

int mrkclip_point_inside(int n, std::span<const float> xs, std::span<const float> ys, double x, double y) {
  n = std::min<int>(n, static_cast<int>(std::min(xs.size(), ys.size())));
  int hits = 0;
  for (int i = 1; i < n; ++i) hits += vm::EDGE_RayIntersects(xs[i - 1], ys[i - 1], xs[i], ys[i], x, y);
  return hits % 2;
}

int mrkclip_segments_cross(const std::array<double, 4>& a, const std::array<double, 4>& b, std::array<double, 2>& point,
                           double& ta, double& tb) {
  const auto [ax1, ay1, ax2, ay2] = a;
  const auto [bx1, by1, bx2, by2] = b;
  const double d = (ay2 - ay1) * (bx2 - bx1) - (by2 - by1) * (ax2 - ax1);
  // Parallel segments never count as crossing: an end lying on the other
  // segment is met again by the neighbouring segment, which is not parallel.
  if (std::fabs(d) < 1e-6) return 0;
  ta = ((by2 - by1) * (ax1 - bx1) - (ay1 - by1) * (bx2 - bx1)) / d;
  tb = ((by1 - ay1) * (ax2 - ax1) - (ay2 - ay1) * (bx1 - ax1)) / d;
  if (!(ta > 1e-6 && ta < 1.000001 && tb > 1e-6 && tb < 1.000001)) return 0;
  point = {ax1 + ta * (ax2 - ax1), ay1 + ta * (ay2 - ay1)};
  return 1;
}

// ---- the crossing list ----

void mrkclip_list_init(CrossingList& list) {
  list.count = 0;
  list.head = 0;
  list.cursor = -1;
  list.crossings = 0;
  list.next.fill(-1);
}

namespace {

bool before(const PolylineCrossing& a, const PolylineCrossing& b) {
  return a.segment < b.segment || (a.segment == b.segment && a.parameter < b.parameter);
}

}  // namespace

void mrkclip_list_insert(CrossingList& list, const PolylineCrossing& entry) {
  if (list.count >= CrossingList::kMax) return;
  const int slot = list.count++;
  list.entries[slot] = entry;
  list.next[slot] = -1;
  if (slot == 0) {
    list.head = 0;
    return;
  }
  if (before(entry, list.entries[list.head])) {
    list.next[slot] = list.head;
    list.head = slot;
    return;
  }
  int k = list.head;
  while (list.next[k] != -1 && !before(entry, list.entries[list.next[k]])) k = list.next[k];
  list.next[slot] = list.next[k];
  list.next[k] = slot;
}

int mrkclip_list_first(CrossingList& list, PolylineCrossing& out) {
  if (list.count == 0) return 0;
  out = list.entries[list.head];
  list.cursor = list.next[list.head];
  return 1;
}

int mrkclip_list_next(CrossingList& list, PolylineCrossing& out) {
  if (list.cursor == -1) return 0;
  out = list.entries[list.cursor];
  list.cursor = list.next[list.cursor];
  return 1;
}

int mrkclip_list_after(const CrossingList& list, int k) { return list.next[k] == -1 ? list.head : list.next[k]; }

void mrkclip_cross_polyline(const XYList& line, const std::array<double, 4>& edge, CrossingList& list) {
  std::array<double, 2> p{};
  double ta = 0, tb = 0;
  for (int k = 1; k < line.count(); ++k) {
    const std::array<double, 4> seg{line.x[k - 1], line.y[k - 1], line.x[k], line.y[k]};
    if (mrkclip_segments_cross(seg, edge, p, ta, tb) == 0) continue;
    PolylineCrossing c;
    c.segment = k - 1;
    c.parameter = static_cast<float>(ta);
    c.kind = 1;
    c.x = static_cast<float>(p[0]);
    c.y = static_cast<float>(p[1]);
    const int before_count = list.count;
    mrkclip_list_insert(list, c);
    if (list.count > before_count) ++list.crossings;
  }
}

void mrkclip_rotate_ring(int n, std::span<float> xs, std::span<float> ys) {
  if (n < 1) return;
  std::rotate(xs.begin(), xs.begin() + 1, xs.begin() + n);
  std::rotate(ys.begin(), ys.begin() + 1, ys.begin() + n);
}

double mrkclip_kernel_value(int code) { return static_cast<double>(VALOF(code)); }

// ---- polylines ----

namespace {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  void start(double px, double py) { *this = {px, py, 0, 0}; }
  void grow(double px, double py) {
    if (px < x) {
      w += x - px;
      x = px;
    }
    if (x + w < px) w = px - x;
    if (py < y) {
      h += y - py;
      y = py;
    }
    if (y + h < py) h = py - y;
  }
  // Strict overlap with the box of the edge (x1, y1) -> (x2, y2).
  bool overlaps_edge(double x1, double y1, double x2, double y2) const {
    const double lx = std::min(x1, x2), ly = std::min(y1, y2);
    const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
    return x + w > lx && x < lx + dx && y + h > ly && y < ly + dy;
  }
};

void draw_piece(const XYList& out, bool test_length) {
  if (out.count() < 2) return;
  if (test_length && out.count() == 2 && std::hypot(out.x[1] - out.x[0], out.y[1] - out.y[0]) <= 0.00001) return;
  MOVE(out.x[0], out.y[0]);
  POLY(out.count(), out.x, out.y);
}

}  // namespace

int mrkclip_polyline(CrossingList& list, XYList& line, int n, std::span<const float> xs, std::span<const float> ys) {
  n = std::min<int>(n, static_cast<int>(std::min(xs.size(), ys.size())));
  mrkclip_list_init(list);
  if (line.count() == 0) return 0;
  Box box;
  box.start(line.x[0], line.y[0]);
  for (int k = 0; k < line.count(); ++k) {
    mrkclip_list_insert(list, PolylineCrossing{k, 0.0f, 2, line.x[k], line.y[k]});
    box.grow(line.x[k], line.y[k]);
  }
  for (int i = 1; i < n; ++i) {
    if (!box.overlaps_edge(xs[i - 1], ys[i - 1], xs[i], ys[i])) continue;
    mrkclip_cross_polyline(line, {xs[i - 1], ys[i - 1], xs[i], ys[i]}, list);
  }
  if (list.crossings == 0) return 0;

  XYList out;
  int c = 0;
  if (mrkclip_point_inside(n, xs, ys, line.x[0], line.y[0]) != 0) {
    c = 1;
    XY_Insert(out, line.x[0], line.y[0]);
  }
  for (int k = mrkclip_list_after(list, list.head); k != list.head; k = mrkclip_list_after(list, k)) {
    const PolylineCrossing& e = list.entries[k];
    if (e.kind == 1) {
      XY_Insert(out, e.x, e.y);
      ++c;
    } else if (c == 1) {
      XY_Insert(out, e.x, e.y);
    }
    if (c > 1) {
      draw_piece(out, true);
      out.clear();
      c = 0;
    }
  }
  if (c > 0) draw_piece(out, false);
  return 1;
}

// ---- filled rings ----

namespace {

constexpr int kMaxLoops = 9;
constexpr int kMaxCrossings = 99;
constexpr int kMaxOutput = 500;

struct Loop {
  int start = 0, end = 0;  // indices in the working ring; the end repeats the start
};

struct ClipCrossing {
  double x = 0, y = 0;
  int ring = 0, loop = 0;  // both numbered from 1
  int j = 0, i = 0;        // shade edge j-1 -> j, loop edge i-1 -> i
  double ts = 0, tl = 0;   // parameters along the shade edge and the loop edge
  int flag = 0;
  double loop_pos() const { return i + tl; }
  double shade_pos() const { return j + ts; }
};

bool same_point(const XYList& r, int a, int b) { return r.x[a] == r.x[b] && r.y[a] == r.y[b]; }

void refuse(const char* text) {
  vm::mesrtnC("mrkclip_polygon");
  vm::informC(text);
}

double ring_area(std::span<const float> xs, std::span<const float> ys, int first, int last) {
  double a = 0;
  for (int i = first + 1; i <= last; ++i)
    a += static_cast<double>(xs[i - 1]) * ys[i] - static_cast<double>(xs[i]) * ys[i - 1];
  return a / 2;
}

template <typename T>
void reverse_range(std::vector<T>& v, int first, int last) {
  std::reverse(v.begin() + first, v.begin() + last + 1);
}

class PolygonClip {
 public:
  PolygonClip(const XYList& ring, int n, std::span<const float> xs, std::span<const float> ys,
              std::span<const RingRange> rings, int ringcount)
      : src_(ring), n_(n), xs_(xs.begin(), xs.begin() + n), ys_(ys.begin(), ys.begin() + n) {
    rings_.assign(rings.begin(), rings.begin() + ringcount);
  }

  int run();

 private:
  bool find_loops();
  bool working_ring();
  void orient();
  int find_crossings();
  void chain();
  bool draw();
  int no_crossings();
  bool append(double x, double y) {
    if (XY_Insert(out_, static_cast<float>(x), static_cast<float>(y))) return true;
    overflow_ = true;
    return false;
  }
  void append_shade(const ClipCrossing& a, const ClipCrossing& b);
  void append_loop(const ClipCrossing& a, const ClipCrossing& b);
  // The pair list of one chain starting at crossing `first` (1-based).
  void append_chain(int first);
  int chain_end(int first) const {
    int a = first;
    while (c_[a + 1].flag != -9) a += 2;
    return a + 1;
  }
  void panel() {
    if (out_.count() >= 4) PANEL(out_.count() - 1, out_.x, out_.y);
    out_.clear();
  }

  const XYList& src_;
  int n_;
  std::vector<float> xs_, ys_;
  std::vector<RingRange> rings_;
  std::vector<Loop> loops_;
  XYList w_;
  int last_ = 0;
  std::vector<ClipCrossing> c_;  // c_[0] unused
  std::vector<bool> ring_crossed_, loop_crossed_;
  XYList out_;
  bool overflow_ = false;
  std::vector<std::pair<int, bool>> chain_first_;  // first crossing, touches the outer ring or loop
};

bool PolygonClip::find_loops() {
  const int last = src_.count() - 1;
  if (last < 9) {
    loops_.push_back({0, last});
    return true;
  }
  for (int h = 0; h < last - 4; ++h) {
    for (int o = h + 4; o <= last && h < last; ++o) {
      if (!same_point(src_, o, h)) continue;
      if (static_cast<int>(loops_.size()) >= kMaxLoops) {
        refuse("marker has more than 9 loops, try a simpler marker.");
        return false;
      }
      loops_.push_back({h, o});
      ++h;
    }
  }
  if (loops_.empty()) loops_.push_back({0, last});
  return true;
}

bool PolygonClip::working_ring() {
  const int last = src_.count() - 1;
  w_ = src_;
  if (loops_.size() > 1 && loops_[1].start <= loops_[0].end) {
    const int d = loops_[0].end - loops_.back().end;
    if (d > 0 && d <= last) {
      for (int k = 0; k <= last - d; ++k) {
        w_.x[d + k] = src_.x[k];
        w_.y[d + k] = src_.y[k];
      }
      for (int k = 0; k < d; ++k) {
        w_.x[k] = src_.x[last - d + k];
        w_.y[k] = src_.y[last - d + k];
      }
    }
  }
  // A ring that does not return to its first point is closed here.
  if (!same_point(w_, 0, last) && !XY_Insert(w_, w_.x[0], w_.y[0])) {
    refuse("marker ring has more than 500 points.");
    return false;
  }
  last_ = w_.count() - 1;
  loops_.clear();
  int prev = -1;
  for (int h = 2; h <= last_; ++h) {
    if (!same_point(w_, h, 0)) continue;
    if (static_cast<int>(loops_.size()) >= kMaxLoops) {
      refuse("marker has more than 9 loops, try a simpler marker.");
      return false;
    }
    if (prev < 0) loops_.push_back({0, h});
    else if (h - 1 - (prev + 1) >= 3) loops_.push_back({prev + 1, h - 1});
    prev = h;
  }
  if (loops_.empty()) loops_.push_back({0, last_});
  return true;
}

// The crossing chains follow the outline and the marker in the direction of
// their points, which needs both to keep their inside on the same side: outer
// rings run clockwise and holes counter-clockwise.
void PolygonClip::orient() {
  for (std::size_t k = 0; k < rings_.size(); ++k) {
    const auto [f, l] = rings_[k];
    const double a = ring_area(xs_, ys_, f, l);
    if ((k == 0 && a > 0) || (k > 0 && a < 0)) {
      reverse_range(xs_, f, l);
      reverse_range(ys_, f, l);
    }
  }
  for (std::size_t k = 0; k < loops_.size(); ++k) {
    const auto [s, e] = loops_[k];
    const double a = ring_area(w_.x, w_.y, s, e);
    if ((k == 0 && a > 0) || (k > 0 && a < 0)) {
      reverse_range(w_.x, s, e);
      reverse_range(w_.y, s, e);
    }
  }
}

int PolygonClip::find_crossings() {
  Box box;
  box.start(w_.x[0], w_.y[0]);
  for (int k = 0; k <= last_; ++k) box.grow(w_.x[k], w_.y[k]);
  c_.assign(1, ClipCrossing{});
  ring_crossed_.assign(rings_.size() + 1, false);
  loop_crossed_.assign(loops_.size() + 1, false);
  for (std::size_t r = 0; r < rings_.size(); ++r) {
    const auto [f, l] = rings_[r];
    const std::size_t ring_first = c_.size();
    for (int j = f + 1; j <= l; ++j) {
      if (!box.overlaps_edge(xs_[j - 1], ys_[j - 1], xs_[j], ys_[j])) continue;
      const std::array<double, 4> shade{xs_[j - 1], ys_[j - 1], xs_[j], ys_[j]};
      const std::size_t edge_first = c_.size();
      for (std::size_t lp = 0; lp < loops_.size(); ++lp) {
        for (int i = loops_[lp].start + 1; i <= loops_[lp].end; ++i) {
          std::array<double, 2> p{};
          double ts = 0, tl = 0;
          if (mrkclip_segments_cross(shade, {w_.x[i - 1], w_.y[i - 1], w_.x[i], w_.y[i]}, p, ts, tl) == 0) continue;
          if (static_cast<int>(c_.size()) > kMaxCrossings) {
            refuse("marker crosses the outline more than 99 times, try a smaller marker size.");
            return -1;
          }
          c_.push_back({p[0], p[1], static_cast<int>(r) + 1, static_cast<int>(lp) + 1, j, i, ts, tl, 0});
          loop_crossed_[lp + 1] = true;
        }
      }
      std::stable_sort(c_.begin() + edge_first, c_.end(),
                       [](const ClipCrossing& a, const ClipCrossing& b) { return a.ts < b.ts - 1e-5; });
    }
    if (c_.size() - ring_first >= 2 && XY_PtInside(w_, xs_[f], ys_[f]) != 0)
      std::rotate(c_.begin() + ring_first, c_.begin() + ring_first + 1, c_.end());
    ring_crossed_[r + 1] = c_.size() > ring_first;
  }
  return static_cast<int>(c_.size()) - 1;
}

void PolygonClip::chain() {
  const int total = static_cast<int>(c_.size()) - 1;
  int first = 1;
  auto swap_pairs = [&](int p, int q) {
    std::swap(c_[p], c_[q]);
    std::swap(c_[p + 1], c_[q + 1]);
  };
  for (int a = 2; a <= total - 2; a += 2) {
    const ClipCrossing& ca = c_[a];
    auto along = [&](const ClipCrossing& x) {
      return x.loop_pos() < ca.loop_pos() - 1e-5 ? x.loop_pos() + last_ : x.loop_pos();
    };
    // The next pair: the one entering next along crossing a's loop.
    for (int c = a + 3; c <= total - 1; c += 2) {
      const bool c_on = c_[c].loop == ca.loop, cur_on = c_[a + 1].loop == ca.loop;
      if ((c_on && !cur_on) || (c_on && cur_on && along(c_[c]) < along(c_[a + 1]) - 1e-5)) swap_pairs(a + 1, c);
    }
    const ClipCrossing& cf = c_[first];
    bool closes = false;
    if (ca.loop == cf.loop) {
      if (c_[a + 1].loop != ca.loop) {
        closes = true;
      } else {
        const double fpos = cf.loop_pos() < ca.loop_pos() + 1e-5 ? cf.loop_pos() + last_ : cf.loop_pos();
        closes = fpos < along(c_[a + 1]) + 1e-5;
      }
    }
    if (!closes) continue;
    // The next chain starts at the pair that comes first along the outline.
    const double base = c_[first].shade_pos();
    auto shade_along = [&](const ClipCrossing& x) {
      return x.shade_pos() < base - 1e-5 ? x.shade_pos() + n_ : x.shade_pos();
    };
    const int ring0 = c_[first].ring;
    for (int c = a + 3; c <= total - 1; c += 2) {
      const ClipCrossing& cc = c_[c];
      const ClipCrossing& cur = c_[a + 1];
      if (ring0 > cur.ring || (cc.ring >= ring0 && cc.ring < cur.ring) ||
          (cc.ring == cur.ring && shade_along(cc) < shade_along(cur)))
        swap_pairs(a + 1, c);
    }
    c_[a].flag = -9;
    first = a + 1;
  }
  c_[total].flag = -9;
  // Each chain's first crossing: 1 when the chain touches the outer ring or
  // the marker's outer loop, -1 for an inner chain.
  for (int s = 1; s <= total;) {
    const int e = chain_end(s);
    bool outer = false;
    for (int k = s; k <= e; ++k) outer = outer || c_[k].ring == 1 || c_[k].loop == 1;
    if (c_[s].flag != -9) c_[s].flag = outer ? 1 : -1;
    chain_first_.push_back({s, outer});
    s = e + 1;
  }
}

void PolygonClip::append_shade(const ClipCrossing& a, const ClipCrossing& b) {
  const auto [f, l] = rings_[a.ring - 1];
  const int span = l - f;
  int end = b.j;
  if (end < a.j || (end == a.j && b.ts < a.ts - 1e-9)) end += span;
  for (int k = a.j; k < end; ++k) {
    const int idx = k > l ? k - span : k;
    append(xs_[idx], ys_[idx]);
  }
}

void PolygonClip::append_loop(const ClipCrossing& a, const ClipCrossing& b) {
  const Loop lp = loops_[a.loop - 1];
  const int span = lp.end - lp.start;
  int end = b.i;
  if (end < a.i || (end == a.i && b.tl < a.tl - 1e-9)) end += span;
  for (int k = a.i; k < end; ++k) {
    const int idx = k > lp.end ? k - span : k;
    append(w_.x[idx], w_.y[idx]);
  }
}

void PolygonClip::append_chain(int first) {
  const int e = chain_end(first);
  for (int a = first; a < e; a += 2) {
    append(c_[a].x, c_[a].y);
    append_shade(c_[a], c_[a + 1]);
    append(c_[a + 1].x, c_[a + 1].y);
    append_loop(c_[a + 1], a + 1 == e ? c_[first] : c_[a + 2]);
  }
  append(c_[first].x, c_[first].y);
}

bool PolygonClip::draw() {
  for (const auto& [s, outer] : chain_first_) {
    if (!outer) continue;
    out_.clear();
    append_chain(s);
    const XYList piece = out_;
    const float px = out_.x[0], py = out_.y[0];
    for (const auto& [t, touches] : chain_first_) {
      if (touches || XY_PtInside(piece, c_[t].x, c_[t].y) == 0) continue;
      append_chain(t);
      append(px, py);
    }
    for (std::size_t r = 1; r < rings_.size(); ++r) {
      const auto [f, l] = rings_[r];
      if (ring_crossed_[r + 1] || XY_PtInside(piece, xs_[f], ys_[f]) == 0 || XY_PtInside(w_, xs_[f], ys_[f]) == 0)
        continue;
      for (int k = f; k <= l; ++k) append(xs_[k], ys_[k]);
      append(px, py);
    }
    for (std::size_t lp = 1; lp < loops_.size(); ++lp) {
      if (loop_crossed_[lp + 1]) continue;
      const Loop L = loops_[lp];
      if (XY_PtInside(piece, w_.x[L.start], w_.y[L.start]) == 0) continue;
      for (int k = L.start; k <= L.end; ++k) append(w_.x[k], w_.y[k]);
      append(px, py);
    }
    if (overflow_) return false;
    panel();
  }
  return true;
}

int PolygonClip::no_crossings() {
  out_.clear();
  if (XY_PtInside(w_, xs_[0], ys_[0]) == 0) {
    for (int k = 0; k <= last_; ++k) append(w_.x[k], w_.y[k]);
    bool holes = false;
    for (std::size_t r = 1; r < rings_.size(); ++r) {
      const auto [f, l] = rings_[r];
      if (XY_PtInside(w_, xs_[f], ys_[f]) == 0) continue;
      for (int k = f; k <= l; ++k) append(xs_[k], ys_[k]);
      append(w_.x[0], w_.y[0]);
      holes = true;
    }
    if (overflow_) return -1;
    if (!holes) return 0;
    panel();
    return 1;
  }
  for (int k = 0; k < n_; ++k) append(xs_[k], ys_[k]);
  const float px = out_.x[0], py = out_.y[0];
  const XYList outline = out_;
  for (std::size_t lp = 1; lp < loops_.size(); ++lp) {
    const Loop L = loops_[lp];
    if (XY_PtInside(outline, w_.x[L.start], w_.y[L.start]) == 0) continue;
    for (int k = L.start; k <= L.end; ++k) append(w_.x[k], w_.y[k]);
    append(px, py);
  }
  if (overflow_) return -1;
  panel();
  return 1;
}

int PolygonClip::run() {
  if (src_.count() < 4 || n_ < 4 || rings_.empty()) return 0;
  for (const auto& [f, l] : rings_) {
    if (f < 0 || l >= n_ || l - f < 3) {
      refuse("shaded polygon ring out of range.");
      return -1;
    }
  }
  if (!find_loops()) return -1;
  if (loops_.size() >= 2 && loops_[0].start == 0 && loops_[0].end < src_.count() - 1 &&
      loops_[1].start < loops_[0].end) {
    refuse("marker contains self-crossing loops, try a larger marker size.");
    return -1;
  }
  if (!working_ring()) return -1;
  orient();
  const int total = find_crossings();
  if (total < 0) return -1;
  if (total == 0) {
    const int r = no_crossings();
    if (r < 0) refuse("clipped marker has more than 500 points, try a smaller marker size.");
    return r;
  }
  if (total % 2 != 0) return 1;
  chain();
  if (!draw()) {
    refuse("clipped marker has more than 500 points, try a smaller marker size.");
    return -1;
  }
  return 1;
}

}  // namespace

int mrkclip_polygon(const XYList& ring, int n, std::span<const float> xs, std::span<const float> ys,
                    std::span<const RingRange> rings, int ringcount) {
  n = std::min<int>(n, static_cast<int>(std::min(xs.size(), ys.size())));
  ringcount = std::clamp<int>(ringcount, 0, static_cast<int>(rings.size()));
  PolygonClip clip(ring, n, xs, ys, rings, ringcount);
  return clip.run();
}

}  // namespace vp
