// The polygon dicer: a polygon streamed point by point into one buffer for
// the run, drawn whole when the device takes that many points, otherwise
// cut into pieces that fit: by halving its bounding box with the rectangle
// clipper, or (trapezoid mode) by decomposing it into trapezoids.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "polydice/polydice.hpp"
#include "vmbase/baseops.hpp"

namespace vp {

namespace {

constexpr int kBlock = 5000;
constexpr int kMaxPanel = 5000;
// Deeper than this the halving boxes are below the precision of the points.
constexpr int kMaxDepth = 100;

struct Dicer {
  DicePolygon buf;
  bool created = false;
  bool env_read = false;
  bool trapezoids = false;
  std::size_t point_cap = 0;
  PanelSinkSlot panel;
  ShadeSinkSlot shade;
};

Dicer& dicer() {
  static Dicer d;
  return d;
}

bool grow(DicePolygon& p, int points) {
  Dicer& d = dicer();
  if (d.point_cap != 0 && static_cast<std::size_t>(points) > d.point_cap) return false;
  try {
    const std::size_t n = static_cast<std::size_t>(points);
    std::vector<float> pairs(2 * n), xy(2 * n);
    std::vector<std::int32_t> ixy(2 * n);
    std::copy(p.pairs.begin(), p.pairs.begin() + 2 * static_cast<std::ptrdiff_t>(p.count), pairs.begin());
    p.pairs.swap(pairs);
    p.xy.swap(xy);
    p.ixy.swap(ixy);
    p.capacity = points;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void draw(int n, const float* pairs) {
  Dicer& d = dicer();
  if (d.panel.draw == nullptr || n <= 0) return;
  std::vector<float> xy(2 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    xy[static_cast<std::size_t>(i)] = pairs[2 * i];
    xy[static_cast<std::size_t>(n + i)] = pairs[2 * i + 1];
  }
  d.panel.draw(n, std::span<const float>(xy.data(), static_cast<std::size_t>(n)),
               std::span<const float>(xy.data() + n, static_cast<std::size_t>(n)), d.panel.data);
}

// ---- the trapezoid method ----

struct TrapezoidJob {
  double ox = 0, oy = 0, k = 1;
  const ClipBox* clip = nullptr;
  int limit = 4;
};

// Convex polygon (unclosed) clipped to a box.
std::vector<double> clip_convex(std::vector<double> p, const ClipBox& b) {
  for (int side = 0; side < 4 && !p.empty(); ++side) {
    std::vector<double> q;
    const std::size_t n = p.size() / 2;
    auto inside = [&](double x, double y) {
      switch (side) {
        case 0: return x >= b.xmin;
        case 1: return x <= b.xmax;
        case 2: return y >= b.ymin;
        default: return y <= b.ymax;
      }
    };
    auto cut = [&](double ax, double ay, double bx, double by) {
      const double lim = side == 0 ? b.xmin : side == 1 ? b.xmax : side == 2 ? b.ymin : b.ymax;
      if (side < 2) {
        q.push_back(lim);
        q.push_back(ay + (by - ay) * (lim - ax) / (bx - ax));
      } else {
        q.push_back(ax + (bx - ax) * (lim - ay) / (by - ay));
        q.push_back(lim);
      }
    };
    for (std::size_t i = 0; i < n; ++i) {
      const double ax = p[2 * i], ay = p[2 * i + 1];
      const double bx = p[2 * ((i + 1) % n)], by = p[2 * ((i + 1) % n) + 1];
      const bool ai = inside(ax, ay), bi = inside(bx, by);
      if (ai) {
        q.push_back(ax);
        q.push_back(ay);
      }
      if (ai != bi) cut(ax, ay, bx, by);
    }
    p.swap(q);
  }
  return p;
}

void trapezoid_out(int count, const std::int32_t* xs, const std::int32_t* ys, void* data) {
  const TrapezoidJob& job = *static_cast<const TrapezoidJob*>(data);
  std::vector<double> p;
  for (int i = 0; i < count; ++i) {
    p.push_back(job.ox + static_cast<double>(xs[i]) / job.k);
    p.push_back(job.oy + static_cast<double>(ys[i]) / job.k);
  }
  std::vector<float> f;
  if (job.clip == nullptr) {
    for (double v : p) f.push_back(static_cast<float>(v));
    draw(count, f.data());
    return;
  }
  p = clip_convex(std::move(p), *job.clip);
  const int n = static_cast<int>(p.size() / 2);
  if (n < 3) return;
  if (n <= std::max(job.limit, 4)) {
    for (double v : p) f.push_back(static_cast<float>(v));
    draw(n, f.data());
    return;
  }
  // More corners than the device takes: a fan of triangles.
  for (int i = 1; i + 1 < n; ++i) {
    const float t[6] = {static_cast<float>(p[0]),
                        static_cast<float>(p[1]),
                        static_cast<float>(p[2 * static_cast<std::size_t>(i)]),
                        static_cast<float>(p[2 * static_cast<std::size_t>(i) + 1]),
                        static_cast<float>(p[2 * static_cast<std::size_t>(i) + 2]),
                        static_cast<float>(p[2 * static_cast<std::size_t>(i) + 3])};
    draw(3, t);
  }
}

// Cleans the pairs of P into rings, moves them to the corner of their box
// and scales them to fit 32-bit integers, and draws the trapezoids. The
// result of the decomposition, or 2 when memory runs out.
int trapezoid_method(const DicePolygon& p, const ClipBox* clip, int limit) {
  try {
    const int n = std::min<int>(p.count, static_cast<int>(p.pairs.size() / 2));
    if (n <= 0) return 0;
    std::vector<float> xy(p.pairs.begin(), p.pairs.begin() + 2 * static_cast<std::ptrdiff_t>(n));
    // Rings in a row that share their closing point each add that point
    // again: N + N/3 + 1 points hold every ring.
    const std::size_t room = static_cast<std::size_t>(n) + static_cast<std::size_t>(n) / 3 + 1;
    std::vector<float> x(room), y(room);
    std::vector<int> lens(static_cast<std::size_t>(n) / 3 + 1);
    int r = 0;
    ringclean_real(n, xy, r, lens, x, y, 1, 1, 1, 1);
    if (r == 0) return 0;
    std::size_t total = 0;
    for (int k = 0; k < r; ++k) total += static_cast<std::size_t>(lens[static_cast<std::size_t>(k)]);
    double x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
    for (std::size_t i = 0; i < total; ++i) {
      x0 = std::min<double>(x0, x[i]);
      x1 = std::max<double>(x1, x[i]);
      y0 = std::min<double>(y0, y[i]);
      y1 = std::max<double>(y1, y[i]);
    }
    TrapezoidJob job;
    job.ox = x0;
    job.oy = y0;
    const double extent = std::max(x1 - x0, y1 - y0);
    job.k = extent > 0 && std::isfinite(extent) ? 1073741823.0 / extent : 1.0;
    job.clip = clip;
    job.limit = limit;
    std::vector<std::int32_t> dx(total), dy(total);
    std::size_t at = 0;
    for (int k = 0; k < r; ++k) {
      std::int64_t px = 0, py = 0;
      for (int i = 0; i < lens[static_cast<std::size_t>(k)]; ++i, ++at) {
        const double fx = (static_cast<double>(x[at]) - job.ox) * job.k,
                     fy = (static_cast<double>(y[at]) - job.oy) * job.k;
        const std::int64_t ix = std::isfinite(fx) ? std::llround(std::clamp(fx, 0.0, 1073741823.0)) : 0;
        const std::int64_t iy = std::isfinite(fy) ? std::llround(std::clamp(fy, 0.0, 1073741823.0)) : 0;
        dx[at] = static_cast<std::int32_t>(i == 0 ? ix : ix - px);
        dy[at] = static_cast<std::int32_t>(i == 0 ? iy : iy - py);
        px = ix;
        py = iy;
      }
    }
    return trapezoids_from_deltas(r, std::span<const int>(lens.data(), static_cast<std::size_t>(r)), dx, dy,
                                  trapezoid_out, &job);
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

void split(const ClipBox& b, ClipBox& a, ClipBox& c) {
  a = c = b;
  const double w = b.xmax - b.xmin, h = b.ymax - b.ymin;
  if (h >= w) {
    const double cut = b.ymin + 0.5012781 * h;
    a.ymax = cut;  // lower
    c.ymin = cut;  // upper
  } else {
    const double cut = b.xmin + 0.5012781 * w;
    a.xmin = cut;  // right
    c.xmax = cut;  // left
  }
}

struct WorkItem {
  std::shared_ptr<DicePolygon> poly;
  ClipBox box;
  int depth = 0;
};

}  // namespace

PanelSinkSlot polydice_panel_sink(PanelSinkSlot sink) {
  PanelSinkSlot old = dicer().panel;
  dicer().panel = sink;
  return old;
}

ShadeSinkSlot polydice_shade_sink(ShadeSinkSlot sink) {
  ShadeSinkSlot old = dicer().shade;
  dicer().shade = sink;
  return old;
}

void polydice_set_trapezoid_mode(bool on) {
  dicer().env_read = true;
  dicer().trapezoids = on;
}

bool polydice_trapezoid_mode() { return dicer().trapezoids; }

void polydice_set_point_cap(std::size_t points) { dicer().point_cap = points; }

const DicePolygon& polydice_buffer() { return dicer().buf; }

void polydice_begin(int& status) {
  Dicer& d = dicer();
  status = 0;
  if (!d.env_read) {
    d.env_read = true;
    d.trapezoids = vm::QORA_getenv("VOKPOLYDICE") != nullptr;
  }
  if (!d.created) {
    if (!grow(d.buf, kBlock)) {
      status = 11;
      return;
    }
    d.created = true;
  }
  d.buf.count = 0;
}

void polydice_addpt(float x, float y, int& status) {
  Dicer& d = dicer();
  status = 0;
  if (!d.created || d.buf.count >= d.buf.capacity) {
    if (!grow(d.buf, d.buf.capacity + kBlock)) {
      status = 11;
      return;
    }
    d.created = true;
  }
  d.buf.pairs[2 * static_cast<std::size_t>(d.buf.count)] = x;
  d.buf.pairs[2 * static_cast<std::size_t>(d.buf.count) + 1] = y;
  ++d.buf.count;
}

void polydice_close(int& status) {
  DicePolygon& b = dicer().buf;
  status = 0;
  if (b.count <= 0) return;
  const std::size_t l = 2 * static_cast<std::size_t>(b.count - 1);
  if (b.pairs[l] != b.pairs[0] || b.pairs[l + 1] != b.pairs[1]) polydice_addpt(b.pairs[0], b.pairs[1], status);
}

void polydice_output(int limit, int& status) {
  Dicer& d = dicer();
  DicePolygon& b = d.buf;
  const int l = limit < 1 ? kMaxPanel : limit;
  status = 0;
  // A point that is no number has no place in the polygon: left out.
  const int given = b.count;
  int kept = 0;
  for (int i = 0; i < b.count; ++i) {
    const float x = b.pairs[2 * static_cast<std::size_t>(i)], y = b.pairs[2 * static_cast<std::size_t>(i) + 1];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    b.pairs[2 * static_cast<std::size_t>(kept)] = x;
    b.pairs[2 * static_cast<std::size_t>(kept) + 1] = y;
    ++kept;
  }
  // Left with fewer than three points, the polygon has no inside to draw:
  // nothing is left of it.
  b.count = kept < given && kept < 3 ? 0 : kept;
  if (b.count <= 0) return;
  if (b.count <= l && b.count <= kMaxPanel) {
    draw(b.count, b.pairs.data());
    return;
  }
  if (d.trapezoids) {
    status = trapezoid_method(b, nullptr, l);
    return;
  }
  try {
    // The clipper follows the boundary clockwise from a leaving to the next
    // entering crossing: outer rings must run clockwise, holes the other way.
    auto whole = std::make_shared<DicePolygon>();
    ClipBox box;
    rectclip_copy_bounds(b, *whole, box);
    rectclip_orient(*whole);
    auto copy = std::make_shared<DicePolygon>(*whole);
    std::vector<WorkItem> stack;
    ClipBox a, c;
    split(box, a, c);
    stack.push_back({copy, a, 1});
    stack.push_back({copy, c, 1});
    copy.reset();
    // Halving a polygon whose pieces stop getting smaller (rings that cross
    // themselves many times) would go on without end: past a budget of
    // boxes, the rest is drawn as trapezoids.
    const std::size_t budget = 256 + 32 * (static_cast<std::size_t>(b.count) / static_cast<std::size_t>(l) + 1);
    std::size_t boxes = 0;
    while (!stack.empty()) {
      WorkItem item = std::move(stack.back());
      stack.pop_back();
      const bool halving = item.depth <= kMaxDepth && ++boxes <= budget;
      // No other waiting item refers to the polygon: it may be rewritten.
      const bool owner = item.poly.use_count() == 1 && item.poly != whole;
      DicePolygon made;
      DicePolygon* piece = halving ? rectclip_polygon(*item.poly, item.box, owner, made) : nullptr;
      if (piece == nullptr && halving) piece = rectclip_polygon(*whole, item.box, false, made);
      if (piece == nullptr) {
        // Neither clip succeeded: the item's part drawn as trapezoids cut
        // to its box, so that nothing is drawn twice.
        const int st = trapezoid_method(*item.poly, &item.box, l);
        if (st != 0) status = st;
        continue;
      }
      std::shared_ptr<DicePolygon> held;
      if (piece == item.poly.get()) held = item.poly;
      else if (piece == whole.get()) held = whole;
      else held = std::make_shared<DicePolygon>(std::move(made));
      if (held->count <= l && held->count <= kMaxPanel) {
        if (held->count >= 3) draw(held->count, held->pairs.data());
        continue;
      }
      split(item.box, a, c);
      stack.push_back({held, a, item.depth + 1});
      stack.push_back({held, c, item.depth + 1});
    }
  } catch (const std::bad_alloc&) {
    status = 2;
  }
}

void polydice_end() {}

void polydice_shade(void* arg, int& status) {
  Dicer& d = dicer();
  DicePolygon& b = d.buf;
  if (d.shade.draw != nullptr) {
    const std::size_t n = static_cast<std::size_t>(std::max(b.count, 0));
    if (b.xy.size() < 2 * n) b.xy.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      b.xy[i] = b.pairs[2 * i];
      b.xy[n + i] = b.pairs[2 * i + 1];
    }
    d.shade.draw(b.count, std::span<float>(b.xy.data(), n), std::span<float>(b.xy.data() + n, n), arg, status,
                 d.shade.data);
  }
  polydice_end();
}

}  // namespace vp
