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
#include <functional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "vmbase/atomic.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/sfile.hpp"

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
// What a record may hold: a line per directory, a few hundred at most.
constexpr std::size_t kRecordBytes = 1 << 20, kMarkerBytes = 256;

// Whether `name` is `prefix` and the six letters or digits of a folder
// made by make_temp_dir_at.
bool temp_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A stage's name: its six letters or digits, or (as runs of earlier
// versions named it) its process number.
bool stage_name(std::string_view name) {
  if (temp_name(name, kStage)) return true;
  if (name.size() <= kStage.size() || name.substr(0, kStage.size()) != kStage) return false;
  const std::string_view pid = name.substr(kStage.size());
  return pid.size() <= 10 && pid.front() != '0' &&
         std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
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

// Puts the files of the folder `dir` back as its copies in `copies` hold
// them (`kept`: their names): the copies replace what is there (a link put
// there included, never followed); a file of this user's that has no copy
// was added, and goes. Another user's file is not the export's.
void put_back(int dir, int copies, const std::vector<std::string>& kept) {
  const std::unordered_set<std::string> known(kept.begin(), kept.end());
  std::vector<std::string> names;
  safe::list_at(dir, names);
  for (const std::string& n : names) {
    struct stat st {};
    if (known.count(n) == 0 && safe::stat_at(dir, n, st) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      safe::remove_at(dir, n);
  }
  for (const std::string& f : kept) safe::copy_file_at(copies, f, dir, f);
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
  for (const record_line& r : lines) {
    if (r.created) {
      if (const safe::Fd parent = open_user_dir(r.path.parent_path()))
        remove_own_folder(parent.get(), r.path.filename().string());
      continue;
    }
    const safe::Fd copies = safe::open_dir_at(rec.get(), std::to_string(r.n));
    const safe::Fd dir = copies ? open_user_dir(r.path) : safe::Fd();
    std::vector<std::string> kept;
    if (!dir || !safe::list_at(copies.get(), kept)) continue;
    put_back(dir.get(), copies.get(), kept);
  }
  safe::remove_tree_at(place, name);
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

void undo_killed_exports_near(const std::string& dir) {
  const fs::path p = normal(dir);
  if (!p.empty()) undo_killed_exports(p);
}

bool export_guard::interrupted() { return vm::base::end_requested(); }

namespace {

// Opens `dir` and takes a lock of `how` on it, waiting for another run
// that holds one a bounded time (then the run ends in error, naming the
// folder); an empty descriptor when the directory cannot be opened.
safe::Fd lock_dir(const fs::path& dir, int how) {
  safe::Fd fd = open_user_dir(dir);
  if (!fd) return fd;
  switch (safe::lock_bounded(fd.get(), how, dir.string())) {
    case safe::LockResult::locked: return fd;
    case safe::LockResult::timed_out: safe::lock_timed_out(dir.string());
    case safe::LockResult::failed: break;
  }
  return safe::Fd();
}

}  // namespace

export_lock::export_lock(const std::string& database) {
  const fs::path db = normal(database);
  if (db.empty()) return;
  // The lock lies on the directories themselves, so that it holds between
  // users and writes nothing into their tree: shared on each directory
  // above, exclusive on the database, or on the nearest directory above it
  // while the database is still to be made (an export that makes it then
  // excludes those that find it made). Taken from the top down, so that two
  // exports never wait on each other.
  std::error_code ec;
  for (int attempt = 0; attempt < 64; ++attempt) {
    fs::path target = db;
    while (!fs::is_directory(target, ec) && target.has_parent_path() && target.parent_path() != target)
      target = target.parent_path();
    std::vector<fs::path> chain;
    for (fs::path p = target; !p.empty(); p = p.parent_path()) {
      chain.push_back(p);
      if (!p.has_parent_path() || p.parent_path() == p) break;
    }
    std::reverse(chain.begin(), chain.end());
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      // A directory above that cannot be read is passed: it only keeps a
      // database from being made below it while another export runs there.
      safe::Fd l = lock_dir(chain[i], LOCK_SH);
      if (l) fds_.push_back(l.release());
    }
    safe::Fd last = lock_dir(chain.back(), LOCK_EX);
    struct stat locked {};
    if (!last || ::fstat(last.get(), &locked) != 0) break;
    fds_.push_back(last.release());
    // The directory locked must still be the one at that path (a failed
    // export removes the database it made).
    struct stat now {};
    if (::stat(chain.back().c_str(), &now) == 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino) {
      locked_ = chain.back();
      dev_ = locked.st_dev;
      ino_ = locked.st_ino;
      held_ = true;
      return;
    }
    release();
  }
  release();
}

void export_lock::release() {
  for (auto it = fds_.rbegin(); it != fds_.rend(); ++it) ::close(*it);
  fds_.clear();
  held_ = false;
}

export_lock::~export_lock() { release(); }

bool export_lock::still_at_path() const {
  struct stat now {};
  return held_ && ::stat(locked_.c_str(), &now) == 0 && now.st_dev == dev_ && now.st_ino == ino_;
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
        // Files only: a link is not followed (nor put back).
        struct stat st {};
        if (!safe::stat_at(t.fd.get(), name, st) || !S_ISREG(st.st_mode)) continue;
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
  for (const tracked& t : existing_) {
    // Without a complete set of copies nothing has been written yet, and a
    // directory whose copying stopped part way holds files without a copy.
    if (!ready_ || t.backup.empty()) continue;
    if (const safe::Fd copies = safe::open_dir_at(copies_.get(), t.backup)) put_back(t.fd.get(), copies.get(), t.files);
  }
  if (copies_) safe::remove_tree_at(beside_.get(), copies_name_);
}

// ---------------------------------------------------------------- the stage

namespace {

// What a stage holds besides the database's tables: its names start with a
// dot, which no VPF table name does. ".publish" is written, flushed, just
// before the staged library is put in place: "library NAME DEV INODE",
// the staged library folder as the file system knows it. A stage found
// with it whose database has that very folder at NAME was killed after
// the exchange: its database tables are then renamed into place too. Any
// other stage found is removed, which leaves the tree as it was before.
constexpr std::string_view kPublish = ".publish";

// Paths the export builds are limited to this many characters; a stage
// whose deepest folder would pass it with a table name is not made.
constexpr std::size_t kPathWidth = 128, kTableName = 12;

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

struct file_id {
  unsigned long long dev = 0, ino = 0;
  bool operator==(const file_id&) const = default;
};

std::optional<file_id> id_of(int dir, const std::string& name) {
  struct stat st {};
  if (!safe::stat_at(dir, name, st) || !S_ISDIR(st.st_mode)) return std::nullopt;
  return file_id{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// The library a stage's record names, and the folder it was put in place
// as; nothing when the record is not whole.
std::optional<std::pair<std::string, file_id>> read_publish_record(int stage) {
  std::string text;
  if (!safe::read_at(stage, kPublish, text, kMarkerBytes)) return std::nullopt;
  std::istringstream in(text);
  std::string tag, library;
  file_id id;
  if (!(in >> tag >> library >> id.dev >> id.ino) || tag != "library") return std::nullopt;
  if (!safe::plain_name(library)) return std::nullopt;
  return std::pair{library, id};
}

bool write_publish_record(int stage, const std::string& library, const file_id& id) {
  const std::string tmp = ".publish-new";
  safe::remove_at(stage, tmp);
  // On disk with the rest of the stage, before the library is put in place.
  return safe::write_new_at(
             stage, tmp, "library " + library + ' ' + std::to_string(id.dev) + ' ' + std::to_string(id.ino) + '\n') &&
         safe::rename_at(stage, tmp, stage, std::string(kPublish));
}

// Makes `to` a view of the folder `from`: its folders made again with their
// permissions, its files copied where `written` names the folder (relative
// to the library), linked elsewhere (copied where a link cannot be made),
// its symbolic links copied. False on anything else (a device, a pipe), or
// when a copy fails.
bool stage_folder(const fs::path& from, const fs::path& to, const fs::path& rel, const std::vector<fs::path>& written) {
  std::error_code ec;
  if (!fs::create_directory(to, ec) || ec) return false;
  const bool copies = std::find(written.begin(), written.end(), rel) != written.end();
  for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
    const fs::path name = e.path().filename(), there = to / name;
    const fs::file_status st = e.symlink_status(ec);
    if (ec) return false;
    // Another user's entry (a folder, file or link of hers in a shared
    // library) is not the export's to make anew as this user's: the
    // export writes in place and leaves it as it is.
    if (struct stat own{}; ::lstat(e.path().c_str(), &own) != 0 || (own.st_uid != ::geteuid() && own.st_uid != 0))
      return false;
    if (fs::is_symlink(st)) {
      fs::copy_symlink(e.path(), there, ec);
    } else if (fs::is_directory(st)) {
      if (!stage_folder(e.path(), there, rel / name, written)) return false;
    } else if (fs::is_regular_file(st)) {
      if (copies || ::link(e.path().c_str(), there.c_str()) != 0)
        fs::copy_file(e.path(), there, fs::copy_options::overwrite_existing, ec);
    } else {
      return false;
    }
    if (ec) return false;
  }
  // Last: a folder that its owner may not write into is filled first.
  if (!ec) fs::permissions(to, fs::status(from, ec).permissions(), ec);
  return !ec;
}

}  // namespace

void finish_killed_stages(const std::string& database) {
  const safe::Fd db(safe::open_dir(database).fd.release());
  std::vector<std::string> names;
  if (!db || !safe::list_at(db.get(), names)) return;
  std::sort(names.begin(), names.end());
  const fs::path where = normal(database);
  for (const std::string& name : names) {
    if (name.rfind(kStage, 0) != 0) continue;
    if (!stage_name(name)) {
      say_left_alone(where / name, "not a name the export gives");
      continue;
    }
    if (!own_record(db.get(), where, name)) continue;
    // Killed after its library was put in place: the database tables
    // follow it. Before that: the user's tree is as it was.
    if (const safe::Fd stage = safe::open_dir_at(db.get(), name))
      if (const auto record = read_publish_record(stage.get()))
        if (id_of(db.get(), record->first) == record->second) move_tables(stage.get(), db.get());
    safe::remove_tree_at(db.get(), name);
  }
}

export_stage::export_stage(const std::string& database, const std::string& library, const std::string& coverage,
                           const std::string& tile)
    : db_(database), library_(library), name_(std::string(kStage) + "XXXXXX") {
  std::error_code ec;
  // The stage's name as long as it will be, for the length of its paths.
  stage_ = db_ / name_;
  staged_ = stage_.string();
  // The exchange swaps folders: a library that is a symbolic link, or a
  // folder of another file system, is written in place.
  db_fd_ = open_user_dir(db_);
  struct stat db_st {
  }, lib_st{};
  if (!db_fd_ || ::fstat(db_fd_.get(), &db_st) != 0 || !safe::plain_name(library)) return;
  if (safe::stat_at(db_fd_.get(), library, lib_st) && (!S_ISDIR(lib_st.st_mode) || lib_st.st_dev != db_st.st_dev))
    return;
  for (const char* table : {"dht", "lat"})
    if (struct stat st{}; safe::stat_at(db_fd_.get(), table, st) && S_ISLNK(st.st_mode)) return;
  fs::path deepest = fs::absolute(stage_, ec) / library / coverage;
  if (!tile.empty()) deepest /= tile;
  if (ec || deepest.lexically_normal().string().size() + 1 + kTableName > kPathWidth) return;
  // A request to end and the end of the run take the stage away, from
  // before it is made. Its name no one can make beforehand (the database
  // may be a sticky folder others write into too): a name taken is drawn
  // again.
  signals_.emplace();
  at_exit_.emplace([this] { remove(); });
  std::string made_name;
  stage_fd_ = safe::make_temp_dir_at(db_fd_.get(), kStage, made_name);
  made_ = static_cast<bool>(stage_fd_);
  if (!made_) {
    remove();
    return;
  }
  name_ = made_name;
  stage_ = db_ / name_;
  staged_ = stage_.string();
  // Whether the file system exchanges two folders in one step.
  const int st = stage_fd_.get();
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
  }
  if (S_ISDIR(lib_st.st_mode)) {
    const fs::path lib = db_ / library;
    const std::vector<fs::path> written{fs::path(), fs::path(coverage),
                                        tile.empty() ? fs::path(coverage) : fs::path(coverage) / tile};
    if (!stage_folder(lib, stage_ / library, fs::path(), written)) {
      remove();
      return;
    }
  }
  // Reports name the user's folders, not the stage.
  alias_.emplace("/" + name_, "");
  ready_ = true;
}

export_stage::~export_stage() { remove(); }

void export_stage::remove() {
  alias_.reset();
  if (made_ && !published_) safe::remove_tree_at(db_fd_.get(), name_);
  made_ = ready_ = false;
  at_exit_.reset();
  signals_.reset();
}

bool export_stage::publish() {
  if (!ready_ || published_) return false;
  const fs::path lib = db_ / library_;
  const int db = db_fd_.get(), st = stage_fd_.get();
  auto refuse = [&](const char* why) {
    alias_.reset();
    vm::meschrC(lib.string().c_str());
    vm::meschrC(why);
    vm::informC(" Cannot put the export in place in <%1%>: %2%.");
    return false;
  };
  // The database tables the export left as they were stay the user's.
  std::vector<std::string> names;
  safe::list_at(st, names);
  for (const std::string& name : names)
    if (name[0] != '.' && same_bytes(st, name, db, name)) safe::remove_at(st, name);
  const std::optional<file_id> staged_id = id_of(st, library_);
  if (!staged_id) return refuse("the export made no library");
  if (!write_publish_record(st, library_, *staged_id) || !vm::base::sync_tree(stage_))
    return refuse(std::strerror(errno));
  // From the exchange on the export is made: a kill before the database
  // tables follow leaves the new library beside the database tables of
  // before, until the next export into the database renames them in (the
  // stage's record says so).
  struct stat there {};
  const bool replace = safe::stat_at(db, library_, there);
  if (!safe::rename_at(st, library_, db, library_, replace ? RENAME_EXCHANGE : RENAME_NOREPLACE))
    return refuse(std::strerror(errno));
  published_ = true;
  alias_.reset();
  if (::fsync(db) != 0 || !move_tables(st, db)) {
    vm::meschrC(db_.string().c_str());
    vm::meschrC(std::strerror(errno));
    vm::informC(" The database tables of <%1%> are not yet in place (%2%): the next export into it puts them there.");
    return false;
  }
  safe::remove_tree_at(db, name_);
  at_exit_.reset();
  return true;
}

}  // namespace plx
