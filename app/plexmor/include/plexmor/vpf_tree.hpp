// The VPF directory tree of an export.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plx {

// The components of the tile name and of the VPF path, last first, ending
// with the root; `failed` is -1 for a path too short or empty.
std::vector<std::string> split_vpf_path(std::string_view vpf_path, std::string_view tile_name, int& count,
                                        int& database_index, int& failed);
// Creates the missing directories: 0, -1 an illegal name, -2 not created.
int create_vpf_dirs(const std::vector<std::string>& components, int count, int database_index);

}  // namespace plx
