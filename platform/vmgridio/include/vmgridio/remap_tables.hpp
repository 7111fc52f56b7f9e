// Remap channels (remap.hpp) from MERO tables, and the names of grids that
// carry an item.
//
//   RMPTableinInit  a table of the feature library whose key item holds cell
//                   values and whose value item (SYMBOL) the colour-map
//                   value for each: value -> symbol.
//   RMPChainInit    two tables joined: the grid's value attribute table
//                   (NAME.VAT: VALUE and an attribute item) and a remap
//                   table keyed on that attribute: value -> attribute ->
//                   symbol. Character keys are compared without trailing
//                   blanks.
// Records that are deleted, or whose key or symbol is not a number where a
// number is needed, are left out; a cell value that no record names has no
// value. The first record of a key wins.
#pragma once

#include <string>
#include <string_view>

namespace vm {

// A grid name, optionally followed by "." and an item of its value
// attribute table ("ws/landuse.CLASS"): the grid and the item text. A name
// that is itself a grid or a stack is never split. 1 with an item, 0
// without (item empty), -1 for an empty name.
int ParseEvalueExp(std::string_view name, std::string& grid, std::string& item);

// `table` is a table name as MERPTH takes it (a workspace path and the
// table's name). A handle of 1 up, or -1 (no table, an item missing, no
// usable record).
int RMPTableinInit(std::string_view table, std::string_view key_item, std::string_view value_item);
// `missing` is the value a chain leaves for values whose attribute the
// remap table does not name (they get no value).
int RMPChainInit(std::string_view vat, std::string_view vat_key, std::string_view vat_item, std::string_view table,
                 std::string_view table_key, std::string_view value_item, float missing);
// The name of a grid's value attribute table as MERPTH takes it
// ("dir/NAME.VAT"), or empty.
std::string GridVatName(std::string_view grid);

}  // namespace vm
