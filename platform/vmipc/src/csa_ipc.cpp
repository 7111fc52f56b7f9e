#include "vmipc/csa_ipc.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vmbase/path.hpp"
#include "vmbase/sfile.hpp"
#include "vmipc/csa_layout.hpp"

extern char** environ;

namespace csa {

struct SemSet {
  int id = 0;
  std::vector<sem_t*> sems;
};

namespace {

constexpr const char* kShmDir = "/dev/shm/";
constexpr std::size_t kKeyDigits = 16;
// Fresh keys tried when a name is taken already.
constexpr int kKeyTries = 16;

void free_set(SemSet* s) {
  if (!s) return;
  for (sem_t* p : s->sems)
    if (p) sem_close(p);
  delete s;
}

bool valid_key(std::string_view k) {
  if (k.size() != kKeyDigits) return false;
  for (char c : k)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string new_key() {
  unsigned char bytes[kKeyDigits / 2];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    got += static_cast<std::size_t>(n);
  }
  std::string k;
  for (unsigned char b : bytes) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", b);
    k += h;
  }
  return k;
}

// The key file of an owner id in the private run directory; "" when that
// directory is not safe (`why`, when given, says why).
std::string key_file(int id, std::string* why = nullptr) {
  std::string reason;
  const std::string dir = vm::base::run_dir(reason);
  if (dir.empty()) {
    if (why) *why = "no run directory: " + reason;
    return {};
  }
  return dir + "/csa-" + hex(static_cast<unsigned>(id));
}

// A regular file of this user that nobody else may read or write.
bool private_file(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::string read_key(int id) {
  const std::string path = key_file(id);
  if (path.empty()) return {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  char buf[kKeyDigits + 1] = {};
  const bool ok = ::fstat(fd, &st) == 0 && private_file(st) && ::read(fd, buf, sizeof buf) == kKeyDigits;
  ::close(fd);
  const std::string k(buf, ok ? kKeyDigits : 0);
  return valid_key(k) ? k : std::string();
}

// Claims an owner id with a new key: its key file made exclusively. False
// when the id is claimed already or the file cannot be made.
bool claim_key(int id, std::string& key, std::string* why = nullptr) {
  const std::string path = key_file(id, why);
  key = new_key();
  if (path.empty()) return false;
  if (key.empty()) {
    if (why) *why = "no random key: " + std::string(std::strerror(errno));
    return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  if (!ok && why) *why = path + ": " + (errno ? std::strerror(errno) : "cannot be written");
  ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// A new key for an id this process claimed (its names were taken).
bool rekey(int id, std::string& key) {
  const std::string path = key_file(id);
  key = new_key();
  if (path.empty() || key.empty()) return false;
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  const bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

void drop_key(int id) {
  const std::string path = key_file(id);
  if (!path.empty()) ::unlink(path.c_str());
}

std::string posix_sem(int id, std::string_view key, int index) { return "/" + sem_name(id, key, index); }
std::string posix_shm(int id, std::string_view key) { return "/" + shm_name(id, key); }

// A named semaphore lies in /dev/shm as "sem.NAME"; it must be this user's
// and private.
bool sem_ours(int id, std::string_view key, int index) {
  struct stat st {};
  const std::string p = std::string(kShmDir) + "sem." + sem_name(id, key, index);
  return ::lstat(p.c_str(), &st) == 0 && private_file(st);
}

timespec deadline_after(int ms) {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

bool parse_hex(std::string_view s, unsigned& v) {
  if (s.empty() || s.size() > 8) return false;
  v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return true;
}

}  // namespace

namespace {
// Makes the semaphores of `id` under `key`; on failure none is left, and
// `taken` says whether a name existed already.
SemSetPtr make_set(int id, const std::string& key, int count, bool& taken, std::string* why) {
  SemSetPtr set(new SemSet{id, {}}, &free_set);
  taken = false;
  for (int i = 0; i < count; ++i) {
    sem_t* s = sem_open(posix_sem(id, key, i).c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (s == SEM_FAILED) {
      taken = errno == EEXIST;
      if (why)
        *why = "semaphore " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + std::strerror(errno);
      set.reset();
      for (int j = 0; j < i; ++j) sem_unlink(posix_sem(id, key, j).c_str());
      return SemSetPtr(nullptr, &free_set);
    }
    set->sems.push_back(s);
  }
  return set;
}
}  // namespace

SemSetPtr SemCreateSet(int id, int count, std::string* why) {
  // Under the id's key; the first to make objects for the id claims it.
  // Names taken under a key of before are another process's set (the id
  // is in use); under a key just claimed, another user's guess.
  std::string key = read_key(id);
  bool claimed = false;
  if (key.empty()) {
    claimed = claim_key(id, key, why);
    if (!claimed) key = read_key(id);
    if (key.empty()) return SemSetPtr(nullptr, &free_set);
  }
  for (int attempt = 0; attempt < kKeyTries; ++attempt) {
    bool taken = false;
    SemSetPtr set = make_set(id, key, count, taken, why);
    if (set) return set;
    if (!taken || !claimed || !rekey(id, key)) break;
  }
  if (claimed) drop_key(id);
  return SemSetPtr(nullptr, &free_set);
}

SemSetPtr SemOpenSet(int id, int count) {
  SemSetPtr set(new SemSet{id, {}}, &free_set);
  const std::string key = read_key(id);
  if (key.empty()) return SemSetPtr(nullptr, &free_set);
  for (int i = 0; i < count; ++i) {
    if (!sem_ours(id, key, i)) return SemSetPtr(nullptr, &free_set);
    sem_t* s = sem_open(posix_sem(id, key, i).c_str(), 0);
    if (s == SEM_FAILED) return SemSetPtr(nullptr, &free_set);
    set->sems.push_back(s);
  }
  return set;
}

int SemCloseSet(SemSetPtr& set) {
  set.reset();
  return 0;
}

int SemWait(SemSet& set, int index, int seconds) { return SemWaitMs(set, index, seconds < 0 ? -1 : seconds * 1000); }

int SemWaitMs(SemSet& set, int index, int ms) {
  if (index < 0 || index >= static_cast<int>(set.sems.size())) return kSemFailed;
  sem_t* s = set.sems[static_cast<std::size_t>(index)];
  if (ms == 0) {
    if (sem_trywait(s) == 0) return kSemSignalled;
    return errno == EAGAIN ? kSemTimedOut : kSemFailed;
  }
  if (ms < 0) {
    while (sem_wait(s) != 0)
      if (errno != EINTR) return kSemFailed;
    return kSemSignalled;
  }
  const timespec until = deadline_after(ms);
  while (sem_clockwait(s, CLOCK_MONOTONIC, &until) != 0) {
    if (errno == ETIMEDOUT) return kSemTimedOut;
    if (errno != EINTR) return kSemFailed;
  }
  return kSemSignalled;
}

int SemRelease(SemSet& set, int index) {
  if (index < 0 || index >= static_cast<int>(set.sems.size())) return -1;
  sem_t* s = set.sems[static_cast<std::size_t>(index)];
  int v = 0;
  if (sem_getvalue(s, &v) != 0) return -1;
  if (v >= 1) return 0;  // a largest count of 1
  return sem_post(s) == 0 ? 0 : -1;
}

Shm ShmCreate(int id, int size, std::string* why) {
  Shm m;
  // Under the key of the id's semaphores; a segment made alone claims the id.
  std::string key = read_key(id);
  bool claimed = false;
  if (key.empty()) {
    claimed = claim_key(id, key, why);
    if (!claimed) key = read_key(id);
    if (key.empty()) return m;
  }
  for (int attempt = 0; attempt < kKeyTries; ++attempt) {
    const int fd = shm_open(posix_shm(id, key).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (why) *why = std::string("the shared memory segment: ") + std::strerror(errno);
      // A name taken already: a new key, unless semaphores use this one.
      if (errno == EEXIST && claimed && rekey(id, key)) continue;
      break;
    }
    if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, size) != 0) {
      if (why) *why = std::string("the shared memory segment: ") + std::strerror(errno);
      ::close(fd);
      shm_unlink(posix_shm(id, key).c_str());
      break;
    }
    m.fd = fd;
    return m;
  }
  if (claimed) drop_key(id);
  return m;
}

Shm ShmOpen(int id) {
  Shm m;
  const std::string key = read_key(id);
  if (key.empty()) return m;
  const int fd = shm_open(posix_shm(id, key).c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return m;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !private_file(st) || st.st_size < kSegmentSize) {
    ::close(fd);
    return m;
  }
  m.fd = fd;
  return m;
}

std::string ObjectKey(int id) { return read_key(id); }

int ShmExists(int id) {
  Shm m = ShmOpen(id);
  if (m.fd < 0) return 0;
  ShmClose(m);
  return 1;
}

void* ShmMapView(const Shm& shm) {
  if (shm.fd < 0) return nullptr;
  void* p = ::mmap(nullptr, kSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, shm.fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

int ShmUnmapView(void* address) { return address && ::munmap(address, kSegmentSize) == 0 ? 1 : 0; }

int ShmClose(Shm& shm) {
  if (shm.fd < 0) return 0;
  const int r = ::close(shm.fd) == 0 ? 1 : 0;
  shm.fd = -1;
  return r;
}

namespace {
// The owner id a name in /dev/shm is made for ("SHM_<id>..." or
// "sem.SEM_<id>_..."), or 0 when it is none of ours.
int owner_of_name(std::string_view n) {
  std::string_view hexpart;
  if (n.substr(0, 4) == "SHM_") hexpart = n.substr(4);
  else if (n.substr(0, 8) == "sem.SEM_") hexpart = n.substr(8);
  else return 0;
  hexpart = hexpart.substr(0, hexpart.find('_'));
  unsigned v = 0;
  if (!parse_hex(hexpart, v) || v == 0 || v > 0x7fffffffu) return 0;
  return static_cast<int>(v);
}

// Removes this user's objects in /dev/shm made for owner id `id` (of any
// key), the semaphores only when `semaphores_only`.
void remove_named(int id, bool semaphores_only) {
  DIR* d = ::opendir(kShmDir);
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    const std::string n(e->d_name);
    if (owner_of_name(n) != id || (semaphores_only && n.rfind("sem.", 0) != 0)) continue;
    struct stat st {};
    if (::lstat((std::string(kShmDir) + n).c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    names.push_back(n);
  }
  ::closedir(d);
  for (const std::string& n : names) {
    if (n.rfind("sem.", 0) == 0) sem_unlink(("/" + n.substr(4)).c_str());
    else shm_unlink(("/" + n).c_str());
  }
}
}  // namespace

void RemoveObjects(int id) {
  remove_named(id, false);
  drop_key(id);
}

void RemoveSemaphores(int id) { remove_named(id, true); }

int RemoveStaleObjects() {
  std::vector<int> stale;
  const auto note = [&](int pid) {
    if (pid <= 0 || pid == static_cast<int>(::getpid()) || process_alive(pid)) return;
    for (int s : stale)
      if (s == pid) return;
    stale.push_back(pid);
  };
  if (DIR* d = ::opendir(kShmDir)) {
    while (dirent* e = ::readdir(d)) {
      const int pid = owner_of_name(e->d_name);
      struct stat st {};
      const std::string path = std::string(kShmDir) + e->d_name;
      if (pid == 0 || ::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
      note(pid);
    }
    ::closedir(d);
  }
  // Key files whose owners no longer run.
  std::string reason;
  const std::string run = vm::base::run_dir(reason);
  if (DIR* d = run.empty() ? nullptr : ::opendir(run.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string_view n(e->d_name);
      unsigned v = 0;
      if (n.substr(0, 4) != "csa-" || !parse_hex(n.substr(4), v) || v == 0 || v > 0x7fffffffu) continue;
      note(static_cast<int>(v));
    }
    ::closedir(d);
  }
  for (int pid : stale) RemoveObjects(pid);
  return static_cast<int>(stale.size());
}

bool process_alive(pid_t pid) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // A process that has ended but is not yet reaped has ended.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // Without its stat line it may have been reaped since: it runs only when
  // it can still be signalled.
  if (!std::getline(in, line)) return ::kill(pid, 0) == 0 || errno == EPERM;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

ServerProcess ProcStart(const std::vector<std::string>& argv) {
  ServerProcess p;
  if (argv.empty() || !vm::base::program_may_run(argv[0])) return p;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc == 0) p.pid = pid;
  return p;
}

int ProcExitCode(ServerProcess& p) {
  if (p.ended) return p.exit_code;
  if (p.pid <= 0) return -1;
  int st = 0;
  pid_t r;
  do r = ::waitpid(p.pid, &st, WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == 0) return kStillActive;
  if (r < 0) return process_alive(p.pid) ? kStillActive : -1;
  p.ended = true;
  p.exit_code = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : 1;
  // A program's own 259 must not read as "still running".
  if (p.exit_code == kStillActive) p.exit_code = 1;
  return p.exit_code;
}

int ProcExitCodeOther(pid_t pid) { return process_alive(pid) ? kStillActive : 0; }

bool ProcWait(ServerProcess& p, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const int c = ProcExitCode(p);
    if (c != kStillActive) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool ProcWaitOther(pid_t pid, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (!process_alive(pid)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool ProcTerminate(pid_t pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

}  // namespace csa
