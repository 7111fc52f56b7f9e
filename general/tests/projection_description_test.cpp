// The projection description listing's handing of the dataset to the
// macro language's projection report, and its keeping of side 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/prjbind.hpp"
#include "projectsys/prjcall.hpp"
#include "projectsys/prjcmn.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/zepentry.hpp"

namespace {

std::vector<std::pair<std::string, int>> reported;

void record_report(vm::CFStr name, const int& kind, int& status) {
  reported.emplace_back(std::string(name.trimmed()), kind);
  status = 0;
}

TEST(ProjectionDescription, ReportsTheDatasetAndKeepsSideOne) {
  testkit::TempDir dir;
  testkit::spit(dir / "u.prj", "Projection UTM\nZone 17\nParameters\n");
  int st = 0;
  prj::PRJREG(st);
  vm::RppgetFn* before = vm::BASE_Call().get<vm::RppgetFn>(vm::kRppgetSlot);
  vm::BASE_Call().set<vm::RppgetFn>(vm::kRppgetSlot, &record_report);
  prj::PRJOFF(1);
  reported.clear();

  gen::PRJDSC(dir / "u.prj", 5, 0, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(reported.size(), 1U);
  EXPECT_EQ(reported[0].first, dir / "u.prj");
  EXPECT_EQ(reported[0].second, 1);
  EXPECT_EQ(prj::prjcmn.Sys[1], -1);
  EXPECT_EQ(prj::prjcmn.Namfil[1], "OFF");

  // A projection that cannot be read is not reported.
  reported.clear();
  testkit::spit(dir / "bad.prj", "Projection UTM\nZone\n");
  gen::PRJDSC(dir / "bad.prj", 5, 0, st);
  EXPECT_NE(st, 0);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(prj::prjcmn.Sys[1], -1);
  vm::BASE_Call().set<vm::RppgetFn>(vm::kRppgetSlot, before);
}

}  // namespace
