// The work of the topology sub-programs that BUILD runs, one routine per
// program. Each ends the run through ERROR or FATAL when it fails.
#pragma once

#include <string>

namespace gen {

// "BUILD": the polygon topology of `original` built into `target`.
void topology_build_polygons(const std::string& original, const std::string& target);
// "ARF": the arc attribute table (nodes, polygons, LENGTH).
void topology_arcs(const std::string& coverage, int mode);
// "PNTPRF": a point attribute record per label.
void topology_points(const std::string& coverage);
// "RENODE": dense node numbers.
void topology_nodes(const std::string& coverage);
// "BUILDTAT": the attribute table of an annotation subclass.
void topology_annotation(const std::string& coverage, const std::string& subclass);
// "REGIONERRORS": the regions' polygons exist and appear once in a region.
void topology_region_errors(const std::string& original);

}  // namespace gen
