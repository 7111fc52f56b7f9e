// The guard of a coverage export over the directories it writes into.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../src/export_guard.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A guard that cannot copy a database's files aside reports that it is not
// ready and leaves every file of the database where it was. The copy fails
// here on a name that fits the database but not the longer path of the copy
// (as it fails on a full disk or an unreadable file).
TEST(ExportGuard, AGuardThatCannotMakeItsCopiesLeavesTheDatabaseAsItWas) {
  testkit::TempDir top("plx-guard-");
  fs::path parent = top.path();
  while (parent.string().size() < 3800) parent /= std::string(200, 'p');
  const fs::path db = parent / "d";
  fs::create_directories(db);
  const std::size_t room = 4090 - (db.string().size() + 1);
  const fs::path long_file = db / std::string(room, 'f');
  const fs::path short_file = db / "dht";
  testkit::spit(long_file, "long");
  testkit::spit(short_file, "header");
  {
    plx::export_guard guard({db.string()});
    EXPECT_FALSE(guard.ready());
  }
  ASSERT_TRUE(fs::exists(long_file));
  ASSERT_TRUE(fs::exists(short_file));
  EXPECT_EQ(testkit::slurp(long_file), "long");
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
