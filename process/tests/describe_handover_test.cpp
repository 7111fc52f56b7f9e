// The description blocks in the macro state handed to a child and back: the
// child sees the TIN and projection blocks, reports the coverage block as not
// set until it describes one itself, and the blocks come back with the state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "process/subprogram.hpp"
#include "test_support.hpp"
#include "vmbase/vmbase.h"
#include "zep/records.hpp"
#include "zep/registration.hpp"
#include "zep/reports.hpp"
#include "zep/workers.hpp"

namespace {

using vok::testing::TempDir;

void set_blocks() {
  zep::reports_reset();
  zep::rptcov.code[0] = 7;  // arcs
  zep::rptcov.real[2] = -12.5;
  zep::rptcov.described = 1;
  vm::FStr(zep::rptcovc.name[0], 128).assign("parcels");
  zep::rpttin.code[0] = 5;  // nodes
  zep::rpttin.single[0] = 1.5f;
  zep::rpttin.described = 1;
  vm::FStr(zep::rpttin.name[0], 128).assign("surface");
  zep::rptgrd.real[0] = 10;
  zep::rptgrd.described = 1;
  zep::rptprj.sys = 1;
  zep::rptprj.zone = 17;
}

// Runs the child with the state and returns its output.
std::string hand_over(const char* show, int& status) {
  ::setenv("VOKCHILD_MACRO", "1", 1);
  ::setenv("VOKCHILD_SHOW", show, 1);
  testing::internal::CaptureStdout();
  vok::ARGSND();
  vm::ZEPSND(1);
  vm::P23SND();
  // What comes back must be what was sent, not what this program holds.
  zep::rptcov.code[0] = 0;
  zep::rpttin.code[0] = 0;
  zep::rptprj.zone = 0;
  vok::argcmn.receive_zep = 1;
  vok::ARGSIN(0);
  vok::ARGSIN(0);
  status = 99;
  vok::ARGEXE(testkit::built("vokchild"), status);
  const std::string out = testing::internal::GetCapturedStdout();
  ::unsetenv("VOKCHILD_MACRO");
  ::unsetenv("VOKCHILD_SHOW");
  return out;
}

TEST(DescribeHandOver, BlocksTravelToTheChildAndBack) {
  TempDir tmp;
  vok::AENTER();
  vm::BASE_Call().clear(vm::kExitSlot);
  vm::MESIAM("TESTPARENT");
  vok::adebug = vok::DebugAssignments{};
  int st = 0;
  zep::zep_record_init();
  zep::ZEPREG(st);
  vm::ZEPINI();
  set_blocks();

  struct Case {
    const char* name;
    const char* seen;
  };
  const Case cases[] = {
      {"TIN$NNODES", "child TIN$NNODES=5"},
      {"TIN$ZMIN", "child TIN$ZMIN=1.5"},
      {"TIN$TIN", "child TIN$TIN=surface"},
      {"PRJ$ZONE", "child PRJ$ZONE=17"},
      {"PRJ$NAME", "child PRJ$NAME=UTM"},
      // The described flags of the coverage and grid blocks stay behind.
      {"DSC$ARCS", "child DSC$ARCS="},
      {"GRD$DX", "child GRD$DX="},
  };
  for (const Case& c : cases) {
    int status = 0;
    const std::string out = hand_over(c.name, status);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_NE(out.find(c.seen), std::string::npos) << c.name << "\n" << out;
    if (std::string(c.name).rfind("DSC$", 0) == 0 || std::string(c.name).rfind("GRD$", 0) == 0) {
      EXPECT_NE(out.find("Variable not set by previous &DESCRIBE directive"), std::string::npos) << out;
      EXPECT_EQ(out.find(std::string(c.seen) + "7"), std::string::npos) << out;
      EXPECT_EQ(out.find(std::string(c.seen) + "10"), std::string::npos) << out;
    }
    // Back here: the blocks as sent, this program's described flags kept.
    EXPECT_EQ(zep::rptcov.code[0], 7);
    EXPECT_EQ(zep::rptcov.real[2], -12.5);
    EXPECT_EQ(zep::rptcov.described, 1);
    EXPECT_EQ(zep::rpttin.code[0], 5);
    EXPECT_EQ(zep::rptprj.zone, 17);
    EXPECT_EQ(vm::FStr(zep::rptcovc.name[0], 128).str(), "parcels");
  }
  EXPECT_TRUE(tmp.run_files().empty());
}

}  // namespace
