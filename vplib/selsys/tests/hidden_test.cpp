// Hidden features.
#include <gtest/gtest.h>

#include "selsys/hidden.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mexpr.hpp"

using namespace sel;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

TEST(HiddenFeatures, OnlyDuringAScan) {
  HIDINI();
  const int id = HIDINF(3);
  EXPECT_EQ(id, static_cast<int>(vm::MERPIV("$HIDDEN", 0)));
  EXPECT_EQ(id, vm::kHiddenIdentifier);
  EXPECT_FALSE(HIDCHK(id)) << "outside a scan nothing is hidden";
  hidonC();
  EXPECT_EQ(HIDINF(1), 1);
  EXPECT_TRUE(HIDCHK(id));
  EXPECT_FALSE(HIDCHK(id + 1));
  EXPECT_FALSE(HIDCHK(0)) << "an ordinary identifier is never the hidden one";
  HIDSET(12);
  EXPECT_EQ(HIDINF(2), 12);
  hidoffC();
  EXPECT_FALSE(HIDCHK(id));
  HIDINI();
  EXPECT_EQ(HIDINF(2), 0);

  ExitTrap trap;
  MessageCapture cap;
  EXPECT_THROW(HIDINF(4), ProcessExit);
  EXPECT_TRUE(cap.contains("Illegal value \"4\" for KINFO.")) << cap.text();
}
