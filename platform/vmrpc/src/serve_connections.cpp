// The dispatcher's loop over its connections (vmrpc/rpclink.hpp): part of
// the servers' library, which links libtirpc, since it makes the
// connections' transports itself.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "vmrpc/rpclink.hpp"

namespace vm::rpc {

namespace {

using Clock = std::chrono::steady_clock;

// What the bytes waiting on a connection hold, read by the record marking of
// RPC over TCP (RFC 5531, section 11): fragments of a 4-byte header (the top
// bit marks the last fragment of a record, the rest its length) and their
// bytes.
enum class Waiting { nothing, whole, part, too_long };

Waiting waiting_records(const unsigned char* p, std::size_t n, std::size_t max_record) {
  if (n == 0) return Waiting::nothing;
  std::size_t pos = 0, record = 0;
  while (pos < n) {
    if (n - pos < 4) return Waiting::part;
    const std::uint32_t word = (std::uint32_t{p[pos]} << 24) | (std::uint32_t{p[pos + 1]} << 16) |
                               (std::uint32_t{p[pos + 2]} << 8) | std::uint32_t{p[pos + 3]};
    const std::size_t len = word & 0x7fffffffU;
    record += len;
    if (record > max_record) return Waiting::too_long;
    pos += 4;
    if (n - pos < len) return Waiting::part;
    pos += len;
    if (word & 0x80000000U) record = 0;
  }
  // Whole only when the bytes end with a record: the library reads what is
  // there and would wait for the rest of a record it has begun.
  return record == 0 ? Waiting::whole : Waiting::part;
}

struct Connection {
  SVCXPRT* xprt = nullptr;
  std::size_t seen = 0;       // bytes waiting when last looked at
  Clock::time_point since{};  // when bytes of an unfinished record were first seen
};

}  // namespace

void serve_connections(const volatile std::sig_atomic_t& stop, int listen_fd, const std::function<bool(int)>& admit,
                       const ServeLimits& limits) {
  const int flags = ::fcntl(listen_fd, F_GETFL);
  if (flags >= 0) ::fcntl(listen_fd, F_SETFL, flags | O_NONBLOCK);
  std::map<int, Connection> conns;
  std::vector<unsigned char> peek;
  const auto deadline = std::chrono::milliseconds(limits.deadline_ms);
  auto end_connection = [&](std::map<int, Connection>::iterator it) {
    SVC_DESTROY(it->second.xprt);
    return conns.erase(it);
  };
  while (!stop) {
    // Connections whose unfinished records are waiting are looked at again
    // soon rather than selected, since their bytes keep them readable.
    bool waiting = false;
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listen_fd, &ready);
    int top = listen_fd;
    for (const auto& [fd, c] : conns) {
      if (c.seen > 0) {
        waiting = true;
        continue;
      }
      FD_SET(fd, &ready);
      top = std::max(top, fd);
    }
    timeval tv{0, waiting ? 20000 : 200000};
    const int n = ::select(top + 1, &ready, nullptr, nullptr, &tv);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (n > 0 && FD_ISSET(listen_fd, &ready)) {
      for (;;) {
        const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        // select() and the library's set of descriptors hold no more.
        if (fd >= FD_SETSIZE || !admit(fd)) {
          ::close(fd);
          continue;
        }
        // A reply the peer does not take fails the connection, not the server.
        const timeval send_limit{limits.deadline_ms / 1000, (limits.deadline_ms % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
        SVCXPRT* x = ::svc_fd_create(fd, 0, 0);
        if (!x) {
          ::close(fd);
          continue;
        }
        conns[fd] = Connection{x, 0, {}};
      }
    }
    const auto now = Clock::now();
    for (auto it = conns.begin(); it != conns.end();) {
      const int fd = it->first;
      Connection& c = it->second;
      if (c.seen == 0 && !(n > 0 && FD_ISSET(fd, &ready))) {
        ++it;
        continue;
      }
      int avail = 0;
      if (::ioctl(fd, FIONREAD, &avail) != 0) avail = -1;
      Waiting w = Waiting::nothing;
      if (avail > 0) {
        const auto bytes = static_cast<std::size_t>(avail);
        if (bytes == c.seen) {
          w = Waiting::part;  // nothing new since the last look
        } else if (bytes > limits.max_record + 64) {
          w = Waiting::too_long;  // more than a call and its record marks
        } else {
          peek.resize(bytes);
          const ssize_t got = ::recv(fd, peek.data(), bytes, MSG_PEEK | MSG_DONTWAIT);
          w = got <= 0 ? Waiting::nothing
                       : waiting_records(peek.data(), static_cast<std::size_t>(got), limits.max_record);
        }
      }
      if (w == Waiting::too_long) {
        it = end_connection(it);
        continue;
      }
      if (w == Waiting::part) {
        if (c.seen == 0) c.since = now;
        c.seen = static_cast<std::size_t>(avail);
        if (now - c.since > deadline) {
          it = end_connection(it);
          continue;
        }
        ++it;
        continue;
      }
      // Whole records, or an end of the connection (or an error) for the
      // library to see and close.
      c.seen = 0;
      fd_set one;
      FD_ZERO(&one);
      FD_SET(fd, &one);
      ::svc_getreqset(&one);
      if (!FD_ISSET(fd, &svc_fdset)) {
        it = conns.erase(it);  // the library has closed it
        continue;
      }
      ++it;
    }
  }
  for (auto it = conns.begin(); it != conns.end();) it = end_connection(it);
}

}  // namespace vm::rpc
