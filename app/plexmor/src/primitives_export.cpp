// The primitives driver of a coverage export, with the connected node, text
// and extra label tables.
#include "primitives_export.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "general/nat.hpp"
#include "mero_handle.hpp"
#include "primitive_defs.hpp"
#include "primitive_tables.hpp"
#include "vmbase/path.hpp"
#include "vpf_tree.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace plx {
namespace {

// The arc end at the node: its first vertex when the node is its from-node,
// its last when the node is its to-node.
bool node_point(const vm::ArcRecord& a, int node, double xy[2]) {
  if (a.n < 1) return false;
  if (a.fnode == node) {
    xy[0] = a.xy[0];
    xy[1] = a.xy[1];
    return true;
  }
  if (a.tnode == node) {
    const int n = std::min(a.n, vm::kArcMaxVertices);
    xy[0] = a.xy[2 * (n - 1)];
    xy[1] = a.xy[2 * (n - 1) + 1];
    return true;
  }
  return false;
}

double item_number(int ch, const std::vector<char>& rec, int reclen, const char* name) {
  int def[5] = {};
  if (vm::merexiC(ch, name, def) <= 0) return 0;
  double v = 0;
  char txt[330];
  vm::merdecC(rec.data(), reclen, def[0], def[1], def[2], def[3], &v, txt);
  return v;
}

}  // namespace

int primitive_table_exists(std::string_view vpf_path, std::string_view tile, std::string_view table) {
  char full[300] = {};
  const std::string path = xp::joined(xp::prim_dir(vpf_path, tile), std::string(table));
  const std::string abs = vm::anameC(path.c_str(), full, 0) == 0 ? full : path;
  if (!vm::base::readable(abs)) return 0;
  xp::inform("Primitive table <%1%> already exists", abs);
  return 1;
}

int export_cnode(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int,
                 const std::string& defstr, const ConvCtrl* cc) {
  const std::string cov(coverage);
  if (!vm::arcexiC(cov.c_str())) {
    xp::inform("  No arc file in coverage %1%.", cov);
    return 0;
  }
  const int ach = vm::arcopnC(cov.c_str(), 1, 1);
  if (ach <= 0) {
    xp::inform("  Unable to open ARC file for %1%.", cov);
    return -1;
  }
  auto arc = std::make_unique<vm::ArcRecord>();
  if (vm::arcrdrC(ach, 1, arc.get()) != 0) {
    xp::inform("  Empty arc file in coverage <%1%>", cov);
    vm::arcclsC(ach);
    return -1;
  }
  const std::string nat_name = xp::attribute_table_path(cov, "nat");
  mero_table_rec nat;
  if (open_mero(nat, nat_name) != 0) {
    vm::arcclsC(ach);
    xp::fatal(" export_cnode: Can't open input MERO file: < %1% >", nat_name);
  }
  const int mch = static_cast<int>(nat.channel);
  const int reclen = vm::MERINF(mch, 2);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 0)) + 8);
  if (vm::mergetC(mch, 1, rec.data()) != 0) {
    xp::nonftl(" export_arc: Empty MERO file, not exported");
    vm::merclsC(mch);
    vm::arcclsC(ach);
    return -2;
  }
  const std::string path = xp::joined(xp::prim_dir(vpf_path, tile), "cnd");
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "w+b", defstr);
  if (!t.fp) {
    vm::merclsC(mch);
    vm::arcclsC(ach);
    return -1;
  }
  vm::informC(" Creating Connected Node Table...");
  const std::string name = xp::upper(xp::cover_name(cov));
  const std::string num_item = name + "#", id_item = name + "-ID";
  const int c_id = vpf::find_column("ID", t), c_fe = vpf::find_column("FIRST_EDGE", t),
            c_xy = vpf::find_column("COORDINATE", t), c_cid = vpf::find_column("COVER-ID", t);
  vpf::row_type row = vpf::row_malloc_init(t);
  int status = 0;
  for (int n = 1; vm::mergetC(mch, n, rec.data()) == 0; ++n) {
    const int arcno = static_cast<int>(item_number(mch, rec, reclen, "ARC#"));
    const int node = static_cast<int>(item_number(mch, rec, reclen, num_item.c_str()));
    if (node != n) vm::informC("  (natid != nat_internalid) ");
    if (vm::arcrdrC(ach, arcno, arc.get()) != 0) {
      xp::inform_n("  Error reading record %1% from ARC file.", arcno);
      status = -1;
      break;
    }
    double xy[2];
    if (!node_point(*arc, node, xy)) {
      vm::mesintC(node);
      vm::mesintC(arcno);
      vm::informC("  Cannot find node %1% in arc record %2%.");
      status = -1;
      break;
    }
    xp::null_row(t, row.get());
    xp::put_int(t, row.get(), c_id, node);
    xp::put_int(t, row.get(), c_fe, arcno);
    if (c_cid >= 0) xp::put_int(t, row.get(), c_cid, static_cast<int>(item_number(mch, rec, reclen, id_item.c_str())));
    xp::put_coords(t, row.get(), c_xy, xy, 1);
    if (vpf::write_next_row(row.get(), t) < 0) status = -1;
  }
  vm::merclsC(mch);
  vm::arcclsC(ach);
  if (!t.close()) status = -1;
  if (status == 0 && !xp::index_table(path, cc)) status = -1;
  return status;
}

int export_cnode_arcs(std::string_view coverage, std::string_view vpf_path, std::string_view tile, int,
                      const std::string& defstr, const ConvCtrl* cc, const std::int32_t* node_map, int map_size) {
  const std::string cov(coverage);
  if (!vm::arcexiC(cov.c_str())) {
    xp::inform("  No arc file in coverage %1%.", cov);
    return 0;
  }
  const int ach = vm::arcopnC(cov.c_str(), 1, 1);
  if (ach <= 0) {
    xp::inform("  Unable to open arc file in %1%.", cov);
    return -1;
  }
  auto arc = std::make_unique<vm::ArcRecord>();
  const bool empty = vm::arcrdrC(ach, 1, arc.get()) != 0;
  std::int32_t nnodes = 0, ndahgh = 0;
  natcntC(&nnodes, &ndahgh, nullptr, nullptr);
  const bool use_map = node_map && nnodes != ndahgh;
  const int last = use_map ? map_size - 1 : ndahgh;
  const std::string path = xp::joined(xp::prim_dir(vpf_path, tile), "cnd");
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "w+b", defstr);
  if (!t.fp) {
    vm::arcclsC(ach);
    return -1;
  }
  vm::informC(" Creating Connected Node Table.... ");
  const int c_id = vpf::find_column("ID", t), c_fe = vpf::find_column("FIRST_EDGE", t),
            c_xy = vpf::find_column("COORDINATE", t);
  vpf::row_type row = vpf::row_malloc_init(t);
  int status = 0;
  for (int node = 1; !empty && node <= last; ++node) {
    std::int32_t id = node;
    if (use_map) {
      id = node_map[node];
      if (id == 0) continue;
    }
    int entry = 0;
    gen::ndagetC(node, &entry);
    if (entry == 0) continue;
    const int arcno = std::abs(entry);
    if (vm::arcrdrC(ach, arcno, arc.get()) != 0) {
      xp::inform_n("  Error reading record %1% from ARC file.", arcno);
      status = -1;
      break;
    }
    double xy[2];
    if (!node_point(*arc, node, xy)) {
      vm::mesintC(node);
      vm::mesintC(arcno);
      vm::informC("  Cannot find node %1% in arc record %2%.");
      status = -1;
      break;
    }
    xp::null_row(t, row.get());
    xp::put_int(t, row.get(), c_id, id);
    xp::put_int(t, row.get(), c_fe, arcno);
    xp::put_coords(t, row.get(), c_xy, xy, 1);
    if (vpf::write_next_row(row.get(), t) < 0) status = -1;
  }
  vm::arcclsC(ach);
  if (!t.close()) status = -1;
  if (status == 0 && !xp::index_table(path, cc)) status = -1;
  return status;
}

void put_text_column(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::string_view text) {
  xp::put_text(t, row, col, text);
}

void put_coordinates(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, const double* xy, int n) {
  xp::put_coords(t, row, col, xy, n);
}

void put_height(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, double height) {
  if (col < 0) return;
  switch (t.header[static_cast<std::size_t>(col)].type) {
    case 'F':
    case 'R': xp::put_real(t, row, col, height); break;
    case 'I':
    case 'S': xp::put_int(t, row, col, static_cast<std::int32_t>(height)); break;
    default: break;  // a height of no number type is not stored
  }
}

int export_text(std::string_view coverage, std::string_view subclass, std::string_view vpf_path, std::string_view tile,
                const std::string& defstr, const ConvCtrl* cc) {
  const std::string cov(coverage), sub(subclass);
  const int ch = vm::annopnC(cov.c_str(), sub.c_str(), 1, 1);
  if (ch <= 0) {
    xp::inform(" Unable to open txt table for subclass (%1%).", sub);
    return -1;
  }
  auto rec = std::make_unique<vm::AnnoRecord>();
  int n = 0;
  if (vm::annrdrC(ch, 1, rec.get()) != 0) {
    vm::annclsC(ch);
    return 0;
  }
  vm::annrewC(ch);
  const std::string path = xp::joined(xp::prim_dir(vpf_path, tile), "txt");
  const bool existed = vm::base::readable(path);
  vpf::table_handle t =
      existed ? vpf::vpf_open_table(path, vpf::DISK, "r+b", "") : vpf::vpf_open_table(path, vpf::DISK, "w+b", defstr);
  if (!t.fp) {
    vm::annclsC(ch);
    return -1;
  }
  std::int32_t next = t.nrows + 1;
  const int c_id = vpf::find_column("id", t), c_str = vpf::find_column("string", t),
            c_shape = vpf::find_column("shape_line", t), c_sub = vpf::find_column("subclass", t),
            c_lev = vpf::find_column("level", t), c_gap = vpf::find_column("textgap", t),
            c_sym = vpf::find_column("symbol", t), c_skip = vpf::find_column("skip_ptr", t),
            c_ppw = vpf::find_column("pos_per_word", t), c_h = vpf::find_column("height", t),
            c_off = vpf::find_column("offset", t), c_arrow = vpf::find_column("arrow", t);
  xp::inform(" Creating Text Table for subclass <%1%>...", sub);
  vpf::row_type row = vpf::row_malloc_init(t);
  int written = 0;
  bool failed = false;
  while (vm::annrdC(ch, &n, rec.get()) == 0) {
    xp::null_row(t, row.get());
    xp::put_int(t, row.get(), c_id, next++);
    const int nchar = std::clamp(rec->nchar, 0, vm::kAnnoMaxChars);
    put_text_column(t, row.get(), c_str, std::string_view(rec->text, static_cast<std::size_t>(nchar)));
    const int p = std::clamp(rec->npts, 0, vm::kAnnoMaxPoints);
    if (p >= 2) {
      std::vector<double> line;
      auto add = [&](int i) {
        line.push_back(rec->pts[2 * i]);
        line.push_back(rec->pts[2 * i + 1]);
      };
      add(1);
      if (p > 2) add(p - 1);
      for (int i = 2; i <= p - 2; ++i) add(i);
      put_coordinates(t, row.get(), c_shape, line.data(), static_cast<int>(line.size() / 2));
    }
    put_text_column(t, row.get(), c_sub, sub);
    xp::put_int(t, row.get(), c_lev, rec->level);
    xp::put_int(t, row.get(), c_sym, rec->symbol);
    xp::put_real(t, row.get(), c_gap, rec->gap);
    if (c_ppw >= 0 && t.header[static_cast<std::size_t>(c_ppw)].type == 'S' &&
        t.header[static_cast<std::size_t>(c_ppw)].count == vm::kAnnoMaxSkips)
      vpf::put_table_element(c_ppw, row.get(), t, rec->ppw, vm::kAnnoMaxSkips);
    put_height(t, row.get(), c_h, rec->height);
    const int nskip = std::clamp(rec->nskip, 0, vm::kAnnoMaxSkips);
    if (c_skip >= 0 && nskip > 0 && t.header[static_cast<std::size_t>(c_skip)].type == 'S' &&
        t.header[static_cast<std::size_t>(c_skip)].count < 0)
      vpf::put_table_element(c_skip, row.get(), t, rec->skip, nskip);
    const int narrow = std::clamp(rec->narrow, 0, vm::kAnnoMaxArrows);
    if (c_arrow >= 0 && narrow > 0) put_coordinates(t, row.get(), c_arrow, rec->arrows, narrow);
    if (c_off >= 0) {
      const double zero[2] = {0, 0};
      xp::put_coords(t, row.get(), c_off, zero, 1);
    }
    if (vpf::write_next_row(row.get(), t) < 0) {
      failed = true;
      break;
    }
    ++written;
  }
  vm::annclsC(ch);
  // A row, the table or its index that could not be written whole fails
  // the export (each reported).
  if (!t.close()) failed = true;
  if (!failed && !xp::index_table(path, cc)) failed = true;
  return failed ? -1 : written;
}

int export_xlab(std::string_view coverage, std::string_view vpf_path, std::string_view tile) {
  const std::string cov(coverage);
  int opened = 0;
  const int ch = xp::open_labels(cov, opened);
  if (ch <= 0) return opened;
  vm::LabRecord lab{};
  int status = 0;
  const std::string def = build_def_str(
      {";Entity Node Primitive Table X_LAB;-;", "ID=             I,1,P, Row ID,-,-,-,:",
       "CONTAINING_FACE=I,1,F, Foreign Key to Face table,-,-,-,:", "FIRST_EDGE=     X,1,N, Null column,-,-,-,:",
       "COORDINATE=     B,1,N, Node x and y location,-,-,-,:", "MATRIX=         R,4,N, Label Matrix,-,-,-,:;"},
      status);
  const std::string path = xp::joined(xp::prim_dir(vpf_path, tile), "x_lab");
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "w+b", def);
  if (!t.fp) {
    vm::labclsC(ch);
    return -1;
  }
  vm::informC(" Creating extra table X_LAB... ");
  const int c_id = vpf::find_column("ID", t), c_face = vpf::find_column("CONTAINING_FACE", t),
            c_xy = vpf::find_column("COORDINATE", t), c_mx = vpf::find_column("MATRIX", t);
  vpf::row_type row = vpf::row_malloc_init(t);
  int n = 0;
  bool written = true;
  while (vm::labrdC(ch, &n, &lab) == 0) {
    xp::null_row(t, row.get());
    xp::put_int(t, row.get(), c_id, n);
    xp::put_int(t, row.get(), c_face, lab.poly);
    xp::put_coords(t, row.get(), c_xy, lab.d, 1);
    if (c_mx >= 0) vpf::put_table_element(c_mx, row.get(), t, lab.d + 2, 4);
    if (vpf::write_next_row(row.get(), t) < 0) written = false;
  }
  vm::labclsC(ch);
  return t.close() && written ? 0 : -1;
}

int export_primitives(std::string_view coverage, std::string_view coverage_path, int quality, std::string_view tile,
                      const ConvCtrl* cc, int level, const std::int32_t* node_map, int node_map_count,
                      std::vector<text_subclass>& subclasses, int& subclass_count, int* rings_dropped) {
  const std::string cov(coverage);
  subclasses.clear();
  subclass_count = 0;
  if (rings_dropped) *rings_dropped = 0;
  const bool faces = primitive_needed(kPrimFac, cc, cov, "", level) != 0;
  const bool edges = primitive_needed(kPrimEdg, cc, cov, "", level) != 0;
  // Edges above topology level 0 name their start and end nodes: the node
  // table goes with them, also when no node class is exported, so that no
  // node key points at a table that is not there.
  const bool cnodes = primitive_needed(kPrimCnd, cc, cov, "", level) != 0 || (edges && level > 0);
  const bool enodes = primitive_needed(kPrimEnd, cc, cov, "", level) != 0;
  const bool has_lab = vm::labexiC(cov.c_str()) != 0;
  // The annotation without subclass, then the subclasses the feature
  // library lists.
  const std::vector<std::string> names = annotation_subclasses(cov);
  const bool has_anno = !names.empty();
  const bool xlab = level == 3 && quality;
  std::vector<const char*> check;
  if (level == 3 && faces) check.insert(check.end(), {"fac", "rng", "fbr", "edg", "ebr"});
  if (edges) check.insert(check.end(), {"edg", "ebr"});
  if (cnodes) check.push_back("cnd");
  if (has_lab) {
    if (enodes && !xlab) check.push_back("end");
    if (xlab) check.push_back("x_lab");
  }
  if (has_anno) check.push_back("txt");
  for (const char* t : check)
    if (primitive_table_exists(coverage_path, tile, t)) return -1;
  if (level == 3 && faces &&
      export_face(cov, coverage_path, tile, level, build_defstr(kPrimFac, cc, quality, cov, level, tile), cc) == -1)
    return -1;
  if (edges && export_edge(cov, coverage_path, tile, level, build_defstr(kPrimEdg, cc, quality, cov, level, tile),
                           node_map, node_map_count, cc) == -1)
    return -1;
  if (cnodes) {
    const std::string def = build_defstr(kPrimCnd, cc, quality, cov, level, tile);
    if (vm::mereatC(cov.c_str(), 4, " ") > 0) {
      if (export_cnode(cov, coverage_path, tile, level, def, cc) == -1) return -1;
    } else if (level > 0) {
      if (export_cnode_arcs(cov, coverage_path, tile, level, def, cc, node_map, node_map_count) == -1) return -1;
    }
  }
  if (has_lab) {
    if (!xlab && enodes) {
      if (export_entity_node(cov, coverage_path, tile, level, build_defstr(kPrimEnd, cc, quality, cov, level, tile),
                             cc) == -1)
        return -1;
    } else if (xlab) {
      if (export_xlab(cov, coverage_path, tile) == -1) return -1;
    }
  }
  if (level == 3 && clean_rings(xp::prim_dir(coverage_path, tile), cc, rings_dropped) < 0) return -1;
  if (expendfac(coverage_path, tile) == -1) return -1;
  if (!has_anno) return 0;
  const std::string def = build_defstr(kPrimTxt, cc, quality, cov, level, tile);
  std::int32_t next = 1;
  for (const std::string& raw : names) {
    std::string name = raw.substr(0, 19);
    subclasses.push_back({name, 0});
    const std::string trimmed = xp::rtrim(name);
    // An exported subclass starts at the next text id, also when it holds
    // no text; one the control file keeps out stays at 0.
    std::int32_t first = 0;
    if (primitive_needed(kPrimTxt, cc, cov, trimmed, level)) {
      first = next;
      const int written = export_text(cov, trimmed, coverage_path, tile, def, cc);
      if (written < 0) return -1;
      next += written;
    }
    subclasses.back() = {trimmed, first};
  }
  subclass_count = static_cast<int>(subclasses.size());
  return 0;
}

}  // namespace plx
