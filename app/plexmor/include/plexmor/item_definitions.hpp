// Items of a new MERO table from the fields of a VPF table.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "plexmor/convmap.hpp"
#include "plexmor/mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// One width per column for the text columns: 1 when the table has no
// variable-length text column, else 0.
int max_text_widths(const vpf::vpf_table_rec& table, std::vector<std::int32_t>& widths);
// Fills the target's item definitions: 0, or -1. `index_count` and
// `index_items` receive the items to index.
int field_to_item_struct(const vpf::vpf_table_rec& table, const char* feature_class, mero_table_rec& target,
                         const mero_table_rec* extra, const ConvCtrl* cc, convmap& map,
                         const std::vector<std::int32_t>& widths, int& index_count,
                         std::vector<std::int16_t>& index_items);
// Creates the target's items in its table: 0.
int add_mero_items(mero_table_rec& target, const mero_table_rec* extra);

}  // namespace plx
