#include "vmbase/rename.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vm::base {

bool rename_no_replace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) {
    errno = EINVAL;
    return false;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on an existing target;
  // directories cannot be linked and are renamed after a test.
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    struct stat tt {};
    if (::lstat(to.c_str(), &tt) == 0) {
      errno = EEXIST;
      return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    const int e = errno;
    ::unlink(to.c_str());
    errno = e;
    return false;
  }
  return true;
}

}  // namespace vm::base
