#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/in_directory.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/text_units.hpp"
#include "vmbase/vmbase.h"

namespace {

using testkit::slurp;

// A temporary directory made the current one for the test's life (the units
// take names relative to it).
class TempDir {
 public:
  const std::string& path() const { return dir_.path(); }

 private:
  testkit::TempDir dir_{"vokunits"};
  testkit::InDirectory in_{dir_.path()};
};

TEST(TextUnits, OpenCreateAppendAndClose) {
  TempDir tmp;
  int unit = 0, st = 0;
  // A directory neither opens nor takes a unit.
  std::filesystem::create_directory("adir");
  vm::AOPEN(unit, "adir", st);
  EXPECT_EQ(st, -1);
  vm::ACREAT(unit, "adir", st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(vm::base::open_file_count(), 0);
  int probe = 0;
  vm::LUNGET(probe);
  EXPECT_EQ(probe, 10);  // nothing was kept
  vm::LUNGIV(probe);

  // Create replaces an old file.
  std::ofstream("new.txt") << "old contents\n";
  vm::ACREAT(unit, "new.txt", st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vm::base::open_file_count(), 1);
  vm::base::unit_write_line(unit, "one");
  vm::ACLOSE(unit);
  EXPECT_EQ(vm::base::open_file_count(), 0);
  EXPECT_EQ(slurp("new.txt"), "one\n");

  // Append follows the last line; of an empty file, it starts it.
  std::ofstream("three.txt") << "a\nb\nc\n";
  std::ofstream("empty.txt");
  std::ofstream("unended.txt") << "a\nb";
  for (std::string_view f : {"three.txt", "empty.txt", "unended.txt"}) {
    vm::AAPPEN(unit, f, st);
    ASSERT_EQ(st, 0);
    vm::base::unit_write_line(unit, "d");
    vm::ACLOSE(unit);
  }
  EXPECT_EQ(slurp("three.txt"), "a\nb\nc\nd\n");
  EXPECT_EQ(slurp("empty.txt"), "d\n");
  // A last line without its line end keeps its own line.
  EXPECT_EQ(slurp("unended.txt"), "a\nb\nd\n");

  // A name in upper case opens the lower-cased file; lines read back whole,
  // a CR before the line end dropped.
  std::ofstream("mixed.txt") << "x y\r\nlast";
  vm::AOPEN(unit, "MIXED.TXT", st);
  ASSERT_EQ(st, 0);
  std::string line;
  EXPECT_TRUE(vm::base::unit_read_line(unit, line));
  EXPECT_EQ(line, "x y");
  EXPECT_TRUE(vm::base::unit_read_line(unit, line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(vm::base::unit_read_line(unit, line));
  vm::ACLOSE(unit);
  vm::AAPPEN(unit, "missing.txt", st);
  EXPECT_EQ(st, -1);
}

TEST(TextUnits, CreateNeverWritesThroughALink) {
  TempDir tmp;
  std::ofstream("target.txt") << "keep\n";
  std::filesystem::create_symlink("target.txt", "link.txt");
  int unit = 0, st = 0;
  vm::ACREAT(unit, "link.txt", st);
  ASSERT_EQ(st, 0);
  vm::base::unit_write_line(unit, "new");
  vm::ACLOSE(unit);
  EXPECT_EQ(slurp("target.txt"), "keep\n");
  EXPECT_FALSE(std::filesystem::is_symlink("link.txt"));
}

}  // namespace

namespace {

// Run files are taken by their exact names: no case folding, no link, only
// a regular file of this user's.
TEST(TextUnits, RunFilesAreOpenedOnlyUnderTheirExactNames) {
  TempDir tmp;
  std::filesystem::create_directory(tmp.path() + "/run");
  std::ofstream(tmp.path() + "/run/a.sts") << "AOK\n";
  std::filesystem::create_symlink(tmp.path() + "/run/a.sts", tmp.path() + "/run/link.sts");
  std::filesystem::create_directory(tmp.path() + "/run/dir.sts");
  struct Case {
    const char* name;
    int status;
  };
  const Case cases[] = {
      {"/run/a.sts", 0},      // the file itself
      {"/Run/a.sts", -1},     // another case of a folder on the way
      {"/run/A.sts", -1},     // another case of the name
      {"/run/link.sts", -1},  // a symbolic link, even to a file of ours
      {"/run/dir.sts", -1},   // not a regular file
  };
  for (const auto& c : cases) {
    int unit = 0, st = 99;
    vm::open_run_file(unit, tmp.path() + c.name, st);
    EXPECT_EQ(st, c.status) << c.name;
    if (st == 0) {
      std::string line;
      EXPECT_TRUE(vm::base::unit_read_line(unit, line));
      EXPECT_EQ(line, "AOK");
      vm::ACLOSE(unit);
    }
  }
  EXPECT_EQ(vm::base::open_file_count(), 0);

  // Creating replaces the file of that name, readable by this user alone;
  // deleting takes it away and leaves a twin of another case alone.
  std::ofstream(tmp.path() + "/run/B.sts") << "twin\n";
  int unit = 0, st = 99;
  vm::create_run_file(unit, tmp.path() + "/run/a.sts", st);
  ASSERT_EQ(st, 0);
  vm::base::unit_write_line(unit, "ERROR");
  vm::ACLOSE(unit);
  EXPECT_EQ(slurp(tmp.path() + "/run/a.sts"), "ERROR\n");
  EXPECT_EQ(std::filesystem::status(tmp.path() + "/run/a.sts").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  vm::delete_run_file(tmp.path() + "/run/b.sts");
  EXPECT_TRUE(std::filesystem::exists(tmp.path() + "/run/B.sts"));
  vm::delete_run_file(tmp.path() + "/run/a.sts");
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/run/a.sts"));
}

}  // namespace
