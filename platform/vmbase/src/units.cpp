#include "vmbase/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>

#include "vmbase/safe_path.hpp"

namespace vm {
namespace base {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

struct Unit {
  bool taken = false;
  std::unique_ptr<std::FILE, FileCloser> file;
  std::string name;
};

constexpr int kFirst = 10;
constexpr int kLast = 99;

struct Units {
  std::array<Unit, kLast + 1> units{};
  std::map<int, std::pair<std::string, std::string>> open_files;  // unit -> kind, name
};

Units& U() {
  static Units u;
  return u;
}

Unit* at(int unit) {
  if (unit < kFirst || unit > kLast) return nullptr;
  return &U().units[static_cast<std::size_t>(unit)];
}

}  // namespace

int unit_open(int unit, const std::string& path, UnitMode mode, unsigned perms) {
  Unit* u = at(unit);
  if (!u || path.empty()) return -1;
  int fd = -1;
  const char* fmode = "r";
  switch (mode) {
    case UnitMode::Read: {
      // An input, or a folder (whose reads then fail as they did).
      safe::Walk in = safe::open_input(path);
      if (!in && in.error == EINVAL) in = safe::open_input(path, true);
      fd = in.fd.release();
      break;
    }
    case UnitMode::Create:
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms);
      fmode = "w";
      break;
    case UnitMode::Append:
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      fmode = "a";
      break;
    case UnitMode::ReadOwn: {
      fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      struct stat st {};
      if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())) {
        ::close(fd);
        fd = -1;
      }
      break;
    }
  }
  if (fd < 0) return -1;
  std::FILE* f = ::fdopen(fd, fmode);
  if (!f) {
    ::close(fd);
    return -1;
  }
  u->file.reset(f);
  u->name = path;
  return 0;
}

bool unit_read_line(int unit, std::string& line, bool* ended) {
  line.clear();
  if (ended) *ended = false;
  Unit* u = at(unit);
  if (!u || !u->file) return false;
  int c;
  bool any = false;
  while ((c = std::fgetc(u->file.get())) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (ended) *ended = c == '\n';
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool unit_read_failed(int unit) {
  Unit* u = at(unit);
  return u && u->file && std::ferror(u->file.get()) != 0;
}

bool unit_rewind(int unit) {
  Unit* u = at(unit);
  if (!u || !u->file) return false;
  std::rewind(u->file.get());
  return true;
}

bool unit_write_line(int unit, std::string_view line) {
  Unit* u = at(unit);
  if (!u || !u->file) return false;
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), u->file.get()) != line.size()) return false;
  return std::fputc('\n', u->file.get()) != EOF && std::fflush(u->file.get()) == 0;
}

void unit_close(int unit) {
  if (Unit* u = at(unit)) {
    u->file.reset();
    u->name.clear();
  }
}

std::string unit_name(int unit) {
  Unit* u = at(unit);
  return u && u->file ? u->name : std::string();
}

bool unit_is_open(int unit) {
  Unit* u = at(unit);
  return u && u->file;
}

int open_file_count() { return static_cast<int>(U().open_files.size()); }

void reset_units() {
  for (auto& u : U().units) {
    u.file.reset();
    u.name.clear();
    u.taken = false;
  }
  U().open_files.clear();
}

}  // namespace base

void LUNGET(int& unit) {
  for (int i = base::kFirst; i <= base::kLast; ++i) {
    auto& u = base::U().units[static_cast<std::size_t>(i)];
    if (!u.taken) {
      u.taken = true;
      unit = i;
      return;
    }
  }
  unit = -1;
}

void LUNGIV(const int& unit) {
  if (base::Unit* u = base::at(unit)) {
    u->file.reset();
    u->name.clear();
    u->taken = false;
  }
}

void ISOPENFILE(CFStr kind, CFStr name, const int& /*mode*/, const int& /*spare*/, const int& unit) {
  base::U().open_files[unit] = {std::string(kind.trimmed()), std::string(name.trimmed())};
}

void ISCLOSEDFILE(CFStr /*kind*/, CFStr /*name*/, const int& unit) { base::U().open_files.erase(unit); }

void SETACL(CFStr /*name*/, int& status) { status = 0; }

}  // namespace vm
