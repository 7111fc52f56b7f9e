// The four conversion drivers, their bridges for the main program, and the
// checks and lookups they share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "vmbase/ftext.hpp"

namespace plx {

// Dump switches of the MERO drivers: non-zero prints the ConvCtrl dump.
int& vimero_dump();
int& vxmero_dump();

// Drivers: 0 success, -1 failure, -2 the failures their steps name.
int vicoveC(const char* vpf_path, const char* coverage, const char* ccf, int unused);
int vimero(const char* vpf_table, const char* mero_table, const char* ccf, int extra_option);
int vxcoveC(const char* coverage, const char* vpf_path, const char* tile_name, const char* ccf, int quality, int fca);
int vxmero(const char* mero_table, const char* vpf_table, const char* ccf, int extra_option);

// Bridges: blank-padded texts, the driver's result in `status`.
void VICOVE(vm::CFStr vpf_path, vm::CFStr coverage, vm::CFStr ccf, const int& unused, int& status);
void VIMERO(vm::CFStr vpf_table, vm::CFStr mero_table, vm::CFStr ccf, const int& extra_option, int& status);
void VXCOVE(vm::CFStr coverage, vm::CFStr vpf_path, vm::CFStr tile_name, vm::CFStr ccf, const int& quality,
            const int& fca, int& status);
void VXMERO(vm::CFStr mero_table, vm::CFStr vpf_table, vm::CFStr ccf, const int& extra_option, int& status);

// What a coverage import takes: 1 in a flag means skip.
struct import_flags {
  std::int32_t skip_text = 1, skip_entity_nodes = 1, skip_connected_nodes = 1, skip_edges = 1, skip_faces = 1,
               skip_text_features = 1, skip_line_features = 1, skip_area_features = 1;
};
// The skip flags and the coverage type (0 point, 1 or 2 line, 3 polygon).
int import_selection(std::string_view vpf_coverage_path, std::string_view tile_path, const ConvCtrl* cc,
                     import_flags& flags);
// The status of the topology build of a feature class.
int buildC(const char* coverage, const char* feature_class);
// Indexes the given items of a MERO table: 0.
int index_mero_items(std::string_view mero_path, int count, const std::vector<std::int16_t>& items);

// The column an ITEMBECOMES statement gives an item of a feature table, or
// the item itself.
std::string setvdt_column(const ConvCtrl* cc, std::string_view table, std::string_view item);
// The VPF topology level 0 to 3 that the export of a coverage writes.
int export_topology_level(const char* coverage, const ConvCtrl* cc);
// The name of the tile of a library's tileref.aft that a tile path names
// (either separator, any case), "\\" written "/"; empty when none does.
std::string tileref_tile_name(std::string_view library_path, std::string_view tile_path);
// The tile of a tiled export: 0, -1, -2 the tile is not listed, -4 no BND.
int check_tile(const char* coverage, std::string_view library_path, std::string_view coverage_name,
               std::string_view tile_path);
// The export's part of a CREATE NARRATIVE statement: the directory by its
// level, the width, then create_narrative. 0, or -1 when the statement is
// skipped after its report.
int vxcove_narrative(const ccf_statement& s, std::string_view database_path, std::string_view library_path,
                     std::string_view coverage_path, std::string_view primitive_directory, const ConvCtrl* cc);
// An existing grt must have the coverage's projection: 0, or -1.
int check_grt(const char* coverage, std::string_view library_path, int projection, int units);

}  // namespace plx
