// Whole-file writes that never leave a half-written file under the real name:
// the data goes to a temporary file beside it, which is flushed and renamed
// onto the name, and the directory is flushed after the rename.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vm::base {

// When the directory entry of a committed file is flushed: at once, or by
// the caller, who commits or syncs the same directory later (one flush then
// covers every rename before it; until then a crash may leave the old file
// under the name, never a half-written one).
enum class EntrySync { now, later };

// Replaces `path` with `data`. False (and `path` untouched) on failure.
bool commit_file(const std::filesystem::path& path, std::string_view data, EntrySync entry = EntrySync::now);

// The same for a file too big to build in memory: write() appends, commit()
// renames onto the target. A writer destroyed without commit() removes its
// temporary file.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return fd_ >= 0 && !failed_; }
  bool write(std::string_view bytes);
  bool write(const void* p, std::size_t n) { return write(std::string_view(static_cast<const char*>(p), n)); }
  bool commit(EntrySync entry = EntrySync::now);
  const std::filesystem::path& temp_path() const { return temp_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool failed_ = false;
  bool empty_ = true;  // nothing written yet: no data to flush
  std::string buf_;
};

// Flushes a directory's entries to disk (after a rename or an unlink).
void sync_directory(const std::filesystem::path& dir);

namespace testing {

// Stands in for a process killed part way through a commit: while set,
// every commit stops after the given phase and fails, leaving what a crash
// would leave. 0 none, 1 after the temporary file is written, 2 after it is
// flushed, 3 after the rename (the new content is in place, the caller's
// further steps are not done). The count says how many commits pass before
// the fault strikes.
void set_commit_fault(int phase, int commits_before = 0);
// Whether the fault struck since the last set_commit_fault.
bool commit_fault_struck();

}  // namespace testing
}  // namespace vm::base
