// Files addressed in 16-bit units.
#include "vmbase/unitfile.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace {

TEST(UnitFiles, TransfersByPositionAndAtTheCurrentOne) {
  testkit::TempDir d;
  const std::string f = d / "Data.bin";
  int unit = 0, st = 0;
  vm::MOPEN(unit, vm::CFStr(f), 2, st);
  ASSERT_EQ(st, 0);
  vm::MWRITE(unit, 3, 2, "abcd", st);
  EXPECT_EQ(st, 0);
  int pos = 0;
  vm::MPOS(unit, pos);
  EXPECT_EQ(pos, 5);
  vm::MWRITE(unit, 0, 1, "ef", st);
  vm::MWRITE(unit, 1, 2, "XYZW", st);
  vm::MCLOSE(unit);
  EXPECT_EQ(testkit::slurp(f), std::string("XYZWabcdef"));
  // Found without regard to case; reading leaves the file as it is.
  vm::MOPEN(unit, vm::CFStr(d / "DATA.BIN"), 1, st);
  ASSERT_EQ(st, 0);
  char buf[16] = {};
  vm::MREAD(unit, 2, 2, buf, st);
  EXPECT_EQ(std::string(buf, 4), "ZWab");
  vm::MREAD(unit, 0, 1, buf, st);
  EXPECT_EQ(std::string(buf, 2), "cd");
  vm::MREAD(unit, 5, 2, buf, st);
  EXPECT_EQ(st, -1);  // the file ends first
  vm::MPOS(unit, pos);
  EXPECT_EQ(pos, 5);  // not moved by the short read
  vm::MWRITE(unit, 1, 1, "zz", st);
  EXPECT_EQ(st, -3);  // opened for reading
  vm::MREAD(unit, -1, 1, buf, st);
  EXPECT_EQ(st, -2);
  vm::MCLOSE(unit);
  vm::MREAD(unit, 1, 1, buf, st);
  EXPECT_EQ(st, -2);  // closed
  vm::MDELET(vm::CFStr(d / "data.bin"), st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(std::filesystem::exists(f));
  vm::MDELET(vm::CFStr(d / "data.bin"), st);
  EXPECT_EQ(st, -1);
  vm::MOPEN(unit, vm::CFStr(d / "none"), 1, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(unit, 0);
}

TEST(UnitFiles, NeverThroughASymbolicLink) {
  testkit::TempDir d;
  testkit::spit(d / "real", "data");
  std::filesystem::create_symlink(d / "real", d / "link");
  int unit = 0, st = 0;
  vm::MOPEN(unit, vm::CFStr(d / "link"), 2, st);
  EXPECT_EQ(st, -1);
  vm::MDELET(vm::CFStr(d / "link"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(std::filesystem::exists(d / "real"));
}

TEST(UnitFiles, TheSystemUserName) {
  char name[32];
  vm::CHRUSR(name);
  EXPECT_FALSE(vm::CFStr(name).trimmed().empty());
}

}  // namespace
