// The PostgreSQL engine with PostGIS, through libpq. Values go as
// parameters (BLOBs in binary form); results come as text and are typed by
// their column's type.
//
// libpq is loaded at the first connection, not linked: it brings some
// twenty libraries of its own (TLS, Kerberos, LDAP), whose loading and
// set-up every program of the system would otherwise pay at each start.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db.hpp"

namespace kivra::sql {

namespace {

// The libpq routines this engine calls, from the library loaded at run time.
struct Pq {
  // Each pointer takes its type from the libpq header, so the compiler still checks the calls
  // although nothing is linked.
  decltype(&::PQgetisnull) PQgetisnull = nullptr;
  decltype(&::PQgetvalue) PQgetvalue = nullptr;
  decltype(&::PQgetlength) PQgetlength = nullptr;
  decltype(&::PQftype) PQftype = nullptr;
  decltype(&::PQntuples) PQntuples = nullptr;
  decltype(&::PQnfields) PQnfields = nullptr;
  decltype(&::PQclear) PQclear = nullptr;
  decltype(&::PQfinish) PQfinish = nullptr;
  decltype(&::PQexecParams) PQexecParams = nullptr;
  decltype(&::PQresultStatus) PQresultStatus = nullptr;
  decltype(&::PQresultErrorField) PQresultErrorField = nullptr;
  decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
  decltype(&::PQdb) PQdb = nullptr;
  decltype(&::PQserverVersion) PQserverVersion = nullptr;
  decltype(&::PQconnectdbParams) PQconnectdbParams = nullptr;
  decltype(&::PQstatus) PQstatus = nullptr;
  decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor = nullptr;
  std::string why;  // empty when the library and every routine were found
};

// The library's file name as its packages install it (the name its
// programs are linked against).
constexpr const char* kLibpq = "libpq.so.5";

// Only the first missing routine is named in why; a later find leaves that text alone.
template <typename F>
void find(void* lib, const char* name, F& f, std::string& why) {
  f = reinterpret_cast<F>(::dlsym(lib, name));
  if (!f && why.empty()) why = std::string("The PostgreSQL client library ") + kLibpq + " lacks " + name;
}

// libpq, loaded at the first call (and kept for the life of the process).
const Pq& pq() {
  // The static is set up once, even when several threads come first. A failed load is kept too:
  // later calls see the same why and do not try again.
  static const Pq p = [] {
    Pq q;
    // RTLD_NOW resolves the library's own needs here, so a gap shows as a load failure and not in
    // the middle of a later call; RTLD_LOCAL keeps its names out of other libraries' lookups.
    void* lib = ::dlopen(kLibpq, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* e = ::dlerror();
      q.why = std::string("The PostgreSQL client library cannot be loaded: ") + (e ? e : kLibpq);
      return q;
    }
    find(lib, "PQgetisnull", q.PQgetisnull, q.why);
    find(lib, "PQgetvalue", q.PQgetvalue, q.why);
    find(lib, "PQgetlength", q.PQgetlength, q.why);
    find(lib, "PQftype", q.PQftype, q.why);
    find(lib, "PQntuples", q.PQntuples, q.why);
    find(lib, "PQnfields", q.PQnfields, q.why);
    find(lib, "PQclear", q.PQclear, q.why);
    find(lib, "PQfinish", q.PQfinish, q.why);
    find(lib, "PQexecParams", q.PQexecParams, q.why);
    find(lib, "PQresultStatus", q.PQresultStatus, q.why);
    find(lib, "PQresultErrorField", q.PQresultErrorField, q.why);
    find(lib, "PQerrorMessage", q.PQerrorMessage, q.why);
    find(lib, "PQdb", q.PQdb, q.why);
    find(lib, "PQserverVersion", q.PQserverVersion, q.why);
    find(lib, "PQconnectdbParams", q.PQconnectdbParams, q.why);
    find(lib, "PQstatus", q.PQstatus, q.why);
    find(lib, "PQsetNoticeProcessor", q.PQsetNoticeProcessor, q.why);
    return q;
  }();
  return p;
}

// Type numbers of the PostgreSQL catalogue.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

// The value of one hexadecimal digit, or -1 for any other character, at which typed() stops
// reading.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// NULL has to be asked for first: PQgetvalue gives an empty string for it, which would pass for an
// empty text.
Value typed(const PGresult* r, int row, int col) {
  if (pq().PQgetisnull(r, row, col)) return std::monostate{};
  const char* t = pq().PQgetvalue(r, row, col);
  const int n = pq().PQgetlength(r, row, col);
  switch (pq().PQftype(r, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return static_cast<std::int64_t>(std::strtoll(t, nullptr, 10));
    // Value has no boolean, so the server's "t" and "f" become 1 and 0.
    case kBool: return static_cast<std::int64_t>(t[0] == 't');
    case kFloat4:
    case kFloat8:
    // A numeric also goes through a double, so digits beyond a double's precision are rounded
    // away.
    case kNumeric: return std::strtod(t, nullptr);
    case kBytea: {
      Blob b;
      // The hex form is "\x" and two digits for each byte: "\x01ff" has n = 6, reserves (6 - 2) /
      // 2 = 2 bytes and yields 1 and 255.
      if (n >= 2 && t[0] == '\\' && t[1] == 'x') {
        b.bytes.reserve(static_cast<std::size_t>(n - 2) / 2);
        for (int i = 2; i + 1 < n; i += 2) {
          const int hi = hex(t[i]), lo = hex(t[i + 1]);
          if (hi < 0 || lo < 0) break;
          b.bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
        }
      }
      return b;
    }
    // Every other type keeps the server's text form; the length comes from libpq, not from a
    // search for the terminator.
    default: return std::string(t, static_cast<std::size_t>(n));
  }
}

// "?" becomes "$n" outside quoted names and texts.
std::string numbered(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  // Holds the quote that opened the current name or text, 0 outside. The other kind of quote
  // inside it closes nothing. "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c =
  // $2".
  char quote = 0;
  int n = 0;
  for (char c : sql) {
    if (quote) {
      // A doubled quote inside a name or text closes it and opens it again at once, so the state
      // is right after the pair.
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += '$' + std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

// Owns the result and clears it when destroyed. PQexecParams has already fetched all rows into
// memory, so next() only moves an index over them.
class PgCursor : public Cursor {
 public:
  explicit PgCursor(PGresult* r) : r_(r), rows_(pq().PQntuples(r)), cols_(pq().PQnfields(r)) {}
  ~PgCursor() override { pq().PQclear(r_); }
  bool next(Row& row) override {
    if (at_ >= rows_) return false;
    row.resize(static_cast<std::size_t>(cols_));
    for (int c = 0; c < cols_; ++c) row[static_cast<std::size_t>(c)] = typed(r_, at_, c);
    ++at_;
    return true;
  }
  // Failures are reported by query() before a cursor exists; reading rows held in memory adds
  // none.
  bool ok() const override { return true; }

 private:
  PGresult* r_;
  int rows_, cols_, at_ = 0;
};

// Owns the connection and finishes it when destroyed. failure_ holds the last failure and is not
// cleared by a later success, so it means something only right after a call that failed.
class PgDb : public Db {
 public:
  explicit PgDb(PGconn* c) : c_(c) {}
  ~PgDb() override { pq().PQfinish(c_); }

  // The cursor is dropped at once: the statement has already run to its end inside query(), and
  // its rows need not be read.
  bool run(std::string_view sql, const std::vector<Value>& values) override { return query(sql, values) != nullptr; }
  std::unique_ptr<Cursor> query(std::string_view sql, const std::vector<Value>& values) override {
    const std::string text = numbered(sql);
    // Owns the characters that params points to until the call is over. It gets its full size
    // beforehand, since growing it later could move short strings and leave those pointers
    // dangling.
    std::vector<std::string> texts(values.size());
    // A null pointer is how libpq is told of NULL, so a NULL value just keeps its initial entry.
    std::vector<const char*> params(values.size(), nullptr);
    // Format 0 is text, 1 binary. libpq reads a length only for binary values, which may hold zero
    // bytes; texts end at their terminator.
    std::vector<int> lengths(values.size(), 0), formats(values.size(), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Value& v = values[i];
      if (is_null(v)) continue;
      if (auto b = std::get_if<Blob>(&v)) {
        params[i] = reinterpret_cast<const char*>(b->bytes.data());
        lengths[i] = static_cast<int>(b->bytes.size());
        formats[i] = 1;
        // An empty vector's data() may be null, which libpq would send as NULL; a pointer to ""
        // with length 0 keeps the BLOB empty but present.
        if (b->bytes.empty()) params[i] = "";
        continue;
      }
      texts[i] = as_text(v);
      params[i] = texts[i].c_str();
    }
    // Extended protocol: a single statement, its values never part of it.
    PGresult* r = pq().PQexecParams(c_, text.c_str(), static_cast<int>(values.size()), nullptr, params.data(),
                                    lengths.data(), formats.data(), 0);
    // A null result, as when memory runs out, counts as a fatal error here. The error fields are
    // then null, and the text comes from the connection instead.
    const ExecStatusType s = pq().PQresultStatus(r);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
      const char* state = pq().PQresultErrorField(r, PG_DIAG_SQLSTATE);
      const char* msg = pq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
      // msg points into the result, so fail() has to take its copy before PQclear.
      fail(state_number(state), msg ? msg : pq().PQerrorMessage(c_));
      pq().PQclear(r);
      return nullptr;
    }
    return std::make_unique<PgCursor>(r);
  }
  const Failure& failure() const override { return failure_; }
  void fail(int number, std::string text) override {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    failure_ = Failure{number, std::move(text), false};
  }
  bool postgis() const override { return true; }
  std::string dataset() const override { return pq().PQdb(c_) ? pq().PQdb(c_) : ""; }
  void version(int& major, int& minor, int& release, std::string& dbms) override {
    const Row r = one("SELECT postgis_lib_version()");
    const std::string v = r.empty() ? std::string() : as_text(r[0]);
    major = minor = release = 0;
    // "3.4.2" gives 3, 4 and 2; parts that cannot be read stay at the zeros set above.
    std::sscanf(v.c_str(), "%d.%d.%d", &major, &minor, &release);
    const int sv = pq().PQserverVersion(c_);
    // The server's version is one number: 160003 is shown as 16.3.
    dbms = "PostgreSQL " + std::to_string(sv / 10000) + "." + std::to_string(sv % 10000) + " with PostGIS " + v;
  }
  // The five-character SQLSTATE as a number: its characters in base 36.
  static int state_number(const char* s) {
    // Failures raised by libpq itself may carry no SQLSTATE; they get 1, so the number is not 0.
    if (!s) return 1;
    int n = 0;
    for (int i = 0; i < 5 && s[i]; ++i) {
      const char c = s[i];
      // "42P01" has the digits 4, 2, 25, 0, 1 and gives 6844177. The largest, "ZZZZZ", is 36^5 - 1
      // = 60466175, which fits an int.
      n = n * 36 + (c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0);
    }
    return n;
  }

 private:
  PGconn* c_;
  Failure failure_;
};

// Drops the server's notices, which libpq would otherwise print to standard error.
void quiet(void*, const char*) {}

}  // namespace

// The load result is checked before anything else, since every further step calls through the
// pointers in pq().
std::unique_ptr<Db> open_postgis(const std::string& conninfo, const std::string& user, const std::string& password,
                                 Failure& why) {
  // The user and password only when given ("-" for none); the connection
  // text is expanded as a libpq connection string.
  if (!pq().why.empty()) {
    why = Failure{1, pq().why, false};
    return nullptr;
  }
  // Two parallel lists ended by a null pair. "dbname" comes first because libpq lets later entries
  // override what the expanded string says: a user or password given separately wins over one in
  // conninfo.
  std::vector<const char*> keys{"dbname"}, vals{conninfo.c_str()};
  if (!user.empty() && user != "-") keys.push_back("user"), vals.push_back(user.c_str());
  if (!password.empty() && password != "-") keys.push_back("password"), vals.push_back(password.c_str());
  // Used only when the connection text or the environment names no application.
  keys.push_back("fallback_application_name"), vals.push_back("vok");
  keys.push_back(nullptr), vals.push_back(nullptr);
  PGconn* c = pq().PQconnectdbParams(keys.data(), vals.data(), 1);
  // A failed connection still yields an object, which holds the message and has to be finished;
  // null comes only when memory runs out.
  if (!c || pq().PQstatus(c) != CONNECTION_OK) {
    std::string msg = c ? pq().PQerrorMessage(c) : "out of memory";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    // A refused login is told from other failures by the words of the message: "password
    // authentication failed" sets auth, "connection refused" does not.
    const bool auth = msg.find("password") != std::string::npos || msg.find("authentication") != std::string::npos;
    why = Failure{1, msg, auth};
    pq().PQfinish(c);
    return nullptr;
  }
  // Set before the statement below, which sends a notice whenever the extension is already there.
  pq().PQsetNoticeProcessor(c, quiet, nullptr);
  // From here db owns the connection, so the early return below closes it as well.
  std::unique_ptr<Db> db = std::make_unique<PgDb>(c);
  if (!db->run("CREATE EXTENSION IF NOT EXISTS postgis")) {
    why = db->failure();
    return nullptr;
  }
  return db;
}

}  // namespace kivra::sql
