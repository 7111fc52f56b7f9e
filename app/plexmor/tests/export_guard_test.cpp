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
