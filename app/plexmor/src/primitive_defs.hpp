// Which primitive tables a coverage export needs, and their header strings
// from the column catalogue and the PRIMITIVECLASS blocks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"

namespace plx {

// 1 when the coverage needs the primitive table of the class (1 end, 2 edg,
// 3 fac, 4 cnd, 6 txt of the annotation subclass), else 0.
int primitive_needed(int primitive_class, const ConvCtrl* cc, std::string_view coverage, std::string_view subclass,
                     int level);
// The header string of a primitive table (classes 1-4 and 6-9); empty
// after the report for another class. `single_bounds` keeps the bounds of
// a bounding rectangle table in single precision whatever the coverage's.
std::string build_defstr(int primitive_class, const ConvCtrl* cc, int extras, std::string_view coverage, int level,
                         std::string_view tile, bool single_bounds = false);
// 1 when a column of the marker may be left out at the level.
int column_can_be_ignored(int level, std::string_view tile, std::string_view marker);

// The catalogue entry of one column.
struct prim_column {
  std::string marker, name, type, count, key, description, vdt = "-", tidx = "-", narrative = "-";
};
// The definition of one column after the block's IGNORE and ITEMBECOMES
// statements; empty when it is left out.
std::string primitive_column_def(const ccf_primitive_class* block, int level, std::string_view tile,
                                 prim_column column);
std::string primitive_header_start(std::string_view table, std::string_view description, const ConvCtrl* cc);
// The feature key columns of a primitive table of the class, from the
// export's FEATURECLASS blocks of the class; `key` the class's default key
// column (null when it has none).
std::string feature_key_columns(const ConvCtrl* cc, int cls, const ccf_primitive_class* block, int level,
                                std::string_view tile, const prim_column* key, std::string_view table);
// Appends a piece to a header string being built; `capacity`, the room it
// was given, grows to 51 characters beyond the need when the piece does
// not fit.
void add_to_defstr(std::string& text, std::size_t& capacity, std::string_view piece);
// The subclass names of a class of a coverage, in the coverage's order.
std::vector<std::string> coverage_subclasses(std::string_view coverage, int code);
// The coverage's annotation: the one without subclass first, as the empty
// name, when the coverage has it, then the subclasses.
std::vector<std::string> annotation_subclasses(std::string_view coverage);

}  // namespace plx
