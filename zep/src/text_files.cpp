#include "text_files.hpp"

#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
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
  const std::string full = full_name(name);
  if (full.empty() || !vm::base::is_file(full)) return -1;
  int u = -1;
  vm::LUNGET(u);
  if (u < 0) return -1;
  if (vm::base::unit_open(u, vm::base::resolve(full), UnitMode::Read) != 0) {
    vm::LUNGIV(u);
    return -1;
  }
  vm::ISOPENFILE("AFILE", full, 1, 0, u);
  unit = u;
  return 0;
}

int create(vm::CFStr name, int& unit) {
  const std::string full = full_name(name);
  if (full.empty() || vm::base::is_dir(full)) return -1;
  const std::string path = vm::base::resolve(full);
  if (vm::base::is_file(path)) {
    int st = 0;
    vm::ADELET(path, st);
  }
  int u = -1;
  vm::LUNGET(u);
  if (u < 0) return -1;
  if (vm::base::unit_open(u, path, UnitMode::Create) != 0) {
    vm::LUNGIV(u);
    return -1;
  }
  vm::ISOPENFILE("AFILE", full, 2, 0, u);
  unit = u;
  return 0;
}

void close(int unit) {
  const std::string name = vm::base::unit_name(unit);
  vm::base::unit_close(unit);
  vm::ISCLOSEDFILE("AFILE", name, unit);
  vm::LUNGIV(unit);
}

bool rewind(int unit) {
  const std::string path = vm::base::unit_name(unit);
  if (path.empty()) return false;
  vm::base::unit_close(unit);
  return vm::base::unit_open(unit, path, UnitMode::Read) == 0;
}

bool read_line(int unit, std::string& line, bool* ended) { return vm::base::unit_read_line(unit, line, ended); }

bool write_line(int unit, std::string_view line) { return vm::base::unit_write_line(unit, line); }

}  // namespace zep::files
