// The database engines behind the server: SQLite (a file) and PostgreSQL
// (a libpq connection). The cursor areas and their buffers (results.cpp)
// see an engine only through these calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "statements.hpp"

namespace dbsrv {

// A value crossing to or from an engine.
struct Value {
  enum Kind { Null, Int, Double, Text, Blob } kind = Null;
  std::int64_t i = 0;
  double d = 0;
  std::string s;  // text, or the bytes of a BLOB
};

// Type codes of the column descriptor.
enum Code : int {
  kDate = 1,
  kMoney = 2,
  kDecimal = 3,
  kZoned = 4,
  kSmallfloat = 5,
  kDouble = 6,
  kSmallint = 7,
  kInteger = 8,
  kChar = 9,
  kVarchar = 10,
  kTextblob = 12,
  kByteblob = 13,
  kIsodate = 14,
  kIsotime = 15,
  kIsodatetime = 16,
  kTinyint = 17,
};
// The codes whose values an area holds as 8-byte doubles: MONEY, DECIMAL,
// ZONED, SMALLFLOAT and DOUBLE.
constexpr bool held_as_double(int code) { return code >= kMoney && code <= kDouble; }
// The codes whose values an area holds as 32-bit integers.
constexpr bool held_as_int32(int code) { return code == kSmallint || code == kInteger || code == kTinyint; }
// The codes whose descriptor width is precision * 256 + scale.
constexpr bool has_precision_and_scale(int code) { return code >= kMoney && code <= kZoned; }
inline constexpr int kTextWidth = 321;  // undeclared texts: 320 characters
inline constexpr int kBlobNameWidth = 256;

// What an engine knows of a result column.
struct ColumnInfo {
  std::string name;    // as the statement names it
  std::string table;   // the table it comes from, empty for an expression
  std::string origin;  // the table's column
  int code = kVarchar;
  int width = kTextWidth;
  bool notnull = false;
};

// A prepared statement with result rows.
class Query {
 public:
  virtual ~Query() = default;
  virtual int columns() const = 0;
  // Valid after the first step (SQLite types undeclared columns by their
  // first value).
  virtual ColumnInfo column(int i) const = 0;
  // (Re)starts the rows with these parameters.
  virtual bool start(const std::vector<Value>& params, std::string& err) = 0;
  // 1 a row, 0 no more, -1 a failure.
  virtual int step(std::string& err) = 0;
  virtual Value cell(int i) const = 0;
  // Stops the rows (they can be started again).
  virtual void stop() = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  virtual Dialect dialect() const = 0;
  // The statement as a query of its rows; nullptr with the engine's text.
  // `params` parameters are bound at each start.
  virtual std::unique_ptr<Query> query(const std::string& sql, int params, std::string& err) = 0;
  // Runs one statement once: 0, or -1 with the engine's text. `columns` is
  // set when it would give rows; `inserted` gets the row id of the row an
  // insert made.
  virtual int run(const std::string& sql, const std::vector<Value>& params, std::string& err, bool* columns = nullptr,
                  Value* inserted = nullptr) = 0;
  // Whether the text is exactly one statement (refused with a text if not).
  virtual bool single(const std::string& sql, std::string& err) = 0;
  virtual bool in_transaction() = 0;
  // The pseudo-column that identifies a table row, and the condition that
  // matches it to parameter n (from 1).
  virtual std::string row_id() const = 0;
  virtual std::string row_match(int n) const = 0;
  virtual std::string placeholder(int n) const = 0;
  // The descriptor type of a table's column, false when unknown.
  virtual bool table_column(const std::string& table, const std::string& column, ColumnInfo& out) = 0;
  // The query of "table" and "table PATTERN" (a glob pattern) and the
  // parameters it takes (the pattern is bound, never spliced).
  virtual std::unique_ptr<Query> tables(const std::string& pattern, std::vector<Value>& params, std::string& err) = 0;
  // Open results are lost when a transaction ends.
  virtual bool commit_drops_results() const = 0;
  // A failed statement has spoilt the open transaction.
  virtual bool aborted() { return false; }
};

std::unique_ptr<Engine> open_sqlite(const std::string& file, std::string& err, int (*progress)(void*), void* arg);
std::unique_ptr<Engine> open_postgres(const std::string& conninfo, std::string& err);

// The descriptor type of a declared column type.
void map_declared_type(ColumnInfo& c, const char* decl, int first_kind);

}  // namespace dbsrv
