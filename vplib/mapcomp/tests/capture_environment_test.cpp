#include "mapcomp/capture_environment.hpp"

#include <gtest/gtest.h>

#include <array>

#include "mapcomp/value_entries.hpp"
#include "mapcomp_fixture.hpp"
#include "vplib/displaylist/capture.hpp"

namespace {

class CaptureEnvironment : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    vp::capture_host() = {};
    mc::install_capture_environment();
  }
  void TearDown() override {
    vp::cap_clist_free();
    vp::capture_host() = {};
  }
  static std::array<double, 5> map_values() {
    return {mc::map_value(13), mc::map_value(17), mc::map_value(18), mc::map_value(19), mc::map_value(20)};
  }
  std::array<double, 4> map_limits() {
    std::array<double, 4> l{};
    mc::GETMAPL(l[0], l[1], l[2], l[3]);
    return l;
  }
};

// While a coverage is captured the map shows the capture extent without
// limits or scale of its own; leaving the capture gives the map back.
TEST_F(CaptureEnvironment, ACapturedCoverageDrawsIntoTheCaptureExtent) {
  map_of({0, 0, 1000, 1000}, {1, 1, 5, 5});
  const std::array<double, 4> before = map_limits();
  const std::array<double, 5> values = map_values();
  vp::cap_init(2, {100, 200, 300, 400});
  int number = 0, status = 1;
  vp::cap_clist_init("roads", 2, 2, "ALL", number, status);
  ASSERT_EQ(status, 0);
  vp::cap_cov_start("/ws/roads", "", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(map_limits(), (std::array<double, 4>{100, 200, 300, 400}));
  EXPECT_NE(map_values(), values);
  vp::cap_cov_env();
  EXPECT_EQ(map_limits(), before);
  EXPECT_EQ(map_values(), values);
}

}  // namespace
