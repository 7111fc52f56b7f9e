#include "process/iac_link.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "driver/callbacks.hpp"
#include "vmbase/iacport.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/process.hpp"
#include "vmbase/sfile.hpp"
#include "vmbase/text.hpp"
#include "vmrpc/iac.h"
#include "vmrpc/rpclink.hpp"
#include "zep/bindings.hpp"
#include "zep/iaclink.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"

extern char** environ;

namespace vok {
namespace {

// The library's encoders under its one encoder type.
template <class F>
xdrproc_t as_xdr(F* f) {
  return reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(f));
}

constexpr int kSlots = 100;
constexpr int kFreeSlot = -9999;
constexpr std::size_t kLineMax = 1024;
constexpr std::size_t kHostMax = 256;
constexpr std::size_t kBlockSize = 264;
constexpr double kDefaultTimeout = 86400.0;

// Owns a client of the remote procedure library.
struct ClientHandle {
  CLIENT* c = nullptr;
  ClientHandle() = default;
  explicit ClientHandle(CLIENT* p) : c(p) {}
  ClientHandle(const ClientHandle&) = delete;
  ClientHandle& operator=(const ClientHandle&) = delete;
  ClientHandle(ClientHandle&& o) noexcept : c(std::exchange(o.c, nullptr)) {}
  ClientHandle& operator=(ClientHandle&& o) noexcept {
    if (this != &o) {
      reset();
      c = std::exchange(o.c, nullptr);
    }
    return *this;
  }
  ~ClientHandle() { reset(); }
  void reset() {
    if (c) {
      if (c->cl_auth) auth_destroy(c->cl_auth);
      c->cl_auth = nullptr;
      clnt_destroy(c);
    }
    c = nullptr;
  }
  explicit operator bool() const { return c != nullptr; }
};

struct ServerLink {
  int linked = 0;
  std::string host;
  unsigned long program = 0;
  unsigned long version = 1;
  timeval timeout{10, 0};
  ClientHandle client;
  std::string requester;
  pid_t dispatcher = 0;
};

struct ClientSlot {
  std::string host;
  long long program = kFreeSlot;
  unsigned long version = 0;
  ClientHandle client;
  // The time-out set on this slot's client, -1.0 when none.
  double timeout = -1.0;
};

struct ClientTable {
  std::array<ClientSlot, kSlots> slots;
  int in_use = 0;
};

struct Polling {
  int polling = 0;
  int on = 0;
};

ServerLink& link() {
  static ServerLink l;
  return l;
}
ClientTable& clients() {
  static ClientTable t;
  return t;
}
Polling& polling() {
  static Polling p;
  return p;
}

// A string result of at most 1,024 characters; a longer one does not decode.
bool_t xdr_line(XDR* x, char** s) { return xdr_string(x, s, kLineMax); }

std::string hex(unsigned long v) {
  char b[24];
  std::snprintf(b, sizeof b, "%lx", v);
  return b;
}

// A whole text as an unsigned number in hexadecimal of at most 32 bits.
bool parse_hex(const std::string& t, unsigned long& v) {
  const std::string s(vm::base::trim_end(vm::base::trim_start(t)));
  if (s.empty() || s.size() > 18) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long x = std::strtoull(s.c_str(), &end, 16);
  if (errno || *end || s[0] == '-' || s[0] == '+' || x > 0xffffffffULL) return false;
  v = static_cast<unsigned long>(x);
  return true;
}

bool parse_int(const std::string& t, long long& v) {
  const std::string s(vm::base::trim_end(vm::base::trim_start(t)));
  if (s.empty() || s.size() > 18) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtoll(s.c_str(), &end, 10);
  return !errno && !*end;
}

// A connect file: "%s %lx %lx" on its first line, the host at most 255
// characters. 100 when it cannot be opened or read so.
}  // namespace

int IacReadConnectFile(const std::string& name, std::string& host, unsigned long& program, unsigned long& version) {
  const std::string path = vm::base::aname(name, -17);
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return kIacNoFile;
  char line[600] = {};
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!got) return kIacNoFile;
  char h[kHostMax] = {};
  unsigned long p = 0, v = 0;
  char rest = 0;
  // The field widths bound every conversion; trailing words are refused.
  const int n = std::sscanf(line, "%255s %lx %lx %c", h, &p, &v, &rest);
  if (n != 3 || p > 0xffffffffUL || v > 0xffffffffUL) return kIacNoFile;
  host = h;
  program = p;
  version = v;
  return kIacOk;
}

namespace {

void report_create(const char* prefix) { ::clnt_pcreateerror(prefix); }

// Renews a client's credentials, as the library asks after its settings
// change.
void renew_credentials(CLIENT* c) {
  if (c->cl_auth) auth_destroy(c->cl_auth);
  c->cl_auth = ::authnone_create();
}

void unregister_routines() { vm::cciacRegister(nullptr, nullptr); }

// A call that lost the connection: the dispatcher is gone for good, so the
// program stops asking it.
bool connection_lost(clnt_stat st) { return st == RPC_CANTSEND || st == RPC_CANTRECV; }

// Step 4 of the registration: the client on the dispatcher and the routines.
bool link_client(const char* prefix) {
  ServerLink& l = link();
  l.client = ClientHandle(vm::rpc::create_client(l.host, l.program, l.version));
  if (!l.client) {
    report_create(prefix);
    return false;
  }
  vm::cciacRegister(&CheckIacInput, &ReplyIac);
  IacPollOn();
  SetIacReply(".");
  l.linked = 1;
  return true;
}

// Starts the dispatcher with an anonymous start block and a pipe that only
// it inherits; the program number it answers, 0 when the start failed.
unsigned long start_dispatcher(const std::string& auth, pid_t& pid) {
  const std::string path = vm::base::aname("vmdispatch", -26);
  if (::access(path.c_str(), X_OK) != 0 || !vm::base::program_may_run(path)) return 0;
  const int block = ::memfd_create("vmiac-start", MFD_CLOEXEC);
  if (block < 0) return 0;
  int pipe_fds[2] = {-1, -1};
  if (::ftruncate(block, kBlockSize) != 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ::close(block);
    return 0;
  }
  void* map = ::mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, block, 0);
  if (map == MAP_FAILED) {
    ::close(block), ::close(pipe_fds[0]), ::close(pipe_fds[1]);
    return 0;
  }
  auto* b = static_cast<unsigned char*>(map);
  // In the dispatcher the block is descriptor 3 and the pipe descriptor 4.
  constexpr std::int32_t kBlockFd = 3, kEventFd = 4;
  std::memcpy(b, &kEventFd, 4);
  std::strncpy(reinterpret_cast<char*>(b + 8), auth.c_str(), 255);
  // Out of the way of 3 and 4 before they are placed there.
  const int hi_block = ::fcntl(block, F_DUPFD_CLOEXEC, 100);
  const int hi_event = ::fcntl(pipe_fds[1], F_DUPFD_CLOEXEC, 100);
  ::close(block);
  ::close(pipe_fds[1]);
  posix_spawn_file_actions_t act;
  posix_spawn_file_actions_init(&act);
  posix_spawn_file_actions_addopen(&act, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&act, hi_block, kBlockFd);
  posix_spawn_file_actions_adddup2(&act, hi_event, kEventFd);
  posix_spawn_file_actions_addclosefrom_np(&act, kEventFd + 1);
  std::string arg0 = path;
  char fdtext[16];
  std::snprintf(fdtext, sizeof fdtext, "%lx", static_cast<unsigned long>(kBlockFd));
  std::string arg1 = fdtext;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const int rc = hi_block >= 0 && hi_event >= 0 ? ::posix_spawn(&pid, path.c_str(), &act, nullptr, argv, environ) : -1;
  posix_spawn_file_actions_destroy(&act);
  if (hi_block >= 0) ::close(hi_block);
  if (hi_event >= 0) ::close(hi_event);
  unsigned long program = 0;
  if (rc == 0) {
    // The pipe is the event: a byte (or its closing) says the answer is in.
    char c = 0;
    while (::read(pipe_fds[0], &c, 1) < 0 && errno == EINTR) {
    }
    std::uint32_t number = 0;
    std::memcpy(&number, b + 4, 4);
    program = number;
  } else {
    pid = 0;
  }
  ::close(pipe_fds[0]);
  ::munmap(map, kBlockSize);
  if (program == 0 || program == 1) return 0;
  return program;
}

// Creates the connect file exclusively, readable by its owner only.
std::FILE* create_connect_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

std::string computer_name(bool& ok) {
  char name[HOST_NAME_MAX + 1] = {};
  ok = ::gethostname(name, sizeof name - 1) == 0 && name[0];
  return name;
}

// SFILE words: a text as its length and length / 4 + 1 words.
void put_word(int w) { vm::SWRITE(1, &w); }
void put_text(std::string_view t) {
  const int n = static_cast<int>(t.size());
  put_word(n);
  std::vector<int> buf(static_cast<std::size_t>(n / 4 + 1), 0);
  std::memcpy(buf.data(), t.data(), t.size());
  vm::SWRITE(n / 4 + 1, buf.data());
}

[[noreturn]] void short_file(const char* routine) {
  vm::MESCHR(std::string_view(routine));
  vm::FATAL("End of SFILE (%1%)");
}

int get_word(const char* routine) {
  int w = 0, st = 0;
  vm::SREAD(1, &w, st);
  if (st != 0) short_file(routine);
  return w;
}

std::string get_text(std::size_t max, const char* routine) {
  const int n = get_word(routine);
  if (n < 0 || static_cast<std::size_t>(n) > max) short_file(routine);
  std::vector<int> buf(static_cast<std::size_t>(n / 4 + 1), 0);
  int st = 0;
  vm::SREAD(n / 4 + 1, buf.data(), st);
  if (st != 0) short_file(routine);
  std::string t(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(n));
  return t.substr(0, t.find('\0'));
}

bool keeps_polling(const std::string& program) {
  for (const char* p : {"VOK", "VOKPLOT", "VOKEDIT", "SOLM"})
    if (program == p) return true;
  return false;
}

void end_link() { DisconnectServer(); }

// A thread of the macro language that went modal holds replies back.
int modal_thread() {
  for (int t = 0; t < zep::kThreads; ++t)
    if (zep::thread.used[t] && zep::thread.modal[t] != -1) return 1;
  return 0;
}

int open_hook(const std::vector<std::string>& a) { return RegisterServer(a); }
int close_hook() { return DisconnectServer(); }
int disconnect_hook(const std::vector<std::string>& a) { return IacClientClose(a); }

}  // namespace

void IacInstall() {
  zep::IacHooks h;
  h.open = &open_hook;
  h.close = &close_hook;
  h.connect = &IacClientOpen;
  h.request = &IacClientCall;
  h.disconnect = &disconnect_hook;
  h.linked = &IsServerLinked;
  h.end_link = &end_link;
  h.poll_is_on = &IsIacPollOn;
  h.poll_on = &IacPollOn;
  h.poll_off = &IacPollOff;
  h.link_send = &IacLinkSend;
  h.link_receive = &IacLinkReceive;
  h.clients_send = &IacClientsSend;
  h.clients_receive = &IacClientsReceive;
  zep::set_iac_hooks(h);
  vm::set_modal_thread_query(&modal_thread);
  // The window system's message loops and the menu waits poll the link.
  wsys::GraphicsCallbacks& loops = wsys::graphics_callbacks();
  loops.poll_iac_reply = &PollIacReply;
  loops.iac_poll_active = [] { return IacPollActive() != 0; };
  loops.check_iac_port = &CheckIacPort;
}

int RegisterServer(const std::vector<std::string>& args) {
  ServerLink& l = link();
  if (l.linked) return kIacTaken;
  const unsigned long version_before = l.version;
  const std::size_t n = args.size();
  auto word = [&](std::size_t k) { return vm::base::lower(vm::base::trim_end(args[k])); };
  if (n >= 1 && word(0) == "-dispatch") {
    if (n == 2) {
      std::string host;
      unsigned long program = 0, version = 0;
      if (IacReadConnectFile(args[1], host, program, version) != kIacOk) return kIacNoFile;
      l.host = host;
      l.program = program;
      l.version = version;
    } else if (n == 3 || n == 4) {
      unsigned long program = 0;
      if (!parse_hex(args[2], program)) return kIacBadProgram;
      l.host = std::string(vm::base::trim_end(args[1]));
      l.program = program;
    } else {
      return kIacForm;
    }
  } else {
    std::string connect, auth;
    if (n == 0) {
    } else if (n == 1) {
      connect = args[0];
    } else if (n == 2 && word(0) == "-auth") {
      auth = args[1];
    } else if (n == 3 && word(1) == "-auth") {
      connect = args[0];
      auth = args[2];
    } else {
      return kIacForm;
    }
    if (!connect.empty()) connect = vm::base::aname(connect, -17);
    if (!auth.empty()) auth = vm::base::aname(auth, -17);
    if (auth.size() > 255) return kIacForm;
    pid_t pid = 0;
    const unsigned long program = start_dispatcher(auth, pid);
    if (program == 0) {
      if (pid > 0) ::waitpid(pid, nullptr, 0);
      return kIacNoDispatcher;
    }
    l.dispatcher = pid;
    // The servers listen on loopback only: the connect file names it.
    const std::string host = "127.0.0.1";
    if (!connect.empty()) {
      std::FILE* f = create_connect_file(connect);
      if (!f) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        l.dispatcher = 0;
        return kIacNoConnectFile;
      }
      std::fprintf(f, "%s %lx %lx\n", host.c_str(), program, l.version);
      std::fclose(f);
    }
    bool named = false;
    computer_name(named);
    if (!named) return kIacNoHost;
    vm::MESCHR(host);
    vm::MESCHR(hex(program));
    vm::MESCHR(hex(l.version));
    vm::INFORM("Host: %1% Program no: %2% Version no: %3%");
    l.host = host;
    l.program = program;
  }
  if (!link_client("vmsrvr_open: ")) {
    // Not linked: a version read for this attempt goes with it.
    l.version = version_before;
    return kIacNoClient;
  }
  bool named = false;
  std::string me = computer_name(named);
  char* arg = me.data();
  const vm::rpc::SigpipeGuard quiet;
  if (clnt_call(l.client.c, IAC_REGISTER, as_xdr(xdr_wrapstring), reinterpret_cast<char*>(&arg), as_xdr(xdr_void),
                nullptr, l.timeout) != RPC_SUCCESS) {
    ::clnt_perror(l.client.c, "vmsrvr Register Server: ");
    return kIacCallFailed;
  }
  return kIacOk;
}

namespace {

// The link forgotten on this side: polling off, the client and the
// routines gone, our dispatcher collected once it has ended.
void drop_link() {
  ServerLink& l = link();
  IacPollOff();
  l.linked = 0;
  l.client.reset();
  unregister_routines();
  // Our dispatcher ends now; collect it when it has.
  if (l.dispatcher > 0) {
    for (int k = 0; k < 40; ++k) {
      const pid_t r = ::waitpid(l.dispatcher, nullptr, WNOHANG);
      if (r == l.dispatcher || r < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    l.dispatcher = 0;
  }
}

}  // namespace

int DisconnectServer() {
  ServerLink& l = link();
  if (!l.linked) return kIacNoFile;
  if (zep::source.filtyp == 40) zep::source.filtyp = 1;
  // A link taken over without its client cannot be ended through it.
  if (!l.client) return kIacCallFailed;
  const vm::rpc::SigpipeGuard quiet;
  const clnt_stat st =
      clnt_call(l.client.c, IAC_DISCONNECT, as_xdr(xdr_void), nullptr, as_xdr(xdr_void), nullptr, l.timeout);
  if (st != RPC_SUCCESS) {
    ::clnt_perror(l.client.c, "vmsrvr Disconnect: ");
    // A dispatcher that is gone for good holds no link to end: the program
    // is unlinked, so that it can register again. Any other failure leaves
    // the link as it was.
    if (connection_lost(st)) drop_link();
    return kIacCallFailed;
  }
  drop_link();
  return kIacOk;
}

int IsServerLinked() { return link().linked; }
int IsIacPollOn() { return polling().on; }

void IacPollOn() {
  vm::cciacOn();
  polling().polling = 1;
  polling().on = 1;
}

void IacPollOff() {
  vm::cciacOff();
  polling().polling = 0;
  polling().on = 0;
}

void SetIacReply(std::string_view text) {
  const std::string_view t = text.substr(0, std::min(text.size(), kLineMax));
  vm::SetIacReply(t, static_cast<int>(t.size()));
}

bool IacSplitCommand(std::string_view got, std::string& requester, std::string& command) {
  // "%s %[^\n]": the requester's identifier (at most 19 characters), then
  // the rest of the first line.
  const std::size_t start = got.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return false;
  const std::size_t end = got.find_first_of(" \t\n", start);
  const std::string_view who = got.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (who.size() > 19) return false;
  requester.assign(who);
  command.clear();
  if (end != std::string_view::npos) {
    const std::size_t c = got.find_first_not_of(" \t\n", end);
    if (c != std::string_view::npos) command.assign(got.substr(c, got.find('\n', c) - c));
  }
  if (command.size() > kLineMax) command.resize(kLineMax);
  return true;
}

bool CheckIacInput(char* buffer) {
  ServerLink& l = link();
  if (!l.client) {
    unregister_routines();
    return false;
  }
  char* result = nullptr;
  const vm::rpc::SigpipeGuard quiet;
  const clnt_stat st = clnt_call(l.client.c, IAC_CHECK, as_xdr(xdr_void), nullptr, as_xdr(xdr_line),
                                 reinterpret_cast<char*>(&result), l.timeout);
  if (st != RPC_SUCCESS) {
    ::clnt_perror(l.client.c, "vmsrvr CheckIacInput: ");
    if (connection_lost(st)) unregister_routines();
    return false;
  }
  const std::string got = result ? result : "";
  xdr_free(as_xdr(xdr_line), reinterpret_cast<char*>(&result));
  std::string requester, command;
  if (!IacSplitCommand(got, requester, command)) return false;
  l.requester = requester;
  zep::iaclinC(command.c_str());
  const std::size_t n = std::min(command.size(), kLineMax - 1);
  std::memcpy(buffer, command.data(), n);
  buffer[n] = '\0';
  return true;
}

bool ReplyIac() {
  ServerLink& l = link();
  if (!l.client) return false;
  std::string text = l.requester + " " + vm::base::iac_reply();
  char* arg = text.data();
  const vm::rpc::SigpipeGuard quiet;
  if (clnt_call(l.client.c, IAC_REPLY, as_xdr(xdr_wrapstring), reinterpret_cast<char*>(&arg), as_xdr(xdr_void), nullptr,
                l.timeout) != RPC_SUCCESS) {
    ::clnt_perror(l.client.c, "vmsrvr ReplyIac: ");
    return false;
  }
  SetIacReply(".");
  return true;
}

bool CheckIacPort() {
  char buffer[kLineMax];
  if (!vm::cciacCheck(buffer)) return false;
  vm::Set_IacPortReply(1);
  return true;
}

void PollIacReply() {
  if (vm::Get_IacPortReply() != 1) return;
  if (!vm::bCCSYS_GetModalThread()) vm::cciacReply();
  vm::Set_IacPortReply(0);
}

int IacPollActive() { return polling().polling && link().linked ? 1 : 0; }

int IacClientOpen(const std::vector<std::string>& args, std::string& result) {
  std::string host;
  unsigned long program = 0, version = 0;
  if (args.size() == 2) {
    if (IacReadConnectFile(args[0], host, program, version) != kIacOk) return kIacNoFile;
  } else if (args.size() == 4) {
    host = std::string(vm::base::trim_end(vm::base::trim_start(args[0])));
    if (!parse_hex(args[1], program)) return kIacBadProgram;
    if (!parse_hex(args[2], version)) return kIacBadVersion;
    if (host.empty() || host.size() >= kHostMax) return kIacForm;
  } else {
    return kIacForm;
  }
  ClientTable& t = clients();
  if (!t.in_use) {
    for (ClientSlot& s : t.slots) s = ClientSlot{};
    t.in_use = 1;
  }
  auto free_slot =
      std::find_if(t.slots.begin(), t.slots.end(), [](const ClientSlot& s) { return s.program == kFreeSlot; });
  if (free_slot == t.slots.end()) return kIacTaken;
  ClientHandle c(vm::rpc::create_client(host, program, version));
  if (!c) {
    report_create("vmconnect");
    return kIacNoHost;
  }
  free_slot->host = host;
  free_slot->program = static_cast<long long>(program);
  free_slot->version = version;
  free_slot->client = std::move(c);
  free_slot->timeout = -1.0;
  result = std::to_string(free_slot - t.slots.begin());
  return kIacOk;
}

int IacClientCall(const std::vector<std::string>& args, std::string& result) {
  if (args.size() < 3) return kIacForm;
  long long slot = 0, procedure = 0;
  if (!parse_int(args[0], slot)) return kIacNoFile;
  if (!parse_int(args[1], procedure) || procedure < 0 || procedure > 0xffffffffLL) return kIacTaken;
  double seconds = kDefaultTimeout;
  if (args.size() >= 5) {
    const std::string s(vm::base::trim_end(vm::base::trim_start(args[4])));
    char* end = nullptr;
    seconds = std::strtod(s.c_str(), &end);
    if (s.empty() || *end || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9) return kIacBadTimeout;
  }
  ClientTable& t = clients();
  if (!t.in_use || slot < 0 || slot >= kSlots || t.slots[static_cast<std::size_t>(slot)].program == kFreeSlot)
    return kIacNoFile;
  ClientSlot& s = t.slots[static_cast<std::size_t>(slot)];
  // A connection handed to another program and not yet back has no client.
  if (!s.client) return kIacCallFailed;
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds);
  tv.tv_usec = static_cast<suseconds_t>(std::lround((seconds - std::floor(seconds)) * 1e6));
  if (tv.tv_usec >= 1000000) tv.tv_sec += 1, tv.tv_usec -= 1000000;
  // The time-out is kept per slot: a client keeps the one set last on it.
  if (seconds != s.timeout) {
    renew_credentials(s.client.c);
    clnt_control(s.client.c, CLSET_TIMEOUT, reinterpret_cast<char*>(&tv));
    s.timeout = seconds;
  }
  std::string request = args[2];
  char* arg = request.data();
  char* reply = nullptr;
  const vm::rpc::SigpipeGuard quiet;
  const clnt_stat st = clnt_call(s.client.c, static_cast<rpcproc_t>(procedure), as_xdr(xdr_wrapstring),
                                 reinterpret_cast<char*>(&arg), as_xdr(xdr_line), reinterpret_cast<char*>(&reply), tv);
  if (st != RPC_SUCCESS) {
    ::clnt_perror(s.client.c, "vmclient vmrequest: ");
    return st == RPC_TIMEDOUT ? kIacTimedOut : kIacCallFailed;
  }
  result = reply ? reply : "";
  xdr_free(as_xdr(xdr_line), reinterpret_cast<char*>(&reply));
  return kIacOk;
}

int IacClientClose(const std::vector<std::string>& args) {
  if (args.empty()) return kIacNoFile;
  long long slot = 0;
  ClientTable& t = clients();
  if (!parse_int(args[0], slot) || !t.in_use || slot < 0 || slot >= kSlots) return kIacNoFile;
  ClientSlot& s = t.slots[static_cast<std::size_t>(slot)];
  if (s.program == kFreeSlot) return kIacNoFile;
  s = ClientSlot{};
  return kIacOk;
}

void SetNoTty() { zep::ZEPNTT(); }

void IacLinkSend() {
  ServerLink& l = link();
  put_word(l.linked);
  if (l.linked) {
    put_text(l.host);
    put_text(hex(l.program));
  }
  l.client.reset();
}

void IacLinkReceive() {
  ServerLink& l = link();
  const int linked = get_word("IacLinkReceive");
  if (linked) {
    const std::string host = get_text(kHostMax, "IacLinkReceive");
    const std::string number = get_text(20, "IacLinkReceive");
    unsigned long program = 0;
    if (!parse_hex(number, program)) short_file("IacLinkReceive");
    l.host = host;
    l.program = program;
    l.client.reset();
    if (!link_client("vmsrvr_open: ")) {
      // Linked, but without a client: every call on the link answers 199.
      l.linked = 1;
      unregister_routines();
    }
    if (!keeps_polling(vm::meswho())) IacPollOff();
  } else {
    l.linked = 0;
    l.client.reset();
    IacPollOff();
  }
}

void IacClientsSend() {
  ClientTable& t = clients();
  put_word(t.in_use);
  if (!t.in_use) return;
  for (int k = 0; k < kSlots; ++k) {
    ClientSlot& s = t.slots[static_cast<std::size_t>(k)];
    if (s.program == kFreeSlot) continue;
    put_word(k);
    put_text(s.host);
    put_text(hex(static_cast<unsigned long>(s.program)));
    put_word(static_cast<int>(s.version));
    s.client.reset();
    s.timeout = -1.0;
  }
  put_word(kFreeSlot);
}

void IacClientsReceive() {
  ClientTable& t = clients();
  const int in_use = get_word("IacClientsReceive");
  for (ClientSlot& s : t.slots) s = ClientSlot{};
  t.in_use = in_use ? 1 : 0;
  if (!in_use) return;
  // At most one entry per slot comes before the end mark.
  for (int entries = 0;; ++entries) {
    const int slot = get_word("IacClientsReceive");
    if (slot == kFreeSlot) break;
    if (slot < 0 || slot >= kSlots || entries >= kSlots) short_file("IacClientsReceive");
    const std::string host = get_text(kHostMax, "IacClientsReceive");
    const std::string number = get_text(20, "IacClientsReceive");
    const int version = get_word("IacClientsReceive");
    unsigned long program = 0;
    if (!parse_hex(number, program)) short_file("IacClientsReceive");
    ClientSlot& s = t.slots[static_cast<std::size_t>(slot)];
    s = ClientSlot{};
    s.host = host;
    s.program = static_cast<long long>(program);
    s.version = static_cast<unsigned long>(static_cast<unsigned>(version));
    s.client = ClientHandle(vm::rpc::create_client(host, program, s.version));
    if (!s.client) report_create("vmconnect");
  }
}

IacLinkView iac_link_view() {
  const ServerLink& l = link();
  return {l.linked != 0, static_cast<bool>(l.client), l.host,
          l.program,     vm::base::iac_reply(),       static_cast<int>(l.dispatcher)};
}

std::vector<std::pair<int, bool>> iac_client_slots() {
  std::vector<std::pair<int, bool>> v;
  const ClientTable& t = clients();
  if (!t.in_use) return v;
  for (int k = 0; k < kSlots; ++k)
    if (t.slots[static_cast<std::size_t>(k)].program != kFreeSlot)
      v.emplace_back(k, static_cast<bool>(t.slots[static_cast<std::size_t>(k)].client));
  return v;
}

double iac_client_timeout(int slot) {
  if (slot < 0 || slot >= kSlots) return -1.0;
  return clients().slots[static_cast<std::size_t>(slot)].timeout;
}

}  // namespace vok
