#include "vmbase/baseinit.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "vmbase/envsect.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/units.hpp"

namespace vm {
namespace base {
namespace {
const char* g_version = nullptr;
bool (*g_secret_source)(std::string&) = nullptr;
}  // namespace

void set_version_for_testing(const char* version) { g_version = version; }

void set_secret_source_for_testing(bool (*source)(std::string&)) { g_secret_source = source; }

bool read_secret(std::string_view prompt, std::string& secret) {
  secret.clear();
  if (g_secret_source) return g_secret_source(secret);
  std::fwrite(prompt.data(), 1, prompt.size(), stdout);
  std::fflush(stdout);
  int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  const bool own = fd >= 0;
  if (!own) fd = STDIN_FILENO;
  termios old{};
  const bool tty = ::tcgetattr(fd, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  bool ok = false;
  char c;
  while (::read(fd, &c, 1) == 1) {
    ok = true;
    if (c == '\n') break;
    secret += c;
  }
  if (tty) ::tcsetattr(fd, TCSAFLUSH, &old);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (own) ::close(fd);
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  return ok;
}

}  // namespace base

void BASEINIT(int& status) {
  base::reset_messages();
  base::reset_units();
  base::reset_sfile();
  base::reset_env();
  status = 0;
}

void ALMINF(const int& code, FStr text) {
  if (code == 12) text.assign(base::g_version ? base::g_version : base::kLibraryVersion);
  else text.blank();
}

void MESREV(int& major, int& minor, int& patch) {
  char version[64];
  ALMINF(12, FStr(version));
  int parts[3] = {0, 0, 0};
  const std::string_view v = CFStr(version).trimmed();
  std::size_t at = 0;
  for (int& part : parts) {
    std::size_t end = at;
    while (end < v.size() && v[end] >= '0' && v[end] <= '9' && end - at < 9) ++end;
    for (std::size_t i = at; i < end; ++i) part = part * 10 + (v[i] - '0');
    if (end >= v.size() || v[end] != '.') break;
    at = end + 1;
  }
  major = parts[0];
  minor = parts[1];
  patch = parts[2];
}

void TTINIT() {}

void TTWLIN(CFStr line) {
  const std::string_view t = line.trimmed();
  std::fwrite(t.data(), 1, t.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void TT1IN(char& ch, int& status) {
  const int c = std::fgetc(stdin);
  status = c == EOF ? -1 : 0;
  ch = c == EOF ? ' ' : static_cast<char>(c);
}

void TTEND() { std::fflush(stdout); }

void TTDISP() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace vm
