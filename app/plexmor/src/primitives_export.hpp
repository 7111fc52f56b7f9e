// The primitive tables of a coverage export.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "plexmor/natlist.hpp"

namespace plx {

// An annotation subclass of the coverage and the id of its first txt row
// (0 when the control file kept it out).
struct text_subclass {
  std::string name;
  std::int32_t first_id = 0;
};

// Writes every primitive table: 0, or -1. `subclasses` receives the text
// subclass list; `rings_dropped`, when given, the number of rings that the
// ring cleaning dropped.
int export_primitives(std::string_view coverage, std::string_view coverage_path, int quality,
                      std::string_view tile_path, const ConvCtrl* cc, int level, const std::int32_t* node_map,
                      int node_map_count, std::vector<text_subclass>& subclasses, int& subclass_count,
                      int* rings_dropped = nullptr);

}  // namespace plx
