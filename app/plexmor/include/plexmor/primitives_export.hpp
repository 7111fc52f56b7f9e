// The primitive tables of a coverage export and the node counters of the
// edge writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"

namespace plx {

// NNODES, NDAHGH, NXAHGH and PTNHGH.
void natcntC(std::int32_t* nnodes, std::int32_t* ndahgh, std::int32_t* nxahgh, std::int32_t* ptnhgh);
// Writes every primitive table: 0, or -1. `subclasses` receives the text
// subclass list.
int export_primitives(std::string_view coverage, std::string_view coverage_path, int quality,
                      std::string_view tile_path, const ConvCtrl* cc, int level, const std::int32_t* node_map,
                      int node_map_count, std::vector<std::string>& subclasses, int& subclass_count);

}  // namespace plx
