// Feature class relate chains: the joins of a coverage's feature class
// schema followed from one table to another, and the rows of the end table
// related to one row of the start table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vpf/vpf_table.hpp"
#include "vpf/vpf_util.hpp"

namespace vpf {

// One join of a chain: first table and its key column, second table and
// its key column.
struct fcs_relate {
  std::string table1, key1, table2, key2;
};

struct fc_relate_chain {
  int32_t nchain = 0;               // tables in the chain; 0 for none
  std::vector<table_handle> table;  // position 0 the start table
  std::vector<fcs_relate> relate_list;
};

int32_t count_relate_matches(std::string_view start, std::string_view end, std::string_view feature_class,
                             const vpf_table_rec& fcs);
// Trims trailing white space of `coverage` in place.
fc_relate_chain select_feature_class_relate(std::string& coverage, std::string_view feature_class,
                                            std::string_view start, std::string_view end, int32_t k);
// The row relate_one_row gives (and relate_row_list lists) for a key of
// another tile than `tile`.
inline constexpr int32_t kOtherTile = -2;
int32_t relate_one_row(const vpf_row* row, const fc_relate_chain& chain, int32_t tile);
std::vector<int32_t> relate_row_list(const vpf_row* row, const fc_relate_chain& chain, int32_t tile);
void close_feature_class_relate(fc_relate_chain& chain);

vpf_bitset fcs_rows_from_table(const vpf_table_rec& fcs, std::string_view feature_class, std::string_view table);
// `search_start` is the start of the search: set by the first call, read by
// the later ones.
bool fcs_relate_path_exists(std::string_view feature_class, std::string_view from, std::string_view to, int32_t fcs_row,
                            const vpf_table_rec& fcs, bool first_call, std::string& search_start);
std::vector<fcs_relate> fcs_relate_list(std::string_view feature_class, std::string_view start, std::string_view end,
                                        const vpf_table_rec& fcs, int32_t k);
int32_t fcs_next_relate_row(const vpf_table_rec& fcs, std::string_view feature_class, std::string_view table,
                            std::string_view previous);
bool relate_list_has_table(std::string_view table, const std::vector<fcs_relate>& list);

// The key is a 32-bit integer for integer and triplet key columns, a
// zero-terminated text for text key columns.
int32_t find_related_row(const void* key, const vpf_table_rec& table, std::string_view column, int32_t tile);
std::vector<int32_t> find_related_rows(const void* key, const vpf_table_rec& table, std::string_view column,
                                       int32_t tile);
int vpf_file_access(std::string_view path, int mode);

}  // namespace vpf
