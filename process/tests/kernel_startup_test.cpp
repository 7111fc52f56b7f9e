// Start-up readies the graphics kernel: its constants, units and hooks.
#include <gtest/gtest.h>

#include <array>

#include "process/dvisys.hpp"
#include "process/joins.hpp"
#include "process/startup.hpp"
#include "vmbase/calltable.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"

TEST(StartUp, ReadiesTheGraphicsKernel) {
  vm::BASE_Call().clear(vm::kUnitsMarkSlot);
  vm::BASE_Call().clear(vm::kDisplayFlushSlot);
  vp::iglsta.epsilon = 0.0f;
  vp::iglsta.largest_integer = 0;
  vok::link_subsystems();
  vok::AENTER();
  EXPECT_EQ(vp::iglsta.epsilon, 1.0e-5f);
  EXPECT_EQ(vp::iglsta.largest_integer, 2147483647);
  EXPECT_EQ(vp::terminal_line_open(), 1);
  EXPECT_EQ(vm::BASE_Call().get<void()>(vm::kDisplayFlushSlot), &vp::UIOFLS);
  EXPECT_EQ(vm::BASE_Call().get<void()>(vm::kUnitsMarkSlot), &vp::UIOMRK);
}

TEST(StartUp, TheKernelReadsTheSavedDisplaySize) {
  vp::set_display_size_source(nullptr);
  vok::link_subsystems();
  vok::AENTER();
  int count = -1;
  std::array<int, 3> values{-1, -1, -1};
  // The display record's start values: no saved size.
  vp::DVISIZ(count, values);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values, (std::array<int, 3>{1, 0, 0}));
  // A saved display of 1280 x 1024 at 96 units an inch.
  vok::dvisys.word(24) = 7;
  vok::dvisys.word(25) = 1280;
  vok::dvisys.word(26) = 1024;
  vok::dvisys.word(27) = 96;
  vp::DVISIZ(count, values);
  EXPECT_EQ(count, 96);
  EXPECT_EQ(values, (std::array<int, 3>{7, 1280, 1024}));
  vok::DVIBD();
  vp::set_display_size_source(nullptr);
}
