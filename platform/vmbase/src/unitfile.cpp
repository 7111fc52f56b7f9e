#include "vmbase/unitfile.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "vmbase/import_batch.hpp"
#include "vmbase/path.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/units.hpp"

namespace vm {

namespace {

struct UnitFile {
  int fd = -1;
  bool write = false;
  std::int64_t next = 1;  // the unit a transfer at position 0 takes
  std::string path;
};

std::map<int, UnitFile>& files() {
  static std::map<int, UnitFile> f;
  return f;
}

UnitFile* find(int unit) {
  auto it = files().find(unit);
  return it == files().end() ? nullptr : &it->second;
}

// The first unit of a transfer, or 0 when the request is bad.
std::int64_t start_of(const UnitFile& f, int pos, int count) {
  if (count < 0 || pos < 0) return 0;
  return pos == 0 ? f.next : pos;
}

}  // namespace

void MOPEN(int& unit, CFStr name, const int& access, int& status) {
  unit = 0;
  status = -1;
  const std::string given(name.trimmed());
  if (given.empty() || (access != 1 && access != 2)) return;
  const std::string path = base::resolve(given);
  const int flags = access == 1 ? O_RDONLY : O_RDWR | O_CREAT;
  if (access == 2) base::batch::adopt_if_new(path);
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  struct stat sb {};
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    ::close(fd);
    return;
  }
  int u = 0;
  LUNGET(u);
  if (u < 1) {
    ::close(fd);
    return;
  }
  files()[u] = UnitFile{fd, access == 2, 1, path};
  unit = u;
  status = 0;
}

void MREAD(const int& unit, const int& pos, const int& count, void* buffer, int& status) {
  UnitFile* f = find(unit);
  status = -2;
  if (f == nullptr) return;
  const std::int64_t first = start_of(*f, pos, count);
  if (first < 1 || (count > 0 && buffer == nullptr)) return;
  const std::size_t want = static_cast<std::size_t>(count) * 2;
  std::size_t got = 0;
  auto* out = static_cast<char*>(buffer);
  while (got < want) {
    const ssize_t r =
        ::pread(f->fd, out + got, want - got, static_cast<off_t>((first - 1) * 2 + static_cast<std::int64_t>(got)));
    if (r < 0) {
      if (errno == EINTR) continue;
      status = -3;
      return;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  if (got < want) {
    status = -1;
    return;
  }
  f->next = first + count;
  status = 0;
}

void MWRITE(const int& unit, const int& pos, const int& count, const void* buffer, int& status) {
  UnitFile* f = find(unit);
  status = -2;
  if (f == nullptr) return;
  const std::int64_t first = start_of(*f, pos, count);
  if (first < 1 || (count > 0 && buffer == nullptr)) return;
  if (!f->write) {
    status = -3;
    return;
  }
  const std::size_t want = static_cast<std::size_t>(count) * 2;
  std::size_t put = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (put < want) {
    const ssize_t w =
        ::pwrite(f->fd, in + put, want - put, static_cast<off_t>((first - 1) * 2 + static_cast<std::int64_t>(put)));
    if (w < 0) {
      if (errno == EINTR) continue;
      status = -3;
      return;
    }
    put += static_cast<std::size_t>(w);
  }
  f->next = first + count;
  status = 0;
}

void MPOS(const int& unit, int& pos) {
  const UnitFile* f = find(unit);
  pos = f ? static_cast<int>(f->next) : 0;
}

void MCLOSE(const int& unit) {
  auto it = files().find(unit);
  if (it == files().end()) return;
  // A file made inside an import batch is flushed at the batch's end.
  if (it->second.write && !base::batch::owns_file(it->second.path)) ::fsync(it->second.fd);
  ::close(it->second.fd);
  files().erase(it);
  LUNGIV(unit);
}

void MDELET(CFStr name, int& status) {
  status = -1;
  const std::string given(name.trimmed());
  if (given.empty()) return;
  const std::string path = base::resolve(given);
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return;
  if (::unlink(path.c_str()) != 0) return;
  base::keep_after_end(path);
  status = 0;
}

void CHRUSR(FStr name) {
  struct passwd pw {};
  struct passwd* res = nullptr;
  char buf[4096];
  std::string login;
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &res) == 0 && res != nullptr && res->pw_name != nullptr)
    login = res->pw_name;
  else login = std::to_string(::geteuid());
  name.assign(login);
}

}  // namespace vm
