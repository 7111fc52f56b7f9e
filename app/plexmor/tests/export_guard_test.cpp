// The guard of a coverage export over the directories it writes into.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "../src/export_guard.hpp"
#include "testkit/small_disk.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A guard that cannot copy a database's files aside reports that it is not
// ready and leaves every file of the database where it was. The copy fails
// here on a full disk (a small file system, as root) or, for another user,
// on a file that cannot be read.
TEST(ExportGuard, AGuardThatCannotMakeItsCopiesLeavesTheDatabaseAsItWas) {
  testkit::TempDir top("plx-guard-");
  const fs::path parent = fs::path(top.path()) / "disk";
  std::optional<testkit::SmallDisk> disk;
  if (::geteuid() == 0) {
    disk.emplace(parent, 256);
    if (!disk->mounted()) GTEST_SKIP() << disk->why();
  }
  const fs::path db = parent / "d";
  fs::create_directories(db);
  const fs::path big = db / "big", short_file = db / "dht";
  const std::string content = disk ? std::string(200 * 1024, 'b') : std::string("unreadable");
  testkit::spit(big, content);
  testkit::spit(short_file, "header");
  if (!disk) fs::permissions(big, fs::perms::none);
  {
    plx::export_guard guard({db.string()});
    EXPECT_FALSE(guard.ready());
  }
  if (!disk) fs::permissions(big, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(fs::exists(big));
  ASSERT_TRUE(fs::exists(short_file));
  EXPECT_TRUE(testkit::slurp(big) == content);
  EXPECT_EQ(testkit::slurp(short_file), "header");
  for (const fs::directory_entry& e : fs::directory_iterator(parent))
    EXPECT_EQ(e.path().filename(), "d") << "left behind: " << e.path().filename();
}

}  // namespace

namespace {

// A fatal report during an export (the process ends through EXIT) puts the
// target back and goes on to the hook that was there before; the guard's
// hook is gone with the guard, whichever way it ends.
TEST(ExportGuard, AnEndOfTheRunPutsTheTargetBackAndEveryEndLetsTheHookGo) {
  testkit::TempDir top("plx-guard-");
  const fs::path lib = fs::path(top.path()) / "db/lib";
  fs::create_directories(lib);
  testkit::spit(lib / "lht", "before");
  vm::base::testing::ExitTrap trap;
  {
    plx::export_guard guard({(lib.parent_path()).string(), lib.string(), (lib / "cov").string()});
    ASSERT_TRUE(guard.ready());
    fs::create_directories(lib / "cov");
    testkit::spit(lib / "cov/edg", "new");
    testkit::spit(lib / "lht", "changed");
    EXPECT_THROW(vm::EXIT(3), vm::base::ProcessExit);
    EXPECT_EQ(testkit::slurp(lib / "lht"), "before");
    EXPECT_FALSE(fs::exists(lib / "cov"));
  }
  for (const bool commit : {true, false}) {
    {
      plx::export_guard guard({lib.string()});
      ASSERT_TRUE(guard.ready());
      testkit::spit(lib / "cat", "added");
      if (commit) guard.commit();
    }
    EXPECT_EQ(fs::exists(lib / "cat"), commit);
    fs::remove(lib / "cat");
    // The hook in place is the one from before the guard: an end now
    // changes nothing of the library.
    testkit::spit(lib / "cat", "later");
    EXPECT_THROW(vm::EXIT(3), vm::base::ProcessExit);
    EXPECT_TRUE(fs::exists(lib / "cat"));
    fs::remove(lib / "cat");
  }
  for (const fs::directory_entry& e : fs::directory_iterator(lib.parent_path().parent_path()))
    EXPECT_EQ(e.path().filename(), "db") << "left behind: " << e.path().filename();
}

}  // namespace

namespace {

// What the guard puts back goes into the folder it copied, by name, never
// through a link put at a file's name meanwhile (nor at the folder's path):
// the link is replaced, what it leads to stays as it was.
TEST(ExportGuard, WhatIsPutBackReplacesALinkPutInAFilesPlace) {
  testkit::TempDir top("plx-guard-");
  const fs::path db = fs::path(top.path()) / "db", outside = fs::path(top.path()) / "outside";
  fs::create_directories(db);
  testkit::spit(outside, "not the export's");
  testkit::spit(db / "notes", "as it was");
  testkit::spit(db / "lat", "table");
  {
    plx::export_guard guard({db.string()});
    ASSERT_TRUE(guard.ready());
    fs::remove(db / "notes");
    fs::create_symlink(outside, db / "notes");
    testkit::spit(db / "lat", "changed");
    // The database's path now leads elsewhere: the folder copied is the one
    // put back.
    fs::rename(db, fs::path(top.path()) / "moved");
    fs::create_directory_symlink(outside.parent_path(), db);
  }
  const fs::path moved = fs::path(top.path()) / "moved";
  EXPECT_EQ(testkit::slurp(outside), "not the export's");
  EXPECT_FALSE(fs::is_symlink(moved / "notes"));
  EXPECT_EQ(testkit::slurp(moved / "notes"), "as it was");
  EXPECT_EQ(testkit::slurp(moved / "lat"), "table");
  for (const fs::directory_entry& e : fs::directory_iterator(top.path()))
    EXPECT_EQ(e.path().filename().string().rfind(".vpf", 0), std::string::npos) << "left behind: " << e.path();
}

}  // namespace

namespace {

struct inode {
  unsigned long long dev = 0, ino = 0;
  bool operator==(const inode&) const = default;
};
inode inode_of(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return {};
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// A small database: its tables, a library with a coverage the export
// writes into (and a tile of it), another coverage and another library.
fs::path make_database(const fs::path& top) {
  const fs::path db = top / "db";
  for (const char* f : {"dht", "lat", "lib/lht", "lib/cat", "lib/cov/fcs", "lib/cov/t/edg", "lib/cov/u/edg",
                        "lib/other/fcs", "lib2/lht"}) {
    fs::create_directories((db / f).parent_path());
    testkit::spit(db / f, std::string("before ") + f);
  }
  return db;
}

// The stage is a whole view of the library: the folders the export writes
// into are copies, the others links to the library's own files. What the
// export writes there reaches the user's tree only when it is put in
// place: the library exchanged whole, the database tables renamed in, the
// stage gone; unless it is, the user's tree stays as it was.
TEST(ExportStage, WhatIsWrittenInTheStageReachesTheLibraryOnlyWhenItIsPutInPlace) {
  for (const bool publish : {false, true}) {
    SCOPED_TRACE(publish ? "put in place" : "not put in place");
    testkit::TempDir top("plx-stage-");
    const fs::path db = make_database(top.path());
    const inode other = inode_of(db / "lib/other/fcs"), lib = inode_of(db / "lib");
    fs::path staged;
    {
      plx::export_stage stage(db.string(), "lib", "cov", "t");
      ASSERT_TRUE(stage.ready());
      staged = stage.database();
      EXPECT_EQ(staged.parent_path(), db);
      EXPECT_EQ(staged.filename().string().rfind(".vpfexport-stage-", 0), 0u);
      EXPECT_EQ(inode_of(staged / "lib/other/fcs"), other);
      EXPECT_EQ(inode_of(staged / "lib/cov/u/edg"), inode_of(db / "lib/cov/u/edg"));
      for (const char* copy : {"dht", "lat", "lib/lht", "lib/cov/fcs", "lib/cov/t/edg"}) {
        EXPECT_NE(inode_of(staged / copy), inode_of(db / copy)) << copy;
        EXPECT_EQ(testkit::slurp(staged / copy), std::string("before ") + copy) << copy;
      }
      EXPECT_FALSE(fs::exists(staged / "lib2"));
      for (const char* f : {"lat", "lib/cat", "lib/cov/fcs", "lib/cov/t/edg"}) testkit::spit(staged / f, "after");
      testkit::spit(staged / "lib/cov/t/fac", "new");
      {
        // Reports name the user's folders.
        vm::base::testing::MessageCapture cap;
        vm::meschrC((staged / "lib/cov").c_str());
        vm::informC(" Creating <%1%>");
        EXPECT_EQ(cap.text(), " Creating <" + (db / "lib/cov").string() + ">\n");
      }
      EXPECT_EQ(testkit::slurp(db / "lib/cat"), "before lib/cat");
      if (publish) {
        EXPECT_TRUE(stage.publish());
      }
    }
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_EQ(inode_of(db / "lib") == lib, !publish);
    for (const char* f : {"lat", "lib/cat", "lib/cov/fcs", "lib/cov/t/edg"})
      EXPECT_EQ(testkit::slurp(db / f), publish ? "after" : std::string("before ") + f) << f;
    EXPECT_EQ(fs::exists(db / "lib/cov/t/fac"), publish);
    for (const char* f : {"dht", "lib/lht", "lib/cov/u/edg", "lib/other/fcs", "lib2/lht"})
      EXPECT_EQ(testkit::slurp(db / f), std::string("before ") + f) << f;
    EXPECT_EQ(inode_of(db / "lib/other/fcs"), other);
  }
}

// Where the library cannot be exchanged as a folder (it is a symbolic
// link), no stage is made and nothing is left: the export writes in place.
TEST(ExportStage, ALibraryThatIsALinkGetsNoStage) {
  testkit::TempDir top("plx-stage-");
  const fs::path db = make_database(top.path());
  fs::rename(db / "lib", top / "elsewhere");
  fs::create_directory_symlink(top / "elsewhere", db / "lib");
  {
    plx::export_stage stage(db.string(), "lib", "cov", "");
    EXPECT_FALSE(stage.ready());
  }
  for (const fs::directory_entry& e : fs::directory_iterator(db))
    EXPECT_EQ(e.path().filename().string().rfind(".vpfexport-", 0), std::string::npos) << e.path();
}

// A run that ends through a fatal report takes its stage away, and the
// library stays as it was.
TEST(ExportStage, AnEndOfTheRunTakesTheStageAway) {
  testkit::TempDir top("plx-stage-");
  const fs::path db = make_database(top.path());
  vm::base::testing::ExitTrap trap;
  plx::export_stage stage(db.string(), "lib", "cov", "");
  ASSERT_TRUE(stage.ready());
  const fs::path staged = stage.database();
  testkit::spit(staged / "lib/cat", "after");
  EXPECT_THROW(vm::EXIT(3), vm::base::ProcessExit);
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_EQ(testkit::slurp(db / "lib/cat"), "before lib/cat");
  EXPECT_FALSE(stage.publish());
}

// The stage of an export that runs is held locked by its run: the next
// export's clearing of killed stages leaves it, whatever its marker says,
// and takes it once its run has let it go.
TEST(ExportStage, AStageHeldByItsRunIsNotTakenForAKilledOne) {
  testkit::TempDir top("plx-stage-");
  const fs::path db = make_database(top.path());
  std::optional<plx::export_stage> stage;
  stage.emplace(db.string(), "lib", "cov", "");
  ASSERT_TRUE(stage->ready());
  const fs::path staged = stage->database();
  testkit::spit(staged / ".owner", "1 0\n");  // a marker of no run that runs
  plx::finish_killed_stages(db.string());
  EXPECT_TRUE(fs::exists(staged / "lib/cat"));
  // Its run gone without a word (as a kill ends it): the lock goes with it.
  std::error_code ec;
  fs::rename(staged, fs::path(top.path()) / "aside", ec);
  ASSERT_FALSE(ec);
  stage.reset();
  fs::rename(fs::path(top.path()) / "aside", staged, ec);
  ASSERT_FALSE(ec);
  plx::finish_killed_stages(db.string());
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_EQ(testkit::slurp(db / "lib/cat"), "before lib/cat");
}

}  // namespace

namespace {

// A user id of no one here: what the tests below give to "another user".
constexpr uid_t kHers = 54321;

struct entry {
  inode id;
  uid_t uid = 0;
  mode_t mode = 0;
  bool operator==(const entry&) const = default;
};
entry entry_of(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return {};
  return {inode_of(p), st.st_uid, st.st_mode};
}

// A shared library (1777) that holds, beside this user's tables and the
// coverage the export writes, another user's folder with her files and a
// folder of this user's inside it, her file and her link.
fs::path make_shared_library(const fs::path& top) {
  const fs::path db = make_database(top);
  fs::permissions(db / "lib", fs::perms::all | fs::perms::sticky_bit);
  for (const char* f : {"lib/hers/fcs", "lib/hers/t/edg", "lib/hers/roots/x", "lib/notes"}) {
    fs::create_directories((db / f).parent_path());
    testkit::spit(db / f, std::string("her ") + f);
  }
  fs::create_symlink("/etc/hostname", db / "lib/herlink");
  for (const char* f : {"lib/hers", "lib/hers/fcs", "lib/hers/t", "lib/hers/t/edg", "lib/notes", "lib/herlink"})
    EXPECT_EQ(::lchown((db / f).c_str(), kHers, kHers), 0) << f;
  fs::permissions(db / "lib/hers", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  return db;
}

// The stage takes over nothing of another user's in a shared library: her
// folder beside the coverage exported goes into the new library as the
// very folder it was (owner, mode, content, a folder of this user's inside
// it too); her file and her link there that the export leaves as they
// were stay the same files. A file of hers that the export changes, and a
// folder of hers that it would write into, stop it with a report naming
// them, the library as it was.
TEST(ExportStage, AnotherUsersEntriesAreTakenInAsTheyAreNeverMadeAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  const char* const theirs[] = {"lib/hers",       "lib/hers/fcs",     "lib/hers/t", "lib/hers/t/edg",
                                "lib/hers/roots", "lib/hers/roots/x", "lib/notes",  "lib/herlink"};
  struct Case {
    const char* what;
    const char* coverage;  // the coverage exported
    const char* changed;   // a file the export changes in its stage
    bool published;
  } cases[] = {
      {"another coverage", "cov", "lib/cov/fcs", true},
      {"her file changed", "cov", "lib/notes", false},
      {"her folder exported into", "hers", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir top("plx-stage-");
    const fs::path db = make_shared_library(top.path());
    std::map<std::string, entry> before;
    for (const char* f : theirs) before[f] = entry_of(db / f);
    const auto bytes = testkit::tree(db / "lib/hers");
    const inode lib = inode_of(db / "lib");
    vm::base::testing::MessageCapture cap;
    {
      plx::export_stage stage(db.string(), "lib", c.coverage, "");
      if (c.changed == nullptr) {
        EXPECT_TRUE(stage.refused());
        EXPECT_FALSE(stage.ready());
        EXPECT_NE(
            cap.text().find("Cannot export into <" + (db / "lib/hers").string() + ">: it belongs to another user."),
            std::string::npos)
            << cap.text();
      } else {
        ASSERT_TRUE(stage.ready());
        EXPECT_FALSE(stage.refused());
        const fs::path staged = stage.database();
        testkit::spit(staged / "lib/cat", "after");
        testkit::spit(staged / c.changed, "after");
        EXPECT_EQ(stage.publish(), c.published);
        if (!c.published) {
          EXPECT_NE(cap.text().find("<" + (db / c.changed).string() + "> belongs to another user"), std::string::npos)
              << cap.text();
        }
      }
    }
    EXPECT_EQ(inode_of(db / "lib") == lib, !c.published);
    EXPECT_EQ(testkit::slurp(db / "lib/cat"), c.published ? "after" : "before lib/cat");
    for (const char* f : theirs) EXPECT_TRUE(entry_of(db / f) == before[f]) << f;
    EXPECT_TRUE(testkit::tree(db / "lib/hers") == bytes);
    EXPECT_EQ(testkit::slurp(db / "lib/notes"), "her lib/notes");
    for (const fs::directory_entry& e : fs::directory_iterator(db))
      EXPECT_EQ(e.path().filename().string().rfind(".vpfexport-", 0), std::string::npos) << e.path();
  }
}

// Stage names are made as mkdtemp makes them, never from the process id: a
// name taken (names made beforehand for a range of ids, a stage of this
// process) is passed for another, and the stage is made all the same.
TEST(ExportStage, StageNamesAreUnguessableAndANameTakenIsPassed) {
  testkit::TempDir top("plx-stage-");
  const fs::path db = make_database(top.path());
  const pid_t me = ::getpid();
  for (pid_t p = me - 5; p <= me + 50; ++p) fs::create_directory(db / (".vpfexport-stage-" + std::to_string(p)));
  plx::export_stage one(db.string(), "lib", "cov", ""), two(db.string(), "lib", "other", "");
  ASSERT_TRUE(one.ready());
  ASSERT_TRUE(two.ready());
  EXPECT_NE(one.name(), two.name());
  for (const std::string& name : {one.name(), two.name()}) {
    ASSERT_EQ(name.size(), std::string(".vpfexport-stage-").size() + 6) << name;
    EXPECT_EQ(name.rfind(".vpfexport-stage-", 0), 0u) << name;
    EXPECT_EQ(name.find(std::to_string(me)), std::string::npos) << name;
  }
}

// A put-back on a disk without a free page (another writer took them all)
// puts every file back byte for byte: the copy itself takes the file's
// name, which takes no room. Where the copies lie on another file system
// and there is no room for a copy, the file stays as the export left it
// (never removed) and the report names the place of its copy, which is
// kept.
TEST(ExportGuard, APutBackOnAFullDiskLeavesEveryFileWholeOrNamesItsCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  for (const bool copies_elsewhere : {false, true}) {
    SCOPED_TRACE(copies_elsewhere ? "copies on another file system" : "copies beside the database");
    testkit::TempDir top("plx-guard-");
    // The small disk holds the database's parent, or the database itself
    // (the copies beside it are then on the file system of the test).
    const fs::path mount = fs::path(top.path()) / "disk";
    testkit::SmallDisk disk(mount, 512);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path db = copies_elsewhere ? mount : mount / "db";
    fs::create_directories(db);
    const std::string lat(100 * 1024, 'l'), dht(60 * 1024, 'd');
    testkit::spit(db / "lat", lat);
    testkit::spit(db / "dht", dht);
    vm::base::testing::MessageCapture cap;
    fs::path copies;
    {
      plx::export_guard guard({db.string()});
      ASSERT_TRUE(guard.ready());
      for (const fs::directory_entry& e : fs::directory_iterator(db.parent_path()))
        if (e.path().filename().string().rfind(".vpfexport-", 0) == 0) copies = e.path();
      // The export rewrites its tables; then another writer takes every
      // page that is left.
      fs::remove(db / "lat");
      testkit::spit(db / "lat", std::string(30 * 1024, 'n'));
      testkit::spit(db / "dht", std::string(dht.size(), 'n'));
      {
        std::ofstream fill(db / "filler", std::ios::binary);
        const std::string page(4096, 'f');
        while (fill.write(page.data(), static_cast<std::streamsize>(page.size())) && fill.flush()) {
        }
      }
      ASSERT_EQ(::chown((db / "filler").c_str(), kHers, kHers), 0);  // not the export's to remove
    }
    if (!copies_elsewhere) {
      EXPECT_TRUE(testkit::slurp(db / "lat") == lat);
      EXPECT_TRUE(testkit::slurp(db / "dht") == dht);
      EXPECT_EQ(cap.text().find("could not be put back"), std::string::npos) << cap.text();
      EXPECT_FALSE(fs::exists(copies));
    } else {
      // Each file is whole: as it was, or as the export left it, with its
      // copy named and kept.
      for (const auto& [name, was] : {std::pair<std::string, std::string>{"lat", lat}, {"dht", dht}}) {
        const std::string now = testkit::slurp(db / name);
        if (now == was) continue;
        EXPECT_TRUE(now == std::string(name == "lat" ? 30 * 1024 : dht.size(), 'n')) << name;
        const std::string report = " <" + (db / name).string() + "> could not be put back: " + std::strerror(ENOSPC) +
                                   "; its copy is kept in <" + (copies / "0" / name).string() + ">.";
        EXPECT_NE(cap.text().find(report), std::string::npos) << cap.text();
        EXPECT_TRUE(testkit::slurp(copies / "0" / name) == was) << name;
      }
      // No room for a copy of the same size: that one is certainly named.
      EXPECT_NE(cap.text().find(" <" + (db / "dht").string() + "> could not be put back"), std::string::npos)
          << cap.text();
    }
  }
}

}  // namespace
