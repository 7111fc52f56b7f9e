// dbserver CHANNEL OWNER-PID
//
// Serves one database connection for the program whose process id is
// OWNER-PID, over its segment "SHM_%x" and the semaphores of CHANNEL and of
// the reply. The connect request in the server record holds the backend and
// its arguments, one a line: "sqlite" and the database file.
//
// Requests: connect, disconnect (then the server ends), execute (control
// statements "[#autocommit on|off]" and "[#disconnect_action commit|rollback]",
// "commit work", "rollback work", a statement in brackets, or one plain
// statement), and on the results of selects: fetch, update, insert, delete,
// close and BLOB load (results.cpp).
//
// The server waits in 5-second slices (in 100 ms ones before it has
// connected, ending when its record is freed); when the owner no longer runs it stops
// a statement in progress, rolls back, removes the owner's segment and
// semaphores and ends.
#include <libpq-fe.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine.hpp"
#include "results.hpp"
#include "statements.hpp"
#include "vmipc/csa_ipc.hpp"
#include "vmipc/csa_layout.hpp"

namespace {

struct Server {
  int channel = 0;
  int owner = 0;
  unsigned char* seg = nullptr;
  csa::SemSetPtr sems{nullptr, nullptr};
  std::unique_ptr<dbsrv::Engine> db;
  bool autocommit = true;
  bool commit_on_disconnect = true;
  std::chrono::steady_clock::time_point last_check{};
  bool owner_gone = false;
  std::unique_ptr<dbsrv::Results> results;
};

bool owner_runs(Server& s) {
  if (!s.owner_gone && !csa::process_alive(s.owner)) s.owner_gone = true;
  return !s.owner_gone;
}

// Stops a statement in progress once the owner has gone (checked at most
// every 200 ms).
int progress(void* arg) {
  auto& s = *static_cast<Server*>(arg);
  const auto now = std::chrono::steady_clock::now();
  if (now - s.last_check < std::chrono::milliseconds(200)) return 0;
  s.last_check = now;
  return owner_runs(s) ? 0 : 1;
}

void reply(Server& s, int status, std::string_view text) {
  csa::put32(s.seg, csa::kOffReplyStatus, status);
  csa::put_text(s.seg, csa::kOffReplyText, csa::kReplyTextSize, text);
  csa::SemRelease(*s.sems, csa::kReplySem);
}

using dbsrv::lower;
using dbsrv::trim;

// Collapses runs of blanks so control texts compare alike.
std::string words(const std::string& t) {
  std::string out;
  bool blank = false;
  for (char c : t) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

bool in_transaction(const Server& s) { return s.db && s.db->in_transaction(); }

// Runs exactly one statement to its end; the engine's text on failure. A
// statement with parameters is prepared only: a select waits for its first
// fetch, an insert for the rows of its insert buffer, and the others (update,
// delete) are not run. `kind` tells which (csa::StatementKind), 0 for a
// statement run to its end.
int run_one(Server& s, const std::string& text, std::string& err, int& kind, int area = -1) {
  const dbsrv::Statement t = dbsrv::translate(text, s.db->dialect());
  const std::string& sql = t.sql;
  kind = 0;
  const int np = static_cast<int>(t.params.size());
  if (np > 0) {
    std::unique_ptr<dbsrv::Query> q = s.db->query(sql, np, err);
    if (!q) return -1;
    if (area >= 0 && q->columns() > 0) {
      const dbsrv::Reply r = s.results->open(area, std::move(q), sql, false, t.params);
      err = r.text;
      kind = csa::kKindParamQuery;
      return r.status;
    }
    std::vector<std::string> columns;
    const std::string table = dbsrv::insert_table(sql, &columns);
    if (t.verb == "insert" && area >= 0 && !table.empty()) {
      // The parameters take the types of the columns they fill.
      if (columns.size() != t.params.size()) columns = t.params;
      const dbsrv::Reply r = s.results->prepare_insert(area, std::move(q), table, columns);
      err = r.text;
      kind = csa::kKindParamInsert;
      return r.status;
    }
    kind = t.verb == "delete"   ? csa::kKindParamDelete
           : t.verb == "insert" ? csa::kKindParamInsert
                                : csa::kKindParamUpdate;
    return 0;
  }
  if (area >= 0) {
    std::unique_ptr<dbsrv::Query> q = s.db->query(sql, 0, err);
    if (!q) return -1;
    if (q->columns() > 0) {
      kind = csa::kKindQuery;
      const dbsrv::Reply r = s.results->open(area, std::move(q), sql);
      err = r.text;
      return r.status;
    }
  }
  return s.db->run(sql, {}, err);
}

int exec_simple(Server& s, const char* sql, std::string& err) { return s.db->run(sql, {}, err); }

// A transaction is open before every statement while autocommit is off.
int begin_if_needed(Server& s, std::string& err) {
  if (s.autocommit || in_transaction(s)) return 0;
  return exec_simple(s, "BEGIN", err);
}

// Ends the open transaction; true when open results were lost with it.
bool finish(Server& s, bool commit) {
  if (!in_transaction(s)) return false;
  std::string err;
  if (!commit || exec_simple(s, "COMMIT", err) != 0) exec_simple(s, "ROLLBACK", err);
  if (!s.db->commit_drops_results()) return false;
  const bool lost = s.results->open_count() > 0;
  s.results->drop_cursors();
  return lost;
}

// Whether a connect text names a password (it belongs in the password file).
bool names_password(const std::string& conninfo) {
  PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), nullptr);
  if (!opts) return false;
  bool found = false;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) found = true;
  PQconninfoFree(opts);
  return found;
}

void do_connect(Server& s) {
  const int rec = csa::server_record(s.channel) + csa::kRecRequest;
  const std::string args = csa::get_text(s.seg, rec + csa::kReqArgs, csa::kReqArgsSize);
  std::string backend, file;
  const std::size_t nl = args.find('\n');
  backend = lower(trim(args.substr(0, nl)));
  if (nl != std::string::npos) {
    const std::size_t nl2 = args.find('\n', nl + 1);
    file = trim(args.substr(nl + 1, nl2 == std::string::npos ? std::string::npos : nl2 - nl - 1));
  }
  if (backend != "sqlite" && backend != "postgresql") {
    reply(s, -1, "Unknown database system <" + backend + ">; this server serves \"sqlite\" and \"postgresql\"");
    return;
  }
  if (file.empty() && backend == "sqlite") {
    reply(s, -1, "No database file given");
    return;
  }
  if (s.db) {
    reply(s, -1, "Already connected");
    return;
  }
  std::string err;
  if (backend == "sqlite") {
    s.db = dbsrv::open_sqlite(file, err, &progress, &s);
  } else if (names_password(file)) {
    // No secret travels in the segment: libpq takes it from the password file.
    reply(s, -1, "A password is not taken in the connect text; put it in the password file");
    return;
  } else {
    s.db = dbsrv::open_postgres(file, err);
  }
  if (!s.db) {
    reply(s, -1, err.empty() ? "cannot open database" : err);
    return;
  }
  s.results->set_engine(s.db.get());
  reply(s, 0, "");
}

void do_execute(Server& s) {
  const int index = csa::get32(s.seg, csa::kOffArea);
  if (index < 0 || index >= csa::kAreas) {
    reply(s, -1, "Invalid cursor area");
    return;
  }
  // A cursor the client closed before its scan began is never closed here
  // (the client sends no close for it): its table channel is free, now
  // another server's, or used again by this statement. Its statement would
  // still hold its tables (a drop of one of them fails), so it goes before
  // the next statement runs.
  for (int other = 0; other < csa::kAreas; ++other) {
    const int o = csa::area(other);
    if (other == index || csa::get32(s.seg, o + csa::kAreaState) != csa::kActive ||
        csa::get32(s.seg, o + csa::kAreaServer) != s.channel)
      s.results->drop(other);
  }
  const int a = csa::area(index);
  const std::string text = trim(csa::get_text(s.seg, a + csa::kAreaText, csa::kAreaTextSize));
  dbsrv::log_statement(csa::get_text(s.seg, a + csa::kAreaText, csa::kAreaTextSize));
  if (!s.db) {
    reply(s, -1, "Not connected");
    return;
  }
  std::string err;
  const std::string key = lower(words(text));
  int status = 0;
  csa::put32(s.seg, a + csa::kAreaKind, 0);
  if (key == "[#autocommit on]") {
    finish(s, true);
    s.autocommit = true;
  } else if (key == "[#autocommit off]") {
    s.autocommit = false;
  } else if (key == "[#disconnect_action commit]") {
    s.commit_on_disconnect = true;
  } else if (key == "[#disconnect_action rollback]") {
    s.commit_on_disconnect = false;
  } else if (key == "commit work" || key == "commit" || key == "rollback work" || key == "rollback") {
    const bool commit = key.rfind("commit", 0) == 0;
    if (in_transaction(s)) {
      status = exec_simple(s, commit ? "COMMIT" : "ROLLBACK", err);
      if (status != 0) exec_simple(s, "ROLLBACK", err);
      // The transaction's end closed the open results of this connection.
      if (s.db->commit_drops_results() && s.results->open_count() > 0) {
        // The client lets every cursor of this connection go on this reply.
        s.results->drop_all();
        if (status == 0) {
          status = csa::kResultsDropped;
          err = "The open cursors of this database were closed by the end of the transaction";
        }
      }
    } else if (!commit) {
      // Nothing to roll back: the backend says so (SQLite refuses, PostgreSQL
      // warns), rather than a success that undid nothing.
      status = exec_simple(s, "ROLLBACK", err);
    }
  } else if (key.size() >= 2 && key.front() == '[' && key.back() == ']' && key.rfind("[#", 0) != 0) {
    status = begin_if_needed(s, err);
    int kind = 0;
    if (status == 0) status = run_one(s, trim(text.substr(1, text.size() - 2)), err, kind);
    if (status == 0) csa::put32(s.seg, a + csa::kAreaKind, kind);
  } else if (key.rfind("kelda ", 0) == 0) {
    // No table of this database is registered in the managed spatial
    // database; the name is not run as SQL.
    status = 0;
  } else if (key == "table" || key.rfind("table ", 0) == 0) {
    // The tables of the database, one a row; the pattern is bound, never
    // spliced into the statement.
    const std::string pattern = key == "table" ? "*" : trim(text.substr(6));
    s.results->drop(index);
    std::vector<dbsrv::Value> params;
    std::unique_ptr<dbsrv::Query> q = s.db->tables(pattern, params, err);
    if (!q) {
      status = -1;
    } else {
      const dbsrv::Reply r = s.results->open(index, std::move(q), "table", true, {}, std::move(params));
      status = r.status;
      err = r.text;
    }
  } else if (key.rfind("[#", 0) == 0) {
    status = -1;
    err = "Unknown control statement " + text;
  } else {
    status = begin_if_needed(s, err);
    int kind = 0;
    s.results->drop(index);
    if (status == 0) status = run_one(s, text, err, kind, index);
    // The cursor's layout wrote the kind of a statement with rows or an insert buffer.
    if (status == 0 && kind != csa::kKindQuery && kind != csa::kKindParamQuery && kind != csa::kKindParamInsert)
      csa::put32(s.seg, a + csa::kAreaKind, kind);
  }
  reply(s, status, status == 0 ? "" : err);
}

int serve(Server& s) {
  const int rec = csa::server_record(s.channel);
  for (;;) {
    // Until a connect has succeeded the wait is short: a client that gives
    // up on this server frees its record and waits for it to end.
    const int w = s.db ? csa::SemWait(*s.sems, s.channel, 5) : csa::SemWaitMs(*s.sems, s.channel, 100);
    if (w == csa::kSemTimedOut) {
      if (!owner_runs(s)) return 1;
      if (csa::get32(s.seg, rec + csa::kRecState) != csa::kActive) return 3;
      continue;
    }
    if (w != csa::kSemSignalled) return 2;
    if (!owner_runs(s)) return 1;
    // Under autocommit a transaction that only kept cursors open ends with
    // the last of them.
    struct AfterRequest {
      Server& s;
      ~AfterRequest() {
        if (!s.db || !s.autocommit || !s.db->commit_drops_results() || !s.db->in_transaction()) return;
        if (s.db->aborted()) finish(s, false);
        else if (s.results->open_count() == 0) finish(s, true);
      }
    } after{s};
    const int code = csa::get32(s.seg, csa::kOffRequest);
    switch (code) {
      case csa::kConnect: do_connect(s); break;
      case csa::kDisconnect:
        s.results->drop_all();
        finish(s, s.commit_on_disconnect);
        s.db.reset();
        reply(s, 0, "");
        return 0;
      case csa::kExecute:
        do_execute(s);
        if (s.owner_gone) return 1;
        break;
      case csa::kFetch:
      case csa::kUpdate:
      case csa::kInsert:
      case csa::kDelete:
      case csa::kClose:
      case csa::kBlobLoad: {
        const int index = csa::get32(s.seg, csa::kOffArea);
        if (index < 0 || index >= csa::kAreas) {
          reply(s, -1, "Invalid cursor area");
          break;
        }
        dbsrv::Reply r;
        if (code == csa::kFetch) r = s.results->fetch(index);
        else if (code == csa::kUpdate) r = s.results->update(index);
        else if (code == csa::kInsert) r = s.results->insert(index);
        else if (code == csa::kDelete) r = s.results->remove(index);
        else if (code == csa::kClose) r = s.results->close(index);
        else r = s.results->blobload(index);
        reply(s, r.status, r.text);
        if (s.owner_gone) return 1;
        break;
      }
      default: {
        char b[96];
        std::snprintf(b, sizeof b, "Request %d is not served by this server", code);
        reply(s, -1, b);
      }
    }
  }
}

bool whole_number(const char* t, long lo, long hi, int& v) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(t, &end, 10);
  if (errno != 0 || end == t || *end != '\0' || n < lo || n > hi) return false;
  v = static_cast<int>(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Server s;
  if (argc != 3 || !whole_number(argv[1], 0, csa::kServers - 1, s.channel) ||
      !whole_number(argv[2], 1, 0x7fffffff, s.owner)) {
    std::fprintf(stderr, "usage: dbserver CHANNEL OWNER-PID\n");
    return 2;
  }
  csa::Shm shm = csa::ShmOpen(s.owner);
  if (shm.fd < 0) {
    std::fprintf(stderr, "dbserver: no segment of process %d\n", s.owner);
    return 3;
  }
  s.seg = static_cast<unsigned char*>(csa::ShmMapView(shm));
  csa::ShmClose(shm);
  s.sems = csa::SemOpenSet(s.owner, csa::kSemaphores);
  if (!s.seg || !s.sems) {
    std::fprintf(stderr, "dbserver: cannot open the semaphores of process %d\n", s.owner);
    return 3;
  }
  s.results = std::make_unique<dbsrv::Results>(s.seg, [&s](std::string& err) { return begin_if_needed(s, err); });
  // Segment offsets stand in for addresses.
  csa::put32(s.seg, csa::server_record(s.channel) + csa::kRecMapAddress, 0);
  const int rc = serve(s);
  s.results->drop_all();
  if (rc == 3) {
    // Stopped without a disconnect: the open work is not kept.
    finish(s, false);
    s.db.reset();
  } else if (rc == 1) {
    // The owner has died: give up the work and what it left behind.
    finish(s, false);
    s.db.reset();
    csa::RemoveObjects(s.owner);
  }
  csa::SemCloseSet(s.sems);
  csa::ShmUnmapView(s.seg);
  return rc == 0 || rc == 3 ? 0 : 1;
}
