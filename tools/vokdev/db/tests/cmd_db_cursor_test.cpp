// End-to-end tests of cursors through `vokdev db run` and `vokdev db query`
// on SQLite files, with the sqlite3 program as the oracle. Every run is
// bounded by `timeout`.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "db_test_support.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::TempDir;

using dbtest::have_sqlite3;
using dbtest::kVokdev;
using dbtest::lines_of;
using dbtest::run;
using dbtest::sqlite3;

// Runs inside the test's directory, so that "sqlite:a.db" finds its file. The arguments are pasted
// into a shell command, so callers quote their own SQL; messages are merged into the output that
// is compared.
std::string query(const TempDir& dir, const std::string& args) {
  return testkit::run_shell("cd '" + dir.path() + "' && timeout 60 '" + kVokdev + "' db query " + args + " 2>&1").out;
}

// The first row fills every column, with quotes inside a text, an empty text and an empty blob.
// The other two hold the ends of the 32-bit integer range and leave most columns NULL, so that
// empty and NULL must be told apart: v is empty in the second row and NULL in the third.
const char* kEveryType =
    "create table t(i integer not null, s smallint, ti tinyint, d double, r real, f8 float8, f4 float4,"
    " sf smallfloat, dc decimal(10,2), n numeric(6), m money, c char(5), v varchar(20), tx text, dt date,"
    " tm time, ts timestamp, dtm datetime, b blob, by bytea, cl clob);"
    "insert into t values(1, 2, 3, 1.5, 2.25, 1e300, 0.5, -0.125, 12.34, 42, 5.5, 'ab', 'it''s \"q\"', '',"
    " '2024-03-05', '10:11:12', '2024-03-05 10:11:12.5', '1999-12-31 23:59:59', x'010203', x'', 'hello');"
    "insert into t(i, v, tx) values(-2147483648, '', 'x');"
    "insert into t(i, d, dt) values(2147483647, -3.0000000000001, '1900-01-01');";

// The row rules of the tool written as a sqlite3 select over the same table.
const char* kOracleRow =
    "select printf('row: %s', coalesce(i,'NULL')||'|'||coalesce(s,'NULL')||'|'||coalesce(ti,'NULL')||'|'||"
    "iif(d is null,'NULL',printf('%.15g',d))||'|'||iif(r is null,'NULL',printf('%.15g',r))||'|'||"
    "iif(f8 is null,'NULL',printf('%.15g',f8))||'|'||iif(f4 is null,'NULL',printf('%.15g',f4))||'|'||"
    "iif(sf is null,'NULL',printf('%.15g',sf))||'|'||iif(dc is null,'NULL',printf('%.15g',dc))||'|'||"
    "iif(n is null,'NULL',printf('%.15g',n))||'|'||iif(m is null,'NULL',printf('%.15g',m))||'|'||"
    "coalesce(rtrim(c),'NULL')||'|'||coalesce(rtrim(v),'NULL')||'|'||coalesce(rtrim(tx),'NULL')||'|'||"
    "coalesce(replace(dt,'-',''),'NULL')||'|'||coalesce(tm,'NULL')||'|'||coalesce(ts,'NULL')||'|'||"
    "coalesce(dtm,'NULL')||'|'||coalesce('blob:'||length(b),'NULL')||'|'||coalesce('blob:'||length(by),'NULL')||'|'||"
    "coalesce('blob:'||length(cl),'NULL')) from t;";

// The same table is read by two routes, a cursor and a plain query, and both must print exactly
// the rows that sqlite3 formats for itself.
TEST(VokdevDbCursor, EveryTypeReadsAsTheOracleShowsAndIsDescribed) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  TempDir dir;
  const std::string f = dir / "a.db";
  sqlite3(f, kEveryType);
  const std::string want = sqlite3(f, kOracleRow);
  // Guards the oracle: if its select failed, the comparisons below would be made against an error
  // text or nothing.
  ASSERT_EQ(std::count(want.begin(), want.end(), '\n'), 3) << want;
  // Through a cursor of the tool, and through a plain query.
  const std::string out = run(dir,
                              "connect db dbserver sqlite a.db\ntable db t\ncolumns 0\nrows 0\nclose 0\n"
                              "disconnect db\n");
  EXPECT_EQ(lines_of(out, "row:"), want) << out;
  // The cursor's row loop ends with status 100, the end of the rows, while the plain query further
  // down reports 0 for the same three rows.
  EXPECT_NE(out.find("rows: 100 3"), std::string::npos) << out;
  const std::string q = query(dir, "sqlite:a.db \"select * from t\"");
  EXPECT_EQ(lines_of(q, "row:"), want) << q;
  EXPECT_NE(q.find("rows: 0 3"), std::string::npos) << q;

  // The mapping: type names, sizes and nullability.
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"i", "INTEGER      NO"},          {"s", "SMALLINT     YES"},          {"ti", "TINYINT      YES"},
      {"d", "DOUBLE       YES"},         {"r", "DOUBLE       YES"},          {"f8", "DOUBLE       YES"},
      {"f4", "SMALLFLOAT   YES"},        {"sf", "SMALLFLOAT   YES"},         {"dc", " 10,2   DECIMAL      YES"},
      {"n", "  6,0   DECIMAL      YES"}, {"m", " 14,2   MONEY        YES"},  {"c", "5       CHAR         YES"},
      {"v", "20      VARCHAR      YES"}, {"tx", "320     VARCHAR      YES"}, {"dt", "DATE         YES"},
      {"tm", "ISOTIME      YES"},        {"ts", "ISODATETIME  YES"},         {"dtm", "ISODATETIME  YES"},
      {"b", "BYTEBLOB     YES"},         {"by", "BYTEBLOB     YES"},         {"cl", "TEXTBLOB     YES"}};
  const std::string got = lines_of(out, "column:");
  for (const auto& [name, tail] : columns) {
    // The name must be followed by blanks, so "d" cannot match the lines of "dc" or "dt". Blanks
    // inside the tail have to match exactly, which checks the layout as well; "|" and "." are
    // escaped to stand for themselves.
    const std::regex line("column: " + name + " +" + std::regex_replace(tail, std::regex("([|.])"), "\\$1") + "\n");
    EXPECT_TRUE(std::regex_search(got, line)) << name << " " << tail << "\n" << got;
  }
}

TEST(VokdevDbCursor, ItemsFactsPrintsAndValues) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  TempDir dir;
  const std::string f = dir / "a.db";
  // The three decimals differ only in their digits, and that decides how each is described: 9
  // digits give "10 3", 10 digits "12 4" and 18 digits "8 6" after the column number. Column g is
  // NULL for the print lines.
  sqlite3(f,
          "create table t(a decimal(18,0), b decimal(9,0), c decimal(10,0), d varchar(11), e date,"
          " g integer);"
          "insert into t values(1, 2, 3, 'abc', '2024-03-05', null);");
  // Columns count from 0, so "facts 0 9" asks past the last one, 5, and gets -1 with an empty name
  // and zeros. In print a last word of 1 gives the bare value and 0 puts the column name before
  // it; in get 1 asks for the number and 2 for the text.
  const std::string out = run(dir,
                              "connect db dbserver sqlite a.db\ntable db t\nfetch 0\n"
                              "item 0 0\nitem 0 1\nitem 0 2\nitem 0 3\nitem 0 4\n"
                              "facts 0 0\nfacts 0 3\nfacts 0 9\n"
                              "print 0 3 1\nprint 0 5 1\nprint 0 5 0\nprint 0 2 0\n"
                              "get 0 4 1\nget 0 3 2\nclose 0\ndisconnect db\n");
  const std::vector<std::string> want = {"item: 0 a 0 8 6 0 18\n",  // a floating item past 16 digits
                                         "item: 0 b 1 10 3 -1 10\n",
                                         "item: 0 c 2 12 4 0 12\n",
                                         "item: 0 d 3 11 2 -1 11\n",
                                         "item: 0 e 4 8 1 -1 10\n",
                                         "facts: 0 a 1 3 8 0 20\n",
                                         "facts: 0 d 1 10 12 0 12\n",
                                         "facts: -1  0 0 0 0 0\n",
                                         "print: 0 abc\n",
                                         "print: 0 \n",  // NULL, bare form: one blank
                                         "print: 0   g\n",
                                         "print: 0   c               [           3]\n",
                                         "get: 0 20240305 \n",
                                         "get: 0 0 abc\n"};
  // Each line is looked for by itself, so the order of the answers is not checked.
  for (const auto& w : want) EXPECT_NE(out.find(w), std::string::npos) << w << "\n" << out;
}

// Changes are held back and sent by a later step, so the test follows one cursor through changes,
// a delete and inserts, and then lets sqlite3 say what was really stored.
TEST(VokdevDbCursor, ChangesThroughACursorAreWhatTheOracleShows) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  TempDir dir;
  const std::string f = dir / "a.db";
  sqlite3(f,
          "create table t(id integer, name varchar(10), d date);"
          "insert into t values(1, 'one', '2020-01-02'), (2, 'two', null), (3, 'three', null);");
  // The delete moves the cursor on by itself, so the put after it changes row 3 without a fetch
  // between. The date is given as the number 20211231 and is stored as 2021-12-31.
  const std::string out = run(dir,
                              "connect db dbserver sqlite a.db\n"
                              "select db t \"id, name, d\" \"id > 0\"\n"
                              "fetch 0\nput 0 1 uno\nput 0 2 20211231\n"  // written back by the next fetch
                              "fetch 0\ndelete 0\n"                       // deletes 2, moves to 3
                              "put 0 1 drei-long-xx\nflush 0\n"           // width 11: 10 characters kept
                              "insert 0\nput 0 0 4\nput 0 1 \"it's\"\n"   // sent by the next fetch
                              "fetch 0\nfetch 0\n"
                              "insert 0\nfetch 0\n"   // nothing put: not sent
                              "insert 0\ndelete 0\n"  // dropped without a request
                              "close 0\ndisconnect db\n");
  // The insert goes out with the first fetch past the end, which gives 100
  // without a message; every further fetch reports the end.
  EXPECT_NE(out.find("fetch: 100\nfetch: 100 End of Selected set reached\n"), std::string::npos) << out;
  // An insert with no value put is dropped with a warning, and the fetch still gives its own
  // status, 100; both messages stand on the one line.
  EXPECT_NE(out.find("fetch: 100 Warning: An Insert must be followed by a modification of data End of Selected"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("delete: 0 An Insert followed by a Delete is a Nil Operation"), std::string::npos) << out;
  // Row 2 is gone, row 3 keeps the first ten characters of "drei-long-xx", and the quote in "it's"
  // arrives as data. The two unused inserts left no blank rows behind.
  EXPECT_EQ(sqlite3(f, "select id, name, coalesce(d, 'NULL') from t order by id;"),
            "1|uno|2021-12-31\n3|drei-long-|NULL\n4|it's|NULL\n");
}

// A blank row for an insert is made in the buffer slot of the current row,
// which keeps that stored row's identity until the insert is sent. When the
// insert is dropped, a change to the slot goes to the stored row with its
// own values, never with the blank ones; once it is sent, the slot is the
// inserted row.
TEST(VokdevDbCursor, AnInsertDroppedOrSentNeverWritesItsRowOverAStoredOne) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  // The lines are what happens to the insert; afterwards each case puts "x" in the name and
  // flushes. If the insert was dropped, x lands in row 3, which keeps its date 2021-12-31. If it
  // was sent, x lands in the new row 4 or 5, and row 3 is still "three".
  struct Case {
    const char* what;
    const char* lines;
    const char* rows;
  } cases[] = {
      {"dropped by a fetch", "insert 0\nfetch 0\n", "1|one|2020-01-02\n2|two|NULL\n3|x|2021-12-31\n"},
      {"dropped by a delete", "insert 0\ndelete 0\n", "1|one|2020-01-02\n2|two|NULL\n3|x|2021-12-31\n"},
      {"sent by a fetch", "insert 0\nput 0 0 4\nput 0 1 four\nfetch 0\n",
       "1|one|2020-01-02\n2|two|NULL\n3|three|2021-12-31\n4|x|NULL\n"},
      {"sent by an insert, the second dropped", "insert 0\nput 0 0 5\ninsert 0\nfetch 0\n",
       "1|one|2020-01-02\n2|two|NULL\n3|three|2021-12-31\n5|x|NULL\n"},
  };
  // Each case gets a new database, so the expected rows do not depend on the cases before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string f = dir / "a.db";
    sqlite3(f,
            "create table t(id integer, name varchar(10), d date);"
            "insert into t values(1, 'one', '2020-01-02'), (2, 'two', null), (3, 'three', '2021-12-31');");
    // On the last row, whose slot stays current when a fetch reaches the end.
    const std::string out = run(dir, std::string("connect db dbserver sqlite a.db\n"
                                                 "select db t \"id, name, d\" \"id > 0\"\n"
                                                 "fetch 0\nfetch 0\nfetch 0\n") +
                                         c.lines + "put 0 1 x\nflush 0\nclose 0\ndisconnect db\n");
    // The last change must be accepted as well; the rows alone would not show a status that was
    // wrong.
    EXPECT_NE(out.find("flush: 0"), std::string::npos) << out;
    EXPECT_EQ(sqlite3(f, "select id, name, coalesce(d, 'NULL') from t order by id;"), c.rows) << out;
  }
}

// One script runs through the refusals in turn, which also shows that a refused line does not stop
// the lines after it.
TEST(VokdevDbCursor, RefusalsAndFaults) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  TempDir dir;
  const std::string f = dir / "a.db";
  // SQLite does not enforce declared lengths or types, so w can hold six characters in a
  // varchar(3) and x can hold 1e30 in an integer column. The faults therefore come up when the
  // rows are fetched.
  sqlite3(f,
          "create table t(id integer, v varchar(3), b blob); insert into t values(1, 'abc', null);"
          "create table u(id integer); insert into u values(1);"
          "create table w(v varchar(3)); insert into w values('abcdef');"
          "create table x(id integer); insert into x values(1e30);");
  // With its two slashes the path is 142 characters long, over the limit of 132.
  const std::string longpath(140, 'x');
  // The select over two tables gives a cursor that cannot be changed, so its delete and insert are
  // refused. Of the three puts, 3e9 lies above the integer range, -2147483649 is one below it and
  // -2147483648 is its lowest value, which is accepted. The quote in the last tables line must be
  // taken as part of the pattern, so it finds no table instead of all of them.
  const std::string out = run(dir,
                              "connect db dbserver sqlite a.db\n"
                              "select db \"t, u\" t.id \"t.id = u.id\"\nfetch 0\ndelete 0\ninsert 0\nclose 0\n"
                              "table db t\nfetch 0\nput 0 0 3e9\nput 0 0 -2147483649\nput 0 0 -2147483648\n"
                              "blobloc 0 2 /" +
                                  longpath +
                                  "/\nblobloc 0 0 /tmp/\nclose 0\n"
                                  "table db w\nfetch 0\nclose 0\n"
                                  "table db x\nfetch 0\nclose 0\n"
                                  "table db nosuch\nfetch 0\n"
                                  "tables db \"u*\"\ntables db \"x' or 1=1 --\"\n"
                                  "disconnect db\n");
  // The fetch after "table db nosuch" has no open cursor behind it, as the failed table line made
  // none and the earlier ones were closed.
  const std::vector<std::string> want = {
      "delete: -1 Scan cursor is Read Only.  Delete not permitted.\n",
      "insert: -1\n",
      "put: -1 Value out of range for an integer column\nput: -1 Value out of range for an integer column\nput: 0\n",
      "blobloc: -1 BLOBLOCATION path longer than 132 characters\n",
      "blobloc: -1 Illegal specification: BLOBLOCATION - DBMS column is not of type BLOB\n",
      "fetch: -1 Value too long for column v\n",
      "fetch: -1 Value too large for column id\n",
      "table: -1 -1 0 no such table: nosuch\n",
      "fetch: -1 Scan cursor is no longer valid.\n",
      "tables: 0 1 u\n",
      "tables: 0 0 \n"};
  for (const auto& w : want) EXPECT_NE(out.find(w), std::string::npos) << w << "\n" << out;
  // The value at the edge of the range went in when the cursor closed.
  EXPECT_EQ(sqlite3(f, "select id from t;"), "-2147483648\n");
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated. The cast keeps the
// low eight bits of each number, which brings in zero bytes and all other values.
std::vector<unsigned char> random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(g());
  return v;
}

// Covers both directions: a stored blob read out to a file, and a file of the caller's written
// into a row. It also checks which of the files are removed afterwards.
TEST(VokdevDbCursor, LargeBlobsTravelAsFilesByteForByte) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  TempDir dir;
  const std::string f = dir / "a.db";
  // The two contents differ in length and in seed, so a mix-up between the rows would show.
  // Shifted by 20 bits, 5 and 7 give the 5242880 and 7340032 bytes expected below.
  const auto five = random_bytes(5u << 20, 1), seven = random_bytes(7u << 20, 2);
  testkit::write_bytes(dir / "five.bin", five);
  testkit::write_bytes(dir / "seven.bin", seven);
  // The sqlite3 program's readfile stores the first blob without the tool taking part; the second
  // row starts with NULL and is filled through the cursor.
  sqlite3(f,
          "create table t(id integer, b blob, c clob);"
          "insert into t values(1, readfile('" +
              (dir / "seven.bin") +
              "'), 'text');"
              "insert into t values(2, null, null);");
  // The get takes the name of the first row's temporary file while that row is current. The put
  // into row 2 is sent by the last fetch, which also runs past the end.
  const std::string out = run(dir,
                              "connect db dbserver sqlite a.db\ntable db t\n"
                              "fetch 0\nblob 0 1 out7.bin\nget 0 1 2\n"
                              "fetch 0\nput 0 1 five.bin\nfetch 0\nclose 0\n"
                              "disconnect db\n");
  EXPECT_NE(out.find("blob: 0 7340032"), std::string::npos) << out;
  EXPECT_EQ(testkit::read_bytes(dir / "out7.bin"), seven);
  // The temporary file of the first row is gone after the cursor moved on.
  std::smatch m;
  const std::string got = lines_of(out, "get:");
  // An assertion that stops the test, because the captured name is used in the next check. In the
  // get line the number 0 comes before the text, which is the file's name.
  ASSERT_TRUE(std::regex_search(got, m, std::regex("get: 0 0 (\\S+)"))) << out;
  EXPECT_FALSE(std::filesystem::exists(m[1].str())) << m[1].str();
  // The caller's file stays and went in whole.
  EXPECT_TRUE(std::filesystem::exists(dir / "five.bin"));
  // Writes the stored blob out through sqlite3, so that the comparison does not rely on the tool
  // reading back its own work.
  sqlite3(f, "select writefile('" + (dir / "back5.bin") + "', b) from t where id = 2;");
  EXPECT_EQ(testkit::read_bytes(dir / "back5.bin"), five);

  // A query with a BLOB directory leaves the files to the caller.
  std::filesystem::create_directory(dir / "blobs");
  // The files are numbered from 0 in row order, b0.byb and b1.byb. The second length is that of
  // five.bin, which the cursor run above stored.
  const std::string q = query(dir, "--blobs '" + (dir / "blobs") + "' sqlite:a.db \"select id, b from t\"");
  EXPECT_EQ(lines_of(q, "row:"), "row: 1|blob:7340032\nrow: 2|blob:5242880\n") << q;
  EXPECT_EQ(testkit::read_bytes(dir / "blobs/b0.byb"), seven);
  EXPECT_EQ(testkit::read_bytes(dir / "blobs/b1.byb"), five);
  // Checked again, since a query that left its own files alone could still have removed the file
  // the blob came from.
  EXPECT_TRUE(std::filesystem::exists(dir / "five.bin"));
}

// The temporary file of a row is removed by the name the server gave it: an
// environment reference in that name is not expanded into another file.
TEST(VokdevDbCursor, TemporaryBlobFilesAreRemovedByTheirOwnName) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  TempDir dir;
  const std::string f = dir / "a.db";
  sqlite3(f, "create table t(id integer, b blob); insert into t values(1, x'0102'), (2, x'03');");
  // The directory's name really begins with a dollar sign; nothing expands it here. The second
  // directory is where the name would lead if the variable were replaced by its value.
  std::filesystem::create_directory(dir / "$VICTIMDIR");
  std::filesystem::create_directory(dir / "victim");
  // This file has the very name that an expanded "./$VICTIMDIR/pic0.byb" would reach, so removing
  // the wrong file would be noticed.
  testkit::spit(dir / "victim/pic0.byb", "keep me");
  // The location is given as pic.byb and the file is made as pic0.byb, with a number before the
  // extension. The last argument sets the variable for the run; without it an expansion could not
  // lead to the other directory.
  const std::string out = run(dir,
                              "connect db dbserver sqlite a.db\ntable db t\n"
                              "blobloc 0 1 \"./$VICTIMDIR/pic.byb\"\nfetch 0\nget 0 1 2\nfetch 0\nclose 0\n"
                              "disconnect db\n",
                              "VICTIMDIR=victim");
  // Shows first that the name was handed out unexpanded. Without this, the missing file checked
  // next could simply never have been made there.
  EXPECT_NE(out.find("get: 0 0 ./$VICTIMDIR/pic0.byb"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir / "$VICTIMDIR/pic0.byb")) << out;
  EXPECT_EQ(testkit::slurp(dir / "victim/pic0.byb"), "keep me");
}

}  // namespace
