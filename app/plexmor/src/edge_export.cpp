// The edge and edge bounding tables of a coverage export, with the
// winged-edge links found over the node-arc tables.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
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

int winged_edge(int channel, int arc, int node, double x, double y, std::int32_t& neighbour) {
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
  vm::ArcRecord rec{};
  for (const std::int32_t entry : list) {
    if (vm::arcrdrC(channel, std::abs(entry), &rec) != 0 || rec.n < 1) {
      vm::informC("  winged_edge: error reading ARC file.");
      return -1;
    }
    const int n = rec.n;
    const int k = entry > 0 ? std::min(1, n - 1) : std::max(n - 2, 0);
    const double kx = rec.xy[2 * k], ky = rec.xy[2 * k + 1];
    double dx = kx - nx, dy = ky - ny;
    if (dx == 0 && dy == 0) {
      if (n <= 2) vm::fatalC(" Point segment detected.");
      const int k2 = entry > 0 ? 2 : n - 3;
      dx = rec.xy[2 * k2] - nx;
      dy = rec.xy[2 * k2 + 1] - ny;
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
  vpf::vpf_table_rec edg = vpf::vpf_open_table(edg_path, vpf::DISK, "w+b", defstr);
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
    vpf::vpf_close_table(edg);
    return -1;
  }
  vpf::vpf_table_rec ebr =
      vpf::vpf_open_table(ebr_path, vpf::DISK, "w+b", build_defstr(kPrimEbr, cc, 0, cov, level, tile));
  if (!ebr.fp) {
    vm::arcclsC(ch);
    vpf::vpf_close_table(edg);
    return -1;
  }
  const int b_id = vpf::find_column("ID", ebr),
            b_cols[4] = {vpf::find_column("XMIN", ebr), vpf::find_column("YMIN", ebr), vpf::find_column("XMAX", ebr),
                         vpf::find_column("YMAX", ebr)};
  xp::inform("%1%... ", " Creating Edge Table");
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
      if (winged_edge(ch, k, fnode, xy[2], xy[3], left) == 0) xp::put_key(edg, erow.get(), c_le, left);
      if (winged_edge(ch, k, tnode, xy[2 * (n - 2)], xy[2 * (n - 2) + 1], right) == 0)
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
  vpf::vpf_close_table(edg);
  vpf::vpf_close_table(ebr);
  xp::index_table(edg_path, cc);
  xp::index_table(ebr_path, cc);
  return status;
}

}  // namespace plx
