#include "vmbase/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>

#include "vmbase/calltable.hpp"
#include "vmbase/import_batch.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/prgwait.hpp"
#include "vmbase/zepentry.hpp"

extern char** environ;

namespace vm {
namespace base {
namespace {

std::optional<std::vector<std::string>>& test_args() {
  static std::optional<std::vector<std::string>> a;
  return a;
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&fa_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&fa_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &fa_; }

 private:
  posix_spawn_file_actions_t fa_;
};

class SpawnAttr {
 public:
  SpawnAttr() { posix_spawnattr_init(&at_); }
  ~SpawnAttr() { posix_spawnattr_destroy(&at_); }
  SpawnAttr(const SpawnAttr&) = delete;
  SpawnAttr& operator=(const SpawnAttr&) = delete;
  posix_spawnattr_t* get() { return &at_; }

 private:
  posix_spawnattr_t at_;
};

// While a started program is waited for, a request to end this one (SIGTERM,
// or SIGINT where it is not ignored) is passed on to it: the program ends
// with its run and undoes what it made, then this one ends as asked. A
// request this program holds back (blocked, as vokrun holds back SIGTERM
// until it has shown the status of its run) reaches it during the wait, so
// that none that came before the program started is lost, and is raised
// again, held back, once the program has ended.
volatile sig_atomic_t g_waited_child = 0;
volatile sig_atomic_t g_forwarded = 0;

extern "C" void forward_to_child(int sig) {
  if (g_waited_child > 0) ::kill(static_cast<pid_t>(g_waited_child), sig);
  g_forwarded = sig;
}

class ForwardEndRequests {
 public:
  // Installed before the program starts, so that no request falls between
  // its start and the wait; `started` names it once it runs.
  ForwardEndRequests() {
    g_forwarded = 0;
    g_waited_child = 0;
    struct sigaction sa {};
    sa.sa_handler = forward_to_child;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, &old_term_);
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    forward_int_ = current.sa_handler == SIG_DFL;
    if (forward_int_) sigaction(SIGINT, &sa, &old_int_);
    sigset_t wait_mask;
    sigemptyset(&wait_mask);
    sigaddset(&wait_mask, SIGTERM);
    if (forward_int_) sigaddset(&wait_mask, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &wait_mask, &old_mask_);
  }
  void started(pid_t child) {
    g_waited_child = child;
    if (const int sig = g_forwarded; sig != 0) ::kill(child, sig);
  }
  ~ForwardEndRequests() {
    g_waited_child = 0;
    // Held back again first: a request from here on waits for this
    // program's own handling.
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
    if (forward_int_) sigaction(SIGINT, &old_int_, nullptr);
    // Asked to end: this program now does, as the signal would have made it.
    if (const int sig = g_forwarded; sig != 0) {
      g_forwarded = 0;
      ::raise(sig);
    }
  }
  ForwardEndRequests(const ForwardEndRequests&) = delete;
  ForwardEndRequests& operator=(const ForwardEndRequests&) = delete;

 private:
  struct sigaction old_term_ {};
  struct sigaction old_int_ {};
  sigset_t old_mask_{};
  bool forward_int_ = false;
};

// The environment of a program started: this one's, without a hand-over of
// an import batch unless `handed` is one.
std::vector<char*> child_environment(const std::string& handed) {
  const std::string key = std::string(batch::kHandOverVariable) + "=";
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e)
    if (std::string_view(*e).substr(0, key.size()) != key) env.push_back(*e);
  if (!handed.empty()) env.push_back(const_cast<char*>(handed.c_str()));
  env.push_back(nullptr);
  return env;
}

int spawn(const std::vector<std::string>& argv, int mode, const std::string& infile, const std::string& outfile,
          bool batch_program = false) {
  const bool wait = mode != 3;
  if (argv.empty() || argv[0].empty()) return -1;
  // A program of this system that is waited for takes part in an open
  // import batch; any other reads the workspace from disk: what the batch
  // wrote is flushed and named first.
  const std::string handed = batch_program && wait ? batch::hand_over() : std::string();
  if (handed.empty() && !batch::flush()) return -1;
  // Such a program may change the workspace itself: the batch's locks wait
  // for it no longer (they are taken again as needed).
  if (handed.empty()) batch::release_locks();
  const std::vector<char*> env = child_environment(handed);
  struct TakeBack {
    bool on;
    ~TakeBack() {
      if (on) batch::take_back();
    }
  } take_back{!handed.empty()};
  std::string prog = argv[0];
  if (prog.find('/') != std::string::npos) prog = resolve(prog);
  // A program named by its path runs only from a folder no one else can
  // change (the home's programs above all).
  if (prog.find('/') != std::string::npos && !program_may_run(prog)) return -1;
  SpawnActions fa;
  if (!infile.empty()) posix_spawn_file_actions_addopen(fa.get(), 0, resolve(infile).c_str(), O_RDONLY, 0);
  if (!outfile.empty())
    posix_spawn_file_actions_addopen(fa.get(), 1, outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  SpawnAttr at;
  // The child takes interrupts as a program normally does, even while this
  // one ignores them.
  sigset_t def;
  sigemptyset(&def);
  sigaddset(&def, SIGINT);
  posix_spawnattr_setsigdefault(at.get(), &def);
  // Nor does it hold back the requests to end that this one holds back;
  // but a program of this system (not under a debugger) gets them held back
  // until its start-up has set up its handling of them (AENTER lets them
  // through), so that one that comes while it loads is not lost to the
  // default action.
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  if (batch_program && (mode == 1 || mode == 4)) {
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
  } else {
    sigdelset(&mask, SIGTERM);
    sigdelset(&mask, SIGINT);
  }
  posix_spawnattr_setsigmask(at.get(), &mask);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (!wait) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(at.get(), flags);
  std::vector<char*> cargv;
  cargv.reserve(argv.size() + 1);
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv[0] = const_cast<char*>(prog.c_str());
  cargv.push_back(nullptr);
  pid_t pid = 0;
  std::optional<ForwardEndRequests> forward;
  if (wait) forward.emplace();
  const int rc = prog.find('/') != std::string::npos
                     ? posix_spawn(&pid, prog.c_str(), fa.get(), at.get(), cargv.data(), env.data())
                     : posix_spawnp(&pid, prog.c_str(), fa.get(), at.get(), cargv.data(), env.data());
  if (rc != 0) return -1;
  if (!wait) return 0;
  int st = 0;
  forward->started(pid);
  if (mode == 4 || mode == 5) {
    if (wait_serving_callbacks(pid, st) != 0) return -1;
  } else {
    while (::waitpid(pid, &st, 0) < 0) {
      if (errno != EINTR) return -1;
    }
  }
  forward.reset();
  if (WIFEXITED(st)) return WEXITSTATUS(st) == 127 ? -1 : WEXITSTATUS(st);
  return -2;
}

}  // namespace

std::vector<std::string> split_command(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t' || c == '\0') && !quoted) {
      if (in_word) out.push_back(cur);
      cur.clear();
      in_word = false;
    } else {
      cur += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(cur);
  return out;
}

int run_program(const std::vector<std::string>& argv, int mode, const std::string& infile, const std::string& outfile) {
  return spawn(argv, mode, infile, outfile);
}

int run_batch_program(const std::vector<std::string>& argv, int mode, const std::string& infile,
                      const std::string& outfile) {
  return spawn(argv, mode, infile, outfile, true);
}

int run_shell(const std::string& command, const std::string& infile, const std::string& outfile) {
  return spawn({"/bin/sh", "-c", command}, 1, infile, outfile);
}

std::vector<std::string> command_arguments() {
  if (test_args()) return *test_args();
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  std::size_t i = 0;
  bool first = true;
  while (i < all.size()) {
    std::size_t j = all.find('\0', i);
    if (j == std::string::npos) j = all.size();
    if (!first) out.push_back(all.substr(i, j - i));
    first = false;
    i = j + 1;
  }
  return out;
}

void set_command_arguments_for_testing(const std::vector<std::string>* args) {
  if (args) test_args() = *args;
  else test_args().reset();
}

}  // namespace base

void PRGEXE(CFStr command, const int& mode, CFStr infile, CFStr outfile) {
  const auto argv = base::split_command(command.trimmed());
  if (argv.empty()) return;
  const std::string in(infile.trimmed()), out(outfile.trimmed());
  if (base::run_program(argv, mode, in, out) == -1) {
    MESCHR(argv[0]);
    MESRTN("PRGEXE");
    NONFTL("Cannot start %1%");
  }
}

void OPRSYS(CFStr command) {
  const std::string cmd(command.trimmed());
  if (!cmd.empty()) base::run_shell(cmd, "", "");
}

void OSLINE(FStr text, int& status) {
  const auto args = base::command_arguments();
  std::string line;
  for (const auto& a : args) {
    if (!line.empty()) line += ' ';
    line += a;
  }
  text.assign(line);
  if (args.empty() || line.find_first_not_of(' ') == std::string::npos) status = -1;
  else status = static_cast<int>(line.size()) > text.n ? 1 : 0;
}

void CHRPNO(int& pid) { pid = static_cast<int>(::getpid()); }
int AM_I_ZUB() { return 0; }
int QIACOPEN() {
  auto* linked = BASE_Call().get<IntFn>(kLinkedSlot);
  return linked ? linked() : 0;
}

namespace {
std::string& iac_reply_text() {
  static std::string r;
  return r;
}
}  // namespace

void SetIacReply(CFStr value, const int& length) {
  iac_reply_text().assign(value.p, static_cast<std::size_t>(std::clamp(length, 0, value.n)));
}

namespace base {
std::string iac_reply() { return iac_reply_text(); }
}  // namespace base
void VMSRVR_DISCONNECT() {
  if (auto* end = BASE_Call().get<VoidFn>(kUnlinkSlot)) end();
}

}  // namespace vm
