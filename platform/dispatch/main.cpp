// vmdispatch: the dispatcher of the inter-application link.
//
// A program of the system starts it with the command line "vmdispatch BLOCK",
// BLOCK being the descriptor, in hexadecimal, of the 264-byte start block it
// inherits: offset 0 holds the descriptor of the pipe to signal on, offset 4
// receives the program number (1 when the start fails), offset 8 holds the
// authentication file's path (NUL-terminated, empty when none). Nothing else
// is inherited.
//
// The dispatcher listens on 127.0.0.1 only and serves a caller only when the
// caller's end of the connection, as it is accepted, is established and held
// by a process of this user: any other connection (another user's, or one
// whose caller has already closed its end and so belongs to no one) is
// closed at once, before any of it is read, and a call is served only on a
// connection so taken. A call is served once its whole record has arrived, so a
// slow caller holds up no other; one that does not finish its record within
// two seconds loses its connection. Replies nobody fetches are kept up to
// 100 a requester and 1,000 in all; beyond that the oldest is dropped with a
// message. Senders hand in
// commands (procedure 1, with the authentication file's secret when one was
// named) and fetch the replies (procedure 2); the program takes the commands
// (100), replies (101), announces itself (102) and ends the link (103), which
// ends the dispatcher. A sender still waiting then gets no reply.
#include <rpc/rpc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "vmrpc/iac.h"
#include "vmrpc/rpclink.hpp"

// The dispatch routine rpcgen writes for the server.
extern "C" void iac_dispatch_1(svc_req* rq, SVCXPRT* xprt);

namespace {

constexpr std::size_t kBlockSize = 264;
constexpr std::size_t kMaxQueued = 1000;
constexpr std::size_t kLineMax = 1024;
constexpr std::size_t kRepliesPerRequester = 100;
constexpr std::size_t kMaxReplies = 1000;

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

struct Command {
  unsigned ticket = 0;
  std::string requester;
  std::string command;
};

struct Reply {
  std::string requester;
  std::string text;
};

struct Dispatcher {
  std::string secret;  // empty: no authentication file
  std::string program_host;
  unsigned next_ticket = 1;
  std::deque<Command> queued;  // handed in, not yet taken by the program
  std::deque<Command> served;  // taken, reply outstanding
  std::map<unsigned, Reply> replies;
  // The tickets of the replies not yet fetched, oldest first: of each
  // requester, and of all.
  std::map<std::string, std::deque<unsigned>> unfetched;
  std::deque<unsigned> unfetched_all;
};

Dispatcher g;

void forget(std::deque<unsigned>& order, unsigned ticket) {
  if (auto it = std::find(order.begin(), order.end(), ticket); it != order.end()) order.erase(it);
}

// Takes a reply out of the store (fetched or dropped).
void take_reply(std::map<unsigned, Reply>::iterator it) {
  const unsigned ticket = it->first;
  if (auto u = g.unfetched.find(it->second.requester); u != g.unfetched.end()) {
    forget(u->second, ticket);
    if (u->second.empty()) g.unfetched.erase(u);
  }
  forget(g.unfetched_all, ticket);
  g.replies.erase(it);
}

void drop_reply(unsigned ticket) {
  auto it = g.replies.find(ticket);
  if (it == g.replies.end()) return;
  std::fprintf(stderr, "vmdispatch: dropped the oldest unfetched reply of %s (ticket %u)\n",
               it->second.requester.c_str(), ticket);
  take_reply(it);
}

// Keeps a reply until it is fetched, within the bounds of the store.
void keep_reply(unsigned ticket, const std::string& requester, const std::string& text) {
  if (auto old = g.replies.find(ticket); old != g.replies.end()) take_reply(old);
  if (auto u = g.unfetched.find(requester); u != g.unfetched.end() && u->second.size() >= kRepliesPerRequester)
    drop_reply(u->second.front());
  if (g.unfetched_all.size() >= kMaxReplies) drop_reply(g.unfetched_all.front());
  g.replies[ticket] = Reply{requester, text};
  g.unfetched[requester].push_back(ticket);
  g.unfetched_all.push_back(ticket);
}

// The connections taken, by descriptor: each was checked when it was
// accepted (reading the kernel's table of sockets costs milliseconds).
std::set<int> g_admitted;

// A connection is taken only from a process of this user that holds its
// end when it is accepted. A descriptor number is taken again only by a new
// connection, which comes here first.
bool peer_ok(int fd) {
  if (vm::rpc::peer_is_own_user(fd)) {
    g_admitted.insert(fd);
    return true;
  }
  g_admitted.erase(fd);
  std::fprintf(stderr, "vmdispatch: refused a caller that is not of this user\n");
  return false;
}

// The caller must be a process of this user on this machine: its
// connection was taken.
bool caller_ok(svc_req* rq) {
  if (g_admitted.count(rq->rq_xprt->xp_fd)) return true;
  std::fprintf(stderr, "vmdispatch: refused a caller that is not of this user\n");
  svcerr_auth(rq->rq_xprt, AUTH_TOOWEAK);
  return false;
}

bool secret_ok(svc_req* rq, const char* given) {
  if (g.secret.empty() || vm::rpc::same_secret(given ? given : "", g.secret)) return true;
  std::fprintf(stderr, "vmdispatch: refused a sender with a wrong secret\n");
  svcerr_auth(rq->rq_xprt, AUTH_BADCRED);
  return false;
}

bool plain_word(const std::string& s) {
  if (s.empty() || s.size() > IAC_REQUESTER_MAX) return false;
  for (unsigned char c : s)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}

bool plain_line(const std::string& s) {
  for (unsigned char c : s)
    if (c == '\n' || c == '\r' || c == 0) return false;
  return true;
}

char* copy(const std::string& s) { return ::strdup(s.c_str()); }

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: vmdispatch BLOCK (started by a program of the system)\n");
  std::exit(2);
}

// Reads a descriptor number in hexadecimal; -1 when the text is not one.
int descriptor(const char* text) {
  if (!text || !*text) return -1;
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (errno || *end || v < 3 || v > 1023) return -1;
  return static_cast<int>(v);
}

}  // namespace

extern "C" bool_t iac_submit_1_svc(iac_submit* arg, int* ticket, svc_req* rq) {
  *ticket = -1;
  if (!caller_ok(rq) || !secret_ok(rq, arg->secret)) return FALSE;
  const std::string requester = arg->requester ? arg->requester : "";
  const std::string command = arg->command ? arg->command : "";
  // The program splits "requester command" into a word and the rest of one
  // line of at most 1,024 characters.
  if (!plain_word(requester) || !plain_line(command) || requester.size() + 1 + command.size() > kLineMax) {
    *ticket = -2;
  } else if (g.queued.size() + g.served.size() >= kMaxQueued) {
    *ticket = -3;
  } else {
    const unsigned t = g.next_ticket++;
    if (g.next_ticket > 0x7fffffffU) g.next_ticket = 1;
    g.queued.push_back({t, requester, command});
    *ticket = static_cast<int>(t);
  }
  return TRUE;
}

// Every service routine sets its result before it may refuse the caller:
// the dispatch routine frees the result whatever the routine answered.
extern "C" bool_t iac_fetch_1_svc(iac_fetch* arg, iac_answer* answer, svc_req* rq) {
  answer->status = -1;
  answer->reply = nullptr;
  if (!caller_ok(rq) || !secret_ok(rq, arg->secret)) return FALSE;
  if (auto it = g.replies.find(arg->ticket); it != g.replies.end()) {
    answer->status = 1;
    answer->reply = copy(it->second.text);
    take_reply(it);
  } else {
    for (const auto* q : {&g.queued, &g.served})
      for (const Command& c : *q)
        if (c.ticket == arg->ticket) answer->status = 0;
  }
  if (!answer->reply) answer->reply = copy("");
  return TRUE;
}

extern "C" bool_t iac_check_1_svc(void*, char** result, svc_req* rq) {
  *result = nullptr;
  if (!caller_ok(rq)) return FALSE;
  if (g.queued.empty()) {
    *result = copy(" ");
    return TRUE;
  }
  Command c = std::move(g.queued.front());
  g.queued.pop_front();
  *result = copy(c.requester + " " + c.command);
  g.served.push_back(std::move(c));
  return TRUE;
}

extern "C" bool_t iac_reply_1_svc(char** text, void*, svc_req* rq) {
  if (!caller_ok(rq)) return FALSE;
  const std::string t = *text ? *text : "";
  const auto blank = t.find(' ');
  const std::string requester = t.substr(0, blank);
  const std::string reply = blank == std::string::npos ? "" : t.substr(blank + 1);
  // The oldest command of that requester still waiting for its reply.
  for (auto it = g.served.begin(); it != g.served.end(); ++it) {
    if (it->requester == requester) {
      keep_reply(it->ticket, requester, reply);
      g.served.erase(it);
      break;
    }
  }
  return TRUE;
}

extern "C" bool_t iac_register_1_svc(char** host, void*, svc_req* rq) {
  if (!caller_ok(rq)) return FALSE;
  g.program_host = *host ? *host : "";
  return TRUE;
}

extern "C" bool_t iac_disconnect_1_svc(void*, void*, svc_req* rq) {
  if (!caller_ok(rq)) return FALSE;
  g_stop = 1;
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc != 2) usage();
  const int block_fd = descriptor(argv[1]);
  if (block_fd < 0) usage();
  struct stat st {};
  if (::fstat(block_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kBlockSize)) usage();
  void* map = ::mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, block_fd, 0);
  if (map == MAP_FAILED) usage();
  auto* block = static_cast<unsigned char*>(map);
  std::int32_t event_word = 0;
  std::memcpy(&event_word, block, 4);
  const int event_fd = event_word >= 3 && event_word <= 1023 ? event_word : -1;
  if (event_fd < 0 || ::fcntl(event_fd, F_GETFD) < 0) usage();
  ::fcntl(event_fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(block_fd, F_SETFD, FD_CLOEXEC);
  char auth[257] = {};
  std::memcpy(auth, block + 8, 256);

  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  std::signal(SIGPIPE, SIG_IGN);

  // The answer to the program: the program number, or 1 when the start fails.
  auto answer = [&](std::uint32_t number) {
    std::memcpy(block + 4, &number, 4);
    const char one = 1;
    [[maybe_unused]] const ssize_t n = ::write(event_fd, &one, 1);
    ::close(event_fd);
    ::munmap(map, kBlockSize);
    ::close(block_fd);
  };

  std::string reason;
  if (auth[0] && !vm::rpc::read_secret(auth, g.secret, reason)) {
    std::fprintf(stderr, "vmdispatch: %s\n", reason.c_str());
    answer(1);
    return 1;
  }
  int port = 0;
  const int fd = vm::rpc::listen_loopback(port, reason);
  if (fd < 0) {
    std::fprintf(stderr, "vmdispatch: cannot listen on 127.0.0.1: %s\n", reason.c_str());
    answer(1);
    return 1;
  }
  const unsigned long version = IAC_DISPATCH_V1;
  const unsigned long program = vm::rpc::announce(version, port, reason);
  SVCXPRT* xprt = program ? ::svctcp_create(fd, 0, 0) : nullptr;
  if (!xprt || !::svc_register(xprt, program, version, iac_dispatch_1, 0)) {
    std::fprintf(stderr, "vmdispatch: cannot serve: %s\n", program ? "registration failed" : reason.c_str());
    if (program) vm::rpc::withdraw(program, version);
    answer(1);
    return 1;
  }
  // The connections are accepted here, not by the library, so that another
  // user's is closed before any of it is read.
  ::xprt_unregister(xprt);
  vm::rpc::portmapper_set(program, version, port);
  answer(static_cast<std::uint32_t>(program));
  vm::rpc::serve_connections(g_stop, fd, peer_ok);
  ::svc_unregister(program, version);
  vm::rpc::portmapper_unset(program, version);
  vm::rpc::withdraw(program, version);
  return 0;
}
