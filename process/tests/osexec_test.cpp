#include <gtest/gtest.h>

#include <fstream>

#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "testkit/files.hpp"
#include "vmbase/vmbase.h"

namespace {

using testkit::slurp;
using vm::base::testing::MessageCapture;
using vok::testing::TempDir;

TEST(Commands, TheInputFileIsGivenNotSplicedIntoTheShellText) {
  TempDir tmp;
  // A name that the shell would take for two commands.
  std::ofstream("in;touch hacked") << "line one\n";
  int status = 99;
  vok::OSEXEC("cat > copy.txt", "in;touch hacked", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(slurp("copy.txt"), "line one\n");
  EXPECT_FALSE(std::filesystem::exists("hacked"));
  vok::OSEXEC("echo hi", "missing.txt", status);
  EXPECT_EQ(status, vm::kNotFound);
  // A command with "<" is never taken for the database program: it goes to
  // the shell as written.
  std::filesystem::create_directory("mero");
  std::ofstream("mero.in") << "via shell\n";
  vok::OSEXEC("cat < mero.in > mero.out", "", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(slurp("mero.out"), "via shell\n");
}

TEST(Commands, ProgramsStartFromAnArgumentVector) {
  TempDir tmp;
  const int rc = vm::base::run_program({"/bin/sh", "-c", "printf '%s' \"$0\" > out.txt", "a b;c"}, 1, "", "");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(slurp("out.txt"), "a b;c");
  EXPECT_EQ(vm::base::run_program({tmp.path() + "/nothing"}, 1, "", ""), -1);
}

TEST(Commands, TheDatabaseProgramNeedsItsDirectory) {
  TempDir tmp;
  MessageCapture cap;
  int status = 0;
  vok::OSEXEC("VOK MERO", "", status);  // the directory "mero" here: none
  EXPECT_EQ(status, -10);
  EXPECT_TRUE(cap.contains("MERO directory cannot be accessed."));
  vok::OSMERO(tmp.path() + "/nowhere", "", "", status);
  EXPECT_EQ(status, -10);
  std::filesystem::create_directory("mero");
  vok::OSEXEC("vok  mero", "", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::filesystem::current_path().string(), std::filesystem::canonical(tmp.path()).string());
}

}  // namespace
