#include "vmrpc/rpclink.hpp"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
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
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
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

// A row of the kernel's table of IPv4 TCP sockets (/proc/net/tcp): the
// socket's two ends, its state, its owner and its inode (0 once no process
// holds the socket: an orphan or a connection in its time-wait).
struct TcpRow {
  std::uint32_t local_addr = 0, remote_addr = 0;  // the address words as the kernel stores them
  unsigned local_port = 0, remote_port = 0;
  unsigned state = 0;
  unsigned long uid = 0;
  unsigned long inode = 0;
};

constexpr unsigned kEstablished = 0x01;
constexpr unsigned kListening = 0x0A;

bool hex_field(std::string_view t, unsigned long& v) {
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  return ec == std::errc() && end == t.data() + t.size() && !t.empty();
}

bool decimal_field(std::string_view t, unsigned long& v) {
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  return ec == std::errc() && end == t.data() + t.size() && !t.empty();
}

// An end of a row, "0100007F:1F90": the address word as the kernel stores
// it, then the port.
bool parse_endpoint(std::string_view field, std::uint32_t& addr, unsigned& port) {
  unsigned long a = 0, p = 0;
  if (field.size() != 13 || field[8] != ':' || !hex_field(field.substr(0, 8), a) || !hex_field(field.substr(9), p) ||
      p > 65535)
    return false;
  addr = static_cast<std::uint32_t>(a);
  port = static_cast<unsigned>(p);
  return true;
}

// "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt
// uid timeout inode ...": the fields 1, 2, 3, 7 and 9 (from 0).
bool parse_row(std::string_view line, TcpRow& row) {
  std::string_view field[10];
  std::size_t n = 0, pos = 0;
  while (n < 10) {
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) return false;
    const std::size_t end = std::min(line.find(' ', pos), line.size());
    field[n++] = line.substr(pos, end - pos);
    pos = end;
  }
  unsigned long state = 0;
  if (!parse_endpoint(field[1], row.local_addr, row.local_port) ||
      !parse_endpoint(field[2], row.remote_addr, row.remote_port) || !hex_field(field[3], state) || state > 0xff ||
      !decimal_field(field[7], row.uid) || !decimal_field(field[9], row.inode))
    return false;
  row.state = static_cast<unsigned>(state);
  return true;
}

// The rows of the kernel's table; empty when it cannot be read.
std::vector<TcpRow> tcp_rows() {
  std::vector<TcpRow> rows;
  const int fd = ::open("/proc/net/tcp", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return rows;
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::string_view all(text);
  std::size_t pos = all.find('\n');  // past the heading
  while (pos != std::string_view::npos && pos + 1 < all.size()) {
    const std::size_t end = all.find('\n', pos + 1);
    TcpRow row;
    if (parse_row(all.substr(pos + 1, (end == std::string_view::npos ? all.size() : end) - pos - 1), row))
      rows.push_back(row);
    pos = end;
  }
  return rows;
}

// A socket some process holds: a connection whose owner may be asked.
bool live(const TcpRow& r) { return r.inode != 0; }

// The two ends of a connected IPv4 socket: ours and the other side's.
bool ends(int fd, sockaddr_in& self, sockaddr_in& peer) {
  socklen_t pl = sizeof peer, sl = sizeof self;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) == 0 && peer.sin_family == AF_INET &&
         ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &sl) == 0 && self.sin_family == AF_INET;
}

// Whether a row is the other side's end of our connection: its local end is
// the other side, its remote end is us.
bool other_end(const TcpRow& r, const sockaddr_in& self, const sockaddr_in& peer) {
  return r.local_addr == peer.sin_addr.s_addr && r.local_port == ntohs(peer.sin_port) &&
         r.remote_addr == self.sin_addr.s_addr && r.remote_port == ntohs(self.sin_port);
}

// One socket of the kernel, looked up by its exact ends through the socket
// diagnostics (NETLINK_SOCK_DIAG): what a row of /proc/net/tcp says of it,
// at the cost of one request however many sockets the machine holds.
enum class Lookup { found, none, failed };

Lookup diag_lookup(std::uint32_t local_addr, unsigned local_port, std::uint32_t remote_addr, unsigned remote_port,
                   TcpRow& row) {
  const int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (nl < 0) return Lookup::failed;
  struct {
    nlmsghdr head;
    inet_diag_req_v2 req;
  } ask{};
  ask.head.nlmsg_len = sizeof ask;
  ask.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.head.nlmsg_flags = NLM_F_REQUEST;
  ask.head.nlmsg_seq = 1;
  ask.req.sdiag_family = AF_INET;
  ask.req.sdiag_protocol = IPPROTO_TCP;
  ask.req.idiag_states = ~0U;
  ask.req.id.idiag_src[0] = local_addr;
  ask.req.id.idiag_sport = htons(static_cast<std::uint16_t>(local_port));
  ask.req.id.idiag_dst[0] = remote_addr;
  ask.req.id.idiag_dport = htons(static_cast<std::uint16_t>(remote_port));
  ask.req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  ask.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  Lookup result = Lookup::failed;
  if (::sendto(nl, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof ask)) {
    alignas(nlmsghdr) char buf[8192];
    pollfd p{nl, POLLIN, 0};
    ssize_t n = -1;
    while (::poll(&p, 1, 1000) == 1 && (n = ::recv(nl, buf, sizeof buf, 0)) < 0 && errno == EINTR) {
    }
    int left = static_cast<int>(std::max<ssize_t>(n, 0));
    for (auto* h = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
      if (h->nlmsg_seq != 1) continue;
      if (h->nlmsg_type == NLMSG_ERROR) {
        const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
        if (h->nlmsg_len >= NLMSG_LENGTH(sizeof *e) && e->error == -ENOENT) result = Lookup::none;
        break;
      }
      if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) break;
      const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
      row.local_addr = m->id.idiag_src[0];
      row.local_port = ntohs(m->id.idiag_sport);
      row.remote_addr = m->id.idiag_dst[0];
      row.remote_port = ntohs(m->id.idiag_dport);
      row.state = m->idiag_state;
      row.uid = m->idiag_uid;
      row.inode = m->idiag_inode;
      result = Lookup::found;
      break;
    }
  }
  ::close(nl);
  return result;
}

// The socket at the other side of our connection, by the diagnostics. When
// it is not there, our own end is looked up as well: a kernel that finds
// neither answers no such lookups (its diagnostics for TCP are missing),
// and `failed` says the table must be read instead.
Lookup other_side(const sockaddr_in& self, const sockaddr_in& peer, TcpRow& row) {
  const Lookup l =
      diag_lookup(peer.sin_addr.s_addr, ntohs(peer.sin_port), self.sin_addr.s_addr, ntohs(self.sin_port), row);
  if (l != Lookup::none) return l;
  TcpRow mine;
  return diag_lookup(self.sin_addr.s_addr, ntohs(self.sin_port), peer.sin_addr.s_addr, ntohs(peer.sin_port), mine) ==
                 Lookup::found
             ? Lookup::none
             : Lookup::failed;
}

// The sockets the checks of the other side look at: by the diagnostics the
// other side's socket alone (none when it is not there) and, with
// `listener` and while no process holds that socket yet, the socket
// listening on the other side's address and port, as the kernel finds it
// for a new connection; where the diagnostics fail, the whole table.
std::vector<TcpRow> rows_facing(const sockaddr_in& self, const sockaddr_in& other, bool listener) {
  TcpRow row;
  switch (other_side(self, other, row)) {
    case Lookup::found: break;
    case Lookup::none: return {};
    case Lookup::failed: return tcp_rows();
  }
  std::vector<TcpRow> rows{row};
  TcpRow listening;
  if (listener && row.state == kEstablished && !live(row) &&
      diag_lookup(other.sin_addr.s_addr, ntohs(other.sin_port), 0, 0, listening) == Lookup::found)
    rows.push_back(listening);
  return rows;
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
      reason = "no run directory: " + reason;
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
    if (!c) return nullptr;
    ::fcntl(sock, F_SETFD, FD_CLOEXEC);
    // The client is connected and has sent nothing yet. A server that is
    // gone may have left its port to anyone: what listens there now must be
    // this user's, or root's.
    if (!server_is_own_user(sock)) {
      std::fprintf(stderr, "The server on 127.0.0.1 port %d is not of this user: refused\n", ntohs(a.sin_port));
      clnt_destroy(c);
      rpc_createerr.cf_stat = RPC_SYSTEMERROR;
      rpc_createerr.cf_error.re_errno = EACCES;
      return nullptr;
    }
    return c;
  }
  return ::clnt_create(host.c_str(), program, version, "tcp");
}

bool peer_is_own_user(int fd) {
  sockaddr_in self{}, peer{};
  if (!ends(fd, self, peer) || peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) return false;
  // A peer that has closed its end (an orphan, a time-wait) is owned by no
  // one: the kernel lists it with uid 0 and no inode.
  for (const TcpRow& r : rows_facing(self, peer, false))
    if (other_end(r, self, peer) && r.state == kEstablished && live(r)) return r.uid == ::geteuid();
  return false;
}

bool server_is_own_user(int fd) {
  sockaddr_in self{}, server{};
  if (!ends(fd, self, server) || server.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) return false;
  auto trusted = [](const TcpRow& r) { return r.uid == ::geteuid() || r.uid == 0; };
  const std::vector<TcpRow> rows = rows_facing(self, server, true);
  bool waiting = false;  // the server's end exists, not yet taken by a process
  for (const TcpRow& r : rows) {
    if (!other_end(r, self, server) || r.state != kEstablished) continue;
    if (live(r)) return trusted(r);
    waiting = true;
  }
  if (!waiting) return false;
  // A connection the server has not accepted yet belongs to the socket that
  // listens on its address and port (only sockets of one user can share a
  // port).
  for (const TcpRow& r : rows)
    if (r.state == kListening && live(r) && r.local_port == ntohs(server.sin_port) &&
        (r.local_addr == server.sin_addr.s_addr || r.local_addr == htonl(INADDR_ANY)) && r.remote_port == 0)
      return trusted(r);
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
