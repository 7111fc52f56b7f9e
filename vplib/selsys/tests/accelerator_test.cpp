// AKA channels and the display-accelerator flags.
#include <gtest/gtest.h>

#include <cstdint>

#include "selsys/accelerator.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"

using namespace sel;
using vm::base::ProcessExit;
using vm::base::testing::ExitTrap;
using vm::base::testing::MessageCapture;

TEST(AkaChannels, EntriesAndTheirLimits) {
  int list = 0, st = 0;
  vm::MEMCRE(1, list, st);
  ASSERT_EQ(st, 0);
  const std::int32_t entries[3] = {7, 0, 2};
  for (int i = 0; i < 3; ++i) vm::MEMPUT(list, i + 1, &entries[i]);
  aka_store(4, AkaDescriptor{list, 3});
  const struct { int record, want; } cases[] = {{1, 7}, {2, 0}, {3, 2}, {0, 0}, {-1, 0}, {4, 0}};
  for (const auto& c : cases) {
    int v = -9;
    AKAGET(4, c.record, v);
    EXPECT_EQ(v, c.want) << c.record;
  }
  // A new empty channel selects with mode -2 but not with mode 2.
  AKAMGR(5, 1);
  AKAMGR(5, -2);
  {
    ExitTrap trap;
    MessageCapture cap;
    EXPECT_THROW(AKAMGR(5, 2), ProcessExit);
    EXPECT_TRUE(cap.contains("AKA channel 5 not valid"));
  }
  {
    ExitTrap trap;
    MessageCapture cap;
    int v = 0;
    EXPECT_THROW(AKAGET(9, 1, v), ProcessExit) << "a channel never made";
  }
  int v = 0;
  AKAGET(4, 1, v);
  EXPECT_EQ(v, 7) << "channel 4 kept its descriptor through the others";
  vm::MEMDEL(list);
}

TEST(AcceleratorFlags, SettersStoreAndReturn) {
  EXPECT_EQ(VXQCAP() + VXQDLS() + VXQFL3(), 0);
  EXPECT_EQ(VXSDLS(1), 1);
  EXPECT_EQ(VXQDLS(), 1);
  EXPECT_EQ(VXSCAP(3), 3);
  EXPECT_EQ(VXQCAP(), 3);
  EXPECT_EQ(VXSFL3(2), 2);
  EXPECT_EQ(VXQFL3(), 2);
  VXSDLS(0);
  VXSCAP(0);
  VXSFL3(0);
}
