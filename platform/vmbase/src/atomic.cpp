#include "vmbase/atomic.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vmbase/import_batch.hpp"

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

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

std::filesystem::path temp_name(const std::filesystem::path& target) {
  std::filesystem::path t = target;
  t += ".tmp." + std::to_string(::getpid());
  return t;
}

}  // namespace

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

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)), temp_(temp_name(target_)) {
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  buf_.reserve(1 << 16);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    if (!(g_fault_struck)) ::unlink(temp_.c_str());
  }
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
  if (!ok()) return false;
  if (fault_at(1, counted)) return false;
  // A file an import batch makes is flushed at the batch's end, before any
  // registry names it.
  const bool in_batch = batch::adopt_if_new(target_);
  // An empty file has no data that could reach the disk after its name.
  if (!empty_ && !in_batch && ::fsync(fd_) != 0) {
    failed_ = true;
    return false;
  }
  if (fault_at(2, counted)) return false;
  ::close(fd_);
  fd_ = -1;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    ::unlink(temp_.c_str());
    failed_ = true;
    return false;
  }
  if (entry == EntrySync::now && !in_batch) sync_directory(target_.parent_path());
  if (fault_at(3, counted)) return false;
  return true;
}

bool commit_file(const std::filesystem::path& path, std::string_view data, EntrySync entry) {
  AtomicFile f(path);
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
