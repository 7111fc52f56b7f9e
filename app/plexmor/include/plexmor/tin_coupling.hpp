// Elevations between TINs and VPF primitives.
#pragma once

#include <string_view>

namespace plx {

void export_tin_z(std::string_view primitive_directory, std::string_view tin, int verbose);
void import_tin(std::string_view primitive_directory, std::string_view tin, int verbose);

}  // namespace plx
