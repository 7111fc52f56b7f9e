// The extra table x_itmdef of MERO item definitions.
#pragma once

#include <string_view>

#include "plexmor/convctrl.hpp"
#include "plexmor/mero_handle.hpp"

namespace plx {

// Writes the item definitions of an open table: 0, -1 or -2.
int write_x_itmdef(mero_table_rec& handle, std::string_view vpf_directory, const ConvCtrl* cc);
// The item definitions of every MERO table of a coverage: 0, -1 or -2.
int export_xitmdef(std::string_view coverage, std::string_view vpf_directory);
// Reads the definitions of a table when `option` is 1: 0, or -1 (then the
// option is cleared).
int read_x_itmdef(std::string_view vpf_table_path, std::string_view table_name, mero_table_rec& extra,
                  int& option);

}  // namespace plx
