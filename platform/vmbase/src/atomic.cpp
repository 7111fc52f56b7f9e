#include "vmbase/atomic.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "vmbase/import_batch.hpp"
#include "vmbase/private_file.hpp"
#include "vmbase/safe_path.hpp"

namespace vm::base {
namespace {

int g_fault_phase = 0;
int g_fault_skip = 0;
bool g_fault_struck = false;

// True when the simulated crash strikes at this phase of the current commit.
// `state` is per commit: 0 not yet seen, 1 this commit may fault, 2 it passes.
bool fault_at(int phase, int& state) {
  if (g_fault_phase == 0 || g_fault_struck) return false;
  if (state == 0) {
    state = 1;
    if (g_fault_skip > 0) {
      --g_fault_skip;
      state = 2;
    }
  }
  if (state != 1 || phase != g_fault_phase) return false;
  g_fault_struck = true;
  return true;
}

using safe::write_all;

}  // namespace

bool remove_tree_markers_last(const std::filesystem::path& dir, std::error_code& ec) {
  ec.clear();
  // The entries named with a leading point (the markers of unfinished work
  // among them) go last: a removal cut short leaves its marker behind.
  std::vector<std::filesystem::path> first;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind('.', 0) != 0) first.push_back(e.path());
  if (ec) return false;
  for (const auto& p : first) {
    std::filesystem::remove_all(p, ec);
    if (ec) return false;
  }
  std::filesystem::remove_all(dir, ec);
  return !ec;
}

void remove_stale_temporaries(const std::filesystem::path& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const long pid = private_name_owner(e.path().filename().string());
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (batch::process_running(pid)) continue;
    // Only a file of this user's own (a link or another user's file is no
    // rewrite of this user's runs).
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      stale.push_back(e.path());
  }
  for (const auto& p : stale) std::filesystem::remove(p, ec);
}

void sync_directory(const std::filesystem::path& dir) {
  // A directory an import batch made is flushed with everything else at
  // the batch's end.
  if (batch::owns(dir.empty() ? std::filesystem::path(".") : dir)) return;
  const std::string d = dir.empty() ? std::string(".") : dir.string();
  const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

mode_t creation_mask() {
  // Asked by setting it only where the kernel does not show it.
  static const mode_t mask = [] {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

bool give_made_mode(int fd, mode_t mode) { return ::fchmod(fd, mode & ~creation_mask() & 07777) == 0; }

bool sync_path(const std::filesystem::path& p, bool directory) {
  const int fd = ::open(p.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  const int e = errno;
  ::close(fd);
  errno = e;
  return ok;
}

bool sync_tree(const std::filesystem::path& root) {
  // The paths, not open descriptors: a tree may have more folders than a
  // process may hold open.
  std::vector<std::pair<std::filesystem::path, bool>> flushed{{root, true}};  // path, folder
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      flushed.emplace_back(it->path(), true);
    } else if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
      const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) return false;
      ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      ::close(fd);
      flushed.emplace_back(it->path(), false);
    }
  }
  if (ec) {
    errno = ec.value();
    return false;
  }
  for (const auto& [path, folder] : flushed)
    if (!sync_path(path, folder)) return false;
  return true;
}

namespace {

// The permissions a file made new gets.
mode_t made_mode() { return static_cast<mode_t>(0666 & ~creation_mask()); }

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target, BatchWrite batch) : target_(std::move(target)) {
  if (batch != BatchWrite::temporary && batch::open() && open_in_place()) {
    in_place_ = true;
  } else if (batch != BatchWrite::in_place_only) {
    temp_ = std::make_unique<PrivateFile>(target_);
    fd_ = temp_->fd();
  }
  buf_.reserve(1 << 16);
}

// The target itself, when the batch made it: written over from its start
// (and cut to what was written at the commit), or made new. A file cut to
// nothing before it is written again would have its blocks freed and taken
// anew, and the file system writes such a file out at its close. What
// the rename would not give is left to the temporary file: a target that
// is not a plain file of one name with the permissions a new file gets (a
// rename replaces a link, and the file under another name keeps its
// content; the new file has the mode of a file made new).
bool AtomicFile::open_in_place() {
  constexpr int kMake = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  const batch::InPlace how = batch::write_in_place(target_);
  if (how == batch::InPlace::no) return false;
  if (how == batch::InPlace::new_file) {
    fd_ = ::open(target_.c_str(), kMake, 0666);
    return fd_ >= 0;
  }
  // A name the batch made, or one in a directory it made (there, whether
  // the file exists or not, the checks below give what making it would):
  // the file is made again when it is gone since (a table's number used
  // anew). Not blocking on a pipe: one is left to the rename.
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || (st.st_mode & 07777) != made_mode()) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  old_size_ = st.st_size;
  return true;
}

void AtomicFile::drop_in_place() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(target_.c_str());
}

AtomicFile::~AtomicFile() {
  if (in_place_) {
    if (fd_ < 0) return;
    if (g_fault_struck) ::close(fd_);
    else drop_in_place();
    return;
  }
  // The private file goes with its writer, unless a crash is played.
  if (temp_ && g_fault_struck) temp_->abandon();
}

bool AtomicFile::write(std::string_view bytes) {
  if (!ok()) return false;
  if (!bytes.empty()) empty_ = false;
  if (buf_.size() + bytes.size() > (1u << 16)) {
    if (!write_all(fd_, buf_.data(), buf_.size())) failed_ = true;
    buf_.clear();
    if (bytes.size() >= (1u << 16)) {
      if (!write_all(fd_, bytes.data(), bytes.size())) failed_ = true;
      return ok();
    }
  }
  buf_.append(bytes);
  return ok();
}

bool AtomicFile::commit(EntrySync entry) {
  if (!ok()) return false;
  int counted = 0;
  if (!write_all(fd_, buf_.data(), buf_.size())) failed_ = true;
  buf_.clear();
  if (in_place_ && old_size_ > 0 && ok()) {
    // What the file held past the new data goes.
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < 0 || (end < old_size_ && ::ftruncate(fd_, end) != 0)) failed_ = true;
  }
  if (!ok()) return false;
  if (fault_at(1, counted)) return false;
  if (in_place_) {
    // Flushed at the batch's end with everything else it wrote (asked
    // again: after a flush of the batch since, the file is flushed here).
    const bool in_batch = batch::owns_file(target_);
    if (!in_batch && !empty_ && ::fsync(fd_) != 0) {
      failed_ = true;
      return false;
    }
    if (fault_at(2, counted)) return false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      failed_ = true;
      drop_in_place();
      return false;
    }
    if (entry == EntrySync::now && !in_batch) sync_directory(target_.parent_path());
    if (fault_at(3, counted)) return false;
    return true;
  }
  // A file an import batch makes is flushed at the batch's end, before any
  // registry names it. An empty file has no data that could reach the disk
  // after its name.
  const bool in_batch = batch::adopt_if_new(target_);
  fd_ = -1;
  if (!temp_->close(!empty_ && !in_batch)) {
    failed_ = true;
    errno = temp_->error();
    return false;
  }
  if (fault_at(2, counted)) return false;
  if (!temp_->place()) {
    failed_ = true;
    return false;
  }
  if (entry == EntrySync::now && !in_batch) sync_directory(target_.parent_path());
  if (fault_at(3, counted)) return false;
  return true;
}

bool commit_file(const std::filesystem::path& path, std::string_view data, EntrySync entry) {
  AtomicFile f(path, BatchWrite::in_place);
  if (!f.write(data)) return false;
  return f.commit(entry);
}

namespace testing {
void set_commit_fault(int phase, int commits_before) {
  g_fault_phase = phase;
  g_fault_skip = commits_before;
  g_fault_struck = false;
}
bool commit_fault_struck() { return g_fault_struck; }
}  // namespace testing

}  // namespace vm::base
