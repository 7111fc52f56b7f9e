// The database client's entries in the feature library's call table:
// start and end, connect and disconnect, commit and rollback, control verbs.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/calltable.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/prgwait.hpp"
#include "vmipc/csa_layout.hpp"
#include "voklib/addons.hpp"
#include "voklib/dbms_client.hpp"
#include "voklib/dbms_cursors.hpp"
#include "voklib/dbms_statements.hpp"
#include "db_reports.hpp"

namespace vok {
namespace {

// Reports a text exactly as it is (it is no message template).

void report_inform(const char* text) {
  vm::meschrC(text);
  vm::informC("%1%");
}

// The database name of an entry's argument in a terminated field; false when
// it is longer than a name may be.
bool name_field(vm::CFStr text, char (&name)[32]) {
  const std::string n = vm::f772cee(text);
  std::memset(name, 0, sizeof name);
  if (n.size() >= sizeof name) return false;
  std::memcpy(name, n.data(), n.size());
  return true;
}

void on_every_database(const char* statement) {
  for (int ch = 0; ch < 5; ++ch) {
    if (CsaServerDescribe(ch).status != 0) continue;
    const CsaReply t = tch_allocate();
    if (t.status < 0) {
      // The database is left out: say so rather than let the work be
      // believed done.
      dbrep::nonftl(t.text);
      continue;
    }
    tch_execute(ch, t.status, statement);
    tch_release(t.status);
  }
}

int on_one_database(vm::CFStr name, const char* statement) {
  char n[32];
  if (!name_field(name, n)) return -1;
  const int ch = CsaFindServer(n);
  if (ch < 0) return -1;
  const CsaReply t = tch_allocate();
  if (t.status < 0) return t.status;
  const CsaReply r = tch_execute(ch, t.status, statement);
  tch_release(t.status);
  return r.status;
}

}  // namespace

CsaReply dbs_connect(CsaConnectRequest& request) {
  const CsaReply r = CsaServerConnect(request);
  if (r.status < 0) return r;
  const int ch = r.status;
  if (CsaListServers().status == 1) tch_reset_all();
  const CsaReply c = CsaCall(ch, 0);
  if (c.status < 0) {
    const CsaReply s = CsaStopServer(ch);
    if (s.status < 0) report_inform(s.text);
    return c;
  }
  return csa_reply(ch);
}

CsaReply dbs_disconnect(int server_channel) {
  const CsaReply c = CsaCall(server_channel, 1);
  if (c.status < 0) report_inform(c.text);
  return CsaStopServer(server_channel);
}

void dbi_initC() { CsaInit(); }

void dbi_endC() { CsaDisconnectAll(); }

void dbi_connectC(const char* texts, const int& count, int& status) {
  // The texts as NUL-terminated names, trailing blanks dropped.
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  std::vector<char> names(n * (kConnectTextWidth + 1));
  std::vector<char*> starts(n);
  for (std::size_t i = 0; i < n; ++i) starts[i] = names.data() + i * (kConnectTextWidth + 1);
  vm::f772ceearr(texts, kConnectTextWidth, count, starts.data());
  auto text = [&](int i) { return std::string(starts[static_cast<std::size_t>(i)]); };
  CsaConnectRequest req;
  const std::string name = count >= 1 ? text(0) : "";
  const std::string program = count >= 2 ? text(1) : "";
  // The request has no room for longer names; cutting them would connect
  // under another name or start another program.
  if (name.size() >= sizeof req.name) {
    dbrep::nonftl("Database name longer than 31 characters");
    status = -1;
    return;
  }
  if (program.size() >= sizeof req.program) {
    dbrep::nonftl("Server program name longer than 127 characters");
    status = -1;
    return;
  }
  std::memcpy(req.name, name.data(), name.size());
  std::memcpy(req.program, program.data(), program.size());
  std::string args;
  if (count >= 3) args = text(2) + "\n";
  for (int i = 3; i < count; ++i) {
    const std::string t = text(i);
    const std::size_t before = args.size();
    if (args.size() + t.size() < 1024) args += t;
    if (before <= 1021 && args.size() <= 1022) args += "\n";
  }
  std::memcpy(req.args, args.data(), std::min(args.size(), sizeof req.args - 1));
  const CsaReply r = dbs_connect(req);
  if (r.status < 0) {
    dbrep::nonftl(r.text);
    status = r.status;
    return;
  }
  status = 0;
}

void dbi_disconnectC(vm::CFStr name) {
  char n[32];
  const int ch = name_field(name, n) ? CsaFindServer(n) : -10;
  if (ch < 0) {
    dbrep::nonftl("Disconnect FAILED - No such database name");
    return;
  }
  // The dataset server's hooks for each table channel of this database.
  for (int tc = 0; tc < csa::kAreas; ++tc) {
    if (!tch_used_by(tc, ch)) continue;
    char held[32];
    std::memset(held, ' ', sizeof held);
    dsrv_db_disconnect(held, tc);
    if (std::string_view(held, sizeof held).find_first_not_of(' ') != std::string_view::npos) {
      int result = 0;
      dsrv_db_release(std::string(vm::CFStr(held, 32).trimmed()).c_str(), &result);
    }
  }
  const CsaReply s = dbs_disconnect(ch);
  if (s.status < 0) dbrep::nonftl(s.text);
}

void dbi_commitallC() { on_every_database("commit work"); }

void dbi_rollbackallC() { on_every_database("rollback work"); }

int dbi_rollbackC(vm::CFStr name, int& status) { return status = on_one_database(name, "rollback work"); }

int dbi_commitC(vm::CFStr name, int& status) { return status = on_one_database(name, "commit work"); }

int dbi_idbsctC(vm::CFStr name, const int& verb, const int& option, int& status) {
  const char* statement = nullptr;
  if (verb == 1) {
    if (option == 0) statement = "[#disconnect_action commit]";
    else if (option == 1) statement = "[#disconnect_action rollback]";
    else {
      vm::nonftlC("Invalid control verb option (dbi_idbsctC).");
      return status = -1;
    }
  } else if (verb == 2 || verb == 3) {
    return status = 0;
  } else {
    vm::nonftlC("Invalid control verb (dbi_idbsctC).");
    return status = -1;
  }
  char n[32];
  const int ch = name_field(name, n) ? CsaFindServer(n) : -10;
  if (ch < 0) {
    vm::nonftlC("No such database name");
    return status = -3;
  }
  const CsaReply t = tch_allocate();
  if (t.status < 0) return status = -3;
  const CsaReply r = tch_execute(ch, t.status, statement);
  tch_release(t.status);
  if (r.status != 0) {
    dbrep::nonftl(r.text);
    return status = -3;
  }
  return status = 0;
}

int dbi_ctlallC(const int& verb, const int& option, int& status) {
  for (int ch = 0; ch < 5; ++ch) {
    const CsaReply d = CsaServerDescribe(ch);
    if (d.status != 0) continue;
    std::string name(d.text);
    name = name.substr(0, name.find(','));
    int st = 0;
    const int r = dbi_idbsctC(vm::CFStr(name), verb, option, st);
    if (r == -1 || r == -2) return status = r;
  }
  return status = 0;
}

void DbmsCallSlots() {
  auto& f = vm::FEAT_Call();
  vm::CALL_SetCall<DbiVoidFn>(f, vm::kDbiInitSlot, &dbi_initC);
  vm::CALL_SetCall<DbiAttachFn>(f, vm::kDbiAttachSlot, &CsaAttachParent);
  vm::CALL_SetCall<DbiVoidFn>(f, vm::kDbiEndSlot, &dbi_endC);
  vm::CALL_SetCall<DbiConnectFn>(f, vm::kDbiConnectSlot, &dbi_connectC);
  vm::CALL_SetCall<DbiNameFn>(f, vm::kDbiDisconnectSlot, &dbi_disconnectC);
  vm::CALL_SetCall<DbiVoidFn>(f, vm::kDbiCommitallSlot, &dbi_commitallC);
  vm::CALL_SetCall<DbiVoidFn>(f, vm::kDbiRollbackallSlot, &dbi_rollbackallC);
  vm::CALL_SetCall<DbiNameStatusFn>(f, vm::kDbiRollbackSlot, &dbi_rollbackC);
  vm::CALL_SetCall<DbiNameStatusFn>(f, vm::kDbiCommitSlot, &dbi_commitC);
  vm::CALL_SetCall<DbiCtlallFn>(f, vm::kDbiCtlallSlot, &dbi_ctlallC);
  vm::CALL_SetCall<DbiIdbsctFn>(f, vm::kDbiIdbsctSlot, &dbi_idbsctC);
  vm::CALL_SetCall<void()>(vm::BASE_Call(), vm::base::kCallbackCheckSlot, &CsaCheckForCallback);
  DbmsCursorSlots();
  DbmsStatementSlots();
}

}  // namespace vok
