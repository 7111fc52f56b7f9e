// End-to-end tests of `vokdev db run`: the built program as the owner of the
// database segment, its sub-program vokdbchild, and real dbserver processes
// on SQLite files that the sqlite3 program reads back. Every wait is bounded;
// a program that outlives its bound is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using testkit::TempDir;

const std::string kVokdev = testkit::vokdev();
// A statement that runs until it is stopped.
const std::string kLong = "\"with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c\"";

// Kills one process; never a group or every process.
void kill_one(int pid) {
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
}

// Waits up to `seconds` for the server `pid` to run the long statement: it
// has spent a fifth of a second of processor time (the connection takes a
// few milliseconds; the statement never ends).
bool runs_its_statement(int pid, double seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    long long on_cpu = 0;  // nanoseconds of all its threads, the first word of schedstat
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
      long long ns = 0;
      std::ifstream(t.path() / "schedstat") >> ns;
      on_cpu += ns;
    }
    if (on_cpu >= 200'000'000) return true;
    if (::kill(pid, 0) != 0 || Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool have_sqlite3() { return testkit::run_shell("command -v sqlite3 >/dev/null 2>&1").code == 0; }

// The oracle: what sqlite3 shows of a query on a file.
std::string sqlite3(const std::string& db, const std::string& sql) {
  return testkit::run_shell("sqlite3 '" + db + "' \"" + sql + "\" 2>&1").out;
}

std::string hex(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%x", v);
  return b;
}

// The segment and semaphores of an owner id that exist in /dev/shm (under
// any key).
std::vector<std::string> objects_of(int owner) {
  std::vector<std::string> found;
  const std::string h = hex(owner);
  for (const auto& e : std::filesystem::directory_iterator("/dev/shm")) {
    const std::string n = e.path().filename().string();
    if (n == "SHM_" + h || n.rfind("SHM_" + h + "_", 0) == 0 || n.rfind("sem.SEM_" + h + "_", 0) == 0)
      found.push_back(n);
  }
  return found;
}

// A program running in the background, its output caught in a file.
class Running {
 public:
  Running(const TempDir& dir, std::vector<std::string> argv, const std::vector<std::string>& env = {})
      : out_(dir / "out.txt") {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
      const std::string v(*e);
      bool replaced = false;
      for (const auto& x : env) replaced = replaced || v.substr(0, v.find('=') + 1) == x.substr(0, x.find('=') + 1);
      if (!replaced) envs.push_back(v);
    }
    for (const auto& e : env) envs.push_back(e);
    std::vector<char*> ca, ce;
    for (auto& a : argv) ca.push_back(a.data());
    ca.push_back(nullptr);
    for (auto& e : envs) ce.push_back(e.data());
    ce.push_back(nullptr);
    if (posix_spawn(&pid_, ca[0], &fa, nullptr, ca.data(), ce.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Running() { finish(1); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  pid_t pid() const { return pid_; }
  std::string out() const { return testkit::slurp(out_); }

  // Waits until the output matches; the match's first group (or the whole
  // match), empty when the bound passes first.
  std::string wait_for(const std::string& pattern, double seconds) const {
    const std::regex re(pattern);
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      const std::string o = out();
      std::smatch m;
      if (std::regex_search(o, m, re)) return m.size() > 1 ? m[1].str() : m[0].str();
      if (Clock::now() >= until) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The exit code once it has ended; killed (and -1) when the bound passes.
  int finish(double seconds) {
    if (pid_ <= 0) return code_;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    int st = 0;
    for (;;) {
      const pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        code_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        break;
      }
      if (r < 0 || Clock::now() >= until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &st, 0);
        code_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return code_;
  }

 private:
  std::string out_;
  pid_t pid_ = -1;
  int code_ = -1;
};

// Runs the lines to their end (at most 60 s) and gives what it printed.
std::string run_lines(const TempDir& dir, const std::string& lines, bool child = false,
                      const std::vector<std::string>& env = {}) {
  testkit::spit(dir / "calls.txt", lines);
  std::vector<std::string> argv{kVokdev, "db", "run"};
  if (child) argv.push_back("--child");
  argv.push_back(dir / "calls.txt");
  Running r(dir, argv, env);
  EXPECT_EQ(r.finish(60), 0) << testkit::slurp(dir / "err.txt");
  EXPECT_TRUE(objects_of(r.pid() > 0 ? r.pid() : 0).empty());
  return r.out();
}

class VokdevDb : public ::testing::TestWithParam<bool> {};

TEST_P(VokdevDb, ChannelsAreCountedNamedAndUsedAgain) {
  const bool child = GetParam();
  TempDir dir;
  const std::string f = dir / "a.db";
  std::string lines;
  for (int i = 1; i <= 5; ++i) lines += "connect db" + std::to_string(i) + " dbserver sqlite " + f + "\n";
  lines += "connect db6 dbserver sqlite " + f + "\n" +
           "servers\n"
           "disconnect db3\n"
           "connect DB1 dbserver sqlite " +
           f + "\n" + "connect db6 dbserver sqlite " + f + "\n" +
           "servers\n"
           "server db6\n"
           "disconnect db3\n"
           "disconnect db1\ndisconnect db2\ndisconnect db4\ndisconnect db5\ndisconnect db6\n"
           "servers\n";
  const std::string out = run_lines(dir, lines, child);
  const std::string want =
      "connect: 0\nconnect: 0\nconnect: 0\nconnect: 0\nconnect: 0\n"
      "connect: -9 No free server channels.\n"
      "servers: 5 db1,db2,db3,db4,db5\n"
      "disconnect: 0\n"
      "connect: -5 Server identifier already in use.\n"
      "connect: 0\n"
      "servers: 5 db1,db2,db6,db4,db5\n"
      "server: 0 db6,dbserver,sqlite\\n" +
      f + "\\n\n" +
      "disconnect: -1 Disconnect FAILED - No such database name\n"
      "disconnect: 0\ndisconnect: 0\ndisconnect: 0\ndisconnect: 0\ndisconnect: 0\n"
      "servers: 0\n";
  EXPECT_EQ(out, want + (child ? "child: 0 AOK\n" : ""));
}

TEST_P(VokdevDb, OnlyInstalledProgramsNamedPlainlyStart) {
  const bool child = GetParam();
  TempDir dir;
  TempDir home;
  // An installed program that cannot be started, and one that is no file.
  std::filesystem::create_directories(home / "bin/notexe");
  testkit::spit(home / "bin/badserver", "this is no program\n");
  ::chmod((home / "bin/badserver").c_str(), 0755);
  testkit::spit(home / "bin/plainfile", "#!/bin/sh\n");
  const std::string f = dir / "a.db";
  const std::string bin = testkit::built("dbserver");
  const std::string lines = "connect a " + bin + " sqlite " + f + "\n" + "connect a ./dbserver sqlite " + f + "\n" +
                            "connect a nosuchserver sqlite " + f + "\n" + "connect a dbserver.exe sqlite " + f + "\n" +
                            "connect a .. sqlite " + f + "\n" + "connect a notexe sqlite " + f + "\n" +
                            "connect a plainfile sqlite " + f + "\n" + "connect a badserver sqlite " + f + "\n" +
                            "servers\n"
                            "connect a dbserver sqlite " +
                            f + "\n" +
                            "connect b dbserver nosuchengine x\n"
                            "connect b dbserver 5%1%/& x\n"
                            "connect c dbserver sqlite " +
                            (dir / "no/such/dir/c.db") + "\n" + "servers\n";
  const std::string out = run_lines(dir, lines, child, {"VOKHOME=" + home.path()});
  const std::string want =
      "connect: -1 Server path name <" + bin + "> does not exist\n" +
      "connect: -1 Server path name <./dbserver> does not exist\n"
      "connect: -1 Server path name <nosuchserver> does not exist\n"
      "connect: -1 Server path name <dbserver.exe> does not exist\n"
      "connect: -1 Server path name <..> does not exist\n"
      "connect: -1 Server path name <notexe> does not exist\n"
      "connect: -1 Server path name <plainfile> does not exist\n"
      "connect: -8 Failed to create server process.\n"
      "servers: 0\n"
      "connect: 0\n"
      "connect: -1 Unknown database system <nosuchengine>; this server serves \"sqlite\" and \"postgresql\"\n"
      "connect: -1 Unknown database system <5%1%/&>; this server serves \"sqlite\" and \"postgresql\"\n"
      "connect: -1 unable to open database file\n"
      "servers: 1 a\n";
  EXPECT_EQ(out, want + (child ? "child: 0 AOK\n" : ""));
}

INSTANTIATE_TEST_SUITE_P(OwnerAndChild, VokdevDb, ::testing::Values(false, true),
                         [](const auto& param_info) { return param_info.param ? "Child" : "Owner"; });

TEST(VokdevDbTransactions, RowsAfterCommitRollbackAndDisconnectActions) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  struct Case {
    const char* name;
    const char* calls;     // DB stands for the connected database's name
    const char* rows;      // what sqlite3 shows afterwards
    bool refused = false;  // the last call fails: SQLite has no transaction to roll back
  };
  const Case cases[] = {
      {"rollback", "[#autocommit off]|insert into t values(1)|rollback DB", ""},
      {"commit then rollback",
       "[#autocommit off]|insert into t values(1)|commit DB|insert into t values(2)|rollback DB", "1"},
      {"disconnect commits", "[#autocommit off]|control DB 1 0|insert into t values(3)|disconnect DB", "3"},
      {"disconnect rolls back", "[#autocommit off]|control DB 1 1|insert into t values(4)|disconnect DB", ""},
      {"end of the owner commits", "[#autocommit off]|insert into t values(5)", "5"},
      {"autocommit on", "insert into t values(6)|rollback DB", "6", true},
      {"autocommit back on commits", "[#autocommit off]|insert into t values(7)|[#autocommit on]|rollback DB", "7",
       true},
      {"commitall", "[#autocommit off]|insert into t values(8)|commitall|insert into t values(9)|rollbackall", "8"},
      {"bracketed statement", "[#autocommit off]|[insert into t values(10)]|controlall 1 1|disconnect DB", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string f = dir / "t.db";
    sqlite3(f, "create table t(a integer)");
    std::string lines = "connect db1 dbserver sqlite " + f + "\n";
    std::string calls = c.calls;
    calls += "|";
    for (std::size_t at = 0, bar; (bar = calls.find('|', at)) != std::string::npos; at = bar + 1) {
      std::string call = calls.substr(at, bar - at);
      if (call.find(" DB") != std::string::npos) call.replace(call.find(" DB"), 3, " db1");
      else if (call != "commitall" && call != "rollbackall" && call.rfind("control", 0) != 0)
        call = "statement db1 \"" + call + "\"";
      lines += call + "\n";
    }
    std::string out = run_lines(dir, lines);
    if (c.refused) {
      const std::size_t at = out.rfind("rollback: -1\n");
      ASSERT_NE(at, std::string::npos) << c.name << "\n" << out;
      out.erase(at, 13);
    }
    EXPECT_EQ(out.find(": -"), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(sqlite3(f, "select group_concat(a) from t"), std::string(c.rows) + "\n") << c.name;
  }
}

// Sixteen clients, each its own owner with its own server, insert 800 rows
// each into one SQLite file while a seventeenth holds the file's write lock
// for three seconds: a writer that meets "database is locked" waits for the
// lock, and no row is lost.
TEST(VokdevDbTransactions, WritersOfOneFileWaitForEachOtherAndLoseNoRow) {
  if (!have_sqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
  TempDir dir;
  const std::string f = dir / "t.db";
  sqlite3(f, "create table t(c integer, n integer)");
  constexpr int kClients = 16, kRows = 800;
  std::vector<std::unique_ptr<Running>> runs;
  std::vector<std::unique_ptr<TempDir>> dirs;
  for (int c = 0; c <= kClients; ++c) {
    dirs.push_back(std::make_unique<TempDir>());
    // Each commit without waiting for the disk: the lock, not the disk,
    // is what the clients meet.
    std::string lines = "connect db1 dbserver sqlite " + f + "\nstatement db1 \"pragma synchronous = off\"\n";
    if (c == kClients) {
      lines +=
          "statement db1 \"[#autocommit off]\"\nstatement db1 \"insert into t values(0, 0)\"\n"
          "sleep 3\ncommit db1\n";
    } else {
      lines += "sleep 0.5\n";
      for (int n = 1; n <= kRows; ++n)
        lines += "statement db1 \"insert into t values(" + std::to_string(c + 1) + ", " + std::to_string(n) + ")\"\n";
    }
    testkit::spit(*dirs.back() / "calls.txt", lines);
    runs.push_back(std::make_unique<Running>(
        *dirs.back(), std::vector<std::string>{kVokdev, "db", "run", *dirs.back() / "calls.txt"}));
  }
  for (int c = 0; c <= kClients; ++c) {
    EXPECT_EQ(runs[static_cast<std::size_t>(c)]->finish(120), 0) << "client " << c;
    const std::string out = runs[static_cast<std::size_t>(c)]->out();
    EXPECT_EQ(out.find(": -"), std::string::npos) << "client " << c << "\n" << out.substr(0, 2000);
  }
  EXPECT_EQ(sqlite3(f, "select count(*), count(distinct c * 1000 + n) from t"),
            std::to_string(kClients * kRows + 1) + "|" + std::to_string(kClients * kRows + 1) + "\n");
}

TEST(VokdevDbTransactions, ControlVerbsAnswerAsTheirTable) {
  TempDir dir;
  const std::string f = dir / "a.db";
  const std::string out =
      run_lines(dir,
                "controlall 1 9\n"
                "connect db1 dbserver sqlite " +
                    f + "\n" +
                    "control db1 1 0\ncontrol db1 1 1\ncontrol db1 1 2\n"
                    "control db1 2 0\ncontrol db1 3 7\ncontrol db1 4 0\ncontrol db1 0 0\n"
                    "control nosuch 1 0\ncontrol nosuch 2 0\n"
                    "controlall 1 0\ncontrolall 1 2\ncontrolall 5 0\ncontrolall 2 0\n"
                    "statement db1 \"select * from nowhere\"\n"
                    "statement db1 \"create table a(x); create table b(y)\"\n"
                    "commit nosuch\n"
                    "statement db1 " +
                    std::string(33000, 'x') + "\n" + "connect " + std::string(32, 'n') + " dbserver sqlite " + f +
                    "\n" + "connect db2 " + std::string(128, 'p') + " sqlite " + f + "\n" + "servers\n");
  EXPECT_EQ(out,
            "controlall: 0\n"
            "connect: 0\n"
            "control: 0\ncontrol: 0\n"
            "control: -1 Invalid control verb option (dbi_idbsctC).\n"
            "control: 0\ncontrol: 0\n"
            "control: -1 Invalid control verb (dbi_idbsctC).\n"
            "control: -1 Invalid control verb (dbi_idbsctC).\n"
            "control: -3 No such database name\ncontrol: 0\n"
            "controlall: 0\n"
            "controlall: -1 Invalid control verb option (dbi_idbsctC).\n"
            "controlall: -1 Invalid control verb (dbi_idbsctC).\n"
            "controlall: 0\n"
            "statement: -1 no such table: nowhere\n"
            "statement: -1 Only one statement is allowed in a request\n"
            "commit: -1\n"
            "statement: -1 Statement too long for a table channel\n"
            "connect: -1 Database name longer than 31 characters\n"
            "connect: -1 Server program name longer than 127 characters\n"
            "servers: 1 db1\n");
  if (have_sqlite3()) {
    EXPECT_EQ(sqlite3(f, "select count(*) from sqlite_master"), "0\n");
  }
}

TEST(VokdevDbTransactions, ArgumentTextKeepsWhatFits) {
  TempDir dir;
  const std::string f = dir / "a.db";
  ASSERT_LT(f.size(), 50u);
  const std::string a(319, 'a'), b(319, 'b'), c(319, 'c'), d(40, 'd'), e(5, 'e');
  const std::string out = run_lines(
      dir, "connect db1 dbserver sqlite " + f + " " + a + " " + b + " " + c + " " + d + " " + e + "\nserver db1\n");
  // The text of 40 would bring the argument text to 1,024 characters or more
  // and is left out, its line feed still written; the short one after it is
  // taken.
  EXPECT_EQ(out, "connect: 0\nserver: 0 db1,dbserver,sqlite\\n" + f + "\\n" + a + "\\n" + b + "\\n" + c + "\\n\\n" + e +
                     "\\n\n");
}

// A server killed while it runs a statement: the owner's request ends within
// one 5-second wait with the server's end, and its channel is free.
TEST(VokdevDbServers, KilledServerEndsTheRequest) {
  for (const bool child : {false, true}) {
    TempDir dir;
    const std::string f = dir / "a.db";
    testkit::spit(dir / "calls.txt", "connect db1 dbserver sqlite " + f + "\npid db1\nstatement db1 " + kLong +
                                         "\nsleep 0.5\nservers\nconnect db1 dbserver sqlite " + f + "\nservers\n");
    std::vector<std::string> argv{kVokdev, "db", "run"};
    if (child) argv.push_back("--child");
    argv.push_back(dir / "calls.txt");
    Running r(dir, argv);
    const std::string pid = r.wait_for("pid: ([0-9]+)\n", 20);
    ASSERT_FALSE(pid.empty()) << r.out();
    ASSERT_TRUE(runs_its_statement(std::stoi(pid), 120)) << r.out();
    kill_one(std::stoi(pid));
    // The request ends, however long the machine takes to notice.
    const std::string line = r.wait_for("statement: [^\n]*\n", 120);
    EXPECT_EQ(line, child ? "statement: -3 Server db1 terminated abnormally\n"
                          : "statement: -3 Server db1, pid: " + pid + " terminated abnormally\n");
    EXPECT_EQ(r.finish(30), 0);
    const std::string out = r.out();
    EXPECT_NE(out.find(line + "sleep: 0\nservers: 0\nconnect: 0\nservers: 1 db1\n"), std::string::npos) << out;
  }
}

// The owner killed while its server runs a statement: the server stops it,
// rolls back and removes the owner's segment and semaphores.
TEST(VokdevDbServers, ObjectsArePrivateAndGoWithAKilledOwner) {
  TempDir dir;
  const std::string f = dir / "a.db";
  testkit::spit(dir / "calls.txt",
                "connect db1 dbserver sqlite " + f + "\nstatement db1 \"create table t(a)\"\n" +
                    "statement db1 \"[#autocommit off]\"\nstatement db1 \"insert into t values(1)\"\n" +
                    "pid db1\nstatement db1 " + kLong + "\n");
  Running r(dir, {kVokdev, "db", "run", dir / "calls.txt"});
  const std::string pid = r.wait_for("pid: ([0-9]+)\n", 20);
  ASSERT_FALSE(pid.empty()) << r.out();
  const auto objects = objects_of(r.pid());
  EXPECT_EQ(objects.size(), 8u);
  for (const auto& o : objects) {
    struct stat st {};
    ASSERT_EQ(::stat(("/dev/shm/" + o).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << o;
    EXPECT_EQ(st.st_uid, ::geteuid()) << o;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int owner = r.pid();
  kill_one(owner);
  r.finish(5);
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (!objects_of(owner).empty() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(objects_of(owner).empty());
  const int server = std::stoi(pid);
  while (::kill(server, 0) == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (have_sqlite3()) {
    EXPECT_EQ(sqlite3(f, "select count(*) from t"), "0\n");
  }
}

// Objects that an owner no longer running has left are removed when an owner
// creates its segment.
// The owner's number is that of a process that has ended; on a busy machine
// another process may take that number meanwhile (its objects then stay, as
// they should), so the case is tried again with another ended process.
TEST(VokdevDbServers, LeftObjectsOfEndedOwnersAreRemoved) {
  TempDir dir;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const testkit::Outcome ended = testkit::run_shell("sh -c 'echo $$'");
    const int gone = std::stoi(ended.out);
    if (::kill(gone, 0) == 0) continue;
    std::vector<std::string> names{"SHM_" + hex(gone)};
    for (int i = 0; i < 7; ++i) names.push_back("sem.SEM_" + hex(gone) + "_" + hex(i));
    for (const auto& n : names) testkit::spit("/dev/shm/" + n, "");
    run_lines(dir, "connect db1 dbserver sqlite " + (dir / "a.db") + "\n");
    if (::kill(gone, 0) == 0) {  // the number was taken again: not this case
      for (const auto& n : names) ::unlink(("/dev/shm/" + n).c_str());
      continue;
    }
    EXPECT_TRUE(objects_of(gone).empty());
    return;
  }
  FAIL() << "every ended process's number was taken again during the run";
}

// A child whose owner has gone while it waits for its connect gets the
// callback's failure instead of waiting for ever.
TEST(VokdevDbServers, ChildOfAVanishedOwnerStopsWaiting) {
  TempDir dir;
  testkit::spit(dir / "calls.txt", "servers\nsleep 1\nconnect db1 dbserver sqlite " + (dir / "a.db") + "\nservers\n");
  Running r(dir, {kVokdev, "db", "run", "--child", dir / "calls.txt"});
  ASSERT_FALSE(r.wait_for("servers: 0\n", 20).empty()) << r.out();
  const int owner = r.pid();
  kill_one(owner);
  r.finish(5);
  const std::string line = r.wait_for("connect: [^\n]*\n", 15);
  EXPECT_EQ(line, "connect: -6 Call-back semaphore ACQUIRE failed in CsaConnect\n");
  // None is left, however the removal meets other owners' clean-ups.
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (!objects_of(owner).empty() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(objects_of(owner).empty()) << r.out();
}

}  // namespace

namespace {

TEST(VokdevDbTool, LinesFromTheStandardInputAndUsage) {
  const testkit::Outcome in =
      testkit::run_shell("printf 'servers\\n\\n# a note\\nsleep 0\\n' | '" + kVokdev + "' db run -");
  EXPECT_EQ(in.code, 0);
  EXPECT_EQ(in.out, "servers: 0\nsleep: 0\n");
  for (const char* args : {"db run", "db", "db walk x", "db run --child", "db run a b"})
    EXPECT_EQ(testkit::run_shell("'" + kVokdev + "' " + args + " 2>/dev/null").code, 2) << args;
}

}  // namespace
