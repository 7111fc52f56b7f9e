// A coverage built from a VPF coverage: set-up files, primitives, feature
// tables, routes, regions, joins and complex features.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"

namespace plx {

// For every edge (entry n - 1 for edge n) the arcs cut from it, as
// {cover-id, from-node, to-node}.
struct edge_arc_map {
  // An edge can be cut into several arcs, so one edge may own more than one of these.
  struct arc_ref {
    std::int32_t cover_id = 0, from_node = 0, to_node = 0;
  };
  std::int32_t edge_count = 0;
  // Edge numbers start at 1: edge 7 is at edges[6], and 0 has no entry, so check the range before
  // subtracting.
  std::vector<std::vector<arc_ref>> edges;
  // The last node number handed out to a cut point.
  std::int32_t last_node = 0;
};

int import_bnd(std::string_view library_path, std::string_view tile_name, std::string_view coverage);
int import_tic(std::string_view coverage);
int import_grt(std::string_view library_path, std::string_view coverage);
int import_tol(std::string_view library_path, std::string_view coverage_name, std::string_view coverage);
int implog(std::string_view primitive_directory, std::string_view coverage);

// Kind 1 makes the arcs and fills the map; kind 2 builds polygons from it, so run 1 first and pass
// the same map.
int import_primitives(std::string_view primitive_directory, std::string_view coverage, int tile_id, int kind,
                      edge_arc_map& map);

// Reads the map that the edge import filled; a null cc means no control file, and defaults apply.
int import_one2one_ftrtbl(std::string_view vpf_coverage_path, std::string_view tile_name, const char* feature_table,
                          std::string_view coverage, const char* feature_class, int primitive_type, int spare,
                          int cnode_count, edge_arc_map& map, int tile_id, const ConvCtrl* cc);
int import_many2many_ftrtbl(std::string_view vpf_coverage_path, std::string_view tile_name,
                            std::string_view feature_table, std::string_view coverage, std::string_view feature_class,
                            int relationship, int primitive_type, int spare1, int spare2, edge_arc_map& map,
                            int tile_id, const ConvCtrl* cc);
// A skip flag of 1 leaves that primitive out. The five are plain ints in the order of
// import_flags, so a swapped pair still compiles.
int import_cft(std::string_view library_path, std::string_view tile_name, std::string_view vpf_coverage_path,
               std::string_view coverage, int tile_id, const ConvCtrl* cc, int skip_text, int skip_entity_nodes,
               int skip_connected_nodes, int skip_edges, int skip_faces);

}  // namespace plx
