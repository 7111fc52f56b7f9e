#include "vmbase/lock_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"

namespace vm::base {
namespace {

// The effective user of process `pid`, or false when /proc does not tell.
bool effective_uid_of(long pid, uid_t& uid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Uid:", 0) != 0) continue;
    std::istringstream ids(line.substr(4));
    unsigned long real = 0, effective = 0;
    if (!(ids >> real >> effective)) return false;
    uid = static_cast<uid_t>(effective);
    return true;
  }
  return false;
}

}  // namespace

namespace {

// Why the lock file `st` is not taken, or nothing: only a regular file of
// this user's own with one name is locked (another user's could be held
// by her, one of several names could be a file of the system's linked
// there, whose mode the lock file's would change). Root's, in a folder of
// root's that a user only reads, is tried as before: opened when the user
// may, else the run goes on without it.
const char* lock_file_refused(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "it is a link";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  const uid_t me = ::geteuid();
  if (st.st_uid != me && st.st_uid != 0) return "it belongs to another user";
  if (st.st_uid == me && st.st_nlink != 1) return "it has more than one link";
  return nullptr;
}

[[noreturn]] void refuse_lock_file(const std::string& shown, const char* why) {
  vm::meschrC(shown.c_str());
  vm::meschrC(why);
  vm::errorC(" Refused to take the lock file <%1%>: %2%.");
}

}  // namespace

int open_lock_file_at(int dir, const std::string& name, const std::string& shown) {
  struct stat st {};
  // Looked at before it is opened: a FIFO or a device is never opened.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const char* why = lock_file_refused(st)) refuse_lock_file(shown, why);
  } else if (errno != ENOENT) {
    return -1;
  }
  const int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) refuse_lock_file(shown, "it is a link");
    if (errno == EISDIR) refuse_lock_file(shown, "it is not a regular file");
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  if (const char* why = lock_file_refused(st)) {
    ::close(fd);
    refuse_lock_file(shown, why);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Made by an earlier run open to every user: from now on no other user
  // opens it (one that has it open already is waited for a bounded time).
  if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
  return fd;
}

int open_lock_file(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  const int dir = ::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  const int fd = open_lock_file_at(dir, path.filename().string(), path.string());
  const int err = errno;
  ::close(dir);
  errno = err;
  return fd;
}

bool lock_held_by_own(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream in("/proc/locks");
  if (!in) return false;
  const uid_t me = ::geteuid();
  // A holder's line: "N: FLOCK  ADVISORY  WRITE PID MAJOR:MINOR:INODE START END"
  // (a waiter's has "->" after its number).
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string number, kind, advisory, mode, who, where;
    if (!(words >> number >> kind) || kind == "->") continue;
    if (!(words >> advisory >> mode >> who >> where) || where != device) continue;
    long pid = 0;
    uid_t uid = 0;
    try {
      pid = std::stol(who);
    } catch (...) {
      return false;
    }
    if (pid <= 0 || !effective_uid_of(pid, uid) || (uid != me && uid != 0)) return false;
  }
  return true;
}

bool take_folder_lock(int fd, int how, const std::string& what) {
  for (;;) {
    if (::flock(fd, how | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    if (lock_held_by_own(fd)) {
      // A run of this user's: waited for until it is done.
      for (;;) {
        if (::flock(fd, how) == 0) return true;
        if (errno != EINTR) return false;
      }
    }
    switch (safe::lock_bounded(fd, how, what)) {
      case safe::LockResult::locked: return true;
      case safe::LockResult::timed_out: safe::lock_timed_out(what);
      case safe::LockResult::failed: return false;
    }
    return false;
  }
}

}  // namespace vm::base
