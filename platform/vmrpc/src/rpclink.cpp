#include "vmrpc/rpclink.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <rpc/pmap_clnt.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "vmbase/sfile.hpp"

namespace vm::rpc {
namespace {

constexpr unsigned long kFirstTransient = 0x40000000UL;
constexpr unsigned long kTransientCount = 0x20000000UL;

std::string announcement(unsigned long program, unsigned long version) {
  std::string reason;
  const std::string dir = base::run_dir(reason);
  if (dir.empty()) return {};
  char name[64];
  std::snprintf(name, sizeof name, "/rpc-%lx-%lu", program, version);
  return dir + name;
}

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

std::string this_host() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// An address of /proc/net/tcp, "0100007F:1F90": the address word as the
// kernel stores it, then the port.
bool parse_endpoint(const std::string& field, std::uint32_t& addr, unsigned& port) {
  const auto colon = field.find(':');
  if (colon != 8 || field.size() != 13) return false;
  const std::string addr_text = field.substr(0, 8), port_text = field.substr(9);
  char* end = nullptr;
  const unsigned long a = std::strtoul(addr_text.c_str(), &end, 16);
  if (*end) return false;
  const unsigned long p = std::strtoul(port_text.c_str(), &end, 16);
  if (*end || p > 65535) return false;
  addr = static_cast<std::uint32_t>(a);
  port = static_cast<unsigned>(p);
  return true;
}

}  // namespace

int listen_loopback(int& port, std::string& reason) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    reason = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

unsigned long announce(unsigned long version, int port, std::string& reason) {
  std::random_device rd;
  std::mt19937 gen(rd() ^ static_cast<unsigned>(::getpid()));
  std::uniform_int_distribution<unsigned long> pick(0, kTransientCount - 1);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const unsigned long program = kFirstTransient + pick(gen);
    const std::string path = announcement(program, version);
    if (path.empty()) {
      base::run_dir(reason);
      return 0;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      reason = path + ": " + std::strerror(errno);
      return 0;
    }
    const std::string text = std::to_string(port) + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (ok) return program;
    ::unlink(path.c_str());
    reason = path + ": cannot be written";
    return 0;
  }
  reason = "no free program number";
  return 0;
}

void withdraw(unsigned long program, unsigned long version) {
  const std::string path = announcement(program, version);
  if (!path.empty()) ::unlink(path.c_str());
}

int announced_port(unsigned long program, unsigned long version) {
  const std::string path = announcement(program, version);
  if (path.empty()) return 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[16] = {};
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long port = std::strtol(buf, &end, 10);
  if (end == buf || (*end && *end != '\n') || port < 1 || port > 65535) return 0;
  return static_cast<int>(port);
}

bool portmapper_running() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in a = loopback(111);
  bool up = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  if (!up && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    up = ::poll(&p, 1, 200) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  ::close(fd);
  return up;
}

bool portmapper_set(unsigned long program, unsigned long version, int port) {
  if (!portmapper_running()) return false;
  return ::pmap_set(program, version, IPPROTO_TCP, static_cast<unsigned short>(port)) != 0;
}

void portmapper_unset(unsigned long program, unsigned long version) {
  if (portmapper_running()) ::pmap_unset(program, version);
}

bool is_local_host(const std::string& host) {
  if (host == "127.0.0.1" || host == "localhost") return true;
  const std::string me = this_host();
  return !me.empty() && host == me;
}

CLIENT* create_client(const std::string& host, unsigned long program, unsigned long version) {
  if (is_local_host(host)) {
    // Port 0 makes the library ask the portmapper on loopback.
    sockaddr_in a = loopback(announced_port(program, version));
    int sock = RPC_ANYSOCK;
    CLIENT* c = ::clnttcp_create(&a, program, version, &sock, 0, 0);
    if (c) ::fcntl(sock, F_SETFD, FD_CLOEXEC);
    return c;
  }
  return ::clnt_create(host.c_str(), program, version, "tcp");
}

bool peer_is_own_user(int fd) {
  sockaddr_in peer{}, self{};
  socklen_t pl = sizeof peer, sl = sizeof self;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0 || peer.sin_family != AF_INET) return false;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &sl) != 0 || self.sin_family != AF_INET) return false;
  if (peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) return false;
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::getline(tcp, line);  // the heading
  while (std::getline(tcp, line)) {
    std::istringstream in(line);
    std::string slot, local, remote, state, queues, timer, retransmits;
    long uid = -1;
    if (!(in >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    std::uint32_t la = 0, ra = 0;
    unsigned lp = 0, rp = 0;
    if (!parse_endpoint(local, la, lp) || !parse_endpoint(remote, ra, rp)) continue;
    // The peer's end: its local side is the peer, its remote side is us.
    if (la == peer.sin_addr.s_addr && lp == ntohs(peer.sin_port) && ra == self.sin_addr.s_addr &&
        rp == ntohs(self.sin_port))
      return uid == static_cast<long>(::geteuid());
  }
  return false;
}

SigpipeGuard::SigpipeGuard() {
  sigset_t pipe, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &old_);
  sigemptyset(&pending);
  was_pending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
}

SigpipeGuard::~SigpipeGuard() {
  sigset_t pipe, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigemptyset(&pending);
  if (!was_pending_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
    const timespec none{0, 0};
    ::sigtimedwait(&pipe, nullptr, &none);
  }
  ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

void serve(const volatile std::sig_atomic_t& stop) {
  while (!stop) {
    fd_set ready = svc_fdset;
    timeval tv{0, 200000};
    const int n = ::select(FD_SETSIZE, &ready, nullptr, nullptr, &tv);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (n > 0) ::svc_getreqset(&ready);
  }
}

bool same_secret(const std::string& a, const std::string& b) {
  unsigned diff = static_cast<unsigned>(a.size() ^ b.size());
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

bool read_secret(const std::string& path, std::string& secret, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    reason = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    reason = path + ": not a regular file";
    return false;
  }
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(fd);
    reason = path + ": must belong to this user and be readable by no one else (mode 0600)";
    return false;
  }
  char buf[258] = {};
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n < 0) {
    reason = path + ": cannot be read";
    return false;
  }
  std::string s(buf, static_cast<std::size_t>(n));
  s = s.substr(0, s.find('\n'));
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (s.empty() || s.size() > 256) {
    reason = path + ": holds no secret of 1 to 256 characters on its first line";
    return false;
  }
  secret = s;
  return true;
}

}  // namespace vm::rpc
