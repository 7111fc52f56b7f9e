#include "testkit/run_program.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "testkit/files.hpp"

extern char** environ;

namespace testkit {
namespace {

std::string name_of(const std::string& setting) { return setting.substr(0, setting.find('=')); }

// `env` first, then each setting of this process whose name it leaves
// alone. The X display of the session running the tests is not passed on:
// a program under test with no input script would open its windows there
// and wait for a user (a test names the display it starts in `env`).
std::vector<std::string> environment(const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  for (char** e = environ; *e; ++e) {
    const std::string setting(*e);
    bool replaced = name_of(setting) == "DISPLAY" || name_of(setting) == "VMW32_DISPLAY";
    for (const std::string& s : env) replaced = replaced || name_of(s) == name_of(setting);
    if (!replaced) all.push_back(setting);
  }
  return all;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (std::string& t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

Outcome run_program(const std::vector<std::string>& argv, const TempDir& dir, const std::vector<std::string>& env) {
  return run_program_in(dir.path(), argv, dir, env);
}

Outcome run_program_in(const std::string& cwd, const std::vector<std::string>& argv, const TempDir& dir,
                       const std::vector<std::string>& env) {
  Outcome run;
  if (argv.empty()) return run;
  std::vector<std::string> args = argv;
  std::vector<char*> arg_ptrs = pointers(args);
  std::vector<std::string> settings;
  settings = environment(env);
  std::vector<char*> env_ptrs = pointers(settings);
  const std::string out = dir.file("stdout.txt");
  const std::string err = dir.file("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  run.started = true;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  }
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

Outcome run_shell(const std::string& line) {
  Outcome run;
  std::FILE* p = ::popen(line.c_str(), "r");
  if (!p) return run;
  run.started = true;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) run.out.append(buf, n);
  const int st = ::pclose(p);
  run.code = st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  if (st != -1 && WIFSIGNALED(st)) run.signal = WTERMSIG(st);
  return run;
}

namespace {

using Clock = std::chrono::steady_clock;

bool before(Clock::time_point end) { return Clock::now() < end; }
Clock::time_point after(double seconds) {
  return Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}
void nap() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

Background::Background(const std::vector<std::string>& argv, const TempDir& dir, const std::string& name,
                       const std::vector<std::string>& env)
    : out_(dir.file(name + ".out")), err_(dir.file(name + ".err")) {
  if (argv.empty()) return;
  std::vector<std::string> args = argv;
  std::vector<char*> arg_ptrs = pointers(args);
  std::vector<std::string> settings;
  settings = environment(env);
  std::vector<char*> env_ptrs = pointers(settings);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) pid_ = pid;
}

Background::~Background() { stop(); }

std::string Background::out() const { return slurp(out_); }
std::string Background::err() const { return slurp(err_); }

std::string Background::wait_output(int lines, double seconds) const {
  const auto end = after(seconds);
  for (;;) {
    const std::string o = out();
    int n = 0;
    for (char c : o) n += c == '\n' ? 1 : 0;
    if (n >= lines || !before(end)) return o;
    nap();
  }
}

bool Background::wait_for(const std::string& text, double seconds) const {
  const auto end = after(seconds);
  for (;;) {
    if (out().find(text) != std::string::npos) return true;
    if (!before(end)) return false;
    nap();
  }
}

bool Background::running() {
  if (pid_ <= 0 || done_) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    done_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return r == 0;
}

int Background::wait(double seconds) {
  const auto end = after(seconds);
  while (running() && before(end)) nap();
  return done_ ? code_ : -1;
}

void Background::stop() {
  if (!running()) return;
  ::kill(pid_, SIGTERM);
  if (wait(5) == -1 && running()) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    done_ = true;
  }
}

Outcome run_program_within(const std::vector<std::string>& argv, const TempDir& dir, double seconds,
                           const std::vector<std::string>& env) {
  Outcome run;
  Background b(argv, dir, "run", env);
  if (!b.started()) return run;
  run.started = true;
  run.code = b.wait(seconds);
  b.stop();
  run.out = b.out();
  run.err = b.err();
  return run;
}

}  // namespace testkit

namespace testkit {

Measured run_measured(const std::vector<std::string>& argv, const std::string& cwd, const std::string& log) {
  Measured m;
  if (argv.empty()) return m;
  std::vector<std::string> args = argv;
  std::vector<char*> arg_ptrs = pointers(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return m;
  int ws = 0;
  rusage ru{};
  if (wait4(pid, &ws, 0, &ru) != pid) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  m.peak_kb = ru.ru_maxrss;
  m.cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                  static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  m.code = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  return m;
}

}  // namespace testkit
