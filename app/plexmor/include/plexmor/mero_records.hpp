// VPF rows into MERO records.
#pragma once

#include "plexmor/convmap.hpp"
#include "plexmor/mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// One record for each row of the table: 0, or -1, -2, -3.
int vpf_2_mero_121(vpf::vpf_table_rec& table, mero_table_rec& target, const convmap& map);

}  // namespace plx
