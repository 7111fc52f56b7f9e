/*
 * Recognises a layer or stack directory by one file inside it, answering false instead of raising
 * an error when the file system cannot examine the path.
 */
#include "voklib/grid_layout.hpp"

#include <filesystem>
#include <system_error>

namespace vok::absent {

bool cell_layer_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path) / "hdr.adf", ec);
}

bool stack_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path) / "stk.adf", ec);
}

bool gen_stack_exists(const std::string& path) { return stack_exists(path); }

}  // namespace vok::absent
