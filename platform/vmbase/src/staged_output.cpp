#include "vmbase/staged_output.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "vmbase/atomic.hpp"
#include "vmbase/import_batch.hpp"

namespace vm::base {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = ".owner";

// ".NAME.TAG-" for the target's name.
std::string stage_prefix(const fs::path& target, std::string_view tag) {
  return "." + target.filename().string() + "." + std::string(tag) + "-";
}

// The process a stage's name gives, or 0 when the name is not exactly a
// stage's name of that prefix.
long stage_pid(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = name.substr(prefix.size());
  if (digits.size() > 9 || digits[0] == '0') return 0;
  long pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Removes `name` below the folder open on `dir`, a folder with everything
// in it, without following a link anywhere: a link is removed as the entry
// it is. False when something stayed.
bool remove_below(int dir, const char* name, int depth = 0) {
  struct stat st {};
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name, 0) == 0 || errno == ENOENT;
  if (depth > 64) return false;
  {
    const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* d = ::fdopendir(fd);
    if (!d) {
      ::close(fd);
      return false;
    }
    std::vector<std::string> entries;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") entries.push_back(n);
    }
    bool ok = true;
    for (const std::string& n : entries) ok = remove_below(::dirfd(d), n.c_str(), depth + 1) && ok;
    ::closedir(d);
    if (!ok) return false;
  }
  return ::unlinkat(dir, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool remove_path(const fs::path& p) {
  const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.fd >= 0 && remove_below(dir.fd, p.filename().c_str());
}

}  // namespace

StagedOutput::StagedOutput(const fs::path& target, StagedKind kind, std::string_view tag)
    : target_(target), kind_(kind) {
  clear_killed_stages(target_, kind_, tag);
  stage_ = target_.parent_path() / (stage_prefix(target_, tag) + std::to_string(::getpid()));
  // From before the stage is made: a request to end and the end of the run
  // take it away.
  signals_.emplace();
  at_exit_.emplace([this] { remove(); });
  if (kind_ == StagedKind::file) {
    const int fd = ::open(stage_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      why_ = std::strerror(errno);
      return;
    }
    ::close(fd);
  } else {
    if (::mkdir(stage_.c_str(), 0700) != 0) {
      why_ = std::strerror(errno);
      return;
    }
    if (!batch::write_marker(stage_ / kMarker)) {
      why_ = std::strerror(errno);
      remove_path(stage_);
      return;
    }
  }
  ready_ = true;
  alias_.emplace(stage_.string(), target_.string());
}

StagedOutput::~StagedOutput() { remove(); }

void StagedOutput::remove() {
  alias_.reset();
  if (ready_ && !placed_) remove_path(stage_);
  ready_ = false;
  at_exit_.reset();
  signals_.reset();
}

bool StagedOutput::put_in_place(bool over_empty_folder) {
  if (!ready_ || placed_) return false;
  const auto fail = [&](int e) {
    why_ = std::strerror(e);
    remove();
    return false;
  };
  const bool folder = kind_ == StagedKind::folder;
  mode_t mode = static_cast<mode_t>((folder ? 0777 : 0666) & ~creation_mask());
  struct stat there {};
  const bool replacing = folder && over_empty_folder && ::lstat(target_.c_str(), &there) == 0 && S_ISDIR(there.st_mode);
  if (replacing) mode = there.st_mode & 07777;
  // The marker goes first: what is put in place is the output alone.
  if (folder && ::unlink((stage_ / kMarker).c_str()) != 0) return fail(errno);
  if (folder ? !sync_tree(stage_) : !sync_path(stage_, false)) return fail(errno);
  if (::chmod(stage_.c_str(), mode) != 0) return fail(errno);
  int moved = 0;
  if (replacing) {
    // An empty folder is replaced in one step; one that is no longer empty
    // (or no longer a folder) is not.
    moved = ::rename(stage_.c_str(), target_.c_str());
  } else {
    moved = ::renameat2(AT_FDCWD, stage_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
      // A file system that cannot refuse to replace in the rename itself.
      if (folder) {
        struct stat st {};
        moved = ::lstat(target_.c_str(), &st) == 0 ? (errno = EEXIST, -1) : ::rename(stage_.c_str(), target_.c_str());
      } else {
        moved = ::link(stage_.c_str(), target_.c_str());
        if (moved == 0) ::unlink(stage_.c_str());
      }
    }
  }
  if (moved != 0) return fail(errno);
  placed_ = true;
  alias_.reset();
  sync_directory(target_.parent_path());
  at_exit_.reset();
  signals_.reset();
  return true;
}

void clear_killed_stages(const fs::path& target, StagedKind kind, std::string_view tag) {
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = stage_prefix(target, tag);
  const Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return;
  std::vector<std::string> names;
  {
    const int fd = ::dup(dir.fd);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
      if (fd >= 0) ::close(fd);
      return;
    }
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      const long pid = stage_pid(n, prefix);
      if (pid > 0 && pid != static_cast<long>(::getpid())) names.push_back(n);
    }
    ::closedir(d);
  }
  for (const std::string& n : names) {
    const long pid = stage_pid(n, prefix);
    struct stat st {};
    if (::fstatat(dir.fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool own = st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0 &&
                     (kind == StagedKind::file ? S_ISREG(st.st_mode) && st.st_nlink == 1 : S_ISDIR(st.st_mode));
    if (!own) {
      MESCHR((parent / n).string());
      WARN("%1% is left alone: it is not certainly a stage of this user's own.");
      continue;
    }
    if (kind == StagedKind::folder) {
      // The run's marker says whether it still runs; a stage without one
      // was killed before it was written.
      const batch::MarkerState marker = batch::marker_state(parent / n / kMarker);
      if (marker == batch::MarkerState::live) continue;
      if (marker == batch::MarkerState::none && batch::process_running(pid)) continue;
    } else if (batch::process_running(pid)) {
      continue;
    }
    remove_below(dir.fd, n.c_str());
  }
}

}  // namespace vm::base
