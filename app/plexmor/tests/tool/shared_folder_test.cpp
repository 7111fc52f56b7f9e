// Exports into a database of root's in a folder that every user may write
// (1777), with another local user planting records, links and locks beside
// it and racing at its name: nothing of hers is acted on, published,
// restored or followed, nothing outside the target changes, root's files
// are not read for her, and every run ends with its status and message in
// bounded time. Her entries in the database (planted while it was open to
// her), and a database or library others may write, refuse the run before
// any work, naming them. A killed export of this user's own is still
// undone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/other_user.hpp"
#include "testkit/run_program.hpp"
#include "testkit/swaps.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmfix/vmfix.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;
using tooltest::tree;

const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";

// The fixtures' descriptions in one workspace, with a MERO table.
std::string workspace_description() {
  std::string all =
      "workspace ws\ntable ws!T\n  item NAME C 12 12 -1\n  item CODE I 4 4 -1\n"
      "  rec NAME=\"road\" CODE=1\n  rec NAME=\"river\" CODE=2\n";
  for (const char* f : {"pts.vmfix", "net.vmfix"}) {
    std::istringstream in(testkit::slurp(kData / f));
    for (std::string line; std::getline(in, line);)
      if (line != "workspace ws") all += line + "\n";
  }
  return all;
}

struct Export {
  const char* what;
  bool coverage;  // a coverage export (pts into db/lib/pts), else the table T into db/t.tab
};
const Export kExports[] = {{"coverage export", true}, {"table export", false}};

class SharedFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    other_ = testkit::other_user(why);
    if (!other_) GTEST_SKIP() << why;
    std::string error;
    ASSERT_TRUE(vmfix::build(workspace_description(), dir_.path(), error)) << error;
    for (const char* c : {"pts", "net"}) fs::copy_file(kData / "geo.prj", fs::path(dir_ / "ws") / c / "prj.adf");
    ASSERT_TRUE(testkit::make_shared_folder(share_.string()));
    fs::create_directory(db_);
    ::chmod(db_.c_str(), 0755);
    // What is root's alone: a file only root may read, folders of files.
    testkit::spit(secret_, "root only");
    fs::permissions(secret_, fs::perms::owner_read | fs::perms::owner_write);
    for (const fs::path& d : {keep_, victim_}) {
      fs::create_directory(d);
      testkit::spit(d / "a", "root's a");
      testkit::spit(d / "b", "root's b");
    }
    testkit::spit(rootfile_, "root's file");
  }

  Outcome vokrun(const std::vector<std::string>& words, const std::string& env = "") {
    std::string line = "cd '" + dir_.path() + "' && " + env + " '" + testkit::built("vokrun") + "' plexmor";
    for (const std::string& w : words) line += " '" + w + "'";
    return testkit::run_shell(line + " </dev/null 2>&1");
  }
  Outcome run_export(const Export& e, const std::string& env = "") {
    if (e.coverage) return vokrun({"VPFEXPORT", "COVER", "ws/pts", (db_ / "lib/pts").string(), "", "", "0", "0"}, env);
    return vokrun({"VPFEXPORT", "MERO", "ws!VOK!T", (db_ / "t.tab").string(), "", "", "1", "0"}, env);
  }
  // Runs `fn` as the other user; true when it returned 0.
  bool as_her(const std::function<int()>& fn) { return testkit::run_as(*other_, fn) == 0; }
  // Runs `fn` as the other user with the folder `dir` of root's open to
  // her (1777) meanwhile, as it was once; then it is closed again (0755).
  bool as_her_in(const fs::path& dir, const std::function<int()>& fn) {
    ::chmod(dir.c_str(), 01777);
    const bool ok = as_her(fn);
    ::chmod(dir.c_str(), 0755);
    return ok;
  }
  // What is root's and outside every target, as it is now.
  std::map<std::string, std::string> roots_own() {
    auto t = tree(keep_);
    for (const auto& [k, v] : tree(victim_)) t["victim/" + k] = v;
    t["secret"] = testkit::slurp(secret_);
    t["rootfile"] = testkit::slurp(rootfile_);
    return t;
  }

  testkit::TempDir dir_{"plx-shared-"};
  std::optional<testkit::OtherUser> other_;
  const fs::path top_ = dir_.path(), share_ = top_ / "share", db_ = share_ / "db";
  const fs::path secret_ = top_ / "secret", rootfile_ = top_ / "rootfile", keep_ = top_ / "keep",
                 victim_ = top_ / "victim";
};

uid_t owner_of(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// A record of a killed export as another user plants it beside the
// database: it names root's folders to remove and to fill with her files,
// and a folder of hers to fill with a link to root's secret file. So does
// a record of this user's own that names folders outside the target.
TEST_F(SharedFolders, RecordsOfAnotherUserOrOfAnotherTargetAreLeftAlone) {
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.what);
    const fs::path hers = share_ / "hers", planted = share_ / ".vpfexport-Ab12Cd", own = share_ / ".vpfexport-Xy34Zw";
    const std::string record =
        "created " + keep_.string() + "\ndir 0 " + victim_.string() + "\ndir 1 " + hers.string() + "\n";
    ASSERT_TRUE(as_her([&] {
      std::error_code ec;
      fs::create_directories(hers, ec);
      fs::permissions(hers, fs::perms::all, ec);
      testkit::spit(hers / "stolen", "her words");
      fs::create_directories(planted / "0", ec);
      fs::create_directories(planted / "1", ec);
      fs::permissions(planted, fs::perms::owner_all, ec);
      testkit::spit(planted / "owner", "1 0\n");
      testkit::spit(planted / "ready", "");
      testkit::spit(planted / "record", record);
      testkit::spit(planted / "0/a", "her a");
      fs::create_symlink(secret_, planted / "1/stolen", ec);
      return ec ? 1 : 0;
    }));
    // This user's own killed export, but of folders elsewhere.
    fs::create_directories(own / "0");
    fs::permissions(own, fs::perms::owner_all);
    testkit::spit(own / "owner", "1 0\n");
    testkit::spit(own / "ready", "");
    testkit::spit(own / "record", "dir 0 " + victim_.string() + "\n");
    testkit::spit(own / "0/a", "old a");
    const auto before = roots_own();

    const Outcome r = run_export(e);
    EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    EXPECT_NE(r.out.find("Left alone: <" + planted.string() + "> (another user's)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Left alone: <" + own.string() + "> (it names folders elsewhere)"), std::string::npos)
        << r.out;
    EXPECT_TRUE(roots_own() == before);
    EXPECT_EQ(testkit::slurp(hers / "stolen"), "her words");
    EXPECT_TRUE(fs::exists(planted / "record"));
    EXPECT_TRUE(fs::exists(own / "record"));
    fs::remove_all(planted);
    fs::remove_all(own);
    fs::remove_all(hers);
    fs::remove_all(db_ / "lib");
    for (const char* f : {"dht", "lat", "t.tab", "x_itmdef", "x_mertbl.ti"}) fs::remove(db_ / f);
  }
}

// A killed export of root's own into the database is undone by the next
// export. While the database holds her link in place of a file and a file
// of hers (planted when it was open to her), the export is refused before
// any work, naming one of them, and the killed export's record waits.
TEST_F(SharedFolders, AKilledExportOfThisUsersOwnIsUndoneWithoutFollowingHerLinks) {
  const fs::path record = share_ / ".vpfexport-Kill01", notes = db_ / "notes";
  fs::create_directories(record / "0");
  fs::permissions(record, fs::perms::owner_all);
  testkit::spit(record / "owner", "1 0\n");
  testkit::spit(record / "ready", "");
  testkit::spit(record / "record", "dir 0 " + db_.string() + "\n");
  testkit::spit(record / "0/notes", "her notes as they were");
  testkit::spit(db_ / "half-written", "left by the killed export");
  ASSERT_TRUE(as_her_in(db_, [&] {
    std::error_code ec;
    fs::create_symlink(rootfile_, notes, ec);
    testkit::spit(db_ / "her-own", "hers");
    return ec ? 1 : 0;
  }));
  const auto before = roots_own();
  Outcome r = run_export(kExports[1]);
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_TRUE(r.out.find("Refused to write below <" + notes.string() + ">: it is a link of another user.") !=
                  std::string::npos ||
              r.out.find("Refused to write at <" + (db_ / "her-own").string() + ">: it belongs to another user.") !=
                  std::string::npos)
      << r.out;
  EXPECT_TRUE(roots_own() == before);
  EXPECT_TRUE(fs::exists(record));
  EXPECT_TRUE(fs::is_symlink(notes));
  EXPECT_TRUE(fs::exists(db_ / "half-written"));
  EXPECT_FALSE(fs::exists(db_ / "t.tab"));

  fs::remove(notes);
  fs::remove(db_ / "her-own");
  r = run_export(kExports[1]);
  EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  EXPECT_EQ(r.out.find("Left alone"), std::string::npos) << r.out;
  EXPECT_TRUE(roots_own() == before);
  EXPECT_FALSE(fs::exists(record));
  EXPECT_EQ(testkit::slurp(notes), "her notes as they were");
  EXPECT_FALSE(fs::exists(db_ / "half-written"));
  EXPECT_TRUE(fs::exists(db_ / "t.tab"));
}

// A stage that another user made in the database (while it was open to
// her), its record naming the library as it is, with database tables of
// hers: the next export is refused before any work, naming it, and
// nothing of it is published.
TEST_F(SharedFolders, AStageOfAnotherUserIsNotPublished) {
  Outcome r = run_export(kExports[0]);
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  struct stat lib {};
  ASSERT_EQ(::stat((db_ / "lib").c_str(), &lib), 0);
  const fs::path stage = db_ / ".vpfexport-stage-99999";
  ASSERT_TRUE(as_her_in(db_, [&] {
    std::error_code ec;
    fs::create_directory(stage, ec);
    fs::permissions(stage, fs::perms::owner_all, ec);
    for (const char* f : {"dht", "lat", "evil"}) testkit::spit(stage / f, "hers");
    testkit::spit(stage / ".publish",
                  "library lib " + std::to_string(lib.st_dev) + " " + std::to_string(lib.st_ino) + "\n");
    return ec ? 1 : 0;
  }));
  const std::string dht = testkit::slurp(db_ / "dht");
  r = vokrun({"VPFEXPORT", "COVER", "ws/net", (db_ / "lib/net").string(), "", "", "0", "0"});
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(r.out.find("Refused to write below <" + stage.string() + ">: it belongs to another user."),
            std::string::npos)
      << r.out;
  for (const char* f : {"dht", "lat"}) EXPECT_EQ(owner_of(db_ / f), ::geteuid()) << f;
  EXPECT_EQ(testkit::slurp(db_ / "dht"), dht);
  EXPECT_FALSE(fs::exists(db_ / "evil"));
  EXPECT_FALSE(fs::exists(db_ / "lib/net"));
  EXPECT_EQ(testkit::slurp(stage / "dht"), "hers");
}

// Links of the other user where the export writes: refused with a message
// naming the link, and what they lead to stays as it was.
TEST_F(SharedFolders, AnotherUsersLinksWhereTheExportWritesAreRefused) {
  testkit::spit(dir_ / "v.ccf", "EXPORT\nITEMBECOMES name name T * N \"Name\" - - -\nEND\n");
  const fs::path made_for_her = top_ / "made-for-her";
  struct Case {
    const char* what;
    const char* link;
    fs::path target;
    std::vector<std::string> words;
  } cases[] = {
      {"a library that is her link, coverage export",
       "newlib",
       keep_,
       {"VPFEXPORT", "COVER", "ws/pts", (db_ / "newlib/pts").string(), "", "", "0", "0"}},
      {"a library that is her link, table export",
       "newlib",
       keep_,
       {"VPFEXPORT", "MERO", "ws!VOK!T", (db_ / "newlib/t.tab").string(), "", "", "0", "0"}},
      {"a table index that is her link",
       "codes.lux",
       rootfile_,
       {"VPFEXPORT", "MERO", "ws!VOK!T", (db_ / "codes.lut").string(), "", "v.ccf", "0", "0"}},
      {"the extra table, her link to nothing yet",
       "x_itmdef",
       made_for_her,
       {"VPFEXPORT", "MERO", "ws!VOK!T", (db_ / "t.tab").string(), "", "", "1", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path link = db_ / c.link;
    ASSERT_TRUE(as_her_in(db_, [&] {
      std::error_code ec;
      fs::create_symlink(c.target, link, ec);
      return ec ? 1 : 0;
    }));
    const auto before = roots_own();
    const Outcome r = vokrun(c.words);
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find("Refused to write below <" + link.string() + ">: it is a link of another user."),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(roots_own() == before);
    EXPECT_FALSE(fs::exists(made_for_her));
    fs::remove(link);
    for (const auto& e : fs::directory_iterator(db_)) ADD_FAILURE() << "left in the database: " << e.path();
  }
}

// Another user's folder, file and link in a shared (sticky) library: an
// export of another coverage into it is refused before any work, naming
// the library, and leaves her entries as they were, hers to write.
TEST_F(SharedFolders, AnotherUsersEntriesOfASharedLibraryStayHers) {
  ASSERT_EQ(last_line(run_export(kExports[0]).out), "status: AOK\n");
  const fs::path lib = db_ / "lib", hers = lib / "hers";
  ASSERT_EQ(::chmod(lib.c_str(), 01777), 0);
  ASSERT_TRUE(as_her([&] {
    std::error_code ec;
    fs::create_directory(hers, ec);
    testkit::spit(hers / "notes", "her notes");
    fs::create_symlink(rootfile_, lib / "her-link", ec);
    return ec ? 1 : 0;
  }));
  const auto her_own = [&] {
    auto t = tree(hers);
    t["owner"] = std::to_string(owner_of(hers)) + " " + std::to_string(owner_of(hers / "notes")) + " " +
                 std::to_string(owner_of(lib / "her-link"));
    return t;
  };
  const auto before = her_own();
  const auto roots = roots_own();
  const Outcome r = vokrun({"VPFEXPORT", "COVER", "ws/net", (lib / "net").string(), "", "", "0", "0"});
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(r.out.find("Refused to write below <" + lib.string() + ">: others may write it."), std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(lib / "net"));
  EXPECT_TRUE(her_own() == before) << "her entries are as they were";
  EXPECT_EQ(owner_of(hers), other_->uid);
  EXPECT_TRUE(roots_own() == roots);
  EXPECT_TRUE(as_her([&] {
    testkit::spit(hers / "more", "hers still");
    return testkit::slurp(hers / "more") == "hers still" ? 0 : 1;
  })) << "she may still write her folder";
  for (const auto& e : fs::directory_iterator(db_))
    EXPECT_NE(e.path().filename().string().rfind(".vpfexport-", 0), 0u) << "left in the database: " << e.path();
}

// She swaps her own entry at the database's name in a shared folder (none,
// her link to a folder of root's, her folder, in turn), in a loop, while
// root's exports (four at a time, each to a database name of its own) run
// to databases of those names: in a sticky folder each ends well (the
// database made there as root's own, exclusively) or in error naming her
// entry, and nothing of root's outside the targets changes (no library
// made where her link points, nothing of root's in her folders). In a
// folder others may write that is not sticky, each is refused before any
// work.
TEST_F(SharedFolders, HerSwapsWhileExportsRunChangeNothingOutsideTheTarget) {
  constexpr int kNames = 4, kRuns = 100;
  for (const mode_t mode : {mode_t{01777}, mode_t{0777}}) {
    SCOPED_TRACE(mode == 01777 ? "sticky" : "open, not sticky");
    const fs::path place = share_ / (mode == 01777 ? "sticky" : "open");
    ASSERT_TRUE(testkit::make_shared_folder(place.string()));
    ASSERT_EQ(::chmod(place.c_str(), mode), 0);
    const fs::path stop = place / "stop", slow = place / "slow";
    const auto name = [&](int i) { return place / ("box" + std::to_string(i)); };
    const auto before = roots_own();
    std::thread swapper([&] {
      as_her([&] {
        for (unsigned turn = 0; ::access(stop.c_str(), F_OK) != 0 && turn < 2000000; ++turn) {
          const fs::path at = name(static_cast<int>(turn % kNames));
          const unsigned step = (turn / kNames) % 3;
          if (step == 0) {
            ::unlink(at.c_str());
            ::rmdir(at.c_str());
          } else if (step == 1) {
            ::symlink(victim_.c_str(), at.c_str());
          } else if (::unlink(at.c_str()) == 0) {
            ::mkdir(at.c_str(), 0777);
          }
          // Slower when asked: each name then stays free for some 20 ms.
          ::usleep(::access(slow.c_str(), F_OK) == 0 ? 5000 : 50 + (turn * 7919) % 400);
        }
        return 0;
      });
    });
    std::mutex m;
    int runs = 0, aok = 0;
    std::vector<std::string> failures;
    std::vector<std::thread> exporters;
    for (int t = 0; t < kNames; ++t)
      exporters.emplace_back([&, t] {
        const fs::path db = name(t);
        for (int i = 0; i < kRuns; ++i) {
          const Outcome r = i % 4 == 3
                                ? vokrun({"VPFEXPORT", "MERO", "ws!VOK!T", (db / "t.tab").string(), "", "", "0", "0"})
                                : vokrun({"VPFEXPORT", "COVER", "ws/pts", (db / "lib/pts").string(), "", "", "0", "0"});
          const std::string end = last_line(r.out);
          struct stat st {};
          const bool root_db = ::lstat(db.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
          std::string fault;
          if (end == "status: AOK\n") {
            if (mode != 01777) fault = "ended well in a folder that is not sticky";
            else if (!root_db || !(fs::exists(db / "lib/pts/fcs") || fs::exists(db / "t.tab")))
              fault = "ended well without root's database whole";
          } else if (end != "status: ERROR\n") {
            fault = "ended without a status";
          } else if (r.out.find("Invalid VPF path name") != std::string::npos) {
            fault = "her entry met as a path name";
          } else if (mode == 01777 && i % 4 != 3 &&
                     r.out.find("<" + db.string() + ">: it belongs to another user.") == std::string::npos &&
                     r.out.find("<" + db.string() + ">: it is a link of another user.") == std::string::npos) {
            fault = "not refused for her entry";
          } else if (mode != 01777 && r.out.find("Refused to write below <" + place.string() +
                                                 ">: others may write it and it is not sticky.") == std::string::npos) {
            fault = "not refused for its folder";
          }
          if (root_db) fs::remove_all(db);
          const std::lock_guard<std::mutex> hold(m);
          ++runs;
          if (end == "status: AOK\n") ++aok;
          if (!fault.empty()) failures.push_back(fault + ":\n" + r.out);
        }
      });
    for (std::thread& e : exporters) e.join();
    // On a loaded machine an export may take longer than her loop leaves a
    // name free: exports go on, while she swaps more slowly, until one
    // finds a name free.
    if (mode == 01777 && aok == 0) testkit::spit(slow, "");
    for (int extra = 0; mode == 01777 && aok == 0 && extra < 200; ++extra) {
      const fs::path db = name(extra % kNames);
      const Outcome r = vokrun({"VPFEXPORT", "COVER", "ws/pts", (db / "lib/pts").string(), "", "", "0", "0"});
      struct stat st {};
      const bool root_db = ::lstat(db.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
      if (last_line(r.out) == "status: AOK\n") {
        EXPECT_TRUE(root_db && fs::exists(db / "lib/pts/fcs")) << r.out;
        ++aok;
      }
      if (root_db) fs::remove_all(db);
    }
    testkit::spit(stop, "");
    swapper.join();
    for (const std::string& f : failures) ADD_FAILURE() << f;
    EXPECT_TRUE(roots_own() == before);
    for (const auto& e : fs::directory_iterator(place)) {
      const std::string n = e.path().filename().string();
      EXPECT_TRUE(n == "stop" || n == "slow" || n.rfind("box", 0) == 0) << "made there: " << e.path();
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == other_->uid) {
        for (const auto& in : fs::recursive_directory_iterator(e.path()))
          EXPECT_EQ(owner_of(in.path()), other_->uid) << "root's " << in.path();
      }
    }
    if (mode == 01777) {
      EXPECT_GT(aok, 0) << "no export found the name free";
    }
    std::printf("%s: %d exports, %d ended well\n", mode == 01777 ? "sticky" : "open", runs, aok);
  }
}

// Runs `lock` (which takes a lock and returns its descriptor, or -1) as
// the other user in a process of hers that holds the lock until the test
// lets go; `what` runs meanwhile. False when her lock was not taken.
template <class Lock, class What>
bool while_she_holds(SharedFolders& t, const testkit::OtherUser& her, Lock lock, What what) {
  int held[2], release[2];
  if (::pipe2(held, O_CLOEXEC) != 0) return false;
  if (::pipe2(release, O_CLOEXEC) != 0) return false;
  std::thread holder([&] {
    testkit::run_as(
        her,
        [&] {
          ::close(release[1]);
          if (lock() < 0) return 1;
          char b = 'L';
          if (::write(held[1], &b, 1) != 1) return 1;
          ::read(release[0], &b, 1);  // until the test lets go
          return 0;
        },
        120);
  });
  pollfd p{held[0], POLLIN, 0};
  char b = 0;
  const bool locked = ::poll(&p, 1, 20000) == 1 && ::read(held[0], &b, 1) == 1;
  if (locked) what();
  ::close(release[1]);
  holder.join();
  for (int fd : {held[0], held[1], release[0]}) ::close(fd);
  (void)t;
  return locked;
}

// No lock of the other user's stops an export: her flock on "/", on a
// folder above the database or on the database folder itself. Every run
// ends well at once, without waiting. A lock file she made beforehand at
// the name of the export's (while the database was open to her) refuses
// the run before any work, naming it, and is left as it is.
TEST_F(SharedFolders, AnotherUsersLocksStopNoExport) {
  const fs::path planted = db_ / ".vpfexport.lck";
  struct Case {
    const char* what;
    fs::path locked;
    bool lock_file;  // her own file at the lock file's name, locked
  } cases[] = {{"the root folder", "/", false},
               {"the folder above", share_, false},
               {"the database folder", db_, false},
               {"her lock file in the database", planted, true}};
  for (const Case& c : cases)
    for (const Export& e : kExports) {
      SCOPED_TRACE(std::string(c.what) + ", " + e.what);
      if (c.lock_file) {
        ASSERT_TRUE(as_her_in(db_, [&] {
          testkit::spit(planted, "");
          return ::chmod(planted.c_str(), 0666);
        }));
      }
      const auto before = roots_own();
      Outcome r;
      double took = 0;
      const bool locked = while_she_holds(
          *this, *other_,
          [&] {
            const int fd =
                c.lock_file ? ::open(c.locked.c_str(), O_RDWR) : ::open(c.locked.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return -1;
            return fd;
          },
          [&] {
            const auto start = std::chrono::steady_clock::now();
            r = run_export(e, "VOK_LOCK_WAIT=20");
            took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          });
      ASSERT_TRUE(locked) << "the other user's lock was not taken";
      EXPECT_EQ(last_line(r.out), c.lock_file ? "status: ERROR\n" : "status: AOK\n") << r.out;
      EXPECT_EQ(r.out.find("Waiting up to"), std::string::npos) << r.out;
      EXPECT_LT(took, 15.0);
      if (c.lock_file) {
        EXPECT_NE(r.out.find("Refused to write at <" + planted.string() + ">: it belongs to another user."),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(owner_of(planted), other_->uid);
        fs::remove(planted);
      }
      EXPECT_TRUE(roots_own() == before);
      fs::remove_all(db_ / "lib");
      for (const char* f : {"dht", "lat", "t.tab", "x_itmdef", "x_mertbl.ti"}) fs::remove(db_ / f);
      for (const auto& left : fs::directory_iterator(db_)) ADD_FAILURE() << "left in the database: " << left.path();
    }
}

// A process of the other user's that holds this user's own lock file (one
// she had open from before it was private) is waited for the time set,
// then the export ends in error naming the database, having written
// nothing.
TEST_F(SharedFolders, AProcessOfAnotherUserHoldingTheLockFileIsWaitedForABoundedTime) {
  const fs::path lock = db_ / ".vpfexport.lck";
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.what);
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    Outcome r;
    double took = 0;
    const bool locked = while_she_holds(
        *this, *other_, [&] { return ::flock(fd, LOCK_EX) == 0 ? fd : -1; },
        [&] {
          const auto start = std::chrono::steady_clock::now();
          r = run_export(e, "VOK_LOCK_WAIT=1");
          took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
    ::close(fd);
    ASSERT_TRUE(locked) << "the other user's lock was not taken";
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find("Waiting up to 1 s for <" + db_.string() + ">: another run holds its lock."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Gave up waiting for the lock on <" + db_.string() + ">: another run still holds it."),
              std::string::npos)
        << r.out;
    EXPECT_LT(took, 20.0);
    fs::remove(lock);
    for (const auto& left : fs::directory_iterator(db_)) ADD_FAILURE() << "left in the database: " << left.path();
  }
}

struct entry {
  unsigned long long ino = 0;
  uid_t uid = 0;
  mode_t mode = 0;
  bool operator==(const entry&) const = default;
};
// Each entry below `root` (itself included) with its inode, owner and mode.
std::map<std::string, entry> entries(const fs::path& root) {
  std::map<std::string, entry> out;
  auto add = [&](const fs::path& p, const std::string& rel) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) out[rel] = {static_cast<unsigned long long>(st.st_ino), st.st_uid, st.st_mode};
  };
  add(root, ".");
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    add(it->path(), it->path().lexically_relative(root).string());
  return out;
}

// Her coverage folder in a shared library (sticky and world-writable, or
// writable by a group of hers): root's export of another coverage into the
// library is refused before any work, naming the library, and her folder
// is as it was, hers, with its mode and all it holds, in which she still
// makes files.
TEST_F(SharedFolders, HerCoverageFolderInASharedLibraryStaysAsItWas) {
  struct Case {
    const char* what;
    fs::perms mode;
    bool her_group;
    const char* says;
  } cases[] = {
      {"a sticky library every user may write", fs::perms::all | fs::perms::sticky_bit, false, "others may write it."},
      {"a library her group may write",
       fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec, true,
       "users of its group may write it and it is not sticky."}};
  const fs::path lib = db_ / "lib", hers = lib / "hercov";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome r = run_export(kExports[0]);
    ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    fs::permissions(lib, c.mode);
    if (c.her_group) {
      ASSERT_EQ(::chown(lib.c_str(), 0, other_->gid), 0);
    }
    ASSERT_TRUE(as_her([&] {
      std::error_code ec;
      fs::create_directories(hers / "t", ec);
      testkit::spit(hers / "fcs", "her feature classes");
      testkit::spit(hers / "t/edg", "her edges");
      fs::permissions(hers, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, ec);
      return ec ? 1 : 0;
    }));
    const auto before = entries(hers);
    const auto bytes = tree(hers);
    const auto roots = roots_own();
    struct stat lib_before {
    }, lib_after{};
    ASSERT_EQ(::stat(lib.c_str(), &lib_before), 0);
    r = vokrun({"VPFEXPORT", "COVER", "ws/net", (lib / "net").string(), "", "", "0", "0"});
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find("Refused to write below <" + lib.string() + ">: " + c.says), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(lib / "net")) << r.out;
    // The library keeps its group and permissions.
    ASSERT_EQ(::stat(lib.c_str(), &lib_after), 0);
    EXPECT_EQ(lib_after.st_gid, lib_before.st_gid);
    EXPECT_EQ(lib_after.st_mode & 07777, lib_before.st_mode & 07777);
    EXPECT_TRUE(entries(hers) == before) << r.out;
    EXPECT_TRUE(tree(hers) == bytes);
    EXPECT_EQ(owner_of(hers), other_->uid);
    EXPECT_TRUE(as_her([&] {
      std::error_code ec;
      testkit::spit(hers / "touched", "hers still");
      return fs::exists(hers / "touched", ec) ? 0 : 1;
    })) << "she can no longer write her own folder";
    EXPECT_TRUE(roots_own() == roots);
    fs::remove_all(lib);
    for (const char* f : {"dht", "lat"}) fs::remove(db_ / f);
  }
}

// Stage names she made beforehand in the database (while it was open to
// her), for the next 2,000 process ids: the export is refused before any
// work, naming one of them; the library and her folders stay as they are.
TEST_F(SharedFolders, HerStageNamesMadeBeforehandDoNotChangeTheWayOfWriting) {
  Outcome r = run_export(kExports[0]);
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  long last = 0;
  {
    std::istringstream in(testkit::slurp("/proc/sys/kernel/ns_last_pid"));
    in >> last;
  }
  ASSERT_GT(last, 0);
  ASSERT_TRUE(as_her_in(db_, [&] {
    for (long p = last + 1; p <= last + 2000; ++p)
      if (::mkdir((db_ / (".vpfexport-stage-" + std::to_string(p))).c_str(), 0700) != 0) return 1;
    return 0;
  }));
  struct stat lib_before {
  }, lib_after{};
  ASSERT_EQ(::stat((db_ / "lib").c_str(), &lib_before), 0);
  const auto roots = roots_own();
  r = vokrun({"VPFEXPORT", "COVER", "ws/net", (db_ / "lib/net").string(), "", "", "0", "0"});
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  EXPECT_NE(r.out.find("Refused to write below <" + (db_ / ".vpfexport-stage-").string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(">: it belongs to another user."), std::string::npos) << r.out;
  ASSERT_EQ(::stat((db_ / "lib").c_str(), &lib_after), 0);
  EXPECT_EQ(lib_after.st_ino, lib_before.st_ino);
  EXPECT_FALSE(fs::exists(db_ / "lib/net"));
  int hers = 0;
  for (const auto& e : fs::directory_iterator(db_))
    if (e.path().filename().string().rfind(".vpfexport-stage-", 0) == 0) {
      EXPECT_EQ(owner_of(e.path()), other_->uid) << e.path();
      ++hers;
    }
  EXPECT_EQ(hers, 2000);
  for (const auto& e : fs::directory_iterator(share_))
    EXPECT_EQ(e.path().filename().string().rfind(".vpf", 0), std::string::npos) << "left: " << e.path();
  EXPECT_TRUE(roots_own() == roots);
}

// While root exports into a sticky database again and again, she swaps
// what she may there in a loop: a folder of hers and a link of hers to a
// folder of root's exchanged at the library's name, her links at the names
// of the database's tables and of the lock file. Every run ends in bounded
// time, in error naming the database, which others may write; nothing
// outside the target changes, and nothing of root's lands where she may
// read it.
TEST_F(SharedFolders, HerSwapsInASharedDatabaseChangeNothingOutsideTheTarget) {
  const fs::path lib = db_ / "lib", stash = db_ / ".her-swap", hers = share_ / "hers";
  ASSERT_EQ(::chmod(db_.c_str(), 01777), 0);
  ASSERT_TRUE(as_her([&] {
    std::error_code ec;
    fs::create_directories(hers, ec);
    return ec ? 1 : 0;
  }));
  // Her process is made before the first run: one made while a run's
  // output pipe is open would hold it open, and the run would never end.
  int stop[2], started[2];
  ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  std::thread swapper([&] {
    testkit::run_as(
        *other_,
        [&] {
          ::close(stop[1]);
          ::close(started[0]);
          const char b = 'S';
          if (::write(started[1], &b, 1) != 1) return 1;
          ::close(started[1]);
          pollfd p{stop[0], POLLIN, 0};
          for (unsigned i = 0; ::poll(&p, 1, 0) == 0; ++i) {
            if (i % 64 == 0) {
              // A while without her entries, for runs to get further.
              ::unlink(lib.c_str());
              ::rmdir(lib.c_str());
              for (const char* name : {"dht", "lat", ".vpfexport.lck"}) ::unlink((db_ / name).c_str());
              ::usleep(static_cast<useconds_t>(2000 + (i * 7919) % 20000));
              continue;
            }
            // At the library's name: her folder or her link to root's.
            ::mkdir(stash.c_str(), 0777);
            if (::symlinkat(victim_.c_str(), AT_FDCWD, lib.c_str()) != 0) ::mkdir(lib.c_str(), 0777);
            ::renameat2(AT_FDCWD, lib.c_str(), AT_FDCWD, stash.c_str(), RENAME_EXCHANGE);
            for (const char* name : {"dht", "lat", ".vpfexport.lck"}) {
              const fs::path at = db_ / name;
              if (i % 2 == 0) ::symlink(rootfile_.c_str(), at.c_str());
              else ::unlink(at.c_str());
            }
            if (i % 3 == 0) {
              ::unlink(lib.c_str());
              ::rmdir(lib.c_str());
            }
          }
          return 0;
        },
        3600);
  });
  // Her loop ends with the test, however it ends.
  struct stopper {
    int* stop;
    std::thread& swapper;
    ~stopper() {
      ::close(stop[1]);
      swapper.join();
      ::close(stop[0]);
    }
  } const stops{stop, swapper};
  {
    pollfd p{started[0], POLLIN, 0};
    char b = 0;
    const bool up = ::poll(&p, 1, 20000) == 1 && ::read(started[0], &b, 1) == 1;
    ::close(started[0]);
    ::close(started[1]);
    ASSERT_TRUE(up) << "her process did not start";
  }
  const auto roots = roots_own();
  int aok = 0, refused = 0;
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const Outcome r = run_export(kExports[0], "VOK_LOCK_WAIT=2");
    const std::string end = last_line(r.out);
    if (end == "status: AOK\n") ++aok;
    else if (end == "status: ERROR\n") ++refused;
    else ADD_FAILURE() << r.out;
    EXPECT_NE(r.out.find("Refused to write below <" + db_.string() + ">: others may write it."), std::string::npos)
        << r.out;
    ASSERT_TRUE(roots_own() == roots) << r.out;
    // Nothing of root's in a folder of hers.
    std::error_code ec;
    for (const fs::path& top : {hers, stash, lib}) {
      struct stat st {};
      if (::lstat(top.c_str(), &st) != 0 || st.st_uid != other_->uid || !S_ISDIR(st.st_mode)) continue;
      for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        EXPECT_EQ(owner_of(it->path()), other_->uid) << "root's " << it->path() << "\n" << r.out;
    }
    // Root's library goes before the next run.
    struct stat st {};
    if (::lstat(lib.c_str(), &st) == 0 && st.st_uid == 0 && S_ISDIR(st.st_mode)) fs::remove_all(lib, ec);
    for (const char* f : {"dht", "lat"})
      if (::lstat((db_ / f).c_str(), &st) == 0 && st.st_uid == 0) fs::remove(db_ / f, ec);
  }
  EXPECT_EQ(aok, 0);
  std::cout << aok << " runs ended well, " << refused << " in error\n";
}

// Her entries in root's database (planted while it was open to her), or a
// library that is sticky: a coverage export into it is refused before any
// work, naming the entry and why, and nothing of root's changes.
TEST_F(SharedFolders, HerEntriesInTheDatabaseRefuseTheRunNamingThem) {
  struct Case {
    const char* what;
    std::function<int()> plant;  // as her
    fs::path in;                 // the folder opened to her meanwhile
    std::string says;
  };
  const fs::path lib = db_ / "lib";
  const Case cases[] = {
      {"her data quality table in the library", [&] { return testkit::spit(lib / "dqt", "hers"), 0; }, lib,
       "Refused to write at <" + (lib / "dqt").string() + ">: it belongs to another user."},
      {"her pipe at the database's header table", [&] { return ::mkfifo((db_ / "dht").c_str(), 0666); }, db_,
       "Refused to write at <" + (db_ / "dht").string() + ">: it belongs to another user."},
      {"her empty feature class schema in a sticky library",
       [&] {
         ::mkdir((lib / "net").c_str(), 0777);
         return testkit::spit(lib / "net/fcs", ""), 0;
       },
       lib, "Refused to write below <" + lib.string() + ">: others may write it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(last_line(run_export(kExports[0]).out), "status: AOK\n");
    if (&c == &cases[1]) fs::remove(db_ / "dht");  // her pipe takes its place
    ASSERT_TRUE(as_her_in(c.in, c.plant));
    if (&c == &cases[2]) {
      ASSERT_EQ(::chmod(lib.c_str(), 01777), 0);
    }
    const auto before = tree(db_);
    const auto roots = roots_own();
    const Outcome r = vokrun({"VPFEXPORT", "COVER", "ws/net", (lib / "net").string(), "", "", "0", "0"});
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_TRUE(tree(db_) == before);
    EXPECT_TRUE(roots_own() == roots);
    fs::remove_all(db_);
    fs::create_directory(db_);
    ::chmod(db_.c_str(), 0755);
  }
}

// A table export into a sticky folder while she makes and removes her
// empty file (open to all) at the table's name in a loop: each run is
// refused before any work, naming the folder, and her file is never
// written. Her folder at the table's name in root's folder (planted when
// it was open to her) refuses the run too, and nothing is written beside
// it. In root's own folder the table is at its name, root's, with the rows
// counted as written.
TEST_F(SharedFolders, ATableExportNeverWritesHerFileAtItsName) {
  const fs::path tabs = share_ / "tabs", table = tabs / "t.tab", stop = share_ / "stop";
  ASSERT_TRUE(testkit::make_shared_folder(tabs.string()));
  std::thread racer([&] {
    as_her([&] {
      for (unsigned i = 0; ::access(stop.c_str(), F_OK) != 0 && i < 1000000; ++i) {
        const int fd = ::open(table.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
          ::fchmod(fd, 0666);
          ::close(fd);
        }
        ::usleep(100 + (i * 7919) % 300);
        if (i % 2 == 0) ::unlink(table.c_str());
      }
      return 0;
    });
  });
  for (int run = 0; run < 100; ++run) {
    const Outcome r = vokrun({"VPFEXPORT", "MERO", "ws!VOK!T", table.string(), "", "", "0", "0"});
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_NE(r.out.find("Refused to write below <" + tabs.string() + ">: others may write it."), std::string::npos)
        << r.out;
    struct stat st {};
    if (::lstat(table.c_str(), &st) == 0) {
      EXPECT_EQ(st.st_uid, other_->uid);
      EXPECT_EQ(st.st_size, 0);
    }
    if (::testing::Test::HasFailure()) break;
  }
  testkit::spit(stop, "");
  racer.join();

  const fs::path her = db_ / "codes.lut";
  ASSERT_TRUE(as_her_in(db_, [&] { return ::mkdir(her.c_str(), 0755); }));
  Outcome r = vokrun({"VPFEXPORT", "MERO", "ws!VOK!T", her.string(), "", "", "0", "0"});
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(r.out.find("Refused to write below <" + her.string() + ">: it belongs to another user."), std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(db_ / "codes.lut."));
  fs::remove(her);
  r = vokrun({"VPFEXPORT", "MERO", "ws!VOK!T", her.string(), "", "", "0", "0"});
  EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  EXPECT_EQ(owner_of(her), ::geteuid());
  EXPECT_TRUE(fs::is_regular_file(her));
  EXPECT_FALSE(fs::exists(db_ / "codes.lut."));
  EXPECT_NE(r.out.find("2 rows"), std::string::npos) << r.out;
}

// Under umask 000 the folders an export makes (the database, its library
// and coverage) are writable by no one else.
TEST_F(SharedFolders, FoldersAnExportMakesAreNeverOpenToOthers) {
  const fs::path db = share_ / "made";
  const Outcome r =
      vokrun({"VPFEXPORT", "COVER", "ws/pts", (db / "lib/pts").string(), "", "", "0", "0"}, "umask 000 &&");
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  for (const fs::path& d : {db, db / "lib", db / "lib/pts"}) {
    struct stat st {};
    ASSERT_EQ(::lstat(d.c_str(), &st), 0) << d;
    EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << d;
  }
}

}  // namespace
