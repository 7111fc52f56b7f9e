// What the files of "vokdev lyr" share: the routine tables of each file,
// the shapes as WKT, and the readers of a script line's values that more
// than one table uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vmfeat/coverage.hpp"
#include "vplib/layers/manager.hpp"
#include "vplib/layers/shapes.hpp"

namespace vokdev::lyr_script {

// The routine tables (cmd_lyr_routines.cpp, cmd_lyr_loads.cpp,
// cmd_lyr_entries.cpp, cmd_lyr_sources.cpp) and the line that runs one.
const gkscript::Table& load_routines();
const gkscript::Table& manager_load_routines();
const gkscript::Table& entry_routines();
const gkscript::Table& source_routines();
int routine_line(const std::string& line);

// A shape from WKT, and as WKT.
vp::ShapeRef shape_of_wkt(const std::string& wkt);
std::string wkt_of_shape(const vp::LayerShape& shape);

// The names of a comma-separated list, the empty ones left out.
std::vector<std::string> names(const std::string& text);
// The arc record of the script's point list [X Y ...]; an odd count or
// more points than an arc holds is refused.
std::unique_ptr<vm::ArcRecord> arc_record(gkscript::Call& c);

}  // namespace vokdev::lyr_script
