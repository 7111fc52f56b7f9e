// The feature code tables of a coverage pair and what goes with them while a
// manuscript is written: the code tables XCODE and ACODE (L coverage) and
// PCODE (P coverage), read in FAC order, the attribute tables, the
// label and arc files, the arc ID table, the index of label records by user
// ID and the lists of break nodes. Feature code records are read one at a
// time, in FAC order, into DFAD feature records. The workspace is only
// read: the order is kept in memory, not in sorted copies of the tables.
//
// Tables and items of a coverage are named by its file-name part (`part`):
// "<part>.xcode", "<part>-ID", "<part>#".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quandril/dfad_records.hpp"

namespace quandril {

// FAC number of an exhausted feature list.
inline constexpr std::int16_t kNoMoreFeatures = 32767;

// An open feature code table with its record buffer, its records in FAC
// order; a table that was not opened has record count 0 and is not closed.
struct table_handle {
  int channel = 0;
  int record_count = 0;
  int record_size = 0;
  std::vector<char> buffer;
  std::vector<int> order;  // record k (from 1) of the FAC order is record order[k - 1]
  std::string name;
};

struct arc_id {
  std::int32_t id = 0;          // the arc's user ID
  std::int32_t arc_number = 0;  // its number in the arc file
};

struct break_node {
  std::int32_t node_id = 0;
  std::int32_t magnitude = 0;  // below 0 for an exit node, above 0 for an entry node
  std::int32_t longitude = 0;
};

// Label records of the point attribute table by user ID, in record order.
using label_index = std::unordered_map<std::int32_t, std::vector<int>>;

// Where the items of a feature code table lie: start, width, type, decimals
// (width 0 for an item the table does not have).
struct code_item {
  int start = 0, width = 0, type = 0, decimals = -1;
};
// FACODE followed by the kind's further items in message order.
using code_items = std::array<code_item, 7>;

// The L side of a pair.
struct l_tables {
  std::string cover, part, directory;
  table_handle xcode, acode;  // channel 0: the coverage has no such table
  int pat = 0, pat_count = 0, lab_unit = 0;
  int aat = 0, arc_unit = 0;
  std::vector<arc_id> arc_ids;
  label_index labels;
  bool labels_ok = false;  // the index could be built
  code_items point_items{}, line_items{};
};

// The P side of a pair.
struct p_tables {
  std::string cover, part, directory;
  table_handle pcode;
  int aat = 0, arc_unit = 0;
  std::vector<arc_id> arc_ids;
  code_items area_items{};
};

int open_l_tables(const std::string& cover, const std::string& part, l_tables& side);
int open_p_tables(const std::string& cover, const std::string& part, p_tables& side);
void close_l_tables(l_tables& side);
void close_p_tables(p_tables& side);

// Opens the code tables in FAC order: 1 when at least one of XCODE and
// ACODE is there, 0 when neither exists, -1 on error (reported; nothing
// left open); a missing table has channel 0.
int sort_l_codes(const std::string& cover, const std::string& part, l_tables& side);
int sort_p_codes(const std::string& cover, const std::string& part, p_tables& side);
// Opens `table` of `dir` for reading into `t` with a record buffer of its
// record size: 0, or the feature library's status (a channel below 1:
// -1 no such table, -2 no MERO directory), the record count then 0.
int open_code_table(const std::string& dir, const std::string& table, table_handle& t);
// 1, or 0 (the table released) on failure. Arcs of one ID stay in arc
// number order.
int read_arc_ids(int aat, int record_count, std::vector<arc_id>& ids, const std::string& part,
                 const std::string& table);
// which 1: entry nodes (MAGNITUDE above 0), 0: exit nodes (below 0); in
// ascending node order. A coverage without a node attribute table, or
// whose table has no DFAD items, has none; `ok` false (reported, no nodes)
// when the table is there and cannot be read.
std::vector<break_node> read_break_nodes(const std::string& cover, const std::string& part, int which, bool& ok);
// The feature library's answer for an item of the table on `channel`; a
// missing item is reported with "Warning: Item %1% does not exist in %2%".
int item_exists(int channel, std::string_view item, std::string_view table);

// 1 on success (also when the list is exhausted: FAC number 32767), 0 on
// failure. With `look_up` (record 1 of a pair) the item positions are found
// again.
int read_point_header(table_handle& table, int record, dfad_feature_record& feature, const std::string& part,
                      bool look_up, code_items& items);
int read_line_header(table_handle& table, int record, dfad_feature_record& feature, const std::string& part,
                     bool look_up, code_items& items);
int read_area_header(table_handle& table, int record, dfad_feature_record& feature, const std::string& part,
                     bool look_up, code_items& items);

// A decoded value as a 16-bit field: the low 16 bits of its truncation
// (values beyond the 32-bit range taken at the range's end).
std::int16_t to_int16(double value);
// A decoded value as a 32-bit integer, truncated and held to the range.
std::int32_t to_int32(double value);

}  // namespace quandril
