// Even-odd polygon fill by trapezoid decomposition: a sweep down the y axis
// cuts the area into bands at every vertex and edge crossing, pairs the
// edges of each band into trapezoids and stacks the trapezoids of a column
// into one y-monotone polygon as long as they line up.
#include <type_traits>
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Absolute distance in the units of the input. It drops flat edges, merges points, breaks ties
// between active edges and decides whether a trapezoid lines up with its chain.
constexpr double kCoincide = 1e-5;

// The difference is measured against the sum of the magnitudes. The floor of 1e-6 avoids a
// division by zero and makes a comparison with 0 mean |a| <= 1e-12.
bool relatively_equal(double a, double b) {
  double s = std::fabs(a) + std::fabs(b);
  if (s < 1e-6) s = 1e-6;
  return std::fabs(a - b) / s <= 1e-6;
}

struct Point {
  double x, y;
};
// The upper end is the one with the smaller y, whatever direction the outline was drawn in.
struct Edge {
  Point upper, lower;
  std::size_t order;
};
// An edge crossed by the current band. The slope is dx/dy, so x follows from y without trouble for
// vertical edges. xtop and xbot are x at the top and bottom of the band, and both hold -1e10 until
// the edge has been through its first band.
struct Active {
  double ux, uy, lx, ly, slope, xbot, xtop;
};
struct Event {
  double y;
};
struct Trapezoid {
  double top, bottom, ltop, lbot, rbot, rtop;
};

// State of one fill. The lists hold pointers to records that live in the pools. The first error
// lands in status and stops the sweep, and the destructor cleans up on every return path.
struct Fill {
  BlockPool* edges = nullptr;
  BlockPool* actives = nullptr;
  BlockPool* events = nullptr;
  BlockPool* bands = nullptr;
  BlockPool* points = nullptr;
  OrderedList* pending = nullptr;
  OrderedList* active = nullptr;
  OrderedList* event_list = nullptr;
  OrderedList* band = nullptr;
  OrderedList* chains = nullptr;  // of OrderedList* (each a list of Point*)
  std::vector<double> out;
  int status = 0;
  int working_size = 1024;
  void* user = nullptr;
  FillOutput output = nullptr;
  // Set only after list_pools_create succeeded, so that the destructor undoes exactly what was
  // done.
  bool lists_made = false;

  // The order matters: the chains inside the outer list go first, while that list and the point
  // pool still exist, and the list pools go after the last list.
  ~Fill() {
    release_chains();
    list_delete(pending);
    list_delete(active);
    list_delete(event_list);
    list_delete(band);
    list_delete(chains);
    pool_destroy(edges);
    pool_destroy(actives);
    pool_destroy(events);
    pool_destroy(bands);
    pool_destroy(points);
    if (lists_made) list_pools_destroy();
  }

  // Returns a value-initialised record in a pool block, or null with status set to -28, so a
  // caller only has to test the pointer and leave.
  template <typename T>
  T* take(BlockPool* pool) {
    int st = 0;
    void* mem = pool_take(pool, st);
    if (!mem) {
      status = -28;
      return nullptr;
    }
    static_assert(std::is_trivially_destructible_v<T>, "a record in a memory block is never destroyed");
    return new (mem) T();
  }

  // The point pool holds nothing but points of chains, so one reset frees them all once the chains
  // are gone. Keeping any other record in that pool would break this.
  void release_chains() {
    if (!chains) return;
    for (ListNode* n = chains->head.next; n != &chains->tail; n = n->next)
      list_delete(static_cast<OrderedList*>(n->data));
    list_clear(chains);
    if (points) pool_reset(points);
  }

  // The first chain can speak for all: they are created together with four points each, and attach
  // adds two to each per band.
  std::size_t chain_points() const {
    if (!chains || chains->count == 0) return 0;
    return static_cast<OrderedList*>(chains->head.next->data)->count;
  }

  // Hands every chain to the output as a closed polygon and then drops the chains. A nonzero
  // status from the output stops the remaining chains, but the release still happens.
  void flush() {
    if (!chains || chains->count == 0) return;
    const std::size_t n = chain_points();
    // Room for the points plus the closing one, rounded up to 16 points: 4 points give 16, 16
    // points give 32, with two doubles for each.
    out.assign((n + 1 + 15) / 16 * 16 * 2, 0.0);
    for (ListNode* c = chains->head.next; c != &chains->tail && status == 0; c = c->next) {
      auto* chain = static_cast<OrderedList*>(c->data);
      int m = 0;
      for (ListNode* p = chain->head.next; p != &chain->tail; p = p->next) {
        const auto* pt = static_cast<const Point*>(p->data);
        // A trapezoid that tapers to a tip has two equal corners there; only the first is kept.
        if (m > 0 && std::fabs(out[2 * (m - 1)] - pt->x) < kCoincide &&
            std::fabs(out[2 * (m - 1) + 1] - pt->y) < kCoincide)
          continue;
        if (static_cast<std::size_t>(2 * m + 1) >= out.size()) break;
        out[2 * m] = pt->x;
        out[2 * m + 1] = pt->y;
        ++m;
      }
      // The polygon is closed by repeating its first point, unless the last one already coincides
      // with it.
      if (m > 0 && (std::fabs(out[2 * (m - 1)] - out[0]) >= kCoincide ||
                    std::fabs(out[2 * (m - 1) + 1] - out[1]) >= kCoincide)) {
        out[2 * m] = out[0];
        out[2 * m + 1] = out[1];
        ++m;
      }
      // A closed triangle takes four points; anything shorter encloses no area and is not sent.
      if (m > 3) {
        int st = 0;
        output(user, m, out.data(), st);
        if (st) status = st;
      }
    }
    release_chains();
  }

  Point* point(double x, double y) {
    Point* p = take<Point>(points);
    if (p) *p = Point{x, y};
    return p;
  }

  // Adds the current band to the open chains if every trapezoid continues the chain at the same
  // position, and otherwise flushes them and starts new chains. A band without trapezoids never
  // continues, so a gap in y also ends the chains.
  void attach() {
    const std::size_t traps = band->count;
    // The total after adding two points per chain must stay within working_size. With 1024 and two
    // chains, 510 points each still grow (2 * 512), while 512 each force a flush.
    bool continues = chains->count > 0 && chains->count == traps &&
                     static_cast<std::size_t>(working_size) >= chains->count * (chain_points() + 2);
    if (continues) {
      ListNode* c = chains->head.next;
      for (ListNode* t = band->head.next; t != &band->tail; t = t->next, c = c->next) {
        const auto* tr = static_cast<const Trapezoid*>(t->data);
        auto* chain = static_cast<OrderedList*>(c->data);
        const auto* first = static_cast<const Point*>(chain->head.next->data);
        const auto* last = static_cast<const Point*>(chain->tail.prev->data);
        // A chain begins at its bottom left corner and ends at its bottom right one, so these two
        // points must meet the top corners of the new trapezoid.
        if (std::fabs(first->y - tr->top) >= kCoincide || std::fabs(first->x - tr->ltop) >= kCoincide ||
            std::fabs(last->x - tr->rtop) >= kCoincide) {
          continues = false;
          break;
        }
      }
    }
    if (!continues) flush();
    if (status) return;
    if (continues) {
      ListNode* c = chains->head.next;
      // The left corner goes to the front and the right one to the back. BL TL TR BR becomes BL2
      // BL TL TR BR BR2, which is still one walk around the outline.
      for (ListNode* t = band->head.next; t != &band->tail && status == 0; t = t->next, c = c->next) {
        const auto* tr = static_cast<const Trapezoid*>(t->data);
        auto* chain = static_cast<OrderedList*>(c->data);
        Point* a = point(tr->lbot, tr->bottom);
        Point* b = point(tr->rbot, tr->bottom);
        if (!a || !b) return;
        if (!list_insert_after(chain, &chain->head, a) || !list_insert_before(chain, &chain->tail, b)) status = -28;
      }
    } else {
      for (ListNode* t = band->head.next; t != &band->tail && status == 0; t = t->next) {
        const auto* tr = static_cast<const Trapezoid*>(t->data);
        OrderedList* chain = list_new();
        if (!chain || !list_insert_before(chains, &chains->tail, chain)) {
          if (chain) list_delete(chain);
          status = -28;
          return;
        }
        const Point corners[4] = {
            {tr->lbot, tr->bottom}, {tr->ltop, tr->top}, {tr->rtop, tr->top}, {tr->rbot, tr->bottom}};
        for (const Point& c : corners) {
          Point* p = point(c.x, c.y);
          if (!p) return;
          if (!list_insert_before(chain, &chain->tail, p)) {
            status = -28;
            return;
          }
        }
      }
    }
    // The trapezoids have been copied into points by now, so their blocks can serve the next band.
    for (ListNode* t = band->head.next; t != &band->tail; t = t->next) pool_release(bands, t->data);
    list_clear(band);
  }
};

bool event_before(const void* a, const void* b) {
  return static_cast<const Event*>(a)->y < static_cast<const Event*>(b)->y;
}

// Edges that share a point at the top of the band are ordered by where they go. This also swaps
// two edges in the band below their crossing.
bool active_before(const void* a, const void* b) {
  const auto* p = static_cast<const Active*>(a);
  const auto* q = static_cast<const Active*>(b);
  if (std::fabs(p->xtop - q->xtop) < kCoincide) return p->xbot < q->xbot;
  return p->xtop < q->xtop;
}

// The y where two active edges cross inside both, or none.
bool intersection(const Active& a, const Active& b, double& y) {
  // Both edges are lines x = ux + slope * (y - uy), solved for a common y. Parallel ones have no
  // single crossing.
  const double p = a.slope, q = b.slope;
  if (relatively_equal(p, q)) return false;
  // The general formula divides by both slopes, so a vertical edge needs its own case. (0,0)-(4,4)
  // and (4,0)-(0,4) have slopes 1 and -1 and give y = (0 + 4) / 2 = 2.
  if (relatively_equal(p, 0)) y = (a.ux - b.ux) / q + b.uy;
  else if (relatively_equal(q, 0)) y = (b.ux - a.ux) / p + a.uy;
  else y = (p * (a.uy - a.ux / p) - q * (b.uy - b.ux / q)) / (p - q);
  if (!std::isfinite(y)) return false;
  // The comparison is strict because edge ends already bound bands; a crossing there needs no
  // event.
  if (!(y > a.uy && y < a.ly && y > b.uy && y < b.ly)) return false;
  const double x = (y - a.uy) * p + a.ux;
  const double ax1 = std::min(a.ux, a.lx), ax2 = std::max(a.ux, a.lx);
  const double bx1 = std::min(b.ux, b.lx), bx2 = std::max(b.ux, b.lx);
  return x >= ax1 && x <= ax2 && x >= bx1 && x <= bx2;
}

}  // namespace

// Takes n points as x, y pairs, where a flag above 1 marks the last point of an outline. Returns
// 0, -28 when storage runs out, or the nonzero status of the output.
int fill_polygon_set(void* user, int n, const double* xy, const int* flags, int working_size, FillOutput output) {
  if (n <= 0 || !xy || !output) return 0;
  Fill f;
  f.user = user;
  f.output = output;
  f.working_size = working_size;
  int st = 0;
  if (list_pools_create() != 0) return -28;
  f.lists_made = true;
  f.edges = pool_create(sizeof(Edge), static_cast<std::size_t>(2 * n), 64, st);
  f.actives = pool_create(sizeof(Active), 16, 16, st);
  f.events = pool_create(sizeof(Event), 16, 16, st);
  f.bands = pool_create(sizeof(Trapezoid), 16, 16, st);
  f.points = pool_create(sizeof(Point), 32, 32, st);
  f.pending = list_new();
  f.active = list_new();
  f.event_list = list_new();
  f.band = list_new();
  f.chains = list_new();
  if (!f.edges || !f.actives || !f.events || !f.bands || !f.points || !f.pending || !f.active || !f.event_list ||
      !f.band || !f.chains)
    return -28;

  // Edges, sorted by upper y; equal ys keep their input order.
  std::vector<Edge*> edges;
  double max_y = xy[1];
  int first = 0;
  for (int i = 0; i < n; ++i) {
    int next = i + 1;
    // With n = 8 and flags[3] = 2, point 3 joins back to 0 and point 7 to 4. The very last point
    // closes its outline even without a flag.
    const bool closing = (flags && flags[i] > 1) || i == n - 1;
    if (closing) next = first;
    const Point a{xy[2 * i], xy[2 * i + 1]}, b{xy[2 * next], xy[2 * next + 1]};
    if (closing) first = i + 1;
    // A flat edge bounds no band from the side, and its slope dx/dy would divide by nearly zero.
    if (std::fabs(a.y - b.y) < kCoincide) continue;
    Edge* e = f.take<Edge>(f.edges);
    if (!e) return -28;
    e->upper = a.y < b.y ? a : b;
    e->lower = a.y < b.y ? b : a;
    e->order = edges.size();
    max_y = std::max(max_y, e->lower.y);
    edges.push_back(e);
  }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge* a, const Edge* b) { return a->upper.y < b->upper.y; });
  for (Edge* e : edges)
    if (!list_insert_before(f.pending, &f.pending->tail, e)) return -28;
  if (edges.empty()) return 0;

  double y_cur = edges.front()->upper.y;
  // Each turn handles the band from y_cur to next. For a square of side 4 the two flat edges are
  // gone, next is 4, and one trapezoid leaves the final flush as five points.
  while (f.status == 0) {
    if (f.active->count == 0 && f.pending->count == 0) break;
    double next = max_y;
    if (f.active->count > 0) {
      next = static_cast<const Active*>(f.active->head.next->data)->ly;
      for (ListNode* a = f.active->head.next; a != &f.active->tail; a = a->next)
        next = std::min(next, static_cast<const Active*>(a->data)->ly);
    }
    if (f.event_list->count > 0) next = std::min(next, static_cast<const Event*>(f.event_list->head.next->data)->y);
    bool starts_here = false;
    for (ListNode* p = f.pending->head.next; p != &f.pending->tail; p = p->next) {
      const auto* e = static_cast<const Edge*>(p->data);
      // Exact comparison works because y_cur is always a copy of an edge or event y, never a
      // computed sum.
      if (e->upper.y == y_cur) {
        starts_here = true;
        next = std::min(next, e->lower.y);
      } else {
        next = std::min(next, e->upper.y);
        break;
      }
    }
    // A band without height would not move the sweep on.
    if (next == y_cur) break;
    if (starts_here) {
      while (f.pending->count > 0) {
        ListNode* p = f.pending->head.next;
        const auto* e = static_cast<const Edge*>(p->data);
        if (!(e->upper.y < next)) break;
        Active* a = f.take<Active>(f.actives);
        if (!a) return -28;
        *a = Active{
            e->upper.x, e->upper.y, e->lower.x, e->lower.y, (e->upper.x - e->lower.x) / (e->upper.y - e->lower.y),
            -1e10,      -1e10};
        // Each pair of edges is tested once, when the later of the two is admitted.
        for (ListNode* o = f.active->head.next; o != &f.active->tail; o = o->next) {
          double y = 0;
          if (!intersection(*static_cast<const Active*>(o->data), *a, y)) continue;
          Event* ev = f.take<Event>(f.events);
          if (!ev) return -28;
          ev->y = y;
          if (!list_insert_ordered(f.event_list, nullptr, ev, event_before)) return -28;
        }
        if (!list_insert_before(f.active, &f.active->tail, a)) return -28;
        list_remove(f.pending, p);
      }
      // A crossing just found may lie inside the band, which must then end there.
      if (f.event_list->count > 0) next = std::min(next, static_cast<const Event*>(f.event_list->head.next->data)->y);
    }
    for (ListNode* n2 = f.active->head.next; n2 != &f.active->tail; n2 = n2->next) {
      auto* a = static_cast<Active*>(n2->data);
      // The first band starts from the upper end. Later ones take over the old bottom x as their
      // top, so the corners of neighbouring bands agree exactly and attach can join them.
      if (a->xtop == -1e10 && a->xbot == -1e10) {
        a->xtop = a->ux + a->slope * (y_cur - a->uy);
        a->xbot = a->ux + a->slope * (next - a->uy);
      } else {
        a->xtop = a->xbot;
        a->xbot = a->xtop + a->slope * (next - y_cur);
      }
    }
    list_sort(f.active, active_before);
    // Even-odd rule: the area lies between the first and second edge, the third and fourth, and so
    // on.
    for (ListNode* l = f.active->head.next; l != &f.active->tail && l->next != &f.active->tail; l = l->next->next) {
      const auto* left = static_cast<const Active*>(l->data);
      const auto* right = static_cast<const Active*>(l->next->data);
      Trapezoid* t = f.take<Trapezoid>(f.bands);
      if (!t) return -28;
      *t = Trapezoid{y_cur, next, left->xtop, left->xbot, right->xbot, right->xtop};
      if (!list_insert_before(f.band, &f.band->tail, t)) return -28;
    }
    f.attach();
    if (f.status) break;
    // Edges ending at this band are dropped before the next turn, which relies on every remaining
    // lower end lying below y_cur.
    for (ListNode* a = f.active->head.next; a != &f.active->tail;) {
      ListNode* nx = a->next;
      if (static_cast<const Active*>(a->data)->ly <= next) {
        pool_release(f.actives, a->data);
        list_remove(f.active, a);
      }
      a = nx;
    }
    // Several crossings at the same y are used up together, as they need only one cut.
    while (f.event_list->count > 0 && static_cast<const Event*>(f.event_list->head.next->data)->y <= next) {
      pool_release(f.events, f.event_list->head.next->data);
      list_remove(f.event_list, f.event_list->head.next);
    }
    y_cur = next;
  }
  if (f.status == 0) f.flush();
  return f.status;
}

}  // namespace vp::cgm
