// Steps of the drivers whose routines are not in this build yet: each ends
// the run with "<routine> is not available yet". A routine that lands
// replaces its entry here.
#include "plexmor/coverage_import.hpp"
#include "plexmor/feature_export.hpp"
#include "plexmor/header_tables.hpp"
#include "plexmor/primitives_export.hpp"
#include "plexmor/steps.hpp"
#include "plexmor/tin_coupling.hpp"
#include "plexmor/topology_services.hpp"

namespace plx {

// Header tables.
int export_dht(std::string_view, std::string_view, const ConvCtrl*) { not_available("export_dht"); }
int export_lat(std::string_view, std::string_view, std::string_view, const ConvCtrl*) {
  not_available("export_lat");
}
int export_grt(std::string_view, std::string_view, int, int, int, int, std::span<const double, 15>, double, double,
               const ConvCtrl*) {
  not_available("export_grt");
}
int export_lht(std::string_view, std::string_view, std::string_view, int, const ConvCtrl*) {
  not_available("export_lht");
}
int export_cat(std::string_view, std::string_view, std::string_view, int, const ConvCtrl*, int) {
  not_available("export_cat");
}
int export_dqt(std::string_view, int, std::string_view, std::string_view, int, int, const ConvCtrl*) {
  not_available("export_dqt");
}

// Primitives and features of a coverage export.
void natcntC(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) { not_available("natcntC"); }
int export_primitives(std::string_view, std::string_view, int, std::string_view, const ConvCtrl*, int,
                      const std::int32_t*, int, std::vector<std::string>&, int&) {
  not_available("export_primitives");
}
int export_feature_classes(std::string_view, std::string_view, std::string_view, const ConvCtrl*,
                           const std::vector<std::string>&, int, int) {
  not_available("export_feature_classes");
}
int export_fca(std::string_view, const ConvCtrl*) { not_available("export_fca"); }
int make_fits(std::string_view, std::string_view, const ConvCtrl*, int, std::string_view) {
  not_available("make_fits");
}
void create_spatial_indexes(std::string_view, std::string_view, std::string_view) {
  not_available("create_spatial_indexes");
}
int setvdt(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view, const ConvCtrl*) {
  not_available("setvdt");
}
int create_narrative(std::string_view, std::string_view, int, std::string_view, const ConvCtrl*, std::string_view) {
  not_available("create_narrative");
}

// TIN coupling.
void export_tin_z(std::string_view, std::string_view, int) { not_available("export_tin_z"); }
void import_tin(std::string_view, std::string_view, int) { not_available("import_tin"); }

// Coverage import.
int import_one2one_ftrtbl(std::string_view, std::string_view, const char*, std::string_view, const char*, int, int,
                          int, edge_arc_map&, int, const ConvCtrl*) {
  not_available("import_one2one_ftrtbl");
}
int import_many2many_ftrtbl(std::string_view, std::string_view, std::string_view, std::string_view,
                            std::string_view, int, int, int, int, edge_arc_map&, int, const ConvCtrl*) {
  not_available("import_many2many_ftrtbl");
}
int import_cft(std::string_view, std::string_view, std::string_view, std::string_view, int, const ConvCtrl*, int, int,
               int, int, int) {
  not_available("import_cft");
}

// Coverage topology library.
void BUILD(vm::CFStr, vm::CFStr, int&) { not_available("BUILD"); }
int bincovC(const char*, int) { not_available("bincovC"); }
int build_node_arc_tables(const char*, const char*) { not_available("build_node_arc_tables"); }
int ndagetC(int, std::int32_t*) { not_available("ndagetC"); }

}  // namespace plx
