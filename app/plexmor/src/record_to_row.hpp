// A MERO record becomes one VPF row: each column is fed by the item of its
// name (or the item an ITEMBECOMES statement renamed), converted to the
// column's type, with values equal to the column's null value written as
// the VPF null of the type.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// Fills every slot of the row from the handle's current record: 1, or 0
// after a column failed to convert.
int mero_record_to_row(const mero_table_rec& handle, vpf::vpf_row& row, const vpf::vpf_table_rec& table);
// The item that feeds each column of `table` (null where none does): found
// once for all the records of a table, and given to the form below.
std::vector<const mero_item_def*> feeding_items(const mero_table_rec& handle, const vpf::vpf_table_rec& table);
int mero_record_to_row(const mero_table_rec& handle, vpf::vpf_row& row, const vpf::vpf_table_rec& table,
                       std::span<const mero_item_def* const> feeds);
// One item into one column slot: 1, or 0 after a message.
int mero_to_vpf(const mero_item_def& item, const char* record, const vpf::vpf_table_rec& table, vpf::vpf_row& row,
                int column);
// A value buffer for one element of a column type (T: `width` characters);
// status 0, or -1 and an empty buffer for a type they do not handle.
std::vector<unsigned char> int_to_vpf_value(char type, int width, int value, int& status);
std::vector<unsigned char> double_to_vpf_value(char type, int width, double value, int& status);
// True when the first `length` characters are blanks.
bool all_blanks(const char* text, int length);

}  // namespace plx
