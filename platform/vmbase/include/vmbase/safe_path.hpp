// Where a run may write, and paths reached without another user's links.
//
// The rule (as OpenSSH's StrictModes, git's owner check and systemd's safe
// path walk have it): before any work, a run checks its place
// (check_run_place). Every folder from "/" down to the run's top entry
// must belong to the running user or to root, and no one else may write
// it, unless it is sticky (no one may rename or remove another user's
// entries there) or group-writable for a group whose only member is the
// folder's owner (a user private group). The top entry and everything
// below it belong to the user or root, and no folder there may be written
// by others, sticky or not; a top entry the run makes in a sticky folder
// it makes exclusively (make_folders). Because no one else can then change
// what was checked, the work that follows may go by path.
//
// Inputs: a link that belongs to another user (not root) is never followed,
// in any folder:
//  - below a folder held open (a descriptor), each component is opened with
//    O_NOFOLLOW: a link is never followed, and a call on it fails (ELOOP)
//    or acts on the link itself (removal, rename);
//  - a path given by a user is walked component by component from "/" (or
//    the working directory) and a link on the way is followed only when it
//    belongs to the follower or to root. Any other link is refused (EACCES,
//    and the link named).
// And for records a run leaves to find again after a crash (own_private),
// and for locks another run may hold (lock_bounded).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <initializer_list>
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
// Whether the link `link` may be followed by `follower`: it belongs to the
// follower or to root. `folder` (where the link is) is not looked at: a
// link of another user is refused in every folder.
bool link_may_be_followed(const struct stat& link, const struct stat& folder, uid_t follower);
// The same for the effective user of this process.
bool link_may_be_followed(const struct stat& link, const struct stat& folder);

// Why a run may not write below a place: the folder (or link) named, and
// the reason.
struct Refusal {
  std::string place;   // the folder or link, as the walk reached it
  std::string why;     // "others may write it and it is not sticky", ...
  bool entry = false;  // `place` is a file the run would write at (not a folder or link)
};
// The one check of where a run may write: every existing folder from "/"
// down to `target` (a relative path is taken from the working directory;
// the target itself too when it is a folder), the links on the way
// followed and the folders of what they name checked as well. Refused:
// a folder of another user than the runner or root ("it belongs to
// another user"), one that others may write and that is not sticky
// ("others may write it and it is not sticky"; a group of which the
// folder's owner is the only member does not count as others), a link of
// another user ("it is a link of another user"). The components that do
// not exist (yet) end the walk well: the run makes them. Nothing when the
// target may be written.
std::optional<Refusal> check_write_place(std::string_view target);
// Where a run writes: its top entry (the database folder of a coverage
// export, the folder holding an exported table, the workspace of an
// import, the file a run writes whole) and the parts below it it works on.
struct RunPlace {
  std::string top;
  // Paths below `top` (relative, plain names) that the run works in: each
  // folder on the way and, when there, the whole tree at each.
  std::vector<std::string> below;
  // The whole tree below `top` is checked (else its entries and `below`).
  bool whole = false;
};
// The one check of a run's place, before any work. Above the top entry,
// as check_write_place. The top entry, when it is there (an own link to
// it followed), and everything below it that the run may meet (its
// entries, `below` or the whole tree): each belongs to the runner or root
// ("it belongs to another user", "it is a link of another user"), and no
// folder among them may be written by others, sticky or not ("others may
// write it" for a sticky one, "others may write it and it is not sticky",
// and alike for "users of its group"). Then no one else can
// change anything there, and the run may go by path. What is not there
// the run makes exclusively (make_folders, O_EXCL, or a private name and
// renameat2(RENAME_NOREPLACE)), which also meets an entry another user
// put at its name since.
std::optional<Refusal> check_run_place(const RunPlace& place);
// Why the entry `st` (at `shown`), the top entry of a run or one below
// it, is not one the run may work on (check_run_place's rule for one
// entry); nothing when it is.
std::optional<Refusal> entry_refused(const struct stat& st, const std::string& shown);
// check_run_place, its refusal reported (report_refusal).
bool run_place_safe(const RunPlace& place);
// Opens the folder `path`, made first when it is not there (and each
// missing one above it), each with new_folder_mode() by mkdirat in the
// folder held open above it, so that no link put at a name meanwhile is
// followed. What is found there is checked as what was opened: as the top
// entry of a run (`top`: the runner's or root's, writable by no one else)
// or as a folder above it (folder_refused). `made` gets the paths made, in
// order. Empty on failure: `refused` set (another user's entry or link at
// a name), or errno.
Fd make_folders(std::string_view path, bool top, std::optional<Refusal>& refused, std::vector<std::string>& made);
// The same as a text: "Refused to write below <FOLDER>: WHY." ("Refused
// to write at <FILE>: WHY." for a file).
std::string refusal_text(const Refusal& refusal);
// Reports `refusal` (NONFTL) in those words; the caller then ends the run
// in error.
void report_refusal(const Refusal& refusal);
// For an entry a run finds where it was about to make it, in a folder it
// checked (another user may make a name first in a sticky folder): its
// refusal when it is another user's (or her link), else nothing (also when
// it is not there).
std::optional<Refusal> own_entry_refused(const std::string& path);

// What a run does with a path it checks with reached_safely.
enum class Use {
  write,  // a target: check_write_place
  read,   // an input: input_refused
};
// The one check a run makes before any work: every path of `paths` for
// `use`. False after one report (NONFTL) naming the first place refused,
// " Refused to write below <%1%>: %2%.", " Refused to follow <%1%>: it
// is a link of another user." or " Refused to read <%1%>: %2%."; the
// caller then ends the run in error.
bool reached_safely(std::initializer_list<std::string_view> paths, Use use);
bool reached_safely(const std::vector<std::string>& paths, Use use);

// The permissions a folder that a run makes gets: the umask's, but never
// writable by other users, nor by its group unless that is a group of
// this user alone (a run under "umask 000" makes no folder that others
// may change, which a later run would then refuse to write below). Files
// follow the umask.
mode_t new_folder_mode();

// `size` characters of [A-Za-z0-9] that no one can know beforehand (the
// kernel's random source), for names made in folders others may write.
std::string random_name(std::size_t size);

// Whether `name` is one plain path component: not empty, not "." or "..",
// no '/' and no NUL.
bool plain_name(std::string_view name);

// What a walk of a user's path reached.
struct Walk {
  Fd fd;             // the file or folder opened; empty on failure
  int error = 0;     // errno on failure; EACCES for a link refused
  std::string link;  // the link refused, as the path walked names it
  // An input not taken (open_input): the entry, as the path walked names
  // it, and why ("it is not a regular file", ...).
  std::string refused;
  std::string why;
  // An input taken (open_input): what was opened, as fstat gives it.
  struct stat st {};
  explicit operator bool() const { return static_cast<bool>(fd); }
  // Why the walk failed, for a report: "<link> is a link of another user",
  // "<entry> WHY", or the system's text for `error`.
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

// Inputs. An input is taken only as what no other user put in the way:
//  - its path is walked as open_path does, so that a link of another user
//    (not root) on the way, the last component's included, is refused;
//  - it must be a regular file (a folder, for a folder a run reads files
//    of), opened without blocking and looked at once opened: a FIFO,
//    device or socket is refused, never read (a path with no link on it
//    is opened in one call of the kernel, the others step by step);
//  - a regular file with more than one link whose owner is not the owner
//    of its folder, in a folder of another user, is not read: that user
//    may have linked there a file she cannot read herself.
// Opens the input `path` for reading (O_RDONLY; a folder with O_DIRECTORY
// when `folder`, else a regular file), blocking reads as usual. A refusal
// sets `link` (EACCES) or `refused` and `why` (EINVAL: not a regular file
// or folder; EACCES: a file of several links).
Walk open_input(std::string_view path, bool folder = false);
// A record file of the run's own opened for reading and writing as it is
// (`update`), or for reading as an input (open_input): the descriptor, -1
// when it cannot be opened, and in `st` what was opened.
int open_own_or_input(const std::string& path, bool update, struct stat& st);
// Reads the input `path` (open_input) into `text`: its first `max` bytes
// at most. False (errno set) when it cannot be opened or read.
bool read_input(std::string_view path, std::string& text, std::size_t max = static_cast<std::size_t>(-1));
// The check of an input before any work: `path`, a regular file or a
// folder; for a folder, also each entry in it (a link of another user, an
// entry that is no regular file or folder, a file of several links, as
// above). Nothing when it may be read, also when it is not there (yet):
// the reading then fails with its own report.
std::optional<Refusal> input_refused(std::string_view path);
// The report of an input refused (NONFTL): " Refused to follow <%1%>: it
// is a link of another user." for a link, else " Refused to read <%1%>:
// %2%."; the caller then ends the run in error.
void report_input_refusal(const Refusal& refusal);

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

// The one rule for "a record of this user's own" (a stage, a marker, a
// copies folder a run left to find again): `name` in `dir` is not a link,
// is owned by the effective user, and is a folder of mode 0700 (`folder`)
// or a regular file with one name and no rights for group or others; and
// it is in a place where no other user may rename or remove it
// (own_place). `why`, when given, says what it is instead.
bool own_private(int dir, std::string_view name, bool folder, std::string* why = nullptr);
// Whether no other user may rename or remove what the folder `dir` holds:
// it belongs to this user, or to root and others may not write it unless
// it is sticky. `why`: "in a folder of another user", "in a folder that
// others may change".
bool own_place(int dir, std::string* why = nullptr);
// own_private for what `fd` holds open (its place not looked at: the
// caller found it with own_private or own_place).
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
