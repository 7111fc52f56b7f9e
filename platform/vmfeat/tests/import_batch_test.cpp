// Tables and coverages made inside an import batch: what this process sees,
// what the workspace's directory names on disk and when, and what a process
// killed inside the batch leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "testkit/file_size_limit.hpp"
#include "testkit/files.hpp"
#include "testkit/locks.hpp"
#include "vmbase/import_batch.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;
using namespace vm;

namespace {

constexpr const char* kWorkspace = R"(
workspace ws
table ws!T
  item NAME C 8 8 -1
  rec NAME="a"
  rec NAME="b"
)";

// A new table NAME with one item and `n` records, closed again.
bool make_table(const std::string& ws, const char* name, int n) {
  int ch = 0;
  if (MERDEF(CFStr(std::string_view(name)), CFStr(ws), CFStr(""), 0, ch) != 0 || ch < 1) return false;
  bool ok = MERADI(ch, 0, CFStr("V"), CFStr(""), CFStr(""), feat::kChar, 8, 8, -1, 0, 0, 0, 0, 0, 0, 0) == 0;
  std::string rec(8, ' ');
  for (int r = 1; r <= n && ok; ++r) {
    rec.replace(0, std::to_string(r).size(), std::to_string(r));
    int st = 0;
    MERPUT(ch, r, rec.data(), st);
    ok = st == 0;
  }
  MERCLS(ch);
  return ok;
}

// The table's records as "r1,r2,...", or "<ch>" when it does not open.
std::string records(const std::string& ws, const char* name) {
  int ch = 0, n = 0, L = 0;
  MEROPN(CFStr(std::string_view(name)), CFStr(ws), CFStr(""), 1, ch, n, L);
  if (ch < 1) return "<" + std::to_string(ch) + ">";
  std::string out;
  std::vector<char> rec(static_cast<std::size_t>(L) + 1);
  for (int r = 1; r <= n; ++r) {
    int st = 0;
    MERGET(ch, r, rec.data(), st);
    std::string v(rec.data(), static_cast<std::size_t>(L));
    while (!v.empty() && v.back() == ' ') v.pop_back();
    out += (out.empty() ? "" : ",") + (st == 0 ? v : "<" + std::to_string(st) + ">");
  }
  MERCLS(ch);
  return out;
}

std::string names(const std::string& ws) {
  std::string out;
  for (const feat::DirEntry& e : feat::list_tables(fs::path(ws) / "mero", "VOK")) out += e.name + " ";
  return out;
}

// Runs `work` in another process, outside the batch; true when it did its
// work and exited.
template <class Work>
bool in_another_process(Work work) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    base::testing::abandon_import_batch();
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Inside the batch this process sees its new tables and coverage at once;
// the directory on disk names them only once the batch has ended, and then
// they read back as written.
TEST(ImportBatch, NewTablesAreNamedOnDiskOnlyWhenTheBatchEnds) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  const fs::path dirfile = fs::path(ws) / "mero/vok.dir";
  const std::string before = testkit::slurp(dirfile.string());
  {
    base::ImportBatch batch(ws);
    ASSERT_TRUE(make_table(ws, "NEW", 3));
    ASSERT_EQ(ccreatC((ws + "/cov").c_str(), 2), 0);
    EXPECT_EQ(cexistC((ws + "/cov").c_str()), 1);
    EXPECT_EQ(records(ws, "NEW"), "1,2,3");
    EXPECT_EQ(names(ws), "T NEW COV.TIC COV.BND ");
    EXPECT_EQ(testkit::slurp(dirfile.string()), before);
    EXPECT_TRUE(base::batch::owns(fs::path(ws) / "cov/dbltic.adf"));
    EXPECT_FALSE(base::batch::owns(dirfile));
    EXPECT_TRUE(batch.commit());
  }
  EXPECT_NE(testkit::slurp(dirfile.string()), before);
  EXPECT_EQ(names(ws), "T NEW COV.TIC COV.BND ");
  EXPECT_EQ(records(ws, "NEW"), "1,2,3");
  EXPECT_EQ(records(ws, "T"), "a,b");
  EXPECT_FALSE(base::batch::owns(fs::path(ws) / "cov/dbltic.adf"));
}

// A process killed inside the batch leaves the directory byte for byte as
// it was, its tables readable; what the batch wrote is named by nothing.
TEST(ImportBatch, AProcessKilledInsideTheBatchLeavesTheDirectoryAsBefore) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  const fs::path dirfile = fs::path(ws) / "mero/vok.dir";
  const std::string before = testkit::slurp(dirfile.string());
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    base::ImportBatch batch(ws);
    bool ok = make_table(ws, "NEW", 50) && ccreatC((ws + "/cov").c_str(), 2) == 0 && make_table(ws, "MORE", 5);
    ::kill(::getpid(), ok ? SIGKILL : SIGTERM);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL) << "the child's work inside the batch failed";
  EXPECT_EQ(testkit::slurp(dirfile.string()), before);
  EXPECT_EQ(names(ws), "T ");
  EXPECT_EQ(records(ws, "T"), "a,b");
  EXPECT_EQ(records(ws, "NEW"), "<-1>");
  // The next table made takes the place the lost one had.
  EXPECT_TRUE(make_table(ws, "AGAIN", 2));
  EXPECT_EQ(records(ws, "AGAIN"), "1,2");
}

// A crash just after a batch's end may lose the removal of its marker
// (the removal is not flushed on its own): the coverage, whole and named,
// then is no coverage, and the next batch in the workspace removes it whole,
// its tables with it, so that the workspace is as it was before the import.
TEST(ImportBatch, ACoverageWhoseMarkerOutlivedItsBatchIsRemovedWholeByTheNext) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  {
    base::ImportBatch batch(ws);
    ASSERT_EQ(ccreatC((ws + "/cov").c_str(), 2), 0);
    ASSERT_TRUE(batch.commit());
  }
  ASSERT_EQ(cexistC((ws + "/cov").c_str()), 1);
  ASSERT_FALSE(fs::exists(fs::path(ws) / "cov/.unfinished"));
  // The marker as the crash left it (this user's alone, as a run writes
  // it): its process (an id beyond any the kernel gives out) runs no more.
  testkit::spit(fs::path(ws) / "cov/.unfinished", "2147483647 1\n");
  fs::permissions(fs::path(ws) / "cov/.unfinished", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(cexistC((ws + "/cov").c_str()), 0);
  {
    base::ImportBatch batch(ws);
    ASSERT_EQ(ccreatC((ws + "/other").c_str(), 2), 0);
    ASSERT_TRUE(batch.commit());
  }
  EXPECT_FALSE(fs::exists(fs::path(ws) / "cov"));
  EXPECT_EQ(names(ws), "T OTHER.TIC OTHER.BND ");
  EXPECT_EQ(cexistC((ws + "/other").c_str()), 1);
  EXPECT_FALSE(fs::exists(fs::path(ws) / "other/.unfinished"));
  EXPECT_EQ(records(ws, "T"), "a,b");
}

// A table that existed before the batch, removed inside it, is removed on
// disk at once (with what the batch made so far); what follows is held again.
TEST(ImportBatch, AChangeToATableOfBeforeTheBatchIsCommittedAtOnce) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  base::ImportBatch batch(ws);
  ASSERT_TRUE(make_table(ws, "NEW", 2));
  ASSERT_EQ(merersC("T", ws.c_str(), ""), 0);
  const std::string after_erase = testkit::slurp((fs::path(ws) / "mero/vok.dir").string());
  ASSERT_TRUE(make_table(ws, "LATER", 1));
  EXPECT_EQ(testkit::slurp((fs::path(ws) / "mero/vok.dir").string()), after_erase);
  // What the disk names now: NEW without T.
  base::testing::abandon_import_batch();
  EXPECT_EQ(names(ws), "NEW ");
  EXPECT_EQ(records(ws, "NEW"), "1,2");
}

// Another process that would change the directory while a batch is open
// waits for the batch's end (the batch holds the directory's lock from its
// start), then finds what the batch made and makes its own beside it.
TEST(ImportBatch, AnotherProcessWaitsForTheBatchsEnd) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  base::ImportBatch batch(ws);
  ASSERT_TRUE(make_table(ws, "NEW", 2));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    base::testing::abandon_import_batch();
    ::_exit(make_table(ws, "OTHER", 1) ? 0 : 1);
  }
  // The other process blocks on the directory's lock; had it not waited, it
  // would end (and be refused below) instead.
  int status = 0;
  bool ended = false;
  EXPECT_TRUE(testkit::wait_until_waiting_for_lock(pid, "", 120, [&] {
    ended = ended || ::waitpid(pid, &status, WNOHANG) == pid;
    return ended;
  })) << "the other process did not wait for the batch";
  EXPECT_TRUE(batch.commit());
  if (!ended) {
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(names(ws), "T NEW OTHER ");
  EXPECT_EQ(records(ws, "NEW"), "1,2");
  EXPECT_EQ(records(ws, "OTHER"), "1");
}

// Another process changing the directory during the batch (once the batch
// has let its lock go, as it does for a program that reads the workspace
// from disk): entries the batch did not touch stay as it left them; the
// same entry taken by both is refused and the disk keeps the other
// process's change whole.
TEST(ImportBatch, ChangesOfAnotherProcessAreMergedOrRefused) {
  for (const bool clash : {false, true}) {
    SCOPED_TRACE(clash ? "the same entry" : "another entry");
    vmfix::TempWorkspace w(kWorkspace);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string ws = w / "ws";
    base::ImportBatch batch(ws);
    ASSERT_TRUE(make_table(ws, "NEW", 2));
    base::batch::release_locks();
    ASSERT_TRUE(
        in_another_process([&] { return clash ? make_table(ws, "OTHER", 1) : merersC("T", ws.c_str(), "") == 0; }));
    EXPECT_EQ(batch.commit(), !clash);
    EXPECT_EQ(names(ws), clash ? "T OTHER " : "NEW ");
    EXPECT_EQ(records(ws, clash ? "OTHER" : "NEW"), clash ? "1" : "1,2");
  }
}

// A change to a table of before the batch whose commit fails (another
// process changed the same entry meanwhile) stays owed: every later change
// of the directory inside the batch tries the commit again, and fails as
// long as the clash lasts; the disk keeps the other process's change.
TEST(ImportBatch, AFailedCommitOfAChangeToATableOfBeforeTheBatchIsTriedAgain) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = w / "ws";
  base::ImportBatch batch(ws);
  ASSERT_TRUE(make_table(ws, "NEW", 2));
  base::batch::release_locks();
  ASSERT_TRUE(in_another_process([&] {
    int st = -9;
    MERRNF(CFStr("T"), CFStr("U"), CFStr(ws), CFStr(""), st);
    return st == 0;
  }));
  const std::string disk = testkit::slurp((fs::path(ws) / "mero/vok.dir").string());
  EXPECT_NE(merersC("T", ws.c_str(), ""), 0);
  // A table made afterwards, and a rename of one the batch made: each
  // change tries the owed commit again.
  EXPECT_FALSE(make_table(ws, "LATER", 1));
  int st = 0;
  MERRNF(CFStr("NEW"), CFStr("NEWER"), CFStr(ws), CFStr(""), st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(testkit::slurp((fs::path(ws) / "mero/vok.dir").string()), disk);
  EXPECT_FALSE(batch.commit());
  EXPECT_EQ(names(ws), "U ");
}

// A program handed the batch (as the topology build's programs are) makes
// its tables inside it: once it hands the batch back this process sees
// them, the disk names them only at the batch's end. One killed before it
// hands the batch back leaves nothing: its files are deleted, the batch
// goes on as it was handed over.
TEST(ImportBatch, AProgramHandedTheBatchWritesInsideIt) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ends");
    vmfix::TempWorkspace w(kWorkspace);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string ws = w / "ws";
    const fs::path mero = fs::path(ws) / "mero", dirfile = mero / "vok.dir";
    const std::string before = testkit::slurp(dirfile.string());
    auto files = [&] {
      std::string out;
      std::set<std::string> sorted;
      for (const auto& e : fs::directory_iterator(mero)) sorted.insert(e.path().filename().string());
      for (const std::string& f : sorted) out += f + " ";
      return out;
    };
    base::ImportBatch batch(ws);
    ASSERT_TRUE(make_table(ws, "NEW", 2));
    const std::string mero_files = files();
    const std::string entry = base::batch::hand_over();
    ASSERT_FALSE(entry.empty());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      base::testing::join_handed_batch(entry);
      const bool ok = make_table(ws, "KID", 3) && ccreatC((ws + "/kidcov").c_str(), 2) == 0 &&
                      names(ws) == "T NEW KID KIDCOV.TIC KIDCOV.BND ";
      if (!ok) ::_exit(1);
      if (killed) ::kill(::getpid(), SIGKILL);
      base::testing::hand_batch_back();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(killed, WIFSIGNALED(status)) << "the program's work inside the batch failed";
    // The hand-over lives in a directory only its owner can enter.
    const fs::path handoff_dir = fs::path(entry.substr(entry.find('=') + 1)).parent_path();
    EXPECT_EQ(fs::status(handoff_dir).permissions(), fs::perms::owner_all);
    // A name outside the workspace in a killed program's list is not deleted.
    const fs::path outside = w / "outside.txt";
    testkit::spit(outside.string(), "keep");
    if (killed) {
      int lists = 0;
      for (const auto& e : fs::directory_iterator(handoff_dir))
        if (e.path().extension() == ".made") {
          std::ofstream(e.path(), std::ios::app | std::ios::binary) << outside.string() << '\0';
          ++lists;
        }
      EXPECT_EQ(lists, 1);
    }
    base::batch::take_back();
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(testkit::slurp(dirfile.string()), before);
    if (killed) {
      EXPECT_EQ(names(ws), "T NEW ");
      EXPECT_EQ(files(), mero_files);
      EXPECT_FALSE(fs::exists(fs::path(ws) / "kidcov"));
    } else {
      EXPECT_EQ(names(ws), "T NEW KID KIDCOV.TIC KIDCOV.BND ");
      EXPECT_EQ(records(ws, "KID"), "1,2,3");
      EXPECT_TRUE(base::batch::owns(fs::path(ws) / "kidcov/dbltic.adf"));
    }
    EXPECT_TRUE(batch.commit());
    EXPECT_FALSE(fs::exists(handoff_dir));
    EXPECT_EQ(names(ws), killed ? "T NEW " : "T NEW KID KIDCOV.TIC KIDCOV.BND ");
    EXPECT_EQ(records(ws, "NEW"), "1,2");
    if (!killed) {
      EXPECT_EQ(records(ws, "KID"), "1,2,3");
    }
    EXPECT_EQ(records(ws, "T"), "a,b");
  }
}

// A table's item file rewritten while the disk fills up (a write stopped
// part way): a table the batch made, written in place, loses the file (a
// half-written item list stays under no name) and the import's clean-up
// removes the table; a table of before the batch keeps its item list (the
// temporary file). Either way the workspace is consistent after the batch.
TEST(ImportBatch, AnItemFileWriteStoppedPartWayLeavesNothingHalfWritten) {
  for (const bool made_in_batch : {true, false}) {
    SCOPED_TRACE(made_in_batch ? "a table the batch made" : "a table of before the batch");
    vmfix::TempWorkspace w(kWorkspace);
    ASSERT_TRUE(w.ok()) << w.error();
    const std::string ws = w / "ws";
    const fs::path mero = fs::path(ws) / "mero";
    const char* const name = made_in_batch ? "NEW" : "T";
    base::ImportBatch batch(ws);
    if (made_in_batch) {
      ASSERT_TRUE(make_table(ws, "NEW", 0));
    }
    int ch = 0, n = 0, L = 0;
    MEROPN(CFStr(std::string_view(name)), CFStr(ws), CFStr(""), 2, ch, n, L);
    ASSERT_GT(ch, 0);
    // Items enough that the item file is larger than the first write to it
    // can be once the limit is set.
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(MERADI(ch, 0, CFStr("I" + std::to_string(i)), CFStr(""), CFStr(""), feat::kChar, 4, 4, -1, 0, 0, 0, 0,
                       0, 0, 0),
                0);
    fs::path nit;
    std::uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(mero))
      if (e.path().extension() == ".nit" && e.file_size() > size) nit = e.path(), size = e.file_size();
    ASSERT_GT(size, 200u);
    const std::string whole = testkit::slurp(nit.string());
    int added = 0;
    {
      const testkit::FileSizeLimit limit(size / 2);
      added = MERADI(ch, 0, CFStr("LAST"), CFStr(""), CFStr(""), feat::kChar, 4, 4, -1, 0, 0, 0, 0, 0, 0, 0);
    }
    EXPECT_NE(added, 0);
    MERCLS(ch);
    if (made_in_batch) {
      EXPECT_FALSE(fs::exists(nit));
      EXPECT_EQ(records(ws, name).front(), '<');
      // The failed import's clean-up.
      EXPECT_EQ(merersC(name, ws.c_str(), ""), 0);
    } else {
      EXPECT_EQ(testkit::slurp(nit.string()), whole);
      EXPECT_EQ(records(ws, name), "a,b");
    }
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(names(ws), "T ");
    std::string report;
    EXPECT_TRUE(vmfix::check(ws, report)) << report;
    for (const auto& e : fs::directory_iterator(mero))
      EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
  }
}

// Tolerances set inside the batch: for a coverage the batch made, the new
// tolerance file is left to the batch's flush under its own name; for a
// coverage of before the batch it replaces the old file at once. Either
// way it reads back as set and no temporary file is left.
TEST(ImportBatch, TolerancesSetInsideTheBatchAreFlushedUnderTheirName) {
  vmfix::TempWorkspace w(kWorkspace);
  ASSERT_TRUE(w.ok()) << w.error();
  const std::string ws = fs::weakly_canonical(w / "ws").string();
  ASSERT_EQ(ccreatC((ws + "/old").c_str(), 2), 0);
  const int codes[2] = {1, 3};
  const int status[2] = {2, 2};
  const double values[2] = {0.5, 0.25};
  base::ImportBatch batch(ws);
  ASSERT_EQ(ccreatC((ws + "/new").c_str(), 2), 0);
  for (const char* cov : {"new", "old"}) {
    SCOPED_TRACE(cov);
    const std::string c = ws + "/" + cov;
    ASSERT_EQ(tolsetC(c.c_str(), 2, codes, status, values), 0);
    int got_status[2] = {};
    double got[2] = {};
    ASSERT_EQ(tolgetC(c.c_str(), 2, codes, got_status, got), 0);
    EXPECT_EQ(got[0], 0.5);
    EXPECT_EQ(got[1], 0.25);
    EXPECT_EQ(got_status[1], 2);
    for (const auto& e : fs::directory_iterator(c))
      EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
  }
  const std::vector<std::string> waiting = base::testing::awaiting_flush();
  EXPECT_NE(std::find(waiting.begin(), waiting.end(), ws + "/new/tol.adf"), waiting.end());
  EXPECT_EQ(std::find(waiting.begin(), waiting.end(), ws + "/old/tol.adf"), waiting.end());
  EXPECT_TRUE(batch.commit());
}
