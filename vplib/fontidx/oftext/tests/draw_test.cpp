// The drawing entries through the graphics kernel on its recording test
// device: filled characters, hollow ones, and backgrounds behind them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/symbols/colour.hpp"

namespace {

// Panels begin with sub-code 0, or 1 when filled with a pattern (the text
// colour's index after a background).
int panels(const std::vector<std::string>& lines) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("DEV G 10 0 ", 0) == 0 || l.rfind("DEV G 10 1 ", 0) == 0;
  }));
}
int starting(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

class KernelText : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    if (access("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", R_OK) != 0)
      GTEST_SKIP() << "NimbusSans is not installed";
    int status = -1;
    vp::OFOPEN(status);
    ASSERT_EQ(status, 0);
    vp::OFSRES(300, 300, status);
    vp::OFFNTS(57, status);
    ASSERT_EQ(status, 0);
    const vp::Colour none{};
    vp::OFSSTA(0, 0, 0, 0, none, none, 100, 0, 0);
    vp::OFSHOL(0);
    open("polylines=1,fills=1");
    gdu_world();
  }
  void TearDown() override {
    vp::of_close();
    KernelTest::TearDown();
  }
  void draw(const std::string& text) {
    std::vector<std::int32_t> v(text.begin(), text.end());
    int status = -1;
    lines.clear();
    vp::OFTEXT(v, static_cast<int>(v.size()), 2, 20, 20, 0, 0, 0, 10, 10, 100, status);
    EXPECT_EQ(status, 0);
  }
};

TEST_F(KernelText, CharactersAreFilledPanelsOrTheirLoopsWhenHollow) {
  draw("o H");
  // One panel for the o with its hole, one for the H; no outline strokes.
  EXPECT_EQ(panels(lines), 2);
  EXPECT_EQ(starting(lines, "DEV G 42 "), 0);
  vp::OFSHOL(1);
  draw("o H");
  EXPECT_EQ(panels(lines), 0);
  EXPECT_EQ(starting(lines, "DEV G 42 "), 3);  // the o's two loops and the H
}

TEST_F(KernelText, ARotatedSymbolTurnsWithItsBackgroundAboutItsCentre) {
  const vp::Colour grey = vp::colour_word_pack({5, 0, 0, 0, 0, 0});
  const vp::Colour black = vp::colour_word_pack({1, 0, 0, 0, 0, 0});
  vp::OFSSTA(3, 0.01f, 0, 0, grey, black, 100, 0, 0);
  vp::OFSSYM(1);
  int status = -1;
  auto corners = [&](float angle) {
    lines.clear();
    // H's character number in the installed code set is its symbol code.
    vp::OFTXRT(vp::codeset_font_code('H'), 20, 20, angle, 50, 50, status);
    EXPECT_EQ(status, 0);
    std::vector<std::pair<float, float>> pts;
    for (const auto& l : lines) {
      float x = 0, y = 0;
      int code = 0;
      if (std::sscanf(l.c_str(), "DEV G 10 %d %f %f", &code, &x, &y) == 3) pts.emplace_back(x, y);
    }
    return pts;
  };
  const auto upright = corners(0);
  const auto turned = corners(0.5235988f);
  ASSERT_EQ(upright.size(), turned.size());
  ASSERT_GE(upright.size(), 6u);
  // Every point turned by 30 degrees about the symbol's centre (50, 50).
  const double c = std::cos(0.5235988), s = std::sin(0.5235988);
  for (std::size_t i = 0; i < upright.size(); ++i) {
    const double dx = upright[i].first - 50, dy = upright[i].second - 50;
    EXPECT_NEAR(turned[i].first, 50 + dx * c - dy * s, 0.01) << i;
    EXPECT_NEAR(turned[i].second, 50 + dx * s + dy * c, 0.01) << i;
  }
  vp::OFSSYM(0);
}

TEST_F(KernelText, ABackgroundRectangleIsFilledBehindTheText) {
  const vp::Colour grey = vp::colour_word_pack({5, 0, 0, 0, 0, 0});
  const vp::Colour black = vp::colour_word_pack({1, 0, 0, 0, 0, 0});
  vp::OFSSTA(3, 0.01f, 0, 0, grey, black, 100, 0, 0);
  draw("o H");
  EXPECT_EQ(panels(lines), 3);
  // The rectangle comes first, five points around the characters.
  const auto first =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DEV G 10 0 ", 0) == 0; });
  ASSERT_NE(first, lines.end());
  float x = 0, y = 0;
  ASSERT_EQ(std::sscanf(first->c_str(), "DEV G 10 0 %f %f", &x, &y), 2);
  EXPECT_LE(x, 10);
  EXPECT_LE(y, 10);
  // A stepped outline takes more points than the rectangle's five.
  vp::OFSSTA(2, 0.01f, 0, 0, grey, black, 100, 0, 0);
  draw("o H");
  EXPECT_EQ(panels(lines), 3);
}

}  // namespace
