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

// TIN coupling.
void import_tin(std::string_view, std::string_view, int) { not_available("import_tin"); }

}  // namespace plx

namespace plx {

// Join tables.
}  // namespace plx
