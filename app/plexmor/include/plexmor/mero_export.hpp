// A MERO table written as one VPF table.
#pragma once

#include <string_view>

#include "plexmor/convctrl.hpp"
#include "plexmor/mero_handle.hpp"

namespace plx {

// 0 done, -2 a record failed to convert, -3 the column definitions failed.
int export_mero(mero_table_rec& handle, std::string_view mero_path, std::string_view vpf_table_path,
                const ConvCtrl* cc);

}  // namespace plx
