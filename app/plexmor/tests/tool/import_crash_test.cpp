// A coverage import killed part way, inside the batch that holds back the
// workspace's directory until the import's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const char* const kTile = "f/j/hb/1500";

std::string vmdump(const fs::path& dir, const char* option = "") {
  return testkit::run_shell("cd '" + dir.string() + "' && '" + std::string(VOK_BIN_DIR) + "/vmdump' ws " + option +
                            " 2>&1")
      .out;
}

// Kills a process and every process below it (the converter runs as a
// program that vokrun starts).
void kill_tree(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  ::kill(pid, SIGSTOP);
  for (pid_t child = 0; in >> child;) kill_tree(child);
  ::kill(pid, SIGKILL);
}

}  // namespace

// Killed while it makes its tables (the process group killed as soon as
// the n-th new table's files appear), the import leaves the workspace's
// directory byte for byte as before, and the workspace reads as before once
// the half-made coverage directories are deleted; a whole import afterwards
// succeeds and leaves a consistent workspace.
TEST(ImportCrash, AnImportKilledInsideItsBatchLeavesTheDirectoryAsBefore) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir{"plx-crash-"};
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  const std::string out = importtest::vokrun(
      dir, {"VPFIMPORT", "COVER", (kLibrary / "libref").string(), "ws/libref", dir / "imp.ccf", "0"});
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  const fs::path dirfile = dir / "ws/mero/vok.dir";
  const std::string before = testkit::slurp(dirfile.string());
  const int tables = static_cast<int>(before.size() / 80);
  const std::string dump = vmdump(dir.path());
  ASSERT_NE(dump.find("coverage ws/libref"), std::string::npos) << dump;
  const std::string hydro = (kLibrary / "hydro" / kTile).string();
  for (const int n : {2, 20}) {
    SCOPED_TRACE("killed at new table " + std::to_string(n));
    char nit[32];
    std::snprintf(nit, sizeof nit, "ws/mero/vok%04d.nit", tables + n - 1);
    const std::string vokrun = std::string(VOK_BIN_DIR) + "/vokrun";
    const std::string log = dir / "crash.log";
    const std::string ccf = dir / "imp.ccf";
    std::vector<const char*> argv = {vokrun.c_str(), "plexmor", "VPFIMPORT", "COVER", hydro.c_str(), "ws/hydro",
                                     ccf.c_str(), "0", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir.path().c_str());
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    const int e = posix_spawn(&pid, vokrun.c_str(), &fa, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&fa);
    ASSERT_EQ(e, 0);
    int status = 0;
    bool killed = false;
    for (;;) {
      if (fs::exists(dir / nit)) {
        // The directory's lock stops the import at its next table change.
        const int lock = ::open((dir / "ws/mero/vok.lck").c_str(), O_RDWR | O_CLOEXEC);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        kill_tree(pid);
        if (lock >= 0) ::close(lock);
        killed = true;
      }
      if (::waitpid(pid, &status, killed ? 0 : WNOHANG) == pid) break;
      ::usleep(100);
    }
    ASSERT_TRUE(killed) << "the import ended before its table " << n << ": " << testkit::slurp(log);
    EXPECT_TRUE(testkit::slurp(dirfile.string()) == before);
    // The coverage directories it was making name no table of the workspace.
    for (const char* cov : {"ws/hydro", "ws/hydropnt"}) {
      const std::string path = dir / cov;
      if (fs::exists(path)) {
        EXPECT_EQ(vm::cdeletC(path.c_str()), 0);
      }
    }
    EXPECT_TRUE(testkit::slurp(dirfile.string()) == before);
    EXPECT_EQ(vmdump(dir.path()), dump);
  }
  const std::string again = importtest::vokrun(dir, {"VPFIMPORT", "COVER", hydro, "ws/hydro", dir / "imp.ccf", "0"});
  EXPECT_EQ(importtest::last_line(again), "status: AOK\n") << again;
  EXPECT_NE(vmdump(dir.path()).find("coverage ws/hydro "), std::string::npos);
  EXPECT_NE(vmdump(dir.path(), "--check").find("consistent"), std::string::npos) << vmdump(dir.path(), "--check");
}
