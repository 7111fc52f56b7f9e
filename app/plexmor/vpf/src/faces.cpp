// Faces, edge loops and table housekeeping.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <algorithm>

#include "vpf/vpf_face.hpp"
#include "vpf/vpf_geom.hpp"
#include "vpf/vpf_util.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

int32_t next_ring_edge(edge_rec& edge, int32_t& node, int32_t face_id) {
  if (edge.right == face_id && edge.left == face_id) {
    if (node == edge.start) {
      edge.dir = '+';
      node = edge.end;
      return edge.rightfwd;
    }
    if (node == edge.end) {
      edge.dir = '-';
      node = edge.start;
      return edge.leftfwd;
    }
    return -1;
  }
  if (edge.right == face_id) {
    edge.dir = '+';
    node = edge.end;
    return edge.rightfwd;
  }
  if (edge.left == face_id) {
    edge.dir = '-';
    node = edge.start;
    return edge.leftfwd;
  }
  return -1;
}

int ray_crossings(double x, double y, edge_rec& edge) {
  int n = 0;
  if (edge.npts < 2) return 0;
  coord_xy prev = edge_coord_first(edge);
  for (int32_t i = 1; i < edge.npts; ++i) {
    const coord_xy cur = edge_coord_next(edge);
    const coord_xy a = prev;
    prev = cur;
    if (a.y == cur.y) continue;
    const double xr = std::max(a.x, cur.x) + 1.0;
    double xi, yi;
    if (!segment_intersect(x, y, xr, y, a.x, a.y, cur.x, cur.y, xi, yi)) continue;
    if (yi == a.y || yi == cur.y) {
      const double low = y - std::fabs(cur.y - a.y) / 2.0;
      if (segment_intersect(x, low, xr, low, a.x, a.y, cur.x, cur.y, xi, yi)) ++n;
    } else {
      ++n;
    }
  }
  return n;
}

namespace {

// Walks the ring from its start edge, counting crossings. Edges walked are
// marked in `seen` when given; a ring whose start edge an earlier ring of
// the face already walked is the same boundary and counts nothing.
int walk_ring(double x, double y, int32_t face_id, int32_t start_edge, const vpf_table_rec& edg,
              vpf_projection_type transform, std::vector<bool>* seen) {
  if (start_edge < 1 || start_edge > edg.nrows) return 0;
  if (seen && (*seen)[static_cast<std::size_t>(start_edge)]) return 0;
  edge_rec e = get_edge_rec(edg, start_edge, transform);
  e.dir = '+';
  int32_t node = e.start, id = start_edge;
  int n = 0;
  // A ring visits each edge at most twice (once per side); a walk longer
  // than that runs on broken topology and ends there.
  const int64_t bound = 2 * static_cast<int64_t>(edg.nrows) + 2;
  for (int64_t steps = 0; steps < bound; ++steps) {
    if (seen) (*seen)[static_cast<std::size_t>(id)] = true;
    if (e.right != e.left) n += ray_crossings(x, y, e);
    const int32_t next = next_ring_edge(e, node, face_id);
    if (next <= 0 || next == start_edge || next > edg.nrows) return n;
    id = next;
    e = get_edge_rec(edg, next, transform);
  }
  vpf_error_printf("ring_crossings: ring of face %d from edge %d does not close in %s", face_id, start_edge,
                   edg.name.c_str());
  return 0;
}

}  // namespace

int ring_crossings(double x, double y, int32_t face_id, int32_t start_edge, const vpf_table_rec& edg,
                   vpf_projection_type transform) {
  return walk_ring(x, y, face_id, start_edge, edg, transform, nullptr);
}

int face_contains_point(double x, double y, int32_t face_id, const vpf_table_rec& fac, const vpf_table_rec& rng,
                        const vpf_table_rec& edg, vpf_projection_type transform) {
  if (face_id < 1 || face_id > fac.nrows) return 0;
  const face_rec f = get_face_rec(fac, face_id);
  if (f.ring < 1 || f.ring > rng.nrows) return 0;
  // Two ring records may start on one connected boundary (an inner ring
  // touching the outer one at a node): it is counted once.
  std::vector<bool> seen(static_cast<std::size_t>(std::max(edg.nrows, 0)) + 1, false);
  ring_rec r = get_ring_rec(rng, f.ring);
  int n = walk_ring(x, y, face_id, r.edge, edg, transform, &seen);
  for (int32_t next = f.ring + 1; r.face == face_id && next <= rng.nrows; ++next) {
    r = get_ring_rec(rng, next);
    if (r.face == face_id) n += walk_ring(x, y, face_id, r.edge, edg, transform, &seen);
  }
  return n % 2 == 1 ? 1 : 0;
}

void cut_to_directory(std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // A path without a directory names the current one.
  path.resize(slash == std::string::npos ? 0 : slash + 1);
}

int face_table_contains_point(double x, double y, int32_t face_id, std::string_view face_table,
                              vpf_projection_type transform) {
  std::string dir(face_table);
  cut_to_directory(dir);
  const table_reader fac{std::string(face_table)}, rng{dir + "rng"}, edg{dir + "edg"};
  if (!fac.ok() || !rng.ok() || !edg.ok()) return 0;
  return face_contains_point(x, y, face_id, fac.t, rng.t, edg.t, transform);
}

double point_polyline_distance(double x, double y, edge_rec& edge, int geographic, int units) {
  double best = FLT_MAX;
  auto dist = [&](double ax, double ay) {
    return geographic ? great_circle_distance(y, x, ay, ax, units) : std::hypot(ax - x, ay - y);
  };
  if (edge.npts < 1) return best;
  coord_xy prev = edge_coord_first(edge);
  if (edge.npts == 1) return dist(prev.x, prev.y);
  for (int32_t i = 1; i < edge.npts; ++i) {
    const coord_xy cur = edge_coord_next(edge);
    double fx, fy, d;
    if (perpendicular_foot(prev.x, prev.y, cur.x, cur.y, x, y, fx, fy)) d = dist(fx, fy);
    else d = std::min(dist(prev.x, prev.y), dist(cur.x, cur.y));
    best = std::min(best, d);
    prev = cur;
  }
  return best;
}

double point_edge_distance(double x, double y, int32_t edge_id, const vpf_table_rec& edg, vpf_projection_type transform,
                           int units) {
  edge_rec e = get_edge_rec(edg, edge_id, transform);
  return point_polyline_distance(x, y, e, 1, units);
}

double point_edge_table_distance(double x, double y, int32_t edge_id, std::string_view edge_table,
                                 vpf_projection_type transform, int units) {
  const table_reader edg{std::string(edge_table)};
  if (!edg.ok()) return FLT_MAX;
  return point_edge_distance(x, y, edge_id, edg.t, transform, units);
}

int segment_box_crossing(double x1, double y1, double x2, double y2, double xmin, double ymin, double xmax, double ymax,
                         coord_xy& crossing) {
  const double sides[4][4] = {
      {xmin, ymin, xmax, ymin}, {xmax, ymin, xmax, ymax}, {xmax, ymax, xmin, ymax}, {xmin, ymax, xmin, ymin}};
  for (const auto& s : sides) {
    double xi, yi;
    if (segment_intersect(x1, y1, x2, y2, s[0], s[1], s[2], s[3], xi, yi)) {
      crossing = {xi, yi};
      return 1;
    }
  }
  return 0;
}

void write_clipped_edge(int32_t id, const std::vector<coord_xy>& points, const vpf_row* source_row,
                        const vpf_table_rec& source, vpf_table_rec& target) {
  if (!source_row) return;
  row_type row = row_cpy(source_row, source.nfields, source.header);
  const int fid = find_column("ID", target), fco = find_column("COORDINATES", target);
  if (fid >= 0) put_table_element(fid, row.get(), target, &id, 1);
  if (fco >= 0) {
    const char type = target.header[static_cast<std::size_t>(fco)].type;
    const auto n = static_cast<int32_t>(points.size());
    if (type == 'B') {
      put_table_element(fco, row.get(), target, points.data(), n);
    } else if (type == 'C') {
      std::vector<coordinate_type> c;
      c.reserve(points.size());
      for (const coord_xy& p : points) c.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
      put_table_element(fco, row.get(), target, c.data(), n);
    } else if (type == 'Z') {
      std::vector<tri_coordinate_type> c;
      for (const coord_xy& p : points) c.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
      put_table_element(fco, row.get(), target, c.data(), n);
    } else if (type == 'Y') {
      std::vector<double_tri_coordinate_type> c;
      for (const coord_xy& p : points) c.push_back({p.x, p.y, 0.0});
      put_table_element(fco, row.get(), target, c.data(), n);
    }
  }
  write_next_row(row.get(), target);
}

void clip_edge_table(std::string_view source_prefix, double x1, double y1, double x2, double y2,
                     std::string_view target_prefix) {
  const double xmin = static_cast<float>(std::min(x1, x2)), xmax = static_cast<float>(std::max(x1, x2));
  const double ymin = static_cast<float>(std::min(y1, y2)), ymax = static_cast<float>(std::max(y1, y2));
  auto inside = [&](const coord_xy& p) { return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax; };
  table_reader source(std::string(source_prefix) + "edg");
  if (!source.ok()) return;
  const vpf_table_rec& src = source.t;
  std::FILE* fp = src.fp.get();
  std::fseek(fp, 0, SEEK_SET);
  bool ok = false;
  std::string defstr = get_defstr(fp, &ok);
  if (!ok) return;
  // The target closes first, before its source.
  table_reader target(vpf_open_table(std::string(target_prefix) + "edg", DISK, "wb", defstr));
  if (!target.ok()) return;
  vpf_table_rec& dst = target.t;
  int32_t next_id = 1;
  const int fco = find_column("COORDINATES", src);
  for (int32_t r = 1; r <= src.nrows; ++r) {
    row_type row = read_row_at(r, src);
    if (!row) break;
    edge_rec e = edge_rec_from_row(row.get(), src, nullptr);
    std::vector<coord_xy> pts;
    for (int32_t i = 0; i < e.npts; ++i) pts.push_back(i == 0 ? edge_coord_first(e) : edge_coord_next(e));
    std::vector<coord_xy> inside_run;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const coord_xy& p = pts[i];
      const bool in = inside(p);
      if (in) {
        if (i > 0 && !inside(pts[i - 1])) {
          coord_xy c;
          inside_run.push_back(
              segment_box_crossing(pts[i - 1].x, pts[i - 1].y, p.x, p.y, xmin, ymin, xmax, ymax, c) ? c : pts[i - 1]);
        }
        inside_run.push_back(p);
      } else if (i > 0 && inside(pts[i - 1])) {
        coord_xy c;
        inside_run.push_back(segment_box_crossing(pts[i - 1].x, pts[i - 1].y, p.x, p.y, xmin, ymin, xmax, ymax, c) ? c
                                                                                                                   : p);
        write_clipped_edge(next_id++, inside_run, row.get(), src, dst);
        inside_run.clear();
      }
    }
    if (!inside_run.empty()) write_clipped_edge(next_id++, inside_run, row.get(), src, dst);
    (void)fco;
  }
}

vpf_table_rec open_table_copy(const vpf_table_rec& table, std::string& copy_path) {
  copy_path = join(table.path, table.name) + "$";
  std::string defstr;
  if (table.fp) {
    const long at = std::ftell(table.fp.get());
    std::fseek(table.fp.get(), 0, SEEK_SET);
    bool ok = false;
    defstr = get_defstr(table.fp.get(), &ok);
    std::fseek(table.fp.get(), at, SEEK_SET);
  }
  return vpf_open_table(copy_path, DISK, "w+b", defstr);
}

int replace_table(std::string_view table_path, std::string_view copy_path, int has_index) {
  // The copy is renamed over the table, which stays whole until the copy
  // is in place; the first failure ends the replacement.
  const std::string table(table_path), copy(copy_path);
  if (std::rename(copy.c_str(), table.c_str()) != 0) {
    vpf_error_printf("Rename <%s> as <%s> unsuccessful.", copy.c_str(), table.c_str());
    return -1;
  }
  if (has_index) {
    const std::string tindex = vpf_index_name(table), cindex = vpf_index_name(copy);
    if (std::rename(cindex.c_str(), tindex.c_str()) != 0) {
      vpf_error_printf("Rename table <%s> as <%s> unsuccessful.", cindex.c_str(), tindex.c_str());
      return -1;
    }
  }
  return 0;
}

}  // namespace vpf
