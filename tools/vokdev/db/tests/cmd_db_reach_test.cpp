// "vokdev db run": every routine of the database client called once by its
// name, on SQLite and (where installed) on PostgreSQL; the sub-program's
// half of a connect through "db run --child", with some of the answers
// that the rest relies on; then real answers of the text routines and BLOB
// channels, and inputs refused.
//
// Not callable from a script, and so not in the table: CsaConnectEvent
// (an event handler is a routine; CsaEventHandle takes it by its name).
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "db_test_support.hpp"
#include "testkit/programs.hpp"
#include "testkit/routine_table.hpp"

namespace {

using dbtest::PgCluster;
using testkit::TempDir;

using Row = testkit::RoutineRow;

// %C the connect texts of the backend, %A the same as one argument text,
// %D the test's directory, %S the server program, %I an owner id of the
// test's own.
const Row kRows[] = {
    {"dbi_initC", ""},
    {"CsaInit", ""},
    {"CsaIsOwner", ""},
    {"CsaAttachParent", "1"},
    {"dbi_connectC", "db dbserver %C 4"},
    {"CsaConnect", ""},
    {"CsaShmAttach", ""},
    {"CsaFindServer", "db"},
    {"CsaListServers", ""},
    {"CsaServerDescribe", "0"},
    {"CsaCheckServer", "0"},
    {"CsaCall", "0 99"},
    {"CsaCheckForCallback", ""},
    {"CsaConnectEvent", ""},
    {"CsaServerConnect", "db2 dbserver \"%A\""},
    {"CsaStopServer", "1"},
    {"CsaStartServer", "db3 dbserver \"%A\" %S"},
    {"CsaRequestConnect", "db4 dbserver \"%A\""},
    {"dbs_connect", "db5 dbserver \"%A\""},
    {"dbs_disconnect", "2"},
    {"dbi_idbsctC", "db 1 0"},
    {"dbi_ctlallC", "1 0"},
    {"dbi_executeC", "db \"create table t(i integer, v varchar(20))\""},
    {"dbi_executeC", "db \"insert into t values(1, 'one')\""},
    {"dbi_executeC", "db \"create table s(i integer, v varchar(20))\""},
    {"dbi_executeC", "db \"insert into s values(1, 'one')\""},
    {"dbi_commitC", "db"},
    {"dbi_rollbackC", "db"},
    {"dbi_commitallC", ""},
    {"dbi_rollbackallC", ""},
    // table channels
    {"tch_allocate", ""},
    {"tch_execute", "0 0 \"select i, v from s\""},
    {"tch_fetch", "0 0"},
    {"tch_update", "0"},
    {"tch_insert", "0"},
    {"tch_delete", "0"},
    {"tch_blobload", "0"},
    {"tch_close", "0"},
    {"tch_release", "0"},
    // BLOB channels
    {"blobcrC", "%D/x.bin 1"},
    {"blobxfC", "0 0 1 abcd 4"},
    {"bloblnC", "0"},
    {"blobclC", "0"},
    {"blobopC", "%D/x.bin 1 1"},
    {"blobxfC", "0 0 2 - 4"},
    {"blobclC", "0"},
    {"blobexC", "%D/x.bin"},
    {"blobspC", "%D/x.bin 1"},
    {"blobnmC", "\"%D\\nx\\nbyb\\n\" 1"},
    {"blobrmC", "%D/x.bin"},
    {"blob_init", ""},
    // SQL text routines
    {"sql_fold_lower", "\"SELECT 'ABC' FROM T\""},
    {"sql_upcase", "abc"},
    {"sql_skip_blanks", "\"  ab\""},
    {"sql_trim_right", "\"ab  \""},
    {"sql_quote", "\"it's\""},
    {"sql_quote_fixed", "\"it's\" 10"},
    {"sql_date_text", "20240305"},
    {"sql_date_number", "05-MAR-124"},
    {"sql_date_to_text", "20240305"},
    {"sql_text_to_date", "20240305"},
    {"sql_split_path", "/a/b/c.txt"},
    // cursors on the scratch table
    {"cur_open", "db \"select i, v from s\""},
    {"cur_fetch", "0"},
    {"cur_getval", "0 1"},
    {"cur_refetch", "0"},
    {"cur_valid", "0"},
    {"cur_updatable", "0"},
    {"cur_hasrow", "0"},
    {"cur_rowavail", "0"},
    {"cur_active", "0"},
    {"cur_markscan", "0"},
    {"cur_markmod", "0"},
    {"cur_blobload", "0"},
    {"cur_blobclean", "0"},
    {"cur_blobput", "0 1 0 %D/none.bin"},
    {"cur_blankrow", "0"},
    {"cur_flush", "0"},
    {"cur_insert", "0"},
    {"dbi_putvalC", "2 0 0 2"},
    {"dbi_putvalC", "0 0 1 two"},
    {"cur_rewind", "0"},
    {"cur_fetch", "0"},
    {"cur_delete", "0"},
    {"cur_close", "0"},
    // cursors, description and listing on the kept table
    {"dbi_opensqlC", "db \"select i, v from t\""},
    {"dbi_nextrowC", "0"},
    {"dbi_getcolC", "0 1 2 20 0"},
    {"dbi_printvalC", "0 1 1"},
    {"dbi_itemdefC", "0 1"},
    {"dbi_desclineC", "0 1"},
    {"dbi_colfactsC", "0 1"},
    {"dbi_colnameC", "0 1"},
    {"rel_itemdef", "0 1"},
    {"dbi_coloptC", "0 1 0 \"BLOBLOCATION %D/b.txb\""},
    {"dbi_fetchC", "0"},
    {"dbi_closeC", "0"},
    {"dbi_descopenC", "db t"},
    {"dbi_closeC", "0"},
    {"dbi_tabopenC", "db t"},
    {"dbi_closeC", "0"},
    {"dbi_selectC", "db t \"i, v\" 0 \"i = 1\""},
    {"dbi_fetchfirstC", "0"},
    {"dbi_closeC", "0"},
    {"dbi_listdbC", "*"},
    {"dbi_listtablesC", "db *"},
    {"dbi_opensqlC", "db \"select i, v from s\""},
    {"dbi_nextrowC", "0"},
    {"dbi_flushC", "0"},
    {"dbi_deleteC", "0"},
    {"dbi_closeC", "0"},
    // table copy and value encoding
    {"dbi_copybeginC", "c"},
    {"dbi_copycolC", "I 3 4 0 \"\" \"\" \"\""},
    {"dbi_copycolC", "NAME 2 10 0 \"\" \"\" \"\""},
    {"dbi_copyendC", "\"\""},
    {"dbi_dropcopyC", "db c"},
    {"dbi_createC", "db"},
    {"dbi_insprepC", "db"},
    {"dbi_encodeC", "0 1 3 4 0 7 \"\""},
    {"dbi_encodeC", "0 2 2 10 0 0 seven"},
    {"dbi_nextinsC", "0"},
    {"Iencode", "0 0 3 4 0 8 \"\""},
    {"Iencode", "0 1 2 10 0 0 eight"},
    {"dbi_nextinsC", "0"},
    {"Iencode_SQL", "0 1 0 nine 0"},
    {"dbi_nextinsC", "0"},
    {"dbi_insendC", "0"},
    {"dbi_chktableC", "db c \"i, name\" r \"\""},
    {"dbi_droptableC", "db c"},
    // relate cursors
    {"dbi_relopenC", "db t i 3 0 \"\""},
    {"rel_keycheck", "0 i 3"},
    {"rel_count", "db \"select count(*) from t\""},
    {"rel_fill", "0 2 - 0 10"},
    {"dbi_relcolC", "0 v"},
    {"dbi_relqueryC", "0 1"},
    {"dbi_rellayoutC", "0 8 10 0"},
    {"dbi_relbuildC", "0 1 1 \"\" \"\" 1 2 0"},
    {"dbi_relsearchC", "0 1 \"\" 1 0"},
    {"dbi_relkeyC", "1 0 \"\""},
    {"dbi_relnextC", "0"},
    {"dbi_relgetC", "0 1"},
    {"dbi_insertC", "0 5 5"},
    {"dbi_relcloseC", "0"},
    {"rel_copysetup", "0 1"},
    {"dbi_relcloseC", "1"},
    // segment primitives
    {"SemCreateSet", "%I 2"},
    {"SemOpenSet", "%I 2"},
    {"SemRelease", "1 0"},
    {"SemWait", "2 0 0"},
    {"SemCloseSet", "2"},
    {"SemCloseSet", "1"},
    {"ShmCreate", "%I 336896"},
    {"ShmExists", "%I"},
    {"ShmOpen", "%I"},
    {"ShmMapView", "3"},
    {"ShmUnmapView", "5"},
    {"ShmClose", "4"},
    {"ShmClose", "3"},
    // the end
    {"CsaDisconnectAll", ""},
    {"dbi_disconnectC", "db"},
    {"dbi_endC", ""},
};

// The sub-program's half of a connect, answered by the owner while it
// waits: refused while the owner has no segment, then served.
const Row kChildRows[] = {
    {"CsaRequestConnect", "dbx dbserver \"%A\""},
    {"dbi_connectC", "dbc dbserver %C 4"},
    {"CsaRequestConnect", "dbd dbserver \"%A\""},
    {"CsaFindServer", "dbd"},
    {"dbi_disconnectC", "dbd"},
    {"dbi_disconnectC", "dbc"},
};

// An owner id that no running owner has: this test's process id moved
// into a range of its own.
int own_id() { return 0x5e000000 + static_cast<int>(::getpid() % 0xffff); }

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

class DbRunReach : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      connect_ = "sqlite a.db";
      args_ = "sqlite\\na.db\\n";
    } else {
      if (!PgCluster::get()) GTEST_SKIP() << "postgresql is not installed (no initdb); skipped";
      const std::string info = PgCluster::get()->conninfo(PgCluster::get()->database());
      connect_ = "postgresql \"" + info + "\"";
      args_ = "postgresql\\n" + info + "\\n";
    }
  }
  std::string script(const std::vector<Row>& rows) const {
    std::string s = testkit::routine_script(rows);
    s = replaced(s, "%C", connect_);
    s = replaced(s, "%A", args_);
    s = replaced(s, "%D", dir_.path());
    s = replaced(s, "%S", testkit::built("dbserver"));
    return replaced(s, "%I", std::to_string(own_id()));
  }
  // The answers of the rows, in order: every routine known, none refused
  // for its inputs.
  std::vector<std::string> answers(const std::vector<Row>& rows, const std::string& option = "") {
    testkit::spit(dir_ / "calls.txt", script(rows));
    const testkit::Outcome r = testkit::run_shell("cd '" + dir_.path() + "' && timeout 120 '" + dbtest::kVokdev +
                                                  "' db run " + option + " calls.txt 2>&1");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("Unknown call or arguments"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("was expected"), std::string::npos) << r.out;
    std::vector<std::string> got;
    const std::vector<std::string> out = lines(r.out);
    std::size_t at = 0;
    for (const Row& row : rows) {
      const std::string head = std::string(row.routine) + ":";
      while (at < out.size() && out[at].rfind(head, 0) != 0) ++at;
      if (at == out.size()) {
        ADD_FAILURE() << row.routine << " " << row.args << " gave no answer\n" << r.out;
        break;
      }
      got.push_back(out[at++]);
    }
    return got;
  }
  TempDir dir_;
  std::string connect_, args_;
};

TEST_P(DbRunReach, EveryRoutineIsCalledByItsName) {
  const std::vector<std::string> got = answers(std::vector<Row>(std::begin(kRows), std::end(kRows)));
  ASSERT_EQ(got.size(), std::size(kRows));
  // A few that must have worked for the rest to mean anything.
  auto answer = [&](const std::string& routine) {
    for (std::size_t i = 0; i < got.size(); ++i)
      if (kRows[i].routine == routine) return got[i];
    return std::string();
  };
  EXPECT_EQ(answer("dbi_connectC"), "dbi_connectC: 0");
  EXPECT_EQ(answer("CsaFindServer"), "CsaFindServer: 0");
  EXPECT_EQ(answer("cur_getval"), "cur_getval: 0 0 \"one\"");
  EXPECT_EQ(answer("dbi_getcolC"), "dbi_getcolC: 0 \"one\"");
  EXPECT_EQ(answer("blobxfC"), "blobxfC: 4 0 \"\"");
  EXPECT_EQ(answer("SemWait"), "SemWait: 0");  // released just before
  EXPECT_EQ(answer("ShmExists"), "ShmExists: 1");
  EXPECT_EQ(answer("ShmUnmapView"), "ShmUnmapView: 1");
  EXPECT_EQ(answer("CsaIsOwner"), "CsaIsOwner: 1");  // the run is an owner unless --child
  EXPECT_EQ(answer("rel_keycheck"), "rel_keycheck: 0 \"\" \"I\" 0");
  EXPECT_EQ(answer("rel_count"), "rel_count: 1");
  EXPECT_EQ(answer("rel_fill"), "rel_fill: -1");  // no cache planned on the relate yet
  const std::vector<std::string> child =
      answers(std::vector<Row>(std::begin(kChildRows), std::end(kChildRows)), "--child");
  ASSERT_EQ(child.size(), std::size(kChildRows));
  EXPECT_EQ(child[0], "CsaRequestConnect: -4 \"Shared memory attach failed in CsaConnect\"");
  EXPECT_EQ(child[2], "CsaRequestConnect: 1 \"\"");
  EXPECT_EQ(child[3], "CsaFindServer: 1");
}

// A cursor closed before its first fetch (a table check opens and closes
// one) holds its table no longer: the table can be dropped, in the same
// table channel and in another.
TEST_P(DbRunReach, ACursorClosedUnreadHoldsNoTable) {
  const std::vector<Row> rows = {
      {"dbi_connectC", "db dbserver %C 4"},
      {"dbi_executeC", "db \"create table c(i integer)\""},
      {"dbi_executeC", "db \"insert into c values(1)\""},
      {"dbi_chktableC", "db c i r \"\""},
      {"dbi_droptableC", "db c"},
      {"dbi_executeC", "db \"create table c(i integer)\""},
      {"dbi_executeC", "db \"insert into c values(1)\""},
      {"dbi_opensqlC", "db \"select i from c\""},
      {"dbi_opensqlC", "db \"select i from c\""},
      {"dbi_closeC", "0"},
      {"dbi_nextrowC", "1"},
      {"dbi_closeC", "1"},
      {"dbi_droptableC", "db c"},
      {"dbi_listtablesC", "db *"},
      {"dbi_disconnectC", "db"},
  };
  const std::vector<std::string> got = answers(rows);
  ASSERT_EQ(got.size(), rows.size());
  EXPECT_EQ(got[3], "dbi_chktableC: 0");
  EXPECT_EQ(got[4], "dbi_droptableC: 0 0");
  EXPECT_EQ(got[12], "dbi_droptableC: 0 0");
  EXPECT_EQ(got[13], "dbi_listtablesC: 0 0 \"\"");
}

INSTANTIATE_TEST_SUITE_P(Backends, DbRunReach, ::testing::Values("sqlite", "postgresql"));

// Routines that need no server, with known answers: the text routines, a
// BLOB written and read back, and inputs that are refused with a reason
// (a count beyond the texts, a cursor out of range, a server program from
// outside the installation, fewer bytes than the length) or as unknown
// (a missing input).
TEST(DbRunRoutines, KnownAnswersAndRefusals) {
  TempDir dir;
  const std::string f = dir / "h.bin";
  testkit::spit(dir / "calls.txt",
                "CsaConnectEvent\n"
                "sql_fold_lower \"SELECT 'ABC' FROM T\"\n"
                "sql_quote \"it's\"\nsql_quote \" a\"\nsql_quote abc\n"
                "sql_date_number 05-MAR-124\nsql_date_text 19991231\n"
                "blobcrC " +
                    f +
                    " 1\nblobxfC 0 0 1 hello 5\nblobclC 0\n"
                    "blobopC " +
                    f +
                    " 1 1\nbloblnC 0\nblobxfC 0 0 2 - 5\nblobxfC 0 0 1 hello 5\nblobclC 0\n"
                    "blobspC /x/y/z.dat 0\nblobexC " +
                    f + "\nblobrmC " + f + "\nblobexC " + f +
                    "\n"
                    "dbi_connectC db dbserver 5\ncur_valid 10\n"
                    "CsaStartServer d dbserver x /bin/sh\nblobxfC 0 0 1 ab 5\ncur_getval 0\n");
  const testkit::Outcome r =
      testkit::run_shell("timeout 60 '" + dbtest::kVokdev + "' db run '" + (dir / "calls.txt") + "' 2>&1");
  EXPECT_EQ(r.code, 1) << r.out;  // the unknown line
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                              "CsaConnectEvent: -4 \"\"",  // no segment yet to read a request from
                              "sql_fold_lower: \"select 'ABC' from t\"",
                              "sql_quote: 0 \"'it''s'\"",
                              "sql_quote: 0 \"' a'\"",
                              "sql_quote: 0 \"abc\"",
                              "sql_date_number: 0 20240305",
                              "sql_date_text: 0 \"31-DEC-99\"",
                              "blobcrC: 0 0 \"\"",
                              "blobxfC: 5 0 \"\"",
                              "blobclC: 0",
                              "blobopC: 0 0 \"\"",
                              "bloblnC: 5 0 \"\"",
                              "blobxfC: 5 0 \"\" \"hello\"",
                              "blobxfC: 0 -4 \"Attempt to write to a read only Blob (blobxfC)\"",
                              "blobclC: 0",
                              "blobspC: \"/x/y\\nz\\ntxb\\n\"",
                              "blobexC: -1",
                              "blobrmC: 0",
                              "blobexC: 0",
                              "dbi_connectC: -1 \"fewer texts than their count\"",
                              "cur_valid: -1 \"a cursor of 0 to 9 was expected\"",
                              "CsaStartServer: -1 \"Server path name </bin/sh> is no installed program\"",
                              "blobxfC: -1 \"fewer bytes than the length\"",
                              "cur_getval: -1 Unknown call or arguments: cur_getval 0",
                          }));
}

}  // namespace
