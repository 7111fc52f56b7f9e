// A MERO table written as one VPF table: the header string from the
// conversion control file, a row-id column when the table does not begin
// with an ID item, one row per record and the thematic indexes the columns
// name.
#pragma once

#include <string_view>

#include "plexmor/convctrl.hpp"
#include "mero_handle.hpp"

namespace plx {

// 0 done; -2 a record failed to convert or a row could not be written (the
// output file is deleted); -3 the column definitions failed or the VPF table
// could not be created (nothing is written). `rows`: the rows written.
int export_mero(mero_table_rec& handle, std::string_view mero_path, std::string_view vpf_path, const ConvCtrl* ccf,
                long long* rows = nullptr);

}  // namespace plx
