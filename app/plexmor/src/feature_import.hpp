// Feature tables of a VPF coverage to the attribute tables of the imported
// coverage, and the building blocks the route, region and join imports share.
#pragma once

#include <string>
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
// The item definition record that the items of attribute and join tables
// start from: protect level 4, decimals, key level, index, occurance and
// the concordance values -1, the rest 0 or blank.
void init_item_record(mero_item_record& record);
// Carries an item's name, width, output width, decimals and type into the
// record.
void copy_item_values(const mero_item_def& item, mero_item_record& record);
// Creates item `name` with the record's values at the end of the record of
// the table open on `channel`: 0, or -1. The name stands apart from the
// record, which holds 16 characters: whether a longer name is taken is the
// feature library's to say.
int create_table_item(int channel, std::string_view name, const mero_item_record& record);
// True when the table on `channel` has an item `name` already (a column
// named like one of an attribute table's own items, AREA say): the map
// entry then feeds that item alone (a triplet id column its id part).
bool find_table_item(int channel, std::string_view name, const vpf::vpf_column_def& column, convmap_entry& entry);
// The VPF ID column feeds the cover id item of the kind: the feature
// table's when both tables are given (the primitive table's ID then feeds
// nothing), else the one table's. Nothing for kind 0.
void map_feature_id(int kind, const vpf::vpf_table_rec* feature_table, const vpf::vpf_table_rec* primitive_table,
                    convmap* feature_map, convmap* primitive_map, const mero_table_rec& handle);
// Items for the columns of a table in the table open on the handle's
// channel; the map's entries name the items they feed. 0 or -1.
int add_columns_to_merodef(const vpf::vpf_table_rec& table, mero_table_rec& handle, const char* feature_class, int kind,
                           convmap& map, const ConvCtrl* cc);
// Records of an attribute table completed from the coverage, by the item
// positions of the handle's list: 0, or -1 after the report when the arc,
// PAL record or annotation cannot be read (-2 when the arc cannot be
// written back).
int complete_arc_record(int arcs, int arc, const mero_table_rec& h, char* rec, int reclen);
int pal_2_pat(int pal, int arcs, int poly, const mero_table_rec& h, char* rec, int reclen);
void complete_point_record(int point, const mero_table_rec& h, char* rec, int reclen);
int complete_text_record(int anno_ch, int n, const mero_table_rec& h, char* rec, int reclen);
// The coverage files those read: an open channel, or a negative value
// after the report.
int init_arc_file(const std::string& cov);
int init_pal_file(const std::string& cov);
int init_txt_file(const std::string& cov, const std::string& sub);
// The labels' user ids from the cover id item of the point table: 0 or -1.
int update_lab_cover_ids(const std::string& cov);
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
