#include "vmbase/import_batch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <unordered_set>

namespace vm::base {
namespace {

namespace fs = std::filesystem;

struct Held {
  std::string base, now;
  batch::Committer commit;
};

struct BatchState {
  bool open = false;
  bool committing = false;
  std::string root;  // the workspace, absolute and normal
  std::unordered_set<std::string> files, dirs;
  // What was written without its flush: files, and directories whose
  // entries changed.
  std::set<std::string> dirty_files, dirty_dirs;
  void dirty(const std::string& k, bool is_dir) {
    (is_dir ? dirty_dirs : dirty_files).insert(k);
    const std::size_t at = k.rfind('/');
    if (at != std::string::npos && at > 0) dirty_dirs.insert(k.substr(0, at));
  }
  std::map<std::string, Held> held;
  void clear() {
    open = committing = false;
    root.clear();
    files.clear();
    dirs.clear();
    dirty_files.clear();
    dirty_dirs.clear();
    held.clear();
  }
};

int g_crash_at = 0;

BatchState& state() {
  static BatchState s;
  return s;
}

std::string key_of(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  if (ec) return {};
  return a.lexically_normal().string();
}

bool inside_root(const BatchState& s, const std::string& k) {
  if (k.size() <= s.root.size() || k.compare(0, s.root.size(), s.root) != 0) return false;
  return s.root.back() == '/' || k[s.root.size()] == '/';
}

bool owned_key(const BatchState& s, const std::string& k) {
  if (s.files.count(k) != 0) return true;
  if (s.dirs.empty()) return false;
  for (std::size_t at = k.rfind('/'); at != std::string::npos && at > s.root.size(); at = k.rfind('/', at - 1))
    if (s.dirs.count(k.substr(0, at)) != 0) return true;
  return s.dirs.count(k) != 0;
}

}  // namespace

ImportBatch::ImportBatch(const fs::path& workspace) {
  BatchState& s = state();
  if (s.open) return;
  const std::string root = key_of(workspace);
  if (root.empty()) return;
  s.clear();
  s.open = true;
  s.root = root;
  outer_ = true;
}

ImportBatch::~ImportBatch() {
  if (!done_) commit();
}

bool ImportBatch::commit() {
  if (done_) return true;
  done_ = true;
  if (!outer_) return true;
  const bool ok = batch::flush();
  state().clear();
  return ok;
}

namespace batch {

bool open() {
  const BatchState& s = state();
  return s.open && !s.committing;
}

bool owns(const fs::path& p) {
  BatchState& s = state();
  if (!s.open || s.committing) return false;
  const std::string k = key_of(p);
  if (k.empty() || !owned_key(s, k)) return false;
  // The caller leaves its flush to the batch.
  std::error_code ec;
  s.dirty(k, fs::is_directory(p, ec));
  return true;
}

void adopt(const fs::path& p) {
  BatchState& s = state();
  if (!s.open || s.committing) return;
  const std::string k = key_of(p);
  if (k.empty() || !inside_root(s, k)) return;
  std::error_code ec;
  const bool is_dir = fs::is_directory(p, ec);
  (is_dir ? s.dirs : s.files).insert(k);
  s.dirty(k, is_dir);
}

bool adopt_if_new(const fs::path& p) {
  BatchState& s = state();
  if (!s.open || s.committing) return false;
  const std::string k = key_of(p);
  if (k.empty() || !inside_root(s, k)) return false;
  std::error_code ec;
  if (!owned_key(s, k)) {
    if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) return false;
    s.files.insert(k);
  }
  s.dirty(k, false);
  return true;
}

const std::string* held(const fs::path& file) {
  const BatchState& s = state();
  if (!s.open || s.held.empty()) return nullptr;
  const auto it = s.held.find(key_of(file));
  return it == s.held.end() ? nullptr : &it->second.now;
}

const std::string* held_base(const fs::path& file) {
  const BatchState& s = state();
  if (!s.open || s.held.empty()) return nullptr;
  const auto it = s.held.find(key_of(file));
  return it == s.held.end() ? nullptr : &it->second.base;
}

bool hold(const fs::path& file, const std::string& base, const std::string& now, Committer commit) {
  BatchState& s = state();
  if (!s.open || s.committing) return false;
  const std::string k = key_of(file);
  if (k.empty() || !inside_root(s, k)) return false;
  if (g_crash_at > 0 && --g_crash_at == 0) ::kill(::getpid(), SIGKILL);
  auto it = s.held.find(k);
  if (it == s.held.end()) it = s.held.emplace(k, Held{base, now, std::move(commit)}).first;
  else it->second.now = now;
  return true;
}

bool flush() {
  BatchState& s = state();
  if (!s.open || s.committing) return true;
  // Everything the batch wrote reaches the disk before any registry names
  // it: its files (one that is gone since needs nothing), then the
  // directories that name them.
  bool changed = !s.dirty_files.empty() || !s.dirty_dirs.empty();
  for (const auto& [k, h] : s.held) changed = changed || h.now != h.base;
  if (!changed) return true;
  auto flush_path = [](const std::string& k, int flags) {
    const int fd = ::open(k.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
  };
  // Writing out all the files is started first, so that their blocks are
  // placed together and the flushes that follow share journal commits.
  for (const std::string& k : s.dirty_files) {
    const int fd = ::open(k.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
  }
  for (const std::string& k : s.dirty_files)
    if (!flush_path(k, O_NOFOLLOW)) return false;
  for (const std::string& k : s.dirty_dirs)
    if (!flush_path(k, O_DIRECTORY)) return false;
  s.dirty_files.clear();
  s.dirty_dirs.clear();
  bool ok = true;
  s.committing = true;
  for (auto& [k, h] : s.held) {
    if (h.now == h.base) continue;
    if (h.commit(fs::path(k), h.base, h.now)) h.base = h.now;
    else ok = false;
  }
  s.committing = false;
  // What the batch wrote is now on disk and named: later writes to it are
  // flushed as outside a batch.
  s.files.clear();
  s.dirs.clear();
  s.held.clear();
  return ok;
}

}  // namespace batch

namespace testing {
void abandon_import_batch() { state().clear(); }
void crash_at_held_change(int n) { g_crash_at = n; }
}  // namespace testing

}  // namespace vm::base
