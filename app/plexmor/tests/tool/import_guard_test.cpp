// The coverage import and the table import in a workspace that every user
// may write (mode 1777), against what a second local user puts there: a
// record of an unfinished import, a link where the import writes, a lock
// held on the workspace's table folder. Nothing of the other user's is
// acted on, nothing outside the target changes, and every run ends with
// its status and message in bounded time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "import_fixture.hpp"
#include "testkit/process_tree.hpp"
#include "testkit/files.hpp"
#include "testkit/locks.hpp"
#include "testkit/other_user.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/swaps.hpp"
#include "testkit/temp_dir.hpp"
#include "vmfeat/mero.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kLibrary = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";
const fs::path kHydro = kLibrary / "hydro/f/j/hb/1500";
const fs::path kLibref = kLibrary / "libref";

std::string vmdump(const fs::path& dir, const std::string& ws, const char* option = "") {
  return testkit::run_shell("cd '" + dir.string() + "' && '" + testkit::built("vmdump") + "' '" + ws + "' " + option +
                            " 2>&1")
      .out;
}

// What a run left: its output, whether it ended within its time, and the
// seconds it took.
struct Outcome {
  std::string out;
  bool in_time = false;
  double seconds = 0;
};

// Runs vokrun with `words` in `dir`, killed (with every program below it)
// when it has not ended after `limit` seconds.
Outcome run_bounded(const fs::path& dir, const std::vector<std::string>& words, double limit = 120) {
  const auto t0 = Clock::now();
  const fs::path log = dir / "run.log";
  const pid_t p = testkit::start_vokrun(dir, words, log);
  Outcome r;
  if (p <= 0) return r;
  int st = 0;
  while (::waitpid(p, &st, WNOHANG) == 0) {
    if (Clock::now() - t0 > std::chrono::duration<double>(limit)) {
      testkit::kill_tree(p);
      ::waitpid(p, &st, 0);
      r.out = testkit::slurp(log);
      return r;
    }
    ::usleep(2000);
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.in_time = true;
  r.out = testkit::slurp(log);
  fs::remove(log);
  return r;
}

// The tables of workspace `ws` named with `prefix`.
std::vector<std::string> tables(const fs::path& ws, const std::string& prefix) {
  std::vector<std::string> out;
  for (const vm::feat::DirEntry& e : vm::feat::list_tables(ws / "mero", "VOK", prefix)) out.push_back(e.name);
  return out;
}

// Every entry under `root` with its bytes, its kind, owner and mode.
std::map<std::string, std::string> entries(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    std::string v = std::to_string(st.st_uid) + " " + std::to_string(st.st_mode) + " ";
    if (S_ISREG(st.st_mode)) v += testkit::slurp(it->path());
    else if (S_ISLNK(st.st_mode)) v += fs::read_symlink(it->path(), ec).string();
    out[fs::relative(it->path(), root).string()] = v;
  }
  return out;
}

class ImportGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kLibrary)) GTEST_SKIP() << "no VPF test library at " << kLibrary;
    std::string why;
    other_ = testkit::other_user(why);
    if (!other_) GTEST_SKIP() << why;
    ASSERT_TRUE(testkit::make_shared_folder(shared()));
    testkit::spit(dir_ / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
    // A folder of this user's own that no one else may enter, with a file.
    fs::create_directories(mine());
    ::chmod(mine().c_str(), 0700);
    testkit::spit(mine() / "keep", "mine\n");
  }
  void TearDown() override { ::unsetenv("VOK_LOCK_WAIT"); }

  fs::path shared() const { return fs::path(dir_.path()) / "shared"; }
  fs::path mine() const { return fs::path(dir_.path()) / "mine"; }
  // As the other user; false when that failed.
  bool as_other(const std::function<int()>& fn) { return testkit::run_as(*other_, fn) == 0; }
  std::vector<std::string> cover_import(const fs::path& vpf, const std::string& cover) const {
    return {"plexmor", "VPFIMPORT", "COVER", vpf.string(), cover, (fs::path(dir_.path()) / "imp.ccf").string(), "0"};
  }
  std::vector<std::string> table_import(const std::string& table) const {
    return {"plexmor", "VPFIMPORT", "MERO", (kLibrary / "hydro/int.vdt").string(), table, "", "0"};
  }

  testkit::TempDir dir_{"plx-guard-"};
  std::optional<testkit::OtherUser> other_;
};

}  // namespace

// Records of an unfinished import that the other user made in a workspace
// of this user's that was once open to her, beside this user's coverage
// "roads" (a folder "ROADS" with a marker naming a process that no longer
// runs, one whose marker is a pipe, one whose marker is a link to this
// user's own marker of a killed import): the next import is refused
// before any work, naming one of her folders, and nothing changes. A
// workspace that others may write, sticky or not, is refused itself.
TEST_F(ImportGuard, AnotherUsersRecordsOfUnfinishedImportsAreLeftAlone) {
  const fs::path ws = shared() / "ws";
  fs::create_directory(ws);
  Outcome r = run_bounded(dir_.path(), cover_import(kHydro, (ws / "roads").string()));
  ASSERT_EQ(importtest::last_line(r.out), "status: AOK\n") << r.out;
  const std::vector<std::string> roads_tables = tables(ws, "ROADS.");
  ASSERT_FALSE(roads_tables.empty());
  // A marker of this user's own, of a killed import, outside the workspace.
  testkit::spit(mine() / ".unfinished", "1 0\n");
  ::chmod((mine() / ".unfinished").c_str(), 0600);
  ASSERT_EQ(::chmod(ws.c_str(), 01777), 0);
  r = run_bounded(dir_.path(), cover_import(kLibref, (ws / "ref").string()), 60);
  EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(r.out.find(" Refused to write below <" + ws.string() + ">: others may write it."), std::string::npos)
      << r.out;
  ASSERT_TRUE(as_other([&] {
    for (const char* d : {"ROADS", "PIPED", "LINKED"})
      if (::mkdir((ws / d).c_str(), 0755) != 0) return 1;
    testkit::spit(ws / "ROADS/.unfinished", "1 0\n");
    testkit::spit(ws / "ROADS/dbltic.adf", "");
    if (::mkfifo((ws / "PIPED/.unfinished").c_str(), 0644) != 0) return 2;
    return ::symlink((mine() / ".unfinished").c_str(), (ws / "LINKED/.unfinished").c_str()) == 0 ? 0 : 3;
  }));
  ASSERT_EQ(::chmod(ws.c_str(), 0755), 0);
  const auto before = entries(ws);
  const auto outside = entries(mine());

  r = run_bounded(dir_.path(), cover_import(kLibref, (ws / "ref").string()), 60);
  ASSERT_TRUE(r.in_time) << "the import did not end: " << r.out;
  EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_TRUE(r.out.find(">: it belongs to another user.") != std::string::npos &&
              (r.out.find(" Refused to write below <" + (ws / "ROADS").string()) != std::string::npos ||
               r.out.find(" Refused to write below <" + (ws / "PIPED").string()) != std::string::npos ||
               r.out.find(" Refused to write below <" + (ws / "LINKED").string()) != std::string::npos))
      << r.out;
  EXPECT_TRUE(entries(ws) == before) << tooltest::tree_diff(before, entries(ws));
  EXPECT_EQ(tables(ws, "ROADS."), roads_tables);
  EXPECT_TRUE(entries(mine()) == outside);
  EXPECT_EQ(vmdump(dir_.path(), ws.string(), "--check"), "consistent\n");
}

// A link of the other user's where an import writes, in a folder that
// others may write, pointing into a folder of this user's own: the table
// folder of the workspace, the workspace itself, the coverage, its point
// coverage. Each import ends in error saying which link it refused, and
// nothing changes: not the folder the link points to, not the shared one.
TEST_F(ImportGuard, AnotherUsersLinkWhereTheImportWritesIsRefused) {
  struct Case {
    const char* what;
    const char* link;  // the other user's link in the shared folder, to mine()
    std::function<std::vector<std::string>()> words;
  };
  const fs::path s = shared();
  const Case cases[] = {
      {"the coverage import, its workspace's table folder a link", "ws/mero",
       [&] { return cover_import(kHydro, (s / "ws/hydro").string()); }},
      {"the table import, its workspace's table folder a link", "ws/mero",
       [&] { return table_import((s / "ws").string() + "!VOK!INTVDT"); }},
      {"the workspace a link", "wsl", [&] { return cover_import(kHydro, (s / "wsl/hydro").string()); }},
      {"the coverage a link", "ws/hydro", [&] { return cover_import(kHydro, (s / "ws/hydro").string()); }},
      {"the point coverage a link", "ws/hydropnt", [&] { return cover_import(kHydro, (s / "ws/hydro").string()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(s / "ws");
    fs::remove_all(s / "wsl");
    // This user's workspace, once open to her: her link stays in it.
    ASSERT_TRUE(testkit::make_shared_folder((s / "ws").string()));
    ASSERT_TRUE(as_other([&] { return ::symlink(mine().c_str(), (s / c.link).c_str()); }));
    ASSERT_EQ(::chmod((s / "ws").c_str(), 0755), 0);
    const auto there = entries(mine()), before = entries(s);
    const Outcome r = run_bounded(dir_.path(), c.words(), 60);
    ASSERT_TRUE(r.in_time) << r.out;
    EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find("Refused to write below <" + (s / c.link).string() + ">: it is a link of another user."),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(entries(mine()) == there) << tooltest::tree_diff(there, entries(mine()));
    EXPECT_TRUE(entries(s) == before) << tooltest::tree_diff(before, entries(s));
  }
}

// The other user holds a shared lock on the lock file of the workspace's
// table folder (one made open to every user, as runs made it before): an
// import waits for it a bounded time, saying for what, then ends in error
// naming the folder, the workspace as it was, and the lock file is this
// user's alone from then on. The same lock held by a run of this user's
// own is waited for as long as it takes.
TEST_F(ImportGuard, AnotherUsersLockHoldsNoImportForGood) {
  const fs::path ws = shared() / "ws";
  fs::create_directory(ws);
  Outcome r = run_bounded(dir_.path(), cover_import(kLibref, (ws / "ref").string()));
  ASSERT_EQ(importtest::last_line(r.out), "status: AOK\n") << r.out;
  const fs::path lock = ws / "mero/vok.lck";
  ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
  // The other user's process that holds the lock, until it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_TRUE(as_other([&] {
    const int fd = ::open(lock.c_str(), O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_SH) != 0) return 1;
    const pid_t holder = ::fork();
    if (holder < 0) return 2;
    if (holder == 0) {
      ::sleep(120);
      ::_exit(0);
    }
    return ::write(ready[1], &holder, sizeof holder) == sizeof holder ? 0 : 3;
  }));
  pid_t holder = 0;
  ASSERT_EQ(::read(ready[0], &holder, sizeof holder), static_cast<ssize_t>(sizeof holder));
  ::close(ready[0]);
  ::close(ready[1]);
  struct Killer {
    pid_t p;
    ~Killer() { ::kill(p, SIGKILL); }
  } killer{holder};
  ::setenv("VOK_LOCK_WAIT", "1", 1);
  const auto before = entries(ws);
  for (const auto& words : {cover_import(kHydro, (ws / "hydro").string()), table_import(ws.string() + "!VOK!INTVDT")}) {
    SCOPED_TRACE(words[2]);
    r = run_bounded(dir_.path(), words, 60);
    ASSERT_TRUE(r.in_time) << r.out;
    EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find(" Waiting up to 1 s for <" + (ws / "mero").string() + ">"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Gave up waiting for the lock on <" + (ws / "mero").string() + ">"), std::string::npos)
        << r.out;
    EXPECT_LT(r.seconds, 30);
    auto now = entries(ws), expected = before;
    expected.erase("mero/vok.lck");
    now.erase("mero/vok.lck");
    EXPECT_TRUE(now == expected) << tooltest::tree_diff(expected, now);
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  ::kill(holder, SIGKILL);
  for (int i = 0; i < 5000 && ::kill(holder, 0) == 0; ++i) ::usleep(1000);

  // This user's own lock, held past the bound: the import waits on, and
  // ends well once the lock is let go.
  ::setenv("VOK_LOCK_WAIT", "0.2", 1);
  const int fd = ::open(lock.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const pid_t p = testkit::start_vokrun(dir_.path(), cover_import(kHydro, (ws / "hydro").string()),
                                        fs::path(dir_.path()) / "own.log");
  ASSERT_GT(p, 0);
  EXPECT_TRUE(testkit::wait_until_waiting_for_lock(0, lock.string(), 60)) << "the import did not wait";
  ::sleep(1);
  int st = 0;
  EXPECT_EQ(::waitpid(p, &st, WNOHANG), 0)
      << "the import gave up on a lock of this user's own: " << testkit::slurp(fs::path(dir_.path()) / "own.log");
  ::flock(fd, LOCK_UN);
  ::close(fd);
  ::waitpid(p, &st, 0);
  const std::string out = testkit::slurp(fs::path(dir_.path()) / "own.log");
  EXPECT_EQ(importtest::last_line(out), "status: AOK\n") << out;
}

namespace {

// The words of a coverage import of the hydrography tile into `cover`.
std::vector<std::string> hydro_import(const fs::path& dir, const std::string& cover) {
  return {"plexmor", "VPFIMPORT", "COVER", kHydro.string(), cover, (dir / "imp.ccf").string(), "0"};
}

}  // namespace

// A workspace in a folder that others may write and that is not sticky, or
// a group folder with another member, or another user's workspace: both
// imports are refused before any work, naming the folder, and nothing is
// made there.
TEST_F(ImportGuard, FoldersOthersMayChangeAreRefusedBeforeAnyWork) {
  struct Case {
    const char* what;
    mode_t mode;
    bool her_group, hers;
    std::string says;
  };
  const Case cases[] = {
      {"open folder", 0777, false, false, "others may write it and it is not sticky."},
      {"group folder with another member", 02770, true, false, "users of its group may write it and it is not sticky."},
      {"her workspace", 0755, false, true, "it belongs to another user."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path place = fs::path(dir_.path()) / ("place" + std::to_string(&c - cases));
    fs::create_directory(place);
    if (c.hers) {
      ASSERT_EQ(::chown(place.c_str(), other_->uid, other_->gid), 0);
    }
    if (c.her_group) {
      ASSERT_EQ(::chown(place.c_str(), 0, other_->gid), 0);
    }
    ASSERT_EQ(::chmod(place.c_str(), c.mode), 0);
    for (const auto& words :
         {hydro_import(dir_.path(), (place / "hydro").string()), table_import((place).string() + "!VOK!INTVDT")}) {
      const Outcome r = run_bounded(dir_.path(), words, 60);
      ASSERT_TRUE(r.in_time) << r.out;
      EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
      EXPECT_NE(r.out.find("Refused to write below <" + place.string() + ">: " + c.says), std::string::npos) << r.out;
      EXPECT_TRUE(fs::is_empty(place)) << "nothing made there";
    }
  }
}

// She swaps her own entries of a shared folder (a folder and a link to
// this user's private folder, in turn) and tries to take this user's
// entries, in a loop, while imports run into this user's workspace there:
// in a sticky folder each ends AOK with a workspace that checks whole, and
// nothing of this user's private folder changes. With the folder not
// sticky, each is refused before any work; a workspace others may write
// is refused, sticky or not.
TEST_F(ImportGuard, HerSwapsWhileImportsRunChangeNothingOutsideTheTarget) {
  for (const mode_t mode : {mode_t{01777}, mode_t{0777}}) {
    SCOPED_TRACE(mode == 01777 ? "sticky" : "open, not sticky");
    const fs::path place = shared() / (mode == 01777 ? "sticky" : "open"), ws = place / "ws";
    ASSERT_TRUE(testkit::make_shared_folder(place.string()));
    ASSERT_EQ(::chmod(place.c_str(), mode), 0);
    fs::create_directory(ws);
    // A workspace others may write is refused itself, sticky or not.
    {
      ASSERT_EQ(::chmod(ws.c_str(), 01777), 0);
      const Outcome r = run_bounded(dir_.path(), table_import(ws.string() + "!VOK!T"), 60);
      EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
      const std::string open =
          "Refused to write below <" + place.string() + ">: others may write it and it is not sticky.";
      const std::string sticky = "Refused to write below <" + ws.string() + ">: others may write it.";
      EXPECT_NE(r.out.find(mode == 01777 ? sticky : open), std::string::npos) << r.out;
      EXPECT_TRUE(fs::is_empty(ws));
      ASSERT_EQ(::chmod(ws.c_str(), 0755), 0);
    }
    const fs::path stop = place / "stop";
    const auto there = entries(mine());
    const std::string target = mine().string();
    std::thread swapper([&] {
      testkit::run_as(
          *other_, [&] { return testkit::swap_entries(place.string(), target, stop.string()); }, 120);
    });
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    while (testkit::race_goes_on(start, runs, std::chrono::seconds(60))) {
      // A coverage import, then a table import, in turn.
      const std::string cover = (ws / ("h" + std::to_string(runs))).string();
      const bool table = runs % 2 == 1;
      const Outcome r = run_bounded(
          dir_.path(),
          table ? table_import(ws.string() + "!VOK!T" + std::to_string(runs)) : hydro_import(dir_.path(), cover), 60);
      ++runs;
      ASSERT_TRUE(r.in_time) << r.out;
      if (mode == 01777) {
        EXPECT_EQ(importtest::last_line(r.out), "status: AOK\n") << r.out;
      } else {
        EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
        EXPECT_TRUE(r.out.find("Refused to write below <" + place.string() +
                               ">: others may write it and it is not sticky.") != std::string::npos ||
                    r.out.find(">: it is a link of another user.") != std::string::npos)
            << r.out;
        EXPECT_FALSE(fs::exists(fs::symlink_status(cover)));
      }
      if (runs > 200 || ::testing::Test::HasFailure()) break;
    }
    testkit::spit(stop, "");
    swapper.join();
    EXPECT_TRUE(entries(mine()) == there) << tooltest::tree_diff(there, entries(mine()));
    if (mode == 01777) {
      EXPECT_EQ(testkit::run_program({testkit::built("vmdump"), ws.string(), "--check"}, dir_).code, 0);
    }
    std::printf("%s: %d imports\n", mode == 01777 ? "sticky" : "open", runs);
  }
}

// The TIN the control file names is checked with the coverage, before any
// work: one in a folder of hers ends the import in error naming the
// folder, with nothing made in the workspace or there.
TEST_F(ImportGuard, TheControlFilesTinIsCheckedWithTheCoverage) {
  const fs::path ws = shared() / "ws", hers = shared() / "hers";
  fs::create_directory(ws);
  ASSERT_TRUE(as_other([&] { return ::mkdir(hers.c_str(), 0755); }));
  const fs::path ccf = fs::path(dir_.path()) / "tin.ccf";
  testkit::spit(ccf, "IMPORT\nTIN " + (hers / "T").string() + "\nEND\n");
  const Outcome r = run_bounded(
      dir_.path(), {"plexmor", "VPFIMPORT", "COVER", kHydro.string(), (ws / "hydro").string(), ccf.string(), "0"}, 60);
  ASSERT_TRUE(r.in_time) << r.out;
  EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(r.out.find("Refused to write below <" + hers.string() + ">: it belongs to another user."),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_empty(ws));
  EXPECT_TRUE(fs::is_empty(hers));
}

// Her marker and table file in the workspace's table folder, sticky and
// open to all: a coverage or table import into the workspace is refused
// before any work, naming the table folder, and her files stay as they
// were.
TEST_F(ImportGuard, HerRecordsInASharedTableFolderRefuseTheImport) {
  const fs::path ws = shared() / "ws", md = ws / "mero";
  fs::create_directory(ws);
  Outcome r = run_bounded(dir_.path(), cover_import(kLibref, (ws / "ref").string()));
  ASSERT_EQ(importtest::last_line(r.out), "status: AOK\n") << r.out;
  ASSERT_EQ(::chmod(md.c_str(), 01777), 0);
  ASSERT_TRUE(as_other([&] {
    testkit::spit(md / ".tables-unfinished", "1 0\n");
    testkit::spit(md / "vok0000.dat", "hers");
    return 0;
  }));
  const auto before = entries(ws);
  for (const auto& words : {cover_import(kHydro, (ws / "hydro").string()), table_import(ws.string() + "!VOK!INTVDT")}) {
    SCOPED_TRACE(words[2]);
    r = run_bounded(dir_.path(), words, 60);
    ASSERT_TRUE(r.in_time) << r.out;
    EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find("Refused to write below <" + md.string() + ">: others may write it."), std::string::npos)
        << r.out;
    EXPECT_TRUE(entries(ws) == before) << tooltest::tree_diff(before, entries(ws));
  }
}

// Her file deep in another coverage of this user's workspace (put there
// while that coverage's folder was open to her): every entry below the
// workspace is looked at, and the import is refused before any work,
// naming it.
TEST_F(ImportGuard, HerFileAnywhereInTheWorkspaceRefusesTheImport) {
  const fs::path ws = shared() / "ws", ref = ws / "ref";
  fs::create_directory(ws);
  Outcome r = run_bounded(dir_.path(), cover_import(kLibref, ref.string()));
  ASSERT_EQ(importtest::last_line(r.out), "status: AOK\n") << r.out;
  ASSERT_EQ(::chmod(ref.c_str(), 01777), 0);
  ASSERT_TRUE(as_other([&] { return testkit::spit(ref / "notes", "hers"), 0; }));
  ASSERT_EQ(::chmod(ref.c_str(), 0755), 0);
  const auto before = entries(ws);
  r = run_bounded(dir_.path(), cover_import(kHydro, (ws / "hydro").string()), 60);
  ASSERT_TRUE(r.in_time) << r.out;
  EXPECT_EQ(importtest::last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(r.out.find("Refused to write at <" + (ref / "notes").string() + ">: it belongs to another user."),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(entries(ws) == before) << tooltest::tree_diff(before, entries(ws));
}
