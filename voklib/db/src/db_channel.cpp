// The channel between the program and its database server programs: the
// segment and its seven semaphores, the owner and child roles, the start,
// watch and stop of server processes, the request cycle and the callback.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbms_segment.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/process.hpp"
#include "vmipc/csa_ipc.hpp"
#include "vmipc/csa_layout.hpp"
#include "voklib/dbms_client.hpp"
#include "dbms_sqltext.hpp"

namespace vok {
namespace {

constexpr int kEvents = 21;

// The process-local side of the channel, one per process.
struct CsaLocal {
  bool mapped = false;
  int id = 0;  // the process id whose segment is used
  unsigned char* view = nullptr;
  csa::Shm shm;
  csa::SemSetPtr sems{nullptr, nullptr};
  std::array<csa::ServerProcess, csa::kServers> servers{};
  std::array<CsaHandler, kEvents> handlers{};
  int owner = -1;  // cached role: -1 not known yet
};

CsaLocal& L() {
  static CsaLocal l;
  return l;
}

// The mapped view again, for csa_view(), which the fetch path calls for
// every value: a plain pointer needs no guard of a function's static. Set
// and cleared with CsaLocal's `mapped`.
constinit unsigned char* g_mapped_view = nullptr;

int id_in_use() {
  if (L().id == 0) L().id = static_cast<int>(::getpid());
  return L().id;
}

int rec(int ch) { return csa::server_record(ch); }

bool record_active(int ch) { return csa::get32(L().view, rec(ch) + csa::kRecState) == csa::kActive; }

std::string record_name(int ch) {
  return csa::get_text(L().view, rec(ch) + csa::kRecRequest + csa::kReqName, csa::kReqNameSize);
}

std::string fmt(const char* tmpl, const std::string& s) {
  char b[1100];
  std::snprintf(b, sizeof b, tmpl, s.c_str());
  return b;
}

std::string fmt(const char* tmpl, const std::string& s, int v) {
  char b[1100];
  std::snprintf(b, sizeof b, tmpl, s.c_str(), v);
  return b;
}

void unmap() {
  auto& l = L();
  if (l.view) csa::ShmUnmapView(l.view);
  csa::ShmClose(l.shm);
  csa::SemCloseSet(l.sems);
  l.view = nullptr;
  l.mapped = false;
  g_mapped_view = nullptr;
}

// Opens and maps the segment of the id in use: true on success.
bool open_and_map() {
  auto& l = L();
  csa::Shm shm = csa::ShmOpen(id_in_use());
  if (shm.fd < 0) return false;
  void* v = csa::ShmMapView(shm);
  auto sems = csa::SemOpenSet(id_in_use(), csa::kSemaphores);
  if (!v || !sems) {
    if (v) csa::ShmUnmapView(v);
    csa::ShmClose(shm);
    return false;
  }
  l.shm = shm;
  l.view = static_cast<unsigned char*>(v);
  l.sems = std::move(sems);
  l.mapped = true;
  g_mapped_view = l.view;
  return true;
}

// Maps the segment when it exists and is not mapped yet.
bool ensure_mapped() {
  if (L().mapped) return true;
  if (!csa::ShmExists(id_in_use())) return false;
  return CsaShmAttach() == 0;
}

CsaReply reply_from_header() {
  CsaReply r;
  r.status = csa::get32(L().view, csa::kOffReplyStatus);
  const std::string t = csa::get_text(L().view, csa::kOffReplyText, csa::kReplyTextSize);
  std::memcpy(r.text, t.data(), t.size());
  return r;
}

void reply_to_header(const CsaReply& r) {
  csa::put32(L().view, csa::kOffReplyStatus, r.status);
  csa::put_text(L().view, csa::kOffReplyText, csa::kReplyTextSize, std::string_view(r.text, strnlen(r.text, 1023)));
}

// An installed program by plain name: the installation's program place, then
// the folder of the running program. Empty when there is none.
std::string installed_program(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  for (int code : {-26, -27}) {
    const std::string p = vm::base::aname(name, code);
    struct stat st {};
    if (!p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

// Server records of processes that have ended become free.
void reap_servers() {
  auto& l = L();
  for (int ch = 0; ch < csa::kServers; ++ch) {
    auto& p = l.servers[static_cast<std::size_t>(ch)];
    if (p.pid <= 0) continue;
    if (csa::ProcExitCode(p) == csa::kStillActive) continue;
    if (l.view && record_active(ch) && csa::get32(l.view, rec(ch) + csa::kRecPid) == p.pid)
      csa::put32(l.view, rec(ch) + csa::kRecState, csa::kFree);
  }
}

}  // namespace

unsigned char* csa_view() { return g_mapped_view; }

long csa_server_offset(int channel, unsigned pointer, long length) {
  if (!csa_view() || channel < 0 || channel >= csa::kServers || !record_active(channel) || length < 0) return -1;
  const long base = static_cast<long>(static_cast<unsigned>(csa::get32(L().view, rec(channel) + csa::kRecMapAddress)));
  const long off = static_cast<long>(pointer) - base;
  if (off < 0 || off > csa::kSegmentSize || length > csa::kSegmentSize - off) return -1;
  return off;
}

CsaReply csa_reply(int status, std::string_view text) {
  CsaReply r;
  r.status = status;
  const std::size_t n = std::min(text.size(), sizeof r.text - 1);
  if (n > 0) std::memcpy(r.text, text.data(), n);
  return r;
}

bool CsaIsOwner() {
  if (vm::AM_I_ZUB() != 0) return true;
  auto& l = L();
  if (l.owner < 0) {
    const std::string who = vm::meswho();
    // The name is set by the program after its start-up; until then the
    // role is not decided.
    if (who.empty()) return false;
    l.owner = who == "VOK" ? 1 : 0;
  }
  return l.owner == 1;
}

void CsaInit() {
  L().id = static_cast<int>(::getpid());
  L().owner = -1;
  CsaEventHandle(0, &CsaConnectEvent);
}

void CsaAttachParent(vm::CFStr parent_id) {
  if (CsaIsOwner()) return;
  const std::string t(parent_id.trimmed());
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || v <= 0 || v > 0x7fffffffL) return;
  L().id = static_cast<int>(v);
  if (!csa::ShmExists(L().id) || L().mapped) return;
  if (!open_and_map()) vm::fatalC("Shared memory segment failed to attach.");
}

CsaReply CsaConnect() {
  auto& l = L();
  const int id = id_in_use();
  if (id == static_cast<int>(::getpid())) {
    // Objects left by owners that no longer run, and those of an earlier
    // process that had this id, are removed before new ones are made.
    csa::RemoveStaleObjects();
    if (!csa::ShmExists(id)) csa::RemoveObjects(id);
  }
  // The segment takes the key of the semaphores; should its name be taken
  // meanwhile, both are made again under a new key.
  csa::SemSetPtr sems{nullptr, nullptr};
  csa::Shm shm;
  // A failure is named with its reason after the message.
  std::string why;
  for (int attempt = 0;; ++attempt) {
    sems = csa::SemCreateSet(id, csa::kSemaphores, &why);
    if (!sems) return csa_reply(-2, "Semaphore create failed in CsaConnect: " + why);
    shm = csa::ShmCreate(id, csa::kSegmentSize, &why);
    if (shm.fd >= 0) break;
    sems.reset();
    csa::RemoveObjects(id);
    if (attempt == 2) return csa_reply(-3, "Shared memory create failed in CsaConnect: " + why);
  }
  void* v = csa::ShmMapView(shm);
  if (!v) {
    csa::ShmClose(shm);
    csa::RemoveObjects(id);
    return csa_reply(-4, "Shared memory attach failed in CsaConnect");
  }
  l.view = static_cast<unsigned char*>(v);
  l.shm = shm;
  l.sems = std::move(sems);
  csa::put32(l.view, csa::kOffCallbackState, csa::kCallbackIdle);
  for (int ch = 0; ch < csa::kServers; ++ch) csa::put32(l.view, rec(ch) + csa::kRecState, csa::kFree);
  l.mapped = true;
  g_mapped_view = l.view;
  return csa_reply(0);
}

int CsaShmAttach() {
  if (L().mapped) return 0;
  if (!open_and_map()) vm::fatalC("Shared memory attach failed in CsaShmAttach");
  return 0;
}

CsaReply CsaServerConnect(CsaConnectRequest& request) {
  request.program[sizeof request.program - 1] = '\0';
  const std::string program(request.program);
  // Only installed programs, named without a directory, may be started.
  const std::string path = installed_program(program);
  if (path.empty()) return csa_reply(-1, fmt("Server path name <%s> does not exist", program));
  if (!csa::ShmExists(id_in_use())) {
    CsaReply r = CsaConnect();
    if (r.status < 0) return r;
  } else if (!ensure_mapped()) {
    return csa_reply(-4, "Shared memory attach failed in CsaConnect");
  }
  return CsaIsOwner() ? CsaStartServer(request, path) : CsaRequestConnect(request);
}

CsaReply CsaStartServer(CsaConnectRequest& request, const std::string& path) {
  auto& l = L();
  request.name[sizeof request.name - 1] = '\0';
  if (CsaFindServer(request.name) >= 0) return csa_reply(-5, "Server identifier already in use.");
  int ch = 0;
  while (ch < csa::kServers && record_active(ch)) ++ch;
  if (ch == csa::kServers) return csa_reply(-9, "No free server channels.");
  const int r = rec(ch);
  csa::put32(l.view, r + csa::kRecState, csa::kActive);
  csa::put32(l.view, r + csa::kRecPid, 0);
  std::memset(l.view + r + csa::kRecRequest, 0, csa::kRequestSize);
  std::memcpy(l.view + r + csa::kRecRequest + csa::kReqName, request.name, sizeof request.name);
  std::memcpy(l.view + r + csa::kRecRequest + csa::kReqProgram, request.program, sizeof request.program);
  std::memcpy(l.view + r + csa::kRecRequest + csa::kReqArgs, request.args, sizeof request.args);
  l.view[r + csa::kRecRequest + csa::kReqArgs + csa::kReqArgsSize - 1] = 0;
  csa::ServerProcess p = csa::ProcStart({path, std::to_string(ch), std::to_string(id_in_use())});
  if (p.pid <= 0) {
    // A record whose server never started is free again.
    csa::put32(l.view, r + csa::kRecState, csa::kFree);
    return csa_reply(-8, "Failed to create server process.");
  }
  csa::put32(l.view, r + csa::kRecPid, p.pid);
  // The server that had this channel before is reaped when it has ended.
  csa::ProcExitCode(l.servers[static_cast<std::size_t>(ch)]);
  l.servers[static_cast<std::size_t>(ch)] = p;
  return csa_reply(ch);
}

CsaReply CsaRequestConnect(const CsaConnectRequest& request) {
  auto& l = L();
  // Without the owner's segment there is no one to ask.
  if (!ensure_mapped()) return csa_reply(-4, "Shared memory attach failed in CsaConnect");
  unsigned char* h = l.view;
  std::memset(h + csa::kOffConnectRequest, 0, csa::kRequestSize);
  std::memcpy(h + csa::kOffConnectRequest + csa::kReqName, request.name, sizeof request.name);
  std::memcpy(h + csa::kOffConnectRequest + csa::kReqProgram, request.program, sizeof request.program);
  std::memcpy(h + csa::kOffConnectRequest + csa::kReqArgs, request.args, sizeof request.args);
  csa::put32(h, csa::kOffRequest, 0);
  csa::put32(h, csa::kOffCallbackState, csa::kCallbackPending);
  if (csa::SemRelease(*l.sems, csa::kCallbackSem) != 0)
    return csa_reply(-5, "Call-back semaphore RELEASE failed in CsaConnect");
  // The owner serves the request when its base library next checks; the
  // wait ends when the owner is gone.
  for (;;) {
    const int w = csa::SemWait(*l.sems, csa::kReplySem, 1);
    if (w == csa::kSemSignalled) break;
    const bool owner_runs = csa::process_alive(id_in_use());
    if (w != csa::kSemTimedOut || !owner_runs) {
      // No one serves the objects of an owner that has gone.
      if (!owner_runs) {
        unmap();
        csa::RemoveObjects(id_in_use());
      }
      return csa_reply(-6, "Call-back semaphore ACQUIRE failed in CsaConnect");
    }
  }
  csa::put32(h, csa::kOffCallbackState, csa::kCallbackIdle);
  return reply_from_header();
}

CsaReply CsaStopServer(int channel) {
  auto& l = L();
  if (channel < 0 || channel >= csa::kServers || !l.mapped) return csa_reply(-1, "Failed to terminate server.");
  const std::string name = record_name(channel);
  const int pid = csa::get32(l.view, rec(channel) + csa::kRecPid);
  csa::put32(l.view, rec(channel) + csa::kRecState, csa::kFree);
  if (CsaIsOwner()) {
    auto& p = l.servers[static_cast<std::size_t>(channel)];
    const int code = csa::ProcExitCode(p);
    if (code == -1) {
      const int e = errno;
      p = {};
      return csa_reply(-1, fmt("Could not get status of server %s, error code: %d", name, e));
    }
    int status = 0;
    if (code == csa::kStillActive && !csa::ProcWait(p, 5000)) {
      if (!csa::ProcTerminate(p.pid) || !csa::ProcWait(p, 2000)) status = -1;
    }
    p = {};
    return status == 0 ? csa_reply(0) : csa_reply(-1, "Failed to terminate server.");
  }
  if (pid <= 0) return csa_reply(0);
  if (csa::ProcExitCodeOther(pid) == csa::kStillActive && !csa::ProcWaitOther(pid, 5000)) {
    if (!csa::ProcTerminate(pid)) return csa_reply(-1, "Failed to terminate server.");
  }
  return csa_reply(0);
}

int CsaFindServer(char* name) {
  if (!ensure_mapped()) return -6;
  sql_fold_lower(name);
  for (int ch = 0; ch < csa::kServers; ++ch)
    if (record_active(ch) && record_name(ch) == name) return ch;
  return -10;
}

CsaReply CsaListServers() {
  if (!ensure_mapped()) return csa_reply(0);
  int n = 0;
  std::string names;
  for (int ch = 0; ch < csa::kServers; ++ch) {
    if (!record_active(ch)) continue;
    if (n++ > 0) names += ",";
    names += record_name(ch);
  }
  return csa_reply(n, names);
}

CsaReply CsaServerDescribe(int channel) {
  if (channel < 0 || channel >= csa::kServers) return csa_reply(-2);
  if (!L().mapped && !csa::ShmExists(id_in_use())) return csa_reply(-3);
  if (!ensure_mapped()) return csa_reply(-4);
  if (!record_active(channel)) return csa_reply(-1);
  const int r = rec(channel) + csa::kRecRequest;
  const std::string text = record_name(channel) + "," +
                           csa::get_text(L().view, r + csa::kReqProgram, csa::kReqProgramSize) + "," +
                           csa::get_text(L().view, r + csa::kReqArgs, csa::kReqArgsSize);
  return csa_reply(0, text);
}

int CsaServerPid(int channel) {
  if (channel < 0 || channel >= csa::kServers || !ensure_mapped() || !record_active(channel)) return -1;
  return csa::get32(L().view, rec(channel) + csa::kRecPid);
}

CsaReply CsaCall(int channel, int code) {
  auto& l = L();
  char b[64];
  std::snprintf(b, sizeof b, "Server channel %d is not active", channel);
  if (channel < 0 || channel >= csa::kServers || !ensure_mapped() || !record_active(channel)) return csa_reply(-1, b);
  csa::put32(l.view, csa::kOffRequest, code);
  if (csa::SemRelease(*l.sems, channel) != 0) return csa_reply(-1, "Server semaphore RELEASE failed in CsaCall");
  for (;;) {
    const int w = csa::SemWait(*l.sems, csa::kReplySem, 5);
    if (w == csa::kSemFailed) return csa_reply(-2, "Semaphore ACQUIRE failed in CsaCall");
    CsaReply c = CsaCheckServer(channel);
    if (w == csa::kSemTimedOut) {
      if (c.status != 0) return c;
      continue;
    }
    // A server ends right after it has answered a disconnect: its answer
    // stands.
    if (c.status < 0 && code != csa::kDisconnect) return c;
    return reply_from_header();
  }
}

CsaReply CsaCheckServer(int channel) {
  auto& l = L();
  if (channel < 0 || channel >= csa::kServers || !l.mapped) return csa_reply(-3, "Server terminated abnormally");
  const std::string name = record_name(channel);
  if (CsaIsOwner()) {
    auto& p = l.servers[static_cast<std::size_t>(channel)];
    const int code = csa::ProcExitCode(p);
    if (code == -1) return csa_reply(-3, fmt("Could not get status of server %s, error code: %d", name, errno));
    if (code == csa::kStillActive) return csa_reply(0);
    csa::put32(l.view, rec(channel) + csa::kRecState, csa::kFree);
    const int pid = p.pid;
    return code != 0 ? csa_reply(-3, fmt("Server %s, pid: %d terminated abnormally", name, pid))
                     : csa_reply(-1, fmt("Server %s, pid: %d terminated normally", name, pid));
  }
  // A child sees the record, and whether the server and the owner still run
  // (the owner frees the records of servers that ended only when it checks).
  const int pid = csa::get32(l.view, rec(channel) + csa::kRecPid);
  if (!record_active(channel) || !csa::process_alive(pid) || !csa::process_alive(id_in_use()))
    return csa_reply(-3, fmt("Server %s terminated abnormally", name));
  return csa_reply(0);
}

void CsaEventHandle(int event, CsaHandler handler) {
  if (event < 0 || event >= kEvents) vm::fatalC("Invalid event in CsaEventHandle");
  L().handlers[static_cast<std::size_t>(event)] = handler;
}

CsaReply CsaConnectEvent() {
  // Called outside a callback there may be no segment to read the request
  // from.
  if (!ensure_mapped()) return csa_reply(-4);
  CsaConnectRequest req;
  const unsigned char* h = L().view + csa::kOffConnectRequest;
  std::memcpy(req.name, h + csa::kReqName, sizeof req.name - 1);
  std::memcpy(req.program, h + csa::kReqProgram, sizeof req.program - 1);
  std::memcpy(req.args, h + csa::kReqArgs, sizeof req.args - 1);
  return CsaServerConnect(req);
}

void CsaCheckForCallback() {
  auto& l = L();
  if (!CsaIsOwner() || id_in_use() != static_cast<int>(::getpid())) return;
  if (!l.mapped) {
    if (!csa::ShmExists(id_in_use())) return;
    CsaShmAttach();
  }
  reap_servers();
  const int w = csa::SemWait(*l.sems, csa::kCallbackSem, 0);
  if (w == csa::kSemTimedOut) return;
  if (w != csa::kSemSignalled) vm::fatalC("Server semaphore ACQUIRE failed in CsaCheckForCallback");
  const int event = csa::get32(l.view, csa::kOffRequest);
  if (event < 0 || event >= kEvents || !l.handlers[static_cast<std::size_t>(event)])
    vm::fatalC("No such callback event");
  const CsaReply r = l.handlers[static_cast<std::size_t>(event)]();
  reply_to_header(r);
  if (csa::SemRelease(*l.sems, csa::kReplySem) != 0) vm::fatalC("Server semaphore RELEASE failed in CsaBranch");
}

void CsaDisconnectAll() {
  auto& l = L();
  if (!CsaIsOwner()) return;
  const int id = static_cast<int>(::getpid());
  if (id_in_use() != id) return;
  if (!ensure_mapped()) return;
  for (int ch = 0; ch < csa::kServers; ++ch) {
    if (!record_active(ch)) continue;
    CsaCall(ch, csa::kDisconnect);
    CsaStopServer(ch);
  }
  for (auto& p : l.servers) {
    if (p.pid > 0 && csa::ProcExitCode(p) == csa::kStillActive && !csa::ProcWait(p, 5000)) {
      csa::ProcTerminate(p.pid);
      csa::ProcWait(p, 2000);
    }
    p = {};
  }
  unmap();
  csa::RemoveObjects(id);
}

}  // namespace vok
