#include <gtest/gtest.h>

#include <fstream>

#include "process/joins.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "testkit/files.hpp"
#include "vmbase/vmbase.h"
#include "zep/reader.hpp"
#include "zep/records.hpp"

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

namespace {

// A program that takes part in the macro language runs the command of a
// &DATA block as it runs other commands: "VOK MERO" is the database program.
TEST(Commands, ADataBlockRunsItsCommandAsTheFrameDoes) {
  TempDir tmp;
  vok::link_subsystems();
  vok::AENTER();
  std::ofstream("block.dat") << "LIST\n";
  vm::FStr(zep::zepcmn.m.c.datacmd).assign("VOK MERO");
  vm::FStr(zep::zepcmn.m.c.datafile).assign(tmp.path() + "/block.dat");
  zep::zepcmn.m.w.datdep = 1;
  zep::zepcmn.m.w.datunt = 0;
  MessageCapture cap;
  zep::ZEPDTX(1);
  EXPECT_TRUE(cap.contains("MERO directory cannot be accessed.")) << cap.text();
  EXPECT_TRUE(cap.contains("Unable to execute &DATA block")) << cap.text();
  EXPECT_EQ(zep::zepcmn.m.w.datdep, 0);
}

}  // namespace
