// Killing a converter run as a user's kill -9 would, every process of it at
// once: the run is stopped first, then each process below it and itself.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "testkit/programs.hpp"

extern char** environ;

namespace testkit {

// Starts build/bin/vokrun with `words` in `dir`, standard input empty and
// its output (both streams) to `log`; the process, or -1. With `tmpdir`
// the run's temporary files (and what a killed run leaves of them) go
// there.
inline pid_t start_vokrun(const std::filesystem::path& dir, const std::vector<std::string>& words,
                          const std::filesystem::path& log, const std::filesystem::path& tmpdir = {}) {
  const std::string vokrun = testkit::built("vokrun");
  std::vector<const char*> argv{vokrun.c_str()};
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  const std::string tmp = "TMPDIR=" + tmpdir.string();
  std::vector<char*> env;
  for (char** v = environ; *v; ++v)
    if (tmpdir.empty() || std::string_view(*v).substr(0, 7) != "TMPDIR=") env.push_back(*v);
  if (!tmpdir.empty()) env.push_back(const_cast<char*>(tmp.c_str()));
  env.push_back(nullptr);
  pid_t pid = 0;
  const int e = posix_spawn(&pid, vokrun.c_str(), &fa, nullptr, const_cast<char* const*>(argv.data()), env.data());
  posix_spawn_file_actions_destroy(&fa);
  return e == 0 ? pid : -1;
}

// The state letter of `pid` ('T' stopped, 'Z' ended...), or 'X' when gone.
inline char state_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 'X';
  const std::size_t at = line.rfind(')');
  return at != std::string::npos && at + 2 < line.size() ? line[at + 2] : 'X';
}

// The processes `pid` started that still run (or wait to be reaped): the
// children of each of its threads.
inline std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "children");
    for (pid_t child = 0; in >> child;) out.push_back(child);
  }
  return out;
}

// Waits (up to `seconds`) until the program started as `pid` holds back
// SIGTERM (vokrun does so first thing): a request sent earlier would end
// it before it could show a status. While it waits for its program the
// kernel shows the signal as taken, not held back, so a program of its
// own started counts too. False when it never did, or has ended already
// (a run quicker than the look).
inline bool wait_until_holding_back_term(pid_t pid, const std::string& program, double seconds) {
  const std::string dir = "/proc/" + std::to_string(pid);
  for (double waited = 0; waited < seconds; waited += 0.002) {
    const char state = state_of(pid);
    if (state == 'Z' || state == 'X') return false;
    std::ifstream comm(dir + "/comm");
    std::string name;
    if (!std::getline(comm, name)) return false;
    if (name == program) {
      if (!children_of(pid).empty()) return true;
      std::ifstream status(dir + "/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0) {
          const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
          if (blocked & (1ULL << (SIGTERM - 1))) return true;
        }
    }
    ::usleep(2000);
  }
  return false;
}

// Every process below `pid` that still runs (or waits to be reaped): its
// children, theirs, and so on.
inline std::vector<pid_t> descendants(pid_t pid) {
  std::vector<pid_t> out;
  for (const pid_t child : children_of(pid)) {
    out.push_back(child);
    for (const pid_t p : descendants(child)) out.push_back(p);
  }
  return out;
}

// Kills a process and every process below it (the converter runs as a
// program that vokrun starts), and waits until the processes below it have
// ended, as they have once a kill -9 returns: one that ended and is not yet
// reaped (its parent killed with it) has ended. A process killed in the
// middle of a system call ends when the call does, which on a busy machine
// may take seconds: it is given a minute. False when one runs on after it.
inline bool kill_tree(pid_t pid) {
  // Stopped for good (a program it was starting is its child by then).
  ::kill(pid, SIGSTOP);
  for (int i = 0; i < 5000; ++i) {
    const char st = state_of(pid);
    if (st == 'T' || st == 't' || st == 'Z' || st == 'X') break;
    ::usleep(200);
  }
  const std::vector<pid_t> children = children_of(pid);
  bool ended = true;
  for (const pid_t child : children) ended = kill_tree(child) && ended;
  ::kill(pid, SIGKILL);
  const auto gone = [](pid_t p) {
    const char st = state_of(p);
    return st == 'Z' || st == 'X';
  };
  for (const pid_t child : children) {
    for (int i = 0; i < 60000 && !gone(child); ++i) ::usleep(1000);
    ended = gone(child) && ended;
  }
  return ended;
}

}  // namespace testkit
