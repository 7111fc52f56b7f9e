#include "absent_services.hpp"

#include "voklib/tin_sessions.hpp"

#include <filesystem>
#include <system_error>

namespace vok::absent {

void TINEXI(vm::CFStr name, int& exists) {
  bool e = false;
  vok::TINEXI(name, e);
  exists = e ? 1 : 0;
}

bool cell_layer_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path) / "hdr.adf", ec);
}

bool stack_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path) / "stk.adf", ec);
}

bool gen_stack_exists(const std::string& path) { return stack_exists(path); }

int stawsconvC(const char* /*workspace*/, int /*flag*/) { return 0; }

}  // namespace vok::absent
