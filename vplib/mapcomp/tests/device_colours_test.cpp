// The device colour switch and the colour module of the hardcopy device 1041.
#include "mapcomp/device_colours.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "vplib/symbols/colour.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

class DeviceColours : public ::testing::Test {
 protected:
  void SetUp() override {
    mc::device_colours_reset();
    mc::set_colour_table_sink([this](int index, const vp::Colour& colour) { sent.emplace_back(index, colour); });
  }
  void TearDown() override { mc::device_colours_reset(); }

  static vp::Colour cmyk(float c, float m, float y, float k) {
    vp::Colour w{};
    int err = 0;
    vp::CMYKCLR(c, m, y, k, 0, w, err);
    return w;
  }
  static vp::Colour hardware(int index) {
    vp::Colour w{};
    int err = 0;
    vp::HDWCLR(index, w, err);
    return w;
  }
  static int find(const vp::Colour& w) {
    int value = -99;
    mc::COLOR1041FIND(w, value);
    return value;
  }
  std::vector<std::pair<int, vp::Colour>> sent;
};

TEST_F(DeviceColours, MonochromeModeFindsBlackAndWhite) {
  int status = 5;
  mc::COLOR1041OPEN(2, 2, 0, 0, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(mc::current_color_device(), 1041);
  int kind = -1, cube = -1, count = -1;
  mc::color1041_model(kind, cube, count);
  EXPECT_EQ((std::array<int, 3>{kind, cube, count}), (std::array<int, 3>{0, 0, 2}));
  EXPECT_EQ(find(cmyk(0, 0, 0, 0)), 0);    // white
  EXPECT_EQ(find(cmyk(0, 0, 0, 100)), 1);  // black
  ASSERT_EQ(sent.size(), 2u) << "white and black go to the colour table";
  EXPECT_EQ(sent[0].first, 0);
  EXPECT_EQ(sent[1].first, 1);
  const std::uint8_t r[2] = {255, 10}, g[2] = {255, 10}, b[2] = {255, 10};
  std::int32_t values[2] = {-5, -5};
  mc::color1041_image_colors(2, values, r, g, b);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 1);
}

TEST_F(DeviceColours, TrueColourPacksCmykBytes) {
  int status = 5;
  mc::COLOR1041OPEN(2, 256, 0, 0, status);
  ASSERT_EQ(status, 0);
  const int cyan = find(cmyk(100, 0, 0, 0));
  EXPECT_EQ(static_cast<std::uint32_t>(cyan), 255u << 24);
  float c = 0, m = 1, y = 1, k = 1;
  mc::COLOR1041RGB(cyan, c, m, y, k);
  EXPECT_FLOAT_EQ(c, 32000.0f);
  EXPECT_FLOAT_EQ(m + y + k, 0.0f);
  EXPECT_EQ(find(hardware(300)), 300);
  const std::uint8_t r[2] = {255, 0}, g[2] = {255, 0}, b[2] = {255, 0};
  std::int32_t values[2] = {-5, -5};
  mc::color1041_image_colors(2, values, r, g, b);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(static_cast<std::uint32_t>(values[1]), 0xFFFFFF00u);
  EXPECT_TRUE(sent.empty()) << "nothing is sent in true-colour mode";
  int kind = -1, levels = -1, cube = -1, count = -1;
  EXPECT_EQ(mc::get_device_color_model(kind, levels, cube, count), 1);
  EXPECT_EQ((std::array<int, 4>{kind, levels, cube, count}), (std::array<int, 4>{1, 0, 0, 16777216}));
}

TEST_F(DeviceColours, PaletteModeKeepsSlotsAndSendsNewOnes) {
  int status = 5;
  mc::COLOR1041OPEN(1, 256, 27, 100, status);
  ASSERT_EQ(status, 0);
  const vp::ColourMapLayout& map = vp::colour_map();
  EXPECT_EQ(map.total, 27 + 100 + 8);
  EXPECT_EQ(sent.size(), static_cast<std::size_t>(map.fixed + map.cube)) << "fixed colours and the cube are sent";
  EXPECT_EQ(map.r[0], 255) << "slot 0 white";
  EXPECT_EQ(map.r[1], 0) << "slot 1 black";
  sent.clear();
  const vp::Colour odd = cmyk(10, 70, 30, 5);
  const int first = find(odd);
  ASSERT_GE(first, 0);
  EXPECT_EQ(sent.size(), 1u) << "the new slot goes to the colour table";
  EXPECT_EQ(find(odd), first) << "the same colour finds the same slot";
  EXPECT_EQ(sent.size(), 1u) << "and is not sent again";
  EXPECT_EQ(map.in_use[static_cast<std::size_t>(first)], 1);
  EXPECT_EQ(find(hardware(300)), 1) << "an index past the slots laid out";
  EXPECT_EQ(find(hardware(5)), 5);
  // A definition inside the fixed and free slots is kept and sent; others
  // are ignored.
  sent.clear();
  mc::COLOR1041DEFINE(9, cmyk(0, 100, 100, 0));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 9);
  EXPECT_EQ((std::array<int, 3>{map.r[9], map.g[9], map.b[9]}), (std::array<int, 3>{255, 0, 0}));
  mc::COLOR1041DEFINE(map.total + 5, cmyk(0, 100, 100, 0));
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(DeviceColours, DisableWorksOnlyBeforeAnOpen) {
  int status = 5;
  mc::COLOR1041OPEN(2, 256, 0, 0, status);
  mc::COLOR1041DISABLE(status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(static_cast<std::uint32_t>(find(cmyk(100, 0, 0, 0))), 255u << 24) << "still working";

  mc::device_colours_reset();
  mc::COLOR1041DISABLE(status);
  EXPECT_EQ(status, 0);
  mc::COLOR1041OPEN(1, 256, 27, 100, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mc::current_color_device(), -1) << "a disabled module ignores the open";
  EXPECT_EQ(find(cmyk(100, 0, 0, 0)), 1);
  mc::COLOR1041OPEN(7, 256, 0, 0, status);
  EXPECT_EQ(status, 0);
  mc::device_colours_reset();
  mc::COLOR1041OPEN(7, 256, 0, 0, status);
  EXPECT_EQ(status, -1) << "modes other than 1 and 2 fail";
  EXPECT_EQ(mc::current_color_device(), -1);
}

TEST_F(DeviceColours, TheSwitchFollowsTheCurrentDevice) {
  int kind = 0, levels = 0, cube = 0, count = 0;
  EXPECT_EQ(mc::get_device_color_model(kind, levels, cube, count), -1);
  std::int32_t values[1] = {0x0000FF};  // pure red as packed RGB
  EXPECT_EQ(mc::strip_device_color_flags(1, values), -1);
  EXPECT_EQ(mc::map_device_palette_indices(1, values), -1);
  const std::uint8_t r[1] = {1}, g[1] = {2}, b[1] = {3};
  EXPECT_EQ(mc::allocate_device_image_colors(1, values, r, g, b, 0), -1);
  EXPECT_EQ(values[0], 0x0000FF) << "nothing done for no device";

  mc::set_color_device(1041);
  EXPECT_EQ(mc::strip_device_color_flags(1, values), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(values[0]), 0x00FFFF00u) << "cyan 0, magenta and yellow 255";
  EXPECT_EQ(mc::map_device_palette_indices(1, values), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(values[0]), 0x00FFFF00u);

  float factor = -0.5f;
  mc::set_image_color_factor(&factor);
  mc::get_image_color_factor(&factor);
  EXPECT_FLOAT_EQ(factor, 0.75f);
  factor = 0.5f;
  mc::set_image_color_factor(&factor);
  factor = 0;
  mc::get_image_color_factor(&factor);
  EXPECT_FLOAT_EQ(factor, 0.5f);
  EXPECT_EQ(mc::device_colors_ready(), 0);
}

}  // namespace
