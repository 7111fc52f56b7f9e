// Feature tables of a VPF coverage to the attribute tables of the imported
// coverage, and the building blocks the route, region and join imports share.
#pragma once

#include <string_view>

#include "plexmor/convctrl.hpp"
#include "convmap.hpp"
#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// The cover id item of an attribute table kind (items from 1); 0 for none.
int cover_id_item(int kind);
// A topology column of a primitive table that makes no item.
bool is_primitive_column(std::string_view column, int kind);
// A name made of letters, digits and "_" only: what may become part of a
// MERO table or subclass name.
bool plain_table_name(std::string_view name);
// Items for the columns of a table in the table open on the handle's
// channel; the map's entries name the items they feed. 0 or -1.
int add_columns_to_merodef(const vpf::vpf_table_rec& table, mero_table_rec& handle, const char* feature_class, int kind,
                           convmap& map, const ConvCtrl* cc);
// Creates the attribute table of a kind with the items of both tables:
// 0, -1, or -3 when the table cannot be created (the coverage is deleted).
// Makes the new, empty table open on `ch` one of the coverage's own: an
// external table whose data lies in the coverage directory (the lowered
// table name without the coverage's prefix, ".tab"), so that it goes with
// the coverage as its attribute tables do. 0, or -1 after the report.
int keep_in_coverage(int ch, std::string_view coverage, std::string_view table);
int create_attribute_table(const vpf::vpf_table_rec* feature_table, const vpf::vpf_table_rec* primitive_table,
                           std::string_view coverage, std::string_view feature_class, std::string_view subclass,
                           int kind, convmap* feature_map, convmap* primitive_map, mero_table_rec& handle,
                           const ConvCtrl* cc);

}  // namespace plx
