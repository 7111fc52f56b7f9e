// The one way a file is put in place whole: it is made under a private name
// beside its target, written, optionally flushed, and renamed onto the
// target. A crash before the rename leaves the target as it was; a full
// disk fails the write and leaves the target as it was.
//
// The private name is "NAME.tmp.PID.XXXXXXXX": NAME the target's, PID the
// process's (so that leftovers of a killed run can be told from those of a
// run still going, see remove_stale_temporaries), and eight characters no
// one can know beforehand. It is made with O_EXCL and O_NOFOLLOW, so that
// nothing another user put in the way is written through, with the
// permissions every new file gets under the umask (0666 less the mask):
// every file a run puts in place has the same mode.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vm::base {

class PrivateFile {
 public:
  // Makes the private file beside `target`. ok() false when it cannot be
  // made (error() says why).
  explicit PrivateFile(std::filesystem::path target);
  // Not put in place: the private file goes.
  ~PrivateFile();
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  bool ok() const { return fd_ >= 0 && error_ == 0; }
  // The system's reason of the first step that failed; 0 while none has.
  int error() const { return error_; }
  // The open private file (-1 once closed or when it could not be made).
  int fd() const { return fd_; }
  // The private name, for a writer that opens the file by its name.
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& target() const { return target_; }

  // Appends `bytes`, again after a short or interrupted write. False (and
  // the file no longer ok) when a write fails: ENOSPC on a full disk.
  bool write(std::string_view bytes);
  // Flushes the file when `flush` and closes it. False when a step fails
  // (error() why).
  bool close(bool flush);
  // Renames the closed file onto the target (closing it first, not
  // flushed, when still open). False when it fails: the private file is
  // then gone and the target as it was.
  bool place();
  // close(flush), then place(): false (errno set) when either fails.
  bool place(bool flush) {
    close(flush);
    return place();
  }
  // Leaves the private file where it is, as a killed run would: it is
  // neither renamed nor removed (closed when still open).
  void abandon();

 private:
  void fail(int err);

  std::filesystem::path target_;
  std::filesystem::path path_;
  int fd_ = -1;
  int error_ = 0;
  bool made_ = false;  // the private file exists and is this object's
};

// The process id that a private name of PrivateFile (or an older
// "NAME.tmp.PID") holds; 0 for any other name.
long private_name_owner(std::string_view name);

namespace testing {
// The next private names end in these (eight characters each) instead of
// drawn ones, one a file made, for tests that put something at the name.
void draw_private_names(std::vector<std::string> endings);
}  // namespace testing

}  // namespace vm::base
