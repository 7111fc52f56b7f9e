// Start-up readies the graphics kernel: its constants, units and hooks.
#include <gtest/gtest.h>

#include "process/startup.hpp"
#include "vmbase/calltable.hpp"
#include "vplib/kernel.hpp"

TEST(StartUp, ReadiesTheGraphicsKernel) {
  vm::BASE_Call().clear(80);
  vm::BASE_Call().clear(81);
  vp::iglsta.epsilon = 0.0f;
  vp::iglsta.largest_integer = 0;
  vok::AENTER();
  EXPECT_EQ(vp::iglsta.epsilon, 1.0e-5f);
  EXPECT_EQ(vp::iglsta.largest_integer, 2147483647);
  EXPECT_EQ(vp::terminal_line_open(), 1);
  EXPECT_EQ(vm::BASE_Call().get<void()>(81), &vp::UIOFLS);
  EXPECT_EQ(vm::BASE_Call().get<void()>(80), &vp::UIOMRK);
}
