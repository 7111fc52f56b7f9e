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
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import_fixture.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/small_disk.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const char* const kTile = "f/j/hb/1500";

std::string vmdump(const fs::path& dir, const char* option = "") {
  return testkit::run_shell("cd '" + dir.string() + "' && '" + testkit::built("vmdump") + "' ws " + option + " 2>&1")
      .out;
}

using testkit::descendants;
using testkit::kill_tree;

// Makes workspace ws in `dir` with imp.ccf (IMPORT, TIN IGNORE) beside it
// and imports libref into it; what the import said.
std::string import_libref(const testkit::TempDir& dir) {
  fs::create_directories(dir / "ws");
  testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  return importtest::vokrun(dir,
                            {"VPFIMPORT", "COVER", (kLibrary / "libref").string(), "ws/libref", dir / "imp.ccf", "0"});
}

// Starts vokrun importing `hydro` into ws/hydro of `dir` with dir's
// imp.ccf, its output to dir's crash.log; what a killed import leaves in the
// temporary directory goes with the test's. The process, or -1.
pid_t start_hydro_import(const fs::path& dir, const std::string& hydro) {
  return testkit::start_vokrun(dir,
                               {"plexmor", "VPFIMPORT", "COVER", hydro, "ws/hydro", (dir / "imp.ccf").string(), "0"},
                               dir / "crash.log", dir);
}

// Stops `pid` and says whether it was still running: false when it had
// ended already (a zombie waiting for its parent, or gone).
bool stopped_while_running(pid_t pid) {
  ::kill(pid, SIGSTOP);
  for (int i = 0; i < 10000; ++i) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const std::size_t at = line.rfind(')');
    if (at == std::string::npos || at + 2 >= line.size()) return false;
    const char state = line[at + 2];
    if (state == 'T' || state == 't') return true;
    if (state == 'Z' || state == 'X') return false;
    ::usleep(100);
  }
  return false;
}

std::string command_name(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

std::set<std::string> files_in(const fs::path& dir, std::string_view ext) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ext) out.insert(e.path().filename().string());
  return out;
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
  const std::string out = import_libref(dir);
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  const fs::path dirfile = dir / "ws/mero/vok.dir";
  const std::string before = testkit::slurp(dirfile.string());
  const int tables = static_cast<int>(before.size() / vm::feat::kDirRecord);
  const std::string dump = vmdump(dir.path());
  ASSERT_NE(dump.find("coverage ws/libref"), std::string::npos) << dump;
  const std::string hydro = (kLibrary / "hydro" / kTile).string();
  std::set<std::string> coverages;
  for (const auto& e : fs::directory_iterator(dir / "ws")) coverages.insert(e.path().filename().string());
  for (const int n : {2, 20}) {
    SCOPED_TRACE("killed at new table " + std::to_string(n));
    char nit[32];
    std::snprintf(nit, sizeof nit, "ws/mero/vok%04d.nit", tables + n - 1);
    const std::string log = dir / "crash.log";
    const pid_t pid = start_hydro_import(dir.path(), hydro);
    ASSERT_GT(pid, 0);
    int status = 0;
    bool killed = false;
    for (;;) {
      if (fs::exists(dir / nit)) {
        // Stopped where it is (the import holds the directory's lock for
        // its whole batch), then killed.
        kill_tree(pid);
        killed = true;
      }
      if (::waitpid(pid, &status, killed ? 0 : WNOHANG) == pid) break;
      ::usleep(100);
    }
    ASSERT_TRUE(killed) << "the import ended before its table " << n << ": " << testkit::slurp(log);
    EXPECT_TRUE(testkit::slurp(dirfile.string()) == before);
    // The coverage directories it was making (its own, and the temporary
    // coverage a region subclass is built in when the kill came late enough)
    // name no table of the workspace.
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(dir / "ws"))
      if (!coverages.contains(e.path().filename().string())) made.push_back(e.path().string());
    for (const std::string& path : made) {
      SCOPED_TRACE(path);
      EXPECT_EQ(vm::cdeletC(path.c_str()), 0);
    }
    EXPECT_TRUE(testkit::slurp(dirfile.string()) == before);
    EXPECT_EQ(vmdump(dir.path()), dump);
  }
  const std::string again = importtest::vokrun(dir, {"VPFIMPORT", "COVER", hydro, "ws/hydro", dir / "imp.ccf", "0"});
  EXPECT_EQ(importtest::last_line(again), "status: AOK\n") << again;
  EXPECT_NE(vmdump(dir.path()).find("coverage ws/hydro "), std::string::npos);
  EXPECT_NE(vmdump(dir.path(), "--check").find("consistent"), std::string::npos) << vmdump(dir.path(), "--check");
}

// The topology build's programs write inside the import's batch. One killed
// after it made a table of its own: the import goes on, reports the failed
// build and deletes its coverage and what the killed program made, and the
// workspace is consistent and reads as before. The whole import
// killed while such a program runs: the directory byte for byte as before,
// the workspace as before once the half-made coverages are deleted. Either
// way a whole import afterwards succeeds and leaves a consistent workspace.
TEST(ImportCrash, AProgramOfTheBuildKilledInsideTheBatchLeavesTheDirectoryWhole) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  const std::string hydro = (kLibrary / "hydro" / kTile).string();
  for (const bool whole_import : {false, true}) {
    SCOPED_TRACE(whole_import ? "the whole import killed" : "the build's program alone killed");
    // A program that ends before it is stopped proves nothing: the run is
    // made again.
    for (int attempt = 1;; ++attempt) {
      testkit::TempDir dir{"plx-crash-"};
      const std::string out = import_libref(dir);
      ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
      const fs::path dirfile = dir / "ws/mero/vok.dir";
      const std::string before = testkit::slurp(dirfile.string());
      const std::string dump = vmdump(dir.path());
      std::set<std::string> coverages;
      for (const auto& e : fs::directory_iterator(dir / "ws")) coverages.insert(e.path().filename().string());

      const std::string log = dir / "crash.log";
      const pid_t pid = start_hydro_import(dir.path(), hydro);
      ASSERT_GT(pid, 0);
      // The first of the build's programs, and the tables there were when it
      // started: it is killed as soon as it has made one of its own.
      pid_t program = 0;
      std::set<std::string> tables;
      int status = 0;
      bool killed = false, late = false;
      for (;;) {
        if (program == 0) {
          for (const pid_t p : descendants(pid)) {
            const std::string name = command_name(p);
            if (name == "build") {
              program = p;
              tables = files_in(dir / "ws/mero", ".nit");
              break;
            }
          }
        } else if (!killed && files_in(dir / "ws/mero", ".nit") != tables) {
          // Stopped where it is (the import's batch holds the directory's
          // lock for the program too), then killed.
          if (!stopped_while_running(program)) late = true;
          else if (whole_import) kill_tree(pid);
          else ::kill(program, SIGKILL);
          killed = true;
        }
        if (::waitpid(pid, &status, killed ? 0 : WNOHANG) == pid) break;
        ::usleep(100);
      }
      // The build's program may end before it is seen or stopped.
      if (!killed || late) {
        if (program != 0) ::kill(program, SIGCONT);
        ASSERT_LT(attempt, 5) << "the build's program ended each time before it could be stopped: "
                              << testkit::slurp(log);
        continue;
      }
      if (whole_import) {
        EXPECT_TRUE(testkit::slurp(dirfile.string()) == before);
        // The coverages it was making, and the build's temporary one.
        for (const auto& entry : fs::directory_iterator(dir / "ws")) {
          if (coverages.count(entry.path().filename().string()) != 0) continue;
          EXPECT_EQ(vm::cdeletC(entry.path().c_str()), 0) << entry.path();
        }
        EXPECT_TRUE(testkit::slurp(dirfile.string()) == before);
      } else {
        const std::string said = testkit::slurp(log);
        if (said.find("Program failed to start or was killed") == std::string::npos) {
          // Stopped after it had handed the batch back and said it ended
          // well: its tables are the import's and the import is whole, or,
          // stopped before or while it wrote its environment for the
          // import (its status is written first), the import stops on the
          // missing or damaged environment.
          if (said.find("damaged") == std::string::npos &&
              said.find("Error receiving environment from sub-process") == std::string::npos) {
            EXPECT_EQ(importtest::last_line(said), "status: AOK\n") << said;
            EXPECT_EQ(vmdump(dir.path(), "--check"), "consistent\n");
            EXPECT_NE(vmdump(dir.path()).find("coverage ws/hydro "), std::string::npos);
          } else {
            // The fatal stop leaves no coverage and no table behind.
            EXPECT_EQ(importtest::last_line(said), "status: FATAL\n") << said;
            EXPECT_EQ(vmdump(dir.path(), "--check"), "consistent\n");
            EXPECT_EQ(vmdump(dir.path()), dump);
          }
          ASSERT_LT(attempt, 5) << "the build's program was never killed before it ended";
          continue;
        }
        EXPECT_NE(said.find("ERROR building coverage"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(dir / "ws/hydro"));
        // The killed program's table, never named, is deleted with the rest.
        EXPECT_EQ(vmdump(dir.path(), "--check"), "consistent\n");
      }
      EXPECT_EQ(vmdump(dir.path()), dump);
      const std::string again =
          importtest::vokrun(dir, {"VPFIMPORT", "COVER", hydro, "ws/hydro", dir / "imp.ccf", "0"});
      EXPECT_EQ(importtest::last_line(again), "status: AOK\n") << again;
      EXPECT_NE(vmdump(dir.path()).find("coverage ws/hydro "), std::string::npos);
      EXPECT_NE(vmdump(dir.path(), "--check").find("consistent"), std::string::npos) << vmdump(dir.path(), "--check");
      break;
    }
  }
}

// A program of the topology build that says it ended well but hands back
// no environment (killed between its status file and its argument file)
// stops the import with the fatal report. The import leaves no coverage:
// neither its own nor the build's temporary one, and the workspace's
// directory, tables and files are as before.
TEST(ImportCrash, ABuildProgramThatHandsBackNoEnvironmentLeavesNoCoverage) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir dir{"plx-crash-"};
  const std::string out = import_libref(dir);
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  // An installation whose build program writes "AOK" and takes the
  // argument file away; every other program and file is the real one.
  const char* home_env = std::getenv("VOKHOME");
  ASSERT_TRUE(home_env && *home_env);
  const fs::path home = home_env, fake = dir / "home";
  fs::create_directories(fake / "bin");
  for (const auto& e : fs::directory_iterator(home))
    if (e.path().filename() != "bin") fs::create_directory_symlink(e.path(), fake / e.path().filename());
  for (const auto& e : fs::directory_iterator(home / "bin"))
    if (e.path().filename() != "build") fs::create_symlink(fs::canonical(e.path()), fake / "bin" / e.path().filename());
  testkit::spit(fake / "bin/build",
                "#!/bin/sh\n"
                "d=\"${TMPDIR:-/tmp}\"\n"
                "case \"$d\" in /*) ;; *) d=/tmp ;; esac\n"
                "d=\"${d%/}/vok-$(id -u)\"\n"
                "printf 'AOK             \\n' > \"$d/$1.sts\"\n"
                "rm -f \"$d/$1.arg\"\n");
  fs::permissions(fake / "bin/build", fs::perms::owner_all);

  const fs::path dirfile = dir / "ws/mero/vok.dir";
  const std::string before = testkit::slurp(dirfile.string());
  const std::string dump = vmdump(dir.path());
  std::set<std::string> entries;
  for (const auto& e : fs::directory_iterator(dir / "ws")) entries.insert(e.path().filename().string());
  const std::string hydro = (kLibrary / "hydro" / kTile).string();
  const std::string said =
      testkit::run_shell("cd '" + dir.path() + "' && VOKHOME='" + fake.string() + "' '" + testkit::built("vokrun") +
                         "' plexmor VPFIMPORT COVER '" + hydro + "' ws/hydro imp.ccf 0 2>&1")
          .out;
  EXPECT_NE(said.find("Error receiving environment from sub-process (ARGEXE)"), std::string::npos) << said;
  EXPECT_EQ(importtest::last_line(said), "status: FATAL\n") << said;
  std::set<std::string> after;
  for (const auto& e : fs::directory_iterator(dir / "ws")) after.insert(e.path().filename().string());
  EXPECT_EQ(after, entries);
  EXPECT_TRUE(testkit::slurp(dirfile.string()) == before);
  EXPECT_EQ(vmdump(dir.path()), dump);
  EXPECT_EQ(vmdump(dir.path(), "--check"), "consistent\n");
}

// An import that runs out of disk space, wherever it does (a feature file or
// a table written out as it is closed, a new table's item file, the
// boundary, a lookup table, the tics, the projection, the tolerances),
// stops there naming the write that failed with the system's reason, ends
// ERROR and leaves the workspace byte for byte as before: the directory
// slots it took are given back.
TEST(ImportCrash, AnImportOnAFullDiskLeavesTheWorkspaceAsBefore) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  testkit::TempDir dir{"plx-full-"};
  const fs::path disk = dir / "disk";
  testkit::SmallDisk small(disk, 8 * 1024);
  if (!small.mounted()) GTEST_SKIP() << small.why();
  const auto run = [&](const std::string& cov) {
    return testkit::run_shell("cd '" + disk.string() + "' && '" + testkit::built("vokrun") +
                              "' plexmor VPFIMPORT COVER '" + (kLibrary / cov).string() + "' ws/" +
                              fs::path(cov).begin()->string() + " imp.ccf 0 </dev/null 2>&1")
        .out;
  };
  fs::create_directories(disk / "ws");
  testkit::spit(disk / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  std::string out = run("libref");
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
  const auto before = tooltest::tree(disk);
  // Where the write fails moves with the room left: each case is looked
  // for from the size of file system where it was seen, a page at a time
  // to either side.
  struct Case {
    const char* what;
    const char* file;  // the end of the failed write's report
    int size_k;
  };
  const Case cases[] = {
      {"the boundary file", "/ws/hydro/bnd.adf (feature file)", 144},
      {"the arc file", "/ws/hydro/arc.adf (feature file)", 600},
      {"a new table's item file", ".nit (MERO table)", 832},
      {"a section table", "/ws/hydro/watrcrsl.sec (MERO table)", 1820},
      {"a lookup table's records", "/ws/mero/vok0032.dat (MERO table)", 1872},
      {"the polygon file", "/ws/hydro/pal.adf (feature file)", 1924},
      {"the label file", "/ws/hydro/lab.adf (feature file)", 2548},
      {"the polygon attribute table", "/ws/hydro/pat.adf (MERO table)", 2568},
      {"the annotation file", "/ws/hydro/txt.adf (feature file)", 2596},
      {"an annotation subclass file", "/ws/hydro/hydrotxt.txt (feature file)", 2612},
      {"the tic file", " (tic file)", 2700},
      {"the projection file", "/ws/hydro/prj.adf (projection file)", 2732},
      {"the tolerance file", "/ws/hydro/tol.adf (feature file)", 2736},
  };
  const std::string report = "Error: cannot write: No space left on device: ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool seen = false;
    for (int step = 0; step <= 64 && !seen; ++step) {
      const int size = c.size_k + (step % 2 == 0 ? step / 2 : -(step + 1) / 2) * 4;
      SCOPED_TRACE("a file system of " + std::to_string(size) + " KB");
      ASSERT_TRUE(small.resize(size)) << small.why();
      out = run(std::string("hydro/") + kTile);
      ASSERT_EQ(importtest::last_line(out), "status: ERROR\n") << out;
      std::string changed;
      const auto after = tooltest::tree(disk);
      for (const auto& [name, bytes] : before)
        if (!after.count(name) || after.at(name) != bytes) changed += " " + name;
      for (const auto& [name, bytes] : after)
        if (!before.count(name)) changed += " +" + name;
      ASSERT_EQ(changed, "") << out;
      // The report of the failed write, and nothing made after it.
      std::size_t at = 0;
      while ((at = out.find(report, at)) != std::string::npos) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end;
        if (line.size() < std::strlen(c.file) ||
            line.compare(line.size() - std::strlen(c.file), std::string::npos, c.file) != 0)
          continue;
        if (std::string_view(c.file).front() == '/') {
          EXPECT_EQ(line, report + disk.string() + c.file) << out;
        }
        EXPECT_EQ(out.find(" Creating ", end), std::string::npos) << "the import went on after " << line << "\n" << out;
        seen = true;
        break;
      }
    }
    EXPECT_TRUE(seen) << "no size of file system near " << c.size_k << " KB made this write fail";
  }
}
