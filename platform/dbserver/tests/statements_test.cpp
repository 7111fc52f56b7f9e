// Statement texts as each engine takes them: named parameters outside
// quoted texts, "for update of", the copy's types and storage clause.
#include "../statements.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbsrv::Dialect;

// One input with the text expected for each engine. `params` lists the distinct names in the
// spelling of their first use, so ?a followed by ?A is listed as "a" alone.
struct Case {
  const char* text;
  const char* sqlite;
  const char* postgres;
  std::vector<std::string> params;
};

TEST(ServerStatements, TranslatedForEachEngine) {
  // In the row with B$1 the "$" rules out a ":name" for SQLite, so the second parameter becomes ?2
  // while A stays :A. The last row shows that type words are mapped only in a "create" statement;
  // elsewhere smallfloat may be a table's name.
  const std::vector<Case> cases = {
      {"select * from t where k = ?k", "select * from t where k = :k", "select * from t where k = $1", {"k"}},
      // A name used twice is one parameter; quoted texts keep their "?".
      {"select * from t where a = ?a and b = '?a' and c = ?b or d = ?A",
       "select * from t where a = :a and b = '?a' "
       "and c = :b or d = :A",
       "select * from t where a = $1 and b = '?a' and c = $2 or d = $1",
       {"a", "b"}},
      {"select \"?x\" from t where s = 'it''s ?y'",
       "select \"?x\" from t where s = 'it''s ?y'",
       "select \"?x\" from t where s = 'it''s ?y'",
       {}},
      {"insert into  t (A,B$1) values(?A,?B$1)",
       "insert into  t (A,B$1) values(:A,?2)",
       "insert into  t (A,B$1) values($1,$2)",
       {"A", "B$1"}},
      {"select * from t where k = ?k for update of K,NAME",
       "select * from t where k = :k",
       "select * from t where k = $1 FOR UPDATE",
       {"k"}},
      {"select 'for update of' from t", "select 'for update of' from t", "select 'for update of' from t", {}},
      {"create table t (A smallfloat,B isodatetime(20),C isotime(8),D tinyint,E char(4)) 'in space x'",
       "create table t (A smallfloat,B isodatetime(20),C isotime(8),D tinyint,E char(4))",
       "create table t (A real,B timestamp,C time,D smallint,E char(4))",
       {}},
      // Only a quoted clause at the very end is taken off.
      {"create table t (A date) 'it''s' x",
       "create table t (A date) 'it''s' x",
       "create table t (A date) 'it''s' x",
       {}},
      {"update smallfloat set a = 1", "update smallfloat set a = 1", "update smallfloat set a = 1", {}},
  };
  for (const Case& c : cases) {
    const dbsrv::Statement s = dbsrv::translate(c.text, Dialect::Sqlite);
    const dbsrv::Statement p = dbsrv::translate(c.text, Dialect::Postgres);
    EXPECT_EQ(s.sql, c.sqlite) << c.text;
    EXPECT_EQ(p.sql, c.postgres) << c.text;
    // Checking one result is enough here, since names are collected before the dialects part ways.
    EXPECT_EQ(s.params, c.params) << c.text;
  }
  // For SQLite the clause leaves no trace in the text, so the flag is the only sign that it was
  // given.
  EXPECT_TRUE(dbsrv::translate("select * from t where k = ?k for update of k", Dialect::Sqlite).for_update);
  // Leading blanks and capitals do not hide the verb.
  EXPECT_EQ(dbsrv::translate("  INSERT into x values(1)", Dialect::Sqlite).verb, "insert");
}

TEST(ServerStatements, TableOfAnInsert) {
  // An empty second value means that no table was found. In the quoted name each doubled quote
  // gives one, and of the three quotes at its end the last one closes it. The unclosed name yields
  // nothing rather than a partial name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"insert into  parts (A) values(?A)", "parts"},
      {"INSERT INTO owner.parts(A) values(?A)", "owner.parts"},
      {"insert into \"odd \"\"name\"\"\" (A) values(?A)", "odd \"name\""},
      {"insert into (A) values(1)", ""},
      {"update t set a = ?a", ""},
      {"insert into \"unclosed (A)", ""},
  };
  for (const auto& [sql, table] : cases) EXPECT_EQ(dbsrv::insert_table(sql), table) << sql;
  std::vector<std::string> columns;
  // The blank before the quoted column is skipped and its quotes are removed. Reading stops at the
  // closing parenthesis, so the names in the values list do not appear among the columns.
  dbsrv::insert_table("insert into  t (A, \"b c\",D) values(?A,?C2_b_c,?D)", &columns);
  EXPECT_EQ(columns, (std::vector<std::string>{"A", "b c", "D"}));
}

// Statements and control texts lose white space at both ends and their
// closing semicolons, nothing inside.
TEST(ServerStatements, TrimmedTexts) {
  // Blanks and semicolons may alternate at the end, so " ; ; " shrinks to nothing. A semicolon at
  // the start stays, as does the one in quotes, because trimming from the right stops at the
  // closing quote.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  select 1 ;; \n", "select 1"}, {"\t;select ';' ;", ";select ';'"}, {" ; ; ", ""}, {"", ""}, {"a\v\f", "a"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(dbsrv::trim(text), trimmed) << text;
}

}  // namespace
