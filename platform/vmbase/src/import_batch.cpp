#include "vmbase/import_batch.hpp"
#include "vmbase/sfile.hpp"

#include "vmbase/atomic.hpp"
#include "vmbase/private_file.hpp"
#include "vmbase/lock_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

namespace vm::base {
namespace {

namespace fs = std::filesystem;

struct Held {
  std::string base, now;
  batch::Committer commit;
  bool settled = false;  // see batch::HeldContent
};

// A new number for BatchState::term, never 0.
std::uint64_t next_lock_term() {
  static std::uint64_t last = 0;
  return ++last;
}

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
  // The commit of a held registry that came from another process (the
  // last one this process was given).
  batch::Committer committer;
  // The file that hands the batch to a program and back, and the mark of
  // what this process last wrote to it or read from it.
  std::string handoff, mark;
  bool joined = false;  // handed to this process by the one that started it
  // In a process handed the batch: the list of what it made itself since
  // the batch was handed to it or it last flushed (paths, each ended by a
  // NUL), for the process that started it to delete should it be killed.
  std::string made;
  int made_fd = -1;
  // The same, the paths in memory.
  std::unordered_set<std::string> made_keys;
  // The lock files the batch holds (exclusively, for its whole life): fd -1
  // for a lock the process that handed the batch over holds.
  struct Lock {
    std::string path;
    int fd = -1;
  };
  std::vector<Lock> locks;
  // Changes whenever the locks are let go (see batch::lock_term()).
  std::uint64_t term = next_lock_term();
  // The marker files of what the batch makes, removed once it is named,
  // and what they hold: the process that opened the batch ("PID START").
  std::set<std::string> markers;
  std::string owner;
  void release_locks() {
    for (const Lock& l : locks)
      if (l.fd >= 0) ::close(l.fd);  // the flock goes with the descriptor
    locks.clear();
    term = next_lock_term();
  }
  void clear() {
    release_locks();
    markers.clear();
    owner.clear();
    open = committing = joined = false;
    root.clear();
    files.clear();
    dirs.clear();
    dirty_files.clear();
    dirty_dirs.clear();
    held.clear();
    committer = nullptr;
    handoff.clear();
    mark.clear();
    made.clear();
    made_keys.clear();
    if (made_fd >= 0) ::close(made_fd);
    made_fd = -1;
  }
};

int g_crash_at = 0;

// Flushes issued at once at a batch's end. On a disk that other processes
// keep busy each flush waits for a journal commit that carries their data
// too; eight at a time share those commits (more gained nothing measurable).
constexpr std::size_t kFlushThreads = 8;
// Descriptors a batch's flush holds open at once.
constexpr std::size_t kHeldOpen = 256;

// ------------------------------------------------------------ hand-over

// The batch's state in the hand-over file: a first line, then records of a
// tag and length-prefixed strings ("<length>:<bytes>"), then "E".
constexpr std::string_view kHandOverHead = "vokbatch 1\n";

void put(std::string& out, std::string_view v) {
  out += std::to_string(v.size());
  out += ':';
  out += v;
}

bool get(std::string_view& in, std::string& v) {
  std::size_t n = 0, i = 0;
  while (i < in.size() && i < 12 && in[i] >= '0' && in[i] <= '9') n = n * 10 + static_cast<std::size_t>(in[i++] - '0');
  if (i == 0 || i >= in.size() || in[i] != ':' || in.size() - i - 1 < n) return false;
  v.assign(in.substr(i + 1, n));
  in.remove_prefix(i + 1 + n);
  return true;
}

std::string serialize(const BatchState& s) {
  std::string out(kHandOverHead);
  put(out, s.mark);
  put(out, s.root);
  const std::pair<char, const std::unordered_set<std::string>*> sets[] = {{'F', &s.files}, {'D', &s.dirs}};
  for (const auto& [tag, set] : sets)
    for (const std::string& k : *set) {
      out += tag;
      put(out, k);
    }
  for (const std::string& k : s.dirty_files) out += 'f', put(out, k);
  for (const std::string& k : s.dirty_dirs) out += 'd', put(out, k);
  for (const auto& [k, h] : s.held) {
    out += 'H';
    put(out, k);
    put(out, h.base);
    put(out, h.now);
  }
  for (const BatchState::Lock& l : s.locks) out += 'L', put(out, l.path);
  for (const std::string& k : s.markers) out += 'M', put(out, k);
  if (!s.owner.empty()) out += 'O', put(out, s.owner);
  out += 'E';
  return out;
}

// Reads a state written by serialize() into `s` (its committers, the file
// and the mark left as they are); false, `s` untouched, when it is not one.
bool deserialize(std::string_view in, BatchState& s) {
  if (in.substr(0, kHandOverHead.size()) != kHandOverHead) return false;
  in.remove_prefix(kHandOverHead.size());
  BatchState t;
  std::string mark;
  if (!get(in, mark) || !get(in, t.root) || t.root.empty()) return false;
  for (;;) {
    if (in.empty()) return false;
    const char tag = in.front();
    in.remove_prefix(1);
    if (tag == 'E') break;
    std::string k;
    if (!get(in, k)) return false;
    switch (tag) {
      case 'F': t.files.insert(k); break;
      case 'D': t.dirs.insert(k); break;
      case 'f': t.dirty_files.insert(k); break;
      case 'd': t.dirty_dirs.insert(k); break;
      case 'L': t.locks.push_back({k, -1}); break;
      case 'M': t.markers.insert(k); break;
      case 'O': t.owner = k; break;
      case 'H': {
        Held h;
        if (!get(in, h.base) || !get(in, h.now)) return false;
        // A registry this process held keeps its commit.
        const auto it = s.held.find(k);
        if (it != s.held.end()) h.commit = it->second.commit;
        t.held.emplace(k, std::move(h));
        break;
      }
      default: return false;
    }
  }
  if (!in.empty()) return false;
  s.root = std::move(t.root);
  s.files = std::move(t.files);
  s.dirs = std::move(t.dirs);
  s.dirty_files = std::move(t.dirty_files);
  s.dirty_dirs = std::move(t.dirty_dirs);
  s.held = std::move(t.held);
  s.markers = std::move(t.markers);
  if (!t.owner.empty()) s.owner = std::move(t.owner);
  // The locks stay as this process holds them; one that joins the batch
  // learns which the batch holds.
  if (s.locks.empty()) s.locks = std::move(t.locks);
  s.mark = std::move(mark);
  return true;
}

// In blocks: the hand-over, the held directories in it, is read back after
// every program of the batch.
bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.clear();
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) out.append(block, static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

// Writes `bytes` to `path` whole: a program killed while it writes leaves
// the file as it was. (No flush: the file only passes the batch between
// processes; after a crash the batch is gone anyway.)
bool write_file(const std::string& path, const std::string& bytes) {
  PrivateFile f(path);
  return f.write(bytes) && f.place(false);
}

std::string new_mark() {
  static int n = 0;
  return std::to_string(::getpid()) + "." + std::to_string(++n);
}

// The list of what the program handed the batch with `mark` made.
std::string made_list(const std::string& handoff, const std::string& mark) { return handoff + "." + mark + ".made"; }

// Notes `k`, made by this process, in its list (nothing outside a process
// handed the batch).
void note_made(BatchState& s, const std::string& k) {
  if (!s.joined) return;
  s.made_keys.insert(k);
  if (s.made_fd < 0) s.made_fd = ::open(s.made.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  std::string line = k;
  line += '\0';
  if (s.made_fd < 0 || ::write(s.made_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    std::fprintf(stderr, "Cannot note %s in the import batch's list %s\n", k.c_str(), s.made.c_str());
}

bool inside_root(const BatchState& s, const std::string& k);

// Deletes what a program killed before it handed the batch back made: no
// directory names it, and the batch goes on without it. Only what lies
// under the batch's workspace is deleted.
void delete_made(const BatchState& s, const std::string& list) {
  std::string bytes;
  if (s.root.empty() || !read_file(list, bytes)) return;
  std::error_code ec;
  for (std::size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1) {
    const std::string k = bytes.substr(at, end - at);
    const fs::path p = k;
    if (!p.is_absolute() || !inside_root(s, k)) continue;
    if (fs::is_directory(fs::symlink_status(p, ec))) fs::remove_all(p, ec);
    else fs::remove(p, ec);
  }
  fs::remove(list, ec);
}

BatchState& state();

// At the end of a program that was handed a batch: the batch goes back to
// the program that started it, with what this one made and held.
void hand_back() {
  BatchState& s = state();
  if (!s.joined || !s.open) return;
  s.mark = new_mark();
  if (!write_file(s.handoff, serialize(s)))
    std::fprintf(stderr, "Cannot hand the import batch back to %s\n", s.handoff.c_str());
}

// A program started with a batch handed to it takes part in it from its
// start. One that cannot read the hand-over must not write the workspace
// as though there were none (the directories on disk lack the batch's
// tables): it stops at once.
void join_handed_batch(BatchState& s) {
  const char* file = std::getenv(batch::kHandOverVariable);
  if (!file || !*file) return;
  std::string bytes;
  if (!read_file(file, bytes) || !deserialize(bytes, s)) {
    std::fprintf(stderr, "Cannot read the import batch handed over in %s\n", file);
    std::_Exit(1);
  }
  s.open = s.joined = true;
  s.handoff = file;
  s.made = made_list(s.handoff, s.mark);
  // A program handed the batch ends with the program that handed it over
  // (the mark names that one): killed, it leaves no program of its batch
  // writing into the workspace after it.
  const long parent = std::atol(s.mark.c_str());
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (parent > 0 && ::getppid() != static_cast<pid_t>(parent)) {
    std::fprintf(stderr, "The program that handed over the import batch in %s has ended\n", file);
    std::_Exit(1);
  }
  std::atexit(hand_back);
}

BatchState& state() {
  static BatchState s;
  static const bool joined = (join_handed_batch(s), true);
  (void)joined;
  return s;
}

// Whether `s` is an absolute path that is normal already: no part empty
// (a doubled or trailing separator), "." or "..". It is then its own key.
bool plainly_normal(std::string_view s) {
  if (s.size() < 2 || s.front() != '/' || s.back() == '/') return false;
  for (std::size_t at = 1; at <= s.size();) {
    const std::size_t end = std::min(s.find('/', at), s.size());
    const std::string_view part = s.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

std::string key_of(const fs::path& p) {
  // Most paths asked about are absolute and normal: they need neither the
  // working directory nor the library's normalisation.
  if (plainly_normal(p.native())) return p.native();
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

// Whether `k` or a directory above it (inside the batch's workspace) is in
// `keys`.
bool owned_key_in(const std::unordered_set<std::string>& keys, const BatchState& s, const std::string& k) {
  if (keys.empty()) return false;
  if (keys.count(k) != 0) return true;
  for (std::size_t at = k.rfind('/'); at != std::string::npos && at > s.root.size(); at = k.rfind('/', at - 1))
    if (keys.count(k.substr(0, at)) != 0) return true;
  return false;
}

// The threads that flush beside the calling one, made once for the life of
// the process: a batch's end flushes in a few rounds and a process ends
// several batches, and making and ending seven threads costs each round
// about 0.4 ms. They take no signals (the process's handlers run on its own
// threads) and end with the process. A process forked from the one that
// made them has none of them, and its parent's locks may be held there:
// it flushes on its own thread.
class FlushWorkers {
 public:
  // Null once the process's static objects are being destroyed: a flush
  // then (from an exit handler) runs on its own thread.
  static FlushWorkers* get() {
    static FlushWorkers w;
    return gone_ ? nullptr : &w;
  }
  FlushWorkers(const FlushWorkers&) = delete;
  FlushWorkers& operator=(const FlushWorkers&) = delete;

  // Runs `work` on this thread and on up to `helpers` others at once, and
  // returns when all have come back from it.
  void run(const std::function<void()>& work, std::size_t helpers) {
    if (helpers == 0 || (crew_ && pid_ != ::getpid())) {
      work();
      return;
    }
    if (!crew_) {
      crew_ = std::make_unique<Crew>();
      pid_ = ::getpid();
    }
    Crew& c = *crew_;
    std::unique_lock<std::mutex> l(c.m);
    if (c.threads.size() < helpers) {
      sigset_t all, old;
      sigfillset(&all);
      pthread_sigmask(SIG_SETMASK, &all, &old);
      while (c.threads.size() < helpers) {
        // A thread that cannot be had leaves its share to the others.
        try {
          c.threads.emplace_back([&c] { serve(c); });
        } catch (const std::system_error&) {
          break;
        }
      }
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    c.job = &work;
    c.wanted = std::min(helpers, c.threads.size());
    ++c.round;
    l.unlock();
    c.wake.notify_all();
    work();
    l.lock();
    c.done.wait(l, [&c] { return c.wanted == 0 && c.busy == 0; });
    c.job = nullptr;
  }

 private:
  struct Crew {
    std::mutex m;
    std::condition_variable wake, done;
    std::vector<std::thread> threads;
    const std::function<void()>* job = nullptr;
    std::uint64_t round = 0;
    std::size_t wanted = 0, busy = 0;
    bool closed = false;
  };

  FlushWorkers() = default;
  ~FlushWorkers() {
    gone_ = true;
    if (!crew_) return;
    // In a forked process the threads and the locks are the parent's: left.
    if (pid_ != ::getpid()) {
      (void)crew_.release();
      return;
    }
    {
      std::lock_guard<std::mutex> l(crew_->m);
      crew_->closed = true;
    }
    crew_->wake.notify_all();
    for (std::thread& t : crew_->threads) t.join();
  }

  static void serve(Crew& c) {
    std::unique_lock<std::mutex> l(c.m);
    std::uint64_t taken = 0;
    for (;;) {
      c.wake.wait(l, [&] { return c.closed || (c.round != taken && c.wanted > 0); });
      if (c.closed) return;
      taken = c.round;
      --c.wanted;
      ++c.busy;
      const std::function<void()>* job = c.job;
      l.unlock();
      (*job)();
      l.lock();
      if (--c.busy == 0 && c.wanted == 0) c.done.notify_all();
    }
  }

  std::unique_ptr<Crew> crew_;
  pid_t pid_ = 0;
  static inline bool gone_ = false;
};

// Flushes each of `paths` (one gone since needs nothing), several at once:
// the file system then gathers flushes that wait for the same journal
// commit into one. `fds`, when given, holds a descriptor of each path in
// the same order (-1: opened here), each closed here.
bool flush_all(const std::set<std::string>& paths, int flags, std::vector<int>* fds = nullptr) {
  const std::vector<const std::string*> list = [&] {
    std::vector<const std::string*> v;
    v.reserve(paths.size());
    for (const std::string& k : paths) v.push_back(&k);
    return v;
  }();
  std::atomic<std::size_t> next{0};
  std::atomic<bool> ok{true};
  const std::function<void()> work = [&] {
    for (std::size_t i; (i = next++) < list.size();) {
      int fd = fds && i < fds->size() ? (*fds)[i] : -1;
      if (!ok) {
        if (fd >= 0) ::close(fd);
        continue;
      }
      if (fd < 0) fd = ::open(list[i]->c_str(), O_RDONLY | O_CLOEXEC | flags);
      if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) ok = false;
        continue;
      }
      if (::fsync(fd) != 0) ok = false;
      ::close(fd);
    }
  };
  // One thread a path up to the limit: a few directories flushed one
  // after another would each wait for a journal commit of their own.
  const std::size_t threads = std::min<std::size_t>(kFlushThreads, list.size());
  if (FlushWorkers* w = FlushWorkers::get()) w->run(work, threads > 0 ? threads - 1 : 0);
  else work();
  return ok;
}

}  // namespace

namespace {

// The start time of process `pid` (clock ticks since boot, field 22 of its
// stat line), or "" when it does not run: with the process id it names one
// process, whatever id is given out again later.
std::string process_start(long pid) {
  std::istringstream rest(batch::process_stat(pid));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 3 && (field == "Z" || field == "X")) return {};
  return rest ? field : std::string();
}

bool same_file(const std::string& a, const fs::path& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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
  s.owner = std::to_string(::getpid()) + " " + process_start(::getpid());
  outer_ = true;
  // The workspace's table directory is the batch's from its start to its
  // end: another batch or process that would change it waits meanwhile, so
  // what this batch holds back never meets a change made on disk.
  std::error_code ec;
  const fs::path lock = fs::path(root) / batch::kWorkspaceLock;
  if (fs::is_directory(lock.parent_path(), ec) && batch::hold_lock(lock)) {
    // Whole-file rewrites a killed run left part made: no process that
    // writes them can run now.
    remove_stale_temporaries(lock.parent_path());
  }
}

ImportBatch::~ImportBatch() {
  if (!done_) commit();
}

bool ImportBatch::commit() {
  if (done_) return true;
  done_ = true;
  if (!outer_) return true;
  // A registry left held (no commit for it here) would name nothing.
  const bool ok = batch::flush() && state().held.empty();
  if (ok) {
    // Everything the batch made is named now, and on disk: its markers go,
    // the directories that held them flushed before the run reports its
    // success, so that a crash after the report cannot take the import back
    // (a marker left would have its whole coverage removed by the next run).
    std::set<std::string> dirs;
    std::error_code ec;
    for (const std::string& m : state().markers) {
      fs::remove(m, ec);
      dirs.insert(fs::path(m).parent_path().string());
    }
    flush_all(dirs, O_DIRECTORY);
  }
  if (!state().handoff.empty()) {
    // The hand-over's directory, with what is left in it.
    std::error_code ec;
    const fs::path dir = fs::path(state().handoff).parent_path();
    if (dir.filename().string().rfind("vokbatch-", 0) == 0) fs::remove_all(dir, ec);
  }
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

bool owns_file(const fs::path& p) {
  BatchState& s = state();
  if (!s.open || s.committing) return false;
  const std::string k = key_of(p);
  if (k.empty() || !owned_key(s, k)) return false;
  s.dirty(k, false);
  return true;
}

void adopt(const fs::path& p) {
  BatchState& s = state();
  if (!s.open || s.committing) return;
  const std::string k = key_of(p);
  if (k.empty() || !inside_root(s, k)) return;
  std::error_code ec;
  const bool is_dir = fs::is_directory(p, ec);
  if (!owned_key(s, k)) note_made(s, k);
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
    note_made(s, k);
  }
  s.dirty(k, false);
  return true;
}

void forget(const fs::path& p) {
  BatchState& s = state();
  if (!s.open || s.committing) return;
  const std::string f = key_of(p);
  if (f.empty() || !inside_root(s, f)) return;
  const auto under = [&](const std::string& k) {
    return k.size() >= f.size() && k.compare(0, f.size(), f) == 0 && (k.size() == f.size() || k[f.size()] == '/');
  };
  const auto drop = [&](auto& keys) {
    for (auto it = keys.begin(); it != keys.end();) {
      if (under(*it)) it = keys.erase(it);
      else ++it;
    }
  };
  drop(s.files);
  drop(s.dirs);
  drop(s.dirty_files);
  drop(s.dirty_dirs);
  drop(s.made_keys);
  drop(s.markers);
  for (auto it = s.held.begin(); it != s.held.end();) {
    if (under(it->first)) it = s.held.erase(it);
    else ++it;
  }
  // The directory that named it changed.
  const std::size_t at = f.rfind('/');
  if (at != std::string::npos && at > 0) s.dirty_dirs.insert(f.substr(0, at));
}

void moved(const fs::path& from, const fs::path& to) {
  BatchState& s = state();
  if (!s.open || s.committing) return;
  const std::string f = key_of(from), t = key_of(to);
  if (f.empty() || t.empty() || f == t || !inside_root(s, f) || !inside_root(s, t)) return;
  const bool owned = owned_key(s, f);
  const auto under = [&](const std::string& k) {
    return k.size() >= f.size() && k.compare(0, f.size(), f) == 0 && (k.size() == f.size() || k[f.size()] == '/');
  };
  // Each name at or under `from` becomes the same name at or under `to`.
  std::vector<std::string> found;
  const auto carry = [&](auto& keys) {
    found.clear();
    for (const std::string& k : keys)
      if (under(k)) found.push_back(k);
    for (const std::string& k : found) {
      keys.erase(k);
      keys.insert(t + k.substr(f.size()));
    }
  };
  carry(s.files);
  carry(s.dirs);
  carry(s.dirty_files);
  carry(s.dirty_dirs);
  carry(s.made_keys);
  // Should this program be killed, the new names are deleted as the old
  // ones would have been.
  for (const std::string& k : found) note_made(s, t + k.substr(f.size()));
  std::error_code ec;
  const bool is_dir = fs::is_directory(fs::symlink_status(to, ec));
  if (owned) {
    // What the batch made keeps its place in it under the new name.
    (is_dir ? s.dirs : s.files).insert(t);
    s.dirty(t, is_dir);
  }
  // The directory that named `from` changed too.
  const std::size_t at = f.rfind('/');
  if (at != std::string::npos && at > 0) s.dirty_dirs.insert(f.substr(0, at));
}

InPlace write_in_place(const fs::path& p) {
  BatchState& s = state();
  if (!s.open || s.committing) return InPlace::no;
  const std::string k = key_of(p);
  if (k.empty() || !inside_root(s, k) || s.held.count(k) != 0) return InPlace::no;
  InPlace how = InPlace::made;
  if (owned_key(s, k)) {
    // A program handed the batch leaves what it was handed as it found it
    // until it hands the batch back: should it be killed part way through
    // the rewrite, the batch goes on with what it was handed. A file new
    // in a directory it was handed is its own (noted: a kill deletes it).
    if (s.joined && !owned_key_in(s.made_keys, s, k)) {
      std::error_code ec;
      if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) return InPlace::no;
      s.files.insert(k);
      note_made(s, k);
      s.dirty(k, false);
      return InPlace::new_file;
    }
    // Owned through its directory: noted as written (the next rewrite
    // finds the file).
    if (s.files.insert(k).second) how = InPlace::in_made_dir;
  } else {
    std::error_code ec;
    if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) return InPlace::no;
    s.files.insert(k);
    note_made(s, k);
    how = InPlace::new_file;
  }
  s.dirty(k, false);
  return how;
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

namespace {
// The bookkeeping of a change to the held registry `h`.
void note_held_change(BatchState& s, Held& h, Committer commit, bool settled) {
  if (g_crash_at > 0 && --g_crash_at == 0) ::kill(::getpid(), SIGKILL);
  if (commit) s.committer = std::move(commit);
  if (!h.commit) h.commit = s.committer;
  h.settled = settled;
}
}  // namespace

bool hold(const fs::path& file, const std::string& base, std::string&& now, Committer commit, bool settled) {
  BatchState& s = state();
  if (!s.open || s.committing) return false;
  const std::string k = key_of(file);
  if (k.empty() || !inside_root(s, k)) return false;
  auto it = s.held.find(k);
  if (it == s.held.end()) it = s.held.emplace(k, Held{base, std::move(now), nullptr, false}).first;
  else it->second.now = std::move(now);
  note_held_change(s, it->second, std::move(commit), settled);
  return true;
}

HeldContent held_for_change(const fs::path& file) {
  BatchState& s = state();
  if (!s.open || s.committing || s.held.empty()) return {};
  const auto it = s.held.find(key_of(file));
  if (it == s.held.end()) return {};
  return {&it->second.now, &it->second.base, it->second.settled};
}

bool held_changed(const fs::path& file, Committer commit, bool settled) {
  BatchState& s = state();
  if (!s.open || s.committing) return false;
  const auto it = s.held.find(key_of(file));
  if (it == s.held.end()) return false;
  note_held_change(s, it->second, std::move(commit), settled);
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
  // Writing out all the files is started first, so that their blocks are
  // placed together and the flushes that follow share journal commits. The
  // descriptors stay open for the flushes (up to a number that leaves the
  // process room: the rest are opened again there).
  std::vector<int> fds;
  fds.reserve(std::min<std::size_t>(s.dirty_files.size(), kHeldOpen));
  for (const std::string& k : s.dirty_files) {
    const int fd = ::open(k.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (fds.size() < kHeldOpen) fds.push_back(fd);
    else if (fd >= 0) ::close(fd);
  }
  if (!flush_all(s.dirty_files, O_NOFOLLOW, &fds) || !flush_all(s.dirty_dirs, O_DIRECTORY)) return false;
  s.dirty_files.clear();
  s.dirty_dirs.clear();
  // What this process made is about to be named: from here on a kill
  // leaves it (whole) to the directories, not to the deleting.
  if (s.made_fd >= 0 && ::ftruncate(s.made_fd, 0) != 0) return false;
  s.made_keys.clear();
  bool ok = true;
  s.committing = true;
  for (auto& [k, h] : s.held) {
    if (h.now == h.base) continue;
    // A registry only another process changed, when this one has no commit
    // for it, stays held (everything it names is flushed by now).
    if (!h.commit) h.commit = s.committer;
    if (!h.commit) continue;
    if (h.commit(fs::path(k), h.base, h.now)) h.base = h.now;
    else ok = false;
  }
  s.committing = false;
  // What the batch wrote is now on disk and named: later writes to it are
  // flushed as outside a batch.
  s.files.clear();
  s.dirs.clear();
  for (auto it = s.held.begin(); it != s.held.end();) {
    if (it->second.now == it->second.base) it = s.held.erase(it);
    else ++it;
  }
  // The program that handed the batch over sees the flush even when this
  // one is killed later.
  if (s.joined) hand_back();
  return ok;
}

std::string hand_over() {
  BatchState& s = state();
  if (!s.open || s.committing) return {};
  if (s.handoff.empty()) {
    // The hand-over, its temporary copies and the programs' lists live in a
    // directory of this process's own (mode 0700) in the private run
    // directory: no other user can put a file or a link in their place. Its
    // name carries the process id, so that the next run can clear it should
    // this one be killed.
    std::string reason;
    const std::string run = run_dir(reason);
    if (run.empty()) return {};
    std::string pattern = run + "/vokbatch-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    s.handoff = (fs::path(pattern) / "batch").string();
  }
  s.mark = new_mark();
  std::error_code ec;
  fs::remove(made_list(s.handoff, s.mark), ec);
  if (!write_file(s.handoff, serialize(s))) return {};
  return std::string(kHandOverVariable) + "=" + s.handoff;
}

void take_back() {
  BatchState& s = state();
  if (!s.open || s.handoff.empty()) return;
  std::string bytes;
  const std::string mark = s.mark;
  BatchState back;
  // Unchanged (the program did not take part, or was killed before it
  // handed the batch back): the batch is as it was handed over.
  const std::string list = made_list(s.handoff, mark);
  if (!read_file(s.handoff, bytes) || !deserialize(bytes, back) || back.mark == mark || back.root != s.root) {
    delete_made(s, list);
    return;
  }
  // What the program made is this process's own now: should this one be
  // killed in turn, the one that handed it the batch deletes it.
  if (s.joined) {
    for (const std::string& k : back.files)
      if (s.files.count(k) == 0) note_made(s, k);
    for (const std::string& k : back.dirs)
      if (s.dirs.count(k) == 0) note_made(s, k);
  }
  deserialize(bytes, s);
  for (auto& [k, h] : s.held)
    if (!h.commit) h.commit = s.committer;
  std::error_code ec;
  fs::remove(list, ec);
}

void hand_back_now() { hand_back(); }

std::uint64_t lock_term(const fs::path& lockfile) {
  const BatchState& s = state();
  if (!s.open || s.committing) return 0;
  for (const BatchState::Lock& l : s.locks)
    if (l.path == lockfile.native()) return s.term;
  return 0;
}

bool holds_lock(const fs::path& lockfile) {
  const BatchState& s = state();
  if (!s.open) return false;
  for (const BatchState::Lock& l : s.locks)
    if (l.path == lockfile.string() || same_file(l.path, lockfile)) return true;
  return false;
}

bool hold_lock(const fs::path& lockfile) {
  BatchState& s = state();
  if (!s.open || s.committing || s.joined) return holds_lock(lockfile);
  if (holds_lock(lockfile)) return true;
  const std::string k = key_of(lockfile);
  if (k.empty() || !inside_root(s, k)) return false;
  const int fd = open_lock_file(k);
  if (fd < 0) return false;
  // Another user's run that holds it is waited for a bounded time only;
  // the report names the folder.
  if (!take_folder_lock(fd, LOCK_EX, fs::path(k).parent_path().string())) {
    ::close(fd);
    return false;
  }
  s.locks.push_back({k, fd});
  return true;
}

void release_locks() {
  BatchState& s = state();
  if (!s.joined) s.release_locks();
}

void note_marker(const fs::path& marker) {
  BatchState& s = state();
  if (!s.open || s.committing) return;
  const std::string k = key_of(marker);
  if (!k.empty() && inside_root(s, k)) s.markers.insert(k);
}

std::string marker_text() {
  // Inside a batch, the process that opened it: a program handed the batch
  // ends long before the batch does.
  const BatchState& s = state();
  const long pid = static_cast<long>(::getpid());
  return (s.open && !s.owner.empty() ? s.owner : std::to_string(pid) + " " + process_start(pid)) + "\n";
}

bool write_marker(const fs::path& marker) {
  const std::string text = marker_text();
  // Readable by this user alone: a marker that others may read or write is
  // no record a run acts on (see marker_state()).
  const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

std::string process_stat(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  const std::size_t at = line.rfind(')');
  return at == std::string::npos ? std::string() : line.substr(at + 1);
}

bool process_running(long pid) {
  if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
  std::istringstream rest(process_stat(pid));
  std::string state;
  return !(rest >> state) || (state != "Z" && state != "X");
}

MarkerState marker_state(const fs::path& marker) {
  {
    // A marker of the open batch names the process that opened it, which
    // runs while the batch is open (a program handed the batch ends with
    // it): only whether it is still there is asked.
    const BatchState& s = state();
    if (s.open && !s.markers.empty() && s.markers.count(key_of(marker)) != 0) {
      std::error_code ec;
      return fs::symlink_status(marker, ec).type() == fs::file_type::not_found ? MarkerState::none : MarkerState::live;
    }
  }
  std::ifstream in(marker);
  if (!in) {
    std::error_code ec;
    return fs::symlink_status(marker, ec).type() == fs::file_type::not_found ? MarkerState::none : MarkerState::stale;
  }
  // A marker is one short line: what follows is not read.
  std::string text(128, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return marker_state_of(text);
}

MarkerState marker_state_of(std::string_view text) {
  std::istringstream in{std::string(text)};
  long pid = 0;
  std::string start;
  if (!(in >> pid >> start) || pid <= 0) return MarkerState::stale;
  const std::string now = process_start(pid);
  return !now.empty() && now == start ? MarkerState::live : MarkerState::stale;
}

bool marker_stale(const fs::path& marker) {
  {
    const BatchState& s = state();
    if (s.open && !s.markers.empty() && s.markers.count(key_of(marker)) != 0) return false;
  }
  return marker_state(marker) == MarkerState::stale;
}

}  // namespace batch

namespace testing {
void abandon_import_batch() { state().clear(); }
void join_handed_batch(const std::string& entry) {
  const std::size_t eq = entry.find('=');
  if (eq == std::string::npos) return;
  BatchState& s = state();
  s.clear();
  ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
  vm::base::join_handed_batch(s);
}
void hand_batch_back() { hand_back(); }
void crash_at_held_change(int n) { g_crash_at = n; }
std::vector<std::string> awaiting_flush() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const std::string& k : state().dirty_files)
    if (fs::is_regular_file(fs::symlink_status(k, ec))) out.push_back(k);
  return out;
}
}  // namespace testing

}  // namespace vm::base
