/*
 * Runs a script of database client calls and prints the answers. run_lines splits a line into
 * words and run_line makes the call, while a Reports object gathers the messages sent during it
 * for answer to print after the status. Verbs not handled here go on to run_cursor_line. The calls
 * go through the slot table, so the caller must have set up the client before run_lines.
 */
#include "db_lines.hpp"

#include "db_cursor_lines.hpp"
#include "db_line_aids.hpp"
#include "db_routine_lines.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "vmbase/calltable.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/process.hpp"
#include "voklib/dbms_client.hpp"

namespace vokdev::db {
namespace {

// The texts of the reports made during one call.
class Reports {
 public:
  // The sink holds this object's address, which is why copying is deleted and the destructor
  // removes the sink before text_ goes away.
  Reports() {
    id_ = vm::base::add_sink([this](const vm::base::Message& m) {
      if (!text_.empty()) text_ += " ";
      text_ += m.text;
    });
  }
  ~Reports() { vm::base::remove_sink(id_); }
  Reports(const Reports&) = delete;
  Reports& operator=(const Reports&) = delete;
  const std::string& text() const { return text_; }

 private:
  int id_;
  std::string text_;
};

void answer(const std::string& verb, int status, std::string text) {
  for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos;) text.replace(i, 1, "\\n");
  std::printf("%s: %d%s%s\n", verb.c_str(), status, text.empty() ? "" : " ", text.c_str());
  std::fflush(stdout);
}

// The server channel of a name, or the negative answer of the search.
int find(const std::string& name) {
  char n[32] = {};
  // string::copy adds no terminator, so the zero-filled array must keep one byte free: 31
  // characters fit, while 32 or more answer -10 without a search.
  if (name.size() >= sizeof n) return -10;
  name.copy(n, name.size());
  return vok::CsaFindServer(n);
}

// One line; false when its verb or arguments are not known.
bool run_line(const std::vector<std::string>& w) {
  const std::string& verb = w[0];
  const std::size_t n = w.size();
  int st = 0, a = 0, b = 0;
  Reports rep;
  if (verb == "connect" && n >= 3) {
    std::string texts;
    // The call takes one block of equally wide fields and their count: "connect A B C" gives three
    // padded fields and the count 3.
    for (std::size_t i = 1; i < n; ++i) texts += vm::padded(w[i], vok::kConnectTextWidth);
    slot<vok::DbiConnectFn>(vm::kDbiConnectSlot, texts.data(), static_cast<int>(n - 1), st);
  } else if (verb == "disconnect" && n == 2) {
    slot<vok::DbiNameFn>(vm::kDbiDisconnectSlot, vm::CFStr(w[1]));
    // This call gives no status, so any text reported during it is taken as failure.
    st = rep.text().empty() ? 0 : -1;
  } else if ((verb == "commit" || verb == "rollback") && n == 2) {
    slot<vok::DbiNameStatusFn>(verb == "commit" ? vm::kDbiCommitSlot : vm::kDbiRollbackSlot, vm::CFStr(w[1]), st);
  } else if ((verb == "commitall" || verb == "rollbackall") && n == 1) {
    slot<vok::DbiVoidFn>(verb == "commitall" ? vm::kDbiCommitallSlot : vm::kDbiRollbackallSlot);
    st = rep.text().empty() ? 0 : -1;
  } else if (verb == "control" && n == 4 && to_int(w[2], a) && to_int(w[3], b)) {
    slot<vok::DbiIdbsctFn>(vm::kDbiIdbsctSlot, vm::CFStr(w[1]), a, b, st);
  } else if (verb == "controlall" && n == 3 && to_int(w[1], a) && to_int(w[2], b)) {
    slot<vok::DbiCtlallFn>(vm::kDbiCtlallSlot, a, b, st);
  } else if (verb == "statement" && n == 3) {
    const int ch = find(w[1]);
    if (ch < 0) {
      answer(verb, ch, "No such database name");
      return true;
    }
    // A status that is not negative is the number of the table channel. It is taken only once the
    // server is found, and released before the answer whether or not the statement succeeded.
    const vok::CsaReply t = vok::tch_allocate();
    if (t.status < 0) {
      answer(verb, t.status, t.text);
      return true;
    }
    const vok::CsaReply r = vok::tch_execute(ch, t.status, w[2]);
    vok::tch_release(t.status);
    answer(verb, r.status, std::string(r.text) + (rep.text().empty() ? "" : " " + rep.text()));
    return true;
  } else if (verb == "servers" && n == 1) {
    const vok::CsaReply r = vok::CsaListServers();
    answer(verb, r.status, r.text);
    return true;
  } else if (verb == "server" && n == 2) {
    const int ch = find(w[1]);
    const vok::CsaReply r = ch < 0 ? vok::csa_reply(ch, "No such database name") : vok::CsaServerDescribe(ch);
    answer(verb, r.status, r.text);
    return true;
  } else if (verb == "pid" && n == 2) {
    const int ch = find(w[1]);
    answer(verb, ch < 0 ? ch : vok::CsaServerPid(ch), "");
    return true;
  } else if (verb == "sleep" && n == 2) {
    const double s = std::atof(w[1].c_str());
    if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
    st = 0;
  } else {
    // The cursor lines print their own answers, hence the return past the answer below. The lambda
    // refers to rep and must not outlive this call.
    return run_cursor_line(w, [&rep] { return rep.text(); });
  }
  answer(verb, st, rep.text());
  return true;
}

}  // namespace

int run_lines(const std::vector<std::string>& lines) {
  int unknown = 0;
  // Reports are shown in the answers, not on their own.
  vm::base::set_stdout_enabled(false);
  for (const auto& line : lines) {
    const auto w = vm::base::split_command(line);
    if (w.empty() || w[0][0] == '#') continue;
    if (!run_line(w)) {
      answer(w[0], -1, "Unknown call or arguments: " + line);
      ++unknown;
    }
  }
  // Objects made by one line are used by later ones through their numbers, so they are released
  // only after the last line.
  end_routine_lines();
  vm::base::set_stdout_enabled(true);
  return unknown;
}

}  // namespace vokdev::db
