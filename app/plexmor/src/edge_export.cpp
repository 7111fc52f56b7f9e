// The edge and edge bounding tables of a coverage export, with the
// winged-edge links found over the node-arc tables.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "export_common.hpp"
#include "general/nat.hpp"
#include "plexmor/natlist.hpp"
#include "primitive_tables.hpp"
#include "primitive_defs.hpp"
#include "primitives_export.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"

namespace plx {

namespace {

// The vertices of an arc next to its ends, which the order of the arcs
// about a node is taken from: at the start vertex 1, or vertex 2 where
// vertex 1 lies on the node; at the end vertex n-2, or n-3.
struct ArcEnds {
  int n = 0;                                 // vertices; 0 for an arc that cannot be read
  double next[2][2] = {}, after[2][2] = {};  // [0 start, 1 end][x, y]
  bool whole = true;                         // false: `after` not filled in
};

// What the pass over the arcs keeps of each: the vertices after the one
// that lies on a node are needed only where that one is doubled, and are
// read again then.
struct NextVertices {
  std::int32_t n = 0;
  double next[2][2] = {};
};

ArcEnds ends_of(const vm::ArcRecord& rec) {
  ArcEnds e;
  const int n = std::clamp(rec.n, 0, vm::kArcMaxVertices);
  e.n = n;
  if (n < 1) return e;
  const int k[2] = {std::min(1, n - 1), std::max(n - 2, 0)}, k2[2] = {2, n - 3};
  for (int side = 0; side < 2; ++side) {
    e.next[side][0] = rec.xy[2 * k[side]];
    e.next[side][1] = rec.xy[2 * k[side] + 1];
    if (n > 2) {
      e.after[side][0] = rec.xy[2 * k2[side]];
      e.after[side][1] = rec.xy[2 * k2[side] + 1];
    }
  }
  return e;
}

// The neighbour search over arc ends that `ends_at(id, ends)` gives
// (false when the arc cannot be read); `whole_at` gives them with the
// vertices after the next ones.
template <class EndsAt, class WholeAt>
int neighbour_about(EndsAt&& ends_at, WholeAt&& whole_at, int arc, int node, double x, double y,
                    std::int32_t& neighbour) {
  neighbour = 0;
  std::vector<std::int32_t> list;
  if (natlstC(node, list) != 0) {
    xp::inform_n(" Failed to create arc list for node %1%.", node);
    return 0;
  }
  if (list.empty()) return 0;
  if (list.size() == 1) {
    neighbour = std::abs(list[0]);
    return 0;
  }
  if (list.size() == 2) {
    neighbour = std::abs(list[0]) == arc ? std::abs(list[1]) : std::abs(list[0]);
    return 0;
  }
  struct End {
    float angle;
    std::int32_t entry;
    double x, y;
  };
  std::vector<End> ends;
  ends.reserve(list.size());
  double nx = 0, ny = 0;
  gen::PTNGET(1, node, nx);
  gen::PTNGET(2, node, ny);
  ArcEnds e;
  for (const std::int32_t entry : list) {
    if (!ends_at(std::abs(entry), e) || e.n < 1) {
      vm::informC("  winged_edge: error reading ARC file.");
      return -1;
    }
    const int side = entry > 0 ? 0 : 1;
    const double kx = e.next[side][0], ky = e.next[side][1];
    double dx = kx - nx, dy = ky - ny;
    if (dx == 0 && dy == 0) {
      if (e.n <= 2) vm::fatalC(" Point segment detected.");
      if (!e.whole && (!whole_at(std::abs(entry), e) || e.n <= 2)) {
        vm::informC("  winged_edge: error reading ARC file.");
        return -1;
      }
      dx = e.after[side][0] - nx;
      dy = e.after[side][1] - ny;
      if (dx == 0 && dy == 0) vm::fatalC(" Point segment detected. ");
    }
    double a = std::atan2(dy, dx);
    if (a < 0) a += 2 * M_PI;
    ends.push_back({static_cast<float>(a), entry, kx, ky});
  }
  // Equal angles keep their list order.
  std::stable_sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.angle < b.angle; });
  for (std::size_t i = 0; i < ends.size(); ++i)
    if (std::abs(ends[i].entry) == arc && ends[i].x == x && ends[i].y == y) {
      neighbour = std::abs(ends[(i + 1) % ends.size()].entry);
      return 0;
    }
  xp::inform_n("  ArcID=%1%  Can not locate left or right edge.", arc);
  return 0;
}

// Reads an arc's ends through the channel.
bool read_ends(int channel, int id, vm::ArcRecord& rec, ArcEnds& e) {
  if (vm::arcrdrC(channel, id, &rec) != 0) return false;
  e = ends_of(rec);
  return true;
}

}  // namespace

int winged_edge(int channel, int arc, int node, double x, double y, std::int32_t& neighbour) {
  auto rec = std::make_unique<vm::ArcRecord>();
  auto read = [&](int id, ArcEnds& e) { return read_ends(channel, id, *rec, e); };
  return neighbour_about(read, read, arc, node, x, y, neighbour);
}

int export_edge(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int level,
                const std::string& defstr, const std::int32_t* node_map, int, const ConvCtrl* cc) {
  const std::string cov(coverage);
  if (level == 0 && !vm::arcexiC(cov.c_str())) return 0;
  const std::string dir = xp::prim_dir(vpf_path, tile);
  std::int32_t nnodes = 0, ndahgh = 0;
  natcntC(&nnodes, &ndahgh, nullptr, nullptr);
  const bool renumber = node_map && nnodes < ndahgh;
  if (!vm::arcexiC(cov.c_str())) {
    xp::inform("  No arc file in coverage %1%.", cov);
    return 0;
  }
  const int ch = vm::arcopnC(cov.c_str(), 1, 1);
  if (ch <= 0) {
    xp::inform("  Unable to open arc file in coverage %1%.", cov);
    return -1;
  }
  auto rec = std::make_unique<vm::ArcRecord>();
  const bool empty = vm::arcrdrC(ch, 1, rec.get()) != 0;
  vm::arcrewC(ch);
  const std::string edg_path = xp::joined(dir, "edg"), ebr_path = xp::joined(dir, "ebr");
  vpf::table_handle edg = vpf::vpf_open_table(edg_path, vpf::DISK, "w+b", defstr);
  if (!edg.fp) {
    vm::arcclsC(ch);
    return -1;
  }
  const int c_id = vpf::find_column("ID", edg), c_xy = vpf::find_column("COORDINATES", edg),
            c_sn = vpf::find_column("START_NODE", edg), c_en = vpf::find_column("END_NODE", edg),
            c_le = vpf::find_column("LEFT_EDGE", edg), c_re = vpf::find_column("RIGHT_EDGE", edg),
            c_lf = vpf::find_column("LEFT_FACE", edg), c_rf = vpf::find_column("RIGHT_FACE", edg),
            c_cid = vpf::find_column("COVER-ID", edg), c_len = vpf::find_column("LENGTH", edg);
  bool fault = false;
  auto check = [&](int col, const char* name) {
    if (col < 0) return;
    const vpf::vpf_column_def& d = edg.header[static_cast<std::size_t>(col)];
    if (d.count != 1) {
      xp::inform_n((std::string(" Invalid count for ") + name + " column in EDG table <%1%>.").c_str(), d.count);
      vm::informC(" Must be 1.");
      fault = true;
    }
  };
  auto check_type = [&](int col, const char* name) {
    if (col < 0) return;
    const vpf::vpf_column_def& d = edg.header[static_cast<std::size_t>(col)];
    if (d.type != 'K' && d.type != 'I') {
      xp::inform((std::string(" Invalid data type for ") + name + " column in EDG table <%1%>.").c_str(),
                 std::string(1, d.type));
      vm::informC(" Must be either K or I.");
      fault = true;
    }
  };
  check(c_le, "LEFT_EDGE");
  check(c_re, "RIGHT_EDGE");
  check_type(c_le, "LEFT_EDGE");
  check_type(c_re, "RIGHT_EDGE");
  if (level == 3) {
    check(c_lf, "LEFT_FACE");
    check(c_rf, "RIGHT_FACE");
    check_type(c_lf, "LEFT_FACE");
    check_type(c_rf, "RIGHT_FACE");
  }
  if (fault) {
    vm::arcclsC(ch);
    return -1;
  }
  vpf::table_handle ebr =
      vpf::vpf_open_table(ebr_path, vpf::DISK, "w+b", build_defstr(kPrimEbr, cc, 0, cov, level, tile));
  if (!ebr.fp) {
    vm::arcclsC(ch);
    return -1;
  }
  const int b_id = vpf::find_column("ID", ebr),
            b_cols[4] = {vpf::find_column("XMIN", ebr), vpf::find_column("YMIN", ebr), vpf::find_column("XMAX", ebr),
                         vpf::find_column("YMAX", ebr)};
  xp::inform("%1%... ", " Creating Edge Table");
  // The ends of every arc, read in one pass: the neighbour search at each
  // node looks at every arc there, and reading them one by one out of order
  // costs a read of the file's block each time.
  std::vector<NextVertices> arc_ends;
  auto spare = std::make_unique<vm::ArcRecord>();
  if (level > 0 && !empty) {
    const int count = std::max(vm::arcrecC(ch), 0);
    arc_ends.resize(static_cast<std::size_t>(count) + 1);
    ArcEnds e;
    for (int id = 1; id <= count; ++id)
      if (read_ends(ch, id, *spare, e)) {
        NextVertices& v = arc_ends[static_cast<std::size_t>(id)];
        v.n = e.n;
        std::memcpy(v.next, e.next, sizeof v.next);
      }
    vm::arcrewC(ch);
  }
  auto whole_at = [&](int id, ArcEnds& e) { return read_ends(ch, id, *spare, e); };
  auto ends_at = [&](int id, ArcEnds& e) {
    if (id < 1 || static_cast<std::size_t>(id) >= arc_ends.size()) return whole_at(id, e);
    const NextVertices& v = arc_ends[static_cast<std::size_t>(id)];
    e.n = v.n;
    std::memcpy(e.next, v.next, sizeof e.next);
    e.whole = false;
    return e.n >= 1;
  };
  vpf::row_type erow = vpf::row_malloc_init(edg), brow = vpf::row_malloc_init(ebr);
  int status = 0;
  for (int k = 1; !empty && vm::arcrdrC(ch, k, rec.get()) == 0; ++k) {
    const int n = std::clamp(rec->n, 0, vm::kArcMaxVertices);
    const std::vector<double> xy(rec->xy, rec->xy + 2 * n);
    double box[4] = {n ? xy[0] : 0, n ? xy[1] : 0, n ? xy[0] : 0, n ? xy[1] : 0};
    for (int i = 1; i < n; ++i) {
      const double x = xy[2 * i], y = xy[2 * i + 1];
      if (x <= box[0]) box[0] = x;
      else if (x > box[2]) box[2] = x;
      if (y <= box[1]) box[1] = y;
      else if (y > box[3]) box[3] = y;
    }
    xp::put_int(ebr, brow.get(), b_id, k);
    for (int i = 0; i < 4; ++i) xp::put_real(ebr, brow.get(), b_cols[i], box[i]);
    if (vpf::write_next_row(brow.get(), ebr) < 0) status = -1;
    xp::null_row(edg, erow.get());
    xp::put_int(edg, erow.get(), c_id, k);
    const int fnode = rec->fnode, tnode = rec->tnode;
    if (level > 0) {
      auto mapped = [&](int node) { return renumber && node >= 0 && node <= ndahgh ? node_map[node] : node; };
      xp::put_int(edg, erow.get(), c_sn, mapped(fnode));
      xp::put_int(edg, erow.get(), c_en, mapped(tnode));
    }
    if (level == 3) {
      xp::put_key(edg, erow.get(), c_lf, rec->lpoly);
      xp::put_key(edg, erow.get(), c_rf, rec->rpoly);
    }
    // The neighbour search reads arcs into its own record: keep this one.
    const vm::ArcRecord self = *rec;
    if (level > 0 && n >= 2) {
      std::int32_t left = 0, right = 0;
      if (neighbour_about(ends_at, whole_at, k, fnode, xy[2], xy[3], left) == 0)
        xp::put_key(edg, erow.get(), c_le, left);
      if (neighbour_about(ends_at, whole_at, k, tnode, xy[2 * (n - 2)], xy[2 * (n - 2) + 1], right) == 0)
        xp::put_key(edg, erow.get(), c_re, right);
    }
    xp::put_coords(edg, erow.get(), c_xy, xy.data(), n);
    if (c_cid >= 0) xp::put_int(edg, erow.get(), c_cid, self.id);
    if (c_len >= 0) {
      double len = 0;
      for (int i = 1; i < n; ++i) len += std::hypot(xy[2 * i] - xy[2 * i - 2], xy[2 * i + 1] - xy[2 * i - 1]);
      xp::put_real(edg, erow.get(), c_len, len);
    }
    if (vpf::write_next_row(erow.get(), edg) < 0) status = -1;
  }
  vm::arcclsC(ch);
  std::vector<NextVertices>().swap(arc_ends);  // gone before the indexes read the tables
  // Tables or indexes that could not be written whole fail the export.
  if (!edg.close()) status = -1;
  if (!ebr.close()) status = -1;
  if (status == 0 && (!xp::index_table(edg_path, cc) || !xp::index_table(ebr_path, cc))) status = -1;
  return status;
}

}  // namespace plx
