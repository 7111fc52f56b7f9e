// End-to-end tests of DBMSEXECUTE, table checks, drops and copies, and of
// relates by key and through the keyed row cache, on SQLite and on
// PostgreSQL, with sqlite3 and psql as the oracles. The PostgreSQL cluster
// is made for the tests (a Unix socket in a temporary directory, no TCP);
// those cases are skipped when PostgreSQL is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db_test_support.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using dbtest::lines_of;
using testkit::TempDir;

// A MERO table with an item of every type, one with a hyphen in its name.
const char* kParts =
    "workspace ws\n"
    "table ws!PARTS\n"
    "  item DAY D 8 10\n"
    "  item NAME C 10 10\n"
    "  item PART-NO I 5 5\n"
    "  item SMALL I 4 4\n"
    "  item PRICE N 8 8 2\n"
    "  item BIN2 B 2 5\n"
    "  item BIN4 B 4 10\n"
    "  item F4 F 4 12 3\n"
    "  item F8 F 8 18 5\n"
    "  rec DAY=20240305 NAME=\"it's\" PART-NO=12345 SMALL=12 PRICE=12.50 BIN2=7 BIN4=70000 F4=1.5 F8=2.25\n"
    "  rec DAY=19991231 NAME=\"Bolt\" PART-NO=2 SMALL=-3 PRICE=0.05 BIN2=-1 BIN4=-70000 F4=-0.5 F8=-8\n";

// Keys are 5, 9, 10 twice, 15, 20, 21 and 25: eight rows, a count that later tests compare. The
// double 10 gives a lookup a second row to step to. Keys 9 and 21 sit just outside the range 10 to
// 20 that the cache tests ask for, so a bound off by one would let them in. The one row of canary
// serves as a mark for drops.
const char* kRelTable =
    "create table t(k integer, name varchar(20), v double precision);"
    "insert into t values(5,'Five',5.5);insert into t values(10,'Ten',1);insert into t values(10,'Ten2',2);"
    "insert into t values(15,'Fifteen',3);insert into t values(20,'Twenty',4);insert into t values(25,'x',0);"
    "insert into t values(9,'Nine',9);insert into t values(21,'TwentyOne',21);"
    "create table canary(a integer);insert into canary values(1);";

using dbtest::PgCluster;

// One database of either backend: its connect line and an oracle.
struct Backend {
  std::string kind;  // "sqlite" or "postgresql"
  std::string db;    // SQLite file, or PostgreSQL database
  // Not owned: it points at the fixture's directory and is null until SetUp fills the struct.
  // run() dereferences it without a check.
  TempDir* dir = nullptr;

  // The SQLite file goes into the script as the bare name a.db, while oracle() opens it by the
  // full path in db. Both mean the same file only when the program runs with dir as its current
  // directory.
  std::string connect() const {
    return kind == "sqlite" ? "connect db dbserver sqlite a.db\n"
                            : "connect db dbserver postgresql \"" + PgCluster::get()->conninfo(db) + "\"\n";
  }
  // The oracle's rows, one a line, fields joined by "|".
  std::string oracle(const std::string& sql) const {
    return kind == "sqlite" ? dbtest::sqlite3(db, sql) : PgCluster::get()->psql(db, sql);
  }
  // The script's lines go between a connect and a disconnect, so they must end with a newline or
  // the disconnect would join the last of them. With a log name given, the server writes there the
  // statements it is sent, which the tests read back afterwards.
  std::string run(const std::string& lines, const std::string& log = "") const {
    return dbtest::run(*dir, connect() + lines + "disconnect db\n",
                       log.empty() ? std::string() : "VOK_DBSERVER_LOG='" + log + "'");
  }
};

// Runs each test once for each backend, with b_ hiding which one it is. Where the two print or
// store values differently, a test branches on b_.kind.
class DbStatements : public ::testing::TestWithParam<std::string> {
 protected:
  // A skip here returns before b_ is filled, and the test body then does not run, so no test meets
  // a null dir. SQLite needs the sqlite3 program as well, because the oracle is run through it.
  // The tests create tables of the same names, such as t, so the database is asked for anew for
  // each test.
  void SetUp() override {
    if (GetParam() == "sqlite") {
      if (!dbtest::have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
      b_ = {"sqlite", dir_ / "a.db", &dir_};
    } else {
      if (!PgCluster::get()) GTEST_SKIP() << "postgresql is not installed (no initdb); skipped";
      b_ = {"postgresql", PgCluster::get()->database(), &dir_};
    }
  }
  // Declared before b_, which keeps a pointer to it: members are destroyed in reverse order, so
  // the directory outlives its user.
  TempDir dir_;
  Backend b_;
};

TEST_P(DbStatements, DbmsExecuteRunsSelectsAndStatementsAndRefusesParameters) {
  b_.oracle(kRelTable);
  const std::string log = dir_ / "log.txt";
  // The five lines take the routes in turn: a select with rows, an update with leading blanks and
  // a mixed-case literal, two statements with a parameter, and one on a table that does not exist.
  // Keywords and names are in capitals in the first two, so that the folding shows in the log.
  const std::string out = b_.run(
      "execute db \"SELECT K, NAME FROM T WHERE K < 10 ORDER BY K\"\n"
      "execute db \"  UPDATE T SET NAME = 'MiXeD' WHERE K = 5\"\n"
      "execute db \"update t set name = ?name\"\n"
      "execute db \"select * from t where k = ?k\"\n"
      "execute db \"delete from nosuch\"\n",
      log);
  EXPECT_NE(out.find("execute: 100 0 2\nrow: 5|Five\nrow: 9|Nine\nrows: 100 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("execute: 0 0 0 DBMSEXECUTE successful\n"), std::string::npos) << out;
  // A parameterized statement is reported as an error, its status 0.
  EXPECT_EQ(lines_of(out, "execute: 0 "),
            "execute: 0 0 0 DBMSEXECUTE successful\n"
            "execute: 0 0 0 Parameterized statement not allowed\n"
            "execute: 0 0 0 Parameterized statement not allowed\n")
      << out;
  // Only the codes are compared, since the text after them is left to the backend.
  EXPECT_NE(out.find("execute: -1 0 0 "), std::string::npos) << "the statement on no table fails: " << out;
  // The literal reaches the table with its capitals, so folding stopped at the quotes.
  EXPECT_EQ(b_.oracle("select name from t where k = 5;"), "MiXeD\n");
  // As sent: folded outside quotes, behind one blank or in brackets, the
  // statement's own leading blanks kept.
  const std::string sent = "\n" + testkit::slurp(log);
  // Each pattern starts with a newline to tie it to the start of a logged line; the newline put
  // before the log lets the first line match too. The select stands behind one blank, the other
  // statements in brackets.
  EXPECT_NE(sent.find("\n select k, name from t where k < 10 order by k\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\n[  update t set name = 'MiXeD' where k = 5]\n"), std::string::npos) << sent;
  // The refused statement is in the log as well, so its refusal does not keep it from being
  // logged.
  EXPECT_NE(sent.find("\n[update t set name = ?name]\n"), std::string::npos) << sent;
}

// Follows a table from a text description through vmfix into workspace files and from there into
// the database, then compares both the logged SQL and the table that results.
TEST_P(DbStatements, MeroTableCopiesWithItsColumnDefinitionsAndEveryRecord) {
  std::string err;
  testkit::spit(dir_ / "ws.txt", kParts);
  ASSERT_EQ(
      testkit::run_shell("cd '" + dir_.path() + "' && '" + testkit::built("vmfix") + "' build ws.txt . 2>&1").code, 0);
  const std::string log = dir_ / "log.txt";
  // The same table is copied twice. The second copy has to replace the first: the oracle below
  // expects two records, and an appending copy would leave four.
  const std::string out = b_.run("copy db parts ws!PARTS \"in 'space'\"\ncopy db parts ws!PARTS\n", log);
  EXPECT_EQ(lines_of(out, "copy:").substr(0, 10), "copy: 0 2 ") << out;  // the first drop finds no table
  // The second copy finds a table to drop, so nothing follows its count, unlike the line of the
  // first.
  EXPECT_NE(out.find("\ncopy: 0 2\n"), std::string::npos) << out;
  const std::string sent = testkit::slurp(log);
  const std::string create =
      "create table parts (DAY date,NAME char(10),PART_NO integer,SMALL smallint,PRICE decimal(7,2),BIN2 smallint,"
      "BIN4 integer,F4 smallfloat,F8 double precision)";
  // The extra clause arrives as one quoted text with its inner quotes doubled: in 'space' is
  // logged as 'in ''space'''.
  EXPECT_NE(sent.find(create + " 'in ''space'''\n"), std::string::npos) << sent;
  // The parameters carry the column names, underscore included. The two blanks after "into" are
  // part of the text compared.
  EXPECT_NE(sent.find("insert into  parts (DAY,NAME,PART_NO,SMALL,PRICE,BIN2,BIN4,F4,F8) "
                      "values(?DAY,?NAME,?PART_NO,?SMALL,?PRICE,?BIN2,?BIN4,?F4,?F8)\n"),
            std::string::npos)
      << sent;
  if (b_.kind == "sqlite") {
    // SQLite keeps the text of a create statement from the table name on and puts its own capital
    // CREATE TABLE before it. The first 13 characters, "create table ", are therefore cut from the
    // expected text. The table left is that of the second copy, without the extra clause.
    EXPECT_EQ(b_.oracle(".schema parts"), "CREATE TABLE " + create.substr(13) + ";\n");
    // SQLite neither pads char(10) nor keeps a decimal's scale, so 12.50 reads back as 12.5, and
    // the whole number -8 in a floating column prints as -8.0.
    EXPECT_EQ(b_.oracle("select * from parts;"),
              "2024-03-05|it's|12345|12|12.5|7|70000|1.5|2.25\n1999-12-31|Bolt|2|-3|0.05|-1|-70000|-0.5|-8.0\n");
  } else {
    // The join with pg_attribute is there for the type modifier: information_schema's data_type
    // alone would say character or numeric without the length or the precision.
    EXPECT_EQ(b_.oracle("select column_name, format_type(atttypid, atttypmod) from information_schema.columns "
                        "join pg_attribute on attrelid = 'parts'::regclass and attname = column_name "
                        "where table_name = 'parts' order by ordinal_position;"),
              "day|date\nname|character(10)\npart_no|integer\nsmall|smallint\nprice|numeric(7,2)\n"
              "bin2|smallint\nbin4|integer\nf4|real\nf8|double precision\n");
    // Here char(10) comes back padded, "it's" with six blanks behind it, and the numeric keeps its
    // two decimals.
    EXPECT_EQ(b_.oracle("select * from parts;"),
              "2024-03-05|it's      |12345|12|12.50|7|70000|1.5|2.25\n"
              "1999-12-31|Bolt      |2|-3|0.05|-1|-70000|-0.5|-8\n");
  }
}

TEST_P(DbStatements, ALargeCopyIsSentBlockByBlock) {
  std::string ws = "workspace ws\ntable ws!MANY\n  item ID I 6 6\n  item LABEL C 40 40\n";
  // IDs run from 1 to 3000 and every label is different, so a block lost, repeated or mixed up
  // changes one of the figures checked below.
  for (int i = 1; i <= 3000; ++i) ws += "  rec ID=" + std::to_string(i) + " LABEL=\"row " + std::to_string(i) + "\"\n";
  testkit::spit(dir_ / "ws.txt", ws);
  ASSERT_EQ(
      testkit::run_shell("cd '" + dir_.path() + "' && '" + testkit::built("vmfix") + "' build ws.txt . 2>&1").code, 0);
  const std::string out = b_.run("copy db many ws!MANY\n");
  EXPECT_NE(out.find("copy: 0 3000"), std::string::npos) << out;
  // The sum is 3000 * 3001 / 2 = 4501500. Count, sum and distinct labels are taken together,
  // because a row lost and another sent twice would leave the count as it was.
  EXPECT_EQ(b_.oracle("select count(*), sum(id), count(distinct label) from many;"), "3000|4501500|3000\n");
  // The label is a fixed 40 characters, which PostgreSQL pads, hence the rtrim.
  EXPECT_EQ(b_.oracle("select rtrim(label) from many where id = 2999;"), "row 2999\n");
}

TEST_P(DbStatements, TablesAreCheckedAndDropped) {
  b_.oracle(kRelTable);
  // Five checks, two drops of the same table and a copy from a missing source, several of them
  // meant to fail, come before ten opens in the same session. A channel kept by any failure would
  // leave too few for the opens.
  const std::string out = b_.run(
      "check db t \"k, name\" R \"k > 1\"\ncheck db t k RW \"k > 1\"\ncheck db t * RW \"\"\n"
      "check db nosuch * R \"\"\ncheck db t nosuchcol R \"\"\ndrop db canary\ndrop db canary\n"
      "copy db parts ws!NOSUCH\n" +
      // Failed statements left no table channel in use: all ten open.
      [] {
        std::string l;
        for (int i = 0; i < 10; ++i) l += "open db \"select k from t\"\n";
        return l;
      }());
  const std::string checks = lines_of(out, "check:");
  // Three answers of 9 characters each make 27; the last three characters show that a fourth line
  // follows. One column with a condition under RW answers 1, while * without a condition answers
  // 0.
  EXPECT_EQ(checks.substr(0, 30), "check: 0\ncheck: 1\ncheck: 0\nche") << out;
  // Comparing the two selections says that no check fails with a code that does not begin with -3,
  // without fixing the message, which may differ by backend.
  EXPECT_EQ(lines_of(out, "check: -"), lines_of(out, "check: -3")) << out;
  EXPECT_EQ(std::count(checks.begin(), checks.end(), '\n'), 5) << out;
  // The second drop of canary must fail, since the first has removed it.
  EXPECT_EQ(lines_of(out, "drop:").substr(0, 17), "drop: 0\ndrop: -1 ") << out;
  EXPECT_EQ(lines_of(out, "open: -"), "") << out;
  // Numbers start at 0, so the tenth open gets 9.
  EXPECT_NE(out.find("open: 0 9 1\n"), std::string::npos) << out;
  EXPECT_EQ(b_.oracle(b_.kind == "sqlite" ? "select count(*) from sqlite_master where name = 'canary';"
                                          : "select count(*) from pg_tables where tablename = 'canary';"),
            "0\n");
}

TEST_P(DbStatements, RelateLookupsAndTheKeyedCacheGiveTheOraclesRows) {
  b_.oracle(kRelTable);
  const std::string log = dir_ / "log.txt";
  // Cursor numbers carry the script. relbuild answers with a new cursor while the old one still
  // holds 0, so the cached relate is cursor 1, and 0 is free again for the next relate. The last
  // number of a relate line is 0 for reading and 2 for updating. Key 11 has no row, key 9 has one
  // but lies outside the cached range, and 10 has two.
  const std::string out = b_.run(
      "relate db t k 3 0\nrelkey 0 10\nrelget 0 1\nrelnext 0\nrelget 0 1\nrelnext 0\nrelkey 0 11\n"
      "relcol 0 name\nrelkey 0 3000000000\nrelplan 0 8 1 1\nrelclose 0\n"
      "relate db t k 3 0\nrelcol 0 NAME\nrelcol 0 V\nrelplan 0 80 10 3\nrelbuild 0 10 20\n"
      "relkey 1 10\nrelget 1 1\nrelget 1 2\nrelnext 1\nrelget 1 1\nrelnext 1\n"
      "relkey 1 9\nrelkey 1 15\nrelget 1 1\nrelkey 1 20\nrelget 1 2\nrelclose 1\n"
      "relate db t k 3 2\nrelplan 0 8 1 1\nrelkey 0 15\nrelget 0 2\nrelclose 0\n"
      "relate db t name 2 0\nrelkey 0 abcdefghijklmnopqrstuvwxyz\nrelkey 0 Fifteen\nrelget 0 0\nrelclose 0\n"
      "relate db t k 2 0\nrelate db t nosuch 3 0\n",
      log);
  const std::string ten = b_.oracle("select name from t where k = 10 order by name;");
  // Fixes what the two rows of key 10 are before the relate's answers are compared with them;
  // without both there would be no second row for relnext to reach.
  ASSERT_EQ(ten, "Ten\nTen2\n");
  // By key, re-run for each key.
  EXPECT_NE(out.find("relate: 0 0\nrelkey: 0\nrelget: 0 0 Ten\nrelnext: 0\nrelget: 0 0 Ten2\nrelnext: -10\n"
                     "relkey: 100\n"),
            std::string::npos)
      << out;
  // Column names are matched in capitals here: "name" is not found, while NAME is taken further
  // down. The key 3000000000 is above 2147483647, the largest a 4-byte integer holds, and is
  // refused instead of wrapping to another key.
  EXPECT_NE(out.find("relcol: -1 Column name not found\nrelkey: -2 Key value out of range for an integer column\n"),
            std::string::npos)
      << out;
  // From the cache of the keys 10 to 20: a new cursor, rows of one key in
  // turn, keys outside the set not found.
  EXPECT_NE(out.find("relbuild: 0 1\nrelkey: 0\nrelget: 0 0 Ten\nrelget: 0 1 \nrelnext: 0\nrelget: 0 0 Ten2\n"
                     "relnext: -10\nrelkey: -1\nrelkey: 0\nrelget: 0 0 Fifteen\nrelkey: 0\nrelget: 0 4 \n"),
            std::string::npos)
      << out;
  const std::string sent = testkit::slurp(log);
  // The inclusive range 10 to 20 is sent as an open one, a whole step wider at each end: above 9
  // and below 21. The key column K leads the list although only NAME and V were asked for, which
  // makes NAME column 1 and V column 2 in relget.
  EXPECT_NE(sent.find("\nselect K,NAME,V from t where K > 9.000000 and K < 21.000000\n"), std::string::npos) << sent;
  // An updating relate selects "for update" and has no cache.
  EXPECT_NE(sent.find("select * from t where k = ?k for update of K,NAME,V\n"), std::string::npos) << sent;
  // After the refused relplan the relate still answers by key: 15 is found, and its column 2 is
  // the 3 of Fifteen.
  EXPECT_NE(out.find("relate: 0 0\nrelplan: -1\nrelkey: 0\nrelget: 0 3 \n"), std::string::npos) << out;
  // A text key longer than its column is refused rather than cut.
  EXPECT_NE(out.find("relkey: -2 Key text longer than its column\nrelkey: 0\nrelget: 0 15 \n"), std::string::npos)
      << out;
  // The key kind must fit the column; the column must exist.
  EXPECT_NE(out.find("relate: -5 -1\nrelate: -3 -1 "), std::string::npos) << out;
}

// The descriptor holds precision * 256 + scale of a decimal column in 16
// bits: precisions from 128 to 255 are described as they are, larger ones
// are refused with a message; a rollback with no transaction open gives
// the backend's answer (SQLite refuses, PostgreSQL warns and goes on).
// A value put into a cursor whose rows the keyed cache answers is taken
// without a current row and is never sent back as an update.
TEST_P(DbStatements, APutIntoACachedRelateIsNotWrittenBack) {
  b_.oracle(kRelTable);
  const std::string log = dir_ / "log.txt";
  // Column 1 is NAME, and the put comes between a found key and the close, the point at which a
  // pending change would be sent. The relate is opened with 0: opened with 2 it would get no
  // cache, and its select would contain "for update", which the log checks below do not allow.
  const std::string out = b_.run(
      "relate db t k 3 0\nrelcol 0 NAME\nrelplan 0 80 10 3\nrelbuild 0 10 20\nrelkey 1 10\n"
      "put 1 1 Changed\nrelclose 1\n",
      log);
  EXPECT_NE(out.find("relbuild: 0 1\nrelkey: 0\nput: 0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Pending Update unsuccessful"), std::string::npos) << out;
  const std::string sent = testkit::slurp(log);
  // Both spellings are searched, so that a write-back is noticed whichever case the statement is
  // built in.
  EXPECT_EQ(sent.find("UPDATE"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("update"), std::string::npos) << sent;
  EXPECT_EQ(b_.oracle("select count(*) from t where name = 'Changed';"), "0\n");
}

// Worked values of precision * 256 + scale: 127 and 2 give 32514, 200 and 3 give 51203, which no
// longer fits a signed 16-bit number, and 255 and 255 give 65535, the largest there is. Precision
// 300 would need at least 76800 and has to be refused.
TEST_P(DbStatements, WideDecimalsAreDescribedOrRefusedAndARollbackAnswersAsTheBackend) {
  b_.oracle(
      "create table dd(a decimal(200,3), b decimal(127,2), c decimal(255,255));"
      "insert into dd values(1.5, 2.25, 0.5);create table de(a decimal(300,2));insert into de values(1);");
  const std::string out = b_.run(
      "open db \"select * from dd\"\nfacts 0 0\nfacts 0 1\nfacts 0 2\nfetch 0\nclose 0\n"
      "open db \"select * from de\"\nrollback db\n");
  // The last number of each facts line is the precision plus two: 202, 129 and 257. The one before
  // it is the scale.
  EXPECT_NE(out.find("facts: 0 a 1 3 8 3 202\nfacts: 0 b 1 3 8 2 129\nfacts: 0 c 1 3 8 255 257\n"
                     "fetch: 0\nrow: 1.5|2.25|0.5\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("open: -3 -1 0 Column a: precision 300 and scale 2 cannot be described (at most 255 each)\n"),
            std::string::npos)
      << out;
  // SQLite's refusal also shows that the open refused just before left no transaction behind.
  EXPECT_NE(out.find(b_.kind == "sqlite" ? "rollback: -1\n" : "rollback: 0\n"), std::string::npos) << out;
}

// A cached relate keeps a copy of each cached row's BLOB value: the column
// names a file with the value's bytes while the cache lives.
TEST_P(DbStatements, ACachedRelateAnswersBlobColumnsWithTheirBytes) {
  const std::string type = b_.kind == "sqlite" ? "blob" : "bytea";
  // The same hex digits as a literal of each backend: 00ff10 becomes x'00ff10' for SQLite and
  // '\x00ff10' for PostgreSQL.
  auto bytes = [&](const char* hex) {
    return b_.kind == "sqlite" ? "x'" + std::string(hex) + "'" : "'\\x" + std::string(hex) + "'";
  };
  // The values cover a leading zero byte, a null and a zero byte in the middle. Key 9 is outside
  // the first cache, 1 to 3, and inside the second, 1 to 9.
  b_.oracle("create table bt(k integer, b " + type + ", name varchar(10));insert into bt values(1, " + bytes("00ff10") +
            ", 'one');insert into bt values(2, null, 'two');insert into bt values(3, " + bytes("41420043") +
            ", 'three');insert into bt values(9, " + bytes("09") + ", 'nine');");
  // With a file name, relget writes the value there and prints its length; without one it prints
  // the path of the cached copy. The first relate names its columns, B then NAME; the second names
  // none, and b is again column 1 and name column 2, after the key.
  const std::string out = b_.run(
      "relate db bt k 3 0\nrelcol 0 B\nrelcol 0 NAME\nrelplan 0 80 10 3\nrelbuild 0 1 3\n"
      "relkey 1 1\nrelget 1 1 one.bin\nrelget 1 2\nrelkey 1 2\nrelget 1 1 two.bin\n"
      "relkey 1 3\nrelget 1 1 three.bin\nrelget 1 1\nrelclose 1\n"
      "relate db bt k 3 0\nrelplan 0 8 10 1\nrelbuild 0 1 9\nrelkey 1 9\nrelget 1 1 nine.bin\nrelget 1 2\n"
      "relclose 1\n");
  // Lengths 3 and 4 are those of the first and third values; the null of key 2 answers "-", not a
  // length of 0.
  EXPECT_NE(out.find("relbuild: 0 1\nrelkey: 0\nrelget: 0 3\nrelget: 0 0 one\nrelkey: 0\nrelget: 0 -\nrelkey: 0\n"
                     "relget: 0 4\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("relkey: 0\nrelget: 0 1\nrelget: 0 0 nine\n"), std::string::npos) << out;
  // The length is given because a plain literal would end at its first zero byte, here before any
  // content.
  EXPECT_EQ(testkit::slurp(dir_ / "one.bin"), std::string("\x00\xff\x10", 3));
  EXPECT_EQ(testkit::slurp(dir_ / "three.bin"), std::string("AB\0C", 4));
  EXPECT_EQ(testkit::slurp(dir_ / "nine.bin"), "\x09");
  // The copies go with the cache.
  const std::size_t at = out.find("relget: 0 0 /");
  ASSERT_NE(at, std::string::npos) << out;
  // "relget: 0 0 " is 12 characters long, so the path starts at at + 12, on its slash, and runs to
  // the end of the line.
  const std::string copy = out.substr(at + 12, out.find('\n', at) - at - 12);
  EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
}

// Slot 56: a row with the key value only, on an updating relate, sent when
// the cursor closes; a number key and a text key.
TEST_P(DbStatements, AKeyedInsertAddsARowWithTheKey) {
  b_.oracle(kRelTable);
  // The first insert is made with a row of key 10 current, the second with no key looked up, the
  // third on a relate opened with 0, which inserts all the same. Each relclose frees cursor 0 for
  // the next relate. The last cursor comes from a plain select, so its 32 must not reach the
  // table.
  const std::string out = b_.run(
      "relate db t k 3 2\nrelkey 0 10\nrelinsert 0 30\nrelclose 0\n"
      "relate db t name 2 2\nrelinsert 0 Thirty\nrelclose 0\n"
      "relate db t k 3 0\nrelinsert 0 31\nrelclose 0\n"
      "select db t k \"k > 0\"\nrelinsert 0 32\nclose 0\n");
  EXPECT_NE(out.find("relate: 0 0\nrelkey: 0\nrelinsert: 0\nrelclose: 0\nrelate: 0 0\nrelinsert: 0\nrelclose: 0\n"),
            std::string::npos)
      << out;
  // A cursor that is no relate has no key column: nothing is inserted.
  EXPECT_NE(out.find("relinsert: -1 Cursor has no key column"), std::string::npos) << out;
  // The coalesce calls make nulls visible: each new row holds its key and nothing else, such as
  // 30|-|-1. The row keyed by name has no k and sorts first as -1.
  EXPECT_EQ(b_.oracle("select coalesce(k, -1), coalesce(name, '-'), coalesce(v, -1) from t"
                      " where k >= 30 or k is null order by coalesce(k, -1);"),
            "-1|Thirty|-1\n30|-|-1\n31|-|-1\n");
  // Eight rows from the start and three inserted; the refused 32 adds none.
  EXPECT_EQ(b_.oracle("select count(*) from t;"), "11\n");
}

TEST_P(DbStatements, RelateChainsPassTheirKeysAndTheCacheAnswersSearches) {
  // Ids 1 to 3 of a refer to 100, 200 and 100 again; 300 belongs to id 4 alone, which the first
  // step leaves out. In b, 150 lies between the collected values without being one of them.
  b_.oracle(std::string(kRelTable) +
            "create table a(id integer, bref integer);"
            "insert into a values(1,100);insert into a values(2,200);insert into a values(3,100);"
            "insert into a values(4,300);"
            "create table b(bid integer, name varchar(8));"
            "insert into b values(100,'h');insert into b values(150,'x');insert into b values(200,'t');"
            "insert into b values(300,'z');");
  const std::string log = dir_ / "log.txt";
  // First step on a: ids 1 to 3 of the caller's, collecting their brefs;
  // last step on b: only the brefs collected, within their range.
  const std::string out = b_.run(
      "relate db a id 3 0\nrelplan 0 8 1 1\nrelbuild 0 1 3 4 1\nrelkey 1 4\nrelkey 1 3\nrelget 1 1\n"
      "relate db b bid 3 0\nrelplan 0 8 1 1\nrelbuild 0 0 0 1 0\n"
      "relkey 2 150\nrelkey 2 300\nrelkey 2 100\nrelget 2 1\nrelkey 2 200\nrelget 2 1\nrelclose 1\nrelclose 2\n"
      "relate db t k 3 0\nrelcol 0 NAME\nrelcol 0 V\nrelplan 0 80 10 3\nrelbuild 0 10 20\n"
      "relquery 1 1\nrelkey 1 10\nrelquery 1 1\nrelquery 1 2\nrelquery 1 9\n"
      "relsearch 1 10 2 2\nrelsearch 1 10 2 4\nrelsearch 1 10 2 4\nrelsearch 1 11 2 2\nrelclose 1\n"
      "relate db t name 2 0\nrelplan 0 20 1 1\nrelbuild 0 \"O'Hara\" Ten\nrelkey 1 Ten\nrelget 1 0\n"
      "relkey 1 Five\nrelkey 1 Twenty\nrelclose 1\n",
      log);
  // Id 4 is outside the first step's range and not found; id 3 gives its bref 100.
  EXPECT_NE(out.find("relbuild: 0 1\nrelkey: -1\nrelkey: 0\nrelget: 0 100 \n"), std::string::npos) << out;
  // The second cache takes number 2, as the first step still holds 1. Key 150 is missed although
  // it is in the range, 300 because it is beyond it; 100 and 200 are found.
  EXPECT_NE(out.find("relbuild: 0 2\nrelkey: -1\nrelkey: -1\nrelkey: 0\nrelget: 0 0 h\nrelkey: 0\nrelget: 0 0 t\n"),
            std::string::npos)
      << out;
  const std::string sent = testkit::slurp(log);
  // The statement carries just the range of the collected keys, 100 to 200 widened by one at each
  // end. The database therefore returns 150 as well, and it is the cache that has to leave it out.
  EXPECT_NE(sent.find("select * from b where BID > 99.000000 and BID < 201.000000\n"), std::string::npos) << sent;
  // A text key's range, its quote doubled; keys outside it are not cached.
  EXPECT_NE(sent.find("select * from t where NAME >= 'O''Hara' and NAME <= 'Ten'\n"), std::string::npos) << sent;
  // Five sorts before O'Hara and Twenty after Ten, so both are missed although t has them.
  EXPECT_NE(out.find("relbuild: 0 1\nrelkey: 0\nrelget: 0 10 \nrelkey: -1\nrelkey: -1\n"), std::string::npos) << out;
  // Option 1 is .FALSE. before any key has been looked up and .TRUE. once key 10 is found. Option
  // 9 is answered with an error, and the cursor goes on working.
  EXPECT_NE(out.find("relquery: 0 .FALSE.\nrelkey: 0\nrelquery: 0 .TRUE.\nrelquery: 0 3\n"
                     "relquery: -1  Undefined Option\n"),
            std::string::npos)
      << out;
  // The values of key 10 in turn; past its last, and for a key without
  // rows, nothing is found (the number stays the key given).
  EXPECT_NE(out.find("relsearch: 0 1\nrelsearch: 0 2\nrelsearch: -1 10\nrelsearch: -1 11\n"), std::string::npos) << out;
}

TEST_P(DbStatements, HostileNamesAndClausesNeverRunASecondStatement) {
  b_.oracle(kRelTable);
  // The copies need a real source table; with none they could fail before their names or clauses
  // reach the database.
  testkit::spit(dir_ / "ws.txt", kParts);
  ASSERT_EQ(
      testkit::run_shell("cd '" + dir_.path() + "' && '" + testkit::built("vmfix") + "' build ws.txt . 2>&1").code, 0);
  const std::string kill = "drop table canary";
  // The same drop is put in turn into a table name, an extra clause, a column list, a condition, a
  // name pattern and a key column. Many of these lines may fail in their own way, so the test
  // judges mainly by what the tables hold afterwards.
  const std::string out = b_.run("copy db \"x (a int); " + kill +
                                 "; create table y\" ws!PARTS\n"  // 22
                                 "copy db z ws!PARTS \"x'); " +
                                 kill +
                                 "; --\"\n"  // 24
                                 "check db \"t; " +
                                 kill +
                                 "\" * R \"\"\n"  // 31
                                 "check db t \"k from t; " +
                                 kill +
                                 "; select k\" R \"\"\n"
                                 "check db t * R \"1=1; " +
                                 kill +
                                 "\"\n"
                                 "check db \"t; " +
                                 kill +
                                 "\" * RW \"\"\n"
                                 "table db \"t; " +
                                 kill +
                                 "\"\n"  // 36
                                 "tables db \"x'; " +
                                 kill +
                                 "; --\"\n"  // 44
                                 "tables db \"*'); " +
                                 kill +
                                 "; --\"\n"
                                 "drop db \"canary; drop table t\"\n"  // 45
                                 "drop db \"t]; [" +
                                 kill +
                                 "\"\n"
                                 "relate db \"t; " +
                                 kill +
                                 "\" k 3 0\n"  // 46
                                 "relate db t \"k; " +
                                 kill +
                                 "\" 3 0\n"
                                 "relate db t k 3 0 \"k = 1; " +
                                 kill + "\"\nrelplan 0 8 1 1\nrelbuild 0 1 2\n");
  EXPECT_EQ(b_.oracle("select a from canary;"), "1\n") << out;
  // t is counted too, because one of the drop lines names it in its second statement.
  EXPECT_EQ(b_.oracle("select count(*) from t;"), "8\n") << out;
  // Both patterns are taken as text that matches no table: the listing succeeds and is empty.
  EXPECT_NE(out.find("tables: 0 0 \ntables: 0 0 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("relate: -5 -1 Invalid key column name\n"), std::string::npos) << out;
}

// A large select comes whole and in order while other work runs on the
// connection between its fetches: another statement and another cursor.
// 40,000 rows span several of the blocks the server asks for at a time.
TEST_P(DbStatements, ALargeSelectComesWholeAndInOrderBesideOtherWork) {
  // The numbers in the SQL and in the script depend on this one: 40000 in both inserts, the 39997
  // that leaves three rows, and the 1040000 looked for below. They have to change together.
  constexpr int kRows = 40000;
  b_.oracle(b_.kind == "sqlite"
                ? "create table big(k integer, name varchar(20)); with recursive s(i) as (select 1 union all "
                  "select i + 1 from s where i < 40000) insert into big select i, 'row ' || i from s;"
                : "create table big(k integer, name varchar(20)); "
                  "insert into big select i, 'row ' || i from generate_series(1, 40000) i;");
  std::string lines = "open db \"select k, name from big order by k\"\n";
  // 300 rows are taken one by one first, so the other statements run with the large select
  // part-way through; "rows 0" then has 39,700 left.
  for (int i = 0; i < 300; ++i) lines += "fetch 0\n";
  // The million added to the count gives 1040000, which is no key of the table, so this one line
  // can be found among the rows and taken out.
  lines +=
      "execute db \"select count(*) + 1000000 from big\"\n"
      "open db \"select k from big where k > 39997 order by k\"\nrows 1\nclose 1\n"
      "rows 0\nclose 0\n";
  const std::string out = b_.run(lines);
  std::string want;
  for (int i = 1; i <= kRows; ++i) want += "row: " + std::to_string(i) + "|row " + std::to_string(i) + "\n";
  want += "row: 39998\nrow: 39999\nrow: 40000\n";
  // The first cursor's rows, then the second's (printed before the rest of
  // the first's): compared as one list after moving the three.
  std::string got = lines_of(out, "row: ");
  const std::string counted = "row: 1040000\n";
  ASSERT_NE(got.find(counted), std::string::npos) << out.substr(0, 2000);
  got.erase(got.find(counted), counted.size());
  // These lines cannot be mistaken for rows of the first cursor, which have "|row n" behind the
  // key.
  const std::string second = "row: 39998\nrow: 39999\nrow: 40000\n";
  const std::size_t at = got.find(second);
  ASSERT_NE(at, std::string::npos) << out.substr(0, 2000);
  got.erase(at, second.size());
  got += second;
  // Compared inside EXPECT_TRUE so that a failure prints the first 400 characters and not two
  // lists of 40,000 rows.
  EXPECT_TRUE(got == want) << "rows differ; first lines:\n" << got.substr(0, 400);
  EXPECT_NE(out.find("\nrows: 100 3"), std::string::npos) << lines_of(out, "rows:");
  EXPECT_NE(out.find("\nrows: 100 " + std::to_string(kRows - 300)), std::string::npos) << lines_of(out, "rows:");
}

// A fetch that fails part of the way through a large result reports the
// error after rows delivered in order, and the connection goes on working.
TEST_P(DbStatements, AFetchFailingPartWayLeavesTheConnectionWorking) {
  if (b_.kind == "sqlite") GTEST_SKIP() << "SQLite divides by zero without an error";
  // The divisor is zero at i = 30000 only. Integer division gives 0 for every i up to 29998, which
  // is why the expected rows below all end in "|0".
  const std::string out = b_.run(
      "open db \"select i, 1 / (i - 30000) from generate_series(1, 40000) i\"\nrows 0\nclose 0\n"
      "execute db \"select count(*) from generate_series(1, 5)\"\n");
  const std::string rows = lines_of(out, "rows: ");
  ASSERT_EQ(rows.rfind("rows: -1 ", 0), 0u) << rows;
  // "rows: -1 " is 9 characters long, so the count starts right behind it.
  const int delivered = std::atoi(rows.c_str() + 9);
  EXPECT_GT(delivered, 0) << rows;
  EXPECT_LT(delivered, 30000) << rows;
  std::string want;
  for (int i = 1; i <= delivered; ++i) want += "row: " + std::to_string(i) + "|0\n";
  // The count of 1 to 5, selected on the same connection after the failure, shows that it still
  // answers.
  want += "row: 5\n";  // the statement after it
  EXPECT_TRUE(lines_of(out, "row: ") == want) << lines_of(out, "row: ").substr(0, 400);
  EXPECT_NE(out.find("division by zero"), std::string::npos) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, DbStatements, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& i) { return i.param; });

// PostgreSQL alone: cursors beside psql, the end of a
// transaction closing open cursors, and no password in the connect text.
class DbPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgCluster::get()) GTEST_SKIP() << "postgresql is not installed (no initdb); skipped";
    b_ = {"postgresql", PgCluster::get()->database(), &dir_};
  }
  TempDir dir_;
  Backend b_;
};

TEST_F(DbPostgres, CursorsGiveThePsqlRowsTypesAndNulls) {
  // One column for each type. The first row fills them all; the second has the smallest integer
  // and an empty text among nulls, so that empty and null must stay apart; the third has the
  // largest integer and an early date.
  b_.oracle(
      "create table every(i integer not null, s smallint, d double precision, r real, dc decimal(10,2), c char(5),"
      " v varchar(20), tx text, dt date, tm time, ts timestamp, bo boolean, by bytea);"
      "insert into every values(1, 2, 1.5, 2.25, 12.34, 'ab', 'it''s \"q\"', '', '2024-03-05', '10:11:12',"
      " '2024-03-05 10:11:12.5', true, '\\x010203');"
      "insert into every(i, v) values(-2147483648, '');"
      "insert into every(i, dt) values(2147483647, '1900-01-01');");
  // The query builds the lines as the client prints them: dates as YYYYMMDD, a boolean as 0 or 1,
  // a bytea as its length, a char without padding. It is taken before the run, which changes one
  // row and deletes another; PostgreSQL stores an updated row as a new version, so the order by
  // ctid would then differ.
  const std::string want = b_.oracle(
      "select 'row: '||coalesce(i::text,'NULL')||'|'||coalesce(s::text,'NULL')||'|'||coalesce(d::text,'NULL')||'|'||"
      "coalesce(r::text,'NULL')||'|'||coalesce(dc::text,'NULL')||'|'||coalesce(rtrim(c),'NULL')||'|'||"
      "coalesce(v,'NULL')||'|'||coalesce(tx,'NULL')||'|'||coalesce(to_char(dt,'YYYYMMDD'),'NULL')||'|'||"
      "coalesce(tm::text,'NULL')||'|'||coalesce(ts::text,'NULL')||'|'||coalesce(bo::int::text,'NULL')||'|'||"
      "coalesce('blob:'||length(by),'NULL') from every order by ctid;");
  const std::string out = b_.run(
      "table db every\ncolumns 0\nrows 0\nclose 0\n"
      "select db every \"i, v\" \"i = 1\"\nfetch 0\nput 0 1 changed\nflush 0\nclose 0\n"
      "table db every\nfetch 0\nfetch 0\ndelete 0\nclose 0\n");
  // Guards the next comparison, which cuts the output to the length of this text: an empty text
  // would match anything.
  ASSERT_EQ(std::count(want.begin(), want.end(), '\n'), 3) << want;
  // Cut to this length because the later fetches print row lines as well.
  EXPECT_EQ(lines_of(out, "row:").substr(0, want.size()), want) << out;
  // The types and nullability psql reports, in the client's words.
  const std::string cols = lines_of(out, "column:");
  const std::string types = b_.oracle(
      "select column_name||' '||data_type||' '||is_nullable from information_schema.columns"
      " where table_name = 'every' order by ordinal_position;");
  // Several types share a word: text is listed as VARCHAR like character varying, and boolean as
  // SMALLINT.
  const std::vector<std::pair<std::string, std::string>> words = {{"integer", "INTEGER"},
                                                                  {"smallint", "SMALLINT"},
                                                                  {"double precision", "DOUBLE"},
                                                                  {"real", "SMALLFLOAT"},
                                                                  {"numeric", "DECIMAL"},
                                                                  {"character", "CHAR"},
                                                                  {"character varying", "VARCHAR"},
                                                                  {"text", "VARCHAR"},
                                                                  {"date", "DATE"},
                                                                  {"time without time zone", "ISOTIME"},
                                                                  {"timestamp without time zone", "ISODATETIME"},
                                                                  {"boolean", "SMALLINT"},
                                                                  {"bytea", "BYTEBLOB"}};
  std::size_t at = 0;
  // A type may contain blanks, as in "tm time without time zone YES", so the name ends at the
  // first blank and the nullability starts after the last. Each line must end with a newline:
  // without one, the find for the next start would wrap round to 0 and the loop would not end.
  for (std::size_t line = 0; at < types.size(); ++line) {
    const std::string l = types.substr(at, types.find('\n', at) - at);
    at = types.find('\n', at) + 1;
    const std::string name = l.substr(0, l.find(' '));
    const std::string type = l.substr(l.find(' ') + 1, l.rfind(' ') - l.find(' ') - 1);
    const std::string nullable = l.substr(l.rfind(' ') + 1);
    std::string ours;
    for (const auto& [pg, w] : words)
      if (pg == type) ours = w;
    ASSERT_FALSE(ours.empty()) << type;
    // The blank after the name keeps d from matching dc or dt.
    const std::string pattern = "column: " + name + " ";
    const std::size_t p = cols.find(pattern);
    ASSERT_NE(p, std::string::npos) << name << "\n" << cols;
    const std::string ourline = cols.substr(p, cols.find('\n', p) - p);
    EXPECT_NE(ourline.find(ours + " "), std::string::npos) << ourline << " / " << l;
    // The last three characters are compared, so NO is written with the blank before it.
    EXPECT_EQ(ourline.substr(ourline.size() - 3), nullable == "YES" ? "YES" : " NO") << ourline;
  }
  // Changed and deleted through cursors.
  EXPECT_EQ(b_.oracle("select v from every where i = 1; select count(*) from every;"), "changed\n2\n") << out;
}

TEST_F(DbPostgres, TheEndOfATransactionClosesOpenCursors) {
  b_.oracle(kRelTable);
  // One cursor is ended by a commit, another by a rollback. The script closes none itself and
  // still uses 0 for the cursor opened last, so it counts on the numbers of ended cursors being
  // given out again.
  const std::string out = b_.run(
      "open db \"select * from t\"\nfetch 0\ncommit db\nfetch 0\n"
      "open db \"select * from t\"\nopen db \"select k from t\"\nrollback db\nfetch 1\n"
      "open db \"select * from t\"\nfetch 0\n");
  EXPECT_NE(out.find("commit: 0"), std::string::npos) << out;
  // Exactly two fetches fail, the one after the commit and the one after the rollback; the fetch
  // on the last cursor must not appear here.
  EXPECT_EQ(lines_of(out, "fetch: -1"),
            "fetch: -1 Scan cursor is no longer valid.\n"
            "fetch: -1 Scan cursor is no longer valid.\n")
      << out;
  // A cursor opened afterwards works.
  EXPECT_NE(out.rfind("fetch: 0\nrow: "), std::string::npos) << out;
}

TEST_F(DbPostgres, APasswordInTheConnectTextIsRefused) {
  const std::string info = PgCluster::get()->conninfo(b_.db);
  // Called directly because b_.run() would add a connect of its own, whose answer would be among
  // the lines compared. The password is given in both forms of a PostgreSQL connect text, as a
  // keyword and inside a URI.
  const std::string out = dbtest::run(dir_, "connect db dbserver postgresql \"" + info +
                                                " password=secret\"\n"
                                                "connect db2 dbserver postgresql \"postgresql://postgres:secret@/" +
                                                b_.db + "?host=" + PgCluster::get()->socket() + "\"\nservers\n");
  EXPECT_EQ(lines_of(out, "connect:"),
            "connect: -1 A password is not taken in the connect text; put it in the password file\n"
            "connect: -1 A password is not taken in the connect text; put it in the password file\n")
      << out;
  // The word must not come back in any output, neither in the messages nor in the list of servers.
  EXPECT_EQ(out.find("secret"), std::string::npos) << out;
}

}  // namespace
