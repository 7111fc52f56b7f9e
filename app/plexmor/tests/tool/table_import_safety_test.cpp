// A table import (VPFIMPORT MERO) that cannot end whole: on a full disk,
// asked to end, killed. It ends with a status and leaves the workspace as
// it was; what a killed one leaves is cleared by the next converter run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/small_disk.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Tree = std::map<std::string, std::string>;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
// The table imported: some 2,000 rows of road lines with their value
// descriptions (which become lookup tables beside it).
const fs::path kRoads = kLibrary / "trans/roadl.lft";
const fs::path kStreams = kLibrary / "hydro/watrcrsl.lft";

std::string vmdump(const fs::path& dir, const char* option = "") {
  return testkit::run_shell("cd '" + dir.string() + "' && '" + testkit::built("vmdump") + "' ws " + option + " 2>&1")
      .out;
}

std::string vokrun_in(const fs::path& dir, const std::vector<std::string>& words) {
  std::string line = "cd '" + dir.string() + "' && '" + testkit::built("vokrun") + "'";
  for (const std::string& w : words) line += " '" + w + "'";
  return testkit::run_shell(line + " </dev/null 2>&1").out;
}

const std::vector<std::string> kImportRoads{"plexmor", "VPFIMPORT", "MERO", kRoads.string(), "ws!VOK!ROADS", "", "0"};

// What differs between two trees, for a failure's text.
std::string changes(const Tree& before, const Tree& after) {
  return tooltest::tree_diff(before, after, " +", " -", "");
}

// A workspace ws in `dir` that holds one table already (the streams).
void workspace_with_streams(const fs::path& dir) {
  fs::create_directories(dir / "ws");
  const std::string out =
      vokrun_in(dir, {"plexmor", "VPFIMPORT", "MERO", kStreams.string(), "ws!VOK!STREAMS", "", "0"});
  ASSERT_EQ(importtest::last_line(out), "status: AOK\n") << out;
}

using importtest::ended;

}  // namespace

// A table import on a disk with room for some of what it writes, from none
// to all of it a page at a time (among them the 16 and 19 KB free where
// orphan table files were left): a run ends AOK, or ends ERROR naming the
// file it could not write with the system's reason and leaves the
// workspace byte for byte as it was, no orphan table file in it.
TEST(TableImportSafety, ATableImportOnAFullDiskLeavesTheWorkspaceAsItWas) {
  if (!fs::exists(kRoads)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  testkit::TempDir dir{"plx-tabfull-"};
  const fs::path disk = dir / "disk";
  testkit::SmallDisk small(disk, 8 * 1024);
  if (!small.mounted()) GTEST_SKIP() << small.why();
  workspace_with_streams(disk);
  const Tree before = tooltest::tree(disk);
  // The room the workspace takes, in KB (tmpfs counts whole pages).
  long used = 0;
  for (const auto& e : fs::recursive_directory_iterator(disk)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0) used += (static_cast<long>(st.st_blocks) * 512 + 1023) / 1024;
  }
  int failed = 0;
  bool whole = false;
  for (long free_k = 0; free_k <= 2048 && !whole; free_k += free_k < 32 ? 1 : 4) {
    SCOPED_TRACE(std::to_string(free_k) + " KB free");
    ASSERT_TRUE(small.resize(used + free_k)) << small.why();
    const std::string out = vokrun_in(disk, kImportRoads);
    const std::string status = importtest::last_line(out);
    if (status == "status: AOK\n") {
      whole = true;
      EXPECT_EQ(vmdump(disk, "--check"), "consistent\n") << out;
      break;
    }
    ++failed;
    ASSERT_EQ(status, "status: ERROR\n") << out;
    const Tree after = tooltest::tree(disk);
    EXPECT_TRUE(after == before) << changes(before, after) << "\n" << out;
    EXPECT_EQ(vmdump(disk, "--check"), "consistent\n") << out;
    // The write that failed is named, with the system's reason.
    const std::string reason = "No space left on device: ";
    const std::size_t at = out.find(reason);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string file = out.substr(at + reason.size(), out.find('\n', at) - at - reason.size());
    EXPECT_TRUE(file.rfind("ws/", 0) == 0 || file.find("/ws/") != std::string::npos) << out;
  }
  EXPECT_TRUE(whole) << "the import did not end well on a disk with room for it";
  EXPECT_GT(failed, 16);
}

// A coverage import on a disk with room for part of what it writes, at
// sizes from none to nearly all of it: every run that fails names the file
// it could not write with the system's reason, also where the coverage
// cannot be made or built ("Error Creating Vok Coverage", "ERROR building
// coverage" follow that report).
TEST(TableImportSafety, EveryFullDiskErrorOfACoverageImportNamesTheFileAndTheReason) {
  const fs::path hydro = kLibrary / "hydro/f/j/hb/1500";
  if (!fs::is_directory(hydro)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  testkit::TempDir dir{"plx-covfull-"};
  const fs::path disk = dir / "disk";
  testkit::SmallDisk small(disk, 8 * 1024);
  if (!small.mounted()) GTEST_SKIP() << small.why();
  fs::create_directories(disk / "ws");
  testkit::spit(disk / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  const auto import = [&](const fs::path& vpf, const char* cov) {
    return vokrun_in(disk, {"plexmor", "VPFIMPORT", "COVER", vpf.string(), cov, "imp.ccf", "0"});
  };
  ASSERT_EQ(importtest::last_line(import(kLibrary / "libref", "ws/libref")), "status: AOK\n");
  long used = 0;
  for (const auto& e : fs::recursive_directory_iterator(disk)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0) used += (static_cast<long>(st.st_blocks) * 512 + 1023) / 1024;
  }
  const std::string reason = "No space left on device: " + disk.string() + "/ws/";
  int failed = 0;
  bool whole = false;
  for (long free_k = 0; free_k <= 7000 && !whole; free_k += 64) {
    SCOPED_TRACE(std::to_string(free_k) + " KB free");
    ASSERT_TRUE(small.resize(used + free_k)) << small.why();
    const std::string out = import(hydro, "ws/hydro");
    whole = importtest::last_line(out) == "status: AOK\n";
    if (whole) break;
    ++failed;
    EXPECT_NE(out.find(reason), std::string::npos) << out;
    for (const char* after : {"Error Creating Vok Coverage", "ERROR building coverage"}) {
      const std::size_t at = out.find(after);
      if (at != std::string::npos) {
        EXPECT_NE(out.rfind(reason, at), std::string::npos) << out;
      }
    }
  }
  EXPECT_TRUE(whole) << "the import did not end well on a disk with room for it";
  EXPECT_GT(failed, 20);
}

// The table import asked to end (SIGTERM to vokrun, which passes it on, a
// SIGTERM or a SIGINT to the converter) at moments from the converter's
// start to its end: it ends with a status, ERROR with the workspace byte
// for byte as it was, or AOK (asked after the import was whole) with the
// workspace as an import never asked leaves it; the workspace is
// consistent; the same import afterwards makes the table.
TEST(TableImportSafety, ATableImportAskedToEndAtAnyMomentEndsWithAStatusAndTheWorkspaceWhole) {
  if (!fs::exists(kRoads)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir base{"plx-tabsig-base-"};
  workspace_with_streams(base.path());
  const Tree before = tooltest::tree(base / "ws");
  // A whole run on a copy: how long it takes and what it makes.
  testkit::TempDir ref{"plx-tabsig-ref-"};
  fs::remove(ref.path());
  fs::copy(base.path(), ref.path(), fs::copy_options::recursive);
  const auto t0 = Clock::now();
  {
    const pid_t p = testkit::start_vokrun(ref.path(), kImportRoads, ref / "run.log");
    ASSERT_GT(p, 0);
    int st = 0;
    ::waitpid(p, &st, 0);
  }
  const long long whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
  const std::string whole_out = testkit::slurp(ref / "run.log");
  ASSERT_EQ(importtest::last_line(whole_out), "status: AOK\n") << whole_out;
  const Tree made = tooltest::tree(ref / "ws");
  const std::string expected = vmdump(ref.path());
  ASSERT_NE(made, before);

  enum class Target { vokrun, converter };
  const std::pair<int, Target> ways[] = {
      {SIGTERM, Target::vokrun}, {SIGTERM, Target::converter}, {SIGINT, Target::converter}};
  int taken_back = 0, runs = 0;
  for (int moment = 0; moment < 30; ++moment) {
    for (const auto& [signal, to] : ways) {
      const long long at = whole * moment / 24;
      SCOPED_TRACE(std::string(signal == SIGTERM ? "SIGTERM" : "SIGINT") + " to " +
                   (to == Target::vokrun ? "vokrun" : "the converter") + " after " + std::to_string(at) + " us of " +
                   std::to_string(whole));
      testkit::TempDir dir{"plx-tabsig-"};
      fs::remove(dir.path());
      fs::copy(base.path(), dir.path(), fs::copy_options::recursive);
      const pid_t p = testkit::start_vokrun(dir.path(), kImportRoads, dir / "killed.log");
      ASSERT_GT(p, 0);
      // The moments count from the converter's start.
      for (int i = 0; i < 100000 && testkit::descendants(p).empty() && !ended(p); ++i) ::usleep(20);
      ::usleep(static_cast<useconds_t>(at));
      std::vector<pid_t> run = testkit::descendants(p);
      if (to == Target::converter && run.empty()) continue;  // ended already
      ++runs;
      importtest::signal_run(p, to == Target::vokrun ? p : run.front(), signal, run);
      const std::string out = testkit::slurp(dir / "killed.log");
      const std::string status = importtest::last_line(out);
      const Tree now = tooltest::tree(dir / "ws");
      EXPECT_EQ(vmdump(dir.path(), "--check"), "consistent\n") << out;
      if (status == "status: ERROR\n") {
        ++taken_back;
        EXPECT_TRUE(now == before) << changes(before, now) << "\n" << out;
        const std::string again = vokrun_in(dir.path(), kImportRoads);
        EXPECT_EQ(importtest::last_line(again), "status: AOK\n") << again;
        EXPECT_EQ(vmdump(dir.path()), expected);
      } else {
        EXPECT_EQ(status, "status: AOK\n") << out;
        EXPECT_TRUE(now == made) << changes(made, now) << "\n" << out;
      }
    }
  }
  EXPECT_GT(runs, 40);
  EXPECT_GT(taken_back, 10) << "too few runs were asked to end before they were whole";
}

// What a table import killed at once (kill -9 of the whole run) leaves, at
// moments from its start to its end: the next run of another converter
// (a table export from the workspace) clears it, so that the workspace
// reads as before the import or with its whole table, consistent, no
// marker or orphan file left.
TEST(TableImportSafety, WhatAKilledTableImportLeftIsClearedByTheNextConverterRun) {
  if (!fs::exists(kRoads)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir base{"plx-tabkill-base-"};
  workspace_with_streams(base.path());
  const Tree before = tooltest::tree(base / "ws");
  testkit::TempDir ref{"plx-tabkill-ref-"};
  fs::remove(ref.path());
  fs::copy(base.path(), ref.path(), fs::copy_options::recursive);
  const auto t0 = Clock::now();
  ASSERT_EQ(importtest::last_line(vokrun_in(ref.path(), kImportRoads)), "status: AOK\n");
  const long long whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
  const Tree made = tooltest::tree(ref / "ws");
  int left = 0;
  // On a loaded machine the killed runs may take longer than the one
  // measured: the moments go round again until a kill fell while the
  // table was written.
  for (int moment = 0; moment < 24 || (left == 0 && moment < 96); ++moment) {
    const long long at = whole * (moment % 24) / 20 + (moment / 24) * whole / 60;
    SCOPED_TRACE("killed after " + std::to_string(at) + " us of " + std::to_string(whole));
    testkit::TempDir dir{"plx-tabkill-"};
    fs::remove(dir.path());
    fs::copy(base.path(), dir.path(), fs::copy_options::recursive);
    fs::create_directories(dir / "tmp");
    const pid_t p = testkit::start_vokrun(dir.path(), kImportRoads, dir / "killed.log", dir / "tmp");
    ASSERT_GT(p, 0);
    for (int i = 0; i < 100000 && testkit::descendants(p).empty() && !ended(p); ++i) ::usleep(20);
    ::usleep(static_cast<useconds_t>(at));
    ASSERT_TRUE(testkit::kill_tree(p));
    int st = 0;
    ::waitpid(p, &st, 0);
    const Tree killed = tooltest::tree(dir / "ws");
    if (killed != before && killed != made) ++left;
    fs::create_directories(dir / "db");
    const std::string out = vokrun_in(
        dir.path(), {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!STREAMS", dir / "db/streams.lft", "", "", "0", "0"});
    EXPECT_EQ(importtest::last_line(out), "status: AOK\n") << out;
    const Tree now = tooltest::tree(dir / "ws");
    EXPECT_TRUE(now == before || now == made) << changes(before, now) << "\n" << out;
    EXPECT_EQ(vmdump(dir.path(), "--check"), "consistent\n") << out;
  }
  // Kills that fell while the import wrote its table left something.
  EXPECT_GT(left, 0);
}

// Leftovers of killed imports of this user's (a marker of the table folder
// and a coverage folder, each naming a process that no longer runs, table
// files no entry names, a part-written rewrite of the directory), found
// by the next run of each converter: it clears them all and leaves the
// workspace's tables as they were. With a file of another user's in the
// table folder, nothing there is the run's to delete: the imports are
// refused before any work, naming it, and the exports, which only read the
// workspace, leave it all as it was.
TEST(TableImportSafety, EachConverterClearsWhatKilledImportsOfThisUserLeft) {
  if (!fs::exists(kRoads)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
  testkit::TempDir base{"plx-tableft-base-"};
  workspace_with_streams(base.path());
  const Tree tables = tooltest::tree(base / "ws");
  struct Converter {
    const char* what;
    std::vector<std::string> words;
    const char* status;
    bool writes_workspace;
  };
  const Converter converters[] = {
      {"a table import", {"plexmor", "VPFIMPORT", "MERO", kRoads.string(), "ws!VOK!ROADS", "", "0"}, "AOK", true},
      {"a table export",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!STREAMS", "db/streams.lft", "", "", "0", "0"},
       "AOK",
       false},
      {"a coverage import",
       {"plexmor", "VPFIMPORT", "COVER", (kLibrary / "libref").string(), "ws/libref", "imp.ccf", "0"},
       "AOK",
       true},
      // No coverage of the workspace is one it converts: it ends in error.
      {"a DFAD export", {"quandril", "1", "t:ws", "t:db/out.dfd"}, "ERROR", false},
  };
  for (const bool theirs : {false, true}) {
    if (theirs && ::geteuid() != 0) continue;
    for (const Converter& c : converters) {
      SCOPED_TRACE(std::string(c.what) + (theirs ? ", a file of another user's in the table folder" : ""));
      testkit::TempDir dir{"plx-tableft-"};
      fs::remove(dir.path());
      fs::copy(base.path(), dir.path(), fs::copy_options::recursive);
      fs::create_directories(dir / "db");
      testkit::spit(dir / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
      const fs::path ws = dir / "ws", md = ws / "mero";
      // Markers of runs that no longer run (process 1 never started at time 0).
      const auto marker = [](const fs::path& p) {
        testkit::spit(p, "1 0\n");
        ::chmod(p.c_str(), 0600);
      };
      marker(md / ".tables-unfinished");
      fs::create_directories(ws / "half");
      marker(ws / "half/.unfinished");
      testkit::spit(ws / "half/arc.adf", "part");
      testkit::spit(md / "vok0090.dat", "rows");
      testkit::spit(md / "vok0090.nit", "items");
      // A rewrite of the directory that a process no longer running left.
      const pid_t gone = ::fork();
      if (gone == 0) ::_exit(0);
      ::waitpid(gone, nullptr, 0);
      const fs::path rewrite = md / ("vok.dir.tmp." + std::to_string(gone) + ".k3Qx90aZ");
      testkit::spit(rewrite, "part");
      if (theirs) {
        testkit::spit(md / "vok0091.dat", "theirs");
        ASSERT_EQ(::chown((md / "vok0091.dat").c_str(), 12345, 12345), 0);
      }
      const std::string out = vokrun_in(dir.path(), c.words);
      const bool refused = theirs && c.writes_workspace;
      EXPECT_EQ(importtest::last_line(out), std::string("status: ") + (refused ? "ERROR" : c.status) + "\n") << out;
      if (refused) {
        EXPECT_NE(out.find(" Refused to write at <" + (md / "vok0091.dat").string() + ">: it belongs to another user."),
                  std::string::npos)
            << out;
      }
      for (const fs::path& p :
           {md / ".tables-unfinished", ws / "half", md / "vok0090.dat", md / "vok0090.nit", rewrite})
        EXPECT_EQ(fs::exists(p), theirs) << p << (theirs ? " is gone" : " stays") << "\n" << out;
      if (theirs) {
        EXPECT_TRUE(fs::exists(md / "vok0091.dat")) << out;
        continue;
      }
      // The tables of before are there as they were.
      const Tree now = tooltest::tree(ws);
      for (const auto& [name, bytes] : tables)
        if (name != "mero/vok.dir" && name != "mero") {
          EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << name << " changed\n" << out;
        }
      EXPECT_EQ(vmdump(dir.path(), "--check"), "consistent\n") << out;
    }
  }
}
