// Conversion maps: for each column of a VPF table, the items it feeds.
#pragma once

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

struct convmap_entry {
  std::int32_t column_index = 0;
  std::string column_name;
  std::int32_t item_index = -1;
  std::optional<std::string> item_name;
  std::int16_t item_count = 0;
  std::optional<std::array<unsigned char, 3>> triplet_parts;
  std::int16_t skip = 0;
};
using convmap = std::vector<convmap_entry>;

// One entry per column of the table; empty when the table has no columns.
convmap init_convmap(const vpf::vpf_table_rec& table);
// The items column C becomes in a MERO table: its elements times the items
// of one element (two for coordinates of two axes and for dates, three for
// those of three axes and for triplet ids), one for a text, none for X; -1
// for a type that makes no item.
std::int64_t column_items(const vpf::vpf_column_def& c);
// Whether a table of ITEMS items can be made: a table holds at most
// vm::feat::kMaxItems; more are refused in one message naming TABLE.
bool items_fit(const std::string& table, std::int64_t items);
// Sets the skip flags and counts the ordinary and redefined items: 0, or -1
// (an invalid column type, or more items than a table holds, reported).
int count_mero_items(const vpf::vpf_table_rec& table, const mero_table_rec* extra, const ConvCtrl* cc, convmap& map,
                     int& ordinary, int& redefined);
// Prints the first `count` entries of a map to standard output; the text
// form for tests.
void dump_convmap(const convmap& map, int count);
std::string convmap_dump_text(const convmap& map, int count);

}  // namespace plx
