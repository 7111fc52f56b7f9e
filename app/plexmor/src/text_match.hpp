// Small text helpers of the MERO table conversions: names compared without
// regard to case, trailing white space removed, a name joined to a folder.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/text.hpp"

namespace plx::text {

using vm::base::iequal;

// Without trailing blanks, tabs, line ends and NUL characters: a text taken
// from a record buffer or a fixed-width element, whose unused end may be
// zeros (xp::rtrim removes the white space only).
inline std::string rtrim_with_nuls(std::string s) { return vm::base::trim_end(s, std::string_view(" \t\n\r\0", 5)); }

inline std::string join_path(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string p(dir);
  if (p.back() != '/') p += '/';
  return p + std::string(name);
}

}  // namespace plx::text
