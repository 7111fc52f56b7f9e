#include "text_files.hpp"

#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/units.hpp"

namespace zep::files {

using vm::base::UnitMode;

std::string full_name(vm::CFStr name) {
  const std::string n(name.trimmed());
  if (n.find_first_not_of(' ') == std::string::npos) return {};
  const std::string full = vm::base::lower(vm::base::aname(n, -17));
  if (full.empty() || full.size() > static_cast<std::size_t>(vm::kPathWidth)) return {};
  return full;
}

int open_read(vm::CFStr name, int& unit) {
  int u = -1, status = 0;
  vm::AOPEN(u, name, status);
  if (status != 0) return -1;
  unit = u;
  return 0;
}

int create(vm::CFStr name, int& unit) {
  int u = -1, status = 0;
  vm::ACREAT(u, name, status);
  if (status != 0) return -1;
  unit = u;
  return 0;
}

void close(int unit) { vm::ACLOSE(unit); }

bool rewind(int unit) {
  const std::string path = vm::base::unit_name(unit);
  if (path.empty()) return false;
  vm::base::unit_close(unit);
  return vm::base::unit_open(unit, path, UnitMode::Read) == 0;
}

bool read_line(int unit, std::string& line, bool* ended) { return vm::base::unit_read_line(unit, line, ended); }

bool write_line(int unit, std::string_view line) { return vm::base::unit_write_line(unit, line); }

}  // namespace zep::files
