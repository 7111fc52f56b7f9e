// A coverage built from a VPF coverage: set-up files, primitives, feature
// tables, routes, regions, joins and complex features.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "plexmor/edge_arc_map.hpp"
#include "plexmor/import_primitives.hpp"
#include "plexmor/import_setup.hpp"

namespace plx {

class lookup_tables;

// `lookups`: the lookup tables of the run, as imp_vdt takes them.
int import_one2one_ftrtbl(std::string_view vpf_coverage_path, std::string_view tile_name, const char* feature_table,
                          std::string_view coverage, const char* feature_class, int primitive_type, int spare,
                          int cnode_count, edge_arc_map& map, int tile_id, const ConvCtrl* cc,
                          lookup_tables* lookups = nullptr);
int import_many2many_ftrtbl(std::string_view vpf_coverage_path, std::string_view tile_name,
                            std::string_view feature_table, std::string_view coverage, std::string_view feature_class,
                            int relationship, int primitive_type, int spare1, int spare2, edge_arc_map& map,
                            int tile_id, const ConvCtrl* cc, lookup_tables* lookups = nullptr);
int import_cft(std::string_view library_path, std::string_view tile_name, std::string_view vpf_coverage_path,
               std::string_view coverage, int tile_id, const ConvCtrl* cc, int skip_text, int skip_entity_nodes,
               int skip_connected_nodes, int skip_edges, int skip_faces);

}  // namespace plx
