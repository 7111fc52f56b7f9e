// The extra table x_itmdef: one row per item of each exported MERO table,
// with what a VPF column cannot say (key type, protection, access, index,
// alternate name, exact widths, redefined items), so that an import can
// make the table again as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "plexmor/convctrl.hpp"
#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_util.hpp"

namespace plx {

// The header definition of x_itmdef.
std::string x_itmdef_definition(int& status);

// Writes the rows of the handle's table, replacing its old rows: 0, -1 the
// definition not built, -2 the old rows could not be removed or the table,
// its items or its index could not be read or written whole.
int write_x_itmdef(const mero_table_rec& handle, std::string_view vpf_directory, const ConvCtrl* ccf);
// The rows of every attribute table of a coverage: 0, -1 after a report
// when the table directory cannot be read or a table's rows not written,
// -2 without a coverage or directory.
int export_xitmdef(std::string_view coverage, std::string_view vpf_directory);
// Reads the rows of one table when `option` is 1: 0 or -1 (then `option`
// is 0 and the caller releases the record).
int read_x_itmdef(std::string_view vpf_table_path, std::string_view mero_table, mero_table_rec& extra, int& option);
// Copies the table without the rows of the set into a new file, renumbered.
int deltblrec(const vpf::vpf_table_rec& table, const vpf::vpf_bitset& drop, std::string_view new_path,
              std::string_view header);

void dump_extra_items(std::FILE* stream, const mero_table_rec& extra);
std::string format_extra_item(const mero_item_record& record);

}  // namespace plx
