#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <memory>

#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "tin_records.hpp"
#include "voklib/tin_build.hpp"

namespace vok {

namespace {

// The three-node start on nodes 1..n whose coordinates `node_xy` gives.
template <class NodeXY>
void three_node_start(TIN_Object* tin, int n, NodeXY node_xy) {
  struct Slot {
    double x = 0, y = 0;
    int node = 0;
  } s[3];
  int filled = 0;
  for (int i = 1; i <= n && filled < 3; ++i) {
    double xy[2];
    node_xy(i, xy);
    if (filled == 0) {
      s[0] = {xy[0], xy[1], i};
      filled = 1;
    } else if (filled == 1) {
      s[1] = {xy[0], xy[1], i};
      if (xy[0] != s[0].x || xy[1] != s[0].y) filled = 2;
    } else {
      s[2] = {xy[0], xy[1], i};
      const double A = (s[0].x - s[1].x) * (s[2].y - s[1].y);
      const double B = (s[0].y - s[1].y) * (s[2].x - s[1].x);
      if (A != B) filled = 3;
    }
  }
  if (filled < 3) {
    vm::mesrtnC("TINGEN");
    vm::fatalC("Cannot create Tin: All points are colinear.");
  }
  const double A = (s[0].x - s[1].x) * (s[2].y - s[1].y);
  const double B = (s[0].y - s[1].y) * (s[2].x - s[1].x);
  if (B > A) std::swap(s[0], s[2]);
  tin->triangleCount = 1;
  tin->dataTriangleCount = 1;
  tin->dataNodeCount = 3;
  const std::int32_t nodes[3] = {s[0].node, s[1].node, s[2].node};
  const std::int32_t entries[3] = {0, 0, 0};
  TIN_PutTriangle(tin, 1, nodes);
  TIN_PutEdges(tin, 1, entries);
}

}  // namespace

void TIN_ThreeNodeStart(TIN_Object* tin, int n) {
  three_node_start(tin, n, [&](int i, double xy[2]) { TIN_GetNodeXY(tin, i, xy); });
}

namespace {

// Position along a Hilbert curve over a 2^16 by 2^16 grid, four levels of
// the curve at a time. Descending a level reads one bit of x and one of y,
// adds the quadrant's digit (3 rx xor ry) and, in quadrants with ry = 0,
// swaps x and y for the levels below (first complementing both when rx =
// 1); the swaps and complements met so far make up a state of two bits.
// The table gives, for a state and four bits of x and of y, the four digits
// and the state after them.
constexpr std::array<std::uint16_t, 1024> make_hilbert_table() {
  std::array<std::uint16_t, 1024> table{};
  for (unsigned state = 0; state < 4; ++state) {
    for (unsigned xs = 0; xs < 16; ++xs) {
      for (unsigned ys = 0; ys < 16; ++ys) {
        unsigned swapped = state & 1, complemented = state >> 1, digits = 0;
        for (int b = 3; b >= 0; --b) {
          const unsigned bx = (xs >> b) & 1, by = (ys >> b) & 1;
          const unsigned rx = (swapped ? by : bx) ^ complemented, ry = (swapped ? bx : by) ^ complemented;
          digits = digits << 2 | ((3 * rx) ^ ry);
          if (ry == 0) {
            swapped ^= 1;
            complemented ^= rx;
          }
        }
        table[state << 8 | xs << 4 | ys] = static_cast<std::uint16_t>(digits | (swapped | complemented << 1) << 8);
      }
    }
  }
  return table;
}
constexpr std::array<std::uint16_t, 1024> kHilbertTable = make_hilbert_table();

std::uint32_t hilbert_key(std::uint32_t x, std::uint32_t y) {
  std::uint32_t d = 0, state = 0;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const std::uint16_t e = kHilbertTable[state << 8 | ((x >> shift) & 15) << 4 | ((y >> shift) & 15)];
    d = d << 8 | (e & 0xFF);
    state = e >> 8;
  }
  return d;
}

std::uint64_t mix(std::uint64_t v) {
  v += 0x9E3779B97F4A7C15ull;
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
  return v ^ (v >> 31);
}

struct CurveItem {
  std::uint32_t key;
  int node;
};

// Every point number with its position along a Hilbert curve over the box,
// sorted along the curve. Equal keys are ordered by the bits of x and y
// (both zeros alike), which puts equal points side by side, first the first
// of them, and stays a strict order whatever the values.
std::vector<CurveItem> along_curve(std::span<const TinPoint> points, const double box[4]) {
  const int n = static_cast<int>(points.size());
  std::vector<CurveItem> items(static_cast<std::size_t>(n));
  const double w = box[2] - box[0], h = box[3] - box[1];
  const double sx = w > 0 ? 65535.0 / w : 0, sy = h > 0 ? 65535.0 / h : 0;
  // A grid position; a value that is not a number counts as 0.
  auto cell = [](double v) { return v > 0 ? static_cast<std::uint32_t>(std::min(v, 65535.0)) : 0u; };
  for (int i = 0; i < n; ++i) {
    const TinPoint& p = points[static_cast<std::size_t>(i)];
    items[static_cast<std::size_t>(i)] =
        CurveItem{hilbert_key(cell((p.x - box[0]) * sx), cell((p.y - box[1]) * sy)), i + 1};
  }
  // By key, three passes of a radix sort that keeps the order of equal
  // keys, so that they stay in point order.
  std::vector<CurveItem> other(items.size());
  for (int shift = 0; shift < 32; shift += 11) {
    std::vector<std::size_t> start(2049, 0);
    for (const CurveItem& it : items) ++start[((it.key >> shift) & 2047) + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    for (const CurveItem& it : items) other[start[(it.key >> shift) & 2047]++] = it;
    items.swap(other);
  }
  // Then each run of equal keys by x and y.
  auto at = [&](int node) -> const TinPoint& { return points[static_cast<std::size_t>(node - 1)]; };
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v); };
  auto before = [&](const CurveItem& a, const CurveItem& b) {
    const TinPoint &p = at(a.node), &q = at(b.node);
    if (bits(p.x) != bits(q.x)) return bits(p.x) < bits(q.x);
    if (bits(p.y) != bits(q.y)) return bits(p.y) < bits(q.y);
    return a.node < b.node;
  };
  for (std::size_t i = 0; i < items.size();) {
    std::size_t j = i + 1;
    while (j < items.size() && items[j].key == items[i].key) ++j;
    if (j - i > 1)
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j), before);
    i = j;
  }
  return items;
}

// The node numbers in the order of insertion: rounds of doubling size, the
// points of each round drawn at random (the same draw every time) and taken
// along a Hilbert curve. Each round thus starts from a triangulation that
// already spans the whole area, and consecutive points lie close together so
// that every walk is short and the records it touches are at hand. Of points
// with equal x and y only the first in the list is taken: the others would
// fall on its node and change nothing.
std::vector<int> spatial_order(std::span<const TinPoint> points, const double box[4]) {
  const int n = static_cast<int>(points.size());
  std::vector<CurveItem> items = along_curve(points, box);
  auto at = [&](int node) -> const TinPoint& { return points[static_cast<std::size_t>(node - 1)]; };
  // Round r takes about n / 2^(r+1) of the points and the rounds go in from
  // the highest (the last of them about a hundred points) down to round 0.
  int rounds = 1;
  while ((n >> rounds) > 64) ++rounds;
  std::vector<std::uint8_t> round(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> count(static_cast<std::size_t>(rounds), 0);
  int kept = 0;  // the last point taken
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int node = items[i].node;
    if (i > 0 && items[i - 1].key == items[i].key) {
      const TinPoint &p = at(kept), &q = at(node);
      if (p.x == q.x && p.y == q.y) {
        items[i].node = 0;
        continue;
      }
    }
    kept = node;
    const int r = std::min(std::countr_zero(mix(static_cast<std::uint64_t>(node)) | (1ull << 63)), rounds - 1);
    round[static_cast<std::size_t>(node)] = static_cast<std::uint8_t>(r);
    ++count[static_cast<std::size_t>(r)];
  }
  std::vector<int> start(static_cast<std::size_t>(rounds), 0);
  int total = 0;
  for (int r = rounds - 1; r >= 0; --r) {
    start[static_cast<std::size_t>(r)] = total;
    total += count[static_cast<std::size_t>(r)];
  }
  std::vector<int> order(static_cast<std::size_t>(total));
  for (const CurveItem& it : items) {
    if (it.node == 0) continue;
    order[static_cast<std::size_t>(start[round[static_cast<std::size_t>(it.node)]]++)] = it.node;
  }
  return order;
}

// In file order each point lies anywhere. Its walk starts from a triangle
// kept for the cell of a grid over the box that holds the point: the
// triangle the last insertion in that cell ended in, or, for a cell that
// has had none, the one its larger cell had when the grid was refined. A
// record always holds some triangle close to where it was, so a kept
// triangle is a good start however much has changed since. The grid is
// refined as the nodes come in, so that a cell holds a few of them; it is
// four bytes a cell, and what the index of cursors would have to be told of
// each change it does not need.
class StartGrid {
 public:
  StartGrid(const double box[4]) : x0_(box[0]), y0_(box[1]), w_(box[2] - box[0]), h_(box[3] - box[1]) {}

  bool empty() const { return cells_.empty(); }
  int cells() const { return static_cast<int>(cells_.size()); }

  // About `count` cells, each taking the start of the cell its centre lay in
  // (`fallback` on the first call).
  void refine(int count, int fallback) {
    int columns = 1, rows = 1;
    if (w_ > 0 && h_ > 0) {
      columns = std::max(1, static_cast<int>(std::lround(std::sqrt(count * w_ / h_))));
      rows = std::max(1, static_cast<int>(std::lround(static_cast<double>(count) / columns)));
    } else if (w_ > 0) {
      columns = count;
    } else {
      rows = count;
    }
    std::vector<int> next(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), fallback);
    if (!cells_.empty()) {
      for (int j = 0; j < rows; ++j) {
        const int oj = std::min(rows_ - 1, static_cast<int>((j + 0.5) * rows_ / rows));
        for (int i = 0; i < columns; ++i) {
          const int oi = std::min(columns_ - 1, static_cast<int>((i + 0.5) * columns_ / columns));
          next[static_cast<std::size_t>(j) * columns + i] = cells_[static_cast<std::size_t>(oj) * columns_ + oi];
        }
      }
    }
    cells_.swap(next);
    columns_ = columns;
    rows_ = rows;
    sx_ = w_ > 0 ? columns / w_ : 0;
    sy_ = h_ > 0 ? rows / h_ : 0;
  }

  // The cell of a point (points off the box, or not numbers, in the nearest
  // cell).
  int& at(const TinPoint& p) {
    const double fx = (p.x - x0_) * sx_, fy = (p.y - y0_) * sy_;
    const int i = fx > 0 ? std::min(columns_ - 1, static_cast<int>(std::min(fx, 1e9))) : 0;
    const int j = fy > 0 ? std::min(rows_ - 1, static_cast<int>(std::min(fy, 1e9))) : 0;
    return cells_[static_cast<std::size_t>(j) * columns_ + i];
  }

 private:
  double x0_, y0_, w_, h_;
  double sx_ = 0, sy_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<int> cells_;
};

// What an insertion reads first is asked for ahead of it. Each of the next
// points walks ahead from the triangle kept in its cell towards the triangle
// that holds it, half a step each time a point goes in (read a triangle,
// ask for its nodes; read them, step across a side the point lies beyond and
// ask for that triangle), and once there asks for the triangles around it
// and their far nodes, which the Delaunay pass looks at first. Besides, the
// records about the node's place are asked for: its own, and those of the
// nodes just before and after it along the curve, which are mostly its
// neighbours on the ground, with the triangle records they made. The walk
// ahead reads only; what it finds is where the insertion's own walk starts,
// and a triangle changed meanwhile only makes that walk longer.
constexpr int kAhead = 16;  // points walking ahead
constexpr int kAround = 8;  // cache lines of triangle records asked for either side of a node's own

class WalkAhead {
 public:
  WalkAhead(TIN_Object* tin, std::span<const TinPoint> points, const std::vector<int>& rank, StartGrid& grid)
      : tin_(tin), points_(points), rank_(rank), grid_(grid) {}

  // Before point i goes in: starts point i + kAhead, moves the others on,
  // and gives the triangle where point i's walk ends up.
  int next(int i) {
    const int n = static_cast<int>(points_.size());
    for (Walker& w : walkers_) {
      if (w.point > i) advance(w);
    }
    // Point i's walker takes point i + kAhead next.
    const Walker& w = walkers_[static_cast<std::size_t>(i % kAhead)];
    const int t = w.point == i ? w.triangle : grid_.at(point(i));
    if (i + kAhead + 4 <= n) fetch(&grid_.at(point(i + kAhead + 4)));
    if (i + kAhead <= n) start(i + kAhead);
    return t;
  }

 private:
  struct Walker {
    int point = 0;     // from 1; 0 when idle
    int triangle = 0;  // the record reached
    int phase = 0;     // 0: read the triangle, 1: its nodes, 2: the triangles around, 3: done
    int steps = 0;
  };

  static void fetch(const void* p) { __builtin_prefetch(p, 1, 1); }
  const TinPoint& point(int k) const { return points_[static_cast<std::size_t>(k - 1)]; }
  const TinTriangle* record(int t) const {
    if (t < 1 || static_cast<std::size_t>(t) > tin_->triangles.size()) return nullptr;
    return &tin_->triangles[static_cast<std::size_t>(t - 1)];
  }
  const unsigned char* node_xy(std::int32_t v) const {
    const vm::MemChannel* xy = tin_->xyChannel.get();
    if (v < 1 || static_cast<std::size_t>(v) * 16 > xy->data.size()) return nullptr;
    return xy->data.data() + static_cast<std::size_t>(v - 1) * 16;
  }
  void fetch_node(std::int32_t v) const {
    if (const unsigned char* p = node_xy(v)) {
      fetch(p);
      fetch(tin_->zChannel->data.data() + static_cast<std::size_t>(v - 1) * 4);
    }
  }
  static int across(std::int32_t e) { return e > 0 ? (e + 2) / 3 : 0; }
  void fetch_range(const unsigned char* base, std::size_t size, std::ptrdiff_t at, int lines) const {
    for (int d = -lines; d <= lines; ++d) {
      const std::ptrdiff_t o = at + 64 * d;
      if (o >= 0 && static_cast<std::size_t>(o) < size) fetch(base + o);
    }
  }

  void start(int k) {
    Walker& w = walkers_[static_cast<std::size_t>(k % kAhead)];
    w = Walker{k, grid_.at(point(k)), 0, 0};
    if (const TinTriangle* r = record(w.triangle)) fetch(r);
    const std::ptrdiff_t at = rank_[static_cast<std::size_t>(k)] - 1;
    const vm::MemChannel* xy = tin_->xyChannel.get();
    fetch_range(xy->data.data(), xy->data.size(), 16 * at, kAround / 2);
    fetch_range(tin_->zChannel->data.data(), tin_->zChannel->data.size(), 4 * at, 0);
    fetch_range(reinterpret_cast<const unsigned char*>(tin_->triangles.data()),
                tin_->triangles.size() * sizeof(TinTriangle), 2 * at * static_cast<std::ptrdiff_t>(sizeof(TinTriangle)),
                kAround);
  }

  void advance(Walker& w) {
    const TinTriangle* r = record(w.triangle);
    if (r == nullptr || w.phase == 3) {
      w.phase = 3;
      return;
    }
    if (w.phase == 0) {
      for (const std::int32_t v : r->nodes) fetch_node(v);
      w.phase = 1;
    } else if (w.phase == 1) {
      const TinPoint& p = point(w.point);
      double xy[3][2];
      for (int k = 0; k < 3; ++k) {
        const unsigned char* q = node_xy(r->nodes[k]);
        if (q == nullptr) {
          w.phase = 3;
          return;
        }
        xy[k][0] = records::double_from_be(q);
        xy[k][1] = records::double_from_be(q + 8);
      }
      // Side k + 1 runs from node k - 1 to node k; the nodes go clockwise, so
      // the point is beyond it when on its left.
      for (int k = 0; k < 3; ++k) {
        const double* a = xy[(k + 2) % 3];
        const double* b = xy[k];
        if ((b[0] - a[0]) * (p.y - a[1]) - (b[1] - a[1]) * (p.x - a[0]) > 0) {
          const int t = across(r->edges[k]);
          if (t == 0 || ++w.steps > 32) {
            w.phase = 3;
            return;
          }
          w.triangle = t;
          if (const TinTriangle* next = record(t)) fetch(next);
          w.phase = 0;
          return;
        }
      }
      for (const std::int32_t e : r->edges) {
        if (const TinTriangle* a = record(across(e))) fetch(a);
      }
      w.phase = 2;
    } else {
      for (const std::int32_t e : r->edges) {
        if (const TinTriangle* a = record(across(e))) {
          for (const std::int32_t v : a->nodes) fetch_node(v);
        }
      }
      w.phase = 3;
    }
  }

  TIN_Object* tin_;
  std::span<const TinPoint> points_;
  const std::vector<int>& rank_;
  StartGrid& grid_;
  std::array<Walker, kAhead> walkers_{};
};

}  // namespace

TIN_Object* TIN_BuildFromPoints(std::span<const TinPoint> points, const TinBuildSettings& settings) {
  const TinOption mem{0, 0};
  struct Closer {
    void operator()(TIN_Object* t) const { TIN_CloseTin(t); }
  };
  // Closed again when the start ends the program under a test's exit trap.
  std::unique_ptr<TIN_Object, Closer> owner(TIN_OpenTin("", &mem, 1));
  TIN_Object* tin = owner.get();
  if (tin == nullptr) return nullptr;
  const int n = static_cast<int>(points.size());
  tin->box[0] = tin->box[1] = 1e300;
  tin->box[2] = tin->box[3] = -1e300;
  tin->zMin = 3.4028235e38f;
  tin->zMax = -3.4028235e38f;
  // Room for every node and for the 2n triangles that a triangulation of n
  // nodes has at most, so that the channels never grow record by record.
  // In file order, the records past those of the nodes (see TinRecordPlan)
  // take the triangles of nodes that make more than two, which lie beyond
  // the hull of those before them: a few for points spread at random.
  const int room = 2 * n + 8;
  const std::size_t spare = settings.order == TinBuildOrder::File ? static_cast<std::size_t>(n) / 64 + 1024 : 0;
  records::reserve_on_large_pages(tin->xyChannel->data, 16 * static_cast<std::size_t>(n));
  records::reserve_on_large_pages(tin->zChannel->data, 4 * static_cast<std::size_t>(n));
  records::reserve_on_large_pages(tin->triangles, static_cast<std::size_t>(room) + spare);
  vm::MEM_ReSizeChannel(tin->xyChannel.get(), n);
  vm::MEM_ReSizeChannel(tin->zChannel.get(), n);
  TIN_ResizeTriangles(tin, room);
  // Stores point i (from 1) as node `record`.
  auto put_node = [&](int record, int i) {
    const TinPoint& p = points[static_cast<std::size_t>(i - 1)];
    const double xy[2] = {p.x, p.y};
    TIN_PutNodeXY(tin, record, xy);
    TIN_PutNodeZ(tin, record, &p.z);
  };
  for (int i = 0; i < n; ++i) {
    const TinPoint& p = points[static_cast<std::size_t>(i)];
    tin->box[0] = std::min(tin->box[0], p.x);
    tin->box[1] = std::min(tin->box[1], p.y);
    tin->box[2] = std::max(tin->box[2], p.x);
    tin->box[3] = std::max(tin->box[3], p.y);
    if (p.z != tin->noData) {
      tin->zMin = std::min(tin->zMin, p.z);
      tin->zMax = std::max(tin->zMax, p.z);
    }
  }
  tin->nodeCount = n;
  // The start from the points as they come; the nodes are stored below, in
  // the order in which the triangulation is made.
  three_node_start(tin, n, [&](int i, double xy[2]) {
    const TinPoint& p = points[static_cast<std::size_t>(i - 1)];
    xy[0] = p.x;
    xy[1] = p.y;
  });
  auto build_index = [&] {
    tin->density = std::max(2, n / settings.nodesPerCell);
    if (TIN_CreateBattery(tin) == 0) TIN_PrimeBattery(tin);
  };
  // While the triangulation is made the nodes are numbered so that nodes
  // close together on the ground lie close together in the channels too:
  // in spatial order by their rank of insertion, in file order by their
  // place along a Hilbert curve. Node numbers only name the nodes: the
  // triangles made, and their record numbers, are those the point numbers
  // would give; the triangles are given the point numbers again at the end.
  const bool fileOrder = settings.order == TinBuildOrder::File;
  std::vector<int> order;  // order[r - 1]: the point numbered r meanwhile
  if (fileOrder) {
    order.reserve(static_cast<std::size_t>(n));
    for (const CurveItem& it : along_curve(points, tin->box)) order.push_back(it.node);
  } else {
    // Each walk starts from the node inserted last, next to the one sought.
    order = spatial_order(points, tin->box);
  }
  const int m = static_cast<int>(order.size());
  std::vector<int> rank(static_cast<std::size_t>(n) + 1, 0);
  for (int r = 1; r <= m; ++r) rank[static_cast<std::size_t>(order[static_cast<std::size_t>(r - 1)])] = r;
  auto point_number = [&](int r) { return r >= 1 && r <= m ? order[static_cast<std::size_t>(r - 1)] : r; };
  std::int32_t start[3];
  TIN_GetTriangle(tin, 1, start);
  for (auto& v : start) v = rank[static_cast<std::size_t>(v)];
  TIN_PutTriangle(tin, 1, start);
  for (int i = 1; i <= n; ++i) {
    if (rank[static_cast<std::size_t>(i)] != 0) put_node(rank[static_cast<std::size_t>(i)], i);
  }
  if (fileOrder) {
    // In file order the triangles made one after the other lie anywhere: their
    // records are placed by their nodes instead (see TinRecordPlan), so that
    // what an insertion reads and writes lies close together.
    auto plan = std::make_unique<TinRecordPlan>();
    plan->made.assign(static_cast<std::size_t>(n) + 1, 0);
    plan->number.assign(tin->triangles.size(), 0);
    const int first = 2 * n + 1;  // the start triangle's record
    plan->nextSpare = first + 1;
    tin->triangles[static_cast<std::size_t>(first - 1)] = tin->triangles[0];
    tin->triangles[0] = TinTriangle{};
    plan->number[static_cast<std::size_t>(first - 1)] = 1;
    for (TinCursor* c : {tin->defaultCursor.get(), tin->workCursor.get()}) {
      if (c != nullptr && c->pending == 1) c->pending = first;
    }
    tin->recordPlan = std::move(plan);
    // The first points walk from where the last ended; then from the grid,
    // with about two nodes a cell.
    StartGrid grid(tin->box);
    WalkAhead ahead(tin, points, rank, grid);
    constexpr int kGridFrom = 256;
    TinCursor* c = tin->defaultCursor.get();
    for (int i = 1; i <= n; ++i) {
      const TinPoint& p = points[static_cast<std::size_t>(i - 1)];
      if (!grid.empty()) c->pending = ahead.next(i);
      const double xy[2] = {p.x, p.y};
      TIN_InsertNodeAtCursor(TIN_LocateCursor(tin, xy), rank[static_cast<std::size_t>(i)], xy);
      if (i == kGridFrom) grid.refine(kGridFrom / 2, c->triangle);
      if (!grid.empty()) {
        if (c->triangle >= 1) grid.at(p) = c->triangle;
        if (i >= 4 * grid.cells()) grid.refine(2 * grid.cells(), c->triangle);
      }
    }
  } else {
    for (int r = 1; r <= m; ++r) TIN_InsertNode(tin, r);
  }
  for (int i = 1; i <= n; ++i) put_node(i, i);
  if (fileOrder) {
    // The records take the numbers of their triangles again, in the order
    // made, with the nodes' point numbers.
    std::unique_ptr<TinRecordPlan> plan = std::move(tin->recordPlan);
    const auto number = [&](int record) {
      return record >= 1 && static_cast<std::size_t>(record) <= plan->number.size()
                 ? plan->number[static_cast<std::size_t>(record - 1)]
                 : 0;
    };
    const auto recode = [&](std::int32_t e) -> std::int32_t {
      const TinSide s = TIN_DecodeCode(e);
      if (s.triangle < 1) return e;  // no neighbour, or a border mark
      const std::int32_t c = TIN_EdgeCode(number(s.triangle), s.side);
      if (e > 0) return c;
      return e >= -(kHardOffset - 2) ? -c : -c - kHardOffset;
    };
    std::vector<TinTriangle> laid;
    records::reserve_on_large_pages(laid, static_cast<std::size_t>(tin->triangleCount));
    laid.resize(static_cast<std::size_t>(tin->triangleCount));
    std::vector<int> masked;
    for (std::size_t r = 0; r < tin->triangles.size() && r < plan->number.size(); ++r) {
      const int t = plan->number[r];
      if (t == 0) continue;
      const TinTriangle& from = tin->triangles[r];
      TinTriangle& to = laid[static_cast<std::size_t>(t - 1)];
      for (int k = 0; k < 3; ++k) {
        to.nodes[k] = point_number(from.nodes[k]);
        to.edges[k] = recode(from.edges[k]);
      }
      if (tin->maskChannel && !TIN_Unmasked(tin, static_cast<int>(r) + 1)) masked.push_back(t);
    }
    tin->triangles.swap(laid);
    // Masked triangles keep their marks under their numbers.
    if (!masked.empty()) {
      for (std::size_t r = 0; r < laid.size(); ++r) TIN_SetMask(tin, static_cast<int>(r) + 1, false);
      for (const int t : masked) TIN_SetMask(tin, t, true);
    }
    // The cursors keep their triangles, under the triangles' and the points'
    // numbers.
    auto renumber = [&](TinCursor* c) {
      if (c == nullptr) return;
      for (int* t : {&c->triangle, &c->pending, &c->prevTriangle}) {
        if (*t >= 1) *t = number(*t);
      }
      c->node1 = point_number(c->node1);
      c->node2 = point_number(c->node2);
      c->node3 = point_number(c->node3);
    };
    renumber(tin->defaultCursor.get());
    renumber(tin->workCursor.get());
  } else {
    for (int t = 1; t <= tin->triangleCount; ++t) {
      std::int32_t v[3];
      TIN_GetTriangle(tin, t, v);
      for (auto& x : v) x = point_number(x);
      TIN_PutTriangle(tin, t, v);
    }
    // The cursor still names the nodes by their insertion numbers: it loads
    // its triangle again on its next move.
    tin->defaultCursor->stale = true;
  }
  // The box index serves the locates that come after the build.
  if (n >= settings.indexAfter && settings.nodesPerCell > 0) build_index();
  // The records hold the triangles made and no more.
  TIN_ResizeTriangles(tin, tin->triangleCount);
  return owner.release();
}

std::vector<std::array<int, 3>> TIN_TriangleSet(TIN_Object* tin) {
  std::vector<std::array<int, 3>> out;
  out.reserve(static_cast<std::size_t>(tin->triangleCount));
  for (int t = 1; t <= tin->triangleCount; ++t) {
    if (!TIN_Unmasked(tin, t)) continue;
    std::int32_t n[3];
    TIN_GetTriangle(tin, t, n);
    std::array<int, 3> a{n[0], n[1], n[2]};
    std::sort(a.begin(), a.end());
    out.push_back(a);
  }
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

// In-circle determinant of d against the clockwise triangle (a, b, c), with
// the size of its terms: negative means d lies inside the circle.
void incircle(const double* a, const double* b, const double* c, const double* d, long double& det, long double& mag) {
  const long double adx = a[0] - d[0], ady = a[1] - d[1];
  const long double bdx = b[0] - d[0], bdy = b[1] - d[1];
  const long double cdx = c[0] - d[0], cdy = c[1] - d[1];
  const long double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
  const long double t1 = al * (bdx * cdy - cdx * bdy);
  const long double t2 = bl * (cdx * ady - adx * cdy);
  const long double t3 = cl * (adx * bdy - bdx * ady);
  det = t1 + t2 + t3;
  mag = std::fabs(t1) + std::fabs(t2) + std::fabs(t3);
}

}  // namespace

TinCheck TIN_CheckTriangulation(TIN_Object* tin) {
  TinCheck r;
  auto fault = [&](std::string s) {
    if (r.faults.size() < 10) r.faults.push_back(std::move(s));
  };
  std::vector<char> used(static_cast<std::size_t>(tin->nodeCount) + 1, 0);
  int hullSides = 0, active = 0;
  for (int t = 1; t <= tin->triangleCount; ++t) {
    std::int32_t n[3], e[3];
    TIN_GetTriangle(tin, t, n);
    TIN_GetEdges(tin, t, e);
    double p[3][2];
    for (int k = 0; k < 3; ++k) {
      if (n[k] >= 1 && n[k] <= tin->nodeCount) used[static_cast<std::size_t>(n[k])] = 1;
      TIN_GetNodeXY(tin, n[k], p[k]);
    }
    ++active;
    const double a2 = (p[2][0] - p[0][0]) * (p[1][1] - p[2][1]) - (p[1][0] - p[2][0]) * (p[2][1] - p[0][1]);
    if (!(a2 > 0)) {
      r.clockwise = false;
      fault("triangle " + std::to_string(t) + " is not clockwise");
    }
    for (int k = 1; k <= 3; ++k) {
      const TinSide s = TIN_DecodeCode(e[k - 1]);
      if (s.triangle == 0) {
        ++hullSides;
        continue;
      }
      if (s.triangle > tin->triangleCount || s.side < 1 || s.side > 3) {
        r.adjacency = false;
        fault("triangle " + std::to_string(t) + " side " + std::to_string(k) + " names no triangle");
        continue;
      }
      std::int32_t m[3], f[3];
      TIN_GetTriangle(tin, s.triangle, m);
      TIN_GetEdges(tin, s.triangle, f);
      const TinSide back = TIN_DecodeCode(f[s.side - 1]);
      // Side k joins positions k and k-1; across, they are k'-1 and k'.
      const int a = n[k - 1], b = n[TIN_PrevSide(k) - 1];
      const int ma = m[TIN_PrevSide(s.side) - 1], mb = m[s.side - 1];
      if (back.triangle != t || back.side != k || a != ma || b != mb) {
        r.adjacency = false;
        fault("triangle " + std::to_string(t) + " side " + std::to_string(k) + " is not seen back");
        continue;
      }
      if (s.triangle < t) continue;  // each interior side once
      if (e[k - 1] < 0) continue;    // a breakline side is constrained: no circle test
      const int d = m[TIN_NextSide(s.side) - 1];
      double pd[2];
      TIN_GetNodeXY(tin, d, pd);
      long double det, mag;
      incircle(p[0], p[1], p[2], pd, det, mag);
      // The triangles are clockwise, so a point inside gives a negative value.
      if (det < -mag * 1e-12L) {
        r.delaunay = false;
        fault("side " + std::to_string(k) + " of triangle " + std::to_string(t) + " fails the empty circle");
      }
    }
  }
  int nodes = 0;
  for (std::size_t i = 1; i < used.size(); ++i) nodes += used[i];
  r.nodes = nodes;
  r.hull = hullSides;
  r.triangles = active;
  r.count = active == 2 * nodes - hullSides - 2;
  if (!r.count)
    fault("triangles " + std::to_string(active) + " but 2n-h-2 = " + std::to_string(2 * nodes - hullSides - 2));
  // The data nodes are nodes of the TIN: at least one when it has nodes.
  const int data = tin->dataNodeCount;
  r.data_nodes = tin->nodeCount > 0 ? data >= 1 && data <= tin->nodeCount : data == 0;
  if (!r.data_nodes)
    fault("data nodes " + std::to_string(data) + " but the TIN has " + std::to_string(tin->nodeCount) + " nodes");
  return r;
}

}  // namespace vok
