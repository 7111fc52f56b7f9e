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
#include <functional>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "vmbase/atomic.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/sfile.hpp"

namespace plx {

namespace fs = std::filesystem;

namespace {

// Each guard keeps its copies in a directory of its own (".vpfexport-*"
// beside the outermost directory it tracks or creates) with a record of
// what they are: "owner", the process's marker, written first; "record",
// the directory it creates ("created PATH") and each one it copied ("dir N
// PATH", its copies in N/). The directory goes last, when the export has
// committed or rolled back; "ready" says its copies are whole. One whose
// owner no longer runs is a killed export's, undone by the next export that
// looks there. A commit first
// renames the directory to ".vpfdone-*" in one step, so that an export
// killed while its copies are being removed is seen as whole; what such a
// kill leaves is removed by the next export that looks there.
constexpr std::string_view kCopies = ".vpfexport-";
constexpr std::string_view kDone = ".vpfdone-";
// The stage of an export (export_stage) inside its database: not a guard's.
constexpr std::string_view kStage = ".vpfexport-stage-";

bool write_record(const fs::path& root, const fs::path& created, const std::vector<fs::path>& dirs) {
  std::ofstream out(root / "record", std::ios::trunc);
  if (!created.empty()) out << "created " << created.string() << '\n';
  for (std::size_t i = 0; i < dirs.size(); ++i) out << "dir " << i << ' ' << dirs[i].string() << '\n';
  return static_cast<bool>(out.flush());
}

// Puts back what a killed export changed, as its rollback would have. Its
// copies are whole once "ready" is there; a kill before that came before
// the export wrote anything, and only the copies go.
void undo_killed_export(const fs::path& root) {
  std::error_code ec;
  if (!fs::exists(root / "ready", ec)) {
    fs::remove_all(root, ec);
    return;
  }
  std::ifstream in(root / "record");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("created ", 0) == 0) {
      const fs::path made = line.substr(8);
      if (made.is_absolute()) fs::remove_all(made, ec);
      continue;
    }
    std::istringstream words(line);
    std::string tag;
    std::size_t n = 0;
    if (!(words >> tag >> n) || tag != "dir") continue;
    std::string rest;
    std::getline(words, rest);
    const fs::path dir = rest.empty() ? fs::path() : fs::path(rest.substr(1));
    const fs::path copies = root / std::to_string(n);
    if (!dir.is_absolute() || !fs::is_directory(copies, ec)) continue;
    std::vector<std::string> kept;
    for (const fs::directory_entry& e : fs::directory_iterator(copies, ec))
      kept.push_back(e.path().filename().string());
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file(ec) && std::find(kept.begin(), kept.end(), name) == kept.end()) fs::remove(e.path(), ec);
    }
    for (const std::string& f : kept) fs::copy_file(copies / f, dir / f, fs::copy_options::overwrite_existing, ec);
  }
  fs::remove_all(root, ec);
}

// Undoes the killed exports whose copies lie beside `dir` or beside one of
// the directories above it.
void undo_killed_exports(fs::path dir) {
  std::error_code ec;
  for (int up = 0; up < 16 && dir.has_parent_path() && dir.parent_path() != dir; ++up) {
    dir = dir.parent_path();
    std::vector<fs::path> killed, committed;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
      const std::string name = e.path().filename().string();
      const bool copies = name.rfind(kCopies, 0) == 0 && name.rfind(kStage, 0) != 0, done = name.rfind(kDone, 0) == 0;
      if ((!copies && !done) || !e.is_directory(ec) || e.is_symlink(ec)) continue;
      if (vm::base::batch::marker_state(e.path() / "owner") == vm::base::batch::MarkerState::live) continue;
      if (copies && vm::base::batch::marker_state(e.path() / "owner") == vm::base::batch::MarkerState::stale)
        killed.push_back(e.path());
      else if (done) committed.push_back(e.path());
    }
    for (const fs::path& k : killed) undo_killed_export(k);
    for (const fs::path& c : committed) fs::remove_all(c, ec);
  }
}

}  // namespace

void undo_killed_exports_near(const std::string& dir) {
  std::error_code ec;
  const fs::path p = fs::absolute(dir, ec);
  if (!ec) undo_killed_exports(p);
}

bool export_guard::interrupted() { return vm::base::end_requested(); }

namespace {

struct dir_lock {
  int fd = -1;
  struct stat st {};
};

// Opens `dir` and takes a lock of `how` on it; fd -1 when the directory
// cannot be opened.
dir_lock lock_dir(const fs::path& dir, int how) {
  dir_lock l;
  l.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (l.fd < 0) return l;
  while (::flock(l.fd, how) != 0) {
    if (errno == EINTR) continue;
    ::close(l.fd);
    l.fd = -1;
    return l;
  }
  if (::fstat(l.fd, &l.st) != 0) {
    ::close(l.fd);
    l.fd = -1;
  }
  return l;
}

}  // namespace

export_lock::export_lock(const std::string& database) {
  std::error_code ec;
  fs::path db = fs::weakly_canonical(fs::absolute(database, ec), ec);
  if (ec) db = fs::absolute(database, ec).lexically_normal();
  if (ec || db.empty()) return;
  // The lock lies on the directories themselves, so that it holds between
  // users and writes nothing into their tree: shared on each directory
  // above, exclusive on the database, or on the nearest directory above it
  // while the database is still to be made (an export that makes it then
  // excludes those that find it made). Taken from the top down, so that two
  // exports never wait on each other.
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
      const dir_lock l = lock_dir(chain[i], LOCK_SH);
      if (l.fd >= 0) fds_.push_back(l.fd);
    }
    const dir_lock last = lock_dir(chain.back(), LOCK_EX);
    if (last.fd < 0) break;
    fds_.push_back(last.fd);
    // The directory locked must still be the one at that path (a failed
    // export removes the database it made).
    struct stat now {};
    if (::stat(chain.back().c_str(), &now) == 0 && now.st_dev == last.st.st_dev && now.st_ino == last.st.st_ino) {
      locked_ = chain.back();
      dev_ = last.st.st_dev;
      ino_ = last.st.st_ino;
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
  std::error_code ec;
  if (!dirs.empty()) {
    const fs::path first = fs::absolute(dirs.front(), ec);
    if (!ec) undo_killed_exports(first);
  }
  for (const std::string& d : dirs) {
    const fs::path p = fs::absolute(d, ec);
    if (ec) return;
    if (!fs::is_directory(p, ec)) {
      // Something that is there but no directory (a user's file) is not the
      // export's to remove: the export fails on it and leaves it alone.
      if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) continue;
      if (created_.empty()) {
        // The outermost missing directory, which may lie above the database.
        fs::path top = p;
        while (top.has_parent_path() && top.parent_path() != top && !fs::exists(top.parent_path(), ec))
          top = top.parent_path();
        created_ = top;
      }
      continue;
    }
    existing_.push_back({p, {}, {}});
  }
  const fs::path beside = !existing_.empty()  ? existing_.front().dir.parent_path()
                          : !created_.empty() ? created_.parent_path()
                                              : fs::path();
  if (!beside.empty()) {
    // The copies' directory and its record come first, before anything is
    // copied or written.
    std::string pattern = (beside / (std::string(kCopies) + "XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return;
    backup_root_ = buf.data();
    std::vector<fs::path> tracked_dirs;
    for (const tracked& t : existing_) tracked_dirs.push_back(t.dir);
    if (!vm::base::batch::write_marker(backup_root_ / "owner") || !write_record(backup_root_, created_, tracked_dirs))
      return;
    int n = 0;
    for (tracked& t : existing_) {
      t.backup = backup_root_ / std::to_string(n++);
      fs::create_directory(t.backup, ec);
      if (ec) return;
      for (const fs::directory_entry& e : fs::directory_iterator(t.dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = e.path().filename().string();
        fs::copy_file(e.path(), t.backup / name, fs::copy_options::overwrite_existing, ec);
        if (ec) return;
        t.files.push_back(name);
      }
      if (ec) return;
    }
    if (!std::ofstream(backup_root_ / "ready").flush()) return;
  }
  ready_ = true;
  at_exit_.emplace([this] { restore(); });
  signals_.emplace();
}

export_guard::~export_guard() { rollback(); }

void export_guard::commit() {
  if (done_) return;
  done_ = true;
  std::error_code ec;
  if (!backup_root_.empty()) {
    fs::path gone = backup_root_;
    const std::string name = backup_root_.filename().string();
    if (name.rfind(kCopies, 0) == 0) {
      gone.replace_filename(std::string(kDone) + name.substr(kCopies.size()));
      fs::rename(backup_root_, gone, ec);
      if (ec) gone = backup_root_;
    }
    fs::remove_all(gone, ec);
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
  std::error_code ec;
  if (!created_.empty()) fs::remove_all(created_, ec);
  for (const tracked& t : existing_) {
    // Without a complete set of copies nothing has been written yet, and a
    // directory whose copying stopped part way holds files without a copy.
    if (!ready_ || t.backup.empty() || !fs::exists(t.backup, ec)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(t.dir, ec)) {
      const std::string name = e.path().filename().string();
      bool known = false;
      for (const std::string& f : t.files) known = known || f == name;
      if (!known && e.is_regular_file(ec)) fs::remove(e.path(), ec);
    }
    for (const std::string& f : t.files)
      fs::copy_file(t.backup / f, t.dir / f, fs::copy_options::overwrite_existing, ec);
  }
  if (!backup_root_.empty()) fs::remove_all(backup_root_, ec);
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

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> bx(1 << 16), by(1 << 16);
  while (x && y) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) return false;
  }
  return x.eof() && y.eof();
}

// The database tables of the stage (its files whose names start with no
// dot) renamed into the database.
bool move_tables(const fs::path& stage, const fs::path& db) {
  std::error_code ec;
  bool ok = true;
  for (const fs::directory_entry& e : fs::directory_iterator(stage, ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.' || !e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    ok = ::rename(e.path().c_str(), (db / name).c_str()) == 0 && ok;
  }
  return ok && !ec && vm::base::sync_path(db, true);
}

struct file_id {
  unsigned long long dev = 0, ino = 0;
  bool operator==(const file_id&) const = default;
};

std::optional<file_id> id_of(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return file_id{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// The library a stage's record names, and the folder it was put in place
// as; nothing when the record is not whole.
std::optional<std::pair<std::string, file_id>> read_publish_record(const fs::path& stage) {
  std::ifstream in(stage / kPublish);
  std::string tag, library;
  file_id id;
  if (!(in >> tag >> library >> id.dev >> id.ino) || tag != "library") return std::nullopt;
  if (library.empty() || library == "." || library == ".." || library.find('/') != std::string::npos)
    return std::nullopt;
  return std::pair{library, id};
}

bool write_publish_record(const fs::path& stage, const std::string& library, const file_id& id) {
  const fs::path tmp = stage / ".publish-new";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "library " << library << ' ' << id.dev << ' ' << id.ino << '\n';
    if (!out.flush()) return false;
  }
  // On disk with the rest of the stage, before the library is put in place.
  return ::rename(tmp.c_str(), (stage / kPublish).c_str()) == 0;
}

int exchange(const fs::path& a, const fs::path& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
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

void remove_stage(const fs::path& stage) {
  std::error_code ec;
  fs::remove_all(stage, ec);
}

}  // namespace

void finish_killed_stages(const std::string& database) {
  std::error_code ec;
  const fs::path db = database;
  std::vector<fs::path> found;
  for (const fs::directory_entry& e : fs::directory_iterator(db, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(kStage, 0) == 0 && e.is_directory(ec) && !e.is_symlink(ec)) found.push_back(e.path());
  }
  for (const fs::path& stage : found) {
    // Killed after its library was put in place: the database tables
    // follow it. Before that: the user's tree is as it was.
    if (const auto record = read_publish_record(stage))
      if (id_of(db / record->first) == record->second) move_tables(stage, db);
    remove_stage(stage);
  }
}

export_stage::export_stage(const std::string& database, const std::string& library, const std::string& coverage,
                           const std::string& tile)
    : db_(database), library_(library), name_(std::string(kStage) + std::to_string(::getpid())) {
  std::error_code ec;
  stage_ = db_ / name_;
  staged_ = stage_.string();
  const fs::path lib = db_ / library;
  // The exchange swaps folders: a library that is a symbolic link, or a
  // folder of another file system, is written in place.
  struct stat db_st {
  }, lib_st{};
  if (::stat(db_.c_str(), &db_st) != 0 || !S_ISDIR(db_st.st_mode)) return;
  if (::lstat(lib.c_str(), &lib_st) == 0 && (!S_ISDIR(lib_st.st_mode) || lib_st.st_dev != db_st.st_dev)) return;
  for (const char* table : {"dht", "lat"})
    if (fs::is_symlink(fs::symlink_status(db_ / table, ec))) return;
  fs::path deepest = fs::absolute(stage_, ec) / library / coverage;
  if (!tile.empty()) deepest /= tile;
  if (ec || deepest.lexically_normal().string().size() + 1 + kTableName > kPathWidth) return;
  // A request to end and the end of the run take the stage away, from
  // before it is made.
  signals_.emplace();
  at_exit_.emplace([this] { remove(); });
  remove_stage(stage_);
  made_ = fs::create_directory(stage_, ec) && !ec;
  if (!made_) {
    remove();
    return;
  }
  // Whether the file system exchanges two folders in one step.
  const fs::path a = stage_ / ".a", b = stage_ / ".b";
  if (!fs::create_directory(a, ec) || !fs::create_directory(b, ec) || exchange(a, b) != 0) {
    remove();
    return;
  }
  fs::remove(a, ec);
  fs::remove(b, ec);
  for (const fs::directory_entry& e : fs::directory_iterator(db_, ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.' || !e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    fs::copy_file(e.path(), stage_ / name, ec);
    if (ec) {
      remove();
      return;
    }
  }
  if (ec) {
    remove();
    return;
  }
  if (fs::is_directory(lib, ec)) {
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
  if (made_ && !published_) remove_stage(stage_);
  made_ = ready_ = false;
  at_exit_.reset();
  signals_.reset();
}

bool export_stage::publish() {
  if (!ready_ || published_) return false;
  const fs::path lib = db_ / library_, staged_lib = stage_ / library_;
  auto refuse = [&](const char* why) {
    alias_.reset();
    vm::meschrC(lib.string().c_str());
    vm::meschrC(why);
    vm::informC(" Cannot put the export in place in <%1%>: %2%.");
    return false;
  };
  // The database tables the export left as they were stay the user's.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(stage_, ec)) {
    const std::string name = e.path().filename().string();
    if (!name.empty() && name[0] != '.' && e.is_regular_file(ec) && fs::is_regular_file(db_ / name, ec) &&
        same_bytes(e.path(), db_ / name))
      fs::remove(e.path(), ec);
  }
  const std::optional<file_id> staged_id = id_of(staged_lib);
  if (!staged_id) return refuse("the export made no library");
  if (!write_publish_record(stage_, library_, *staged_id) || !vm::base::sync_tree(stage_))
    return refuse(std::strerror(errno));
  // From the exchange on the export is made: a kill before the database
  // tables follow leaves the new library beside the database tables of
  // before, until the next export into the database renames them in (the
  // stage's record says so).
  const bool replace = fs::exists(fs::symlink_status(lib, ec));
  const int moved = replace ? exchange(staged_lib, lib) : ::rename(staged_lib.c_str(), lib.c_str());
  if (moved != 0) return refuse(std::strerror(errno));
  published_ = true;
  alias_.reset();
  if (!vm::base::sync_path(db_, true) || !move_tables(stage_, db_)) {
    vm::meschrC(db_.string().c_str());
    vm::meschrC(std::strerror(errno));
    vm::informC(" The database tables of <%1%> are not yet in place (%2%): the next export into it puts them there.");
    return false;
  }
  remove_stage(stage_);
  at_exit_.reset();
  return true;
}

}  // namespace plx
