// Whole-file writes that never leave a half-written file under the real name:
// the data goes to a private file beside it (vmbase/private_file.hpp), which
// is flushed and renamed onto the name, and the directory is flushed after
// the rename.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>
#include <string_view>

#include "vmbase/private_file.hpp"

namespace vm::base {

// When the directory entry of a committed file is flushed: at once, or by
// the caller, who commits or syncs the same directory later (one flush then
// covers every rename before it; until then a crash may leave the old file
// under the name, never a half-written one).
enum class EntrySync { now, later };

// How a writer treats a target that an open import batch made (see
// vmbase/import_batch.hpp, batch::write_in_place). `in_place`: the target
// itself is written (truncated, or made new), no temporary file and no
// rename; a crash leaves it unnamed, as everything else the batch made.
// Only for data that does not come from the target itself: a rewrite that
// reads the old file while it writes the new one needs `temporary`.
// Whatever the batch did not make (and everything outside a batch) takes
// the temporary file either way; `in_place_only` then opens nothing (ok()
// false), for a caller that writes the other files its own way.
enum class BatchWrite { temporary, in_place, in_place_only };

// Replaces `path` with `data`. False on failure, and `path` untouched, but
// for a file written in place (`data` is in memory: an open import batch's
// file is written in place), which is then removed: a half-written file
// stays under no name.
bool commit_file(const std::filesystem::path& path, std::string_view data, EntrySync entry = EntrySync::now);

// The same for a file too big to build in memory: write() appends, commit()
// renames onto the target. A writer destroyed without commit() removes its
// temporary file (or, written in place, the target).
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target, BatchWrite batch = BatchWrite::temporary);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return fd_ >= 0 && !failed_; }
  bool write(std::string_view bytes);
  bool write(const void* p, std::size_t n) { return write(std::string_view(static_cast<const char*>(p), n)); }
  bool commit(EntrySync entry = EntrySync::now);
  // The file written: the temporary file, or the target when in place.
  const std::filesystem::path& temp_path() const { return in_place_ || !temp_ ? target_ : temp_->path(); }
  bool in_place() const { return in_place_; }

 private:
  bool open_in_place();
  // A failed write in place: the target goes (nothing half-written stays).
  void drop_in_place();

  std::filesystem::path target_;
  std::unique_ptr<PrivateFile> temp_;
  int fd_ = -1;
  bool failed_ = false;
  bool empty_ = true;  // nothing written yet: no data to flush
  bool in_place_ = false;
  off_t old_size_ = 0;  // in place: the size the file had, cut back at the commit
  std::string buf_;
};

// Flushes a directory's entries to disk (after a rename or an unlink).
void sync_directory(const std::filesystem::path& dir);
// Flushes one file or folder (not through a link): false when it cannot be
// opened or flushed (errno says why).
bool sync_path(const std::filesystem::path& p, bool directory);
// Flushes a tree made to be put in place whole: every folder of it and
// every file that is its own (a file with other names as well, a link to a
// file outside it, is not the tree's). The writing of all is started
// first, so that the flush of each then finds its data on its way. False
// when something could not be flushed (errno says why).
bool sync_tree(const std::filesystem::path& root);
// The file mode creation mask of the process, read where the kernel shows
// it (never changed for a moment under other threads).
mode_t creation_mask();
// Gives the file `fd` the permissions a file made with `mode` gets under the
// process's mask: for a file made private by mkstemp (0600) that then takes
// the place of a table, so that it follows the umask as the others do.
// False (errno set) when fchmod fails.
bool give_made_mode(int fd, mode_t mode = 0666);
// Removes the directory `dir` with everything in it, the entries whose
// names start with a point last (markers of unfinished work stay until the
// rest has gone). False, `ec` set, when something could not be removed.
bool remove_tree_markers_last(const std::filesystem::path& dir, std::error_code& ec);
// Removes the private files of whole-file rewrites in `dir`
// ("NAME.tmp.PID.XXXXXXXX", see private_name_owner) that processes of this
// user no longer running left behind.
void remove_stale_temporaries(const std::filesystem::path& dir);

namespace testing {

// Stands in for a process killed part way through a commit: while set,
// every commit stops after the given phase and fails, leaving what a crash
// would leave. 0 none, 1 after the temporary file is written, 2 after it is
// flushed, 3 after the rename (the new content is in place, the caller's
// further steps are not done). A file written in place: 1 and 2 after its
// data is written (the import batch flushes it), 3 after it is closed. The count says how many commits pass before
// the fault strikes.
void set_commit_fault(int phase, int commits_before = 0);
// Whether the fault struck since the last set_commit_fault.
bool commit_fault_struck();

}  // namespace testing
}  // namespace vm::base
