// Steps of the drivers whose routines are not in this build yet: each ends
// the run with "<routine> is not available yet". A routine that lands
// replaces its entry here.
#include "plexmor/coverage_import.hpp"
#include "plexmor/feature_tables.hpp"
#include "plexmor/feature_export.hpp"
#include "plexmor/steps.hpp"
#include "plexmor/tin_coupling.hpp"

namespace plx {

// Primitives and features of a coverage export.

// Coverage import.
int import_many2many_ftrtbl(std::string_view, std::string_view, std::string_view, std::string_view,
                            std::string_view, int, int, int, int, edge_arc_map&, int, const ConvCtrl*) {
  not_available("import_many2many_ftrtbl");
}

}  // namespace plx

namespace plx {

// Join tables.
}  // namespace plx
