// Leaders drawn with the current line symbol on the recording test device.
#include "vplib/ldrsys/leader.hpp"

#include <vector>

#include "../../kernel/tests/kernel_fixture.hpp"
#include "../../symbols/tests/drawn.hpp"
#include "vplib/symbols/leaders.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace {

class Leaders : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vp::clncmn() = vp::Clncmn{};
    vok::pgecmn.values[0] = 1.0;
    vp::LayerRecord solid;
    solid.type = 8;
    solid.pen = 0.01f;
    const std::vector<vp::LayerRecord> layers{solid};
    ASSERT_EQ(vp::define_line_symbol(1, layers), 0);
    vp::CLNSYM(1);
    vp::ldrcmn().on = 1;
  }
  void TearDown() override {
    vp::ldrcmn() = vp::LdrCmn{};
    KernelTest::TearDown();
  }
  // The leader drawn to (x, y) for the box 10..20 by 30..40.
  std::vector<Polyline> leader(double x, double y) {
    const std::vector<double> xs{10, 20, 20, 10}, ys{30, 30, 40, 40};
    lines.clear();
    vp::LDRPOL(x, y, 4, xs, ys);
    return drawn_polylines(lines);
  }
};

TEST_F(Leaders, TheLeaderStartsAtTheCornerOrSideFacingThePoint) {
  const struct {
    double x, y;
    Polyline line;  // empty: no leader
  } cases[] = {
      {5, 45, {{10, 40}, {5, 45}}},    // above left: the upper left corner
      {15, 50, {{15, 40}, {15, 50}}},  // above: the middle of the top
      {25, 45, {{20, 40}, {25, 45}}},  // above right
      {15, 25, {{15, 30}, {15, 25}}},  // straight below: the middle of the bottom
      {5, 25, {{10, 30}, {5, 25}}},    // below left
      {25, 25, {{20, 30}, {25, 25}}},  // below right
      {5, 35, {{10, 35}, {5, 35}}},    // left: the middle of the left side
      {25, 35, {{20, 35}, {25, 35}}},  // right
      {15, 35, {}},                    // inside
      {20, 40, {}},                    // on the border: inside for the box test
  };
  for (const auto& c : cases) {
    const auto got = leader(c.x, c.y);
    if (c.line.empty()) {
      EXPECT_TRUE(got.empty()) << c.x << " " << c.y;
    } else {
      ASSERT_EQ(got.size(), 1u) << c.x << " " << c.y;
      EXPECT_EQ(got[0], c.line) << c.x << " " << c.y;
    }
  }
}

TEST_F(Leaders, NoLeaderWhenTheSwitchIsOff) {
  vp::ldrcmn().on = 0;
  EXPECT_TRUE(leader(5, 45).empty());
}

}  // namespace
