// The macro file units after a hand-over: a unit opened here reads on in
// the child, which opens the file again, and back here after the state has
// returned.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "vmbase/vmbase.h"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/workers.hpp"

namespace {

using vok::testing::TempDir;

TEST(FileUnitsHandOver, AUnitReadsOnInTheChildAndAfterTheStateCameBack) {
  TempDir tmp;
  vok::AENTER();
  vm::BASE_Call().clear(vm::kExitSlot);
  vm::MESIAM("TESTPARENT");
  vok::adebug = vok::DebugAssignments{};
  {
    std::ofstream f("lines.txt");
    for (int i = 1; i <= 6; ++i) f << "line " << i << "\n";
  }
  int st = 0;
  zep::zep_record_init();
  zep::ZEPREG(st);
  vm::ZEPINI();
  std::string out;
  ASSERT_TRUE(zep::text_expand("[OPEN lines.txt u -READ] [READ 1 s] [READ 1 s] [READ 1 s] [VALUE s]", out));
  EXPECT_EQ(out, "1 'line 1' 'line 2' 'line 3' 0");

  ::setenv("VOKCHILD_MACRO", "1", 1);
  ::setenv("VOKCHILD_READ", "1", 1);
  testing::internal::CaptureStdout();
  vok::ARGSND();
  vm::ZEPSND(1);
  vm::P23SND();
  vok::argcmn.receive_zep = 1;
  vok::ARGSIN(0);
  vok::ARGSIN(0);
  int status = 99;
  vok::ARGEXE(testkit::built("vokchild"), status);
  const std::string child = testing::internal::GetCapturedStdout();
  ::unsetenv("VOKCHILD_MACRO");
  ::unsetenv("VOKCHILD_READ");
  EXPECT_EQ(status, 0);
  // The child opened the file again, passed the three lines read here and
  // read the fourth; the unit came back with four lines read.
  EXPECT_NE(child.find("child read 1 [line 4] 0"), std::string::npos) << child;
  EXPECT_EQ(zep::zepufl.count[0], 4);
  EXPECT_EQ(zep::zepufl.handle[0], 0);
  ASSERT_TRUE(zep::text_expand("[READ 1 s] [VALUE s] [READ 1 s] [READ 1 s] [VALUE s]", out));
  EXPECT_EQ(out, "'line 5' 0 'line 6' ' ' 102");
  zep::ZEPUCA();
  EXPECT_TRUE(tmp.run_files().empty());
}

}  // namespace
