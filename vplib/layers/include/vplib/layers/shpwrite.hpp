// Writing the features of a layer into a new shape file with its items.
#pragma once

#include <string>
#include <vector>

namespace vp {

// The features of the layer (any kind) with the named items (all its
// items when none are named) into a new shape file. 0 written; 1 the layer
// has no features (no file is left); -1 no such layer, or a class other
// than point, line or polygon; 5 no memory; 21 a BLOB item or two items
// whose names agree in their first 10 characters; else the failing status
// of the layer manager or of the shape-file library.
int lyr_write_shapefile(const std::string& layer, const std::string& file, const std::vector<std::string>& items);

}  // namespace vp
