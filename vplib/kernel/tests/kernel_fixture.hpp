// A fresh kernel on the recording test device for each test; the device's
// requests are collected in `lines`.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voklib/capture_state.hpp"
#include "voklib/page_state.hpp"
#include "vplib/kernel.hpp"

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::IGLPGU(1.0f);  // forget the factor remembered by an earlier test
    vp::iglsta = vp::IglSta{};
    vok::cpcmn = vok::CpCommon{};
    vok::pgecmn = vok::PageState{};
    vp::UIOINI();
    vp::INIFNT();
    vp::test_device_sink(&KernelTest::collect, this);
  }
  void TearDown() override {
    if (vp::iglsta.capture_open != 0) vp::capture_close();
    vp::test_device_sink(nullptr, nullptr);
    vp::set_workstation(99, nullptr);
  }
  // Opens the test device with CONFIG; the opening requests are dropped.
  void open(const std::string& config = "") {
    ASSERT_EQ(vp::test_device_configure(config), "");
    vp::test_device_open();
    lines.clear();
  }
  // Identity world to GDU: window and viewport both 0..100 with page units 1.
  void gdu_world() {
    vp::iglsta.page_units = 1.0f;
    vp::TRIDNT(1);
    lines.clear();
  }
  static void collect(const std::string& line, void* self) { static_cast<KernelTest*>(self)->lines.push_back(line); }

  std::vector<std::string> lines;
};
