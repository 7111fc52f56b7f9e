#include "export_guard.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "vmbase/atomic.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/lock_file.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/staged_output.hpp"

namespace plx {

namespace fs = std::filesystem;
namespace safe = vm::base::safe;

namespace {

// Each guard keeps its copies in a directory of its own (".vpfexport-*"
// beside the outermost directory it tracks or creates, mode 0700) with a
// record of what they are: "owner", the process's marker, written first;
// "record", the directory it creates ("created PATH") and each one it
// copied ("dir N PATH", its copies in N/). The directory goes last, when
// the export has committed or rolled back; "ready" says its copies are
// whole. One whose owner no longer runs is a killed export's, undone by the
// next export into the same target. A commit first renames the directory
// to ".vpfdone-*" in one step, so that an export killed while its copies
// are being removed is seen as whole; what such a kill leaves is removed by
// the next export that looks there.
//
// Such folders often lie in folders that others may write (the system's
// temporary folder, a shared database): a record is acted on only when it
// is certainly this user's own (see own_record) and names only the target
// of the run that finds it.
constexpr std::string_view kCopies = ".vpfexport-";
constexpr std::string_view kDone = ".vpfdone-";
// The stage of an export (export_stage) inside its database: not a guard's.
constexpr std::string_view kStage = ".vpfexport-stage-";
// The lock file of exports into a database (export_lock), inside it.
constexpr std::string_view kLockFile = ".vpfexport.lck";
// What a record may hold: a line per directory, a few hundred at most.
constexpr std::size_t kRecordBytes = 1 << 20, kMarkerBytes = 256;

// Whether `name` is `prefix` and the six letters or digits of a folder
// made by make_temp_dir_at (or a stage).
bool temp_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// `p` absolute and lexically normal, without a trailing separator.
fs::path normal(const fs::path& p) {
  std::error_code ec;
  fs::path n = fs::absolute(p, ec).lexically_normal();
  if (ec) return {};
  if (n.has_relative_path() && n.filename().empty()) n = n.parent_path();
  return n;
}

// Whether `p` lies strictly below `base` (both normal).
bool below(const fs::path& p, const fs::path& base) {
  auto b = base.begin(), q = p.begin();
  for (; b != base.end(); ++b, ++q)
    if (q == p.end() || *q != *b) return false;
  return q != p.end();
}

bool at_or_below(const fs::path& p, const fs::path& base) { return p == base || below(p, base); }

void say_left_alone(const fs::path& what, const std::string& why) {
  vm::meschrC(what.c_str());
  vm::meschrC(why.c_str());
  vm::warnC(" Left alone: <%1%> (%2%), not a record of this user's export.");
}

// A path the export would reach through another user's link.
void say_refused(const std::string& link) {
  vm::meschrC(link.c_str());
  vm::informC(" Refused to follow <%1%>: it is a link of another user.");
}

// Opens the folder `dir` as a user's path is walked (safe::open_dir); a
// link refused on the way is reported.
safe::Fd open_user_dir(const fs::path& dir) {
  safe::Walk w = safe::open_dir(dir.string());
  if (!w.link.empty()) say_refused(w.link);
  return std::move(w.fd);
}

// Whether the regular files `a` of `a_dir` and `b` of `b_dir` hold the
// same bytes (a link is no file of either).
bool same_bytes(int a_dir, const std::string& a, int b_dir, const std::string& b) {
  const safe::Fd x = safe::open_at(a_dir, a, O_RDONLY | O_NONBLOCK), y = safe::open_at(b_dir, b, O_RDONLY | O_NONBLOCK);
  struct stat sx {
  }, sy{};
  if (!x || !y || ::fstat(x.get(), &sx) != 0 || ::fstat(y.get(), &sy) != 0 || !S_ISREG(sx.st_mode) ||
      !S_ISREG(sy.st_mode) || sx.st_size != sy.st_size)
    return false;
  std::vector<char> bx(1 << 16), by(1 << 16);
  for (;;) {
    const ssize_t nx = ::read(x.get(), bx.data(), bx.size());
    if (nx < 0) return false;
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(nx)) {
      const ssize_t ny = ::read(y.get(), by.data() + got, static_cast<std::size_t>(nx) - got);
      if (ny <= 0) return false;
      got += static_cast<std::size_t>(ny);
    }
    if (!std::equal(bx.begin(), bx.begin() + nx, by.begin())) return false;
    if (nx == 0) return true;
  }
}

// A name of its own for a file about to be put in place by a rename.
std::string back_name() { return ".vokback-" + safe::random_name(8); }

// Puts the file `name` of `dir` back as its copy `name` in `copies` holds
// it. The copy itself takes the name: a second name of the copy is made in
// `dir`, then renamed over what is there (a link put there included, never
// followed). That takes no room on the disk, so a full disk cannot stop it
// half way, and at no moment is the file gone or its copy not whole. A
// copy on another file system is copied to a new file renamed over the
// old. False, with errno, when the file stays as the export left it.
bool put_file_back(int copies, int dir, const std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tmp = back_name();
    if (::linkat(copies, name.c_str(), dir, tmp.c_str(), 0) != 0) {
      if (errno == EEXIST) continue;
      if (errno == EXDEV) return safe::copy_file_at(copies, name, dir, name);
      return false;
    }
    if (::renameat(dir, tmp.c_str(), dir, name.c_str()) == 0) return true;
    const int err = errno;
    ::unlinkat(dir, tmp.c_str(), 0);
    errno = err;
    return false;
  }
  errno = EEXIST;
  return false;
}

// A file that could not be put back, and why.
struct not_put_back {
  std::string name, why;
};

// Puts the files of the folder `dir` back as its copies in `copies` hold
// them (`kept`: their names): a file that is no longer as its copy is is
// replaced by the copy (put_file_back); a file of this user's that has no
// copy was added, and goes. Another user's file is not the export's. What
// could not be put back is returned, its copy left where it is.
std::vector<not_put_back> put_back(int dir, int copies, const std::vector<std::string>& kept) {
  const std::unordered_set<std::string> known(kept.begin(), kept.end());
  std::vector<std::string> names;
  safe::list_at(dir, names);
  for (const std::string& n : names) {
    struct stat st {};
    if (known.count(n) == 0 && n != kLockFile && safe::stat_at(dir, n, st) && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      safe::remove_at(dir, n);
  }
  std::vector<not_put_back> failed;
  for (const std::string& f : kept)
    if (!same_bytes(copies, f, dir, f) && !put_file_back(copies, dir, f)) failed.push_back({f, std::strerror(errno)});
  return failed;
}

// Names each file of `dir` that could not be put back, with the place of
// its copy (in `copies`), which is kept. The run has failed already.
void say_not_put_back(const fs::path& dir, const fs::path& copies, const std::vector<not_put_back>& failed) {
  for (const not_put_back& f : failed) {
    vm::meschrC((dir / f.name).c_str());
    vm::meschrC(f.why.c_str());
    vm::meschrC((copies / f.name).c_str());
    vm::nonftlC(" <%1%> could not be put back: %2%; its copy is kept in <%3%>.");
  }
}

// Removes the folder `name` of `parent` with all it holds when it is this
// user's own (a folder an export made), never through a link.
void remove_own_folder(int parent, const std::string& name) {
  struct stat st {};
  if (safe::stat_at(parent, name, st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
    safe::remove_tree_at(parent, name);
}

// Whether the folder `name` of `place` is certainly a record of this
// user's: the user's own folder, mode 0700, not a link, in a folder where
// no other user may rename or remove it (this user's, one others may not
// write, or a sticky one); said otherwise.
bool own_record(int place, const fs::path& where, const std::string& name) {
  std::string why;
  if (safe::own_private(place, name, true, &why)) return true;
  say_left_alone(where / name, why);
  return false;
}

struct record_line {
  bool created = false;
  unsigned n = 0;
  fs::path path;
};

// The lines of a record; false when one is not a record's line.
bool parse_record(const std::string& text, std::vector<record_line>& lines) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    record_line r;
    if (line.rfind("created ", 0) == 0) {
      r.created = true;
      r.path = line.substr(8);
    } else {
      std::istringstream words(line);
      std::string tag, rest;
      if (!(words >> tag >> r.n) || tag != "dir" || r.n > 1000 || !std::getline(words, rest) || rest.size() < 2 ||
          rest[0] != ' ')
        return false;
      r.path = rest.substr(1);
    }
    if (!r.path.is_absolute() || normal(r.path) != r.path) return false;
    lines.push_back(std::move(r));
  }
  return true;
}

// Puts back what a killed export changed, as its rollback would have, when
// its record `name` in `place` (the folder `where`) speaks of `target`:
// the folders it made are on the way to the target or below it, the ones
// it copied are the target or below it. Its copies are whole once "ready"
// is there; a kill before that came before the export wrote anything, and
// only the copies go.
void undo_killed_export(int place, const fs::path& where, const std::string& name, const fs::path& target) {
  const safe::Fd rec = safe::open_dir_at(place, name);
  if (!rec || !safe::own_private(rec.get(), true)) return;
  struct stat st {};
  if (!safe::stat_at(rec.get(), "ready", st)) {
    safe::remove_tree_at(place, name);
    return;
  }
  std::string text;
  std::vector<record_line> lines;
  if (!safe::read_at(rec.get(), "record", text, kRecordBytes) || !parse_record(text, lines)) {
    say_left_alone(where / name, "its record cannot be read");
    return;
  }
  bool beside = true, ours = true;
  for (const record_line& r : lines) {
    beside = beside && below(r.path, where);
    ours = ours && (r.created ? at_or_below(target, r.path) || below(r.path, target) : at_or_below(r.path, target));
  }
  // The copies of an export into another target beside this one are that
  // export's to undo.
  if (!beside) say_left_alone(where / name, "it names folders elsewhere");
  if (!beside || !ours) return;
  bool kept_copies = false;
  for (const record_line& r : lines) {
    if (r.created) {
      if (const safe::Fd parent = open_user_dir(r.path.parent_path()))
        remove_own_folder(parent.get(), r.path.filename().string());
      continue;
    }
    const safe::Fd copies = safe::open_dir_at(rec.get(), std::to_string(r.n));
    const safe::Fd dir = copies ? open_user_dir(r.path) : safe::Fd();
    std::vector<std::string> kept;
    if (!dir || !safe::list_at(copies.get(), kept)) {
      kept_copies = true;
      continue;
    }
    const std::vector<not_put_back> failed = put_back(dir.get(), copies.get(), kept);
    say_not_put_back(r.path, where / name / std::to_string(r.n), failed);
    kept_copies = kept_copies || !failed.empty();
  }
  // Copies that could not all be put back stay, for the next export.
  if (!kept_copies) safe::remove_tree_at(place, name);
}

// The folders where a guard over `target` may have put its copies: beside
// the target, and beside each folder above it that an export may have made
// on its way there (one that is missing, or this user's and not a sticky
// folder such as the system's temporary folder, which no export makes).
std::vector<fs::path> record_places(const fs::path& target) {
  std::vector<fs::path> places;
  fs::path dir = target;
  for (int up = 0; up < 16 && dir.has_parent_path() && dir.parent_path() != dir; ++up) {
    places.push_back(dir.parent_path());
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0 &&
        (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & S_ISVTX) != 0))
      break;
    dir = dir.parent_path();
  }
  return places;
}

// Undoes the killed exports into `target` (normal) whose copies lie where
// a guard over it puts them, and takes away what committed ones left.
void undo_killed_exports(const fs::path& target) {
  using vm::base::batch::MarkerState;
  for (const fs::path& where : record_places(target)) {
    const safe::Fd place(safe::open_dir(where.string()).fd.release());
    std::vector<std::string> names;
    if (!place || !safe::list_at(place.get(), names)) continue;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const bool stage = name.rfind(kStage, 0) == 0;
      if (stage || (name.rfind(kCopies, 0) != 0 && name.rfind(kDone, 0) != 0)) continue;
      const bool copies = temp_name(name, kCopies), done = temp_name(name, kDone);
      if (!copies && !done) {
        say_left_alone(where / name, "not a name the export gives");
        continue;
      }
      if (!own_record(place.get(), where, name)) continue;
      const safe::Fd rec = safe::open_dir_at(place.get(), name);
      std::string owner;
      struct stat st {};
      const MarkerState state = !rec ? MarkerState::live
                                : safe::read_at(rec.get(), "owner", owner, kMarkerBytes)
                                    ? vm::base::batch::marker_state_of(owner)
                                : !safe::stat_at(rec.get(), "owner", st) ? MarkerState::none
                                                                         : MarkerState::stale;
      if (state == MarkerState::live) continue;
      if (copies && state == MarkerState::stale) undo_killed_export(place.get(), where, name, target);
      else if (done) safe::remove_tree_at(place.get(), name);
    }
  }
}

}  // namespace

std::string killed_export_record(const std::string& library) {
  using vm::base::batch::MarkerState;
  const fs::path target = normal(library);
  if (target.empty()) return {};
  for (const fs::path& where : record_places(target)) {
    const safe::Fd place(safe::open_dir(where.string()).fd.release());
    std::vector<std::string> names;
    if (!place || !safe::list_at(place.get(), names)) continue;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      // Only this user's own records are read; another user's export into
      // the library is that user's to finish.
      if (!temp_name(name, kCopies) || !safe::own_private(place.get(), name, true)) continue;
      const safe::Fd rec = safe::open_dir_at(place.get(), name);
      std::string owner, text;
      struct stat st {};
      // A guard killed before its copies were whole had written nothing.
      if (!rec || !safe::read_at(rec.get(), "owner", owner, kMarkerBytes) ||
          vm::base::batch::marker_state_of(owner) != MarkerState::stale || !safe::stat_at(rec.get(), "ready", st))
        continue;
      std::vector<record_line> lines;
      if (!safe::read_at(rec.get(), "record", text, kRecordBytes) || !parse_record(text, lines)) continue;
      for (const record_line& r : lines)
        if (at_or_below(target, r.path) || below(r.path, target)) return (where / name).string();
    }
  }
  return {};
}

void undo_killed_exports_near(const std::string& dir) {
  const fs::path p = normal(dir);
  if (!p.empty()) undo_killed_exports(p);
}

bool export_guard::interrupted() { return vm::base::end_requested(); }

namespace {

// The name of the lock file in the user's run folder for the database at
// `db` (normal): its path's FNV-1a hash, alike in every run.
std::string private_lock_name(const fs::path& db) {
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : db.string()) h = (h ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string("vpfexport-") + hex + ".lck";
}

enum class lock_taken { locked, passed, failed };

// Takes an exclusive lock on the lock file `name` of the folder `dir`
// (`what`: the folder that reports name), made 0600 when missing. The lock
// file must be a regular file of this user's own with one link, else the
// run ends in error naming it (open_lock_file_at); a folder the user may
// not write into is passed. A lock
// had on a file that is no longer at its name (the run that held it removed
// it as it ended) is taken again on the new one.
lock_taken take_lock_file(safe::Fd dir, const std::string& name, const fs::path& what, std::vector<safe::Fd>& dirs,
                          std::vector<safe::Fd>& fds, std::vector<std::string>& names) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    if (!safe::plain_name(name)) return lock_taken::failed;
    safe::Fd fd(vm::base::open_lock_file_at(dir.get(), name, (what / name).string()));
    if (!fd) {
      if (errno == EACCES || errno == EROFS || errno == EPERM) return lock_taken::passed;
      return lock_taken::failed;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return lock_taken::failed;
    if (!vm::base::take_folder_lock(fd.get(), LOCK_EX, what.string())) return lock_taken::failed;
    struct stat now {};
    if (safe::stat_at(dir.get(), name, now) && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      dirs.push_back(std::move(dir));
      fds.push_back(std::move(fd));
      names.push_back(name);
      return lock_taken::locked;
    }
  }
  errno = EAGAIN;
  return lock_taken::failed;
}

}  // namespace

export_lock::export_lock(const std::string& database) : db_(normal(database)) {
  if (db_.empty()) return;
  std::vector<safe::Fd> dirs, fds;
  std::vector<std::string> names;
  auto keep = [&] {
    for (std::size_t i = 0; i < fds.size(); ++i) locks_.push_back({std::move(dirs[i]), std::move(fds[i]), names[i]});
    dirs.clear();
    fds.clear();
    names.clear();
  };
  // The user's own lock for the database's path first, then the
  // database's: always in this order, so that two exports never wait on
  // each other.
  std::string reason;
  const std::string run = vm::base::run_dir(reason);
  if (run.empty()) {
    vm::meschrC(reason.c_str());
    vm::informC(" No private run folder for the export's lock: %1%");
    return;
  }
  safe::Fd run_fd = open_user_dir(run);
  if (!run_fd || take_lock_file(std::move(run_fd), private_lock_name(db_), db_, dirs, fds, names) != lock_taken::locked)
    return;
  keep();
  safe::Walk w = safe::open_dir(db_.string());
  struct stat st {};
  if (!w || ::fstat(w.fd.get(), &st) != 0) {
    if (!w.link.empty()) {
      say_refused(w.link);
      release();
      return;
    }
    // The database is still to be made: the user's own lock orders the
    // exports that make it.
    held_ = true;
    at_exit_.emplace([this] { release(); });
    return;
  }
  // A database that is not the user's own to write (another user's folder
  // put at its name since it was checked) gets no lock file of the run.
  if (const std::optional<safe::Refusal> no = safe::entry_refused(st, db_.string())) {
    safe::report_refusal(*no);
    release();
    return;
  }
  exists_ = true;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  if (take_lock_file(std::move(w.fd), std::string(kLockFile), db_, dirs, fds, names) == lock_taken::failed) {
    release();
    return;
  }
  keep();
  held_ = true;
  at_exit_.emplace([this] { release(); });
}

void export_lock::release() {
  // Each lock file goes while it is still locked: a run waiting for it
  // finds it gone from its name and takes the next one.
  for (auto it = locks_.rbegin(); it != locks_.rend(); ++it) {
    struct stat st {
    }, now{};
    if (::fstat(it->fd.get(), &st) == 0 && safe::stat_at(it->dir.get(), it->name, now) && st.st_dev == now.st_dev &&
        st.st_ino == now.st_ino)
      ::unlinkat(it->dir.get(), it->name.c_str(), 0);
    it->fd = safe::Fd();
  }
  locks_.clear();
  held_ = false;
}

export_lock::~export_lock() { release(); }

bool export_lock::still_at_path() const {
  if (!held_) return false;
  struct stat now {};
  const bool there = ::stat(db_.c_str(), &now) == 0 && S_ISDIR(now.st_mode);
  if (!exists_) return !there;
  return there && now.st_dev == dev_ && now.st_ino == ino_;
}

export_guard::export_guard(const std::vector<std::string>& dirs) {
  if (!dirs.empty()) {
    const fs::path first = normal(dirs.front());
    if (!first.empty()) undo_killed_exports(first);
  }
  for (const std::string& d : dirs) {
    const fs::path p = normal(d);
    if (p.empty()) {
      failed(0);
      return;
    }
    safe::Walk w = safe::open_dir(p.string());
    if (!w.link.empty()) {
      say_refused(w.link);
      return;
    }
    if (!w) {
      // Something that is there but no directory (a user's file) is not the
      // export's to remove: the export fails on it and leaves it alone.
      struct stat st {};
      if (::lstat(p.c_str(), &st) == 0 || errno != ENOENT) continue;
      if (created_.empty()) {
        // The outermost missing directory, which may lie above the database.
        fs::path top = p;
        while (top.has_parent_path() && top.parent_path() != top && ::lstat(top.parent_path().c_str(), &st) != 0 &&
               errno == ENOENT)
          top = top.parent_path();
        created_ = top;
        created_parent_ = open_user_dir(top.parent_path());
        if (!created_parent_) {
          failed(errno);
          return;
        }
      }
      continue;
    }
    existing_.push_back({p, std::move(w.fd), {}, {}});
  }
  const fs::path beside = !existing_.empty()  ? existing_.front().dir.parent_path()
                          : !created_.empty() ? created_.parent_path()
                                              : fs::path();
  if (!beside.empty()) {
    // The copies' directory and its record come first, before anything is
    // copied or written.
    beside_ = open_user_dir(beside);
    if (!beside_) {
      failed(errno);
      return;
    }
    copies_ = safe::make_temp_dir_at(beside_.get(), kCopies, copies_name_);
    if (!copies_) {
      failed(errno);
      return;
    }
    backup_root_ = beside / copies_name_;
    std::string record;
    if (!created_.empty()) record += "created " + created_.string() + '\n';
    for (std::size_t i = 0; i < existing_.size(); ++i)
      record += "dir " + std::to_string(i) + ' ' + existing_[i].dir.string() + '\n';
    if (!safe::write_new_at(copies_.get(), "owner", vm::base::batch::marker_text()) ||
        !safe::write_new_at(copies_.get(), "record", record)) {
      failed(errno);
      return;
    }
    int n = 0;
    for (tracked& t : existing_) {
      t.backup = std::to_string(n++);
      const safe::Fd to = safe::make_dir_at(copies_.get(), t.backup, 0700);
      std::vector<std::string> names;
      if (!to || !safe::list_at(t.fd.get(), names)) {
        failed(errno);
        return;
      }
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        // Files only: a link is not followed (nor put back); the export's
        // lock file is the lock's.
        struct stat st {};
        if (name == kLockFile || !safe::stat_at(t.fd.get(), name, st) || !S_ISREG(st.st_mode)) continue;
        if (!safe::copy_file_at(t.fd.get(), name, to.get(), name)) {
          failed(errno);
          return;
        }
        t.files.push_back(name);
      }
    }
    if (!safe::write_new_at(copies_.get(), "ready", "")) {
      failed(errno);
      return;
    }
  }
  ready_ = true;
  at_exit_.emplace([this] { restore(); });
  signals_.emplace();
}

export_guard::~export_guard() { rollback(); }

void export_guard::commit() {
  if (done_) return;
  done_ = true;
  if (copies_) {
    std::string gone = std::string(kDone) + copies_name_.substr(kCopies.size());
    if (!safe::rename_at(beside_.get(), copies_name_, beside_.get(), gone, RENAME_NOREPLACE)) gone = copies_name_;
    safe::remove_tree_at(beside_.get(), gone);
  }
  // The signals stay noted while the guard lives: a run that has committed
  // ends as the whole export it is.
  at_exit_.reset();
}

void export_guard::rollback() {
  restore();
  at_exit_.reset();
  signals_.reset();
}

void export_guard::restore() {
  if (done_) return;
  done_ = true;
  if (!created_.empty() && created_parent_) remove_own_folder(created_parent_.get(), created_.filename().string());
  bool kept_copies = false;
  for (const tracked& t : existing_) {
    // Without a complete set of copies nothing has been written yet, and a
    // directory whose copying stopped part way holds files without a copy.
    if (!ready_ || t.backup.empty()) continue;
    const safe::Fd copies = safe::open_dir_at(copies_.get(), t.backup);
    std::vector<not_put_back> failed;
    if (!copies) {
      for (const std::string& f : t.files) failed.push_back({f, std::strerror(errno)});
    } else {
      failed = put_back(t.fd.get(), copies.get(), t.files);
    }
    say_not_put_back(t.dir, backup_root_ / t.backup, failed);
    kept_copies = kept_copies || !failed.empty();
  }
  // Copies that could not all be put back stay where the reports say (the
  // next export into the target tries again).
  if (copies_ && !kept_copies) safe::remove_tree_at(beside_.get(), copies_name_);
}

// ---------------------------------------------------------------- the stage

namespace {

// What a stage holds besides the database's tables: its names start with a
// dot, which no VPF table name does. ".owner" is written first, as in
// every stage (vm::base::Stage): the process's marker. ".publish" is written, flushed, just before the staged
// library is put in place: "library NAME DEV INODE", the staged library
// folder as the file system knows it, then a line "theirs DEV INODE PATH"
// for each folder of another user's in the library (PATH below it) that
// the stage takes in as it is, exchanged with its view in the stage just
// before the library. A stage found with it whose database has that very
// folder at NAME was killed after the exchange: its database tables are
// then renamed into place too. Any other stage found gets the folders it
// took in exchanged back, and is removed, which leaves the tree as it was
// before.
constexpr std::string_view kPublish = ".publish";

// Paths the export builds are limited to this many characters; a stage
// whose deepest folder would pass it with a table name is not made.
constexpr std::size_t kPathWidth = 128, kTableName = 12;

// The stage folder's name: the prefix and the six characters a stage's
// name is drawn with; the process number of earlier releases is still known,
// so that what a killed export of one of them left is cleared too.
bool stage_name(std::string_view name) {
  if (temp_name(name, kStage)) return true;
  if (name.size() <= kStage.size() || name.substr(0, kStage.size()) != kStage) return false;
  const std::string_view pid = name.substr(kStage.size());
  return pid.size() <= 10 && pid.front() != '0' &&
         std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The database tables of the stage (its files whose names start with no
// dot) renamed into the database.
bool move_tables(int stage, int db) {
  std::vector<std::string> names;
  bool ok = safe::list_at(stage, names);
  for (const std::string& name : names) {
    struct stat st {};
    if (name[0] == '.' || !safe::stat_at(stage, name, st) || !S_ISREG(st.st_mode)) continue;
    ok = safe::rename_at(stage, name, db, name) && ok;
  }
  return ok && ::fsync(db) == 0;
}

using file_id = stage_detail::folder_id;
using stage_detail::taken_in;

file_id id_from(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

std::optional<file_id> id_of(int dir, const std::string& name) {
  struct stat st {};
  if (!safe::stat_at(dir, name, st) || !S_ISDIR(st.st_mode)) return std::nullopt;
  return id_from(st);
}

struct publish_record {
  std::string library;
  file_id id;
  std::vector<taken_in> theirs;
};

// Whether `rel` is a relative path of plain names.
bool plain_path(const fs::path& rel) {
  if (rel.empty() || rel.is_absolute()) return false;
  for (const fs::path& part : rel)
    if (!safe::plain_name(part.string())) return false;
  return true;
}

// What a stage's record says; nothing when the record is not whole.
std::optional<publish_record> read_publish_record(int stage) {
  std::string text;
  if (!safe::read_at(stage, kPublish, text, kRecordBytes)) return std::nullopt;
  std::istringstream in(text);
  std::string line;
  publish_record r;
  if (!std::getline(in, line)) return std::nullopt;
  {
    std::istringstream words(line);
    std::string tag;
    if (!(words >> tag >> r.library >> r.id.dev >> r.id.ino) || tag != "library" || !safe::plain_name(r.library))
      return std::nullopt;
  }
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag, rest;
    taken_in t;
    if (!(words >> tag >> t.id.dev >> t.id.ino) || tag != "theirs" || !std::getline(words, rest) || rest.size() < 2 ||
        rest[0] != ' ')
      return std::nullopt;
    t.rel = rest.substr(1);
    if (!plain_path(t.rel)) return std::nullopt;
    r.theirs.push_back(std::move(t));
  }
  return r;
}

bool write_publish_record(int stage, const publish_record& r) {
  const std::string tmp = ".publish-new";
  safe::remove_at(stage, tmp);
  std::string text = "library " + r.library + ' ' + std::to_string(r.id.dev) + ' ' + std::to_string(r.id.ino) + '\n';
  for (const taken_in& t : r.theirs)
    text += "theirs " + std::to_string(t.id.dev) + ' ' + std::to_string(t.id.ino) + ' ' + t.rel.string() + '\n';
  // On disk with the rest of the stage, before the library is put in place.
  return safe::write_new_at(stage, tmp, text) && safe::rename_at(stage, tmp, stage, std::string(kPublish));
}

// Whether the folder `rel` (below the library) is one the export writes
// into or one on the way to it.
bool on_written_path(const fs::path& rel, const std::vector<fs::path>& written) {
  return std::any_of(written.begin(), written.end(), [&](const fs::path& w) {
    if (rel.empty()) return true;
    auto a = rel.begin(), b = w.begin();
    for (; a != rel.end(); ++a, ++b)
      if (b == w.end() || *a != *b) return false;
    return true;
  });
}

// A second name for the symbolic link `name` of `from` in `to`: the same
// link, its owner's; one of this user's own is made again where that
// cannot be.
bool stage_link(int from, int to, const std::string& name, const struct stat& st) {
  if (::linkat(from, name.c_str(), to, name.c_str(), 0) == 0) return true;
  if (st.st_uid != ::geteuid()) return false;
  std::vector<char> target(static_cast<std::size_t>(std::max<off_t>(st.st_size, 255)) + 1);
  const ssize_t n = ::readlinkat(from, name.c_str(), target.data(), target.size());
  if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return false;
  target[static_cast<std::size_t>(n)] = '\0';
  return ::symlinkat(target.data(), to, name.c_str()) == 0;
}

// What stage_folder found of another user's that the stage must not take
// over: her folders beside those the export writes into (taken in as they
// are when the stage is put in place), and her files in the folders it
// writes into (copied, as all files there are).
struct foreign_entries {
  std::vector<fs::path> folders, files;
};

// Makes the folder `name` in `to_parent` a view of the folder `from` (the
// folder `rel` below the library), all through descriptors: its folders
// made again with their permissions, its files copied where `written`
// names the folder, linked elsewhere (copied where a link of this user's
// own file cannot be made), its symbolic links linked (the same links).
// False, with errno, on anything else (a device, a pipe, another user's
// file or link that cannot be linked), or when a copy fails.
bool stage_folder(int from, int to_parent, const std::string& name, const fs::path& rel,
                  const std::vector<fs::path>& written, bool inside_theirs, foreign_entries& theirs) {
  struct stat self {};
  if (::fstat(from, &self) != 0) return false;
  const safe::Fd to = safe::make_dir_at(to_parent, name, 0700);
  if (!to) return false;
  const bool copies = std::find(written.begin(), written.end(), rel) != written.end();
  const uid_t me = ::geteuid();
  std::vector<std::string> names;
  if (!safe::list_at(from, names)) return false;
  for (const std::string& n : names) {
    struct stat st {};
    if (!safe::stat_at(from, n, st)) return false;
    const bool mine = st.st_uid == me;
    if (S_ISLNK(st.st_mode)) {
      if (!stage_link(from, to.get(), n, st)) return false;
    } else if (S_ISDIR(st.st_mode)) {
      const fs::path sub_rel = rel / n;
      const bool outermost_of_hers = !mine && !inside_theirs && !on_written_path(sub_rel, written);
      if (outermost_of_hers) theirs.folders.push_back(sub_rel);
      const safe::Fd sub = safe::open_dir_at(from, n);
      if (!sub || !stage_folder(sub.get(), to.get(), n, sub_rel, written, inside_theirs || outermost_of_hers, theirs))
        return false;
    } else if (S_ISREG(st.st_mode)) {
      if (copies) {
        if (!safe::copy_file_at(from, n, to.get(), n)) return false;
        if (!mine) theirs.files.push_back(rel / n);
      } else if (::linkat(from, n.c_str(), to.get(), n.c_str(), 0) != 0) {
        if (!mine || !safe::copy_file_at(from, n, to.get(), n)) return false;
      }
    } else {
      errno = EINVAL;
      return false;
    }
  }
  // The folder's group as it was (a library a group shares stays theirs to
  // write into); a group this user may not give it leaves the user's, and
  // the set-group bit goes with it. Last, the permissions: a folder that
  // its owner may not write into is filled first.
  struct stat made {};
  if (::fstat(to.get(), &made) != 0) return false;
  mode_t mode = self.st_mode & 07777;
  if (made.st_gid != self.st_gid && ::fchown(to.get(), static_cast<uid_t>(-1), self.st_gid) != 0) mode &= ~S_ISGID;
  return ::fchmod(to.get(), mode) == 0;
}

// The folders holding `rel` (below the library `library`) in the database
// `db` and in the stage `stage`.
std::pair<safe::Fd, safe::Fd> parents_of(int db, int stage, const std::string& library, const fs::path& rel) {
  const std::string parent = (fs::path(library) / rel).parent_path().string();
  return {safe::open_dir_below(db, parent), safe::open_dir_below(stage, parent)};
}

// Exchanges back the folders of another user's that a stage took in, where
// the stage holds them now (`theirs` as its record names them).
void give_back(int db, int stage, const std::string& library, const std::vector<taken_in>& theirs) {
  for (auto it = theirs.rbegin(); it != theirs.rend(); ++it) {
    auto [user, staged] = parents_of(db, stage, library, it->rel);
    const std::string n = it->rel.filename().string();
    if (!user || !staged || id_of(staged.get(), n) != it->id) continue;
    struct stat st {};
    const bool there = safe::stat_at(user.get(), n, st);
    safe::rename_at(staged.get(), n, user.get(), n, there ? RENAME_EXCHANGE : RENAME_NOREPLACE);
  }
}

}  // namespace

void finish_killed_stages(const std::string& database) {
  const safe::Fd db(safe::open_dir(database).fd.release());
  if (!db) return;
  const fs::path where = normal(database);
  vm::base::StageRule rule;
  rule.kind = vm::base::StagedKind::folder;
  rule.named = [&](const std::string& name) {
    if (name.rfind(kStage, 0) != 0) return false;
    if (stage_name(name)) return true;
    say_left_alone(where / name, "not a name the export gives");
    return false;
  };
  // The caller holds the database's lock: no export that runs has a stage
  // there, whatever it holds (marker or none); a run of an earlier release,
  // which did not lock its stage, is known by its marker.
  rule.marker_needed = false;
  rule.live_marker_holds = true;
  rule.left_alone = say_left_alone;
  // Killed after its library was put in place: the database tables follow
  // it. Before that: what it took in goes back, and the user's tree is as
  // it was.
  rule.finish = [&](int stage) {
    if (const auto record = read_publish_record(stage)) {
      if (id_of(db.get(), record->library) == record->id) move_tables(stage, db.get());
      else give_back(db.get(), stage, record->library, record->theirs);
    }
  };
  vm::base::clear_killed_stages_at(db.get(), where, rule);
}

export_stage::export_stage(const std::string& database, const std::string& library, const std::string& coverage,
                           const std::string& tile)
    : db_(database), library_(library) {
  std::error_code ec;
  // The exchange swaps folders: a library that is a symbolic link, or a
  // folder of another file system, is written in place.
  db_fd_ = open_user_dir(db_);
  struct stat db_st {
  }, lib_st{};
  if (!db_fd_ || ::fstat(db_fd_.get(), &db_st) != 0 || !safe::plain_name(library)) return;
  // The folders the export writes into (relative to the library).
  written_ = {fs::path(), fs::path(coverage), tile.empty() ? fs::path(coverage) : fs::path(coverage) / tile};
  // Another user's folder that the export would write into is hers: the
  // export neither takes it over nor writes into it.
  {
    fs::path rel = library;
    std::vector<fs::path> path{rel, rel /= coverage};
    for (const fs::path& part : fs::path(tile)) path.push_back(rel /= part);
    for (const fs::path& p : path) {
      struct stat st {};
      if (::fstatat(db_fd_.get(), p.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) break;
      if (st.st_uid != ::geteuid()) {
        vm::meschrC((normal(db_) / p).c_str());
        vm::informC(" Cannot export into <%1%>: it belongs to another user.");
        refused_ = true;
        return;
      }
    }
  }
  if (safe::stat_at(db_fd_.get(), library, lib_st) && (!S_ISDIR(lib_st.st_mode) || lib_st.st_dev != db_st.st_dev))
    return;
  for (const char* table : {"dht", "lat"})
    if (struct stat st{}; safe::stat_at(db_fd_.get(), table, st) && S_ISLNK(st.st_mode)) return;
  fs::path deepest = fs::absolute(db_ / (std::string(kStage) + "XXXXXX"), ec) / library / coverage;
  if (!tile.empty()) deepest /= tile;
  if (ec || deepest.lexically_normal().string().size() + 1 + kTableName > kPathWidth) return;
  // The stage as every stage of a run is made (vm::base::Stage): a name no
  // one can make beforehand (the database may be a sticky folder others
  // write into too), its run's marker, held locked; a request to end and
  // the end of the run take it away, from before it is made.
  if (!stage_.make(db_fd_.get(), db_, kStage, vm::base::StagedKind::folder, [this] { remove(); })) return;
  name_ = stage_.name();
  staged_ = stage_.path().string();
  const int st = stage_.fd();
  // Whether the file system exchanges two folders in one step.
  if (!safe::make_dir_at(st, ".a", 0700) || !safe::make_dir_at(st, ".b", 0700) ||
      !safe::rename_at(st, ".a", st, ".b", RENAME_EXCHANGE)) {
    remove();
    return;
  }
  safe::remove_at(st, ".a");
  safe::remove_at(st, ".b");
  // The database's tables: this user's files, and the database header
  // tables whoever made them (another user's other files in a shared
  // database are not the export's).
  std::vector<std::string> names;
  if (!safe::list_at(db_fd_.get(), names)) {
    remove();
    return;
  }
  for (const std::string& name : names) {
    struct stat f {};
    if (name[0] == '.' || !safe::stat_at(db_fd_.get(), name, f) || !S_ISREG(f.st_mode)) continue;
    if (f.st_uid != ::geteuid() && name != "dht" && name != "lat") continue;
    if (!safe::copy_file_at(db_fd_.get(), name, st, name)) {
      remove();
      return;
    }
    if (f.st_uid != ::geteuid()) their_tables_.push_back(name);
  }
  if (S_ISDIR(lib_st.st_mode)) {
    foreign_entries theirs;
    const safe::Fd lib = safe::open_dir_at(db_fd_.get(), library);
    if (!lib || !stage_folder(lib.get(), st, library, fs::path(), written_, false, theirs)) {
      remove();
      return;
    }
    their_folders_ = std::move(theirs.folders);
    their_files_ = std::move(theirs.files);
  }
  // Reports name the user's folders, not the stage.
  alias_.emplace("/" + name_, "");
  ready_ = true;
}

export_stage::~export_stage() { remove(); }

void export_stage::remove() {
  alias_.reset();
  if (stage_.made() && !published_) {
    give_back(db_fd_.get(), stage_.fd(), library_, taken_);
    taken_.clear();
  }
  // Taken away unless it was published (what it still holds then is the
  // next export's to finish).
  stage_.remove();
  ready_ = false;
}

bool export_stage::publish() {
  if (!ready_ || published_) return false;
  const fs::path lib = db_ / library_;
  const int db = db_fd_.get(), st = stage_.fd();
  auto refuse = [&](const std::string& why) {
    alias_.reset();
    vm::meschrC(lib.string().c_str());
    vm::meschrC(why.c_str());
    vm::informC(" Cannot put the export in place in <%1%>: %2%.");
    return false;
  };
  auto theirs_changed = [&](const fs::path& rel) {
    return refuse("<" + (normal(db_) / rel).string() + "> belongs to another user, and the export changes it");
  };
  // The database tables the export left as they were stay the user's.
  std::vector<std::string> names;
  safe::list_at(st, names);
  for (const std::string& name : names)
    if (name[0] != '.' && same_bytes(st, name, db, name)) safe::remove_at(st, name);
  // Another user's database table stays hers: the export may not change it.
  for (const std::string& name : their_tables_)
    if (struct stat f{}; safe::stat_at(st, name, f)) return theirs_changed(name);
  // Another user's files in the folders the export writes into: the stage
  // has copies; where the copy is as her file is, her file itself takes its
  // place (a second name of it, renamed over the copy); one the export
  // changed is not the export's to change.
  for (const fs::path& rel : their_files_) {
    auto [user, staged] = parents_of(db, st, library_, rel);
    const std::string n = rel.filename().string();
    if (!user || !staged || !same_bytes(staged.get(), n, user.get(), n))
      return theirs_changed(fs::path(library_) / rel);
    const std::string tmp = ".vokhers";
    safe::remove_at(staged.get(), tmp);
    if (::linkat(user.get(), n.c_str(), staged.get(), tmp.c_str(), 0) != 0 ||
        !safe::rename_at(staged.get(), tmp, staged.get(), n))
      return refuse(std::strerror(errno));
  }
  publish_record record;
  record.library = library_;
  const std::optional<file_id> staged_id = id_of(st, library_);
  if (!staged_id) return refuse("the export made no library");
  record.id = *staged_id;
  // Another user's folders beside what the export writes: taken in as they
  // are (the same folders, hers, with all they hold), never made again.
  std::vector<taken_in> theirs;
  for (const fs::path& rel : their_folders_) {
    auto [user, staged] = parents_of(db, st, library_, rel);
    const std::string n = rel.filename().string();
    struct stat f {};
    if (!user || !staged) return refuse(std::strerror(errno));
    if (!safe::stat_at(user.get(), n, f) || !S_ISDIR(f.st_mode) || f.st_uid == ::geteuid()) {
      // Gone, or no longer hers, meanwhile: the view of it goes too.
      safe::remove_tree_at(staged.get(), n);
      continue;
    }
    theirs.push_back({rel, id_from(f)});
  }
  record.theirs = theirs;
  if (!write_publish_record(st, record) || !vm::base::sync_tree(stage_.path())) return refuse(std::strerror(errno));
  for (const taken_in& t : theirs) {
    auto [user, staged] = parents_of(db, st, library_, t.rel);
    const std::string n = t.rel.filename().string();
    if (!user || !staged || id_of(user.get(), n) != t.id ||
        !safe::rename_at(user.get(), n, staged.get(), n, RENAME_EXCHANGE)) {
      const std::string why = std::strerror(errno);
      give_back(db, st, library_, taken_);
      taken_.clear();
      return refuse(why);
    }
    taken_.push_back(t);
  }
  // From the exchange on the export is made: a kill before the database
  // tables follow leaves the new library beside the database tables of
  // before, until the next export into the database renames them in (the
  // stage's record says so).
  struct stat there {};
  const bool replace = safe::stat_at(db, library_, there);
  if (!safe::rename_at(st, library_, db, library_, replace ? RENAME_EXCHANGE : RENAME_NOREPLACE)) {
    const std::string why = std::strerror(errno);
    give_back(db, st, library_, taken_);
    taken_.clear();
    return refuse(why);
  }
  published_ = true;
  stage_.keep();
  taken_.clear();
  alias_.reset();
  if (::fsync(db) != 0 || !move_tables(st, db)) {
    vm::meschrC(db_.string().c_str());
    vm::meschrC(std::strerror(errno));
    vm::informC(" The database tables of <%1%> are not yet in place (%2%): the next export into it puts them there.");
    return false;
  }
  safe::remove_tree_at(db, name_);
  return true;
}

}  // namespace plx
