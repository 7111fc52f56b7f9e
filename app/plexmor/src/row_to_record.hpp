// VPF rows to MERO records: the values of one column of a row go into the
// item or items the column feeds, and a whole table is copied row by row.
#pragma once

#include <string>
#include <string_view>

#include "convmap.hpp"
#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// Encodes the column of the entry into its items in `record` (`length`
// bytes): 0, also when there is nothing to encode; -1 for a column type it
// does not know.
int vpf_column_to_items(const vpf::vpf_table_rec& table, const vpf::vpf_row& row, const mero_table_rec& handle,
                        const convmap_entry& entry, char* record, int length);
// Splits a VPF date text into the date number YYYYMMDD (a month or day
// "00" taken as the first) and the time text "HH:MM:SS". Always 0.
int vpf_date_parts(std::string_view date, double& number, std::string& time);
// One record per row: 0, or -1 no table, -2 no MERO channel, -3 no map, -4 a
// row that could not be read or its record not written (reported).
int vpf_2_mero_121(const vpf::vpf_table_rec* table, const mero_table_rec* handle, const convmap* map);

}  // namespace plx
