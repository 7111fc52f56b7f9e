#include <gtest/gtest.h>

#include "vmbase/baseinit.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/prgwait.hpp"
#include "vmbase/process.hpp"

namespace {

int g_checks = 0;
void count_check() { ++g_checks; }

// While a program runs in modes 4 and 5 the callback check of slot 78 runs
// every 100 ms; in the other modes it does not run.
TEST(PrgexeWait, ServesTheCallbackCheckInModesFourAndFive) {
  int st = 0;
  vm::BASEINIT(st);
  vm::BASE_Call().set<void()>(vm::base::kCallbackCheckSlot, &count_check);
  struct Case {
    int mode;
    bool served;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{4, true}, Case{5, true}}) {
    g_checks = 0;
    vm::PRGEXE("/bin/sleep 0.45", c.mode, " ", " ");
    if (c.served) {
      EXPECT_GE(g_checks, 3) << "mode " << c.mode;
      EXPECT_LE(g_checks, 6) << "mode " << c.mode;
    } else {
      EXPECT_EQ(g_checks, 0) << "mode " << c.mode;
    }
  }
  // An empty slot is no fault.
  vm::BASE_Call().clear(vm::base::kCallbackCheckSlot);
  vm::PRGEXE("/bin/true", 4, " ", " ");
}

}  // namespace
