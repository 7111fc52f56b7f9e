// Feature classes, their attribute and index tables, spatial indexes, value
// descriptions and narratives of a coverage export.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "primitives_export.hpp"

namespace plx {

int export_feature_classes(std::string_view coverage, std::string_view coverage_path, std::string_view tile_path,
                           const ConvCtrl* cc, const std::vector<text_subclass>& subclasses, int subclass_count,
                           int quality);
// The feature class attribute table: 1 when the coverage has one (made or
// updated), 0 when there is nothing to list or the table there lacks a
// column, -1 after a report when it cannot be read, made or written.
int export_fca(std::string_view coverage_path, const ConvCtrl* cc);
// The feature index tables of the classes the fca lists: 0 when made or
// when there is nothing to make, negative after a report (-3 a table that
// cannot be opened or written).
int make_fits(std::string_view coverage_path, std::string_view tile_name, const ConvCtrl* cc, int level,
              std::string_view coverage);
// The FCA's column definitions after the ITEMBECOMES statements of its
// block (none: the defaults).
std::string fca_id_column_def(const ccf_primitive_class* block);
std::string fca_fclass_column_def(const ccf_primitive_class* block);
std::string fca_type_column_def(const ccf_primitive_class* block);
std::string fca_descr_column_def(const ccf_primitive_class* block);
// The header string of a new fca, and of a new feature index table
// ("cnd.fit" ... "txt.fit"; empty after the report for another name).
std::string fca_definition(const ConvCtrl* cc);
// Appends to a header string being built; `size`, the room it was given,
// grows to 51 characters beyond the need when the text does not fit.
void append_def_text(std::string& buffer, std::size_t& size, std::string_view text);
std::string create_fit_definition(std::string_view fit_name, const ConvCtrl* cc, bool tiled);
// The type letter of a feature table path: the character after its last ".".
std::string feature_type_letter(std::string_view table_path);
// The spatial indexes of the primitives that the coverage has bins for: 0,
// or -1 after the reports when one could not be made.
int create_spatial_indexes(std::string_view coverage, std::string_view coverage_path, std::string_view tile_name);
int setvdt(std::string_view coverage_directory, std::string_view feature_table, std::string_view column,
           std::string_view lookup_directory, std::string_view lookup_table, const ConvCtrl* cc);
int create_narrative(std::string_view table_path, std::string_view text_file, int width, std::string_view description,
                     const ConvCtrl* cc, std::string_view table_name);

}  // namespace plx
