// Whole-file writes inside an import batch: which files are written in
// place and which keep the temporary file, and what a write that fails or
// is cut short leaves under the name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testkit/file_size_limit.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/atomic.hpp"
#include "vmbase/components.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/import_batch.hpp"

namespace fs = std::filesystem;
namespace base = vm::base;
using testkit::slurp;
using testkit::spit;

namespace {

ino_t inode(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

unsigned mode(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The names in `dir` other than those listed, as "a b ".
std::string other_names(const fs::path& dir, std::initializer_list<const char*> known) {
  std::string out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    bool listed = false;
    for (const char* k : known) listed = listed || n == k;
    if (!listed) out += n + " ";
  }
  return out;
}

using testkit::FileSizeLimit;

}  // namespace

// Each kind of target: whether a rewrite inside the batch goes in place (the
// file keeps its inode, no temporary file), and that the result is what the
// temporary file gives: the new content, mode 0644, another name of the old
// file and the file a link points to untouched.
TEST(BatchWrite, WhatIsWrittenInPlace) {
  struct Case {
    const char* what;
    // Makes the target inside the open batch (`ws` the workspace, `out` a
    // directory outside it); returns the target.
    std::function<fs::path(const fs::path& ws, const fs::path& out)> make;
    bool in_place;
    base::BatchWrite road = base::BatchWrite::in_place;
  };
  const Case cases[] = {
      {"a file the batch made",
       [](auto& ws, auto&) {
         base::commit_file(ws / "made", "old");
         return ws / "made";
       },
       true},
      {"a file the batch made, longer than what replaces it",
       [](auto& ws, auto&) {
         base::commit_file(ws / "made", "an old content longer than the new one");
         return ws / "made";
       },
       true},
      {"a new file", [](auto& ws, auto&) { return ws / "new"; }, true},
      {"a file in a directory the batch made",
       [](auto& ws, auto&) {
         fs::create_directory(ws / "cov");
         base::batch::adopt(ws / "cov");
         spit(ws / "cov/f", "old");
         ::chmod((ws / "cov/f").c_str(), 0644);
         return ws / "cov/f";
       },
       true},
      {"a file the batch made, gone since",
       [](auto& ws, auto&) {
         base::commit_file(ws / "gone", "old");
         fs::remove(ws / "gone");
         return ws / "gone";
       },
       true},
      {"a file of before the batch", [](auto& ws, auto&) { return ws / "before"; }, false},
      {"a file outside the workspace", [](auto&, auto& out) { return out / "f"; }, false},
      {"a registry the batch holds",
       [](auto& ws, auto&) {
         base::commit_file(ws / "reg", "old");
         base::batch::hold(ws / "reg", "old", "held", [](auto&, auto&, auto&) { return true; });
         return ws / "reg";
       },
       false},
      {"a link the batch made",
       [](auto& ws, auto& out) {
         spit(out / "linked", "old");
         fs::create_directory(ws / "lnk");
         base::batch::adopt(ws / "lnk");
         fs::create_symlink(out / "linked", ws / "lnk/f");
         return ws / "lnk/f";
       },
       false},
      {"a file the batch made with a second name",
       [](auto& ws, auto&) {
         base::commit_file(ws / "two", "old");
         fs::create_hard_link(ws / "two", ws / "second");
         return ws / "two";
       },
       false},
      {"a file the batch made with other permissions",
       [](auto& ws, auto&) {
         base::commit_file(ws / "perm", "old");
         fs::permissions(ws / "perm", fs::perms::owner_read | fs::perms::owner_write);
         return ws / "perm";
       },
       false},
      {"a file the batch made, the writer not in place",
       [](auto& ws, auto&) {
         base::commit_file(ws / "road", "old");
         return ws / "road";
       },
       false, base::BatchWrite::temporary},
      {"a file the batch made, the batch flushed since",
       [](auto& ws, auto&) {
         base::commit_file(ws / "flushed", "old");
         base::batch::flush();
         return ws / "flushed";
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir d;
    const fs::path ws = d / "ws", out = d / "out";
    fs::create_directories(ws);
    fs::create_directories(out);
    spit(ws / "before", "old");
    ::chmod((ws / "before").c_str(), 0644);
    spit(out / "f", "old");
    base::ImportBatch batch(ws);
    const fs::path target = c.make(ws, out);
    const ino_t was = inode(target);
    const std::string linked_was = fs::exists(out / "linked") ? slurp(out / "linked") : "";
    {
      base::AtomicFile f(target, c.road);
      EXPECT_EQ(f.in_place(), c.in_place);
      EXPECT_TRUE(f.write("new content"));
      EXPECT_TRUE(f.commit());
    }
    EXPECT_EQ(slurp(target), "new content");
    EXPECT_EQ(mode(target), 0644u);
    if (was != 0) {
      EXPECT_EQ(inode(target) == was, c.in_place);
    }
    if (fs::exists(ws / "second")) {
      EXPECT_EQ(slurp(ws / "second"), "old");
    }
    if (!linked_was.empty()) {
      EXPECT_EQ(slurp(out / "linked"), linked_was);
    }
    EXPECT_EQ(other_names(target.parent_path(), {"made", "new", "f", "gone", "before", "reg", "lnk", "cov", "two",
                                                 "second", "perm", "road", "flushed"}),
              "");
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(slurp(target), "new content");
  }
  // No batch: the temporary file.
  testkit::TempDir d;
  base::AtomicFile f(d / "f", base::BatchWrite::in_place);
  EXPECT_FALSE(f.in_place());
}

// A write that fails part way (the disk full) on a file written in place
// leaves no half-written file under its name: the file is gone, as a new
// file written through a temporary one would be; a file of before the
// batch keeps its content. The next write of the name works again.
TEST(BatchWrite, AWriteThatFailsPartWayLeavesNothingHalfWritten) {
  const struct {
    const char* what;
    bool made_in_batch, existed;
  } cases[] = {
      {"a file the batch made", true, true}, {"a new file", true, false}, {"a file of before the batch", false, true}};
  const std::string big(200000, 'x');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir d;
    const fs::path ws = d / "ws", target = ws / "f";
    fs::create_directories(ws);
    if (c.existed && !c.made_in_batch) spit(target, "old");
    base::ImportBatch batch(ws);
    if (c.existed && c.made_in_batch) {
      ASSERT_TRUE(base::commit_file(target, "old"));
    }
    {
      FileSizeLimit limit(100000);
      EXPECT_FALSE(base::commit_file(target, big));
    }
    if (c.made_in_batch) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(slurp(target), "old");
    }
    EXPECT_EQ(other_names(ws, {"f"}), "");
    // A writer given up before its commit leaves nothing either.
    if (c.made_in_batch) {
      base::AtomicFile f(target, base::BatchWrite::in_place);
      EXPECT_TRUE(f.in_place());
      EXPECT_TRUE(f.write("part"));
    }
    EXPECT_FALSE(c.made_in_batch && fs::exists(target));
    EXPECT_TRUE(base::commit_file(target, "again"));
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(slurp(target), "again");
    EXPECT_EQ(other_names(ws, {"f"}), "");
  }
}

// The commit fault hooks on a file written in place: phases 1 and 2 stop
// after the data is written (no flush inside a batch), 3 after the file is
// closed; each leaves what a crash there leaves (the file, whole, named by
// nothing but the batch) and no temporary file. The batch still flushes it.
TEST(BatchWrite, CommitFaultsOnAFileWrittenInPlace) {
  for (int phase = 1; phase <= 3; ++phase) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    testkit::TempDir d;
    const fs::path ws = d / "ws", target = ws / "f";
    fs::create_directories(ws);
    base::ImportBatch batch(ws);
    ASSERT_TRUE(base::commit_file(target, "old"));
    base::testing::set_commit_fault(phase);
    EXPECT_FALSE(base::commit_file(target, "new content"));
    EXPECT_TRUE(base::testing::commit_fault_struck());
    base::testing::set_commit_fault(0);
    EXPECT_EQ(slurp(target), "new content");
    EXPECT_EQ(other_names(ws, {"f"}), "");
    EXPECT_TRUE(base::batch::owns(target));
    EXPECT_TRUE(batch.commit());
  }
}

// A program handed the batch rewrites in place only what it made itself:
// what it was handed keeps the temporary file, so that a kill part way
// through leaves the batch as it was handed over (and what the program made
// is deleted).
TEST(BatchWrite, AProgramHandedTheBatchRewritesInPlaceOnlyWhatItMade) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed in its rewrites" : "ends");
    testkit::TempDir d;
    const fs::path ws = d / "ws";
    fs::create_directories(ws);
    base::ImportBatch batch(ws);
    ASSERT_TRUE(base::commit_file(ws / "parent", "parent's"));
    fs::create_directory(ws / "cov");
    base::batch::adopt(ws / "cov");
    ASSERT_TRUE(base::commit_file(ws / "cov/parent", "parent's"));
    const std::string entry = base::batch::hand_over();
    ASSERT_FALSE(entry.empty());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      base::testing::join_handed_batch(entry);
      bool ok = base::commit_file(ws / "kid", "kid's");
      {
        base::AtomicFile own(ws / "kid", base::BatchWrite::in_place), handed(ws / "parent", base::BatchWrite::in_place),
            handed_dir(ws / "cov/parent", base::BatchWrite::in_place);
        ok = ok && own.in_place() && !handed.in_place() && !handed_dir.in_place();
      }
      // A new file in a directory it was handed is its own.
      {
        base::AtomicFile f(ws / "cov/kid", base::BatchWrite::in_place);
        ok = ok && f.in_place() && f.write("kid's") && f.commit();
      }
      if (!ok) ::_exit(1);
      // Killed after the data of each rewrite is written, before its end.
      if (killed) base::testing::set_commit_fault(1);
      ok = base::commit_file(ws / "parent", "kid's rewrite") != killed;
      if (killed) base::testing::set_commit_fault(1);
      ok = ok && base::commit_file(ws / "kid", "kid's rewrite") != killed;
      if (!ok) ::_exit(1);
      if (killed) ::kill(::getpid(), SIGKILL);
      base::testing::hand_batch_back();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(killed, WIFSIGNALED(status)) << "the program's work failed";
    base::batch::take_back();
    EXPECT_EQ(slurp(ws / "parent"), killed ? "parent's" : "kid's rewrite");
    EXPECT_EQ(fs::exists(ws / "kid"), !killed);
    if (!killed) {
      EXPECT_EQ(slurp(ws / "kid"), "kid's rewrite");
    }
    EXPECT_EQ(slurp(ws / "cov/parent"), "parent's");
    EXPECT_EQ(fs::exists(ws / "cov/kid"), !killed);
    EXPECT_TRUE(batch.commit());
  }
}

// The threads that flush a batch's files at its end serve batch after
// batch, also in a process forked from one that ended batches (it has none
// of its parent's threads): each batch ends well and its files are there.
TEST(BatchWrite, BatchesEndWellOneAfterAnotherAndInAForkedProcess) {
  testkit::TempDir d;
  const auto run_batch = [&](const fs::path& ws) {
    fs::create_directories(ws);
    base::ImportBatch batch(ws);
    bool ok = true;
    for (int i = 0; i < 20; ++i) ok = ok && base::commit_file(ws / ("f" + std::to_string(i)), std::to_string(i));
    return ok && batch.commit() && slurp(ws / "f19") == "19";
  };
  ASSERT_TRUE(run_batch(d / "first"));
  ASSERT_TRUE(run_batch(d / "second"));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A flush that waited for threads that are not there ends here.
    ::alarm(30);
    ::_exit(run_batch(d / "child") && run_batch(d / "child again") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(run_batch(d / "third"));
}

// A copy onto a file the batch made goes in place, a copy onto its own
// source keeps it whole, and a copy that fails part way leaves no file.
TEST(BatchWrite, CopiesInsideTheBatch) {
  testkit::TempDir d;
  const fs::path ws = d / "ws";
  fs::create_directories(ws);
  spit(d / "src", std::string(200000, 's'));
  base::ImportBatch batch(ws);
  ASSERT_TRUE(base::commit_file(ws / "dst", "old"));
  const ino_t was = inode(ws / "dst");
  int st = -9;
  vm::VCOPY(vm::CFStr(d / "src"), vm::CFStr((ws / "dst").string()), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(slurp(ws / "dst"), slurp(d / "src"));
  EXPECT_EQ(inode(ws / "dst"), was);
  vm::VCOPY(vm::CFStr((ws / "dst").string()), vm::CFStr((ws / "dst").string()), st);
  EXPECT_EQ(slurp(ws / "dst"), slurp(d / "src"));
  {
    FileSizeLimit limit(100000);
    vm::VCOPY(vm::CFStr(d / "src"), vm::CFStr((ws / "dst").string()), st);
  }
  EXPECT_NE(st, 0);
  EXPECT_FALSE(fs::exists(ws / "dst"));
  EXPECT_EQ(other_names(ws, {}), "");
  EXPECT_TRUE(batch.commit());
}

// A directory or file the batch made, renamed: what the batch wrote there
// is flushed at its end under the new names (none is left unflushed under
// a name that is gone), and the batch still counts it as its own.
TEST(BatchWrite, RenamedFilesAreFlushedUnderTheirNewNames) {
  testkit::TempDir d;
  const fs::path ws = fs::weakly_canonical(d / "ws");
  fs::create_directories(ws);
  base::ImportBatch batch(ws);
  fs::create_directory(ws / "xxt0");
  base::batch::adopt(ws / "xxt0");
  ASSERT_TRUE(base::commit_file(ws / "xxt0/arc.adf", "arcs"));
  ASSERT_TRUE(base::commit_file(ws / "xxt0/cnt.adf", "centroids"));
  ASSERT_TRUE(base::commit_file(ws / "single.new", "one"));
  int st = -9;
  vm::DRENAM(vm::CFStr((ws / "xxt0").string()), vm::CFStr((ws / "cov").string()), st);
  ASSERT_EQ(st, 0);
  vm::DRENAM(vm::CFStr((ws / "single.new").string()), vm::CFStr((ws / "cov/single").string()), st);
  ASSERT_EQ(st, 0);
  const std::vector<std::string> want = {(ws / "cov/arc.adf").string(), (ws / "cov/cnt.adf").string(),
                                         (ws / "cov/single").string()};
  EXPECT_EQ(base::testing::awaiting_flush(), want);
  EXPECT_TRUE(base::batch::owns(ws / "cov/cnt.adf"));
  // Rewritten under its new name, it is still the batch's: written in place.
  const ino_t was = inode(ws / "cov/cnt.adf");
  ASSERT_TRUE(base::commit_file(ws / "cov/cnt.adf", "centroids again"));
  EXPECT_EQ(inode(ws / "cov/cnt.adf"), was);
  EXPECT_TRUE(batch.commit());
  EXPECT_EQ(base::testing::awaiting_flush(), std::vector<std::string>{});
  EXPECT_EQ(slurp(ws / "cov/cnt.adf"), "centroids again");
}

// The temporary files a killed rewrite left: those of a process that ended
// go, also while it is not yet reaped (a killed run's program whose parent
// was killed with it waits a while for the system's first process to reap
// it, and the same command runs again meanwhile); those of a running
// process, of this one, and names of another form stay.
TEST(BatchWrite, TemporaryFilesOfEndedProcessesAreRemoved) {
  testkit::TempDir d;
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  const pid_t running = ::fork();
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(ended, 0);
  ASSERT_GT(running, 0);
  // Not reaped yet: it stays a zombie until the waitpid below.
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT);
  const pid_t reaped = ::fork();
  if (reaped == 0) ::_exit(0);
  ::waitpid(reaped, nullptr, 0);
  const struct {
    std::string name;
    bool stays;
  } cases[] = {
      {"vok.dir.tmp." + std::to_string(ended), false},
      {"vok.dir.tmp." + std::to_string(reaped), false},
      {"vok.dir.tmp." + std::to_string(running), true},
      {"vok.dir.tmp." + std::to_string(::getpid()), true},
      {"vok.dir.tmp.x" + std::to_string(reaped), true},
      {"vok.dir.tmp.", true},
      {"vok.dir.tmp.0", true},
      {"vok.dir", true},
      // The private names of today's writers.
      {"vok.dir.tmp." + std::to_string(ended) + ".Zq81Kd0a", false},
      {"vok.dir.tmp." + std::to_string(reaped) + ".Zq81Kd0a", false},
      {"vok.dir.tmp." + std::to_string(running) + ".Zq81Kd0a", true},
      {"vok.dir.tmp." + std::to_string(::getpid()) + ".Zq81Kd0a", true},
      {"vok.dir.tmp." + std::to_string(reaped) + ".Zq81-d0a", true},
  };
  for (const auto& c : cases) spit(d / c.name, "x");
  base::remove_stale_temporaries(d.path());
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  ::waitpid(ended, nullptr, 0);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(d / c.name), c.stays) << c.name;
}

// The markers of unfinished work: the open batch's own are live while they
// are there, without their process being looked up; one that names a
// process that has ended stays stale inside the batch as outside it.
TEST(BatchWrite, MarkersOfTheOpenBatchAndOfEndedRuns) {
  testkit::TempDir d;
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  fs::create_directories(d / "ws/own");
  fs::create_directories(d / "ws/gone");
  fs::create_directories(d / "ws/killed");
  const fs::path own = d / "ws/own/.unfinished", gone = d / "ws/gone/.unfinished", killed = d / "ws/killed/.unfinished";
  // A run killed before: its marker names a process that no longer runs.
  spit(killed, std::to_string(ended) + " 1\n");
  {
    base::ImportBatch batch(d / "ws");
    ASSERT_TRUE(base::batch::write_marker(own));
    ASSERT_TRUE(base::batch::write_marker(gone));
    base::batch::note_marker(own);
    base::batch::note_marker(gone);
    fs::remove(gone);
    const struct {
      fs::path marker;
      base::batch::MarkerState state;
    } cases[] = {
        {own, base::batch::MarkerState::live},
        {gone, base::batch::MarkerState::none},
        {killed, base::batch::MarkerState::stale},
        {d / "ws/none/.unfinished", base::batch::MarkerState::none},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(base::batch::marker_state(c.marker), c.state) << c.marker;
      EXPECT_EQ(base::batch::marker_stale(c.marker), c.state == base::batch::MarkerState::stale) << c.marker;
    }
    ASSERT_TRUE(batch.commit());
  }
  // The batch removed its markers at its end; the killed run's stays.
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(base::batch::marker_state(killed), base::batch::MarkerState::stale);
  EXPECT_TRUE(base::batch::marker_stale(killed));
  // Outside a batch a marker is read: this process's own is live.
  ASSERT_TRUE(base::batch::write_marker(own));
  EXPECT_EQ(base::batch::marker_state(own), base::batch::MarkerState::live);
}
