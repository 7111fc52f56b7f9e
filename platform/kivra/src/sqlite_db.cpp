// The SQLite engine with the spatial extension (mod_spatialite), loaded at
// run time into each connection.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "db.hpp"

namespace kivra::sql {

// A real is cut towards zero (-2.7 gives -2), a text is read up to its first unfit character
// ("12abc" gives 12), and NULL or a BLOB gives 0.
std::int64_t as_int(const Value& v) {
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return static_cast<std::int64_t>(*p);
  if (auto p = std::get_if<std::string>(&v)) return std::strtoll(p->c_str(), nullptr, 10);
  return 0;
}
double as_real(const Value& v) {
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<std::string>(&v)) return std::strtod(p->c_str(), nullptr);
  return 0;
}
std::string as_text(const Value& v) {
  if (auto p = std::get_if<std::string>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&v)) {
    // Seventeen significant digits are enough to read back the same double, at the price of texts
    // such as 0.10000000000000001 for 0.1.
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", *p);
    return b;
  }
  if (auto p = std::get_if<Blob>(&v)) return std::string(p->bytes.begin(), p->bytes.end());
  return {};
}

// An empty row stands for both no row and a failure. The cursor ends with the call, so no
// statement stays open behind the returned row.
Row Db::one(std::string_view sql, const std::vector<Value>& values) {
  Row r;
  auto c = query(sql, values);
  if (!c || !c->next(r)) r.clear();
  return r;
}

// The name a"b becomes "a""b".
std::string quote_ident(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    // The name is cut at a zero byte: an engine that takes its statement as a C string would stop
    // there and miss the closing quote.
    if (c == '\0') break;
    q += c;
    if (c == '"') q += '"';
  }
  return q + "\"";
}

namespace {

// Owns the prepared statement and runs it one step per row. It refers to its Db, where a failing
// step leaves its error, so the Db must outlive it.
class SqliteCursor : public Cursor {
 public:
  SqliteCursor(sqlite3_stmt* s, Db& db) : s_(s), db_(db) {}
  ~SqliteCursor() override { sqlite3_finalize(s_); }
  bool next(Row& row) override {
    // Stepping a finished statement again would start it over, so the end is remembered, after a
    // failure too.
    if (done_) return false;
    const int r = sqlite3_step(s_);
    if (r == SQLITE_DONE) {
      done_ = true;
      return false;
    }
    if (r != SQLITE_ROW) {
      done_ = true;
      ok_ = false;
      sqlite3* h = sqlite3_db_handle(s_);
      // The message belongs to the connection and is replaced by later calls, so it is copied at
      // once.
      db_.fail(sqlite3_extended_errcode(h), sqlite3_errmsg(h));
      return false;
    }
    const int n = sqlite3_column_count(s_);
    row.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Values are copied out because the pointers SQLite hands out end with the next step or the
      // finalize.
      Value& v = row[static_cast<std::size_t>(i)];
      switch (sqlite3_column_type(s_, i)) {
        case SQLITE_INTEGER: v = static_cast<std::int64_t>(sqlite3_column_int64(s_, i)); break;
        case SQLITE_FLOAT: v = sqlite3_column_double(s_, i); break;
        case SQLITE_TEXT:
          v = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s_, i)),
                          static_cast<std::size_t>(sqlite3_column_bytes(s_, i)));
          break;
        case SQLITE_BLOB: {
          // Null for a BLOB of no bytes; the range p to p + 0 then gives an empty vector.
          const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s_, i));
          v = Blob{std::vector<unsigned char>(p, p + sqlite3_column_bytes(s_, i))};
          break;
        }
        default: v = std::monostate{}; break;
      }
    }
    return true;
  }
  bool ok() const override { return ok_; }

 private:
  sqlite3_stmt* s_;
  Db& db_;
  bool done_ = false, ok_ = true;
};

class SqliteDb : public Db {
 public:
  SqliteDb(sqlite3* h, std::string file) : h_(h), file_(std::move(file)) {}
  // With statements still open, sqlite3_close_v2 puts off the real close until the last one is
  // finalized.
  ~SqliteDb() override { sqlite3_close_v2(h_); }

  bool run(std::string_view sql, const std::vector<Value>& values) override {
    auto c = query(sql, values);
    if (!c) return false;
    Row r;
    // SQLite does its work while stepping, so the statement has to be stepped to the end even when
    // its rows are not wanted; query() alone would change nothing.
    while (c->next(r)) {
    }
    return c->ok();
  }
  std::unique_ptr<Cursor> query(std::string_view sql, const std::vector<Value>& values) override {
    sqlite3_stmt* s = nullptr;
    // Points just past the first statement: after "SELECT 1; " only a blank is left and it passes,
    // while "SELECT 1; SELECT 2" is stopped at the second S.
    const char* tail = nullptr;
    // The length is passed because a string_view need not end in a zero byte. Text with nothing to
    // run, such as a lone comment, prepares well but gives a null statement, and is refused too.
    if (sqlite3_prepare_v2(h_, sql.data(), static_cast<int>(sql.size()), &s, &tail) != SQLITE_OK || !s) {
      fail(sqlite3_extended_errcode(h_), sqlite3_errmsg(h_));
      sqlite3_finalize(s);
      return nullptr;
    }
    // One statement only: anything but blanks after it is refused.
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p)
      if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r') {
        sqlite3_finalize(s);
        fail(SQLITE_MISUSE, "a second statement is not accepted");
        return nullptr;
      }
    for (std::size_t i = 0; i < values.size(); ++i) {
      // SQLite numbers its parameters from 1. Texts and BLOBs are bound as SQLITE_TRANSIENT, which
      // makes SQLite copy them: the cursor is stepped after this call, when the caller's values
      // may be gone.
      const int k = static_cast<int>(i) + 1;
      const Value& v = values[i];
      if (auto p = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(s, k, *p);
      else if (auto real = std::get_if<double>(&v)) sqlite3_bind_double(s, k, *real);
      else if (auto str = std::get_if<std::string>(&v))
        sqlite3_bind_text(s, k, str->data(), static_cast<int>(str->size()), SQLITE_TRANSIENT);
      else if (auto blob = std::get_if<Blob>(&v))
        sqlite3_bind_blob(s, k, blob->bytes.data(), static_cast<int>(blob->bytes.size()), SQLITE_TRANSIENT);
      else sqlite3_bind_null(s, k);
    }
    return std::make_unique<SqliteCursor>(s, *this);
  }
  const Failure& failure() const override { return failure_; }
  void fail(int number, std::string text) override { failure_ = Failure{number, std::move(text), false}; }
  bool postgis() const override { return false; }
  std::string dataset() const override { return file_; }
  void version(int& major, int& minor, int& release, std::string& dbms) override {
    const Row r = one("SELECT spatialite_version()");
    const std::string v = r.empty() ? std::string() : as_text(r[0]);
    major = minor = release = 0;
    std::sscanf(v.c_str(), "%d.%d.%d", &major, &minor, &release);
    dbms = std::string("SQLite ") + sqlite3_libversion() + " with SpatiaLite " + v;
  }

 private:
  sqlite3* h_;
  std::string file_;
  Failure failure_;
};

}  // namespace

std::unique_ptr<Db> open_spatialite(const std::string& file, Failure& why) {
  if (file.empty()) {
    why = Failure{SQLITE_CANTOPEN, "no database file named", false};
    return nullptr;
  }
  struct stat st {};
  // Looked at before the open below, which may create the file.
  const bool fresh = ::stat(file.c_str(), &st) != 0 || st.st_size == 0;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when the open fails; it carries the error and has to
    // be closed. It is null only when memory runs out.
    why = Failure{h ? sqlite3_extended_errcode(h) : SQLITE_CANTOPEN, h ? sqlite3_errmsg(h) : "cannot open", false};
    sqlite3_close_v2(h);
    return nullptr;
  }
  // Waits up to 10000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(h, 10000);
  // Loading is off by default. This switch opens only the C routine used below, not the SQL
  // function load_extension().
  sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
  char* err = nullptr;
  if (sqlite3_load_extension(h, "mod_spatialite", nullptr, &err) != SQLITE_OK) {
    why = Failure{SQLITE_ERROR,
                  std::string("the spatial extension mod_spatialite cannot be loaded: ") + (err ? err : ""), false};
    // The message was allocated by SQLite, so its own routine frees it, after why has taken a
    // copy.
    sqlite3_free(err);
    sqlite3_close_v2(h);
    return nullptr;
  }
  // Extensions are not loaded from statements.
  sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  std::unique_ptr<Db> db = std::make_unique<SqliteDb>(h, file);
  // A file that already has data may still lack the spatial tables; geometry_columns stands for
  // the whole set.
  const Row meta = db->one("SELECT count(*) FROM sqlite_master WHERE name = 'geometry_columns'");
  if (fresh || meta.empty() || as_int(meta[0]) == 0) {
    // The argument 1 makes SpatiaLite create its tables in a single transaction, which is much
    // faster than one for each statement.
    if (!db->run("SELECT InitSpatialMetaData(1)")) {
      why = db->failure();
      return nullptr;
    }
  }
  return db;
}

}  // namespace kivra::sql
