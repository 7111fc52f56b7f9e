#include "vmbase/text_units.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/unitfile.hpp"
#include "vmbase/units.hpp"

namespace vm {
namespace {

using vm::base::UnitMode;

// The full, lower-cased name, resolved to the file as it exists.
std::string full_name(vm::CFStr name) {
  const std::string n(name.trimmed());
  if (n.find_first_not_of(' ') == std::string::npos) return {};
  const std::string full = vm::base::lower(vm::base::aname(n, -17));
  if (full.size() > static_cast<std::size_t>(vm::kPathWidth)) return {};
  return full;
}

// An existing file, not a directory (MEXIST, DEXIST).
bool is_plain_file(const std::string& full) {
  if (full.empty()) return false;
  int file = 0, dir = 0;
  vm::MEXIST(full, file);
  vm::DEXIST(full, dir);
  return file == 0 && dir != 0;
}

// False when the file's last byte is not a line end (an empty file has
// none and needs none).
bool ends_with_line_end(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char last = '\n';
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size > 0 && ::pread(fd, &last, 1, size - 1) != 1) last = '\n';
  ::close(fd);
  return last == '\n';
}

}  // namespace

void AOPEN(int& unit, vm::CFStr name, int& status) {
  status = -1;
  const std::string full = full_name(name);
  if (!is_plain_file(full)) return;
  vm::LUNGET(unit);
  if (unit < 0) return;
  if (vm::base::unit_open(unit, vm::base::resolve(full), UnitMode::Read) != 0) {
    vm::LUNGIV(unit);
    return;
  }
  vm::ISOPENFILE("AFILE", full, 1, 0, unit);
  status = 0;
}

void ACREAT(int& unit, vm::CFStr name, int& status) {
  status = -1;
  vm::LUNGET(unit);
  if (unit < 0) return;
  const std::string full = full_name(name);
  bool ok = !full.empty() && !vm::base::is_dir(full);
  std::string path;
  if (ok) {
    path = vm::base::resolve(full);
    if (vm::base::is_file(path)) {
      int st = 0;
      vm::ADELET(path, st);
    }
    int acl = 0;
    ok = vm::base::unit_open(unit, path, UnitMode::Create) == 0;
    if (ok) {
      vm::SETACL(path, acl);
      if (acl != 0) {
        vm::base::unit_close(unit);
        ok = false;
      }
    }
  }
  if (!ok) {
    vm::LUNGIV(unit);
    return;
  }
  vm::ISOPENFILE("AFILE", full, 2, 0, unit);
  status = 0;
}

void AAPPEN(int& unit, vm::CFStr name, int& status) {
  status = -1;
  const std::string full = full_name(name);
  if (!is_plain_file(full)) return;
  const std::string path = vm::base::resolve(full);
  // The base library must be able to open it for writing.
  int probe = 0, st = 0;
  vm::MOPEN(probe, path, 2, st);
  if (st != 0) return;
  vm::MCLOSE(probe);
  vm::LUNGET(unit);
  if (unit < 0) return;
  if (vm::base::unit_open(unit, path, UnitMode::Append) != 0) {
    vm::LUNGIV(unit);
    return;
  }
  // The next line written follows the last line: a last line without its
  // line end gets one, so that the new line is not run onto it.
  if (!ends_with_line_end(path) && !vm::base::unit_write_line(unit, "")) {
    vm::base::unit_close(unit);
    vm::LUNGIV(unit);
    return;
  }
  vm::ISOPENFILE("AFILE", full, 2, 0, unit);
  status = 0;
}

namespace {

// Takes a unit and opens the exact path on it; the unit goes back on failure.
void open_exact(int& unit, const std::string& path, UnitMode mode, unsigned perms, int access, int& status) {
  status = -1;
  if (path.empty() || path.size() > static_cast<std::size_t>(vm::kPathWidth)) return;
  vm::LUNGET(unit);
  if (unit < 0) return;
  if (vm::base::unit_open(unit, path, mode, perms) != 0) {
    vm::LUNGIV(unit);
    return;
  }
  vm::ISOPENFILE("AFILE", path, access, 0, unit);
  status = 0;
}

}  // namespace

void open_run_file(int& unit, vm::CFStr path, int& status) {
  open_exact(unit, path.str(), UnitMode::ReadOwn, 0, 1, status);
}

void create_run_file(int& unit, vm::CFStr path, int& status) {
  const std::string p = path.str();
  delete_run_file(p);
  open_exact(unit, p, UnitMode::Create, 0600, 2, status);
}

void delete_run_file(vm::CFStr path) {
  const std::string p = path.str();
  if (!p.empty()) ::unlink(p.c_str());
}

void ACLOSE(const int& unit) {
  const std::string name = vm::base::unit_name(unit);
  vm::base::unit_close(unit);
  vm::ISCLOSEDFILE("AFILE", name, unit);
  vm::LUNGIV(unit);
}

}  // namespace vm
