// The kernel's sequential text units: opened, created and closed through the
// base library's text-file units (AOPEN, ACREAT, ACLOSE: full names
// lower-cased and resolved to the file as it exists, every open file in the
// register), rewound, and read and written a line at a time.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace zep::files {

// Status 0, or -1 (nothing open).
int open_read(vm::CFStr name, int& unit);
int create(vm::CFStr name, int& unit);
void close(int unit);
// Back to the first line. False when the file cannot be opened again.
bool rewind(int unit);
// False at the end of the file. `ended` as for vm::base::unit_read_line.
bool read_line(int unit, std::string& line, bool* ended = nullptr);
bool write_line(int unit, std::string_view line);
// The full lower-cased name that `open_read` would use; empty when none.
std::string full_name(vm::CFStr name);

}  // namespace zep::files
