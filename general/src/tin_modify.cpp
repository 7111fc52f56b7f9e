// Changing a built TIN with the polygons of a break record file, the
// point-in-polygon test behind it, the node filter, the boundary-edge arc
// writer and the node-triangle index file.
#include "general/tin_modify.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/statusline.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_progress.hpp"
#include "voklib/tin_sessions.hpp"
#include "voklib/triangle_search.hpp"

namespace vok {

// Polygons from the break record file pass one at a time through this shared record: PIPINI loads
// a ring set and PIPTST, PIPINB and PIPBOX answer for whichever was loaded last, so a polygon must
// be fully applied before the next is loaded. MODTIN keeps one state word per triangle in a
// workspace, lets FLGTRI or ZREPLC apply each polygon, cuts with a hull through HULCUT if asked,
// and has FLGMSK turn the states into masks and new totals. KEPNOD and HULWRT work apart from that
// path. NODTRI, IDXNOD and IDXEND share the record nodtri and must be called in that order.
PipCmn pipcmn;

namespace {

// Triangle states of the modification.
constexpr std::int32_t kUnchanged = 0;
// Also the starting state of a triangle that is masked already. A clip polygon may turn it into
// kKept, but FLGMSK passes masked triangles over, so the mask stays.
constexpr std::int32_t kToMask = 1;
// A later clip polygon leaves this state standing; an erase polygon still overrides it.
constexpr std::int32_t kKept = 2;
// Given only in hull mode, to the triangles around a node without a z value.
constexpr std::int32_t kToMaskNoData = 3;

// Filled by NODTRI for IDXNOD and IDXEND; unit 0 means that no index is open.
struct NodTri {
  int unit = 0;
  std::string name;
  int nodes = 0;
  int triangles = 0;
  int longest = 0;  // the most triangles a record holds
};
NodTri nodtri;

// Not set back between calls, so the ids run on even when the arc channel changes.
int arcNumber = 0;  // the running number of HULWRT's arcs

bool progress_lines() {
  int v9 = 0, v4 = 0;
  vm::VALMES(9, v9);
  vm::VALMES(4, v4);
  return v9 == -1 && v4 < 2;
}

// A passing status line "text [i of n]...", taken back by done().
struct StatusText {
  bool shown = false;
  int length = 0;
  // The message is built in a blank-padded buffer and measured up to its last non-blank, because
  // done() must take back exactly as many characters as were written. When progress lines are off,
  // shown stays false and done() does nothing.
  void show(const char* tmpl, int i, int n) {
    if (!progress_lines()) return;
    vm::MESINT(i);
    vm::MESINT(n);
    std::string out(128, ' ');
    vm::MESSUB(vm::CFStr(std::string_view(tmpl)), vm::FStr(out, 128));
    const auto end = out.find_last_not_of(' ');
    length = end == std::string::npos ? 0 : static_cast<int>(end) + 1;
    vm::MESSTR(vm::CFStr(out), length);
    shown = true;
  }
  void done() {
    if (shown) vm::MESBAK(length);
    shown = false;
  }
};

// One ring or line of the break record file.
struct BreakPair {
  std::int32_t type = 0, n = 0, word3 = 0, word4 = 0;
  std::vector<double> xy;
  std::vector<float> z;
};

// Pair k lies in records 2k-1 and 2k: pair 3 is records 5 and 6. The first holds four header words
// and then two doubles per vertex, which is four words each, so a ring of 3 vertices needs 4 + 12
// = 16 words. A count that is negative, above kPipVertices or larger than the record bears out
// gives false. The second record holds one float z per vertex.
bool read_pair(int unit, int pair, BreakPair& p) {
  std::vector<std::int32_t> words(4 + 4 * static_cast<std::size_t>(kPipVertices));
  int len = 0, st = 0;
  vm::VREADR(unit, 2 * pair - 1, words.data(), static_cast<int>(words.size()), len, st);
  if (st != 0 || len < 4) return false;
  p.type = words[0];
  p.n = words[1];
  p.word3 = words[2];
  p.word4 = words[3];
  if (p.n < 0 || p.n > kPipVertices || len < 4 + 4 * p.n) return false;
  p.xy.resize(2 * static_cast<std::size_t>(p.n));
  std::memcpy(p.xy.data(), words.data() + 4, sizeof(double) * p.xy.size());
  p.z.assign(static_cast<std::size_t>(p.n), 0.0f);
  vm::VREADR(unit, 2 * pair, p.z.data(), p.n, len, st);
  return st == 0;
}

// Closes a ring whose last vertex differs from its first (in x or in y).
void close_ring(std::vector<double>& xy, std::vector<float>& z, std::size_t first) {
  const std::size_t last = xy.size() - 2;
  if (xy.size() / 2 <= first) return;
  // `first` counts vertices, not coordinates, so its x is at 2 * first. A ring (0,0), (4,0), (4,3)
  // gains a fourth vertex (0,0) carrying the first z; a ring already closed is left alone.
  if (xy[last] != xy[2 * first] || xy[last + 1] != xy[2 * first + 1]) {
    xy.push_back(xy[2 * first]);
    xy.push_back(xy[2 * first + 1]);
    z.push_back(z[first]);
  }
}

// Reads the polygon that begins at `pair` (its further rings follow it) and
// loads it into the point-in-polygon record; `pair` moves to its last ring.
// Gives the type and the first z.
bool load_polygon(int unit, int& pair, int& pairs, int& type, float& z0, bool test) {
  BreakPair p;
  if (!read_pair(unit, pair, p)) return false;
  type = p.type;
  if (test && type < 4) {
    vm::MESINT(type);
    vm::fatalC("Not an exclusion break line type %1% (MODTIN).");
  }
  std::vector<double> xy(p.xy);
  std::vector<float> z(p.z);
  z0 = z.empty() ? 0.0f : z[0];
  if (p.n == 0) {
    vm::fatalC("Unable to init point in polygon process (MODTIN).");
  }
  close_ring(xy, z, 0);
  int rest = p.word3;
  if (rest > 0) {
    // The bridge is the midpoint of the outer ring's first edge: (0,0) and (10,0) give (5,0). It
    // is put between the rings so that they fit in one vertex list. PIPINI recomputes it with the
    // same expression and finds it by exact comparison, so the two formulas must stay alike.
    const double bridge[2] = {(p.xy[0] + p.xy[p.n > 1 ? 2 : 0]) / 2, (p.xy[1] + p.xy[p.n > 1 ? 3 : 1]) / 2};
    xy.push_back(bridge[0]);
    xy.push_back(bridge[1]);
    z.push_back(z0);
    while (rest > 0) {
      BreakPair r;
      // Both are the caller's variables: moving `pair` makes the caller's loop go on after the
      // last ring, and lowering `pairs` keeps rings out of the polygon total.
      ++pair;
      --pairs;
      if (!read_pair(unit, pair, r)) break;
      const std::size_t first = xy.size() / 2;
      xy.insert(xy.end(), r.xy.begin(), r.xy.end());
      z.insert(z.end(), r.z.begin(), r.z.end());
      if (r.n > 0) close_ring(xy, z, first);
      xy.push_back(bridge[0]);
      xy.push_back(bridge[1]);
      z.push_back(z0);
      // Each ring tells by a positive word3 that another follows, so the chain is followed from
      // ring to ring and not counted from the first.
      rest = r.word3;
    }
    xy.resize(xy.size() - 2);  // the last bridge point
    z.pop_back();
  }
  int st = 0;
  // The count includes closing vertices and bridge points, so rings that each fit kPipVertices can
  // together exceed it, which ends the run here.
  PIPINI(xy.data(), static_cast<int>(xy.size() / 2), st);
  if (st != 0) vm::fatalC("Unable to init point in polygon process (MODTIN).");
  return true;
}

void node_xy(int n, double& x, double& y) { GetTinNodeXY(x, y, std::abs(n)); }

}  // namespace

void PIPINI(const double* polygon, const int& n, int& status) {
  if (n > kPipVertices) {
    vm::MESINT(n);
    vm::MESINT(kPipVertices);
    vm::warnC("Number of vertices %1% exceeds workspace of %2% (PIPINI).");
    status = -1;
    return;
  }
  PipCmn& p = pipcmn;
  p.n = std::max(n, 0);
  // The inverted start box means that a polygon of no vertices contains no point.
  p.box[0] = p.box[1] = 1e300;
  p.box[2] = p.box[3] = -1e300;
  for (int i = 1; i <= p.n; ++i) {
    p.x[static_cast<std::size_t>(i)] = polygon[2 * (i - 1)];
    p.y[static_cast<std::size_t>(i)] = polygon[2 * (i - 1) + 1];
    p.box[0] = std::min(p.box[0], p.x[static_cast<std::size_t>(i)]);
    p.box[1] = std::min(p.box[1], p.y[static_cast<std::size_t>(i)]);
    p.box[2] = std::max(p.box[2], p.x[static_cast<std::size_t>(i)]);
    p.box[3] = std::max(p.box[3], p.y[static_cast<std::size_t>(i)]);
  }
  if (p.n >= 2) {
    p.bridge[0] = (p.x[1] + p.x[2]) / 2;
    p.bridge[1] = (p.y[1] + p.y[2]) / 2;
  } else if (p.n == 1) {
    p.bridge[0] = p.x[1];
    p.bridge[1] = p.y[1];
  }
  // m is the last vertex before the first bridge point, or n when there is none. An outer square
  // closed with 5 vertices, a bridge at 6 and a hole at 7 to 11 give m = 5.
  p.m = p.n;
  for (int i = 2; i <= p.n; ++i) {
    if (p.x[static_cast<std::size_t>(i)] == p.bridge[0] && p.y[static_cast<std::size_t>(i)] == p.bridge[1]) {
      p.m = i - 1;
      break;
    }
  }
  status = 0;
}

bool PIPINB(const double& x, const double& y) {
  const PipCmn& p = pipcmn;
  return p.box[0] <= x && x <= p.box[2] && p.box[1] <= y && y <= p.box[3];
}

void PIPBOX(double& xmin, double& ymin, double& xmax, double& ymax) {
  xmin = pipcmn.box[0];
  ymin = pipcmn.box[1];
  xmax = pipcmn.box[2];
  ymax = pipcmn.box[3];
}

// The crossing count along the ray to the right of (x, y); a point on an
// edge or a vertex is inside.
bool PIPTST(const double& x, const double& y) {
  const PipCmn& p = pipcmn;
  // The tolerance is relative to the polygon's width and works in x only: a box 1000 wide gives
  // 0.01.
  const double eps = (p.box[2] - p.box[0]) * 0.00001;
  if (!PIPINB(x - eps, y) && !PIPINB(x + eps, y)) return false;
  bool in = false;
  auto at_bridge = [&](std::size_t i) { return p.x[i] == p.bridge[0] && p.y[i] == p.bridge[1]; };
  for (int k = 1; k < p.n; ++k) {
    const auto i = static_cast<std::size_t>(k), j = i + 1;
    // Edges to and from a bridge point are no part of the boundary. With m = 5 and the bridge at
    // vertex 6, edges 5 and 6 are skipped, and the hole's own edges count as crossings, so a point
    // within the hole comes out as outside.
    if (k >= p.m && (at_bridge(i) || at_bridge(j))) continue;
    const double xi = p.x[i], yi = p.y[i], xj = p.x[j], yj = p.y[j];
    if (yi == yj) {
      // A horizontal edge counts no crossing, but a point on it is inside.
      if (y == yi && x >= std::min(xi, xj) - eps && x <= std::max(xi, xj) + eps) return true;
      continue;
    }
    if ((yi > y && yj > y) || (yi < y && yj < y)) continue;
    if (xi < x - eps && xj < x - eps) continue;
    // A ray through a vertex counts an edge only if its other end lies lower, so a vertex passed
    // sideways counts once. In the diamond (5,0), (10,5), (5,10), (0,5) the ray from (5,5) meets
    // (10,5): the edge from (5,0) counts, the one to (5,10) does not, and the point is inside.
    if (y == yi) {
      if (x == xi) return true;
      if (yj < yi && xi > x) in = !in;
    } else if (y == yj) {
      if (x == xj) return true;
      if (yi < yj && xj > x) in = !in;
    } else {
      // The divisor cannot be zero, since horizontal edges were dealt with above.
      const double xc = xi - (yi - y) * (xi - xj) / (yi - yj);
      if (xc == x) return true;
      if (xc > x + eps) in = !in;
      else if (xc >= x - eps) return true;
    }
  }
  return in;
}

// Action 1 clips (inside is kept) and action 0 erases. The polygon must have been loaded by
// PIPINI; the result goes only into the workspace, and masks change later in FLGMSK.
void FLGTRI(const int& workspace, const int& action, const int& hullMode) {
  if (action != 0 && action != 1) vm::fatalC("Invalid KACT argument (FLGTRI).");
  const int T = TinItemInt(4);
  PRGINI(T, 2500);
  std::vector<int> fan;
  for (int t = 1; t <= T; ++t) {
    const int w = GETWRK(t, workspace);
    // The hull comes after the polygons and must not undo them: without this skip a clipped or
    // erased triangle inside the hull would become kKept again.
    if (hullMode != 0 && (w == kToMask || w == kToMaskNoData)) {
      PRGRPT(t);
      continue;
    }
    std::int32_t n[3];
    GetTinRecord(n, t);
    // The centroid alone decides, so a triangle crossed by the polygon's edge is taken or left
    // whole. Corners (0,0), (9,0), (0,9) are judged by (3,3).
    double cx = 0, cy = 0;
    for (int k = 0; k < 3; ++k) {
      double x, y;
      node_xy(n[k], x, y);
      cx += x;
      cy += y;
    }
    cx /= 3;
    cy /= 3;
    if (PIPTST(cx, cy)) {
      const std::int32_t v = action == 1 ? kKept : kToMask;
      PUTWRK(&v, t, workspace);
    } else if (hullMode != 0) {
      for (int k = 0; k < 3; ++k) {
        // Node numbers in a triangle record can carry a sign, which is dropped before they are
        // used as an index.
        const int node = std::abs(n[k]);
        if (TINNDZ(node) != ZNODAT) continue;
        // The fan of a frame node may hold any number of triangles: the
        // list grows as it needs.
        int count = 0;
        LSTTRI(node, t, 0, fan, count);
        const std::int32_t v = kToMaskNoData;
        for (int i = 0; i < count; ++i) PUTWRK(&v, fan[static_cast<std::size_t>(i)], workspace);
        // One fan per triangle is enough: FLGMSK masks any triangle with a no-data corner whatever
        // its state.
        break;
      }
    } else if (action == 1 && w != kKept) {
      // Sparing kKept makes several clip polygons act as their union: a triangle inside the first
      // and outside the second stays, and one outside the first but inside the second is won back.
      const std::int32_t v = kToMask;
      PUTWRK(&v, t, workspace);
    }
    PRGRPT(t);
  }
  PRGEND();
}

void HULCUT(const int& workspace, double* hull, const int& count) {
  int n = count;
  // The closing point is written into the caller's array, which needs room for count + 1 points.
  if (n > 0 && (hull[2 * (n - 1)] != hull[0] || hull[2 * (n - 1) + 1] != hull[1])) {
    hull[2 * n] = hull[0];
    hull[2 * n + 1] = hull[1];
    ++n;
  }
  int st = 0;
  PIPINI(hull, n, st);
  if (st != 0) vm::fatalC("Unable to init point in polygon process (HULCUT).");
  FLGTRI(workspace, 1, 1);
}

// Changes the z of nodes inside the loaded polygon and touches no triangle state. MODTIN passes
// the z of the polygon's first vertex.
void ZREPLC(const float& z) {
  const int n = TinItemInt(3);
  PRGINI(n, 1250);
  for (int i = 1; i <= n; ++i) {
    double x, y;
    GetTinNodeXY(x, y, i);
    if (PIPTST(x, y)) UpdateTinNodeZ(z, i);
    PRGRPT(i);
  }
  PRGEND();
}

void FLGMSK(const int&, const int&, const int& workspace) {
  const int T = TinItemInt(4);
  int dataTriangles = 0, dataNodes = 0;
  // These starts, like those of the box, rely on ZNODAT being a large negative number, so that the
  // first data node replaces both ends.
  float zr[2] = {-ZNODAT, ZNODAT};
  double box[4] = {-static_cast<double>(ZNODAT), -static_cast<double>(ZNODAT), static_cast<double>(ZNODAT),
                   static_cast<double>(ZNODAT)};
  int counted = 0;
  vm::BITCRE(counted);
  PRGINI(T, 2500);
  for (int t = 1; t <= T; ++t) {
    // Masks are only added here; a triangle masked earlier stays so and enters neither the counts
    // nor the extent.
    if (!TinMasked(t)) {
      const int w = GETWRK(t, workspace);
      std::int32_t n[3];
      GetTinRecord(n, t);
      bool noData = false;
      for (int k = 0; k < 3 && !noData; ++k) noData = TINNDZ(std::abs(n[k])) == ZNODAT;
      if (w == kToMask || w == kToMaskNoData || noData) {
        SetTinMask(t);
      } else {
        ++dataTriangles;
        for (int k = 0; k < 3; ++k) {
          const int node = std::abs(n[k]);
          // Neighbouring triangles share nodes, so the bitmap lets each node count once.
          if (vm::BITGET(node, counted) != 0) continue;
          vm::BITSET(node, 1, counted);
          ++dataNodes;
          double x, y;
          GetTinNodeXY(x, y, node);
          const float z = TINNDZ(node);
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x);
          box[3] = std::max(box[3], y);
          zr[0] = std::min(zr[0], z);
          zr[1] = std::max(zr[1], z);
        }
      }
    }
    PRGRPT(t);
  }
  PRGEND();
  vm::BITCLS(counted);
  // With no data triangle left the old box and z range stay, because the start values are no real
  // extent; the two counts are still written, as 0.
  if (dataTriangles > 0) {
    SetTinParam(box, 6);
    SetTinItemFloat(9, zr[0]);
    SetTinItemFloat(10, zr[1]);
  }
  SetTinItemInt(13, dataTriangles);
  SetTinItemInt(14, dataNodes);
}

void MODTIN(const int& unused1, const int& unused2, const int& option, vm::CFStr breakFile, const int& hullFlag,
            double* hull, const int& hullCount) {
  const int T = TinItemInt(4);
  int W = 0;
  ACTWRK(1, W);
  for (int t = 1; t <= T; ++t) {
    const std::int32_t v = TinMasked(t) ? kToMask : kUnchanged;
    PUTWRK(&v, t, W);
  }
  int deferred = 0;
  vm::BITCRE(deferred);
  vm::BITCLR(deferred);
  int unit = 0, type = 0, st = 0;
  int info[4] = {0, 0, 0, 0};
  vm::VOPEN(breakFile, 1, 0, unit, type, info, st);
  if (st != 0) {
    vm::MESCHR(breakFile);
    vm::fatalC("Unable to open break file %1% (MODTIN).");
  }
  // P counts the polygons for the progress lines: every further ring of a
  // polygon lowers it by one. The passes themselves run over every pair.
  const int pairs = vm::VNREC(unit) / 2;
  int total = pairs;
  StatusText status;
  int polygons = 0;
  bool anyDeferred = false;
  // Types 4 and 5 replace z, 6 and 7 clip, and higher ones erase.
  auto apply = [&](int ptype, float z0) {
    ++polygons;
    if (ptype == 4 || ptype == 5) {
      status.show("Replacing values inside a polygon [%1% of %2%]...", polygons, total);
      ZREPLC(z0);
    } else if (ptype == 6 || ptype == 7) {
      status.show("Clipping with a polygon [%1% of %2%]...", polygons, total);
      FLGTRI(W, 1, 0);
    } else {
      status.show("Erasing within a polygon [%1% of %2%]...", polygons, total);
      FLGTRI(W, 0, 0);
    }
    status.done();
  };
  int lastPair = 0;
  for (int j = 1; j <= pairs; ++j) {
    BreakPair head;
    if (!read_pair(unit, j, head)) break;
    lastPair = j;
    if (head.type < 4) {
      vm::MESINT(head.type);
      vm::fatalC("Not an exclusion break line type %1% (MODTIN).");
    }
    // Erasing waits for a second pass because a clip polygon sets kKept on whatever it contains:
    // applied after an erase polygon, it would bring the erased triangles back.
    if (head.type == 8 || head.type == 9) {
      vm::BITSET(j, 1, deferred);
      anyDeferred = true;
      // Its further rings are read with it in the second pass.
      int rest = head.word3;
      while (rest > 0 && j < pairs) {
        ++j;
        --total;
        BreakPair r;
        if (!read_pair(unit, j, r)) break;
        rest = r.word3;
      }
      lastPair = j;
      continue;
    }
    int ptype = 0;
    float z0 = 0;
    if (!load_polygon(unit, j, total, ptype, z0, true)) break;
    lastPair = j;
    apply(ptype, z0);
  }
  if (anyDeferred) {
    // The further rings of deferred polygons were already taken off `total` in the first pass, so
    // load_polygon lowers a throwaway copy here.
    int dummy = total;
    for (int j = 1; j <= lastPair; ++j) {
      if (vm::BITGET(j, deferred) == 0) continue;
      int ptype = 0;
      float z0 = 0;
      if (!load_polygon(unit, j, dummy, ptype, z0, true)) break;
      apply(ptype, z0);
    }
  }
  if (hullFlag != 0) HULCUT(W, hull, hullCount);
  vm::VCLOSE(unit, st);
  if (option == 1) {
    status.shown = false;
    if (progress_lines()) {
      const char* text = "Flagging outside triangles...";
      const int len = static_cast<int>(std::strlen(text));
      vm::MESSTR(vm::CFStr(std::string_view(text)), len);
      status.shown = true;
      status.length = len;
    }
    // Runs last so that it sees the z values put in by ZREPLC as well as the final states: a
    // no-data node given a value no longer masks its triangles.
    FLGMSK(unused1, unused2, W);
    status.done();
  } else {
    vm::fatalC("Bad KOPT parameter (MODTIN).");
  }
  RELWRK(W);
  vm::BITCLS(deferred);
}

// Closes the gaps left by dropped nodes: of nodes 1 to 5 without 2, nodes 3, 4 and 5 become 2, 3
// and 4. A workspace word of 1 drops a node; without a workspace, a first auxiliary word above 1
// does. Triangle records are not renumbered.
void KEPNOD(const int& workspace, int& success) {
  const int n = TinItemInt(3);
  int copy = 0;
  ACTWRK(6, copy);
  struct Six {
    double x, y;
    float z;
    std::int32_t pad;
  };
  // The workspace was activated with 6 words per record, so the struct must be exactly 24 bytes.
  static_assert(sizeof(Six) == 24);
  for (int i = 1; i <= n; ++i) {
    Six r{};
    GetTinNodeXY(r.x, r.y, i);
    GetTinNodeZ(i, r.z);
    PUTWRK(&r, i, copy);
  }
  int kept = 0;
  float zr[2] = {1e38f, -1e38f};
  for (int i = 1; i <= n; ++i) {
    bool drop;
    if (workspace != 0) {
      drop = GETWRK(i, workspace) == 1;
    } else {
      std::int32_t aux[2];
      GetTinAuxRecord(aux, i);
      drop = aux[0] > 1;
    }
    if (drop) continue;
    Six r{};
    BUFWRK(i, copy, &r);
    ++kept;
    SetTinNodeXY(r.x, r.y, kept);
    SetTinNodeZ(r.z, kept);
    zr[0] = std::min(zr[0], r.z);
    zr[1] = std::max(zr[1], r.z);
  }
  RELWRK(copy);
  // At least four nodes must remain. Otherwise the node count and z range items keep their old
  // values and success is 0.
  if (kept > 3) {
    SetTinItemInt(3, kept);
    SetTinItemFloat(9, zr[0]);
    SetTinItemFloat(10, zr[1]);
    success = 1;
  } else {
    success = 0;
  }
}

void HULWRT(const int& arcChannel, const int& nodeA, const int& nodeB, const int&, const std::int32_t& code) {
  std::int32_t out = 0;
  int triangle = 0, side = 0;
  TINEDG(code, out, triangle, side);
  const bool none = out == 0 || out == kSoftBorder || out == kHardBorder || out == kSoftBorderMark ||
                    out == kHardBorderMark || triangle == 0;
  // An edge with a triangle on its other side is interior and gives no arc.
  if (!none) return;
  auto arc = std::make_unique<vm::ArcRecord>();
  arc->id = ++arcNumber;
  arc->fnode = 0;
  arc->tnode = 0;
  arc->lpoly = 2;
  arc->rpoly = 1;
  arc->n = 2;
  // The arc runs from nodeB to nodeA, against the order of the arguments; swapping them would also
  // swap the sides that lpoly and rpoly name.
  GetTinNodeXY(arc->xy[0], arc->xy[1], nodeB);
  GetTinNodeXY(arc->xy[2], arc->xy[3], nodeA);
  int n = 0;
  vm::ARCWT(arcChannel, n, *arc);
}

void NODTRI(vm::CFStr name, const int&, int& status) {
  status = 0;
  nodtri.nodes = TinItemInt(3);
  nodtri.triangles = TinItemInt(4);
  nodtri.name = vm::base::aname(name.trimmed(), -17) + "IDX.";
  int st = 0;
  vm::VCREAT(vm::CFStr(nodtri.name), 2, 1, 2, 0, 0, nodtri.unit, st);
  if (st != 0) {
    vm::nonftlC("Unable to create node-triangle index (NODTRI).");
    nodtri.unit = 0;
    status = -1;
    return;
  }
  for (int i = 1; i <= nodtri.nodes; ++i) {
    std::int32_t aux[2];
    GetTinAuxRecord(aux, i);
    // Only the second word is cleared and used; the record is read first so that the first word,
    // which KEPNOD tests, survives.
    aux[1] = 0;
    PutTinAuxRecord(aux, i);
  }
  for (int t = 1; t <= nodtri.triangles; ++t) {
    std::int32_t n[3];
    GetTinRecord(n, t);
    for (int k = 0; k < 3; ++k) {
      const int node = std::abs(n[k]);
      if (node < 1 || node > nodtri.nodes) continue;
      std::int32_t aux[2];
      GetTinAuxRecord(aux, node);
      // Triangles come in rising order and the first one stays, so each node ends with its
      // lowest-numbered triangle as the start for LSTTRI. A node in no triangle keeps 0.
      if (aux[1] != 0) continue;
      aux[1] = t;
      PutTinAuxRecord(aux, node);
    }
  }
  // The fan of a node may hold any number of triangles: the list grows.
  std::vector<int> fan;
  nodtri.longest = 0;
  for (int i = 1; i <= nodtri.nodes; ++i) {
    std::int32_t aux[2];
    GetTinAuxRecord(aux, i);
    int count = 0;
    if (aux[1] != 0) LSTTRI(i, aux[1], 0, fan, count);
    nodtri.longest = std::max(nodtri.longest, count);
    std::vector<std::int32_t> words(fan.begin(), fan.begin() + count);
    words.push_back(0);  // a record of no triangles still holds a word
    int rec = 0;
    // One record is written for each node, in node order and even when it is empty, because IDXNOD
    // uses the node number as the record number.
    vm::VWRITE(nodtri.unit, words.data(), count, rec);
  }
}

void IDXNOD(const int& node, std::vector<int>& buffer, int& count) {
  if (node < 1 || node > nodtri.nodes) vm::fatalC("Invalid NODE number (IDXNOD)");
  // Sized by the longest fan that NODTRI met, plus one so that the buffer is never empty.
  std::vector<std::int32_t> words(static_cast<std::size_t>(nodtri.longest) + 1);
  int len = 0, st = 0;
  vm::VREADR(nodtri.unit, node, words.data(), static_cast<int>(words.size()), len, st);
  if (st != 0 || nodtri.unit == 0) vm::fatalC("Unable to read IDX. (IDXNOD).");
  count = std::min(len, static_cast<int>(words.size()));
  buffer.assign(words.begin(), words.begin() + count);
}

void IDXEND() {
  int st = 0;
  // The file is closed before it is deleted, and the name kept in nodtri tells which one to
  // delete.
  if (nodtri.unit != 0) vm::VCLOSE(nodtri.unit, st);
  nodtri.unit = 0;
  vm::VDELET(vm::CFStr(nodtri.name), st);
  if (st != 0) vm::fatalC("Unable to delete IDX. file. (IDXEND).");
}

}  // namespace vok
