// The SQLite engine: a database file.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine.hpp"
#include "statements.hpp"

namespace dbsrv {
namespace {

// Binds params[0] to SQLite parameter 1 and so on, since SQLite counts parameters from 1. On
// failure `err` is set and the statement stays with the caller, who must finalize or reset it.
bool bind(sqlite3* db, sqlite3_stmt* st, const std::vector<Value>& params, std::string& err) {
  for (std::size_t k = 0; k < params.size(); ++k) {
    const int p = static_cast<int>(k) + 1;
    const Value& v = params[k];
    int rc = SQLITE_OK;
    switch (v.kind) {
      case Value::Null: rc = sqlite3_bind_null(st, p); break;
      case Value::Int: rc = sqlite3_bind_int64(st, p, v.i); break;
      case Value::Double: rc = sqlite3_bind_double(st, p, v.d); break;
      case Value::Text:
        // SQLITE_TRANSIENT makes SQLite take its own copy, because `params` may be gone before the
        // statement is stepped.
        rc = sqlite3_bind_text(st, p, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
        break;
      case Value::Blob:
        rc = sqlite3_bind_blob(st, p, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
        break;
    }
    // SQLITE_RANGE means there are more values than placeholders; the surplus is ignored. A
    // placeholder left without a value reads as NULL.
    if (rc != SQLITE_OK && rc != SQLITE_RANGE) {
      err = sqlite3_errmsg(db);
      return false;
    }
  }
  return true;
}

// Owns its prepared statement but only borrows the connection, so it must be destroyed before the
// engine that made it.
class SqliteQuery : public Query {
 public:
  SqliteQuery(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
  ~SqliteQuery() override { sqlite3_finalize(st_); }
  int columns() const override { return sqlite3_column_count(st_); }
  ColumnInfo column(int i) const override {
    ColumnInfo c;
    const char* nm = sqlite3_column_name(st_, i);
    c.name = nm ? nm : "";
    // Origin and table are null for an expression such as count(*). Both names then stay empty,
    // and the not-null lookup below is skipped.
    if (const char* o = sqlite3_column_origin_name(st_, i)) c.origin = o;
    if (const char* t = sqlite3_column_table_name(st_, i)) c.table = t;
    // Until step() has delivered a row there is no first kind. An untyped column is then described
    // as for Null, which maps to varchar.
    const int first = i < static_cast<int>(first_.size()) ? first_[static_cast<std::size_t>(i)] : Value::Null;
    map_declared_type(c, sqlite3_column_decltype(st_, i), first);
    int notnull = 0;
    if (!c.table.empty() && !c.origin.empty())
      sqlite3_table_column_metadata(db_, sqlite3_column_database_name(st_, i), c.table.c_str(), c.origin.c_str(),
                                    nullptr, nullptr, &notnull, nullptr, nullptr);
    c.notnull = notnull != 0;
    return c;
  }
  bool start(const std::vector<Value>& params, std::string& err) override {
    // SQLite refuses to bind to a statement that is still being stepped, so the reset comes first.
    // A reset keeps old bindings, hence the separate clearing.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    return bind(db_, st_, params, err);
  }
  int step(std::string& err) override {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) {
      // Recorded from the first row only and kept over later start() calls, so the types that
      // column() reports do not change from row to row.
      if (first_.empty())
        for (int i = 0; i < columns(); ++i) first_.push_back(kind(sqlite3_column_type(st_, i)));
      return 1;
    }
    if (rc == SQLITE_DONE) return 0;
    err = sqlite3_errmsg(db_);
    return -1;
  }
  Value cell(int i) const override {
    Value v;
    switch (sqlite3_column_type(st_, i)) {
      case SQLITE_NULL: break;
      case SQLITE_INTEGER:
        v.kind = Value::Int;
        v.i = sqlite3_column_int64(st_, i);
        // An integer also fills `d`, so a reader wanting a double need not look at the kind.
        v.d = static_cast<double>(v.i);
        break;
      case SQLITE_FLOAT:
        v.kind = Value::Double;
        v.d = sqlite3_column_double(st_, i);
        break;
      case SQLITE_BLOB: {
        v.kind = Value::Blob;
        const void* p = sqlite3_column_blob(st_, i);
        // SQLite returns a null pointer for a zero-length blob; the value is then an empty Blob,
        // not Null.
        if (p) v.s.assign(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st_, i)));
        break;
      }
      default: {
        v.kind = Value::Text;
        // The text is fetched before its byte count, because the fetch may convert the value and
        // change its length.
        const unsigned char* t = sqlite3_column_text(st_, i);
        if (t) v.s.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st_, i)));
      }
    }
    return v;
  }
  // Ends the read but keeps the statement prepared, so start() can run it again.
  void stop() override { sqlite3_reset(st_); }

 private:
  static int kind(int t) {
    return t == SQLITE_INTEGER ? Value::Int
           : t == SQLITE_FLOAT ? Value::Double
           : t == SQLITE_BLOB  ? Value::Blob
           : t == SQLITE_NULL  ? Value::Null
                               : Value::Text;
  }
  sqlite3* db_;
  sqlite3_stmt* st_;
  mutable std::vector<int> first_;
};

// A writer that finds the file locked by another connection waits for it
// (as long as the owner runs, a minute at most) instead of failing at once.
struct BusyWait {
  int (*progress)(void*) = nullptr;
  void* arg = nullptr;
  std::chrono::steady_clock::time_point since;
};

// SQLite calls this with the number of earlier calls for the same lock; 0 tells it to give up with
// a busy error, 1 to try again. The sleep grows from 1 ms at count 0 to 20 ms at count 19 and
// stays there.
int busy_wait(void* p, int count) {
  auto& b = *static_cast<BusyWait*>(p);
  const auto now = std::chrono::steady_clock::now();
  // Count 0 marks a new wait, so the minute is measured afresh for each lock.
  if (count == 0) b.since = now;
  if (b.progress && b.progress(b.arg) != 0) return 0;
  if (now - b.since > std::chrono::seconds(60)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(count + 1, 20)));
  return 1;
}

class SqliteEngine : public Engine {
 public:
  SqliteEngine(sqlite3* db, std::unique_ptr<BusyWait> busy) : db_(db), busy_(std::move(busy)) {}
  // The connection closes before `busy_` is destroyed, so the busy handler's argument outlives its
  // last possible use. SQLite will not close while statements are unfinalized, so queries have to
  // go first.
  ~SqliteEngine() override { sqlite3_close(db_); }
  Dialect dialect() const override { return Dialect::Sqlite; }

  // Returns a statement the caller must finalize, or null with `err` set. "select 1;" passes,
  // while "select 1; select 2" leaves a tail and is refused.
  sqlite3_stmt* prepare(const std::string& sql, std::string& err) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, &tail) != SQLITE_OK) {
      err = sqlite3_errmsg(db_);
      sqlite3_finalize(st);
      return nullptr;
    }
    if (tail && !trim(tail).empty()) {
      sqlite3_finalize(st);
      err = "Only one statement is allowed in a request";
      return nullptr;
    }
    // Empty or comment-only text compiles without error but yields no statement.
    if (!st) err = "Empty statement";
    return st;
  }

  std::unique_ptr<Query> query(const std::string& sql, int, std::string& err) override {
    sqlite3_stmt* st = prepare(sql, err);
    if (!st) return nullptr;
    return std::make_unique<SqliteQuery>(db_, st);
  }

  int run(const std::string& sql, const std::vector<Value>& params, std::string& err, bool* columns,
          Value* inserted) override {
    sqlite3_stmt* st = prepare(sql, err);
    // Empty text counts as success even though prepare() has filled `err`, so callers go by the
    // result.
    if (!st) return trim(sql).empty() ? 0 : -1;
    if (columns) *columns = sqlite3_column_count(st) > 0;
    if (!bind(db_, st, params, err)) {
      sqlite3_finalize(st);
      return -1;
    }
    int rc;
    // Rows are discarded, but stepping must go on to the end for the statement to complete.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      err = sqlite3_errmsg(db_);
      return -1;
    }
    // This is the connection's latest inserted rowid; after a statement that inserted nothing it
    // still belongs to an earlier insert.
    if (inserted) {
      inserted->kind = Value::Int;
      inserted->i = sqlite3_last_insert_rowid(db_);
    }
    return 0;
  }

  // Only compiles the text and never steps it; syntax errors, unknown tables and empty text also
  // give false.
  bool single(const std::string& sql, std::string& err) override {
    sqlite3_stmt* st = prepare(sql, err);
    sqlite3_finalize(st);
    return st != nullptr;
  }

  // Asks SQLite instead of keeping a flag, since some errors roll a transaction back by
  // themselves.
  bool in_transaction() override { return !sqlite3_get_autocommit(db_); }
  std::string row_id() const override { return "_rowid_"; }
  std::string row_match(int) const override { return "_rowid_=?"; }
  std::string placeholder(int) const override { return "?"; }

  bool table_column(const std::string& table, const std::string& column, ColumnInfo& out) override {
    const char* decl = nullptr;
    int notnull = 0;
    if (sqlite3_table_column_metadata(db_, nullptr, table.c_str(), column.c_str(), &decl, nullptr, &notnull, nullptr,
                                      nullptr) != SQLITE_OK)
      return false;
    // No row is at hand here, so a column declared without a type becomes varchar.
    map_declared_type(out, decl, Value::Null);
    out.notnull = notnull != 0;
    return true;
  }

  std::unique_ptr<Query> tables(const std::string& pattern, std::vector<Value>& params, std::string& err) override {
    // The pattern is only handed back in `params`; the caller passes it to start(). GLOB is
    // case-sensitive and uses * and ? as wildcards.
    params = {Value{Value::Text, 0, 0, pattern}};
    return query("select name from sqlite_master where type = 'table' and name glob ?1 order by name", 1, err);
  }

  bool commit_drops_results() const override { return false; }

 private:
  sqlite3* db_;
  std::unique_ptr<BusyWait> busy_;
};

}  // namespace

std::unique_ptr<Engine> open_sqlite(const std::string& file, std::string& err, int (*progress)(void*), void* arg) {
  sqlite3* db = nullptr;
  // The server is one thread: its connection needs no locking of its own.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open usually still leaves a handle that holds the message and must be closed; it is
    // null when memory ran out.
    err = db ? sqlite3_errmsg(db) : "cannot open database";
    sqlite3_close(db);
    return nullptr;
  }
  // Allocated on the heap because SQLite keeps its address; moving the pointer into the engine
  // does not change that address.
  auto busy = std::make_unique<BusyWait>();
  busy->progress = progress;
  busy->arg = arg;
  sqlite3_busy_handler(db, &busy_wait, busy.get());
  // Called about every 1000 virtual machine steps; a nonzero result interrupts the running
  // statement.
  if (progress) sqlite3_progress_handler(db, 1000, progress, arg);
  return std::make_unique<SqliteEngine>(db, std::move(busy));
}

// The type of a declared column type.
void map_declared_type(ColumnInfo& c, const char* decl, int first_kind) {
  if (!decl || !*decl) {
    // Example: count(*) has no declared type, so it is an integer once a first row has shown one,
    // and varchar before.
    c.code = first_kind == Value::Int      ? kInteger
             : first_kind == Value::Double ? kDouble
             : first_kind == Value::Blob   ? kByteblob
                                           : kVarchar;
    c.width = c.code == kByteblob ? kBlobNameWidth : kTextWidth;
    return;
  }
  const std::string d = lower(decl);
  std::string base;
  std::size_t i = 0;
  while (i < d.size() && d[i] != '(') base += d[i++];
  while (!base.empty() && base.back() == ' ') base.pop_back();
  int p = -1, s = 0;
  // "decimal(10,2)" gives p 10 and s 2; "varchar(20)" gives p 20 and leaves s 0. A p of -1 means
  // no length was declared.
  if (i < d.size()) std::sscanf(d.c_str() + i, "(%d,%d", &p, &s);
  if (p < 0) p = -1;
  if (s < 0) s = 0;
  auto text = [&](int code, int n) {
    c.code = code;
    // The width is one more than the length: varchar(20) gives 21.
    c.width = n + 1;
  };
  // Exact names come first, then substrings of the whole declaration: "unsigned big int" ends as
  // an integer through "int", and an unknown type as varchar of 320. Integer and floating types
  // leave `width` as it was.
  if (base == "integer" || base == "int" || base == "bigint" || base == "int4" || base == "int8") c.code = kInteger;
  else if (base == "smallint" || base == "int2") c.code = kSmallint;
  else if (base == "tinyint") c.code = kTinyint;
  else if (base == "double" || base == "double precision" || base == "real" || base == "float8" || base == "float")
    c.code = kDouble;
  else if (base == "smallfloat" || base == "float4") c.code = kSmallfloat;
  else if (base == "decimal" || base == "numeric") {
    c.code = kDecimal;
    if (p < 0) p = 18, s = 0;
    // Precision and scale are packed into one number: decimal(10,2) gives 10 * 256 + 2 = 2562, and
    // a bare decimal 18 * 256 = 4608.
    c.width = p * 256 + s;
  } else if (base == "money") {
    c.code = kMoney;
    c.width = 14 * 256 + 2;
  } else if (base == "char" || base == "character") text(kChar, p < 0 ? 1 : p);
  else if (base == "varchar" || base == "character varying") text(kVarchar, p < 0 ? 320 : p);
  else if (base == "text") text(kVarchar, 320);
  else if (base == "date") {
    c.code = kDate;
    c.width = 8;
  } else if (base == "time" || base == "isotime") text(kIsotime, p < 0 ? 15 : p);
  else if (base == "isodate") text(kIsodate, 10);
  else if (base == "isodatetime") text(kIsodatetime, p < 0 ? 26 : p);
  else if (base == "timestamp" || base == "datetime") text(kIsodatetime, 26);
  else if (base == "blob" || base == "bytea") {
    c.code = kByteblob;
    c.width = kBlobNameWidth;
  } else if (base == "clob") {
    c.code = kTextblob;
    c.width = kBlobNameWidth;
  } else if (d.find("int") != std::string::npos) c.code = kInteger;
  else if (d.find("real") != std::string::npos || d.find("floa") != std::string::npos ||
           d.find("doub") != std::string::npos)
    c.code = kDouble;
  else text(kVarchar, 320);
}

}  // namespace dbsrv
