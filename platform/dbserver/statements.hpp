// The statement texts the clients send, turned into what a backend takes:
// named parameters "?name", a trailing "for update of ...", the column types
// of a table copy and its quoted storage clause; and the statement log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbsrv {

enum class Dialect { Sqlite, Postgres };

struct Statement {
  std::string sql;                  // as the backend takes it
  std::vector<std::string> params;  // distinct parameter names, in order of first use
  std::vector<int> uses;            // per placeholder in the text, its index in `params`
  std::string verb;                 // the first word, lower case
  bool for_update = false;          // a "for update of" clause was given
};

// "?name" outside quoted texts becomes ":name" (SQLite; "?N" when the name
// holds characters SQLite does not take there) or "$N" (PostgreSQL); a
// trailing "for update of NAMES" is dropped (SQLite) or becomes "FOR UPDATE"
// (PostgreSQL, which names tables there, not columns). In "create table" the
// quoted storage clause after the column list is taken off and, for
// PostgreSQL, the types of a table copy are mapped to its own.
Statement translate(std::string_view text, Dialect d);

// The identifier at `i` (a plain name with an owner prefix, or double-quoted
// with inner quotes doubled), unquoted; `i` moves past it. False when there
// is none.
bool read_identifier(std::string_view s, std::size_t& i, std::string& out);

// The table of "insert into TABLE (...)", or empty; with `columns` also the
// names of its column list.
std::string insert_table(std::string_view sql, std::vector<std::string>* columns = nullptr);

// Appends the statement to the file named by VOK_DBSERVER_LOG, when set.
void log_statement(std::string_view text);

std::string lower(std::string t);
// A statement or control text without white space at either end and
// without semicolons at its end.
std::string trim(std::string_view t);

}  // namespace dbsrv
