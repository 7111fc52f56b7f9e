#include "vmipc/csa_ipc.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "vmipc/csa_layout.hpp"

extern char** environ;

namespace csa {

struct SemSet {
  int id = 0;
  std::vector<sem_t*> sems;
};

namespace {

constexpr const char* kShmDir = "/dev/shm/";

void free_set(SemSet* s) {
  if (!s) return;
  for (sem_t* p : s->sems)
    if (p) sem_close(p);
  delete s;
}

std::string posix_sem(int id, int index) { return "/" + sem_name(id, index); }
std::string posix_shm(int id) { return "/" + shm_name(id); }

// A named semaphore lies in /dev/shm as "sem.NAME"; it must be this user's.
bool sem_ours(int id, int index) {
  struct stat st {};
  const std::string p = std::string(kShmDir) + "sem." + sem_name(id, index);
  return ::stat(p.c_str(), &st) == 0 && st.st_uid == ::geteuid();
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

SemSetPtr SemCreateSet(int id, int count) {
  SemSetPtr set(new SemSet{id, {}}, &free_set);
  for (int i = 0; i < count; ++i) {
    sem_t* s = sem_open(posix_sem(id, i).c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (s == SEM_FAILED) {
      for (int j = 0; j < i; ++j) sem_unlink(posix_sem(id, j).c_str());
      return SemSetPtr(nullptr, &free_set);
    }
    set->sems.push_back(s);
  }
  return set;
}

SemSetPtr SemOpenSet(int id, int count) {
  SemSetPtr set(new SemSet{id, {}}, &free_set);
  for (int i = 0; i < count; ++i) {
    if (!sem_ours(id, i)) return SemSetPtr(nullptr, &free_set);
    sem_t* s = sem_open(posix_sem(id, i).c_str(), 0);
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
  if (index < 0 || index >= static_cast<int>(set.sems.size())) return -1;
  sem_t* s = set.sems[static_cast<std::size_t>(index)];
  if (ms == 0) {
    if (sem_trywait(s) == 0) return 0;
    return errno == EAGAIN ? 100 : -1;
  }
  if (ms < 0) {
    while (sem_wait(s) != 0)
      if (errno != EINTR) return -1;
    return 0;
  }
  const timespec until = deadline_after(ms);
  while (sem_clockwait(s, CLOCK_MONOTONIC, &until) != 0) {
    if (errno == ETIMEDOUT) return 100;
    if (errno != EINTR) return -1;
  }
  return 0;
}

int SemRelease(SemSet& set, int index) {
  if (index < 0 || index >= static_cast<int>(set.sems.size())) return -1;
  sem_t* s = set.sems[static_cast<std::size_t>(index)];
  int v = 0;
  if (sem_getvalue(s, &v) != 0) return -1;
  if (v >= 1) return 0;  // a largest count of 1
  return sem_post(s) == 0 ? 0 : -1;
}

Shm ShmCreate(int id, int size) {
  Shm m;
  const int fd = shm_open(posix_shm(id).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return m;
  if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, size) != 0) {
    ::close(fd);
    shm_unlink(posix_shm(id).c_str());
    return m;
  }
  m.fd = fd;
  return m;
}

Shm ShmOpen(int id) {
  Shm m;
  const int fd = shm_open(posix_shm(id).c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return m;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || st.st_size < kSegmentSize) {
    ::close(fd);
    return m;
  }
  m.fd = fd;
  return m;
}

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

void RemoveObjects(int id) {
  shm_unlink(posix_shm(id).c_str());
  RemoveSemaphores(id);
}

void RemoveSemaphores(int id) {
  for (int i = 0; i < kSemaphores; ++i) sem_unlink(posix_sem(id, i).c_str());
}

int RemoveStaleObjects() {
  DIR* d = ::opendir(kShmDir);
  if (!d) return 0;
  std::vector<int> stale;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    std::string_view hexpart;
    if (n.substr(0, 4) == "SHM_") hexpart = n.substr(4);
    else if (n.substr(0, 8) == "sem.SEM_") {
      hexpart = n.substr(8);
      const std::size_t us = hexpart.find('_');
      if (us == std::string_view::npos) continue;
      hexpart = hexpart.substr(0, us);
    } else {
      continue;
    }
    unsigned v = 0;
    if (!parse_hex(hexpart, v) || v == 0 || v > 0x7fffffffu) continue;
    struct stat st {};
    const std::string path = std::string(kShmDir) + std::string(n);
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    const int pid = static_cast<int>(v);
    if (pid == static_cast<int>(::getpid()) || process_alive(pid)) continue;
    bool seen = false;
    for (int s : stale) seen = seen || s == pid;
    if (!seen) stale.push_back(pid);
  }
  ::closedir(d);
  for (int pid : stale) RemoveObjects(pid);
  return static_cast<int>(stale.size());
}

bool process_alive(pid_t pid) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // A process that has ended but is not yet reaped has ended.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return true;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

ServerProcess ProcStart(const std::vector<std::string>& argv) {
  ServerProcess p;
  if (argv.empty()) return p;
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
