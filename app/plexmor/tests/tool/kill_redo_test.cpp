// A converter run killed (kill -9 of the whole run) at a random moment, then
// the same command run again: it ends well and leaves what a run never
// killed leaves. What the killed run left half made is recognised and made
// again, never taken for whole ("already exist").
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "../src/export_guard.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const fs::path kHydro = kLibrary / "hydro/f/j/hb/1500";

std::string vmdump(const fs::path& dir, const char* option = "") {
  return testkit::run_shell("cd '" + dir.string() + "' && '" + testkit::built("vmdump") + "' ws " + option + " 2>&1")
      .out;
}

int vpf_props(const fs::path& db) {
  return testkit::run_shell("'" + testkit::vokdev() + "' vpf props '" + db.string() + "' >/dev/null 2>&1").code;
}

// Every file under `root` by its path below it, with its bytes (the
// database header table holds the day it was made: only its name counts).
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec))
    if (e.is_regular_file(ec))
      out[fs::relative(e.path(), root).string()] = e.path().filename() == "dht" ? "" : testkit::slurp(e.path());
  return out;
}

// Makes workspace ws in `dir` with imp.ccf (IMPORT, TIN IGNORE) beside it
// and imports the hydrography tile into ws/hydro.
::testing::AssertionResult import_hydro(const testkit::TempDir& dir) {
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  const std::string out =
      importtest::vokrun(dir, {"VPFIMPORT", "COVER", kHydro.string(), "ws/hydro", dir / "imp.ccf", "0"});
  if (importtest::last_line(out) == "status: AOK\n") return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the hydrography import failed:\n" << out;
}

// What a run of `words` in `dir` takes, in microseconds.
long long timed_run(const fs::path& dir, const std::vector<std::string>& words, std::string& out) {
  const auto t0 = Clock::now();
  const pid_t pid = testkit::start_vokrun(dir, words, dir / "run.log", dir);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  out = testkit::slurp(dir / "run.log");
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
}

// Starts `words` in `dir` and kills the whole run after `us` microseconds;
// false when it had ended by itself before. Every program of a killed run
// has ended when this returns: one still ending holds its work as live, and
// the run made again beside it would find that work "already exist".
bool run_killed_after(const fs::path& dir, const std::vector<std::string>& words, long long us) {
  const pid_t pid = testkit::start_vokrun(dir, words, dir / "killed.log", dir);
  if (pid <= 0) return false;
  ::usleep(static_cast<useconds_t>(us));
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == pid) return false;
  EXPECT_TRUE(testkit::kill_tree(pid)) << "a program of the killed run runs on a minute after the kill";
  ::waitpid(pid, &status, 0);
  return !(WIFEXITED(status));
}

void copy_tree(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

constexpr int kKills = 20;

// Runs `words` on copies of `base` until kKills runs were killed at random
// moments of a run that takes `whole` microseconds. After each kill, when
// `unfinished` says the killed run left its work undone, the same command
// runs again and must end well; `check` then looks at the copy.
void kill_and_redo(const fs::path& base, const std::vector<std::string>& words, long long whole, unsigned seed,
                   const std::function<bool(const fs::path&)>& unfinished,
                   const std::function<void(const fs::path&)>& check) {
  std::mt19937 random(seed);
  int killed = 0;
  long long span = whole;
  for (int attempt = 0; killed < kKills && attempt < 3 * kKills; ++attempt) {
    const long long at = std::uniform_int_distribution<long long>(0, span * 3 / 4)(random);
    SCOPED_TRACE("killed after " + std::to_string(at) + " us of " + std::to_string(whole));
    testkit::TempDir dir{"plx-kill-"};
    fs::remove(dir.path());
    copy_tree(base, dir.path());
    // A run that ended before its moment came says the runs are faster:
    // the moments are drawn from a shorter span.
    if (!run_killed_after(dir.path(), words, at)) {
      span = std::max<long long>(at, 1000);
      continue;
    }
    ++killed;
    if (unfinished(dir.path())) {
      std::string again;
      timed_run(dir.path(), words, again);
      EXPECT_EQ(importtest::last_line(again), "status: AOK\n") << again;
      EXPECT_EQ(again.find("already exist"), std::string::npos) << again;
      EXPECT_EQ(again.find("rror"), std::string::npos) << again;
    }
    check(dir.path());
  }
  EXPECT_EQ(killed, kKills) << "runs killed before they ended";
}

}  // namespace

TEST(KillRedo, AnImportKilledAtAnyMomentIsMadeAgainByTheSameCommand) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  // The workspace before (one coverage in it), and after a whole import.
  testkit::TempDir base{"plx-kill-base-"};
  const std::string libref = importtest::workspace_with_libref(base, kLibrary);
  ASSERT_EQ(importtest::last_line(libref), "status: AOK\n") << libref;
  testkit::TempDir ref{"plx-kill-ref-"};
  fs::remove(ref.path());
  copy_tree(base.path(), ref.path());
  const std::vector<std::string> words{"plexmor", "VPFIMPORT", "COVER", kHydro.string(), "ws/hydro", "imp.ccf", "0"};
  std::string out;
  const long long whole = timed_run(ref.path(), words, out);
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  const std::string expected = vmdump(ref.path());

  kill_and_redo(
      base.path(), words, whole, 20261229,
      // Named whole before the kill came: nothing to make again.
      [](const fs::path& dir) { return !vm::cexistC((dir / "ws/hydro").c_str()); },
      [&](const fs::path& dir) {
        EXPECT_EQ(vmdump(dir, "--check"), "consistent\n");
        EXPECT_TRUE(vmdump(dir) == expected) << "the workspace differs from one the import was never killed in";
      });
}

TEST(KillRedo, AnExportKilledAtAnyMomentIsMadeAgainByTheSameCommand) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir base{"plx-kill-base-"};
  fs::create_directories(base / "ws");
  testkit::spit(base / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  const std::string imported =
      importtest::vokrun(base, {"VPFIMPORT", "COVER", kHydro.string(), "ws/hydro", base / "imp.ccf", "0"});
  ASSERT_EQ(importtest::last_line(imported), "status: AOK\n") << imported;
  testkit::TempDir ref{"plx-kill-ref-"};
  fs::remove(ref.path());
  copy_tree(base.path(), ref.path());
  const std::vector<std::string> words{"plexmor", "VPFEXPORT", "COVER", "ws/hydro", "db/lib/hydro", "", "", "0", "0"};
  std::string out;
  const long long whole = timed_run(ref.path(), words, out);
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  ASSERT_EQ(vpf_props(ref / "db"), 0);
  const auto expected = tree(ref / "db");

  kill_and_redo(
      base.path(), words, whole, 20261230,
      // The export's copies and record go last: while they are there, the
      // export is not done and the same command makes it again.
      [](const fs::path& dir) {
        bool record = false;
        for (const auto& e : fs::recursive_directory_iterator(dir))
          record = record || e.path().filename().string().rfind(".vpfexport-", 0) == 0;
        return record || vpf_props(dir / "db") != 0;
      },
      [&](const fs::path& dir) {
        EXPECT_EQ(vpf_props(dir / "db"), 0);
        EXPECT_TRUE(tree(dir / "db") == expected) << "the library differs from one the export was never killed in";
      });
}

// A coverage of a VPF library without its feature class table, or without
// one of its feature tables, is not whole: vokdev vpf props says so and
// fails.
TEST(KillRedo, ACoverageWithoutItsFeatureTablesIsNotPresentedAsWhole) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir{"plx-props-"};
  ASSERT_TRUE(import_hydro(dir));
  const std::string exported =
      importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/hydro", "db/lib/hydro", "", "", "0", "0"});
  ASSERT_EQ(importtest::last_line(exported), "status: AOK\n") << exported;
  const std::string props = "'" + testkit::vokdev() + "' vpf props '" + dir / "db" + "' 2>&1";
  ASSERT_EQ(testkit::run_shell(props).code, 0);
  fs::copy_file(dir / "db/lib/hydro/watrcrsl.lft", dir / "watrcrsl.lft");
  fs::remove(dir / "db/lib/hydro/watrcrsl.lft");
  testkit::Outcome r = testkit::run_shell(props);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("feature class watrcrsl of coverage hydro has no feature table"), std::string::npos) << r.out;
  fs::copy_file(dir / "watrcrsl.lft", dir / "db/lib/hydro/watrcrsl.lft");
  fs::remove(dir / "db/lib/hydro/fcs");
  r = testkit::run_shell(props);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("coverage hydro of library lib has no feature classes"), std::string::npos) << r.out;
}

namespace {

// An export killed while it removes the copies of a committed run has made
// its library whole: what the kill left is no unfinished export, and the
// next export beside it removes it and leaves that library as it is.
TEST(KillRedo, AnExportKilledWhileItsCopiesGoLeavesItsLibraryWhole) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir{"plx-done-"};
  ASSERT_TRUE(import_hydro(dir));
  const std::string first =
      importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/hydro", "db/lib/hydro", "", "", "0", "0"});
  ASSERT_EQ(importtest::last_line(first), "status: AOK\n") << first;
  const auto whole = tree(dir / "db");
  // What a commit killed part way leaves: the renamed copies (a private
  // folder) with their record, the owner's marker gone.
  const fs::path left = fs::path(dir.path()) / ".vpfdone-kill01";
  fs::create_directories(left / "0");
  fs::permissions(left, fs::perms::owner_all);
  testkit::spit(left / "record", "created " + (fs::path(dir.path()) / "db").string() + "\n");
  const std::string second =
      importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/hydro", "db2/lib/hydro", "", "", "0", "0"});
  EXPECT_EQ(importtest::last_line(second), "status: AOK\n") << second;
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(vpf_props(dir / "db"), 0);
  EXPECT_TRUE(tree(dir / "db") == whole) << "the committed library was touched";
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.rfind(".vpfexport-", 0) != 0 && name.rfind(".vpfdone-", 0) != 0) << name;
  }
}

// Exports into one database wait for each other through the export's lock
// (a lock file of the user's own inside the database, and one in the
// user's private run folder for a database still to be made): an export
// started while another holds it writes nothing until it is let go, then
// ends well, and no lock file is left.
TEST(KillRedo, AnExportWaitsWhileAnotherHoldsItsDatabasesLock) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir{"plx-lock-"};
  ASSERT_TRUE(import_hydro(dir));
  const std::string first =
      importtest::vokrun(dir, {"VPFEXPORT", "COVER", "ws/hydro", "db/lib/hydro", "", "", "0", "0"});
  ASSERT_EQ(importtest::last_line(first), "status: AOK\n") << first;
  struct Case {
    const char* what;
    const char* db;  // the database another export holds
    const char* target;
  };
  const Case cases[] = {
      {"into an existing database", "db", "db/lib/second"},
      {"into a database still to be made", "db2", "db2/lib/hydro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<plx::export_lock> held;
    held.emplace((fs::path(dir.path()) / c.db).string());
    ASSERT_TRUE(held->held());
    const fs::path cov = dir / c.target;
    const pid_t pid = testkit::start_vokrun(
        dir.path(), {"plexmor", "VPFEXPORT", "COVER", "ws/hydro", c.target, "", "", "0", "0"}, dir / "run.log");
    ASSERT_GT(pid, 0);
    ::usleep(1500 * 1000);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the export did not wait for the lock";
    EXPECT_FALSE(fs::exists(cov)) << "the export wrote while another one held the database";
    held.reset();
    ::waitpid(pid, &status, 0);
    const std::string out = testkit::slurp(dir / "run.log");
    EXPECT_EQ(importtest::last_line(out), "status: AOK\n") << out;
    EXPECT_TRUE(fs::exists(cov / "fcs")) << out;
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / c.db / ".vpfexport.lck"));
  }
  EXPECT_EQ(vpf_props(dir / "db"), 0);
  EXPECT_EQ(vpf_props(dir / "db2"), 0);
}

}  // namespace
