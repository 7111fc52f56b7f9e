// The VPF directory tree of an export and the header definitions of the
// tables written into it: the split of a VPF path into its components, the
// creation of the missing directories, the ready-made header table
// definitions, the joiner of definition pieces and the SET statements that
// override single values of the header tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "vmbase/safe_path.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// The components of a VPF path and tile name, last first: the tile's
// components, then coverage, library, database, the directories above it,
// and the root last. `failed` is -1 for an empty path or fewer than three
// entries.
struct vpf_path_split {
  std::vector<std::string> entries;
  int count = 0;
  int database_index = 0;
  int failed = 0;
};
vpf_path_split split_vpf_path(std::string_view vpf_path, std::string_view tile);
// 0, -1 an illegal name, -2 a directory that cannot be created.
int create_vpf_dirs(const std::vector<std::string>& entries, int count, int database_index);
// Makes the database folder `path` (its name `name`) and the missing
// folders above it, each exclusively in the folder held above it, and
// holds it in `held`: a folder or link another user put at a name is met,
// never written into. 0; -1 an illegal name; -2 a folder that cannot be
// made; -3 another user's entry in the way (reported).
int create_vpf_database(const std::string& path, const std::string& name, vm::base::safe::Fd& held);

// SET statements of the export section for one header table: 0, or -1 for
// a table that takes none.
int apply_header_sets(std::string_view table_name, const vpf::vpf_table_rec& table, vpf::vpf_row* row,
                      const ConvCtrl* ccf, bool existed, int level);
int set_lht_column(const vpf::vpf_table_rec& table, vpf::vpf_row* row, std::string_view column, std::string_view value,
                   int index, bool existed);
int set_cat_column(const vpf::vpf_table_rec& table, vpf::vpf_row* row, std::string_view column, std::string_view value,
                   int index, bool existed);
int set_dqt_column(const vpf::vpf_table_rec& table, vpf::vpf_row* row, std::string_view column, std::string_view value,
                   int index, bool existed);

// The definitions of a header table key joined; empty with status -1 for a
// key it does not know.
std::string header_def_str(std::string_view key, int& status);
// Joins definition pieces up to the first empty one.
std::string build_def_str(const std::vector<std::string_view>& pieces, int& status);

}  // namespace plx
