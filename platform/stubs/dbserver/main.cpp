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
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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
  sqlite3* db = nullptr;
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

std::string trim(std::string_view t) {
  std::size_t a = 0, b = t.size();
  while (a < b && std::isspace(static_cast<unsigned char>(t[a]))) ++a;
  while (b > a && (std::isspace(static_cast<unsigned char>(t[b - 1])) || t[b - 1] == ';')) --b;
  return std::string(t.substr(a, b - a));
}

std::string lower(std::string t) {
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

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

bool in_transaction(const Server& s) { return s.db && !sqlite3_get_autocommit(s.db); }

// Runs exactly one statement to its end; the engine's text on failure. A
// statement with parameters is prepared only: a select waits for its first
// fetch (kind 501), an insert for the rows of its insert buffer (511), and
// the others (521 update, 531 delete) are not run.
int run_one(Server& s, const std::string& text, std::string& err, int& kind, int area = -1) {
  const dbsrv::Statement t = dbsrv::translate(text, dbsrv::Dialect::Sqlite);
  const std::string& sql = t.sql;
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(s.db, sql.c_str(), -1, &st, &tail) != SQLITE_OK) {
    err = sqlite3_errmsg(s.db);
    return -1;
  }
  if (!st) {
    kind = 0;
    return 0;
  }
  if (tail && !trim(tail).empty()) {
    sqlite3_finalize(st);
    err = "Only one statement is allowed in a request";
    return -1;
  }
  kind = sqlite3_column_count(st) > 0 ? 500 : 0;
  if (!t.params.empty()) {
    if (kind == 500 && area >= 0) {
      const dbsrv::Reply r = s.results->open(area, s.db, st, sql, false, t.params);
      err = r.text;
      kind = 501;
      return r.status;
    }
    const std::string table = dbsrv::insert_table(sql);
    if (t.verb == "insert" && area >= 0 && !table.empty()) {
      const dbsrv::Reply r = s.results->prepare_insert(area, s.db, st, sql, table, t.params);
      err = r.text;
      kind = 511;
      return r.status;
    }
    sqlite3_finalize(st);
    kind = t.verb == "delete" ? 531 : t.verb == "insert" ? 511 : 521;
    return 0;
  }
  if (kind == 500 && area >= 0) {
    const dbsrv::Reply r = s.results->open(area, s.db, st, sql);
    err = r.text;
    return r.status;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    err = sqlite3_errmsg(s.db);
    sqlite3_finalize(st);
    return -1;
  }
  sqlite3_finalize(st);
  return 0;
}

int exec_simple(Server& s, const char* sql, std::string& err) {
  int kind = 0;
  return run_one(s, sql, err, kind);
}

// A transaction is open before every statement while autocommit is off.
int begin_if_needed(Server& s, std::string& err) {
  if (s.autocommit || in_transaction(s)) return 0;
  return exec_simple(s, "BEGIN", err);
}

void finish(Server& s, bool commit) {
  if (in_transaction(s)) {
    std::string err;
    if (commit && exec_simple(s, "COMMIT", err) == 0) return;
    exec_simple(s, "ROLLBACK", err);
  }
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
  if (backend != "sqlite") {
    reply(s, -1, "Unknown database system <" + backend + ">; this server serves \"sqlite\"");
    return;
  }
  if (file.empty()) {
    reply(s, -1, "No database file given");
    return;
  }
  if (s.db) {
    reply(s, -1, "Already connected");
    return;
  }
  if (sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const std::string err = s.db ? sqlite3_errmsg(s.db) : "cannot open database";
    sqlite3_close(s.db);
    s.db = nullptr;
    reply(s, -1, err);
    return;
  }
  sqlite3_busy_timeout(s.db, 2000);
  sqlite3_progress_handler(s.db, 1000, &progress, &s);
  reply(s, 0, "");
}

void do_execute(Server& s) {
  const int index = csa::get32(s.seg, csa::kOffArea);
  if (index < 0 || index >= csa::kAreas) {
    reply(s, -1, "Invalid cursor area");
    return;
  }
  const int a = csa::area(index);
  const std::string text = trim(csa::get_text(s.seg, a + csa::kAreaText, csa::kAreaTextSize));
  dbsrv::log_statement(text);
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
  } else if (key == "commit work" || key == "commit") {
    if (in_transaction(s)) status = exec_simple(s, "COMMIT", err);
  } else if (key == "rollback work" || key == "rollback") {
    if (in_transaction(s)) status = exec_simple(s, "ROLLBACK", err);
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
    const std::string sql =
        "select name from sqlite_master where type = 'table' and name glob ?1 order by name";
    sqlite3_stmt* st = nullptr;
    s.results->drop(index);
    if (sqlite3_prepare_v2(s.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      status = -1;
      err = sqlite3_errmsg(s.db);
    } else {
      sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
      const dbsrv::Reply r = s.results->open(index, s.db, st, sql, true);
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
    if (status == 0 && kind != 500 && kind != 501 && kind != 511) csa::put32(s.seg, a + csa::kAreaKind, kind);
  }
  reply(s, status, status == 0 ? "" : err);
}

int serve(Server& s) {
  const int rec = csa::server_record(s.channel);
  for (;;) {
    // Until a connect has succeeded the wait is short: a client that gives
    // up on this server frees its record and waits for it to end.
    const int w = s.db ? csa::SemWait(*s.sems, s.channel, 5) : csa::SemWaitMs(*s.sems, s.channel, 100);
    if (w == 100) {
      if (!owner_runs(s)) return 1;
      if (csa::get32(s.seg, rec + csa::kRecState) != csa::kActive) return 3;
      continue;
    }
    if (w != 0) return 2;
    if (!owner_runs(s)) return 1;
    const int code = csa::get32(s.seg, csa::kOffRequest);
    switch (code) {
      case csa::kConnect: do_connect(s); break;
      case csa::kDisconnect:
        s.results->drop_all();
        finish(s, s.commit_on_disconnect);
        if (s.db) sqlite3_close(s.db);
        s.db = nullptr;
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
    if (s.db) sqlite3_close(s.db);
  } else if (rc == 1) {
    // The owner has died: give up the work and what it left behind.
    finish(s, false);
    if (s.db) sqlite3_close(s.db);
    csa::RemoveObjects(s.owner);
  }
  csa::SemCloseSet(s.sems);
  csa::ShmUnmapView(s.seg);
  return rc == 0 || rc == 3 ? 0 : 1;
}
