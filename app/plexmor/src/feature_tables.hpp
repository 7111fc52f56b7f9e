// The feature tables of a coverage export and the feature class schema
// table that records how they relate to their primitives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "primitives_export.hpp"

namespace plx {

// Adds the relation row to the coverage's fcs unless it is there: 0, or -1
// when the table cannot be opened or written.
int register_fcs_row(std::string_view vpf_coverage, std::string feature_class, std::string table1, std::string key1,
                     std::string table2, std::string key2, const ConvCtrl* cc);
// Gives the complex class the relations of a component class: 0 or -1.
int update_complex_fcs(std::string_view vpf_coverage, std::string_view complex_class, std::string_view component);

// One feature table: 0 rows written, 1 nothing to write, -1 failure.
int export_feature(std::string_view coverage, std::string_view mero_dir, std::string_view attribute_table,
                   std::string_view vpf_coverage, std::string_view feature_table, std::string_view tile,
                   std::int32_t tile_id, int kind, std::string_view subclass, const ConvCtrl* cc,
                   const ccf_feature_class* block, const std::vector<text_subclass>& subclasses, int relation,
                   int quality);
int export_text_feature_table(std::string_view coverage, std::string_view vpf_coverage, std::string_view feature_table,
                              std::string_view subclass, std::string_view tile, std::int32_t tile_id,
                              std::int32_t text_offset, const ConvCtrl* cc, const ccf_feature_class* block);
void add_primitive_fcs_rows(std::string_view vpf_coverage, std::string_view feature_class,
                            std::string_view feature_table, std::string_view key, std::string_view primitive_table,
                            std::string_view back_pointer, const ConvCtrl* cc);
std::vector<std::string> excluded_item_names(int kind, std::string_view coverage, std::string_view subclass,
                                             int quality, std::string_view group_item);

}  // namespace plx

namespace plx {

// Join tables of JOIN blocks, route systems and region subclasses.
int export_join_table(std::string_view mero_dir, std::string_view mero_table, std::string_view vpf_coverage,
                      std::string_view join_table, std::int32_t tile_id, const ConvCtrl* cc,
                      const ccf_feature_class* block, const ccf_join_block* join);
int export_section_join(std::string_view mero_dir, std::string_view section_table, std::string_view vpf_coverage,
                        std::string_view join_table, std::int32_t tile_id, std::string_view subclass,
                        const ConvCtrl* cc, const ccf_feature_class* block);
int export_region_join(std::string_view coverage, std::string_view subclass, std::string_view vpf_coverage,
                       std::string_view join_table, std::int32_t feature_offset, std::int32_t tile_id,
                       std::string_view feature_key, std::string_view feature_table, const ConvCtrl* cc,
                       std::string_view mero_dir, std::string_view attribute_table, const ccf_feature_class* block);
int update_route_foreign_key(std::string_view mero_dir, std::string_view coverage_name, std::string_view feature_path,
                             std::string_view subclass, std::string_view key, std::int32_t tile_id,
                             std::int32_t start_rows);
int update_region_foreign_key(std::string_view coverage, std::string_view feature_path, std::string_view subclass,
                              std::string_view key, std::int32_t tile_id, std::int32_t start_rows);

}  // namespace plx
