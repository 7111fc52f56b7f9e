// A test device of 10 by 7.5 inches posing as the workstation display, no
// projection pair, the records initialised, messages captured and the
// program's end trapped.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "mapcomp/mapcomp.hpp"
#include "projectsys/prjcmn.hpp"
#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"

class MapComp : public ::testing::Test {
 protected:
  void SetUp() override { open_device("cm=2.54,width=1000,height=750,number=9999"); }

  void open_device(const std::string& config) {
    vp::iglsta = vp::IglSta{};
    ASSERT_EQ(vp::test_device_configure(config), "");
    vp::test_device_sink(nullptr, nullptr);
    vp::test_device_open();
    vp::INCHES();
    vp::TRIDNT(1);
    prj::PRJOFF(1);
    prj::PRJOFF(2);
    mc::metafl = mc::MetaFl{};
    mc::PGEINI();
    mc::MAPINI();
    messages.clear();
  }

  // A map of EXTENT in map units CODE drawn into LIMITS (inches) in map units.
  void map_of(const mc::Box& extent, const mc::BoxF& limits, int units_code = 1) {
    mc::mapcmn.w[mc::mapcmn.current].units_code = units_code;
    mc::MAPLMT(limits[0], limits[1], limits[2], limits[3]);
    mc::MAPEXT(extent[0], extent[1], extent[2], extent[3]);
    int status = 1;
    mc::CUNITS(2, status);
    ASSERT_EQ(status, 0) << messages.text();
  }

  mc::Map& map() { return mc::mapcmn.w[mc::mapcmn.current]; }
  mc::Page& page() { return mc::pgecmn.w[mc::pgecmn.current]; }

  vm::base::testing::MessageCapture messages;
  vm::base::testing::ExitTrap exit_trap;
};
