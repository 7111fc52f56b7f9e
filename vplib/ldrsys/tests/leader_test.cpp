// Leaders drawn with the current line symbol on the recording test device.
#include "vplib/ldrsys/leader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "kernel_fixture.hpp"
#include "drawn.hpp"
#include "vplib/symbols/leaders.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace {

class Leaders : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vp::clncmn = vp::Clncmn{};
    vok::pgecmn.values[0] = 1.0;
    vp::LayerRecord solid;
    solid.type = 8;
    solid.pen = 0.01f;
    const std::vector<vp::LayerRecord> layers{solid};
    ASSERT_EQ(vp::define_line_symbol(1, layers), 0);
    vp::CLNSYM(1);
    vp::ldrcmn.on = 1;
    vp::ldrcmn.symbol = 1;
  }
  void TearDown() override {
    vp::ldrcmn = vp::LdrCmn{};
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
  vp::ldrcmn.on = 0;
  EXPECT_TRUE(leader(5, 45).empty());
}

// Leaders with arrow heads: a wide leader symbol (20 units) and heads of
// sides 5 at 30 degrees, open unless the case says otherwise.
class ArrowLeaders : public Leaders {
 protected:
  void SetUp() override {
    Leaders::SetUp();
    vp::LayerRecord wide;
    wide.type = 8;
    wide.width = 20;
    const std::vector<vp::LayerRecord> layers{wide};
    ASSERT_EQ(vp::define_line_symbol(2, layers), 0);
    vp::LdrCmn& l = vp::ldrcmn;
    l.symbol = 2;
    l.arrows = 1;
    l.arrow_length = 5;
    l.arrow_angle = 30;
  }
  using Segment = std::array<double, 4>;
  // The drawn segments, ends rounded to a hundredth.
  std::set<Segment> segments() const {
    std::set<Segment> out;
    for (const Polyline& p : drawn_polylines(lines))
      for (std::size_t i = 1; i < p.size(); ++i)
        out.insert(seg(p[i - 1].first, p[i - 1].second, p[i].first, p[i].second));
    return out;
  }
  static Segment seg(double x0, double y0, double x1, double y1) {
    auto r = [](double v) { return std::round(v * 100) / 100 + 0.0; };
    return {r(x0), r(y0), r(x1), r(y1)};
  }
  int draw(std::vector<double> xy) {
    lines.clear();
    int status = 77;
    vp::LDRLIN(static_cast<int>(xy.size() / 2), xy, status);
    return status;
  }
};

TEST_F(ArrowLeaders, HeadsAtTheEndsAndTheLastPointPulledBack) {
  const double c = 5 * std::cos(30 * 3.14159265358979 / 180);  // 4.33
  struct Case {
    const char* what;
    int position, style;
    std::vector<double> line;
    std::set<Segment> want;
  };
  const Case cases[] = {
      {"both ends",
       2,
       0,
       {10, 10, 50, 10},
       {seg(50 - c, 12.5, 50, 10), seg(50, 10, 50 - c, 7.5), seg(10 + c, 7.5, 10, 10), seg(10, 10, 10 + c, 12.5),
        seg(10, 10, 50 - c, 10)}},
      {"last end, half arrow", 0, 1, {10, 10, 50, 10}, {seg(50 - c, 12.5, 50, 10), seg(10, 10, 50 - c, 10)}},
      {"first end only: the last point is still pulled back",
       1,
       0,
       {10, 10, 50, 10},
       {seg(10 + c, 7.5, 10, 10), seg(10, 10, 10 + c, 12.5), seg(10, 10, 50 - c, 10)}},
      {"coincident last points: the head faces the last distinct point",
       0,
       0,
       {10, 10, 50, 10, 50, 10},
       {seg(50 - c, 12.5, 50, 10), seg(50, 10, 50 - c, 7.5), seg(10, 10, 50, 10), seg(50, 10, 50 - c, 10)}},
  };
  for (const Case& k : cases) {
    vp::ldrcmn.arrow_position = k.position;
    vp::ldrcmn.arrow_style = k.style;
    EXPECT_EQ(draw(k.line), 0) << k.what;
    EXPECT_EQ(segments(), k.want) << k.what;
  }
}

TEST_F(ArrowLeaders, AZeroAngleKeepsThePullBackFinite) {
  vp::ldrcmn.arrow_angle = 0;
  vp::ldrcmn.arrow_position = 0;
  EXPECT_EQ(draw({10, 10, 50, 10}), 0);
  const std::set<Segment> got = segments();
  EXPECT_TRUE(got.count(seg(10, 10, 45, 10))) << "pulled back by the whole side";
}

TEST_F(ArrowLeaders, NothingDrawnLeavesTheStatus) {
  vp::ldrcmn.minimum_length = 100;
  EXPECT_EQ(draw({10, 10, 50, 10}), 77) << "shorter than the minimum";
  EXPECT_TRUE(segments().empty());
  vp::ldrcmn.minimum_length = 0;
  vp::ldrcmn.on = 0;
  EXPECT_EQ(draw({10, 10, 50, 10}), 77) << "leaders off";
  vp::ldrcmn.on = 1;
  EXPECT_EQ(draw({10, 10}), -1) << "one point";
  EXPECT_EQ(vp::VALCLN(3), 1.0f) << "the line symbol before the leader";
}

}  // namespace
