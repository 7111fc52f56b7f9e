// The applications' side of the inter-application link:
//   vokdev iac send [--auth FILE] CONNECTFILE REQUESTER COMMAND
// hands COMMAND to the dispatcher named by the connect file, waits for the
// program's reply and prints it. With --auth, the first line of FILE (mode
// 0600) is the secret the dispatcher asks for. Exit 1 when the command is
// refused or no reply comes (the program ended the link first).
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "process/iac_link.hpp"
#include "vmrpc/iac.h"
#include "vmrpc/rpclink.hpp"
#include "vokdev.hpp"

namespace {

// The library's encoders under its one encoder type.
template <class F>
xdrproc_t as_xdr(F* f) {
  return reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(f));
}

int usage() {
  std::fprintf(stderr, "usage: vokdev iac send [--auth FILE] CONNECTFILE REQUESTER COMMAND\n");
  return 2;
}

// Owns the client.
struct Client {
  CLIENT* c = nullptr;
  ~Client() {
    if (c) clnt_destroy(c);
  }
};

int send(const std::vector<std::string>& args) {
  // A dispatcher that ends while we wait closes the connection under us.
  const vm::rpc::SigpipeGuard quiet;
  std::size_t i = 0;
  std::string secret;
  if (args.size() > 1 && args[0] == "--auth") {
    std::string reason;
    if (!vm::rpc::read_secret(args[1], secret, reason)) {
      std::fprintf(stderr, "vokdev iac send: %s\n", reason.c_str());
      return 1;
    }
    i = 2;
  }
  if (args.size() != i + 3) return usage();
  std::string host;
  unsigned long program = 0, version = 0;
  if (vok::IacReadConnectFile(args[i], host, program, version) != 0) {
    std::fprintf(stderr, "vokdev iac send: cannot read the connect file %s\n", args[i].c_str());
    return 1;
  }
  Client client;
  client.c = vm::rpc::create_client(host, program, version);
  if (!client.c) {
    std::fprintf(stderr, "vokdev iac send: %s\n", clnt_spcreateerror("no dispatcher"));
    return 1;
  }
  iac_submit sub{};
  sub.secret = secret.data();
  std::string requester = args[i + 1], command = args[i + 2];
  sub.requester = requester.data();
  sub.command = command.data();
  int ticket = 0;
  if (const clnt_stat st = iac_submit_1(&sub, &ticket, client.c); st != RPC_SUCCESS) {
    std::fprintf(stderr, "vokdev iac send: %s\n", clnt_sperror(client.c, st == RPC_AUTHERROR ? "refused" : "no reply"));
    return 1;
  }
  if (ticket <= 0) {
    std::fprintf(stderr, "vokdev iac send: refused (%s)\n",
                 ticket == -2 ? "requester or command not acceptable" : "too many commands waiting");
    return 1;
  }
  iac_fetch fetch{};
  fetch.secret = secret.data();
  fetch.ticket = static_cast<unsigned>(ticket);
  for (;;) {
    iac_answer answer{};
    const clnt_stat st = iac_fetch_1(&fetch, &answer, client.c);
    if (st != RPC_SUCCESS) {
      std::fprintf(stderr, "vokdev iac send: no reply (%s)\n", clnt_sperrno(st));
      return 1;
    }
    const int status = answer.status;
    const std::string reply = answer.reply ? answer.reply : "";
    xdr_free(as_xdr(xdr_iac_answer), reinterpret_cast<char*>(&answer));
    if (status == 1) {
      std::printf("%s\n", reply.c_str());
      return 0;
    }
    if (status < 0) {
      std::fprintf(stderr, "vokdev iac send: no reply\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

int run_iac(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "send") return usage();
  return send(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace

VOKDEV_COMMAND("iac", run_iac, "send [--auth FILE] CONNECTFILE REQUESTER COMMAND");
