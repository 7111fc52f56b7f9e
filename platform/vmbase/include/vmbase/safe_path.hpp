// Paths in folders that others may write.
//
// A folder that other users may write into (the system's temporary folder,
// a 1777 database or workspace, any group- or world-writable folder above
// one) is hostile ground: another user may put a symbolic link there under
// a name a run is about to create, open, copy onto or remove, and the run
// would act on the link's target instead. These calls reach paths so that
// it cannot happen:
//  - below a folder held open (a descriptor), each component is opened with
//    O_NOFOLLOW: a link is never followed, and a call on it fails (ELOOP)
//    or acts on the link itself (removal, rename);
//  - a path given by a user is walked component by component from "/" (or
//    the working directory) and a link on the way is followed only as the
//    kernel's protected_symlinks would allow in a sticky world-writable
//    folder: when the folder is not one that others may write, or the link
//    belongs to the follower or to the folder's owner. Any other link is
//    refused (EACCES, and the link named).
// And for records a run leaves to find again after a crash (own_private),
// and for locks another run may hold (lock_bounded).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm::base::safe {

// An open file descriptor, closed with the object.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Whether users other than the folder's owner may write into `folder`
// (group or world write permission).
bool others_may_write(const struct stat& folder);
// The protected_symlinks rule, for every folder that others may write: the
// link `link`, found in `folder`, may be followed by `follower` when the
// folder is not one that others may write, or the link belongs to the
// follower or to the folder's owner.
bool link_may_be_followed(const struct stat& link, const struct stat& folder, uid_t follower);
// The same for the effective user of this process.
bool link_may_be_followed(const struct stat& link, const struct stat& folder);

// Whether `name` is one plain path component: not empty, not "." or "..",
// no '/' and no NUL.
bool plain_name(std::string_view name);

// What a walk of a user's path reached.
struct Walk {
  Fd fd;             // the file or folder opened; empty on failure
  int error = 0;     // errno on failure; EACCES for a link refused
  std::string link;  // the link refused, as the path walked names it
  explicit operator bool() const { return static_cast<bool>(fd); }
  // Why the walk failed, for a report: "<link> is a link of another user
  // in a folder that others may write" or the system's text for `error`.
  std::string reason() const;
};

// Opens `path` (absolute, or relative to the working directory) with
// `flags` (O_NOFOLLOW and O_CLOEXEC are added; `mode` for O_CREAT), every
// link on the way (the last component's too) followed only as
// link_may_be_followed allows, at most 40 links. The last component is
// opened, or created, at the folder the walk reached without following a
// link put there meanwhile.
Walk open_path(std::string_view path, int flags, mode_t mode = 0666);
// open_path of a folder (O_RDONLY | O_DIRECTORY).
Walk open_dir(std::string_view path);
// The first link on the way to `path`, the last component included, that
// open_path would refuse; nothing when there is none. The components
// that do not exist (yet) are not looked at: for code that goes on by
// path and creates what is missing exclusively (O_EXCL, mkdir).
std::optional<std::string> refused_link(std::string_view path);

// Below a folder held open. `name` must be a plain_name (EINVAL otherwise);
// `rel` a relative path of plain names separated by '/'. No link is ever
// followed; errno tells why a call failed.

// Opens `name` in `dir` (O_NOFOLLOW and O_CLOEXEC added).
Fd open_at(int dir, std::string_view name, int flags, mode_t mode = 0600);
// Opens the folder `name` in `dir`, or the folder `rel` below it.
Fd open_dir_at(int dir, std::string_view name);
Fd open_dir_below(int dir, std::string_view rel);
// Opens `rel` below `dir`: its folders, then its last component with
// `flags` (as open_at).
Fd open_below(int dir, std::string_view rel, int flags, mode_t mode = 0600);
// Makes the folder `name` in `dir` with `mode` and opens it. A folder that
// is already there is opened when `exist_ok` (never a link: ELOOP/ENOTDIR),
// else it fails with EEXIST.
Fd make_dir_at(int dir, std::string_view name, mode_t mode, bool exist_ok = false);
// Makes a new folder in `dir` named `prefix` and six characters of its
// own, mode 0700, as mkdtemp does; its name in `name`.
Fd make_temp_dir_at(int dir, std::string_view prefix, std::string& name);
// lstat of `name` in `dir`.
bool stat_at(int dir, std::string_view name, struct stat& st);
// The names in the folder `dir` ("." and ".." left out), unsorted.
bool list_at(int dir, std::vector<std::string>& names);
// Removes `name` from `dir`: a file, a link (not its target) or an empty
// folder. True when it is gone (also when it was not there).
bool remove_at(int dir, std::string_view name);
// Removes `name` and, when it is a folder, everything below it; a link is
// removed, never followed. True when it is gone (also when it was not
// there).
bool remove_tree_at(int dir, std::string_view name);
// renameat2: `flags` as it takes them (RENAME_NOREPLACE, RENAME_EXCHANGE).
bool rename_at(int from_dir, std::string_view from, int to_dir, std::string_view to, unsigned flags = 0);
// Copies the regular file `from` of `from_dir` onto `to` in `to_dir`, with
// its permissions: written to a new name of its own in `to_dir`, then
// renamed onto `to`, so that whatever `to` is (another user's link
// included) is replaced, never followed or written through. `from` must be
// a regular file, not a link (ELOOP/EINVAL). `flush`: the copy is on disk
// before the rename. On a disk without room for the copy (ENOSPC, EDQUOT)
// it fails, and `to` stays as it was: there is no moment in which `to` is
// gone and its copy not whole.
bool copy_file_at(int from_dir, std::string_view from, int to_dir, std::string_view to, bool flush = false);
// Reads the regular file `name` in `dir`, at most `max` bytes (EFBIG when
// it holds more).
bool read_at(int dir, std::string_view name, std::string& text, std::size_t max);
// Writes `text` to a new file `name` in `dir` (O_EXCL: EEXIST when the name
// is taken), mode `mode`, flushed.
bool write_new_at(int dir, std::string_view name, std::string_view text, mode_t mode = 0600);
// Writes all `size` bytes of `data` to `fd`, again after an interrupted
// or short write; false (errno set) when a write fails.
bool write_all(int fd, const char* data, std::size_t size);

// Whether `name` in `dir` is certainly this user's own record: not a link,
// owned by the effective user, and a folder of mode 0700 (`folder`) or a
// regular file with one name and no rights for group or others. `why`,
// when given, says what it is instead.
bool own_private(int dir, std::string_view name, bool folder, std::string* why = nullptr);
// own_private for what `fd` holds open.
bool own_private(int fd, bool folder, std::string* why = nullptr);

// Locks that another run may hold.

// The environment entry that sets how long a run waits for a lock held by
// another (seconds, fractions allowed; default 30).
inline constexpr const char* kLockWaitVariable = "VOK_LOCK_WAIT";
double lock_wait_seconds();
enum class LockResult { locked, timed_out, failed };
// Takes flock(`how`: LOCK_SH or LOCK_EX) on `fd`, waiting at most
// lock_wait_seconds(). When it must wait, it first says so once (INFORM
// " Waiting up to %1% s for <%2%>: another run holds its lock.", `what`
// naming the folder or file). `failed`: errno tells why. After
// `timed_out` the caller reports, naming `what` (see lock_timed_out).
LockResult lock_bounded(int fd, int how, const std::string& what);
// The report for a lock not had in time: ERROR " Gave up waiting for the
// lock on <%1%>: another run still holds it."
[[noreturn]] void lock_timed_out(const std::string& what);

}  // namespace vm::base::safe
