// Renames that never replace: on these systems a rename silently replaces
// an existing target, where the file services the programs were written
// for refuse. A name collision must fail instead of destroying a file.
#pragma once

#include <string>

namespace vm::base {

// Renames `from` to `to` unless `to` exists (as a file, directory or
// symbolic link). True on success; errno tells why not.
bool rename_no_replace(const std::string& from, const std::string& to);

}  // namespace vm::base
