#include "testkit/other_user.hpp"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace testkit {
namespace {

constexpr const char* kName = "vokother";

std::optional<OtherUser> look_up() {
  struct passwd* pw = ::getpwnam(kName);
  if (pw == nullptr) return std::nullopt;
  return OtherUser{pw->pw_uid, pw->pw_gid, kName};
}

}  // namespace

std::optional<OtherUser> other_user(std::string& why) {
  if (::geteuid() != 0) {
    why = "needs root, to make and be a second local user";
    return std::nullopt;
  }
  if (auto u = look_up()) return u;
  // Test binaries run side by side: useradd refuses while another holds the
  // password file's lock, so ask again for a while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int rc = std::system("useradd -M -N -s /usr/sbin/nologin vokother >/dev/null 2>&1");
    if (auto u = look_up()) return u;
    if (rc != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  why = "cannot make the second local user vokother (useradd)";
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

}  // namespace testkit
