// The PostgreSQL engine: a libpq connection. A select's rows come through a
// cursor of the open transaction ("declare ... cursor" and "fetch"), so they
// stream in blocks and end with the transaction, as the protocol expects of
// a server (reply 999). Values travel as text, BLOBs (bytea) as bytes.
#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine.hpp"

namespace dbsrv {
namespace {

// Rows a fetch asks for. The first block is small: a caller that wants a
// row or two of a large result does not wait for more. Later blocks are
// large, so that a round trip's cost vanishes beside the rows' own, and
// each is asked for while the one before it is delivered.
constexpr int kFirstBlock = 200;
constexpr int kBlock = 16000;

struct ResultPtr {
  PGresult* r = nullptr;
  explicit ResultPtr(PGresult* p = nullptr) : r(p) {}
  ~ResultPtr() { PQclear(r); }
  ResultPtr(const ResultPtr&) = delete;
  ResultPtr& operator=(const ResultPtr&) = delete;
  ResultPtr& operator=(PGresult* p) {
    PQclear(r);
    r = p;
    return *this;
  }
  PGresult* release() {
    PGresult* p = r;
    r = nullptr;
    return p;
  }
  bool ok() const {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
};

std::string message(PGconn* c, const PGresult* r = nullptr) {
  std::string t = r && *PQresultErrorMessage(r) ? PQresultErrorMessage(r) : PQerrorMessage(c);
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  if (t.rfind("ERROR:  ", 0) == 0) t.erase(0, 8);
  return t;
}

// Parameters as libpq takes them: texts, BLOBs as bytes.
struct Params {
  std::vector<std::string> text;
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  explicit Params(const std::vector<Value>& v) {
    text.reserve(v.size());
    for (const Value& x : v) {
      char b[40];
      switch (x.kind) {
        case Value::Null: text.emplace_back(); break;
        case Value::Int: text.push_back(std::to_string(x.i)); break;
        case Value::Double:
          std::snprintf(b, sizeof b, "%.17g", x.d);
          text.emplace_back(b);
          break;
        default: text.push_back(x.s);
      }
    }
    for (std::size_t k = 0; k < v.size(); ++k) {
      values.push_back(v[k].kind == Value::Null ? nullptr : text[k].c_str());
      lengths.push_back(static_cast<int>(text[k].size()));
      formats.push_back(v[k].kind == Value::Blob ? 1 : 0);
    }
  }
  int n() const { return static_cast<int>(values.size()); }
};

// The PostgreSQL types the descriptor maps by their object ids (the
// server's catalog pg_type).
enum PgType : Oid {
  kPgBool = 16,
  kPgBytea = 17,
  kPgInt8 = 20,
  kPgInt2 = 21,
  kPgInt4 = 23,
  kPgOid = 26,
  kPgFloat4 = 700,
  kPgFloat8 = 701,
  kPgMoney = 790,
  kPgBpchar = 1042,
  kPgVarchar = 1043,
  kPgDate = 1082,
  kPgTime = 1083,
  kPgTimestamp = 1114,
  kPgTimestamptz = 1184,
  kPgTimetz = 1266,
  kPgNumeric = 1700,
};

// The descriptor type of a PostgreSQL type and modifier.
void map_oid(ColumnInfo& c, Oid oid, int mod) {
  auto text = [&](int code, int n) {
    c.code = code;
    c.width = n + 1;
  };
  switch (oid) {
    case kPgBool: c.code = kSmallint; break;
    case kPgInt8:
    case kPgInt4:
    case kPgOid: c.code = kInteger; break;
    case kPgInt2: c.code = kSmallint; break;
    case kPgFloat4: c.code = kSmallfloat; break;
    case kPgFloat8: c.code = kDouble; break;
    case kPgMoney: c.code = kMoney, c.width = 14 * 256 + 2; break;
    case kPgNumeric:
      c.code = kDecimal;
      // The type modifier holds the precision (up to 1000) and the scale.
      c.width = mod >= 4 ? (((mod - 4) >> 16) & 0xffff) * 256 + ((mod - 4) & 0xffff) : 18 * 256;
      break;
    case kPgBpchar: text(kChar, mod >= 4 ? mod - 4 : 1); break;
    case kPgVarchar: text(kVarchar, mod >= 4 ? mod - 4 : 320); break;
    case kPgDate: c.code = kDate, c.width = 8; break;
    case kPgTime:
    case kPgTimetz: text(kIsotime, 15); break;
    case kPgTimestamp:
    case kPgTimestamptz: text(kIsodatetime, 26); break;
    case kPgBytea: c.code = kByteblob, c.width = kBlobNameWidth; break;
    default: text(kVarchar, 320);
  }
}

bool plain(const std::string& n) {
  if (n.empty() || std::isdigit(static_cast<unsigned char>(n[0]))) return false;
  for (char ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '.') return false;
  return true;
}

std::string quote_ident(const std::string& n) {
  std::string q = "\"";
  for (char ch : n) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

class PgEngine;

class PgQuery : public Query {
 public:
  PgQuery(PgEngine& e, std::string name, bool select, std::vector<ColumnInfo> cols, std::vector<Oid> types)
      : e_(e), name_(std::move(name)), select_(select), cols_(std::move(cols)), types_(std::move(types)) {}
  ~PgQuery() override;
  int columns() const override { return static_cast<int>(cols_.size()); }
  ColumnInfo column(int i) const override { return cols_[static_cast<std::size_t>(i)]; }
  bool start(const std::vector<Value>& params, std::string& err) override;
  int step(std::string& err) override;
  Value cell(int i) const override;
  void stop() override;
  // The outcome of the block asked for ahead: its rows, or the error.
  void take_ahead(PGresult* rows, std::string err) {
    ahead_ = rows;
    ahead_err_ = std::move(err);
    ahead_ready_ = true;
  }

 private:
  void ask_ahead();

  PgEngine& e_;
  std::string name_;
  bool select_;
  std::vector<ColumnInfo> cols_;
  std::vector<Oid> types_;
  bool open_ = false;
  ResultPtr batch_;
  int row_ = -1;
  int fetches_ = 0;  // blocks fetched since the cursor opened
  ResultPtr ahead_;  // the block asked for ahead, once collected
  std::string ahead_err_;
  bool ahead_ready_ = false;
};

class PgEngine : public Engine {
 public:
  explicit PgEngine(PGconn* c) : conn(c) {}
  ~PgEngine() override { PQfinish(conn); }
  Dialect dialect() const override { return Dialect::Postgres; }

  PGconn* conn;
  int next_id = 0;
  std::map<std::string, std::string> texts;  // prepared name -> statement
  // The query whose next block is on its way; the connection takes no
  // other command until it has been collected.
  PgQuery* ahead = nullptr;

  // Collects the block asked for ahead, if any, and hands it to its query.
  // A failed fetch takes back only itself, as a guarded one does.
  void settle() {
    if (!ahead) return;
    PgQuery* q = ahead;
    ahead = nullptr;
    ResultPtr rows;
    std::string err;
    bool failed = false;
    while (PGresult* r = PQgetResult(conn)) {
      const ExecStatusType st = PQresultStatus(r);
      if (st == PGRES_TUPLES_OK && !failed) {
        rows = r;
        continue;
      }
      if (st != PGRES_COMMAND_OK && !failed) {
        failed = true;
        err = message(conn, r);
      }
      PQclear(r);
    }
    if (failed) {
      rows = nullptr;
      std::string ignored;
      exec("ROLLBACK TO SAVEPOINT vok_statement", ignored);
      exec("RELEASE SAVEPOINT vok_statement", ignored);
      if (err.empty()) err = "The fetch failed";
    } else if (!rows.r) {
      err = "The fetch returned no rows";
    }
    q->take_ahead(rows.release(), err);
  }

  // Runs `work` so that its failure inside a transaction takes back only
  // what it did (as on SQLite) and not the transaction with its cursors.
  template <class F>
  bool guarded(F&& work) {
    settle();
    const bool inside = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    std::string ignored;
    if (inside) exec("SAVEPOINT vok_statement", ignored);
    const bool ok = work();
    if (inside) {
      if (!ok) exec("ROLLBACK TO SAVEPOINT vok_statement", ignored);
      exec("RELEASE SAVEPOINT vok_statement", ignored);
    }
    return ok;
  }

  bool exec(const std::string& sql, std::string& err) {
    settle();
    ResultPtr r(PQexec(conn, sql.c_str()));
    if (!r.ok()) {
      err = message(conn, r.r);
      return false;
    }
    return true;
  }

  std::string table_name(Oid t) {
    settle();
    const std::string id = std::to_string(t);
    const char* v[1] = {id.c_str()};
    ResultPtr r(
        PQexecParams(conn, "select relname from pg_class where oid = $1::oid", 1, nullptr, v, nullptr, nullptr, 0));
    return r.ok() && PQntuples(r.r) == 1 ? PQgetvalue(r.r, 0, 0) : std::string();
  }

  void attribute(Oid t, int col, ColumnInfo& c) {
    settle();
    const std::string id = std::to_string(t), n = std::to_string(col);
    const char* v[2] = {id.c_str(), n.c_str()};
    ResultPtr r(PQexecParams(
        conn, "select attname, attnotnull from pg_attribute where attrelid = $1::oid and attnum = $2::int2", 2, nullptr,
        v, nullptr, nullptr, 0));
    if (r.ok() && PQntuples(r.r) == 1) {
      c.origin = PQgetvalue(r.r, 0, 0);
      c.notnull = std::strcmp(PQgetvalue(r.r, 0, 1), "t") == 0;
    }
  }

  std::unique_ptr<Query> query(const std::string& sql, int params, std::string& err) override {
    settle();
    const std::string name = "vok_s" + std::to_string(++next_id);
    const bool prepared = guarded([&] {
      ResultPtr p(PQprepare(conn, name.c_str(), sql.c_str(), params, nullptr));
      if (!p.ok()) err = message(conn, p.r);
      return p.ok();
    });
    if (!prepared) return nullptr;
    ResultPtr d(PQdescribePrepared(conn, name.c_str()));
    if (!d.ok()) {
      err = message(conn, d.r);
      exec("DEALLOCATE " + name, err);
      return nullptr;
    }
    std::vector<ColumnInfo> cols;
    std::map<Oid, std::string> tables;
    for (int i = 0; i < PQnfields(d.r); ++i) {
      ColumnInfo c;
      c.name = PQfname(d.r, i);
      map_oid(c, PQftype(d.r, i), PQfmod(d.r, i));
      const Oid t = PQftable(d.r, i);
      const int tc = PQftablecol(d.r, i);
      if (t != InvalidOid && tc > 0) {
        if (!tables.count(t)) tables[t] = table_name(t);
        c.table = tables[t];
        attribute(t, tc, c);
      } else if (t != InvalidOid && c.name == "ctid") {
        if (!tables.count(t)) tables[t] = table_name(t);
        c.table = tables[t];
      }
      cols.push_back(std::move(c));
    }
    std::vector<Oid> types;
    for (int i = 0; i < PQnfields(d.r); ++i) types.push_back(PQftype(d.r, i));
    texts[name] = sql;
    return std::make_unique<PgQuery>(*this, name, PQnfields(d.r) > 0, std::move(cols), std::move(types));
  }

  int run(const std::string& sql, const std::vector<Value>& params, std::string& err, bool* columns,
          Value* inserted) override {
    settle();
    const Params p(params);
    const std::string text = inserted ? sql + " RETURNING ctid" : sql;
    ResultPtr r;
    // Transaction control itself is never guarded.
    const std::string head = lower(sql.substr(0, 8));
    const bool control = head.rfind("begin", 0) == 0 || head.rfind("commit", 0) == 0 || head.rfind("rollback", 0) == 0;
    auto work = [&] {
      r = PQexecParams(conn, text.c_str(), p.n(), nullptr, p.values.data(), p.lengths.data(), p.formats.data(), 0);
      if (!r.ok()) err = message(conn, r.r);
      return r.ok();
    };
    if (!(control ? work() : guarded(work))) return -1;
    if (columns) *columns = PQnfields(r.r) > 0;
    if (inserted && PQntuples(r.r) == 1) {
      inserted->kind = Value::Text;
      inserted->s = PQgetvalue(r.r, 0, 0);
    }
    return 0;
  }

  bool single(const std::string&, std::string&) override { return true; }

  bool in_transaction() override {
    // A block on its way is a cursor's, inside a transaction that was sound.
    if (ahead) return true;
    const PGTransactionStatusType t = PQtransactionStatus(conn);
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
  }
  std::string row_id() const override { return "ctid"; }
  std::string row_match(int n) const override { return "ctid=$" + std::to_string(n) + "::tid"; }
  std::string placeholder(int n) const override { return "$" + std::to_string(n); }

  bool table_column(const std::string& table, const std::string& column, ColumnInfo& out) override {
    settle();
    const std::string t = plain(table) ? table : quote_ident(table);
    const char* v[2] = {t.c_str(), column.c_str()};
    ResultPtr r(PQexecParams(conn,
                             "select atttypid, atttypmod, attnotnull from pg_attribute where attrelid = to_regclass($1)"
                             " and attnum > 0 and not attisdropped and (attname = $2 or attname = lower($2))",
                             2, nullptr, v, nullptr, nullptr, 0));
    if (!r.ok() || PQntuples(r.r) < 1) return false;
    map_oid(out, static_cast<Oid>(std::strtoul(PQgetvalue(r.r, 0, 0), nullptr, 10)), std::atoi(PQgetvalue(r.r, 0, 1)));
    out.notnull = std::strcmp(PQgetvalue(r.r, 0, 2), "t") == 0;
    return true;
  }

  std::unique_ptr<Query> tables(const std::string& pattern, std::vector<Value>& params, std::string& err) override {
    // The glob pattern as a LIKE pattern.
    std::string like;
    for (char ch : pattern) {
      if (ch == '*') like += '%';
      else if (ch == '?') like += '_';
      else if (ch == '%' || ch == '_' || ch == '\\') like += std::string("\\") + ch;
      else like += ch;
    }
    params = {Value{Value::Text, 0, 0, like}};
    return query(
        "select table_name::text from information_schema.tables where table_schema = current_schema()"
        " and table_name::text like $1 order by 1",
        1, err);
  }

  bool commit_drops_results() const override { return true; }
  bool aborted() override { return !ahead && PQtransactionStatus(conn) == PQTRANS_INERROR; }
};

PgQuery::~PgQuery() {
  stop();
  std::string err;
  if (PQstatus(e_.conn) == CONNECTION_OK) e_.exec("DEALLOCATE " + name_, err);
  e_.texts.erase(name_);
}

bool PgQuery::start(const std::vector<Value>& params, std::string& err) {
  stop();
  e_.settle();
  const Params p(params);
  if (!select_) {
    return e_.guarded([&] {
      ResultPtr r(
          PQexecPrepared(e_.conn, name_.c_str(), p.n(), p.values.data(), p.lengths.data(), p.formats.data(), 0));
      if (!r.ok()) err = message(e_.conn, r.r);
      return r.ok();
    });
  }
  // A cursor lives in a transaction.
  if (PQtransactionStatus(e_.conn) == PQTRANS_IDLE && !e_.exec("BEGIN", err)) return false;
  const std::string sql = "DECLARE " + name_ + "c NO SCROLL CURSOR FOR " + e_.texts[name_];
  open_ = e_.guarded([&] {
    ResultPtr r(
        PQexecParams(e_.conn, sql.c_str(), p.n(), nullptr, p.values.data(), p.lengths.data(), p.formats.data(), 0));
    if (!r.ok()) err = message(e_.conn, r.r);
    return r.ok();
  });
  return open_;
}

int PgQuery::step(std::string& err) {
  if (!select_) return 0;
  if (!open_) {
    err = "The cursor is not open";
    return -1;
  }
  if (batch_.r && row_ + 1 < PQntuples(batch_.r)) {
    ++row_;
    // Rows of the block ahead are taken in as they come, so that the
    // server is not held up by a full socket.
    if (e_.ahead == this && (row_ & 255) == 0) PQconsumeInput(e_.conn);
    return 1;
  }
  int asked = kBlock;
  if (e_.ahead == this || ahead_ready_) {
    e_.settle();
    ahead_ready_ = false;
    if (!ahead_.r) {
      err = ahead_err_;
      batch_ = nullptr;
      return -1;
    }
    batch_ = ahead_.release();
  } else {
    asked = fetches_ == 0 ? kFirstBlock : kBlock;
    const bool fetched = e_.guarded([&] {
      batch_ = PQexec(e_.conn, ("FETCH FORWARD " + std::to_string(asked) + " FROM " + name_ + "c").c_str());
      if (!batch_.ok()) err = message(e_.conn, batch_.r);
      return batch_.ok();
    });
    if (!fetched) {
      batch_ = nullptr;
      return -1;
    }
  }
  ++fetches_;
  row_ = 0;
  const int n = PQntuples(batch_.r);
  if (fetches_ >= 2 && n == asked) ask_ahead();
  return n > 0 ? 1 : 0;
}

// Sends the fetch of the next block without waiting for it; the server
// makes its rows while those of this block are delivered. Savepoints keep
// a failure to the fetch itself, as in guarded().
void PgQuery::ask_ahead() {
  if (e_.ahead || PQtransactionStatus(e_.conn) != PQTRANS_INTRANS) return;
  const std::string sql = "SAVEPOINT vok_statement; FETCH FORWARD " + std::to_string(kBlock) + " FROM " + name_ +
                          "c; RELEASE SAVEPOINT vok_statement";
  if (PQsendQuery(e_.conn, sql.c_str()) == 1) e_.ahead = this;
}

Value PgQuery::cell(int i) const {
  Value v;
  if (!batch_.r || row_ < 0 || row_ >= PQntuples(batch_.r) || i < 0 || i >= PQnfields(batch_.r) ||
      PQgetisnull(batch_.r, row_, i))
    return v;
  const char* t = PQgetvalue(batch_.r, row_, i);
  const Oid oid = types_[static_cast<std::size_t>(i)];
  switch (oid) {
    case 16:
      v.kind = Value::Int;
      v.i = t[0] == 't' ? 1 : 0;
      break;
    case 20:
    case 21:
    case 23:
    case 26:
      v.kind = Value::Int;
      v.i = std::strtoll(t, nullptr, 10);
      break;
    case 700:
    case 701:
    case 1700:
      v.kind = Value::Double;
      v.d = std::strtod(t, nullptr);
      break;
    case 790: {
      // Money in the locale's form: its digits, sign and decimal point.
      std::string n;
      for (const char* p = t; *p; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-') n += *p;
      v.kind = Value::Double;
      v.d = std::strtod(n.c_str(), nullptr);
      break;
    }
    case 17: {
      std::size_t len = 0;
      unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(t), &len);
      v.kind = Value::Blob;
      if (b) v.s.assign(reinterpret_cast<const char*>(b), len);
      PQfreemem(b);
      break;
    }
    default: v.kind = Value::Text; v.s = t;
  }
  return v;
}

void PgQuery::stop() {
  e_.settle();
  ahead_ = nullptr;
  ahead_err_.clear();
  ahead_ready_ = false;
  fetches_ = 0;
  batch_ = nullptr;
  row_ = -1;
  if (!open_) return;
  open_ = false;
  // A cursor of a transaction that has ended is gone already; closing it
  // again would fail the transaction now open.
  if (PQtransactionStatus(e_.conn) != PQTRANS_INTRANS) return;
  const std::string cursor = name_ + "c";
  const char* v[1] = {cursor.c_str()};
  ResultPtr r(PQexecParams(e_.conn, "select 1 from pg_cursors where name = $1", 1, nullptr, v, nullptr, nullptr, 0));
  std::string err;
  if (r.ok() && PQntuples(r.r) == 1) e_.exec("CLOSE " + cursor, err);
}

}  // namespace

std::unique_ptr<Engine> open_postgres(const std::string& conninfo, std::string& err) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (!c || PQstatus(c) != CONNECTION_OK) {
    err = c ? message(c) : "cannot connect";
    PQfinish(c);
    return nullptr;
  }
  auto e = std::make_unique<PgEngine>(c);
  if (!e->exec("SET DateStyle = ISO, YMD", err)) return nullptr;
  return e;
}

}  // namespace dbsrv
