// Aids shared by the servers and clients of the inter-application link.
//
// Servers listen on 127.0.0.1 only. Each announces its port in the private
// run directory of its user (a file "rpc-<program>-<version>" holding the
// port, created exclusively with mode 0600) and registers with the
// portmapper when one answers on loopback. Clients of a host of this machine
// look for the announcement first and ask the portmapper only when there is
// none, so the link works without a portmapper.
#pragma once

#include "vmrpc/tirpc.h"

#include <signal.h>

#include <csignal>
#include <functional>
#include <string>

namespace vm::rpc {

// A listening TCP socket bound to 127.0.0.1 on a port the kernel picks;
// `port` receives it. -1 (and a reason) on failure.
int listen_loopback(int& port, std::string& reason);

// Claims a transient program number (0x40000000 to 0x5fffffff) whose
// announcement does not exist yet and announces `port` under it. 0 (and a
// reason) on failure.
unsigned long announce(unsigned long version, int port, std::string& reason);
// Removes an announcement made by this process.
void withdraw(unsigned long program, unsigned long version);
// The port announced for a program and version; 0 when none is announced or
// the announcement is not a port.
int announced_port(unsigned long program, unsigned long version);

// Whether a portmapper answers on 127.0.0.1 (a connection is tried for at
// most 200 milliseconds).
bool portmapper_running();
// Registers a TCP program with the portmapper when one runs; false otherwise.
bool portmapper_set(unsigned long program, unsigned long version, int port);
void portmapper_unset(unsigned long program, unsigned long version);

// Whether a host name means this machine: "127.0.0.1", "localhost" or this
// computer's name.
bool is_local_host(const std::string& host);

// A TCP client of program/version on host. A host of this machine is reached
// at its announced port on 127.0.0.1; without an announcement, and for other
// hosts, the portmapper of the host names the port. A server of this machine
// must be this user's or root's (server_is_own_user): another's is refused
// with a message on the standard error before anything is sent to it.
// nullptr on failure, with the library's creation error set
// (clnt_pcreateerror reports it).
CLIENT* create_client(const std::string& host, unsigned long program, unsigned long version);

// Whether the peer of the connected TCP socket `fd` is a process of this
// user: the kernel, asked for that one socket by the connection's ends
// through its socket diagnostics (NETLINK_SOCK_DIAG; where it has none, its
// table /proc/net/tcp), must show the peer's end of the loopback connection
// established, held by a process (a socket inode that is not 0) and owned
// by this process's user. A peer that has closed its end is no one's: the
// kernel shows its socket with uid 0.
bool peer_is_own_user(int fd);

// Whether the server's end of the connected TCP socket `fd`, a loopback
// connection, belongs to this process's user or to root: the server's end
// as the kernel shows it (looked up as for peer_is_own_user), held by a
// process, or while the server has not accepted the connection yet, the
// socket listening on its address and port.
bool server_is_own_user(int fd);

// Holds SIGPIPE back while it lives: a call on a connection the server has
// closed then fails with an error instead of ending the program. A SIGPIPE
// raised meanwhile is taken away before the mask is restored.
class SigpipeGuard {
 public:
  SigpipeGuard();
  ~SigpipeGuard();
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t old_{};
  bool was_pending_ = false;
};

// Serves the registered programs (svc_getreqset) until `stop` is set; the
// flag is looked at every 200 milliseconds.
void serve(const volatile std::sig_atomic_t& stop);

// Serves the registered programs on the connections of the listening socket
// `listen_fd` until `stop` is set. The socket is not the library's: each
// connection is accepted here and handed to the library only when `admit`
// takes it (a refused one is closed at once, before any of its bytes is
// read). A call goes to the library only once its whole record has arrived,
// so a peer that sends part of a record holds up no one else; a record that
// is not whole within `deadline_ms` of its first byte, or that is longer
// than `max_record` bytes, ends its connection, and so does a reply the peer
// does not take within `deadline_ms`.
struct ServeLimits {
  int deadline_ms = 2000;
  std::size_t max_record = 256 * 1024;
};
void serve_connections(const volatile std::sig_atomic_t& stop, int listen_fd, const std::function<bool(int)>& admit,
                       const ServeLimits& limits = {});

// Compares two secrets in time that does not depend on where they differ.
bool same_secret(const std::string& a, const std::string& b);

// Reads the secret of an authentication file: its first line without the
// line end, at most 256 characters. The file must be a regular file of this
// user that neither its group nor others may read or write; false (and a
// reason) otherwise.
bool read_secret(const std::string& path, std::string& secret, std::string& reason);

}  // namespace vm::rpc
