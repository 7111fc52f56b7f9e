// Faces and edge loops: ring walks, point-in-face tests, distances from a
// point to an edge, cutting an edge table to a box, and the installation of
// rewritten copies of tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vpf/vpf_prim.hpp"
#include "vpf/vpf_table.hpp"

namespace vpf {

int face_contains_point(double x, double y, int32_t face_id, const vpf_table_rec& fac, const vpf_table_rec& rng,
                        const vpf_table_rec& edg, vpf_projection_type transform);
int face_table_contains_point(double x, double y, int32_t face_id, std::string_view face_table,
                              vpf_projection_type transform);
int ring_crossings(double x, double y, int32_t face_id, int32_t start_edge, const vpf_table_rec& edg,
                   vpf_projection_type transform);
int32_t next_ring_edge(edge_rec& edge, int32_t& node, int32_t face_id);
int ray_crossings(double x, double y, edge_rec& edge);
void cut_to_directory(std::string& path);
double point_polyline_distance(double x, double y, edge_rec& edge, int geographic, int units);
double point_edge_distance(double x, double y, int32_t edge_id, const vpf_table_rec& edg, vpf_projection_type transform,
                           int units);
double point_edge_table_distance(double x, double y, int32_t edge_id, std::string_view edge_table,
                                 vpf_projection_type transform, int units);
void clip_edge_table(std::string_view source_prefix, double x1, double y1, double x2, double y2,
                     std::string_view target_prefix);
int segment_box_crossing(double x1, double y1, double x2, double y2, double xmin, double ymin, double xmax, double ymax,
                         coord_xy& crossing);
void write_clipped_edge(int32_t id, const std::vector<coord_xy>& points, const vpf_row* source_row,
                        const vpf_table_rec& source, vpf_table_rec& target);
vpf_table_rec open_table_copy(const vpf_table_rec& table, std::string& copy_path);
// 0 when the copy (and its index) replaced the table, -1 otherwise.
int replace_table(std::string_view table_path, std::string_view copy_path, int has_index);

}  // namespace vpf
