#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "testkit/files.hpp"
#include "testkit/locks.hpp"
#include "testkit/other_user.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(TestkitTempDir, IsPrivateAndGoesWithAllItHolds) {
  std::string kept;
  {
    testkit::TempDir a("testkit-"), b("testkit-");
    kept = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_TRUE(fs::is_directory(a.path()));
    EXPECT_EQ(fs::path(a.path()).filename().string().rfind("testkit-", 0), 0u);
    EXPECT_EQ(a.file("x"), a.path() + "/x");
    EXPECT_EQ(a / "sub/y", a.path() + "/sub/y");
    fs::create_directories(a / "sub");
    testkit::spit(a / "sub/y", "text");
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(TestkitFiles, WholeFilesBackAsWritten) {
  testkit::TempDir d;
  const std::string bytes("a\0b\r\n\xff", 6);
  testkit::spit(d / "t", bytes);
  EXPECT_EQ(testkit::slurp(d / "t"), bytes);
  testkit::spit(d / "t", "z");
  EXPECT_EQ(testkit::slurp(d / "t"), "z");
  testkit::write_bytes(d / "b", {0, 1, 255});
  EXPECT_EQ(testkit::read_bytes(d / "b"), (std::vector<unsigned char>{0, 1, 255}));
  EXPECT_EQ(testkit::slurp(d / "none"), "");
  EXPECT_TRUE(testkit::read_bytes(d / "none").empty());
}

TEST(TestkitRun, ProgramsGiveTheirCodeOutputAndError) {
  testkit::TempDir d;
  testkit::Outcome r = testkit::run_program({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, d);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");

  ::setenv("TESTKIT_A", "parent", 1);
  ::setenv("TESTKIT_B", "kept", 1);
  r = testkit::run_program({"/bin/sh", "-c", "echo \"$TESTKIT_A $TESTKIT_B\""}, d, {"TESTKIT_A=child"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "child kept\n");
  r = testkit::run_program({"/bin/sh", "-c", "echo \"$TESTKIT_A\""}, d);
  EXPECT_EQ(r.out, "parent\n");
  ::unsetenv("TESTKIT_A");
  ::unsetenv("TESTKIT_B");

  r = testkit::run_program({d / "no-such-program"}, d);
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.code, -1);
  r = testkit::run_program({"/bin/sh", "-c", "kill -9 $$"}, d);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(r.signal, 9);
  r = testkit::run_program({"/bin/sh", "-c", "exit 0"}, d);
  EXPECT_EQ(r.signal, 0);
}

// A program run for a test writes its relative names into the test's own
// folder, never into the folder the tests were started from (a checkout).
TEST(TestkitRun, ProgramsRunInTheirTestsFolder) {
  const fs::path start = fs::current_path();
  const std::string name = "testkit-stray-" + std::to_string(::getpid());
  testkit::TempDir d;
  EXPECT_EQ(testkit::run_program({"/bin/sh", "-c", "echo a > " + name}, d).code, 0);
  {
    testkit::Background b({"/bin/sh", "-c", "echo b > " + name + ".bg"}, d, "bg");
    ASSERT_TRUE(b.started());
    EXPECT_EQ(b.wait(60), 0);
  }
  EXPECT_EQ(testkit::run_program_within({"/bin/sh", "-c", "echo c > " + name + ".within"}, d, 60).code, 0);
  EXPECT_EQ(testkit::slurp(d / name), "a\n");
  EXPECT_EQ(testkit::slurp(d / (name + ".bg")), "b\n");
  EXPECT_EQ(testkit::slurp(d / (name + ".within")), "c\n");
  for (const char* suffix : {"", ".bg", ".within"}) EXPECT_FALSE(fs::exists(start / (name + suffix))) << suffix;
  EXPECT_EQ(fs::current_path(), start);
}

// A wait for a lock is seen in the table of locks: by the process and on
// the file that the test names, and not once the lock is let go; a wait
// that never comes ends at the deadline or when the other side gives up.
TEST(TestkitLocks, AWaitForALockIsSeen) {
  if (!testkit::lock_table_readable()) GTEST_SKIP() << "no table of locks (/proc/locks) on this system";
  testkit::TempDir d;
  const std::string file = d / "lock", other = d / "other";
  testkit::spit(file, "");
  testkit::spit(other, "");
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_FALSE(testkit::waits_for_lock(0, file));
  int calls = 0;
  EXPECT_FALSE(testkit::wait_until_waiting_for_lock(0, file, 60, [&] { return ++calls == 3; }));
  EXPECT_EQ(calls, 3);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int f = ::open(file.c_str(), O_RDWR);
    ::_exit(f >= 0 && ::flock(f, LOCK_EX) == 0 ? 0 : 1);
  }
  EXPECT_TRUE(testkit::wait_until_waiting_for_lock(pid, file, 120));
  EXPECT_TRUE(testkit::waits_for_lock(0, file));
  EXPECT_FALSE(testkit::waits_for_lock(pid, other));
  EXPECT_FALSE(testkit::waits_for_lock(pid + 1000000, file));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(testkit::waits_for_lock(pid, file));
}

TEST(TestkitRun, ShellLines) {
  testkit::Outcome r = testkit::run_shell("printf 'a\\nb'; exit 4");
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.code, 4);
  EXPECT_EQ(r.out, "a\nb");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(testkit::run_shell("kill -9 $$").code, -1);
}

}  // namespace

#include "testkit/in_directory.hpp"
#include "testkit/programs.hpp"

namespace {

TEST(TestkitPrograms, LinesOfText) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}}, {"a", {"a"}}, {"a\n", {"a"}}, {"a\n\nb", {"a", "", "b"}}, {"a\r\nb\n\n", {"a\r", "b", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(testkit::lines_of(c.text), c.lines) << c.text;
  EXPECT_EQ(testkit::lines_without("DEV 1\nA\nDE\nerror x\nB DEV\n", {"DEV ", "error "}),
            (std::vector<std::string>{"A", "DE", "B DEV"}));
  EXPECT_EQ(testkit::lines_without("A\n\nB", {}), (std::vector<std::string>{"A", "", "B"}));
}

TEST(TestkitPrograms, ToolsAlongPathAndBuiltOnes) {
  EXPECT_TRUE(testkit::have("sh"));
  EXPECT_EQ(testkit::found("sh").front(), '/');
  EXPECT_FALSE(testkit::have("testkit-no-such-program"));
  EXPECT_EQ(testkit::found("testkit-no-such-program"), "");
  EXPECT_TRUE(testkit::succeeds("exit 0"));
  EXPECT_FALSE(testkit::succeeds("echo noise; exit 1"));
  EXPECT_EQ(testkit::vokdev(), testkit::vokdev());
  EXPECT_EQ(fs::path(testkit::built("vmdump")).filename(), "vmdump");
  EXPECT_TRUE(fs::path(testkit::built("vmdump")).is_absolute());
}

TEST(TestkitInDirectory, CurrentForItsLifeAndNestedOnesGiveItBack) {
  const fs::path start = fs::current_path();
  {
    testkit::TempDir d;
    testkit::InDirectory in(d.path());
    EXPECT_EQ(fs::current_path(), fs::canonical(d.path()));
    EXPECT_EQ(in.previous(), start);
  }
  EXPECT_EQ(fs::current_path(), start);
  std::string kept;
  {
    auto outer = std::make_unique<testkit::TempDir>();
    testkit::InDirectory in(outer->path());
    {
      testkit::TempDir inner;
      testkit::InDirectory deeper(inner.path());
      kept = inner.path();
    }  // back in outer
    EXPECT_EQ(fs::current_path(), fs::canonical(outer->path()));
  }
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace

#include "testkit/routine_table.hpp"

namespace {

TEST(TestkitRun, ProgramsInAFolderOfTheirOwn) {
  testkit::TempDir d, elsewhere;
  const testkit::Outcome r = testkit::run_program_in(elsewhere.path(), {"/bin/sh", "-c", "pwd; echo x > here"}, d);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, fs::canonical(elsewhere.path()).string() + "\n");
  EXPECT_TRUE(fs::exists(elsewhere / "here"));
  EXPECT_FALSE(fs::exists(d / "here"));
}

TEST(TestkitRoutineTable, ScriptsRefusalsAndSilentRows) {
  const testkit::RoutineRow rows[] = {{"ONE", "1 \"a\""}, {"TWO", ""}, {"ONE", "2"}};
  EXPECT_EQ(testkit::routine_script(rows), "ONE 1 \"a\"\nTWO\nONE 2\n");

  const struct {
    const char* err;
    const char* refusal;
  } refusals[] = {{"", ""},
                  {"LINE 3 done\n", ""},
                  {"line 2: unknown routine FOO\n", "unknown routine"},
                  {"line 4: TWO takes 2 arguments\n", "arguments"},
                  {"line 1: a number was expected\n", "was expected"}};
  for (const auto& c : refusals) EXPECT_EQ(testkit::refusal_in(c.err), c.refusal) << c.err;

  const struct {
    std::vector<std::string> out;
    std::string silent;
  } outs[] = {
      {{"ONE 1", "TWO", "ONE 2"}, ""},
      {{"noise", "ONE -> 1", "ONE 1", "x", "TWO 0", "ONE"}, ""},
      {{"ONE 1", "ONE 2", "TWO"}, "ONE 2"},     // out of order: the second ONE has no line after TWO's
      {{"ONE 1", "TWOFOLD", "ONE 2"}, "TWO "},  // a longer name is not the routine's line
      {{}, "ONE 1 \"a\""},
  };
  for (const auto& c : outs) EXPECT_EQ(testkit::first_silent_row(rows, c.out), c.silent) << c.silent;
  EXPECT_EQ(testkit::first_silent_row(rows, {"ONE -> 1", "TWO -> 0", "ONE -> 2"}, " -> "), "");
  EXPECT_EQ(testkit::first_silent_row(rows, {"ONE -> 1", "TWO", "ONE -> 2"}, " -> "), "TWO ");
}

TEST(TestkitRoutineTable, RunsTheToolInTheTestsFolder) {
  if (!fs::exists(testkit::vokdev())) GTEST_SKIP() << "vokdev is not built";
  testkit::TempDir d;
  const testkit::Outcome r = testkit::run_routines(d, "no-such-tool", "X\n");
  EXPECT_TRUE(r.started);
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(testkit::slurp(d / "script.txt"), "X\n");
}

}  // namespace

// The second user is another user indeed: what it makes belongs to it, a
// root-only file stays closed to it, and a shared folder lets it in.
TEST(OtherUser, RunsAsAnotherUserInASharedFolder) {
  std::string why;
  const auto user = testkit::other_user(why);
  if (!user) GTEST_SKIP() << why;
  testkit::TempDir dir;
  const std::string shared = dir / "shared";
  ASSERT_TRUE(testkit::make_shared_folder(shared));
  const std::string secret = dir / "secret";
  testkit::spit(secret, "root's");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const int rc = testkit::run_as(*user, [&] {
    if (::getuid() == 0 || ::geteuid() == 0) return 1;
    if (::open(secret.c_str(), O_RDONLY) >= 0) return 2;
    const int fd = ::open((shared + "/hers").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 ? 0 : 3;
  });
  ASSERT_EQ(rc, 0);
  struct stat st {};
  ASSERT_EQ(::stat((shared + "/hers").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, user->uid);
  EXPECT_EQ(testkit::run_as(*user, [] { return ::getuid() == 0 ? 1 : 7; }), 7);
}

namespace {

// Run by the test below in a process of its own: makes the second user,
// prints its name and ends as the variable says ("kill": killed at once).
TEST(OtherUser, MadeInAProcessOfItsOwn) {
  const char* mode = std::getenv("TESTKIT_OTHER_USER_CHILD");
  if (mode == nullptr) GTEST_SKIP() << "run by OtherUser.EachProcessRemovesTheUserItMadeAndWhatKilledOnesLeft";
  std::string why;
  const auto user = testkit::other_user(why);
  ASSERT_TRUE(user) << why;
  std::printf("user=%s\n", user->name.c_str());
  std::fflush(stdout);
  if (std::string(mode) == "kill") ::kill(::getpid(), SIGKILL);
}

// The user a test process made, or nothing.
std::string user_made(const char* mode) {
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  const auto r = testkit::run_shell(std::string("TESTKIT_OTHER_USER_CHILD=") + mode + " '" + self +
                                    "' --gtest_filter=OtherUser.MadeInAProcessOfItsOwn 2>&1");
  const auto at = r.out.find("user=");
  if (at == std::string::npos) return {};
  return r.out.substr(at + 5, r.out.find('\n', at) - at - 5);
}

bool user_exists(const std::string& name) { return ::getpwnam(name.c_str()) != nullptr; }

TEST(OtherUser, EachProcessRemovesTheUserItMadeAndWhatKilledOnesLeft) {
  std::string why;
  if (!testkit::other_user(why)) GTEST_SKIP() << why;
  const std::string ended = user_made("end");
  ASSERT_FALSE(ended.empty());
  EXPECT_LE(ended.size(), 32u);
  EXPECT_FALSE(user_exists(ended)) << ended;
  const std::string killed = user_made("kill");
  ASSERT_FALSE(killed.empty());
  EXPECT_TRUE(user_exists(killed)) << "a killed process cannot remove its user";
  const std::string next = user_made("end");
  ASSERT_FALSE(next.empty());
  EXPECT_NE(next, killed);
  EXPECT_FALSE(user_exists(killed)) << "the next process removes what a killed one left";
  EXPECT_FALSE(user_exists(next));
}

}  // namespace
