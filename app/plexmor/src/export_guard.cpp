#include "export_guard.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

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
      const bool copies = name.rfind(kCopies, 0) == 0, done = name.rfind(kDone, 0) == 0;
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

volatile sig_atomic_t g_end_requested = 0;

extern "C" void note_end_request(int) { g_end_requested = 1; }

}  // namespace

struct export_guard::signal_scope {
  struct sigaction old_term {};
  struct sigaction old_int {};
  signal_scope() {
    g_end_requested = 0;
    struct sigaction sa {};
    sa.sa_handler = note_end_request;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, &old_term);
    sigaction(SIGINT, &sa, &old_int);
  }
  ~signal_scope() {
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
  }
  signal_scope(const signal_scope&) = delete;
  signal_scope& operator=(const signal_scope&) = delete;
};

void undo_killed_exports_near(const std::string& dir) {
  std::error_code ec;
  const fs::path p = fs::absolute(dir, ec);
  if (!ec) undo_killed_exports(p);
}

bool export_guard::interrupted() { return g_end_requested != 0; }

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
  signals_ = std::make_unique<signal_scope>();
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

}  // namespace plx
