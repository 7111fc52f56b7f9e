#include "testkit/other_user.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testkit {
namespace {

// The users this kit makes are named "vokt-<pid>-<six letters>": the id of
// the process that made it (so that what a killed test process left can be
// told and removed) and letters of its own (so that test processes side by
// side never share one). At most 32 characters, as useradd wants.
constexpr std::string_view kPrefix = "vokt-";

std::optional<OtherUser> look_up(const std::string& name) {
  struct passwd* pw = ::getpwnam(name.c_str());
  if (pw == nullptr) return std::nullopt;
  return OtherUser{pw->pw_uid, pw->pw_gid, name};
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The process that made a user of this kit; 0 for any other name.
pid_t maker_of(std::string_view name) {
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 9 || name.size() - dash - 1 != 6) return 0;
  long v = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return static_cast<pid_t>(v);
}

// Runs useradd or userdel, as an argument vector: 0 when it succeeded.
int run_tool(const char* tool, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string t = tool;
  argv.push_back(t.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execv(tool, argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string find_tool(const char* name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
    const std::string p = std::string(dir) + name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

// Ends what still runs as `uid` (only the tests' own processes run as a
// user the tests made), then removes the user. useradd and userdel refuse
// while another holds the password file's lock: asked again for a while.
void remove_user(const std::string& name, uid_t uid) {
  const std::string userdel = find_tool("userdel");
  if (userdel.empty()) return;
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (auto dir = std::unique_ptr<DIR, int (*)(DIR*)>(::opendir("/proc"), &::closedir)) {
      while (dirent* e = ::readdir(dir.get())) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        struct stat st {};
        if (pid <= 0 || *end != '\0') continue;
        if (::stat((std::string("/proc/") + e->d_name).c_str(), &st) == 0 && st.st_uid == uid)
          ::kill(static_cast<pid_t>(pid), SIGKILL);
      }
    }
    run_tool(userdel.c_str(), {name});
    if (!look_up(name)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Users of this kit whose maker no longer runs: a test process that was
// killed left them.
void remove_left_users() {
  std::vector<std::pair<std::string, uid_t>> left;
  ::setpwent();
  while (struct passwd* pw = ::getpwent()) {
    const pid_t maker = maker_of(pw->pw_name);
    if (maker > 0 && maker != ::getpid() && process_gone(maker)) left.emplace_back(pw->pw_name, pw->pw_uid);
  }
  ::endpwent();
  for (const auto& [name, uid] : left) remove_user(name, uid);
}

// The user this process made, removed when the process ends (whether its
// tests passed or not); a child forked from it that ends leaves it be.
class MadeUser {
 public:
  ~MadeUser() {
    if (user_ && maker_ == ::getpid()) remove_user(user_->name, user_->uid);
  }
  std::optional<OtherUser> user_;
  pid_t maker_ = 0;
  std::string why_;
  bool tried_ = false;
};

MadeUser& made() {
  static MadeUser m;
  return m;
}

std::string random_letters() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  std::string s;
  for (int i = 0; i < 6; ++i) s += kLetters[rd() % (sizeof kLetters - 1)];
  return s;
}

}  // namespace

std::optional<OtherUser> other_user(std::string& why) {
  if (::geteuid() != 0) {
    why = "needs root, to make and be a second local user";
    return std::nullopt;
  }
  MadeUser& m = made();
  if (m.user_) return m.user_;
  if (m.tried_) {
    why = m.why_;
    return std::nullopt;
  }
  m.tried_ = true;
  m.maker_ = ::getpid();
  remove_left_users();
  const std::string useradd = find_tool("useradd");
  if (useradd.empty()) {
    why = m.why_ = "cannot make a second local user: no useradd";
    return std::nullopt;
  }
  const std::string name = std::string(kPrefix) + std::to_string(::getpid()) + "-" + random_letters();
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int rc = run_tool(useradd.c_str(), {"-M", "-N", "-s", "/usr/sbin/nologin", name});
    if (auto u = look_up(name)) {
      m.user_ = u;
      return u;
    }
    if (rc != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  why = m.why_ = "cannot make the second local user " + name + " (useradd)";
  return std::nullopt;
}

int run_as(const OtherUser& user, const std::function<int()>& fn, double seconds) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
        ::setresuid(user.uid, user.uid, user.uid) != 0)
      ::_exit(255);
    int rc = 255;
    try {
      rc = fn();
    } catch (...) {
      rc = 255;
    }
    ::_exit(rc & 0xff);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (got < 0) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

bool make_shared_folder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec || ::chmod(path.c_str(), 01777) != 0) return false;
  for (fs::path p = fs::path(path).parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return false;
    if ((st.st_mode & S_IXOTH) != 0) break;
    if (::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH) != 0) return false;
  }
  return true;
}

namespace {

bool read_setting(const std::string& file, std::string& value) {
  std::FILE* f = std::fopen(file.c_str(), "r");
  if (f == nullptr) return false;
  char buf[32] = {};
  const bool got = std::fgets(buf, sizeof buf, f) != nullptr;
  std::fclose(f);
  value = buf;
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return got && !value.empty();
}

bool write_setting(const std::string& file, const std::string& value) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (f == nullptr) return false;
  const bool put = std::fputs(value.c_str(), f) >= 0;
  return std::fclose(f) == 0 && put;
}

}  // namespace

namespace {

// What the processes that have the protections off share: their ids and
// the values the first found, which the last one out puts back. The file
// goes with the last one out; one taken away before it was locked is
// opened again.
constexpr const char* kProtectionsState = "/tmp/vok-testkit-link-protections";

int lock_protections_state() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(kProtectionsState, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat held {
    }, now{};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::lstat(kProtectionsState, &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino)
      return fd;
    ::close(fd);
  }
  return -1;
}

struct ProtectionsState {
  std::vector<long> holders;                               // processes that still run
  std::vector<std::pair<std::string, std::string>> saved;  // file, value
};

ProtectionsState read_protections_state(int fd) {
  ProtectionsState s;
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("pid ", 0) == 0) {
      const long pid = std::atol(line.c_str() + 4);
      if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) s.holders.push_back(pid);
    } else if (line.rfind("saved ", 0) == 0) {
      const std::size_t space = line.find(' ', 6);
      if (space != std::string::npos) s.saved.emplace_back(line.substr(6, space - 6), line.substr(space + 1));
    }
  }
  return s;
}

void write_protections_state(int fd, const ProtectionsState& s) {
  std::string text;
  for (const long pid : s.holders) text += "pid " + std::to_string(pid) + "\n";
  for (const auto& [file, value] : s.saved) text += "saved " + file + " " + value + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

LinkProtectionsOff::LinkProtectionsOff() {
  const int fd = lock_protections_state();
  if (fd < 0) {
    ok_ = false;
    return;
  }
  ProtectionsState s = read_protections_state(fd);
  if (s.holders.empty()) s.saved.clear();
  for (const char* name : {"symlinks", "hardlinks", "regular", "fifos"}) {
    const std::string file = std::string("/proc/sys/fs/protected_") + name;
    std::string value;
    if (!read_setting(file, value)) {
      ok_ = false;
      continue;
    }
    if (value == "0") continue;
    if (!write_setting(file, "0")) {
      ok_ = false;
      continue;
    }
    s.saved.emplace_back(file, value);
  }
  s.holders.push_back(static_cast<long>(::getpid()));
  write_protections_state(fd, s);
  ::close(fd);
  held_ = true;
}

LinkProtectionsOff::~LinkProtectionsOff() {
  if (!held_) return;
  const int fd = lock_protections_state();
  if (fd < 0) return;
  ProtectionsState s = read_protections_state(fd);
  const auto me = std::find(s.holders.begin(), s.holders.end(), static_cast<long>(::getpid()));
  if (me != s.holders.end()) s.holders.erase(me);
  if (s.holders.empty()) {
    for (const auto& [file, value] : s.saved) write_setting(file, value);
    ::unlink(kProtectionsState);
  } else {
    write_protections_state(fd, s);
  }
  ::close(fd);
}

}  // namespace testkit
