// The two database engines behind the spatial client: one statement at a
// time with bound values, rows read one by one. Statements are written with
// "?" for each value; an engine that numbers its values itself rewrites them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kivra::sql {

struct Blob {
  std::vector<unsigned char> bytes;
};
// NULL, integer, real, text, BLOB.
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;
using Row = std::vector<Value>;

inline bool is_null(const Value& v) { return std::holds_alternative<std::monostate>(v); }
std::int64_t as_int(const Value& v);
double as_real(const Value& v);
std::string as_text(const Value& v);

class Cursor {
 public:
  virtual ~Cursor() = default;
  // The next row; false at the end or on failure (then ok() is false).
  virtual bool next(Row& row) = 0;
  virtual bool ok() const = 0;
};

// The engine's refusal: its own number and text.
struct Failure {
  int number = 0;
  std::string text;
  bool auth = false;  // the server did not accept the user and password
};

class Db {
 public:
  virtual ~Db() = default;
  // Runs one statement (no second one may follow it); false on failure.
  virtual bool run(std::string_view sql, const std::vector<Value>& values = {}) = 0;
  // Opens a query; null on failure.
  virtual std::unique_ptr<Cursor> query(std::string_view sql, const std::vector<Value>& values = {}) = 0;
  virtual const Failure& failure() const = 0;
  virtual void fail(int number, std::string text) = 0;
  // "spatialite" or "postgis".
  virtual bool postgis() const = 0;
  virtual std::string dataset() const = 0;
  virtual void version(int& major, int& minor, int& release, std::string& dbms) = 0;

  // The first row of a query (empty when none or on failure).
  Row one(std::string_view sql, const std::vector<Value>& values = {});
};

// "name" with every double quote doubled.
std::string quote_ident(std::string_view name);

// A SQLite file (created when absent) with the spatial extension loaded;
// null with the failure when it cannot be opened.
std::unique_ptr<Db> open_spatialite(const std::string& file, Failure& why);
// A PostGIS server: the connection text, user and password handed to the
// client library as separate parameters (the password is never kept).
std::unique_ptr<Db> open_postgis(const std::string& conninfo, const std::string& user, const std::string& password,
                                 Failure& why);

}  // namespace kivra::sql
