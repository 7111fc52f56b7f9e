// vokrpcserve: a remote procedure server to try the client side of the
// inter-application link against. It listens on 127.0.0.1, prints its
// program number in hexadecimal and its version on one line, and serves
//   procedure 1: the request string back;
//   procedure 2: waits the seconds the request names (at most 60), then
//                gives the request back;
// until it is ended by SIGTERM or SIGINT.
#include <rpc/rpc.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vmrpc/iac.h"
#include "vmrpc/rpclink.hpp"

// The dispatch routine rpcgen writes for the server.
extern "C" void iac_testserve_1(svc_req* rq, SVCXPRT* xprt);

namespace {

volatile std::sig_atomic_t g_stop = 0;

void on_signal(int) { g_stop = 1; }

char* copy(const char* s) { return ::strdup(s ? s : ""); }

}  // namespace

extern "C" bool_t iac_echo_1_svc(char** request, char** reply, svc_req*) {
  *reply = copy(*request);
  return TRUE;
}

extern "C" bool_t iac_wait_echo_1_svc(char** request, char** reply, svc_req*) {
  const double s = std::strtod(*request ? *request : "0", nullptr);
  if (std::isfinite(s) && s > 0) {
    const double wait = std::fmin(s, 60.0);
    ::usleep(static_cast<useconds_t>(wait * 1e6));
  }
  *reply = copy(*request);
  return TRUE;
}

int main() {
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  std::signal(SIGPIPE, SIG_IGN);
  std::string reason;
  int port = 0;
  const int fd = vm::rpc::listen_loopback(port, reason);
  if (fd < 0) {
    std::fprintf(stderr, "vokrpcserve: cannot listen on 127.0.0.1: %s\n", reason.c_str());
    return 1;
  }
  const unsigned long version = IAC_TESTSERVE_V1;
  const unsigned long program = vm::rpc::announce(version, port, reason);
  if (program == 0) {
    std::fprintf(stderr, "vokrpcserve: cannot announce the port: %s\n", reason.c_str());
    return 1;
  }
  SVCXPRT* xprt = ::svctcp_create(fd, 0, 0);
  if (!xprt || !::svc_register(xprt, program, version, iac_testserve_1, 0)) {
    std::fprintf(stderr, "vokrpcserve: cannot serve program %lx\n", program);
    vm::rpc::withdraw(program, version);
    return 1;
  }
  vm::rpc::portmapper_set(program, version, port);
  std::printf("%lx %lu\n", program, version);
  std::fflush(stdout);
  vm::rpc::serve(g_stop);
  ::svc_unregister(program, version);
  vm::rpc::portmapper_unset(program, version);
  vm::rpc::withdraw(program, version);
  return 0;
}
