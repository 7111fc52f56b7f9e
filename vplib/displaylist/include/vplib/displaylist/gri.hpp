// The graphic image file: a whole capture (extent, raster size, cover list
// entries, cover entries and the captured features with their command areas)
// saved as little-endian binary records, and read back in place of the
// current capture list.
#pragma once

#include <string>
#include <string_view>

namespace vp {

// The name used for the file: unchanged when it holds ".gri", else with
// ".gri" appended.
std::string gri_file_name(std::string_view name);

// Writes the current capture list; failures are reported and leave no file.
void cap_gri_write(std::string_view name);
// Replaces the capture list by the file's. Status 0 read, -1 not read (the
// list unchanged), 1 failed while reading the cover list (the list released).
void cap_gri_read(std::string_view name, int& scale, int& status);

}  // namespace vp
