// The feature tables of a coverage export and the feature class schema
// table that records how they relate to their primitives.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mero_handle.hpp"
#include "plexmor/convctrl.hpp"
#include "primitives_export.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// Adds the relation row to the coverage's fcs unless it is there: 0, or -1
// when the table cannot be opened or written.
int register_fcs_row(std::string_view vpf_coverage, std::string feature_class, std::string table1, std::string key1,
                     std::string table2, std::string key2, const ConvCtrl* cc);
// The coverage's fcs opened for update, or created with its header; a
// record without a file when neither can be done.
vpf::vpf_table_rec open_fcs(std::string_view vpf_coverage, const ConvCtrl* cc);
// Appends the row (feature class, table1, key1, table2, key2) unless an
// equal one is there: 0, or -1 when a column is missing or the row cannot
// be written.
int add_fcs_row(vpf::vpf_table_rec& table, const std::string (&values)[5]);
// Gives the complex class the relations of a component class: 0 or -1.
int update_complex_fcs(std::string_view vpf_coverage, std::string_view complex_class, std::string_view component);

// What one feature table export is asked to do.
struct FeatureTableRequest {
  std::string_view coverage;         // the coverage exported
  std::string_view mero_dir;         // its workspace, where its attribute tables are
  std::string_view attribute_table;  // the table whose records become the rows
  std::string_view vpf_coverage;     // the VPF coverage directory
  std::string_view feature_table;    // the feature table's file name
  std::string_view tile;             // the tile directory; empty when untiled
  std::int32_t tile_id = 0;
  int kind = 0;  // 1 entity points, 2 lines, 3 areas, 4 connected points, 6 text, 7 sections, 8 routes, 11 regions
  std::string_view subclass;
  const ConvCtrl* cc = nullptr;
  const ccf_feature_class* block = nullptr;   // the class block, or none
  std::span<const text_subclass> subclasses;  // the text subclasses and their first text ids
  int relation = 0;                           // 1: the fcs gets the feature-primitive relation rows
  int quality = 0;
};

// 1 when a column of that name is fed from an item of the table (kept by
// the block's IGNORE and ITEMBECOMES statements, or made by one).
int item_supplies_column(const mero_table_rec& h, const ccf_feature_class* block, std::string_view column);
// 1 when an ADDCOLUMN statement of the block adds the column.
int has_addcolumn(const ccf_feature_class* block, std::string_view column);
// The primitive key's name; `def` receives its definition when the feature
// table makes it, `triplet` whether it is a triplet id.
std::string primitive_key_column(const mero_table_rec& h, int code, const ccf_feature_class* block,
                                 std::int32_t tile_id, std::string& def, bool& triplet);
// Appends the row id column's definition to a header string.
void append_id_column_def(std::string& header, const ccf_feature_class* block);
// One feature table: 0 rows written, 1 nothing to write, -1 failure.
int export_feature(const FeatureTableRequest& request);
int export_text_feature_table(std::string_view coverage, std::string_view vpf_coverage, std::string_view feature_table,
                              std::string_view subclass, std::string_view tile, std::int32_t tile_id,
                              std::int32_t text_offset, const ConvCtrl* cc, const ccf_feature_class* block);
// The fcs rows between a feature table and its primitive table: false when
// one could not be written (reported).
bool add_primitive_fcs_rows(std::string_view vpf_coverage, std::string_view feature_class,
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
// The polygon of the first record for REGION in the open region
// cross-reference file, read from record 1 on; -1 when there is none.
std::int32_t region_polygon(int rxp, std::int32_t region);
int update_region_foreign_key(std::string_view coverage, std::string_view feature_path, std::string_view subclass,
                              std::string_view key, std::int32_t tile_id, std::int32_t start_rows);

}  // namespace plx
